#include "setup/FolderRights.h"

#include "common/Text.h"

namespace orvik {

namespace {

constexpr char kProbeName[] = "~Orvik Setup write test.tmp";

}  // namespace

std::string NearestExistingFolder(platform::FileSystem& files, const std::string& folder) {
    std::string path = RemoveBackslash(folder);
    while (!path.empty() && !files.FolderExists(path)) {
        const std::string parent = RemoveBackslash(ExtractFilePath(path));
        if (parent.size() >= path.size()) return {};
        path = parent;
    }
    // A drive's root wants its backslash ("C:" alone is the drive's current folder).
    if (path.size() == 2 && path[1] == ':') path += '\\';
    return path;
}

bool CanCreateIn(platform::FileSystem& files, const std::string& folder) {
    const std::string existing = NearestExistingFolder(files, folder);
    if (existing.empty()) return true;  // no such drive: the copy says so
    const std::string probe = AddBackslash(existing) + kProbeName;
    if (files.FileExists(probe)) return true;
    if (files.WriteFile(probe, {}) != platform::kErrorSuccess) return false;
    files.DeleteFile(probe);
    return true;
}

}  // namespace orvik
