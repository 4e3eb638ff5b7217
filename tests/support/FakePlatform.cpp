// The seam services of the in-memory Windows, and the fault plan they consult.
#include <algorithm>

#include "support/FakeNodes.h"

namespace orvik::testing {

using platform::KeyAccess;
using platform::RegKey;
using platform::RegKeyHandle;
using platform::RootKey;

// ---- FaultPlan

bool FaultPlan::Tick(const char* operation) {
    // Counting starts at 1, which leaves 0 free to mean "off" for failAt_ and stopAt_.
    ++calls_;
    // The subject belongs to this one call. It is taken out and cleared here, so a later call
    // without its own subject does not inherit it, and an operation run from the hook cannot
    // overwrite it.
    std::string subject = std::move(subject_);
    subject_.clear();
    if (recordLog_) {
        log_.emplace_back(operation);
        subjects_.push_back(subject);
    }
    // The hook runs before the operation touches anything, so it can change the state the
    // operation is about to see. Service calls made from inside the hook are still counted and
    // logged, but inAction_ keeps them from starting the hook again.
    if (beforeEach_ && !inAction_) {
        inAction_ = true;
        // The destructor resets the flag even when the hook throws; otherwise the hook would stay
        // switched off for the rest of the plan's life.
        struct Done {
            bool& flag;
            ~Done() { flag = false; }
        } done{inAction_};
        beforeEach_(calls_);
    }
    // A stop is thrown before a failure is considered, so it wins when both name the same call.
    // The operation is left before it has changed anything.
    if (stopAt_ != 0 && calls_ == stopAt_) throw SimulatedStop();
    if (failAt_ != 0 && calls_ == failAt_) return true;
    // True tells the service to fail without doing its work. An empty failWhen_ counts as "do not
    // fail".
    return failWhen_ && failWhen_(operation, subject);
}

// Returns the counters, triggers, logs and failure error to their starting values. Whether calls
// are logged, recordLog_, is left as it was set.
void FaultPlan::Clear() {
    calls_ = 0;
    failAt_ = 0;
    stopAt_ = 0;
    failWhen_ = nullptr;
    beforeEach_ = nullptr;
    subject_.clear();
    log_.clear();
    subjects_.clear();
    failureError_ = platform::kErrorAccessDenied;
}

namespace {

// ---- registry views

using RegNode = FakeRegistryStore::Node;

struct FakeRegKey final : RegKeyHandle {
    FakeRegKey(std::shared_ptr<RegNode> n, KeyAccess a) : node(std::move(n)), access(a) {}
    // Shared ownership keeps the node alive after its key has been deleted from the tree, so that
    // an open handle can still find the deleted flag and answer with kErrorKeyDeleted.
    std::shared_ptr<RegNode> node;
    KeyAccess access;
    bool machine = false;  // below HKEY_LOCAL_MACHINE
    // A handle opened with full access passes both tests, as each one excludes just the opposite
    // single right.
    bool CanRead() const { return access != KeyAccess::Write; }
    bool CanWrite() const { return access != KeyAccess::Read; }
};

// Data of these types is text and gets converted for the narrow view. Other types, such as numbers
// and binary data, must keep their bytes exactly.
bool IsStringType(std::uint32_t type) {
    return type == platform::kRegSz || type == platform::kRegExpandSz || type == platform::kRegMultiSz;
}

// How one view's names and data map onto the store (UTF-16 names, UTF-16LE strings).
template <class Char>
struct ViewText;

// The narrow view speaks code page 1252 while the store keeps UTF-16. A string byte E9 is stored
// as the two bytes E9 00 and comes back as E9, so both views can read what either has written.
template <>
struct ViewText<char> {
    static std::u16string Name(const std::string& s) { return cp1252::Decode(s); }
    static std::string Out(const std::u16string& s) { return cp1252::Encode(s); }
    static std::string Subject(const std::string& s) { return s; }
    static std::string DataIn(std::uint32_t type, const std::string& data) {
        return IsStringType(type) ? cp1252::ToLittleEndian(cp1252::Decode(data)) : data;
    }
    static std::string DataOut(std::uint32_t type, const std::string& data) {
        return IsStringType(type) ? cp1252::Encode(cp1252::FromLittleEndian(data)) : data;
    }
};

// The wide view's string data is already UTF-16LE, so it passes through untouched. The subject is
// encoded to narrow text, which lets one fault rule serve both views.
template <>
struct ViewText<wchar_t> {
    static std::u16string Name(const std::wstring& s) { return cp1252::FromWide(s); }
    static std::wstring Out(const std::u16string& s) { return cp1252::ToWide(s); }
    static std::string Subject(const std::wstring& s) { return cp1252::Encode(cp1252::FromWide(s)); }
    static std::string DataIn(std::uint32_t, const std::string& data) { return data; }
    static std::string DataOut(std::uint32_t, const std::string& data) { return data; }
};

// One registry view over the shared store. The public methods first reset their output, if they
// have one, and consult the fault plan, then check handle and rights, and touch the store last. An
// injected failure or a refusal therefore leaves the store unchanged.
template <class Char>
class FakeRegistryView final : public platform::BasicRegistry<Char> {
public:
    using String = std::basic_string<Char>;
    using Text = ViewText<Char>;

    FakeRegistryView(FakeRegistryStore& store, FaultPlan& faults, const FakeShellState& rights)
        : store_(store), faults_(faults), rights_(rights) {}

    // An empty path opens the root itself, since there is no component to walk.
    long OpenKey(RootKey root, const String& path, KeyAccess access, RegKey& out) override {
        out.reset();
        if (Fails("RegOpenKey", path)) return faults_.FailureError();
        const bool machine = root == RootKey::LocalMachine;
        // Rights are checked before the path is looked up, so a standard user asking to write
        // below HKEY_LOCAL_MACHINE gets access denied even for a key that does not exist.
        if (Refused(machine, access != KeyAccess::Read)) return platform::kErrorAccessDenied;
        return Marked(Open(registry_detail::RootPointer(store_, root), path, access, out), machine, out);
    }

