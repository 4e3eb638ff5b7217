// The uninstaller an installation keeps for itself: a copy of the setup
// program and its configuration file in a folder of the installation's own,
// so that its Programs and Features entry works after the distribution is
// deleted, and reads nothing that others can change meanwhile (a share, a
// download folder). One folder per install log section:
//   for the user:           %LOCALAPPDATA%\Marrowind\Uninstall\<RegistrySection>\<LanguageName><VersionName>
//   for an administrator:   <32-bit Program Files>\Marrowind\Uninstall\... (the same parts)
// The folders and files are logged like the library's, so that a removal or a
// rollback run from elsewhere takes them away. A removal run from the copy
// itself leaves them to the end of the program (a running program cannot
// delete its own file): see RemovalHandOver.h.
#pragma once

#include <string>
#include <vector>

#include "platform/Platform.h"

namespace orvik {

class InstallLog;

// "<base>\Marrowind\Uninstall" for these rights; empty when the base folder is unknown.
std::string UninstallerRoot(platform::Shell& shell, bool elevated);

// The installation's folder below UninstallerRoot: each part of RegistrySection
// and the choices section made a safe folder name (no "..", no device names, no
// characters Windows refuses); empty when the root is unknown or nothing is left.
std::string UninstallerFolder(platform::Shell& shell, bool elevated, const std::string& registrySection,
                              const std::string& choicesSection);

// Whether the program runs from an installation's uninstaller folder (below
// either root: the rights of the removal need not be those of the installation).
bool RunsFromUninstallerFolder(platform::Shell& shell, const std::string& programPath);

// Copies the program and the configuration file it installed from (of a
// distribution for several IDEs, that IDE's) into Folder, the configuration as
// the copy's own (its name with ".ini"), logging every folder it makes and
// both files before making them; the copies carry the time of day 00:00:00
// like every installed file. Returns the copy of the program; empty when a
// step failed (what was made stays logged). A program that already runs from
// Folder is its own copy.
std::string InstallUninstaller(platform::Platform& platform, InstallLog& log, const std::string& programPath,
                               const std::string& configFile, const std::string& folder);

// What is left to delete once the removal has run from the copy: its files
// (the program, the configuration file), then the folder and each parent up to
// and including "Marrowind", innermost first; a parent that still holds
// anything stays. Empty when the folder is not an uninstaller folder.
struct UninstallerLeftovers {
    std::vector<std::string> files;
    std::vector<std::string> folders;
};
UninstallerLeftovers LeftoversOf(const std::string& programPath);

// Deletes the leftovers, best effort; true when the folder is gone.
bool DeleteLeftovers(platform::FileSystem& files, const UninstallerLeftovers& leftovers);

}  // namespace orvik
