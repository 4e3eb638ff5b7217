#include "setup/UninstallEntry.h"

#include "common/Text.h"
#include "ide/LibraryInstall.h"

namespace orvik {

std::uint32_t InstalledSizeKB(std::uint64_t bytes) {
    const std::uint64_t kilobytes = bytes / 1024 + (bytes % 1024 != 0 ? 1 : 0);
    return kilobytes > 0xFFFFFFFFu ? 0xFFFFFFFFu : static_cast<std::uint32_t>(kilobytes);
}

std::string PrimaryFolder(const TComponentInstall& ide, const std::string& primaryDir) {
    std::string folder = primaryDir;
    if (folder.empty() || folder.front() == '\\') folder = RemoveBackslash(ide.RootDir) + folder;
    return RemoveBackslash(ide.ExpandPath(folder));
}

UninstallDetails LibraryUninstallDetails(const std::string& programPath, const std::string& removeCommand,
                                         const std::string& publisher, const std::string& installLocation,
                                         std::uint64_t installedBytes) {
    UninstallDetails details;
    details.Publisher = publisher;
    details.DisplayIcon = programPath;
    details.InstallLocation = installLocation;
    details.EstimatedSizeKB = InstalledSizeKB(installedBytes);
    details.QuietUninstallString = removeCommand + " /SILENT";
    // The setup program has no change or repair mode: the list offers neither.
    details.NoModify = true;
    details.NoRepair = true;
    return details;
}

}  // namespace orvik