    // The parent's own access mode is not consulted: a handle opened for reading can still be the
    // starting point for a writable one. The machine mark passes on from the parent, so keys
    // further down stay refused for a standard user.
    long OpenSubKey(RegKeyHandle& parent, const String& path, KeyAccess access, RegKey& out) override {
        out.reset();
        if (Fails("RegOpenKey", path)) return faults_.FailureError();
        FakeRegKey* key = Cast(parent);
        if (!key) return platform::kErrorInvalidHandle;
        if (key->node->deleted) return platform::kErrorKeyDeleted;
        if (Refused(key->machine, access != KeyAccess::Read)) return platform::kErrorAccessDenied;
        return Marked(Open(key->node, path, access, out), key->machine, out);
    }

    // Opens the key if it exists and otherwise creates it along with the missing keys above it.
    // The handle has full access, which is why HKEY_LOCAL_MACHINE is refused to a standard user
    // even when nothing would have to be created.
    long CreateKey(RootKey root, const String& path, RegKey& out) override {
        out.reset();
        if (Fails("RegCreateKey", path)) return faults_.FailureError();
        const bool machine = root == RootKey::LocalMachine;
        if (Refused(machine, true)) return platform::kErrorAccessDenied;
        return Marked(Create(registry_detail::RootPointer(store_, root), true, path, out), machine, out);
    }

    long CreateSubKey(RegKeyHandle& parent, const String& path, RegKey& out) override {
        out.reset();
        if (Fails("RegCreateKey", path)) return faults_.FailureError();
        FakeRegKey* key = Cast(parent);
        if (!key) return platform::kErrorInvalidHandle;
        if (key->node->deleted) return platform::kErrorKeyDeleted;
        if (Refused(key->machine, true)) return platform::kErrorAccessDenied;
        // Write access on the parent matters only when a component is missing. Through a read-only
        // parent an existing subkey still opens, while a new one is denied.
        return Marked(Create(key->node, key->CanWrite(), path, out), key->machine, out);
    }

    // The output is emptied first, so a caller that ignores the error does not see data from an
    // earlier query. A value that does not exist gives kErrorFileNotFound.
    long QueryValue(RegKeyHandle& handle, const String& name, platform::RegValue& out) override {
        out = {};
        if (Fails("RegQueryValue", name)) return faults_.FailureError();
        FakeRegKey* key = nullptr;
        if (long error = Usable(handle, false, key)) return error;
        const RegNode::Value* v = key->node->FindValue(Text::Name(name));
        if (!v) return platform::kErrorFileNotFound;
        out.type = v->type;
        out.data = Text::DataOut(v->type, v->data);
        return platform::kErrorSuccess;
    }

    // The index is a position in creation order. Callers count up from 0 until kErrorNoMoreItems
    // comes back.
    long EnumValue(RegKeyHandle& handle, std::uint32_t index, platform::RegNamedValue<Char>& out) override {
        out = {};
        if (Fails("RegEnumValue", String())) return faults_.FailureError();
        FakeRegKey* key = nullptr;
        if (long error = Usable(handle, false, key)) return error;
        if (index >= key->node->values.size()) return platform::kErrorNoMoreItems;
        const RegNode::Value& v = key->node->values[index];
        out.name = Text::Out(v.name);
        out.value.type = v.type;
        out.value.data = Text::DataOut(v.type, v.data);
        return platform::kErrorSuccess;
    }

    long EnumKey(RegKeyHandle& handle, std::uint32_t index, String& out) override {
        out.clear();
        if (Fails("RegEnumKey", String())) return faults_.FailureError();
        FakeRegKey* key = nullptr;
        if (long error = Usable(handle, false, key)) return error;
        if (index >= key->node->subkeys.size()) return platform::kErrorNoMoreItems;
        // Map iterators cannot jump, so this steps through index entries. Positions shift when a
        // subkey is deleted: with A, B and C, deleting A makes index 1 return C instead of B.
        auto it = key->node->subkeys.begin();
        std::advance(it, index);
        out = Text::Out(it->second->name);
        return platform::kErrorSuccess;
    }

    // Text is converted on the way in, so the store holds one form whichever view wrote it.
    long SetValue(RegKeyHandle& handle, const String& name, std::uint32_t type, const std::string& data) override {
        if (Fails("RegSetValue", name)) return faults_.FailureError();
        FakeRegKey* key = nullptr;
        if (long error = Usable(handle, true, key)) return error;
        key->node->PutValue(Text::Name(name), type, Text::DataIn(type, data));
        return platform::kErrorSuccess;
    }

    long DeleteValue(RegKeyHandle& handle, const String& name) override {
        if (Fails("RegDeleteValue", name)) return faults_.FailureError();
        FakeRegKey* key = nullptr;
        if (long error = Usable(handle, true, key)) return error;
        return key->node->RemoveValue(Text::Name(name)) ? platform::kErrorSuccess : platform::kErrorFileNotFound;
    }

    long DeleteKey(RootKey root, const String& path) override {
        if (Fails("RegDeleteKey", path)) return faults_.FailureError();
        if (Refused(root == RootKey::LocalMachine, true)) return platform::kErrorAccessDenied;
        return Delete(store_.RootNode(root), path);
    }

    // Only the deleted flag and the user's rights are checked on the parent, not whether its
    // handle was opened for writing.
    long DeleteSubKey(RegKeyHandle& parent, const String& name) override {
        if (Fails("RegDeleteKey", name)) return faults_.FailureError();
        FakeRegKey* key = Cast(parent);
        if (!key) return platform::kErrorInvalidHandle;
        if (key->node->deleted) return platform::kErrorKeyDeleted;
        if (Refused(key->machine, true)) return platform::kErrorAccessDenied;
        return Delete(*key->node, name);
    }

private:
    // The subject has to be set before the tick, because Tick consumes it.
    bool Fails(const char* operation, const String& subject) {
        faults_.SetSubject(Text::Subject(subject));
        return faults_.Tick(operation);
    }

