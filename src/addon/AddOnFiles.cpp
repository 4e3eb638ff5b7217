#include "addon/AddOnFiles.h"

#include "common/Text.h"

namespace orvik::addon {

std::int32_t FileStamp(platform::FileSystem& files, const std::string& path) {
    if (path.empty()) return -1;
    const std::vector<platform::FindEntry> found = files.Find(path);
    if (found.empty() || found.front().IsFolder()) return -1;
    return static_cast<std::int32_t>(found.front().dosTime);
}

bool ForceFolders(platform::FileSystem& files, const std::string& path) {
    const std::string folder = RemoveBackslash(path);
    if (folder.empty()) return false;
    if (files.FolderExists(folder)) return true;
    const std::string parent = RemoveBackslash(ExtractFilePath(folder));
    // A drive ("C:") is no folder to make; the system tells whether it exists.
    const bool isRoot = parent.empty() || parent == folder || parent.back() == ':';
    if (!isRoot && !ForceFolders(files, parent)) return false;
    files.CreateFolder(folder);
    return files.FolderExists(folder);
}

}  // namespace orvik::addon
