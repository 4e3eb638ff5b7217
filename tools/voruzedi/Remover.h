// voRuzedi: removes one add-on installation that the setup program recorded
// under HKLM\SOFTWARE\Microsoft\Windows\CurrentVersion\Uninstall\<KeyName>:
// the files of its "Setup" lists ("File<n>" = path + " [stamp]"), then the
// folders of its "Dir<n>" values that are empty (deepest first), then the entry.
//
// It takes away only what the add-on put there:
//  - only an entry of the add-on's own form: the key name "Tessel Add-On" or
//    "Tessel Add-On [<eight hexadecimal digits>]", a "Setup" subkey, and, when
//    the entry names its folder, the tag of that folder;
//  - only files inside the recorded add-on folders (the entry's folder and the
//    recorded "Dir" folders), never one outside, whatever the list says;
//  - a file whose stamp no longer matches (changed or replaced since) goes to
//    the recycle bin; one that cannot be recycled stays, and so does the entry.
// Written against the platform seam, so that the same code runs in
// voRuzedi.exe, under Wine and against the in-memory Windows of the tests.
#pragma once

#include <string>
#include <vector>

#include "platform/Platform.h"

namespace voruzedi {

// Exit codes of voRuzedi.exe.
enum ExitCode : int {
    kRemoved = 0,      // files, empty folders and the entry are gone
    kUsage = 1,        // no key name given
    kNoEntry = 2,      // no such entry (or no rights to open it)
    kFilesRemain = 3,  // some recorded files could not be removed; entry kept for another try
    kNotAddOn = 4,     // the entry is not one the add-on's setup wrote: nothing touched
};

struct Outcome {
    int exitCode = kNoEntry;
    int filesDeleted = 0;
    int filesRecycled = 0;  // changed since installation: to the recycle bin
    int filesLeft = 0;      // could be neither deleted nor recycled
    int filesOutside = 0;   // recorded outside the add-on folders: never touched
    int foldersRemoved = 0;
};

inline constexpr char kProductTitle[] = "Tessel Add-On";

// Whether KeyName has the form the add-on's setup gives its entries.
bool IsAddOnKeyName(const std::string& keyName);

Outcome RemoveAddOn(orvik::platform::Platform& platform, const std::string& keyName);

// The key name from the command line: Programs and Features passes it as one
// argument in double quotes; words given without quotes are joined by blanks.
std::string KeyNameFromArguments(const std::vector<std::string>& arguments);

}  // namespace voruzedi