    // A handle from some other implementation gives null, which callers report as an invalid
    // handle.
    static FakeRegKey* Cast(RegKeyHandle& handle) { return dynamic_cast<FakeRegKey*>(&handle); }

    // A standard user may read HKEY_LOCAL_MACHINE, never change it.
    bool Refused(bool machine, bool write) const { return machine && write && !rights_.elevated; }
    static long Marked(long error, bool machine, RegKey& out) {
        // The static cast relies on Open and Create putting nothing but a FakeRegKey into out. The
        // mark is what later lets OpenSubKey, CreateSubKey and DeleteSubKey apply the rights check
        // without knowing the root.
        if (error == platform::kErrorSuccess && out) static_cast<FakeRegKey*>(out.get())->machine = machine;
        return error;
    }

    // Access is checked before deletion, as the handle is referenced first.
    static long Usable(RegKeyHandle& handle, bool write, FakeRegKey*& key) {
        key = Cast(handle);
        if (!key) return platform::kErrorInvalidHandle;
        if (write ? !key->CanWrite() : !key->CanRead()) return platform::kErrorAccessDenied;
        if (key->node->deleted) return platform::kErrorKeyDeleted;
        return platform::kErrorSuccess;
    }

    // The node pointer is a copy, so walking down leaves the caller's handle where it was. Out is
    // filled only after the whole path has been found.
    static long Open(std::shared_ptr<RegNode> node, const String& path, KeyAccess access, RegKey& out) {
        for (const auto& part : registry_detail::SplitKeyPath(Text::Name(path))) {
            node = node->Child(part);
            if (!node) return platform::kErrorFileNotFound;
        }
        out = std::make_unique<FakeRegKey>(std::move(node), access);
        return platform::kErrorSuccess;
    }

    static long Create(std::shared_ptr<RegNode> node, bool mayCreate, const String& path, RegKey& out) {
        for (const auto& part : registry_detail::SplitKeyPath(Text::Name(path))) {
            auto child = node->Child(part);
            if (!child) {
                // The first missing component stops the walk before anything has been added, so a
                // refusal does not leave half a path behind.
                if (!mayCreate) return platform::kErrorAccessDenied;
                child = node->AddChild(part);
            }
            node = std::move(child);
        }
        out = std::make_unique<FakeRegKey>(std::move(node), KeyAccess::All);
        return platform::kErrorSuccess;
    }

    // Removes one key that has no subkeys; its values go with it. Deleting a whole branch
    // therefore has to start at the bottom.
    static long Delete(RegNode& from, const String& path) {
        auto parts = registry_detail::SplitKeyPath(Text::Name(path));
        if (parts.empty()) return platform::kErrorAccessDenied;  // a key cannot delete itself this way
        RegNode* parent = &from;
        for (size_t i = 0; i + 1 < parts.size(); ++i) {
            auto child = parent->Child(parts[i]);
            if (!child) return platform::kErrorFileNotFound;
            // The raw pointer stays valid after the shared copy is gone, because the map above
            // still owns the node.
            parent = child.get();
        }
        auto it = parent->subkeys.find(cp1252::Fold(parts.back()));
        if (it == parent->subkeys.end()) return platform::kErrorFileNotFound;
        if (!it->second->subkeys.empty()) return platform::kErrorAccessDenied;
        // Marking comes before erasing: the iterator is invalid afterwards, and handles that are
        // still open learn of the deletion through this mark alone.
        it->second->MarkDeleted();
        parent->subkeys.erase(it);
        return platform::kErrorSuccess;
    }

    FakeRegistryStore& store_;
    FaultPlan& faults_;
    const FakeShellState& rights_;
};

// ---- file system

using FileNode = FakeFileTree::Node;
using file_detail::FilePath;
using file_detail::ParsePath;

constexpr long kErrorDirectory = 267;  // ERROR_DIRECTORY: the path is not a folder

// Other bits are dropped when attributes are stored. That covers the directory flag, which follows
// from the kind of node, and kAttrNormal, which is represented by 0.
constexpr std::uint32_t kSettableAttributes = platform::kAttrReadOnly | platform::kAttrHidden | platform::kAttrSystem |
                                              platform::kAttrArchive | 0x100u /*temporary*/ | 0x1000u /*offline*/ |
                                              0x2000u /*not content indexed*/;

bool IsReadOnly(const FileNode& n) { return (n.attributes & platform::kAttrReadOnly) != 0; }

// The size of the parts CopyFileAs reports (smaller than Windows' buffer, so
// that files of a few hundred kilobytes report several parts on both).
constexpr std::uint64_t kCopyPart = 64 * 1024;

// Keeps a path instead of a node pointer and looks the file up again on each call. When the file
// has been removed in the meantime, calls fail instead of following a dangling pointer; when
// another one has taken its place, they act on that one.
class FakeFileHandle final : public platform::FileHandle {
public:
    FakeFileHandle(FakeFileTree& tree, FaultPlan& faults, std::string path)
        : tree_(tree), faults_(faults), path_(std::move(path)) {}

    std::optional<std::uint32_t> GetDosTime() override {
        faults_.SetSubject(path_);
        if (faults_.Tick("GetFileTime")) return std::nullopt;
        FileNode* n = file_detail::Lookup(tree_, ParsePath(path_));
        if (!n) return std::nullopt;
        return n->dosTime;
    }

