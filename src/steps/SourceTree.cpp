#include "steps/SourceTree.h"

#include "common/Text.h"
#include "steps/SameFolder.h"

namespace orvik {

namespace {

// False when a folder could not be listed whole: the tree says which.
bool ListInto(platform::FileSystem& files, const std::string& folder, const std::string& relative, int depth,
              SourceTree& tree) {
    std::vector<platform::FindEntry> found;
    if (const long error = files.List(AddBackslash(folder) + "*.*", found); error != platform::kErrorSuccess) {
        tree.Unreadable = UnreadableFolder{folder, error};
        return false;
    }
    for (platform::FindEntry& entry : found) {
        if (entry.name.empty() || entry.name.front() == '.') continue;
        const std::string name = relative.empty() ? entry.name : relative + "\\" + entry.name;
        const bool folderEntry = entry.IsFolder();
        const std::string path = AddBackslash(folder) + entry.name;
        tree.Entries.push_back({name, std::move(entry), depth});
        if (folderEntry && !ListInto(files, path, name, depth + 1, tree)) return false;
    }
    return true;
}

}  // namespace

SourceTree ListSourceTree(platform::FileSystem& files, const std::string& source, const std::string& target) {
    SourceTree tree;
    const std::string from = FolderKey(files, source);
    const std::string to = FolderKey(files, target);
    // A tree copied into itself would copy what it has just made until the path
    // limit; one copied into a folder that holds it would mix with its own source.
    if (from == to)
        tree.Where = SourceTree::Placement::Same;
    else if (KeyWithin(to, from) || KeyWithin(from, to))
        tree.Where = SourceTree::Placement::Overlapping;
    else
        ListInto(files, source, "", 0, tree);
    return tree;
}

}  // namespace orvik
