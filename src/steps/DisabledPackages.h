// Packages the IDE keeps switched off. The IDE lists a package the user turned
// off, or one that failed to load, under "Disabled Packages" ("Disabled
// Packages x64" for the 64-bit IDE), and a package registered while its file
// name stands there stays off: its components never appear and nothing says
// why. Registering a package therefore takes the same file name out of that
// list, recording each value first, and the removal puts it back.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "steps/SetupSession.h"

namespace orvik {

class TComponentInstall;

// One recorded value of a Disabled Packages list: name (the package path as
// the IDE wrote it) and data, in the code page of the log.
struct DisabledPackageRecord {
    std::string Name;
    std::string Data;
};
// The log's text for a record, "name|data" (a path holds no "|"), and back;
// nothing for a text without its "|".
std::string FormatDisabledRecord(const DisabledPackageRecord& record);
std::optional<DisabledPackageRecord> ParseDisabledRecord(const std::string& text);

// The names in the Disabled list (the 64-bit IDE's when x64) whose file name is
// FileName (any letter case), in UTF-8.
std::vector<std::string> DisabledNamesOf(const TComponentInstall& ide, platform::Shell& shell,
                                         const std::string& fileName, bool x64);

// Takes every value of the Disabled list whose file name is FileName out, each
// recorded in the log before it goes; a value that could not be recorded stays.
// True when one was taken out: the package had been disabled.
bool EnableDisabledPackage(SetupSession& session, const std::string& fileName, bool x64);

// Puts a recorded value back into its Disabled list. True when it is there
// again, or the list's key is gone (the IDE makes it anew, and the package is
// unknown to it then).
bool RestoreDisabledPackage(SetupSession& session, const std::string& recordText, bool x64);

// The finish page's word about it.
std::string PackageWasDisabledText(const std::string& fileName);

}  // namespace orvik