    bool SetDosTime(std::uint32_t dosTime) override {
        faults_.SetSubject(path_);
        if (faults_.Tick("SetFileTime")) return false;
        FileNode* n = file_detail::Lookup(tree_, ParsePath(path_));
        // A packed time that names no real moment, such as 0 with its month 0, is refused and the
        // old time stays.
        if (!n || !file_detail::IsValidDosTime(dosTime)) return false;
        n->dosTime = dosTime;
        return true;
    }

private:
    FakeFileTree& tree_;
    FaultPlan& faults_;
    std::string path_;
};

// File operations on the shared tree. An operation first consults the fault plan, those that
// change something then ask rights_, and after that the tree decides the error. Copying and
// deleting also move the fake clock, so elapsed time can be observed without waiting.
class FakeFileSystem final : public platform::FileSystem {
public:
    FakeFileSystem(FakeFileTree& tree, FaultPlan& faults, FakeClock& clock, const FakeShellState& rights)
        : tree_(tree), faults_(faults), clock_(clock), rights_(rights) {}

    std::optional<std::uint64_t> FreeBytes(const std::string& path) override {
        if (Fails("GetDiskFreeSpace", path)) return std::nullopt;
        const FilePath p = ParsePath(path);
        if (!p.valid || p.parts.empty()) return std::nullopt;
        const FileNode* folder = file_detail::Lookup(tree_, p);
        if (!folder || !folder->folder) return std::nullopt;  // Windows wants an existing folder
        // The folder only has to exist; the amount is kept per drive, so C:\A and C:\B give the
        // same answer.
        return tree_.FreeBytes(p.parts.front());
    }

    std::optional<std::uint64_t> ClusterBytes(const std::string& root) override {
        // Shares its operation name with FreeBytes, so a fault rule that goes by the name affects
        // both.
        if (Fails("GetDiskFreeSpace", root)) return std::nullopt;
        const FilePath p = ParsePath(root);
        if (!p.valid || p.parts.empty() || !file_detail::Lookup(tree_, p)) return std::nullopt;
        return tree_.ClusterBytes(p.parts.front());
    }

    // Finding nothing is a success with an empty list, and so are a missing folder and a pattern
    // without a backslash or slash. An error comes only from the fault plan.
    long List(const std::string& pattern, std::vector<platform::FindEntry>& entries) override {
        entries.clear();
        if (Fails("FindFiles", pattern)) return faults_.FailureError();
        const size_t cut = pattern.find_last_of("\\/");
        if (cut == std::string::npos) return platform::kErrorSuccess;
        const std::string mask = pattern.substr(cut + 1);
        if (mask.empty()) return platform::kErrorSuccess;
        // "C:\A\*.txt" splits into the folder "C:\A" and the mask "*.txt". For "C:\*.txt" the
        // folder part is "C:", which ParsePath accepts as the drive root.
        const FilePath folderPath = ParsePath(pattern.substr(0, cut));
        FileNode* folder = file_detail::Lookup(tree_, folderPath);
        if (!folder || !folder->folder) return platform::kErrorSuccess;

        auto add = [&](const std::string& name, const FileNode& n) {
            platform::FindEntry e;
            e.name = name;
            e.attributes = n.ReportedAttributes();
            e.size = n.folder ? 0 : n.content.size();
            e.dosTime = n.dosTime;
            entries.push_back(std::move(e));
        };
        // A drive root has no "." and ".." entries. Other folders list them when the mask lets
        // them through, so callers that recurse must skip them.
        if (!folderPath.IsDriveRoot()) {
            if (file_detail::MatchesMask(".", mask)) add(".", *folder);
            if (file_detail::MatchesMask("..", mask)) add("..", *folder->parent);
        }
        for (const auto& [key, child] : folder->children)
            if (file_detail::MatchesMask(child->name, mask)) add(child->name, *child);
        return platform::kErrorSuccess;
    }

    // An injected failure looks the same as a file that is not there, since the result has no room
    // for an error.
    bool FileExists(const std::string& path) override {
        if (Fails("FileExists", path)) return false;
        FileNode* n = Lookup(path);
        return n && !n->folder;
    }

    bool FolderExists(const std::string& path) override {
        if (Fails("FolderExists", path)) return false;
        FileNode* n = Lookup(path);
        return n && n->folder;
    }

    std::uint32_t GetAttributes(const std::string& path) override {
        if (Fails("GetFileAttributes", path)) return platform::kInvalidAttributes;
        FileNode* n = Lookup(path);
        return n ? n->ReportedAttributes() : platform::kInvalidAttributes;
    }

    std::string LongPathName(const std::string& path) override {
        if (Fails("GetLongPathName", path)) return {};
        return tree_.LongPathOf(path);
    }

    bool SetAttributes(const std::string& path, std::uint32_t attributes) override {
        if (Fails("SetFileAttributes", path)) return false;
        if (rights_.RefusesChange(path)) return false;
        FileNode* n = Lookup(path);
        if (!n || n == &tree_.RootNode()) return false;
        // The given set replaces the old one instead of adding to it. The directory flag is put
        // back for folders because the mask has removed it.
        n->attributes = (attributes & kSettableAttributes) | (n->folder ? platform::kAttrDirectory : 0u);
        return true;
    }

    long CopyFile(const std::string& from, const std::string& to, bool overwrite) override {
        if (Fails("CopyFile", from)) return faults_.FailureError();
        if (rights_.RefusesChange(to)) return platform::kErrorAccessDenied;
        // Time passes before the copy is checked, so a copy that then fails on a lock or a missing
        // source has cost time too. One refused by the fault plan or the rights has not.
        clock_.now += clock_.fileMillis;
        FileNode* src = nullptr;
        FileNode* dst = nullptr;
        if (const long error = CopyData(from, to, overwrite, src, dst); error != platform::kErrorSuccess) return error;
        // The copy inherits the source's flags. A read-only source therefore gives a read-only
        // copy, and copying over that a second time is denied.
        dst->attributes = (src->attributes & kSettableAttributes) | platform::kAttrArchive;
        dst->dosTime = src->dosTime;
        return platform::kErrorSuccess;
    }

