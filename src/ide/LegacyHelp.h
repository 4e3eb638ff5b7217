// WinHelp registration with IDEs before BDS: the OpenHelp text files in the
// IDE's Help folder get a link line and an index line naming the help file,
// and the help caches (.gid) are deleted so the IDE rebuilds them. The
// registration and the removal use the same file names from here.
#pragma once

#include <string>
#include <vector>

#include "ide/SafeSave.h"
#include "platform/FileSystem.h"

namespace orvik {

class TComponentInstall;

// The OpenHelp files of one IDE.
struct LegacyHelpFiles {
    bool Used = false;          // false: nothing to edit (BDS, Delphi 1, C++Builder 2, no root folder)
    std::string LinkFile;       // gets ":LINK " (or ":Link " under the heading) + help file
    std::string IndexFile;      // gets ":INDEX " (or ":Index " under the heading) + title "=" help file
    bool Headings = false;      // the "THIRD-PARTY HELP" heading forms come first
    bool IndexDecides = false;  // the index edit gives the result (Delphi 2 to 4)
    std::vector<std::string> CacheFiles;
};

LegacyHelpFiles LegacyHelpFilesFor(bool isBDS, bool isDelphi, int version, const std::string& rootDir);

// Every OpenHelp file of the IDE a help registration may have edited: the
// registration's link and index files, then those named by the IDE's help
// stem (HelpDirName) with ".cfg", ".cnt", ".ohi" and ".ohl", each once. None
// without the IDE's root folder: every name would be relative.
std::vector<std::string> OpenHelpFilesOf(const TComponentInstall& ide);

// One line of an OpenHelp file, as the file holds it.
struct OpenHelpLine {
    std::string File;
    std::string Line;
    bool operator==(const OpenHelpLine&) const = default;
};

extern const char kThirdPartyHeading[];  // "THIRD-PARTY HELP"

std::string HelpLinkLine(const std::string& helpFile);                                    // ":LINK " + file
std::string HelpIndexLine(const std::string& helpFile, const std::string& helpTitle);     // ":INDEX " + title=file
std::string HeadingLinkLine(const std::string& helpFile);                                 // ":Link " + file
std::string HeadingIndexLine(const std::string& helpFile, const std::string& helpTitle);  // ":Index " + title=file

// Line editors. Lines are compared trimmed; lines they do not add or drop stay
// byte for byte. Each returns whether it changed the lines.
// Appends the link line unless a line equals it (ignoring case); trailing
// blank lines are dropped first and one blank line ends the file.
bool AddHelpLinkLines(TextFileLines& lines, const std::string& helpFile);
// Inserts the index line after the last ":INDEX " line (or at the end) unless
// an ":INDEX " line already holds "=" + help file; one blank line ends the file.
bool AddHelpIndexLines(TextFileLines& lines, const std::string& helpFile, const std::string& helpTitle);
// Puts Line below every heading line (";" first, Heading after it) unless a
// line equals Line. Returns the number of copies inserted.
int AddHelpContentsLines(TextFileLines& lines, const std::string& heading, const std::string& line);

// The same on files: nothing is created; a file is saved (safely) only when
// changed. Link and index: true when the entry is there afterwards; contents:
// true when the line was inserted and saved.
bool AddHelpLinkFile(platform::FileSystem& files, const std::string& fileName, const std::string& helpFile);
bool AddHelpIndexFile(platform::FileSystem& files, const std::string& fileName, const std::string& helpFile,
                      const std::string& helpTitle);
bool AddHelpContentsFile(platform::FileSystem& files, const std::string& fileName, const std::string& heading,
                         const std::string& line);

// The whole registration for one IDE: edits its OpenHelp files and, when the
// decisive edit succeeded, deletes its cache files (read-only, hidden or
// system ones too). True when the decisive edit succeeded and every existing
// cache file was deleted.
bool RegisterLegacyHelp(platform::FileSystem& files, const LegacyHelpFiles& help, const std::string& helpFile,
                        const std::string& helpTitle);

}  // namespace orvik
