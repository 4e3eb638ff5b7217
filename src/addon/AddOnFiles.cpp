/*
 * Lists the path and gives the first match's packed time, or -1 for an empty path, no match or a
 * folder.
 */
#include "addon/AddOnFiles.h"

#include "common/Text.h"

namespace orvik::addon {

std::int32_t FileStamp(platform::FileSystem& files, const std::string& path) {
    if (path.empty()) return -1;
    const std::vector<platform::FindEntry> found = files.Find(path);
    if (found.empty() || found.front().IsFolder()) return -1;
    return static_cast<std::int32_t>(found.front().dosTime);
}

}  // namespace orvik::addon
