// File helpers of the add-on installer.
#pragma once

#include <cstdint>
#include <string>

#include "common/Folders.h"  // ForceFolders
#include "platform/FileSystem.h"

namespace orvik::addon {

// A file's last-write time in local time as a packed DOS date and time, read
// the way the system lists the file (so a pattern stands for its first match);
// -1 when there is no such file or the first match is a folder.
std::int32_t FileStamp(platform::FileSystem& files, const std::string& path);

}  // namespace orvik::addon
