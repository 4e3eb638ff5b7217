// The library's Programs and Features entry as deployment tools read it: the
// values beside the name and the command, worked out after an install run.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/FileSystem.h"
#include "settings/EasyRegistry.h"

namespace orvik {

class TComponentInstall;

// Kilobytes (rounded up) of the files that exist of those listed; missing ones count 0.
std::uint32_t InstalledSizeKB(platform::FileSystem& files, const std::vector<std::string>& paths);

// "PrimaryDirectory" as a folder on this machine: a root-relative or empty value
// lies inside the IDE's root folder, macros are expanded.
std::string PrimaryFolder(const TComponentInstall& ide, const std::string& primaryDir);

// Publisher, the program's icon, the primary folder, the size of the installed
// files, no Change or Repair, and the quiet removal command.
UninstallDetails LibraryUninstallDetails(platform::FileSystem& files, const std::string& programPath,
                                         const std::string& publisher, const std::string& installLocation,
                                         const std::vector<std::string>& installedFiles);

}  // namespace orvik
