// Inside the in-memory Windows: the nodes of the registry and file trees, and
// path parsing shared by the seeding API and the seam services.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "support/CodePage1252.h"
#include "support/FakePlatform.h"

namespace orvik::testing {

struct FakeRegistryStore::Node {
    struct Value {
        std::u16string name;  // as first created
        std::uint32_t type = platform::kRegNone;
        std::string data;  // string types as UTF-16LE bytes
    };

    std::u16string name;
    std::vector<Value> values;  // creation order
    // By folded name, so iteration gives the order RegEnumKeyEx lists them in.
    std::map<std::u16string, std::shared_ptr<Node>> subkeys;
    bool deleted = false;

    Value* FindValue(std::u16string_view valueName);
    const Value* FindValue(std::u16string_view valueName) const;
    // Overwriting keeps the value's place and name; a new value goes to the end.
    void PutValue(const std::u16string& valueName, std::uint32_t type, std::string data);
    bool RemoveValue(std::u16string_view valueName);
    std::shared_ptr<Node> Child(std::u16string_view childName) const;
    std::shared_ptr<Node> AddChild(const std::u16string& childName);
    // Marks this key and everything below it as deleted (open handles see kErrorKeyDeleted).
    void MarkDeleted();
};

namespace registry_detail {

// Splits a key path at "\" (empty components are skipped).
std::vector<std::u16string> SplitKeyPath(std::u16string_view path);
const char* RootName(platform::RootKey root);
// A shared pointer to a root that does not own it (roots live as long as the store).
std::shared_ptr<FakeRegistryStore::Node> RootPointer(FakeRegistryStore& store, platform::RootKey root);

}  // namespace registry_detail

struct FakeFileTree::Node {
    std::string name;       // as created; drives are "C:"
    std::string shortName;  // an 8.3 alias the node can also be reached by (SetShortName)
    bool folder = false;
    std::string content;
    std::uint32_t attributes = 0;  // as stored; 0 reads as kAttrNormal for files
    std::uint32_t dosTime = 0;
    bool locked = false;
    Node* parent = nullptr;
    std::map<std::u16string, std::unique_ptr<Node>> children;  // by folded name: NTFS order

    Node* Child(std::string_view childName) const;
    Node* AddChild(const std::string& childName, bool isFolder);
    std::unique_ptr<Node> Detach(std::string_view childName);
    bool HasLockedFile() const;
    // Attributes as GetFileAttributes reports them.
    std::uint32_t ReportedAttributes() const;
};

namespace file_detail {

// A drive-letter path split into components: parts[0] is the drive ("C:"),
// "/" is a separator, empty and "." components are skipped, ".." goes up.
struct FilePath {
    bool valid = false;
    std::vector<std::string> parts;
    bool IsDriveRoot() const { return parts.size() == 1; }
    std::string Text() const;  // normalised "C:\A\B"
};
FilePath ParsePath(std::string_view path);

// The node at the path, or null.
FakeFileTree::Node* Lookup(FakeFileTree& tree, const FilePath& path);
// The folder that holds (or would hold) the path's last component; null with
// kErrorPathNotFound set when that folder does not exist.
FakeFileTree::Node* ParentFolder(FakeFileTree& tree, const FilePath& path, long& error);
// kErrorFileNotFound when the parent folder exists, else kErrorPathNotFound.
long MissingError(FakeFileTree& tree, const FilePath& path);

// Windows wildcard matching (FindFirstFile): "*" and "*.*" match everything;
// "*" before "." stops at the last dot, "?" matches one character or nothing
// before a dot or the end, a "." before a wildcard or at the end also matches
// the end of the name. Case-insensitive.
bool MatchesMask(std::string_view name, std::string_view mask);

// Whether a packed DOS date and time names a real moment (DosDateTimeToFileTime).
bool IsValidDosTime(std::uint32_t dosTime);

}  // namespace file_detail

}  // namespace orvik::testing
