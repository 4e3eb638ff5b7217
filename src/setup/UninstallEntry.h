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

// Bytes as Programs and Features takes them: kilobytes, rounded up, at most what a DWORD holds.
std::uint32_t InstalledSizeKB(std::uint64_t bytes);

// "PrimaryDirectory" as a folder on this machine: a root-relative or empty value
// lies inside the IDE's root folder, macros are expanded.
std::string PrimaryFolder(const TComponentInstall& ide, const std::string& primaryDir);

// Publisher, the program's icon, the primary folder, the size of the installed
// files (the bytes the run copied: counted as they are copied, not looked up
// file by file afterwards), no Change or Repair, and the quiet removal command
// (removeCommand, the entry's own, with "/SILENT").
UninstallDetails LibraryUninstallDetails(const std::string& programPath, const std::string& removeCommand,
                                         const std::string& publisher, const std::string& installLocation,
                                         std::uint64_t installedBytes);

}  // namespace orvik
