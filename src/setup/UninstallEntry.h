// The library's Programs and Features entry as deployment tools read it: the
// values beside the name and the command, worked out after an install run.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "common/Kilobytes.h"
#include "common/StringList.h"
#include "platform/FileSystem.h"
#include "platform/Registry.h"
#include "platform/Shell.h"
#include "settings/EasyRegistry.h"

namespace orvik {

class TComponentInstall;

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

// The release's facts beside them: InstallDate (the day of installing), VersionMajor
// and VersionMinor (from "ComponentVersion", when it begins with a number), and
// the vendor's links, "URLInfoAbout" and "HelpLink" of the setup configuration.
void AddReleaseDetails(UninstallDetails& details, const StringList& config, const platform::LocalTime& installed);

// The DisplayVersion of the entry named EntryName as this user's list shows it
// (the machine's entry, else the user's own); empty when there is none.
std::string RecordedVersion(platform::RegistryA& registry, const std::string& entryName);

// For the run's log: the version installed now, and when the one before was
// newer, that this is a downgrade ("3.1, a downgrade from 3.2").
std::string VersionStep(const std::string& before, const std::string& now);

}  // namespace orvik
