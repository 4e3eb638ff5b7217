// The Delphi and C++Builder releases this setup knows by name: one table that
// the missing-IDE message, the distribution checker and the vendor docs share,
// and a scan of the releases installed on this machine.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/Registry.h"

namespace orvik {

enum class IdeLine { Delphi, CppBuilder, Bds };

struct IdeRelease {
    IdeLine Line;
    int Version;                       // 1..7 before BDS; else the BDS registry major version
    std::string_view Name;             // marketing name: "Delphi 7", "XE7", "10.2 Tokyo", "12 Athens"
    std::string_view Vendor;           // registry vendor folder: Borland, CodeGear, Embarcadero
    std::string_view VersionText;      // the version text of "Language" that decodes to it; empty when none does
    std::string_view LanguageVersion;  // the "LanguageVersion" that names it exactly; empty before BDS
    int PackageSuffix;                 // the number in its package names (210 for XE7); 0 when none
};

// Every release, oldest first (Delphi 1..7, C++Builder 1..6, then BDS 3 to 37).
const std::vector<IdeRelease>& IdeReleases();

// The BDS release of a registry major version; nullptr for versions no IDE has
// (13 was skipped, 24..36 do not exist).
const IdeRelease* FindBdsRelease(int version);
// The release before BDS of this line and version; nullptr when there is none.
const IdeRelease* FindClassicRelease(IdeLine line, int version);

// "Delphi 7", "C++Builder 6", "RAD Studio XE7", "RAD Studio 10.2 Tokyo".
std::string DisplayName(const IdeRelease& release);
// The "Language" text to write for it (Delphi or C++Builder by choice for BDS).
std::string SuggestedLanguage(const IdeRelease& release, bool delphi);
// The registry key of its install data and user settings; vendor is the
// registry vendor folder used from BDS 8 on (normally "Embarcadero").
std::string ReleaseRegKey(const IdeRelease& release, const std::string& vendor);

// The folder below the documents folders where a BDS IDE keeps $(BDSCOMMONDIR),
// $(BDSUSERDIR) and its projects: "RAD Studio" up to BDS 12 (XE5), then
// "Embarcadero\Studio" (XE6 moved them).
std::string BdsDocumentsFolder(int version);

// One IDE found in the 32-bit view of HKEY_LOCAL_MACHINE with a "RootDir".
struct InstalledIde {
    std::string RegKey;  // e.g. SOFTWARE\Embarcadero\BDS\15.0
    std::string RootDir;
    std::string Name;                     // DisplayName of the release, or the key's own version for an unknown one
    const IdeRelease* Release = nullptr;  // nullptr when the version is not in the table
};
// Scans the Borland (Delphi, C++Builder, BDS), CodeGear (BDS) and vendor (BDS)
// keys; vendor is the registry vendor folder in use. Oldest line first, then by version.
std::vector<InstalledIde> FindInstalledIdes(platform::RegistryA& registry, const std::string& vendor);

}  // namespace orvik
