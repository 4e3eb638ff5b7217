/*
 * Works out from the configured language and version which IDE is meant, composes its registry
 * key, and reads the install data and folders found there. The steps of the constructor depend on
 * each other: version, then RegKey, then RootDir and UserKey, then the values and folder overrides
 * read below them. Registry reads of single values end in one checked helper, whose outcome is
 * either passed on or flattened to an empty text. The path methods afterwards only combine the
 * fields the constructor left behind, so an IDE that was not found simply yields empty or
 * unchanged results.
 */
#include "ide/LibraryInstall.h"

#include <array>
#include <optional>
#include <utility>

#include "common/Text.h"
#include "ide/IdeCatalog.h"
#include "ide/IdeKeys.h"
#include "ide/MacroText.h"
#include "platform/WindowsKeys.h"

namespace orvik {

namespace {

using platform::KeyAccess;
using platform::RootKey;

using platform::kShellFoldersKey;

// Registry data is raw bytes and may carry a terminating zero, or more text after one; only the
// part before the first zero is the value. Data without any zero is returned whole.
std::string UpToZero(const std::string& data) {
    const size_t zero = data.find('\0');
    return zero == std::string::npos ? data : data.substr(0, zero);
}

// The platform hands back the whole value whatever its size: long library
// paths must survive a read and write-back untouched.
TComponentInstall::ReadOutcome ReadValueChecked(platform::RegistryA& registry, RootKey root, const std::string& key,
                                                const std::string& valueName, std::string& text) {
    using ReadOutcome = TComponentInstall::ReadOutcome;
    // Cleared before anything can fail, so the caller's old text never survives an outcome other
    // than Read.
    text.clear();
    // Only these two codes mean "not there". Other errors become Failed, so that a caller about to
    // write the value back can tell an absent value from an unreadable one.
    const auto missing = [](long error) {
        return error == platform::kErrorFileNotFound || error == platform::kErrorPathNotFound;
    };
    platform::RegKey handle;
    const long opened = registry.OpenKey(root, key, KeyAccess::Read, handle);
    if (missing(opened)) return ReadOutcome::KeyMissing;
    if (opened != platform::kErrorSuccess || !handle) return ReadOutcome::Failed;
    platform::RegValue value;
    const long queried = registry.QueryValue(*handle, valueName, value);
    if (missing(queried)) return ReadOutcome::ValueMissing;
    if (queried != platform::kErrorSuccess) return ReadOutcome::Failed;
    text = UpToZero(value.data);
    return ReadOutcome::Read;
}

// Empty whatever kept the value from being read.
std::string ReadValueText(platform::RegistryA& registry, RootKey root, const std::string& key,
                          const std::string& valueName) {
    std::string text;
    // The outcome is dropped on purpose: the text is already empty unless the read succeeded.
    ReadValueChecked(registry, root, key, valueName, text);
    return text;
}

std::string DocumentsDir(platform::RegistryA& registry, RootKey root, const char* valueName) {
    return AddBackslash(ReadValueText(registry, root, kShellFoldersKey, valueName));
}

std::string Decimal(int value) { return std::to_string(value); }

// Names of the 2080-based codes; 2085 has none.
bool CodeName(int code, std::string& name) {
    static const std::array<std::pair<int, const char*>, 15> kNames{{
        {2080, "XE"},
        {2081, "XE2"},
        {2082, "XE3"},
        {2083, "XE4"},
        {2084, "XE5"},
        {2086, "XE6"},
        {2087, "XE7"},
        {2088, "XE8"},
        {2089, "10"},
        {2090, "11"},
        {2091, "12"},
        {2092, "13"},
        {2093, "14"},
        {2094, "15"},
        {2095, "16"},
    }};
    // Without a match the name is left untouched. The constructor relies on this and ignores the
    // result: code 7 keeps the "7.0" it set beforehand.
    for (const auto& [value, text] : kNames) {
        if (value == code) {
            name = text;
            return true;
        }
    }
    return false;
}

}  // namespace

// Settles the identification first, then reads. Nothing here reports failure: a wrong or absent
// IDE shows as an empty RootDir and IsInstalled false. The parameters are turned into fields
// before any registry access, since every key below is built from them.
TComponentInstall::TComponentInstall(platform::Platform& platform, const SetupState& state,
                                     const std::string& languageName, int versionCode, const std::string& languageText,
                                     bool versionGiven, platform::Shell* environment)
    : registry_(platform.registryA), wideRegistry_(platform.registryW), shell_(platform.shell), state_(state) {
    LanguageName = languageName;
    Version = versionCode;
    VersionName = Decimal(versionCode) + ".0";
    IsDelphi = UpperAscii(languageName) == "DELPHI";
    std::string product = languageName;

    // Start-up always hands over the whole "Language" text, so that text alone
    // cannot pick the identification: a bare "Delphi 7" or "Delphi XE7" carries
    // a year, XE or pre-BDS number, and only an explicit "LanguageVersion"
    // below 2000 is a BDS registry version.
    const bool direct = !languageText.empty() && versionGiven && versionCode < 2000;
    // The number is taken as it stands: a given version 15 leads to BDS key "15.0", without the
    // decoding and the later step down by one that year and XE codes go through.
    if (direct) {
        VersionName = languageText;
        VersionKey = Decimal(Version) + ".0";
        IsBDS = true;
        product = "BDS";
    } else {
        CodeName(versionCode, VersionName);
        VersionKey = Decimal(versionCode) + ".0";
        IsBDS = versionCode > 2000;
        if (versionCode > 2000) {
            // Both code ranges land on one scale that is still one too high from 7 on: 2007 gives
            // 5, 2010 gives 8, 2087 gives 16. The decrement further down corrects this.
            Version = versionCode >= 2080 ? versionCode - 2071 : versionCode - 2002;
            VersionKey = Decimal(Version) + ".0";
            product = "BDS";
        }
        // The settings sections are named after the configured text.
        if (!languageText.empty()) VersionName = languageText;
    }

    // Final for IDEs before BDS, such as SOFTWARE\Borland\Delphi\7.0, and for BDS versions below
    // 6; later ones replace it.
    RegKey = "SOFTWARE\\Borland\\" + product + "\\" + VersionKey;
    if (product == "BDS") {
        // Year codes count 2008 although no BDS version was released then.
        if (!direct && Version >= 7) {
            // Turns 2009 from 7 into 6, 2010 from 8 into 7 and 2087 (XE7) from 16 into 15. It must
            // precede the vendor choice and every later test of Version, which all expect the real
            // BDS number.
            --Version;
            VersionKey = Decimal(Version) + ".0";
        }
        // BDS 6 and 7 (2009 and 2010) keep their keys under CodeGear.
        if (Version >= 6 && Version < 8)
            RegKey = "SOFTWARE\\CodeGear\\BDS\\" + VersionKey;
        else if (Version >= 8)
            RegKey = "SOFTWARE\\" + state_.RegistryVendor + "\\BDS\\" + VersionKey;
    }

    // RegKey has no leading backslash, so this read is absolute and does not need UserKey, which
    // is still empty here.
    RootDir = ReadString(RootKey::LocalMachine, RegKey, "RootDir");
    // A profile keeps the user settings only; the install data stays the IDE's.
    UserKey = RegKey;
    if (product == "BDS" && Version >= 8 && !state_.Profile.empty() && !SameTextAscii(state_.Profile, "BDS")) {
        ProfileName = state_.Profile;
        UserKey = "SOFTWARE\\" + state_.RegistryVendor + "\\" + ProfileName + "\\" + VersionKey;
    }

    // UserKey has to be set by now, because a key with a leading backslash is resolved below it.
    DplOutput32 =
        ReadString(RootKey::CurrentUser, LibraryKeyFor(Version, LibraryPlatform::Win32), "Package DPL Output");
    if (Version >= 9)
        DplOutput64 =
            ReadString(RootKey::CurrentUser, LibraryKeyFor(Version, LibraryPlatform::Win64), "Package DPL Output");
    // Only the Win32 folder gets a fallback; DplOutput64 may stay empty, either for versions below
    // 9 or because the value is not set.
    if (DplOutput32.empty()) DplOutput32 = AddBackslash(RootDir) + "Lib";

    IsInstalled = !RootDir.empty();

    if (IsBDS) {
        // XE6 (BDS 14) moved the documents folders from "RAD Studio" to "Embarcadero\Studio".
        const std::string folder = BdsDocumentsFolder(Version);
        CommonDir = AddBackslash(GetCommonDocumentsDir(registry_)) + folder;
        UserDir = AddBackslash(GetUserDocumentsDir(registry_)) + folder;
        BdsCommonDir = AddBackslash(CommonDir) + VersionKey;
        BdsUserDir = AddBackslash(UserDir) + VersionKey;
        BdsProjectsDir = AddBackslash(UserDir) + "Projects";
        // Comes after the three default folders are composed, since overrides may refer to them.
        ApplyFolderOverrides(environment);
    }

    // The value name depends on the product: every Delphi before BDS and C++Builder from 4 on use
    // "Version", C++Builder up to 3 uses "SKU".
    const char* editionName = IsBDS ? "Edition" : (IsDelphi || Version > 3) ? "Version" : "SKU";
    Edition = ReadString(RootKey::LocalMachine, RegKey, editionName);

    if (IsBDS) {
        RootMacro = "$(BDS)";
        const std::string personalities = UserKey + "\\Personalities";
        const StringList names = ReadValueNames(RootKey::CurrentUser, personalities);
        for (const std::string& name : names.Lines())
            Personalities.Add(ReadString(RootKey::CurrentUser, personalities, name));
    } else if (Version > 3) {
        RootMacro = IsDelphi ? "$(DELPHI)" : "$(BCB)";
    }
}

void TComponentInstall::ApplyFolderOverrides(platform::Shell* environment) {
    // The IDE's Tools > Options > Environment Variables: a user value of one of its
    // folder variables replaces the folder. It may be written with other variables.
    const std::string key = UserKey + "\\Environment Variables";
    // Copies, because the loop below overwrites the members. An override of BDSPROJECTSDIR that
    // refers to BDSUSERDIR thus gets the default user folder even after BdsUserDir was replaced,
    // and a variable that refers to itself gets its default. The result does not depend on the
    // loop's order.
    const std::string defaultCommon = BdsCommonDir, defaultUser = BdsUserDir, defaultProjects = BdsProjectsDir;
    // Folder variables are matched regardless of case and win over environment variables of the
    // same name. An unset or empty environment variable counts as unknown.
    const auto lookup = [&](const std::string& name) -> std::optional<std::string> {
        const std::string upper = UpperAscii(name);
        if (upper == "BDS") return RemoveBackslash(RootDir);
        if (upper == "BDSCOMMONDIR") return defaultCommon;
        if (upper == "BDSUSERDIR") return defaultUser;
        if (upper == "BDSPROJECTSDIR") return defaultProjects;
        if (environment == nullptr) return std::nullopt;
        std::string value = environment->GetEnv(name);
        if (value.empty()) return std::nullopt;
        return value;
    };
    const std::array<std::pair<const char*, std::string*>, 3> kOverrides{{
        {"BDSCOMMONDIR", &BdsCommonDir},
        {"BDSUSERDIR", &BdsUserDir},
        {"BDSPROJECTSDIR", &BdsProjectsDir},
    }};
    for (const auto& [name, folder] : kOverrides) {
        const std::string value = Trim(ReadString(platform::RootKey::CurrentUser, key, name));
        // A missing or blank value keeps the default. CommonDir and UserDir are not touched, so
        // they can differ from the folders the macros stand for.
        if (!value.empty()) *folder = RemoveBackslash(ExpandVariables(value, lookup));
    }
}

std::string TComponentInstall::QualifyKey(const std::string& key) const {
    // The profile's key is used whatever the root. Install data below HKLM must therefore be
    // addressed through RegKey, as the constructor does, or a profile would redirect it.
    if (!key.empty() && key[0] == '\\') return UserKey + key;
    return key;
}

std::string TComponentInstall::ReadString(RootKey root, const std::string& key, const std::string& valueName) const {
    return ReadValueText(registry_, root, QualifyKey(key), valueName);
}

TComponentInstall::ReadOutcome TComponentInstall::TryReadString(RootKey root, const std::string& key,
                                                                const std::string& valueName, std::string& text) const {
    return ReadValueChecked(registry_, root, QualifyKey(key), valueName, text);
}

StringList TComponentInstall::ReadValueNames(RootKey root, const std::string& key) const {
    // An empty list does not tell a missing key from one that could not be opened.
    StringList names;
    platform::RegKey handle;
    if (registry_.OpenKey(root, QualifyKey(key), KeyAccess::Read, handle) != platform::kErrorSuccess || !handle)
        return names;
    platform::RegNamedValue<char> entry;
    for (std::uint32_t index = 0; registry_.EnumValue(*handle, index, entry) == platform::kErrorSuccess; ++index)
        if (!entry.name.empty()) names.Add(entry.name);
    return names;
}

bool TComponentInstall::WriteString(RootKey root, const std::string& key, const std::string& valueName,
                                    const std::string& value) const {
    // Never create the key: the IDE fills a missing one with its defaults on
    // its first start, which a premature key would suppress.
    platform::RegKey handle;
    if (registry_.OpenKey(root, QualifyKey(key), KeyAccess::Write, handle) != platform::kErrorSuccess || !handle)
        return false;
    return registry_.SetValue(*handle, valueName, platform::kRegSz, value) == platform::kErrorSuccess;
}

bool TComponentInstall::DeleteValue(RootKey root, const std::string& key, const std::string& valueName) const {
    platform::RegKey handle;
    const long opened = registry_.OpenKey(root, QualifyKey(key), KeyAccess::Write, handle);
    // Without its key the value is not there either; a key that exists but
    // cannot be opened still holds it.
    if (opened == platform::kErrorFileNotFound || opened == platform::kErrorPathNotFound) return true;
    if (opened != platform::kErrorSuccess || !handle) return false;
    return registry_.DeleteValue(*handle, valueName) == platform::kErrorSuccess;
}

std::string TComponentInstall::CollapsePath(const std::string& path) const {
    // An empty RootDir must stop here: it would be a prefix of any path, and back() on an empty
    // string is undefined.
    if (RootMacro.empty() || RootDir.empty()) return path;
    if (!StartsWithText(path, RootDir)) return path;
    // C:\D7Extra is not below C:\D7: the match must end at a folder boundary.
    const bool boundary = RootDir.back() == '\\' || path.size() == RootDir.size() || path[RootDir.size()] == '\\';
    if (!boundary) return path;
    return AddBackslash(RootMacro) + path.substr(RootDir.size());
}

std::string TComponentInstall::ExpandPath(const std::string& path) const {
    if (RootMacro.empty()) return path;
    const std::string upper = UpperAscii(path);
    std::string result = path;
    // The search runs on an upper-case copy, the replacement on the original at the same offset,
    // so the rest of the path keeps its case. The closing parenthesis belongs to the macro, so
    // "$(BDS)" does not match inside "$(BDSUSERDIR)".
    const size_t at = upper.find(UpperAscii(RootMacro));
    if (at != std::string::npos) return result.replace(at, RootMacro.size(), RootDir);
    if (!IsBDS) return path;
    const std::array<std::pair<std::string_view, const std::string&>, 3> kMacros{{
        {"$(BDSCOMMONDIR)", BdsCommonDir},
        {"$(BDSPROJECTSDIR)", BdsProjectsDir},
        {"$(BDSUSERDIR)", BdsUserDir},
    }};
    // At most one macro is replaced per call, and the table's order decides which, not the
    // position in the path.
    for (const auto& [macro, folder] : kMacros) {
        const size_t found = upper.find(macro);
        if (found != std::string::npos) return result.replace(found, macro.size(), folder);
    }
    return path;
}

std::string TComponentInstall::HelpDirName() const {
    std::string name = IsDelphi ? "delphi" : "bcb";
    if (IsDelphi || Version > 3) name += Decimal(Version);
    return name;
}

// The paths are composed only; whether the programs exist is not checked here, so a BDS IDE lists
// the 64-bit one regardless.
std::vector<std::string> TComponentInstall::ProgramPaths() const {
    if (RootDir.empty()) return {};
    const std::string root = AddBackslash(RootDir);
    if (IsBDS) return {root + "bin\\bds.exe", root + "bin64\\bds.exe"};
    return {root + (IsDelphi ? "Bin\\delphi32.exe" : "Bin\\bcb.exe")};
}

std::string GetCommonDocumentsDir(platform::RegistryA& registry) {
    // The shared folder is a machine setting, hence HKLM; the personal one below comes from HKCU
    // and so depends on the account the setup runs under.
    return DocumentsDir(registry, RootKey::LocalMachine, "Common Documents");
}

std::string GetUserDocumentsDir(platform::RegistryA& registry) {
    return DocumentsDir(registry, RootKey::CurrentUser, "Personal");
}

}  // namespace orvik
