// Folders compared as Windows sees them, not as texts: "C:\IDE\\Orvik\",
// "c:/ide/orvik" and "C:\IDE~1\ORVIK" are one folder.
#pragma once

#include <string>
#include <string_view>

#include "platform/FileSystem.h"

namespace orvik {

// The form every spelling of one path shares: PathKey's form with "." and ".."
// parts resolved as Windows resolves them and short (8.3) names replaced by the
// long names of the part of the path that exists.
std::string FolderKey(platform::FileSystem& files, std::string_view path);

bool SameFolder(platform::FileSystem& files, std::string_view a, std::string_view b);

// Whether Path is Folder itself or lies somewhere below it.
bool FolderWithin(platform::FileSystem& files, std::string_view path, std::string_view folder);
// The same for paths already in FolderKey's form.
bool KeyWithin(const std::string& pathKey, const std::string& folderKey);

}  // namespace orvik
