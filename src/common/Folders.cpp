/*
 * Climbs from the wanted folder to the nearest existing one, then creates the missing ones on the
 * way back.
 */
#include "common/Folders.h"

#include <vector>

#include "common/Text.h"

namespace orvik {

bool ForceFolders(platform::FileSystem& files, const std::string& path) {
    std::string folder = RemoveBackslash(path);
    if (folder.empty()) return false;
    // The missing folders from the innermost out.
    std::vector<std::string> missing;
    while (!files.FolderExists(folder)) {
        missing.push_back(folder);
        const std::string parent = RemoveBackslash(ExtractFilePath(folder));
        // A parent that gets no shorter would keep the loop running forever.
        if (parent.empty() || parent.size() >= folder.size() || parent.back() == ':') break;
        folder = parent;
    }
    for (auto it = missing.rbegin(); it != missing.rend(); ++it) {
        files.CreateFolder(*it);
        // Existence decides, not CreateFolder's result, so a folder another program has just made
        // counts.
        if (!files.FolderExists(*it)) return false;
    }
    return true;
}

}  // namespace orvik
