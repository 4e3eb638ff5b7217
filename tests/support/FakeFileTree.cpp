// The in-memory file tree, its path rules and wildcard matching, and its seeding
// and inspection API.
#include <cstdio>
#include <vector>

#include "common/DosTime.h"
#include "support/FakeNodes.h"

namespace orvik::testing {

using Node = FakeFileTree::Node;

// ---- Node

Node* Node::Child(std::string_view childName) const {
    // The full name is tried first, so it wins over an alias. Aliases are not map keys, which is
    // why the second step has to scan the children.
    auto it = children.find(cp1252::FoldedKey(childName));
    if (it != children.end()) return it->second.get();
    // Skipping nodes without an alias keeps an empty childName from matching one of them.
    for (const auto& [key, child] : children)
        if (!child->shortName.empty() && cp1252::FoldedKey(child->shortName) == cp1252::FoldedKey(childName))
            return child.get();
    return nullptr;
}

// A child already stored under the same folded name comes back unchanged, even if isFolder
// differs, so callers look first and check the kind themselves. A new node has time 0 until the
// caller sets it.
Node* Node::AddChild(const std::string& childName, bool isFolder) {
    auto& slot = children[cp1252::FoldedKey(childName)];
    if (!slot) {
        slot = std::make_unique<Node>();
        slot->name = childName;
        slot->folder = isFolder;
        slot->attributes = isFolder ? platform::kAttrDirectory : platform::kAttrArchive;
        slot->parent = this;
    }
    return slot.get();
}

// Passes ownership to the caller; dropping the result destroys the node with everything below it.
// It searches by full name only, so a caller that reached the node through its alias must pass
// node->name.
std::unique_ptr<Node> Node::Detach(std::string_view childName) {
    auto it = children.find(cp1252::FoldedKey(childName));
    if (it == children.end()) return nullptr;
    std::unique_ptr<Node> node = std::move(it->second);
    children.erase(it);
    node->parent = nullptr;
    return node;
}

// A folder counts as locked when a file at any depth below it is, which is how moving or recycling
// a whole folder gets refused.
bool Node::HasLockedFile() const {
    if (locked) return true;
    for (const auto& [key, child] : children)
        if (child->HasLockedFile()) return true;
    return false;
}

std::uint32_t Node::ReportedAttributes() const {
    if (folder) return attributes | platform::kAttrDirectory;
    // The seeding calls strip kAttrNormal before storing, so a file without flags holds 0 and gets
    // the flag back here.
    return attributes == 0 ? platform::kAttrNormal : attributes;
}

// ---- path rules

namespace file_detail {

// A lone drive needs its backslash: "C:" gives "C:\", while "C:" and "A" give "C:\A".
std::string FilePath::Text() const {
    std::string text;
    for (size_t i = 0; i < parts.size(); ++i) {
        if (i) text += "\\";
        text += parts[i];
    }
    return parts.size() == 1 ? text + "\\" : text;
}

// For "c:/a/./b\..\x" the parts become "C:", "a", "x": "." adds nothing and ".." takes "b" away
// again. On a malformed drive the result stays invalid with no parts, which Lookup and
// ParentFolder treat as not found.
FilePath ParsePath(std::string_view path) {
    FilePath result;
    if (path.size() < 2 || path[1] != ':') return result;
    const char drive = path[0];
    if (!((drive >= 'A' && drive <= 'Z') || (drive >= 'a' && drive <= 'z'))) return result;
    if (path.size() > 2 && path[2] != '\\' && path[2] != '/') return result;  // drive-relative: not modelled
    result.parts.push_back(std::string(1, static_cast<char>(drive & ~0x20)) + ":");
    std::string current;
    auto flush = [&] {
        if (current.empty() || current == ".") {
        } else if (current == "..") {
            // The drive itself is not popped, so "C:\..\A" is "C:\A" and parts[0] remains the
            // drive.
            if (result.parts.size() > 1) result.parts.pop_back();
        } else {
            result.parts.push_back(current);
        }
        current.clear();
    };
    for (size_t i = 2; i < path.size(); ++i) {
        const char c = path[i];
        if (c == '\\' || c == '/')
            flush();
        else
            current.push_back(c);
    }
    // The last component has no separator behind it to trigger the flush in the loop.
    flush();
    result.valid = true;
    return result;
}

// Walks down from the nameless root, whose children are the drives. A component may be a full name
// or an alias, and a file in the middle of the path ends the search with null.
Node* Lookup(FakeFileTree& tree, const FilePath& path) {
    if (!path.valid) return nullptr;
    Node* node = &tree.RootNode();
    for (const auto& part : path.parts) {
        if (!node->folder) return nullptr;
        node = node->Child(part);
        if (!node) return nullptr;
    }
    return node;
}

Node* ParentFolder(FakeFileTree& tree, const FilePath& path, long& error) {
    // Set before the checks so that both early returns below carry it; success replaces it at the
    // end.
    error = platform::kErrorPathNotFound;
    if (!path.valid || path.IsDriveRoot()) return nullptr;
    FilePath parentPath = path;
    parentPath.parts.pop_back();
    Node* parent = Lookup(tree, parentPath);
    if (!parent || !parent->folder) return nullptr;
    error = platform::kErrorSuccess;
    return parent;
}

// With only the folder C:\A present, C:\A\x gives file not found, while C:\B\x gives path not
// found.
long MissingError(FakeFileTree& tree, const FilePath& path) {
    long error = 0;
    return ParentFolder(tree, path, error) ? platform::kErrorFileNotFound : platform::kErrorPathNotFound;
}

namespace {

// The wildcards FindFirstFile hands to the file system (FsRtlIsNameInExpression).
constexpr char kDosStar = '<';  // "*" before ".": any run that does not pass the name's last dot
constexpr char kDosQm = '>';    // "?": one character, or nothing at a dot or the end
constexpr char kDosDot = '"';   // "." before a wildcard or at the end: a dot, or the end of the name

// A backtracking matcher; `failed` remembers every (name position, expression
// position) already known not to match, so a mask full of stars stays
// polynomial instead of exponential.
struct MatchState {
    // The name is a view and the expression a reference, so the strings behind both must outlive
    // the match.
    std::string_view name;
    const std::string& expr;
    size_t lastDot;
    std::vector<bool> failed;
};

// Tells whether the name from position n matches the expression from position p. Characters are
// consumed in the loop; a star tries each possible run length by recursion, and its first success
// ends the search.
bool Match(MatchState& s, size_t n, size_t p) {
    const size_t key = n * (s.expr.size() + 1) + p;
    if (s.failed[key]) return false;
    const std::string_view name = s.name;
    const std::string& expr = s.expr;
    const size_t lastDot = s.lastDot;
    const size_t startN = n;
    const size_t startP = p;
    const auto fail = [&] {
        // n and p have moved on by now, so the failure is filed under the positions this call
        // started from.
        s.failed[startN * (expr.size() + 1) + startP] = true;
        return false;
    };
    while (p < expr.size()) {
        const char c = expr[p];
        if (c == '*' || c == kDosStar) {
            size_t limit = name.size();
            // For "*.txt" and "a.b.txt" the last dot is at 3, so the star may take 0 to 3
            // characters; taking 3 leaves ".txt", which matches. Once n is past the last dot, or
            // there is none, the star may run to the end.
            if (c == kDosStar && lastDot != std::string_view::npos && lastDot >= n) limit = lastDot;
            for (size_t k = n; k <= limit; ++k)
                if (Match(s, k, p + 1)) return true;
            return fail();
        }
        if (c == '?') {
            if (n >= name.size()) return fail();
            ++n;
        } else if (c == kDosQm) {
            if (n < name.size() && name[n] != '.') ++n;
        } else if (c == kDosDot) {
            if (n < name.size()) {
                if (name[n] != '.') return fail();
                ++n;
            }
        } else {
            if (n >= name.size()) return fail();
            if (cp1252::FoldCase(cp1252::ToUnicode(static_cast<unsigned char>(name[n]))) !=
                cp1252::FoldCase(cp1252::ToUnicode(static_cast<unsigned char>(c))))
                return fail();
            ++n;
        }
        ++p;
    }
    // An expression used up before the name is no match.
    return n == name.size() || fail();
}

}  // namespace

// Translates the mask into the DOS wildcards before matching. "*." becomes a kDosStar and a
// kDosDot, so it matches "README", where the dot stands for the end, but not "a.txt", where "txt"
// is left over.
bool MatchesMask(std::string_view name, std::string_view mask) {
    if (mask == "*" || mask == "*.*") return true;
    std::string expr;
    for (size_t i = 0; i < mask.size(); ++i) {
        const char c = mask[i];
        const char next = i + 1 < mask.size() ? mask[i + 1] : '\0';
        if (c == '?')
            expr.push_back(kDosQm);
        else if (c == '*' && next == '.')
            expr.push_back(kDosStar);
        else if (c == '.' && (next == '?' || next == '*' || next == '\0'))
            expr.push_back(kDosDot);
        else
            expr.push_back(c);
    }
    // The table has one row more than the name and one column more than the expression, because
    // both positions may stand at the end.
    MatchState state{name, expr, name.rfind('.'), std::vector<bool>((name.size() + 1) * (expr.size() + 1), false)};
    return Match(state, 0, 0);
}

bool IsValidDosTime(std::uint32_t dosTime) {
    const DosDateTime t = UnpackDosTime(dosTime);
    // The month has to be checked before it indexes kDays; a packed 0 fails here with month 0.
    if (t.month < 1 || t.month > 12 || t.day < 1) return false;
    static constexpr int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    int days = kDays[t.month - 1];
    // The century rule matters within the DOS range: 2100 is divisible by 100 but not by 400, so
    // 29 February 2100 is refused.
    const bool leap = (t.year % 4 == 0 && t.year % 100 != 0) || t.year % 400 == 0;
    if (t.month == 2 && leap) days = 29;
    // The packed fields can hold more than a clock shows, such as hour 31 or second 62, hence the
    // upper limits.
    return t.day <= days && t.hour < 24 && t.minute < 60 && t.second < 60;
}

}  // namespace file_detail

// ---- FakeFileTree

using file_detail::FilePath;
using file_detail::ParsePath;

// Only C: exists from the start. Other drives appear when AddFolder or AddFile names them, as
// further children of the nameless root.
FakeFileTree::FakeFileTree() : root_(std::make_unique<Node>()) {
    root_->folder = true;
    root_->attributes = platform::kAttrDirectory;
    root_->dosTime = now_;
    root_->AddChild("C:", true);
}

FakeFileTree::~FakeFileTree() = default;

Node& FakeFileTree::RootNode() { return *root_; }
const Node& FakeFileTree::RootNode() const { return *root_; }

namespace {

// Creates the folders of path (all of them when includeLast), returns the last one.
Node* MakeFolders(Node& root, const FilePath& path, size_t count, std::uint32_t now) {
    Node* node = &root;
    for (size_t i = 0; i < count; ++i) {
        Node* child = node->Child(path.parts[i]);
        if (!child) {
            child = node->AddChild(path.parts[i], true);
            child->dosTime = now;
        }
        // Nothing has been created when this happens: a folder made in this loop is empty, so a
        // blocking file can only sit below folders that were there before.
        if (!child->folder) return nullptr;  // a file is in the way
        node = child;
    }
    return node;
}

const Node* ConstLookup(const FakeFileTree& tree, const std::string& path) {
    // The cast only reuses the one Lookup, which changes nothing; the result goes out as a const
    // pointer.
    return file_detail::Lookup(const_cast<FakeFileTree&>(tree), ParsePath(path));
}

std::string AttributeLetters(std::uint32_t a) {
    std::string s;
    s += (a & platform::kAttrReadOnly) ? 'R' : '-';
    s += (a & platform::kAttrHidden) ? 'H' : '-';
    s += (a & platform::kAttrSystem) ? 'S' : '-';
    s += (a & platform::kAttrArchive) ? 'A' : '-';
    return s;
}

std::string FormatTime(std::uint32_t dosTime) {
    const DosDateTime t = UnpackDosTime(dosTime);
    char buf[32];
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02d %02d:%02d:%02d", t.year, t.month, t.day, t.hour, t.minute, t.second);
    return buf;
}

std::string DescribeContent(const std::string& content) {
    if (content.size() <= 64) {
        std::string out = "\"";
        for (char ch : content) {
            // Without the unsigned type, a byte from 0x80 up could turn negative, and the escape
            // below would print more than two hex digits.
            const auto c = static_cast<unsigned char>(ch);
            if (c == '\\' || c == '"') {
                out += '\\';
                out += ch;
            } else if (c >= 0x20 && c < 0x7F) {
                out += ch;
            } else {
                char buf[8];
                std::snprintf(buf, sizeof buf, "\\x%02x", c);
                out += buf;
            }
        }
        return out + "\"";
    }
    // Longer content is shown as a 32-bit FNV-1a hash, so a changed byte still shows up without
    // filling the export with data.
    std::uint32_t hash = 2166136261u;
    for (char ch : content) {
        hash ^= static_cast<unsigned char>(ch);
        hash *= 16777619u;
    }
    char buf[24];
    std::snprintf(buf, sizeof buf, "fnv:%08x", static_cast<unsigned>(hash));
    return buf;
}

// Lists a folder before its contents, siblings in folded-name order. Both vectors grow together,
// so paths[i] belongs to nodes[i].
void Walk(const Node& node, const std::string& path, std::vector<const Node*>& nodes, std::vector<std::string>& paths) {
    for (const auto& [key, child] : node.children) {
        const std::string childPath = path.empty() ? child->name : path + "\\" + child->name;
        if (!path.empty()) {  // drive roots themselves are left out
            nodes.push_back(child.get());
            paths.push_back(childPath);
        }
        if (child->folder) Walk(*child, childPath, nodes, paths);
    }
}

}  // namespace

void FakeFileTree::AddFolder(const std::string& path) {
    const FilePath p = ParsePath(path);
    if (!p.valid) throw std::invalid_argument("fake file tree: not a drive path: " + path);
    if (!MakeFolders(*root_, p, p.parts.size(), now_))
        throw std::invalid_argument("fake file tree: a file is in the way: " + path);
}

void FakeFileTree::AddFile(const std::string& path, const std::string& content, std::uint32_t attributes,
                           std::uint32_t dosTime) {
    const FilePath p = ParsePath(path);
    if (!p.valid || p.IsDriveRoot()) throw std::invalid_argument("fake file tree: not a file path: " + path);
    // The last component is left out of the count because it is the file itself.
    Node* parent = MakeFolders(*root_, p, p.parts.size() - 1, now_);
    if (!parent) throw std::invalid_argument("fake file tree: a file is in the way: " + path);
    Node* file = parent->Child(p.parts.back());
    if (file && file->folder) throw std::invalid_argument("fake file tree: a folder is in the way: " + path);
    if (!file) file = parent->AddChild(p.parts.back(), false);
    file->content = content;
    // The directory flag would contradict the node's kind, and kAttrNormal is stored as 0.
    file->attributes = attributes & ~static_cast<std::uint32_t>(platform::kAttrDirectory | platform::kAttrNormal);
    file->dosTime = dosTime;
}

void FakeFileTree::SetShortName(const std::string& path, const std::string& shortName) {
    Node* node = file_detail::Lookup(*this, ParsePath(path));
    if (!node || !node->parent) throw std::invalid_argument("fake file tree: no such file or folder: " + path);
    node->shortName = shortName;
}

// Climbs by parent pointers and so replaces aliases and letter case with the stored names. The
// nameless root ends the climb; a bare drive, two characters long, gets its backslash.
std::string FakeFileTree::LongPathOf(const std::string& path) const {
    const Node* node = ConstLookup(*this, path);
    if (!node) return {};
    std::string text;
    for (; node && node->parent; node = node->parent) text = node->name + (text.empty() ? "" : "\\" + text);
    return text.size() == 2 ? text + "\\" : text;
}

bool FakeFileTree::Exists(const std::string& path) const { return ConstLookup(*this, path) != nullptr; }

bool FakeFileTree::IsFolder(const std::string& path) const {
    const Node* node = ConstLookup(*this, path);
    return node && node->folder;
}

// An empty file gives an empty string, whereas a folder or a missing path gives no value.
std::optional<std::string> FakeFileTree::Content(const std::string& path) const {
    const Node* node = ConstLookup(*this, path);
    if (!node || node->folder) return std::nullopt;
    return node->content;
}

std::uint32_t FakeFileTree::Attributes(const std::string& path) const {
    const Node* node = ConstLookup(*this, path);
    return node ? node->ReportedAttributes() : platform::kInvalidAttributes;
}

std::uint32_t FakeFileTree::DosTime(const std::string& path) const {
    const Node* node = ConstLookup(*this, path);
    return node ? node->dosTime : 0;
}

// The key must be the bare drive, such as "C:", because the file system service asks with the
// first part of a parsed path. A value stored for "C:\" would not be found.
void FakeFileTree::SetFreeBytes(const std::string& drive, std::uint64_t bytes) {
    freeBytes_[cp1252::FoldedKey(drive)] = bytes;
}

void FakeFileTree::SetClusterBytes(const std::string& drive, std::uint64_t bytes) {
    clusterBytes_[cp1252::FoldedKey(drive)] = bytes;
}

std::uint64_t FakeFileTree::ClusterBytes(const std::string& drive) const {
    const auto found = clusterBytes_.find(cp1252::FoldedKey(drive));
    return found == clusterBytes_.end() ? kDefaultClusterBytes : found->second;
}

std::uint64_t FakeFileTree::FreeBytes(const std::string& drive) const {
    const auto found = freeBytes_.find(cp1252::FoldedKey(drive));
    return found == freeBytes_.end() ? kDefaultFreeBytes : found->second;
}

// Only files carry the flag; a folder's state is worked out by HasLockedFile.
void FakeFileTree::SetLocked(const std::string& path, bool locked) {
    Node* node = file_detail::Lookup(*this, ParsePath(path));
    if (!node || node->folder) throw std::invalid_argument("fake file tree: no file to lock: " + path);
    node->locked = locked;
}

bool FakeFileTree::IsLocked(const std::string& path) const {
    const Node* node = ConstLookup(*this, path);
    return node && node->locked;
}

void FakeFileTree::SetAttributes(const std::string& path, std::uint32_t attributes) {
    Node* node = file_detail::Lookup(*this, ParsePath(path));
    if (!node) throw std::invalid_argument("fake file tree: nothing at " + path);
    attributes &= ~static_cast<std::uint32_t>(platform::kAttrDirectory | platform::kAttrNormal);
    node->attributes = node->folder ? attributes | platform::kAttrDirectory : attributes;
}

void FakeFileTree::SetDosTime(const std::string& path, std::uint32_t dosTime) {
    Node* node = file_detail::Lookup(*this, ParsePath(path));
    if (!node) throw std::invalid_argument("fake file tree: nothing at " + path);
    node->dosTime = dosTime;
}

// A missing path is silently ignored, and locks, attributes and protected folders are not
// consulted.
void FakeFileTree::Remove(const std::string& path) {
    const FilePath p = ParsePath(path);
    long error = 0;
    if (Node* parent = file_detail::ParentFolder(*this, p, error)) parent->Detach(p.parts.back());
}

std::vector<std::string> FakeFileTree::AllPaths() const {
    std::vector<const Node*> nodes;
    std::vector<std::string> paths;
    Walk(*root_, "", nodes, paths);
    return paths;
}

// A file appears as its path, then for example "R--A", its time, "5 bytes" and the quoted content;
// a folder ends in a backslash and has no size. The fixed order makes two exports comparable as
// text.
std::string FakeFileTree::Export() const {
    std::vector<const Node*> nodes;
    std::vector<std::string> paths;
    Walk(*root_, "", nodes, paths);
    std::string out;
    for (size_t i = 0; i < nodes.size(); ++i) {
        const Node& n = *nodes[i];
        out += paths[i];
        if (n.folder) out += "\\";
        out += "  " + AttributeLetters(n.attributes) + "  " + FormatTime(n.dosTime);
        if (!n.folder) out += "  " + std::to_string(n.content.size()) + " bytes  " + DescribeContent(n.content);
        if (n.locked) out += "  locked";
        out += "\n";
    }
    return out;
}

}  // namespace orvik::testing
