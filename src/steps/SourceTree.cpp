#include "steps/SourceTree.h"

#include "common/Text.h"
#include "steps/SameFolder.h"

namespace orvik {

namespace {

void ListInto(platform::FileSystem& files, const std::string& folder, const std::string& relative, int depth,
              std::vector<SourceTree::Entry>& entries) {
    for (platform::FindEntry& entry : files.Find(AddBackslash(folder) + "*.*")) {
        if (entry.name.empty() || entry.name.front() == '.') continue;
        const std::string name = relative.empty() ? entry.name : relative + "\\" + entry.name;
        const bool folderEntry = entry.IsFolder();
        const std::string path = AddBackslash(folder) + entry.name;
        entries.push_back({name, std::move(entry), depth});
        if (folderEntry) ListInto(files, path, name, depth + 1, entries);
    }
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
        ListInto(files, source, "", 0, tree.Entries);
    return tree;
}

}  // namespace orvik
