// The IDE's EnvOptions.proj (BDS IDEs only) keeps a copy of the library path
// per platform. It is edited as lines of text, not parsed as XML, so that
// everything the edit does not touch stays exactly as the IDE wrote it. The
// file is UTF-8 (an MSBuild file), and so are the lists handed in: they come
// from the IDE's registry values as the IDE model carries them.
#pragma once

#include <string>
#include <vector>

#include "common/StringList.h"
#include "platform/FileSystem.h"
#include "platform/Shell.h"

namespace orvik {

struct EnvOptionsEdit {
    // The path element: "Win32LibraryPath", "DelphiLibraryPath" or "CBuilderLibraryPath".
    std::string ElementName;
    // Empty: every occurrence of the element. Otherwise only the elements in
    // property groups whose condition names this platform.
    std::string Platform;
    // Semicolon list the element must hold, each entry once; missing entries
    // are appended in this order.
    std::string Paths;
    // Semicolon list of entries taken out of the element (an entry that Paths
    // also names stays).
    std::string RemovePaths;
};

// Whether the line opens a property group whose condition is about the
// platform ("<PropertyGroup" and "$(Platform)" on one line).
bool IsPlatformGroupLine(const std::string& line);
// Whether such a line names Platform as a whole name: Win64 is not Win64x.
bool GroupNamesPlatform(const std::string& line, const std::string& platform);

// The element's text after the edit: removed entries and later repeats of the
// list's entries go, missing entries of the list are appended, everything else
// stays as it was. Entries are compared trimmed, ignoring case, with the XML
// escapes of the file undone; appended entries are escaped.
std::string EditPathListText(const std::string& text, const StringList& add, const StringList& remove);

// Applies the edit to the lines of an EnvOptions.proj; true when a line changed.
// Only an element whose opening and closing tags stand on one line is edited,
// and only the first of its name on that line.
bool EditEnvOptionsLines(std::vector<std::string>& lines, const EnvOptionsEdit& edit);

// APPDATA\Vendor\Product\VersionKey\EnvOptions.proj; empty when APPDATA is.
// Product is "BDS", or the IDE's -r profile that keeps its own settings.
std::string EnvOptionsFileName(const std::string& appData, const std::string& vendor, const std::string& versionKey,
                               const std::string& product = "BDS");

// Edits the EnvOptions.proj of the IDE named by Vendor and VersionKey below
// the APPDATA folder. A missing file is left alone; the file is saved (safely)
// only when a line changed. True when it was saved. Failed, when given, learns
// whether a file that is there could not be read or saved (no APPDATA, no
// file and no change are no failure).
bool UpdateEnvOptions(platform::FileSystem& files, platform::Shell& shell, const std::string& vendor,
                      const std::string& versionKey, const EnvOptionsEdit& edit, const std::string& product = "BDS",
                      bool* failed = nullptr);

}  // namespace orvik
