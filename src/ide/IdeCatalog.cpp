#include "ide/IdeCatalog.h"

#include <algorithm>

#include "common/Text.h"

namespace orvik {

namespace {

using platform::KeyAccess;
using platform::RootKey;

// The text fields are views, so they must point at storage that outlives the table; the string
// literals used here do. Lookups return the first match, so a line and version pair should occur
// once.
std::vector<IdeRelease> BuildReleases() {
    std::vector<IdeRelease> releases;
    static const char* const kDelphi[] = {"Delphi 1", "Delphi 2", "Delphi 3", "Delphi 4",
                                          "Delphi 5", "Delphi 6", "Delphi 7"};
    static const char* const kBuilder[] = {"C++Builder 1", "C++Builder 2", "C++Builder 3",
                                           "C++Builder 4", "C++Builder 5", "C++Builder 6"};
    // A release before BDS is named by the plain number after the product word.
    static const char* const kNumbers[] = {"1", "2", "3", "4", "5", "6", "7"};
    for (int v = 1; v <= 7; ++v)
        releases.push_back({IdeLine::Delphi, v, kDelphi[v - 1], "Borland", kNumbers[v - 1], "", 0});
    for (int v = 1; v <= 6; ++v)
        releases.push_back({IdeLine::CppBuilder, v, kBuilder[v - 1], "Borland", kNumbers[v - 1], "", 0});
    // Year releases decode from their year ("Delphi 2009"); from XE on through the
    // version-text table, whose "10" to "16" count releases from 10 Seattle on.
    const IdeRelease bds[] = {
        {IdeLine::Bds, 3, "2005", "Borland", "2005", "3", 90},
        {IdeLine::Bds, 4, "2006", "Borland", "2006", "4", 100},
        {IdeLine::Bds, 5, "2007", "Borland", "2007", "5", 100},
        {IdeLine::Bds, 6, "2009", "CodeGear", "2009", "6", 120},
        {IdeLine::Bds, 7, "2010", "CodeGear", "2010", "7", 140},
        {IdeLine::Bds, 8, "XE", "Embarcadero", "XE", "8", 150},
        {IdeLine::Bds, 9, "XE2", "Embarcadero", "XE2", "9", 160},
        {IdeLine::Bds, 10, "XE3", "Embarcadero", "XE3", "10", 170},
        {IdeLine::Bds, 11, "XE4", "Embarcadero", "XE4", "11", 180},
        {IdeLine::Bds, 12, "XE5", "Embarcadero", "XE5", "12", 190},
        {IdeLine::Bds, 14, "XE6", "Embarcadero", "XE6", "14", 200},
        {IdeLine::Bds, 15, "XE7", "Embarcadero", "XE7", "15", 210},
        {IdeLine::Bds, 16, "XE8", "Embarcadero", "XE8", "16", 220},
        {IdeLine::Bds, 17, "10 Seattle", "Embarcadero", "10", "17", 230},
        {IdeLine::Bds, 18, "10.1 Berlin", "Embarcadero", "11", "18", 240},
        {IdeLine::Bds, 19, "10.2 Tokyo", "Embarcadero", "12", "19", 250},
        {IdeLine::Bds, 20, "10.3 Rio", "Embarcadero", "13", "20", 260},
        {IdeLine::Bds, 21, "10.4 Sydney", "Embarcadero", "14", "21", 270},
        {IdeLine::Bds, 22, "11 Alexandria", "Embarcadero", "15", "22", 280},
        {IdeLine::Bds, 23, "12 Athens", "Embarcadero", "16", "23", 290},
        {IdeLine::Bds, 37, "13 Florence", "Embarcadero", "", "37", 370},
    };
    releases.insert(releases.end(), std::begin(bds), std::end(bds));
    return releases;
}

// "15.0" -> 15; false for anything else.
bool MajorOfKey(const std::string& key, int& major) {
    // The length check comes first: it keeps the position size - 2 from wrapping on shorter names,
    // and rejects a bare ".0" that has no digits before it.
    if (key.size() < 3 || key.compare(key.size() - 2, 2, ".0") != 0) return false;
    // The major is written even when the number is then refused for not being positive, so callers
    // should rely on it only after true.
    return TryStrToInt(key.substr(0, key.size() - 2), major) && major > 0;
}

// A key that cannot be opened, a missing value and a value that is not text all give an empty
// result, which the scan takes as "not an installed IDE". An expandable value is returned with its
// variables unexpanded.
std::string RootDirOf(platform::RegistryA& registry, const std::string& key) {
    platform::RegKey handle;
    if (registry.OpenKey(RootKey::LocalMachine, key, KeyAccess::Read, handle) != platform::kErrorSuccess || !handle)
        return {};
    platform::RegValue value;
    if (registry.QueryValue(*handle, "RootDir", value) != platform::kErrorSuccess) return {};
    if (value.type != platform::kRegSz && value.type != platform::kRegExpandSz) return {};
    // Registry text data may carry its terminating NUL or bytes behind it; they must not become
    // part of the path.
    const size_t zero = value.data.find('\0');
    return zero == std::string::npos ? value.data : value.data.substr(0, zero);
}

std::vector<std::string> SubKeys(platform::RegistryA& registry, const std::string& key) {
    std::vector<std::string> names;
    platform::RegKey handle;
    if (registry.OpenKey(RootKey::LocalMachine, key, KeyAccess::Read, handle) != platform::kErrorSuccess || !handle)
        return names;
    std::string name;
    // The first failing index ends the list, whether the keys have run out or an error occurred,
    // so names read up to then are still returned.
    for (std::uint32_t index = 0; registry.EnumKey(*handle, index, name) == platform::kErrorSuccess; ++index)
        names.push_back(name);
    return names;
}

}  // namespace

const std::vector<IdeRelease>& IdeReleases() {
    // Initialised once, on the first call. InstalledIde.Release points into this vector, so
    // changing it afterwards could leave such pointers dangling.
    static const std::vector<IdeRelease> kReleases = BuildReleases();
    return kReleases;
}

const IdeRelease* FindBdsRelease(int version) {
    for (const IdeRelease& release : IdeReleases())
        if (release.Line == IdeLine::Bds && release.Version == version) return &release;
    return nullptr;
}

const IdeRelease* FindClassicRelease(IdeLine line, int version) {
    // The test against Bds makes that line find nothing here, though its versions overlap the
    // classic ones: 7 is both Delphi 7 and RAD Studio 2010.
    for (const IdeRelease& release : IdeReleases())
        if (release.Line == line && line != IdeLine::Bds && release.Version == version) return &release;
    return nullptr;
}

std::string DisplayName(const IdeRelease& release) {
    if (release.Line != IdeLine::Bds) return std::string(release.Name);
    return "RAD Studio " + std::string(release.Name);
}

std::string SuggestedLanguage(const IdeRelease& release, bool delphi) {
    if (release.Line != IdeLine::Bds) return std::string(release.Name);
    // The version text keeps existing files decoding as before; LanguageVersion
    // is what names the IDE exactly.
    const std::string_view text = release.VersionText.empty() ? release.Name : release.VersionText;
    return std::string(delphi ? "Delphi " : "C++Builder ") + std::string(text);
}

std::string ReleaseRegKey(const IdeRelease& release, const std::string& vendor) {
    const std::string version = std::to_string(release.Version) + ".0";
    switch (release.Line) {
        case IdeLine::Delphi: return "SOFTWARE\\Borland\\Delphi\\" + version;
        case IdeLine::CppBuilder: return "SOFTWARE\\Borland\\C++Builder\\" + version;
        case IdeLine::Bds: break;
    }
    // The vendor folder follows the version: 3 to 5 lie under Borland, 6 and 7 under CodeGear, and
    // only from 8 on does the caller's vendor count. Version 15 with "Embarcadero" gives
    // "SOFTWARE\Embarcadero\BDS\15.0".
    if (release.Version < 6) return "SOFTWARE\\Borland\\BDS\\" + version;
    if (release.Version < 8) return "SOFTWARE\\CodeGear\\BDS\\" + version;
    return "SOFTWARE\\" + vendor + "\\BDS\\" + version;
}

std::string BdsDocumentsFolder(int version) { return version >= 14 ? "Embarcadero\\Studio" : "RAD Studio"; }

std::vector<InstalledIde> FindInstalledIdes(platform::RegistryA& registry, const std::string& vendor) {
    struct Family {
        std::string key;
        IdeLine line;
    };
    std::vector<Family> families = {
        {"SOFTWARE\\Borland\\Delphi", IdeLine::Delphi}, {"SOFTWARE\\Borland\\C++Builder", IdeLine::CppBuilder},
        {"SOFTWARE\\Borland\\BDS", IdeLine::Bds},       {"SOFTWARE\\CodeGear\\BDS", IdeLine::Bds},
        {"SOFTWARE\\Embarcadero\\BDS", IdeLine::Bds},
    };
    if (!vendor.empty() && !SameTextAscii(vendor, "Embarcadero") && !SameTextAscii(vendor, "CodeGear") &&
        !SameTextAscii(vendor, "Borland"))
        families.push_back({"SOFTWARE\\" + vendor + "\\BDS", IdeLine::Bds});

    std::vector<InstalledIde> found;
    for (const Family& family : families) {
        std::vector<std::pair<int, InstalledIde>> line;
        for (const std::string& sub : SubKeys(registry, family.key)) {
            InstalledIde ide;
            ide.RegKey = family.key + "\\" + sub;
            ide.RootDir = RootDirOf(registry, ide.RegKey);
            if (ide.RootDir.empty()) continue;
            int major = 0;
            if (MajorOfKey(sub, major))
                ide.Release =
                    family.line == IdeLine::Bds ? FindBdsRelease(major) : FindClassicRelease(family.line, major);
            if (ide.Release != nullptr)
                ide.Name = DisplayName(*ide.Release);
            else
                ide.Name = (family.line == IdeLine::Delphi       ? "Delphi "
                            : family.line == IdeLine::CppBuilder ? "C++Builder "
                                                                 : "BDS ") +
                           sub;
            line.emplace_back(major, std::move(ide));
        }
        std::stable_sort(line.begin(), line.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
        for (auto& [major, ide] : line) found.push_back(std::move(ide));
    }
    return found;
}

}  // namespace orvik