    // Copies over an existing target and then sets the given attributes instead of the source's.
    // It uses the fault plan twice, once for the copy and once for the time, so a plan that counts
    // calls must allow for two. The src and dst pointers are used again after the callback and the
    // second tick, so neither may remove these files.
    long CopyFileAs(const std::string& from, const std::string& to, std::uint32_t attributes,
                    std::optional<std::uint32_t> dosTime, const CopiedBytes& copied) override {
        if (Fails("CopyFile", from)) return faults_.FailureError();
        if (rights_.RefusesChange(to)) return platform::kErrorAccessDenied;
        FileNode* src = nullptr;
        FileNode* dst = nullptr;
        if (const long error = CopyData(from, to, true, src, dst); error != platform::kErrorSuccess) return error;
        // The data goes in parts of kCopyPart bytes; a file takes the clock's
        // fileMillis, and as much again for every part after its first.
        for (std::uint64_t at = 0; at < dst->content.size(); at += kCopyPart) {
            if (at > 0) clock_.now += clock_.fileMillis;
            // A file of 150000 bytes reports 65536, 65536 and 18928 and moves the clock three
            // times, counting the step after the loop. An empty file reports nothing and moves it
            // once.
            if (copied) copied(std::min<std::uint64_t>(kCopyPart, dst->content.size() - at));
        }
        clock_.now += clock_.fileMillis;
        dst->attributes = attributes & kSettableAttributes;
        // Time and attributes are set on the open copy in one call; should it
        // fail, the copy has the time of its writing and still the attributes.
        if (Fails("SetFileTime", to)) {
            dst->dosTime = tree_.Now();
            return platform::kErrorSuccess;
        }
        // A missing or impossible time falls back to the source's time, so the copy does not end
        // up with a date that could not be stored.
        dst->dosTime = dosTime && file_detail::IsValidDosTime(*dosTime) ? *dosTime : src->dosTime;
        return platform::kErrorSuccess;
    }

    long DeleteFile(const std::string& path) override {
        if (Fails("DeleteFile", path)) return faults_.FailureError();
        if (rights_.RefusesChange(path)) return platform::kErrorAccessDenied;
        clock_.now += clock_.fileMillis;
        const FilePath p = ParsePath(path);
        FileNode* n = file_detail::Lookup(tree_, p);
        if (!n) return file_detail::MissingError(tree_, p);
        // Read-only is tested before the lock, so a file that is both gives access denied.
        if (n->folder || IsReadOnly(*n)) return platform::kErrorAccessDenied;
        if (n->locked) return platform::kErrorSharingViolation;
        // The dropped result destroys the node, so n must not be used after this. Detach needs the
        // stored name, as the path may have used an alias.
        n->parent->Detach(n->name);
        return platform::kErrorSuccess;
    }

    long MoveFile(const std::string& from, const std::string& to) override {
        if (Fails("MoveFile", from)) return faults_.FailureError();
        if (rights_.RefusesChange(from) || rights_.RefusesChange(to)) return platform::kErrorAccessDenied;
        const FilePath toPath = ParsePath(to);
        if (file_detail::Lookup(tree_, toPath)) {
            // A missing source is reported ahead of the occupied target, so this case must be
            // looked at first.
            if (!file_detail::Lookup(tree_, ParsePath(from))) return file_detail::MissingError(tree_, ParsePath(from));
            return platform::kErrorAlreadyExists;
        }
        return Move(from, to);
    }

    // Unlike MoveFile it allows an existing target file, which Move then removes. Everything else
    // follows the same route.
    long ReplaceFile(const std::string& from, const std::string& to) override {
        if (Fails("ReplaceFile", from)) return faults_.FailureError();
        if (rights_.RefusesChange(from) || rights_.RefusesChange(to)) return platform::kErrorAccessDenied;
        return Move(from, to);
    }

    // The common part of MoveFile and ReplaceFile. It neither consults the fault plan nor checks
    // rights, so a caller must have done both.
    long Move(const std::string& from, const std::string& to) {
        const FilePath fromPath = ParsePath(from);
        FileNode* src = file_detail::Lookup(tree_, fromPath);
        if (!src) return file_detail::MissingError(tree_, fromPath);
        if (fromPath.IsDriveRoot()) return platform::kErrorAccessDenied;
        if (src->HasLockedFile()) return platform::kErrorSharingViolation;
        const FilePath toPath = ParsePath(to);
        long error = 0;
        FileNode* parent = file_detail::ParentFolder(tree_, toPath, error);
        if (!parent) return error;
        // Climbs from the target folder to the root. Moving C:\A to C:\A\B\C meets C:\A on the way
        // and is refused; otherwise the branch would become its own ancestor and drop out of the
        // tree.
        for (FileNode* up = parent; up; up = up->parent)
            if (up == src) return platform::kErrorSharingViolation;  // a folder into itself
        FileNode* dst = parent->Child(toPath.parts.back());
        // Target and source are the same node when only the letter case changes, as when "a.txt"
        // becomes "A.TXT". It must not be thrown away as an old target then.
        if (dst && dst != src) {
            // An open target cannot be replaced: access denied, not a sharing violation.
            if (dst->folder || src->folder || IsReadOnly(*dst) || dst->locked) return platform::kErrorAccessDenied;
            // Done only after the checks have passed, so a refused move leaves the old target in
            // place.
            parent->Detach(dst->name);
        }
        // The source has to leave the map before it is put back under its new name. In a change of
        // letter case both names have the same key, and detaching later would remove the new
        // entry.
        std::unique_ptr<FileNode> moved = src->parent->Detach(src->name);
        moved->name = toPath.parts.back();
        moved->parent = parent;
        // Just the ownership changes hands; the node stays at its address, so the parent pointers
        // of a moved folder's children remain right.
        parent->children[cp1252::FoldedKey(moved->name)] = std::move(moved);
        return platform::kErrorSuccess;
    }

