// The in-memory registry tree and its seeding and inspection API.
#include <cstdio>

#include "support/FakeNodes.h"

namespace orvik::testing {

using platform::RootKey;
using Node = FakeRegistryStore::Node;

// ---- Node

const Node::Value* Node::FindValue(std::u16string_view valueName) const {
    // Names match on their folded form, so lookup ignores the spelling a value was stored with.
    // The returned pointer points into the values vector and goes stale once PutValue appends or
    // RemoveValue erases.
    const std::u16string key = cp1252::Fold(valueName);
    for (const Value& v : values)
        if (cp1252::Fold(v.name) == key) return &v;
    return nullptr;
}

Node::Value* Node::FindValue(std::u16string_view valueName) {
    // The cast only takes back the const added here for the shared lookup; the object itself is
    // not const.
    return const_cast<Value*>(static_cast<const Node*>(this)->FindValue(valueName));
}

// Overwriting keeps the value's position and its first spelling, and only a new name goes to the
// end. ValueNames and Export show this order, so tests can tell a rewrite in place from a delete
// and re-add.
void Node::PutValue(const std::u16string& valueName, std::uint32_t type, std::string data) {
    if (Value* existing = FindValue(valueName)) {
        existing->type = type;
        existing->data = std::move(data);
        return;
    }
    values.push_back(Value{valueName, type, std::move(data)});
}

bool Node::RemoveValue(std::u16string_view valueName) {
    const std::u16string key = cp1252::Fold(valueName);
    for (auto it = values.begin(); it != values.end(); ++it) {
        if (cp1252::Fold(it->name) == key) {
            // The erase invalidates the iterator, so the loop must end here. One match is enough,
            // since PutValue keeps a single value per folded name.
            values.erase(it);
            return true;
        }
    }
    return false;
}

std::shared_ptr<Node> Node::Child(std::u16string_view childName) const {
    auto it = subkeys.find(cp1252::Fold(childName));
    return it == subkeys.end() ? nullptr : it->second;
}

std::shared_ptr<Node> Node::AddChild(const std::u16string& childName) {
    // The index operator makes an empty slot for a new name. An existing child comes back
    // unchanged, with the spelling it was created with.
    auto& slot = subkeys[cp1252::Fold(childName)];
    if (!slot) {
        slot = std::make_shared<Node>();
        slot->name = childName;
    }
    return slot;
}

// Marks the whole subtree, because open handles can share ownership of nodes that have left the
// tree and need the flag to notice.
void Node::MarkDeleted() {
    deleted = true;
    for (auto& [key, child] : subkeys) child->MarkDeleted();
}

// ---- helpers

namespace registry_detail {

// Empty parts are dropped, so leading, doubled and trailing backslashes do not matter: "\A\\B\"
// gives A and B, and an empty path gives no parts, which means the root itself.
std::vector<std::u16string> SplitKeyPath(std::u16string_view path) {
    std::vector<std::u16string> parts;
    std::u16string current;
    for (char16_t c : path) {
        if (c == u'\\') {
            if (!current.empty()) parts.push_back(std::move(current));
            // A moved-from string has unspecified content, so it is cleared before the next part
            // is collected.
            current.clear();
        } else {
            current.push_back(c);
        }
    }
    if (!current.empty()) parts.push_back(std::move(current));
    return parts;
}

const char* RootName(RootKey root) {
    switch (root) {
        case RootKey::ClassesRoot: return "HKEY_CLASSES_ROOT";
        case RootKey::CurrentUser: return "HKEY_CURRENT_USER";
        case RootKey::LocalMachine: return "HKEY_LOCAL_MACHINE";
        case RootKey::Users: return "HKEY_USERS";
        case RootKey::CurrentConfig: return "HKEY_CURRENT_CONFIG";
        case RootKey::DynData: return "HKEY_DYN_DATA";
    }
    return "HKEY_?";
}

std::shared_ptr<Node> RootPointer(FakeRegistryStore& store, RootKey root) {
    // The aliasing constructor with an empty owner gives a pointer that owns nothing. The root
    // stays the property of the store, so the result must not outlive it.
    return std::shared_ptr<Node>(std::shared_ptr<void>(), &store.RootNode(root));
}

}  // namespace registry_detail

namespace {

using registry_detail::SplitKeyPath;

// Follows a path without creating anything and returns null at the first missing key. N is Node or
// const Node, so const and non-const callers share the code.
template <class N>
N* Walk(N& root, const std::string& path) {
    N* node = &root;
    for (const auto& part : SplitKeyPath(cp1252::Decode(path))) {
        auto child = node->Child(part);
        if (!child) return nullptr;
        // The raw pointer outlives the local shared pointer because the parent's subkeys map still
        // holds the child.
        node = child.get();
    }
    return node;
}

Node* WalkCreate(Node& root, const std::string& path) {
    Node* node = &root;
    for (const auto& part : SplitKeyPath(cp1252::Decode(path))) node = node->AddChild(part).get();
    return node;
}

std::string TypeName(std::uint32_t type) {
    switch (type) {
        case platform::kRegNone: return "REG_NONE";
        case platform::kRegSz: return "REG_SZ";
        case platform::kRegExpandSz: return "REG_EXPAND_SZ";
        case platform::kRegBinary: return "REG_BINARY";
        case platform::kRegDword: return "REG_DWORD";
        case platform::kRegMultiSz: return "REG_MULTI_SZ";
        // Other types keep their number in the dump, for example 42 becomes REG_TYPE_42.
        default: return "REG_TYPE_" + std::to_string(type);
    }
}

bool IsStringType(std::uint32_t type) {
    return type == platform::kRegSz || type == platform::kRegExpandSz || type == platform::kRegMultiSz;
}

std::string Quote(std::u16string_view text) {
    std::string out = "\"";
    for (char16_t u : text) {
        if (u == u'\\') {
            out += "\\\\";
        } else if (u == u'"') {
            out += "\\\"";
        } else if (u == 0) {
            out += "\\0";
        } else if (u >= 0x20 && u < 0x7F) {
            out.push_back(static_cast<char>(u));
        } else {
            char buf[16];
            std::snprintf(buf, sizeof buf, "\\u{%04x}", static_cast<unsigned>(u));
            out += buf;
        }
    }
    return out + "\"";
}

std::string HexBytes(const std::string& data) {
    std::string out;
    for (size_t i = 0; i < data.size(); ++i) {
        char buf[4];
        // Without the unsigned cast a byte such as 0xE9 could be sign-extended and print more than
        // two digits.
        std::snprintf(buf, sizeof buf, "%02x", static_cast<unsigned char>(data[i]));
        if (i) out += ",";
        out += buf;
    }
    return out;
}

std::string FormatData(const Node::Value& v) {
    // Text with an odd byte count cannot be whole UTF-16 units, so it falls through to the hex
    // form, as does a DWORD that is not four bytes long.
    if (IsStringType(v.type) && v.data.size() % 2 == 0) return Quote(cp1252::FromLittleEndian(v.data));
    if (v.type == platform::kRegDword && v.data.size() == 4) {
        std::uint32_t value = 0;
        // Reads from the highest byte down, since the data is little-endian: 04 00 00 00 gives
        // 0x00000004.
        for (int i = 3; i >= 0; --i) value = (value << 8) | static_cast<unsigned char>(v.data[static_cast<size_t>(i)]);
        char buf[16];
        std::snprintf(buf, sizeof buf, "0x%08x", static_cast<unsigned>(value));
        return buf;
    }
    return "hex:" + HexBytes(v.data);
}

// Writes the key, then its values in stored order, then each subkey depth first. An empty value
// name, the key's default value, is written as @.
void ExportKey(const Node& node, const std::string& fullPath, std::string& out) {
    out += "[" + fullPath + "]\n";
    for (const auto& v : node.values) {
        out += v.name.empty() ? std::string("@") : Quote(v.name);
        out += "=" + TypeName(v.type) + ":" + FormatData(v) + "\n";
    }
    for (const auto& [key, child] : node.subkeys) ExportKey(*child, fullPath + "\\" + cp1252::Encode(child->name), out);
}

}  // namespace

// ---- FakeRegistryStore

FakeRegistryStore::FakeRegistryStore() {
    // RootNode dereferences these pointers without a check, so each slot needs a node from the
    // start.
    for (auto& root : roots_) root = std::make_unique<Node>();
}

FakeRegistryStore::~FakeRegistryStore() {
    // Handles still open see their keys as deleted rather than dangling into freed roots' children.
    for (auto& root : roots_)
        for (auto& [key, child] : root->subkeys) child->MarkDeleted();
}

Node& FakeRegistryStore::RootNode(Root root) { return *roots_[static_cast<int>(root)]; }
const Node& FakeRegistryStore::RootNode(Root root) const { return *roots_[static_cast<int>(root)]; }

void FakeRegistryStore::SetValue(Root root, const std::string& path, const std::string& name, std::uint32_t type,
                                 const std::string& rawData) {
    // Creates missing keys on the way and stores the bytes as given, without checking that they
    // suit the type.
    WalkCreate(RootNode(root), path)->PutValue(cp1252::Decode(name), type, rawData);
}

void FakeRegistryStore::SetString(Root root, const std::string& path, const std::string& name,
                                  const std::string& text) {
    std::u16string wide = cp1252::Decode(text);
    // The terminating zero is part of the stored data: "ab" becomes the six bytes 61 00 62 00 00
    // 00.
    wide.push_back(0);
    SetValue(root, path, name, platform::kRegSz, cp1252::ToLittleEndian(wide));
}

void FakeRegistryStore::SetDword(Root root, const std::string& path, const std::string& name, std::uint32_t value) {
    std::string data(4, '\0');
    // Lowest byte first: 0x01020304 is stored as 04 03 02 01.
    for (size_t i = 0; i < 4; ++i) data[i] = static_cast<char>((value >> (8 * i)) & 0xFF);
    SetValue(root, path, name, platform::kRegDword, data);
}

void FakeRegistryStore::CreateKey(Root root, const std::string& path) { WalkCreate(RootNode(root), path); }

void FakeRegistryStore::DeleteTree(Root root, const std::string& path) {
    auto parts = SplitKeyPath(cp1252::Decode(path));
    if (parts.empty()) return;  // a root cannot be deleted
    const std::u16string last = parts.back();
    parts.pop_back();
    Node* parent = &RootNode(root);
    for (const auto& part : parts) {
        auto child = parent->Child(part);
        if (!child) return;
        parent = child.get();
    }
    auto it = parent->subkeys.find(cp1252::Fold(last));
    if (it == parent->subkeys.end()) return;
    // Mark before erasing, as the erase may release the last reference and invalidates the
    // iterator. A key created later under the same name is a new node, so old handles stay
    // deleted.
    it->second->MarkDeleted();
    parent->subkeys.erase(it);
}

void FakeRegistryStore::DeleteValue(Root root, const std::string& path, const std::string& name) {
    if (Node* node = Walk(RootNode(root), path)) node->RemoveValue(cp1252::Decode(name));
}

bool FakeRegistryStore::HasKey(Root root, const std::string& path) const {
    return Walk(RootNode(root), path) != nullptr;
}

bool FakeRegistryStore::HasValue(Root root, const std::string& path, const std::string& name) const {
    return GetValue(root, path, name).has_value();
}

std::optional<platform::RegValue> FakeRegistryStore::GetValue(Root root, const std::string& path,
                                                              const std::string& name) const {
    const Node* node = Walk(RootNode(root), path);
    if (!node) return std::nullopt;
    const Node::Value* v = node->FindValue(cp1252::Decode(name));
    if (!v) return std::nullopt;
    return platform::RegValue{v->type, v->data};
}

// The type is not checked, and the text ends at the first zero, so a multi-string yields its first
// entry. A missing value and an empty one both give an empty string; HasValue tells them apart.
std::string FakeRegistryStore::GetString(Root root, const std::string& path, const std::string& name) const {
    auto v = GetValue(root, path, name);
    if (!v) return {};
    std::u16string text = cp1252::FromLittleEndian(v->data);
    if (auto nul = text.find(u'\0'); nul != std::u16string::npos) text.resize(nul);
    return cp1252::Encode(text);
}

// Names come in stored order, and a missing key gives the same empty list as a key without values.
std::vector<std::string> FakeRegistryStore::ValueNames(Root root, const std::string& path) const {
    std::vector<std::string> names;
    if (const Node* node = Walk(RootNode(root), path))
        for (const auto& v : node->values) names.push_back(cp1252::Encode(v.name));
    return names;
}

std::vector<std::string> FakeRegistryStore::SubKeyNames(Root root, const std::string& path) const {
    std::vector<std::string> names;
    if (const Node* node = Walk(RootNode(root), path))
        for (const auto& [key, child] : node->subkeys) names.push_back(cp1252::Encode(child->name));
    return names;
}

std::string FakeRegistryStore::Export(Root root, const std::string& path) const {
    const Node* node = Walk(RootNode(root), path);
    if (!node) return {};
    // The path from the stored names, so the dump shows the keys' own case.
    std::string fullPath = registry_detail::RootName(root);
    const Node* walk = &RootNode(root);
    for (const auto& part : SplitKeyPath(cp1252::Decode(path))) {
        // Child cannot return null here, because Walk has already followed the same parts to the
        // end.
        walk = walk->Child(part).get();
        fullPath += "\\" + cp1252::Encode(walk->name);
    }
    std::string out;
    ExportKey(*node, fullPath, out);
    return out;
}

}  // namespace orvik::testing
