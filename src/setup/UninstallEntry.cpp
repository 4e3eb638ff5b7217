/*
 * Builds the details of the library's uninstall entry and compares the version being installed
 * with the one already listed. LibraryUninstallDetails returns a fresh record and
 * AddReleaseDetails fills further fields of it, so the second must follow the first.
 * RecordedVersion only reads the registry; its result suits VersionStep as the earlier version.
 */
#include "setup/UninstallEntry.h"

#include "addon/AddOnRegistry.h"
#include "common/Text.h"
#include "common/TimeText.h"
#include "common/VersionText.h"
#include "platform/WindowsKeys.h"
#include "ide/LibraryInstall.h"

namespace orvik {

std::string PrimaryFolder(const TComponentInstall& ide, const std::string& primaryDir) {
    std::string folder = primaryDir;
    // The root loses its trailing backslash before the join: "C:\IDE\" and "\Lib" give
    // "C:\IDE\Lib", and an empty value gives the root itself.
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
    // Plain text is appended, so removeCommand must already carry any quotes its path needs.
    details.QuietUninstallString = removeCommand + " /SILENT";
    // The setup program has no change or repair mode: the list offers neither.
    details.NoModify = true;
    details.NoRepair = true;
    return details;
}

void AddReleaseDetails(UninstallDetails& details, const StringList& config, const platform::LocalTime& installed) {
    details.InstallDate = DateDigits(installed);
    // A version that does not parse leaves both numbers as the caller's record had them.
    if (const std::optional<MajorMinor> version = VersionMajorMinor(config.Value("ComponentVersion"))) {
        details.VersionMajor = version->Major;
        details.VersionMinor = version->Minor;
    }
    details.URLInfoAbout = config.Value("URLInfoAbout");
    details.HelpLink = config.Value("HelpLink");
}

std::string RecordedVersion(platform::RegistryA& registry, const std::string& entryName) {
    // Without a name the key would be the uninstall list itself, not an entry in it.
    if (entryName.empty()) return {};
    const std::string key = std::string(platform::kUninstallKey) + "\\" + entryName;
    for (const platform::RootKey root : {platform::RootKey::LocalMachine, platform::RootKey::CurrentUser})
        if (std::string version = addon::ReadRegString(registry, root, key, "DisplayVersion"); !version.empty())
            return version;
    return {};
}

std::string VersionStep(const std::string& before, const std::string& now) {
    std::string shown = now.empty() ? std::string("no version given") : now;
    // No order means the two cannot be compared; then, as for an equal or newer version, only the
    // version is shown.
    const std::optional<int> order = CompareVersions(now, before);
    if (order && *order < 0) return shown + ", a downgrade from " + before;
    return shown;
}

}  // namespace orvik