    long CreateFolder(const std::string& path) override {
        if (Fails("CreateFolder", path)) return faults_.FailureError();
        if (rights_.RefusesChange(path)) return platform::kErrorAccessDenied;
        const FilePath p = ParsePath(path);
        // A file of that name blocks the folder just as an existing folder does.
        if (file_detail::Lookup(tree_, p)) return platform::kErrorAlreadyExists;
        long error = 0;
        // Only the last component is created. With C:\A missing, creating C:\A\B gives path not
        // found.
        FileNode* parent = file_detail::ParentFolder(tree_, p, error);
        if (!parent) return error;
        FileNode* n = parent->AddChild(p.parts.back(), true);
        n->dosTime = tree_.Now();
        return platform::kErrorSuccess;
    }

    long RemoveFolder(const std::string& path) override {
        if (Fails("RemoveFolder", path)) return faults_.FailureError();
        if (rights_.RefusesChange(path)) return platform::kErrorAccessDenied;
        const FilePath p = ParsePath(path);
        FileNode* n = file_detail::Lookup(tree_, p);
        if (!n) return file_detail::MissingError(tree_, p);
        if (!n->folder) return kErrorDirectory;
        if (p.IsDriveRoot() || IsReadOnly(*n)) return platform::kErrorAccessDenied;
        // Checked after the read-only flag, so a read-only folder is denied whether it is empty or
        // not.
        if (!n->children.empty()) return platform::kErrorDirNotEmpty;
        n->parent->Detach(n->name);
        return platform::kErrorSuccess;
    }

    std::unique_ptr<platform::FileHandle> OpenForUpdate(const std::string& path, long& error) override {
        if (Fails("OpenForUpdate", path)) {
            error = faults_.FailureError();
            return nullptr;
        }
        const FilePath p = ParsePath(path);
        FileNode* n = file_detail::Lookup(tree_, p);
        error = platform::kErrorSuccess;
        // The order of this chain decides which error is reported when several apply: rights come
        // before a missing file, and read-only before a lock.
        if (rights_.RefusesChange(path))
            error = platform::kErrorAccessDenied;
        else if (!n)
            error = file_detail::MissingError(tree_, p);
        else if (n->folder || IsReadOnly(*n))
            error = platform::kErrorAccessDenied;
        else if (n->locked)
            error = platform::kErrorSharingViolation;
        if (error != platform::kErrorSuccess) return nullptr;
        // The handle gets the normalised path, so later faults on it see "C:\b.txt" as their
        // subject even if the file was opened as "c:/a/../b.txt".
        return std::make_unique<FakeFileHandle>(tree_, faults_, p.Text());
    }

    long ReadFile(const std::string& path, std::string& bytes) override {
        // Emptied first, so a failed read does not leave old bytes with the caller.
        bytes.clear();
        if (Fails("ReadFile", path)) return faults_.FailureError();
        const FilePath p = ParsePath(path);
        FileNode* n = file_detail::Lookup(tree_, p);
        if (!n) return file_detail::MissingError(tree_, p);
        if (n->folder) return platform::kErrorAccessDenied;
        if (n->locked) return platform::kErrorSharingViolation;
        bytes = n->content;
        return platform::kErrorSuccess;
    }

    // Replaces the whole content, creating the file when it is missing but not the folders above
    // it. An existing file keeps its other attributes and gains the archive flag.
    long WriteFile(const std::string& path, const std::string& bytes) override {
        if (Fails("WriteFile", path)) return faults_.FailureError();
        if (rights_.RefusesChange(path)) return platform::kErrorAccessDenied;
        const FilePath p = ParsePath(path);
        long error = 0;
        FileNode* parent = file_detail::ParentFolder(tree_, p, error);
        if (!parent) return error;
        FileNode* n = parent->Child(p.parts.back());
        if (n) {
            if (n->folder || IsReadOnly(*n)) return platform::kErrorAccessDenied;
            if (n->locked) return platform::kErrorSharingViolation;
        } else {
            n = parent->AddChild(p.parts.back(), false);
        }
        n->content = bytes;
        n->attributes |= platform::kAttrArchive;
        n->dosTime = tree_.Now();
        return platform::kErrorSuccess;
    }

private:
    // The data half of a copy, as Windows checks it: Dst is the target file,
    // made when missing, holding the source's bytes.
    long CopyData(const std::string& from, const std::string& to, bool overwrite, FileNode*& src, FileNode*& dst) {
        // The source is checked completely before the target, so its error wins when both have a
        // problem. The pointers may be used only after success; on failure dst can be null or
        // point to the file that was refused.
        const FilePath fromPath = ParsePath(from);
        src = file_detail::Lookup(tree_, fromPath);
        if (!src) return file_detail::MissingError(tree_, fromPath);
        if (src->folder) return platform::kErrorAccessDenied;
        if (src->locked) return platform::kErrorSharingViolation;
        const FilePath toPath = ParsePath(to);
        long error = 0;
        FileNode* parent = file_detail::ParentFolder(tree_, toPath, error);
        if (!parent) return error;
        dst = parent->Child(toPath.parts.back());
        if (dst) {
            // Comes before the overwrite test, so copying a file onto itself is a sharing
            // violation and not "file exists". Comparing nodes also catches two spellings of the
            // same path.
            if (dst == src) return platform::kErrorSharingViolation;  // the source is open already
            if (!overwrite) return platform::kErrorFileExists;
            if (dst->folder || IsReadOnly(*dst)) return platform::kErrorAccessDenied;
            if (dst->locked) return platform::kErrorSharingViolation;
        } else {
            dst = parent->AddChild(toPath.parts.back(), false);
        }
        // Reached only after the checks above, so a refused copy leaves an existing target's
        // content as it was.
        dst->content = src->content;
        return platform::kErrorSuccess;
    }

    bool Fails(const char* operation, const std::string& subject) {
        faults_.SetSubject(subject);
        return faults_.Tick(operation);
    }
    FileNode* Lookup(const std::string& path) { return file_detail::Lookup(tree_, ParsePath(path)); }

