/*
 * Computes the values of an uninstall entry from the files on disk and the IDE's root folder.
 * LibraryUninstallDetails fills a structure and returns it, taking its size from InstalledSizeKB;
 * PrimaryFolder separately resolves a configured folder. Nothing here writes to the registry.
 */
#include "setup/UninstallEntry.h"

#include "common/Text.h"
#include "ide/LibraryInstall.h"

namespace orvik {

std::uint32_t InstalledSizeKB(platform::FileSystem& files, const std::vector<std::string>& paths) {
    std::uint64_t bytes = 0;
    for (const std::string& path : paths) {
        for (const platform::FindEntry& entry : files.Find(path)) {
            // Find takes a pattern, so an entry counts only when its own name equals the path's
            // last part, ignoring ASCII case.
            if (entry.IsFolder() || !SameTextAscii(entry.name, ExtractFileName(path))) continue;
            bytes += entry.size;
            break;
        }
    }
    // Rounds the sum, not each file: two 100-byte files give 1 KB, 1025 bytes give 2.
    const std::uint64_t kilobytes = (bytes + 1023) / 1024;
    // Caps the size at the 32-bit maximum, where a plain cast would wrap to a small number.
    return kilobytes > 0xFFFFFFFFu ? 0xFFFFFFFFu : static_cast<std::uint32_t>(kilobytes);
}

std::string PrimaryFolder(const TComponentInstall& ide, const std::string& primaryDir) {
    std::string folder = primaryDir;
    // With root "C:\Ide\", "\Lib" becomes "C:\Ide\Lib".
    if (folder.empty() || folder.front() == '\\') folder = RemoveBackslash(ide.RootDir) + folder;
    return RemoveBackslash(ide.ExpandPath(folder));
}

UninstallDetails LibraryUninstallDetails(platform::FileSystem& files, const std::string& programPath,
                                         const std::string& publisher, const std::string& installLocation,
                                         const std::vector<std::string>& installedFiles) {
    UninstallDetails details;
    details.Publisher = publisher;
    details.DisplayIcon = programPath;
    details.InstallLocation = installLocation;
    details.EstimatedSizeKB = InstalledSizeKB(files, installedFiles);
    // Quoted, so a path with blanks cannot be split into another program's name.
    details.QuietUninstallString = "\"" + programPath + "\" /Remove /SILENT";
    // The setup program has no change or repair mode: the list offers neither.
    details.NoModify = true;
    details.NoRepair = true;
    return details;
}

}  // namespace orvik