    FakeFileTree& tree_;
    FaultPlan& faults_;
    FakeClock& clock_;
    const FakeShellState& rights_;
};

// ---- shell

std::string ErrorMessage(long error) {
    // An error that is not listed gives an empty text, so callers must be ready for a message
    // without words.
    switch (error) {
        case 0: return "The operation completed successfully.";
        case 1: return "Incorrect function.";
        case 2: return "The system cannot find the file specified.";
        case 3: return "The system cannot find the path specified.";
        case 5: return "Access is denied.";
        case 6: return "The handle is invalid.";
        case 8: return "Not enough memory resources are available to process this command.";
        case 19: return "The media is write protected.";
        case 32: return "The process cannot access the file because it is being used by another process.";
        case 80: return "The file exists.";
        case 87: return "The parameter is incorrect.";
        case 112: return "There is not enough space on the disk.";
        case 123: return "The filename, directory name, or volume label syntax is incorrect.";
        case 145: return "The directory is not empty.";
        case 183: return "Cannot create a file when that file already exists.";
        case 234: return "More data is available.";
        case 259: return "No more data is available.";
        case 267: return "The directory name is invalid.";
        case 1018: return "Illegal operation attempted on a registry key that has been marked for deletion.";
        default: return {};  // FormatMessage knows no text
    }
}

bool SameName(std::string_view a, std::string_view b) { return cp1252::FoldedKey(a) == cp1252::FoldedKey(b); }

// Windows keeps the claim while its mutex has a handle; here, while this object lives.
class FakeUserClaim final : public platform::UserClaim {
public:
    // The set belongs to the shell state, which must outlive the claim because the destructor
    // reaches into it.
    FakeUserClaim(std::set<std::string>& claims, std::string name) : claims_(claims), name_(std::move(name)) {}
    ~FakeUserClaim() override { claims_.erase(name_); }
    // A copy would release the name a second time and could end a claim that somebody else has
    // taken since.
    FakeUserClaim(const FakeUserClaim&) = delete;
    FakeUserClaim& operator=(const FakeUserClaim&) = delete;

private:
    std::set<std::string>& claims_;
    std::string name_;
};

class FakeShell final : public platform::Shell {
public:
    FakeShell(FakeShellState& state, FakeFileTree& tree, FaultPlan& faults, FakeClock& clock)
        : state_(state), tree_(tree), faults_(faults), clock_(clock) {}

    // Follows the fake clock, so it moves by what the file operations add and not by real time.
    // Asking does not count as an operation for the fault plan.
    std::uint64_t TickCount() override { return clock_.now; }

    std::unique_ptr<platform::UserClaim> ClaimForUser(const std::string& name) override {
        if (Fails("ClaimForUser", name)) return nullptr;
        // Compared as Windows compares object names: case-sensitively.
        if (name.empty() || name.find('\\') != std::string::npos) return nullptr;
        // Inserting tests and claims in one step: second is false while another claim holds the
        // name. Null is also the answer for an invalid name and an injected failure.
        if (!state_.userClaims.insert(name).second) return nullptr;
        return std::make_unique<FakeUserClaim>(state_.userClaims, name);
    }

    // Takes folders as well as files, but refuses if a file anywhere below is locked. The
    // read-only flag does not stop it.
    bool RecycleFile(const std::string& path) override {
        if (Fails("RecycleFile", path)) return false;
        if (state_.RefusesChange(path)) return false;
        const FilePath p = ParsePath(path);
        FileNode* n = file_detail::Lookup(tree_, p);
        if (!n || p.IsDriveRoot() || n->HasLockedFile()) return false;
        n->parent->Detach(n->name);
        // The file is gone already at this point. False here means that it did not reach the bin,
        // so a caller cannot take false as proof that the file still exists.
        if (state_.recycleDeletesForGood) return false;
        state_.recycledFiles.push_back(path);
        return true;
    }

    bool FindTopWindow(const std::string& title) override {
        if (Fails("FindTopWindow", title)) return false;
        return std::any_of(state_.topWindows.begin(), state_.topWindows.end(),
                           [&](const std::string& t) { return SameName(t, title); });
    }

    std::vector<std::string> RunningProgramPaths() override {
        if (Fails("RunningProgramPaths", "")) return {};
        return state_.runningPrograms;
    }

    // Nothing is run; the command line is recorded for inspection and the start counts as
    // successful.
    bool StartProgram(const std::string& commandLine) override {
        if (Fails("StartProgram", commandLine)) return false;
        state_.startedPrograms.push_back(commandLine);
        return true;
    }

    bool CreateShortcut(const platform::ShortcutSpec& spec) override {
        if (Fails("CreateShortcut", spec.linkPath)) return false;
        const FilePath p = ParsePath(spec.linkPath);
        long error = 0;
        FileNode* parent = file_detail::ParentFolder(tree_, p, error);
        if (!parent) return false;
        FileNode* n = parent->Child(p.parts.back());
        // An existing shortcut is replaced, but not a folder, a read-only file or a locked file of
        // that name.
        if (n && (n->folder || IsReadOnly(*n) || n->locked)) return false;
        if (!n) n = parent->AddChild(p.parts.back(), false);
        // The link is a readable text file, so its fields show up in the tree's content and
        // exports.
        n->content = "[Shortcut]\r\nTarget=" + spec.target + "\r\nArguments=" + spec.arguments +
                     "\r\nWorkingDir=" + spec.workingDir + "\r\nDescription=" + spec.description + "\r\n";
        n->attributes |= platform::kAttrArchive;
        n->dosTime = tree_.Now();
        // Recorded only once the file is in the tree, so this list holds no failed attempts.
        state_.shortcuts.push_back(spec);
        return true;
    }

    std::string WindowsDir() override { return Fails("WindowsDir", "") ? std::string() : state_.windowsDir; }
    std::string SystemDir() override { return Fails("SystemDir", "") ? std::string() : state_.systemDir; }

    // Not routed through the fault plan, so asking does not shift the numbering of calls.
    bool IsElevated() override { return state_.elevated; }

    // Names are compared without regard to case and the first match counts. An unset variable, an
    // empty one and an injected failure give the same empty result.
    std::string GetEnv(const std::string& name) override {
        if (Fails("GetEnv", name)) return {};
        for (const auto& [key, value] : state_.environment)
            if (SameName(key, name)) return value;
        return {};
    }

    std::string ProgramPath() override { return Fails("ProgramPath", "") ? std::string() : state_.programPath; }

    std::vector<std::string> Arguments() override {
        if (Fails("Arguments", "")) return {};
        return state_.arguments;
    }

    // The subject is left empty here, so a fault rule can pick out conversions by operation but
    // not by text.
    std::wstring ToWide(const std::string& text) override {
        if (Fails("ToWide", "")) return {};
        return cp1252::ToWide(cp1252::Decode(text));
    }

    std::string ToAnsi(const std::wstring& text) override {
        if (Fails("ToAnsi", "")) return {};
        return cp1252::Encode(cp1252::FromWide(text));
    }

    std::string ErrorText(long error) override {
        if (Fails("ErrorText", "")) return {};
        return ErrorMessage(error);
    }

    // A time set in the shell state. The file operations move clock_.now, not this value.
    platform::LocalTime Now() override { return state_.now; }
    std::string UserName() override { return Fails("UserName", "") ? std::string() : state_.userName; }

private:
    bool Fails(const char* operation, const std::string& subject) {
        faults_.SetSubject(subject);
        return faults_.Tick(operation);
    }

    FakeShellState& state_;
    FakeFileTree& tree_;
    FaultPlan& faults_;
    FakeClock& clock_;
};

// ---- user interface

using platform::MessageAnswer;
using platform::MessageButtons;

class FakeUserInterface final : public platform::UserInterface {
public:
    FakeUserInterface(FakeUiState& state, FaultPlan& faults) : state_(state), faults_(faults) {}

    MessageAnswer ShowMessage(const std::string& text, const std::string& caption, platform::MessageIcon icon,
                              MessageButtons buttons) override {
        faults_.SetSubject(text);
        if (faults_.Tick("ShowMessage")) {
            // A failed message box answers with the most cautious button it has: No for a yes/no
            // question and Cancel where there may be one. It is not recorded, and a prepared
            // answer stays in the queue for the next message.
            switch (buttons) {
                case MessageButtons::Ok: return MessageAnswer::Ok;
                case MessageButtons::YesNo: return MessageAnswer::No;
                default: return MessageAnswer::Cancel;
            }
        }
        state_.messages.push_back(ShownMessage{text, caption, icon, buttons});
        // Prepared answers are used in order and are not checked against the buttons shown, so a
        // test must queue fitting ones.
        if (!state_.answers.empty()) {
            const MessageAnswer answer = state_.answers.front();
            state_.answers.pop_front();
            return answer;
        }
        // Without a prepared answer the user agrees, so a test needs to queue refusals only.
        return buttons == MessageButtons::Ok || buttons == MessageButtons::OkCancel ? MessageAnswer::Ok
                                                                                    : MessageAnswer::Yes;
    }

    std::optional<std::string> BrowseForFolder(const std::string& startFolder) override {
        faults_.SetSubject(startFolder);
        if (faults_.Tick("BrowseForFolder")) return std::nullopt;
        // Recorded before the pick is looked at, so a dialog that ends without a choice is still
        // listed.
        state_.browseStarts.push_back(startFolder);
        // An empty queue stands for a user who cancels.
        if (state_.folderPicks.empty()) return std::nullopt;
        std::optional<std::string> pick = state_.folderPicks.front();
        state_.folderPicks.pop_front();
        return pick;
    }

private:
    FakeUiState& state_;
    FaultPlan& faults_;
};

}  // namespace

// ---- FakePlatform

bool FakeShellState::RefusesChange(const std::string& path) const {
    // An elevated user is not restricted by protectedFolders.
    if (elevated) return false;
    const FilePath target = ParsePath(path);
    for (const std::string& folder : protectedFolders) {
        const FilePath guarded = ParsePath(folder);
        // A path with fewer parts than the guarded folder cannot lie inside it, and this test
        // keeps the index below within range. Invalid paths on either side match nothing.
        if (!target.valid || !guarded.valid || target.parts.size() < guarded.parts.size()) continue;
        bool inside = true;
        // Comparing whole components means that C:\Windows guards itself and C:\Windows\x but not
        // C:\Windows2. As ParsePath has resolved "..", C:\Temp\..\Windows\x counts as inside.
        for (size_t i = 0; i < guarded.parts.size() && inside; ++i)
            inside = cp1252::FoldedKey(target.parts[i]) == cp1252::FoldedKey(guarded.parts[i]);
        if (inside) return true;
    }
    return false;
}

// Builds the services on the platform's shared state. Both registry views work on one store, and
// the services use the same fault plan, so its count runs across all of them. Changes to the shell
// state, such as elevation, take effect at the next call.
struct FakePlatform::Services {
    Services(FakePlatform& p)
        : registryA(p.registry_, p.faults_, p.shell_),
          registryW(p.registry_, p.faults_, p.shell_),
          files(p.files_, p.faults_, p.clock_, p.shell_),
          shell(p.shell_, p.files_, p.faults_, p.clock_),
          ui(p.ui_, p.faults_),
          bundle{registryA, registryW, files, shell, ui} {}

    FakeRegistryView<char> registryA;
    FakeRegistryView<wchar_t> registryW;
    FakeFileSystem files;
    FakeShell shell;
    FakeUserInterface ui;
    // Refers to the service members above, so it is usable only as long as this object lives.
    platform::Platform bundle;
};

FakePlatform::FakePlatform() : services_(std::make_unique<Services>(*this)) {}
// Defined here because destroying the unique pointer needs the complete Services type.
FakePlatform::~FakePlatform() = default;

platform::Platform& FakePlatform::Platform() { return services_->bundle; }

}  // namespace orvik::testing
