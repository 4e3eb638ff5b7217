#include "ide/LibraryInstall.h"

#include <set>
#include <utility>
#include <vector>
#include <string>

#include "common/StringList.h"
#include "common/Text.h"
#include "ide/EnvOptions.h"
#include "ide/IdeKeys.h"
#include "ide/SafeSave.h"

namespace orvik {

namespace {

using platform::RootKey;

// Entries of the old list that the new list no longer holds (trimmed, ignoring case).
std::string DroppedEntries(const std::string& oldList, const std::string& newList) {
    std::set<std::string> kept;
    const StringList now = SplitList(newList);
    for (const std::string& entry : now.Lines()) kept.insert(UpperAscii(entry));
    StringList dropped;
    const StringList before = SplitList(oldList);
    for (const std::string& entry : before.Lines())
        if (!entry.empty() && !kept.count(UpperAscii(entry))) dropped.Add(entry);
    return JoinList(dropped);
}

// The C++ kind: a BDS IDE whose language is not Delphi. Every other IDE keeps
// its paths the Delphi way.
bool IsCppKind(const TComponentInstall& ide) { return ide.IsBDS && !ide.IsDelphi; }

const char* SearchPathName(const TComponentInstall& ide) {
    return ide.IsDelphi && ide.Version == 3 ? "SearchPath" : "Search Path";
}

// Where this kind and version of IDE keeps a path; no name where it keeps none.
struct PathValue {
    const char* key = nullptr;
    const char* name = nullptr;
};

PathValue PathValueOf(const TComponentInstall& ide, TComponentInstall::IdePath which) {
    using IdePath = TComponentInstall::IdePath;
    const bool cpp = IsCppKind(ide);
    const int version = ide.Version;
    switch (which) {
        case IdePath::Library:
            if (cpp && version <= 8) return {"\\C++\\Paths", "LibraryPath"};
            if (cpp) return {"\\C++\\Paths\\Win32", version >= 20 ? "LibraryPath_Clang32" : "LibraryPath"};
            return {LibraryKeyFor(version, LibraryPlatform::Win32), SearchPathName(ide)};
        case IdePath::Library64:
            if (version < 9) return {};
            if (cpp) return {"\\C++\\Paths\\Win64", "LibraryPath"};
            return {LibraryKeyFor(version, LibraryPlatform::Win64), SearchPathName(ide)};
        case IdePath::Include64:
            if (!cpp || version < 9) return {};
            return {"\\C++\\Paths\\Win64", "IncludePath"};
        case IdePath::Browsing:
            if (version <= 3) return {};
            return {kLibraryKey, "Browsing Path"};
        case IdePath::Library64x:
            if (!cpp || version < kFirstWin64xVersion) return {};
            return {"\\C++\\Paths\\Win64x", "LibraryPath"};
        case IdePath::Include64x:
            if (!cpp || version < kFirstWin64xVersion) return {};
            return {"\\C++\\Paths\\Win64x", "IncludePath"};
    }
    return {};
}

}  // namespace

TComponentInstall::ReadOutcome TComponentInstall::ReadPath(IdePath Which, std::string& Paths) const {
    const PathValue value = PathValueOf(*this, Which);
    if (value.name == nullptr) {
        Paths.clear();
        return ReadOutcome::KeyMissing;
    }
    std::uint32_t type = platform::kRegNone;
    const ReadOutcome read = TryReadUtf8(RootKey::CurrentUser, value.key, value.name, Paths, type);
    if (read == ReadOutcome::Read && type != platform::kRegSz && type != platform::kRegExpandSz) {
        Paths.clear();
        return ReadOutcome::Failed;
    }
    return read;
}

bool TComponentInstall::PathValueType(IdePath Which, std::string& Key, std::string& Name, std::uint32_t& Type) const {
    const PathValue value = PathValueOf(*this, Which);
    if (value.name == nullptr) return false;
    Key = value.key;
    Name = value.name;
    std::string text;
    return TryReadUtf8(RootKey::CurrentUser, value.key, value.name, text, Type) == ReadOutcome::Read;
}

bool TComponentInstall::DeletePath(IdePath Which) const {
    const PathValue value = PathValueOf(*this, Which);
    if (value.name == nullptr) return true;
    if (DeleteValueUtf8(RootKey::CurrentUser, value.key, value.name)) return true;
    std::string text;
    const ReadOutcome read = TryReadUtf8(RootKey::CurrentUser, value.key, value.name, text);
    return read == ReadOutcome::KeyMissing || read == ReadOutcome::ValueMissing;
}

namespace {

std::string PathText(const TComponentInstall& ide, TComponentInstall::IdePath which) {
    std::string paths;
    ide.ReadPath(which, paths);
    return paths;
}

// Writes a path where the IDE keeps it, in the type it has (REG_EXPAND_SZ
// stays so); nothing where it keeps none (or its key is missing), nor over a
// value that is no text. False when the write failed.
bool WritePath(const TComponentInstall& ide, TComponentInstall::IdePath which, const std::string& paths) {
    const PathValue value = PathValueOf(ide, which);
    if (value.name == nullptr) return true;
    std::string text;
    std::uint32_t type = platform::kRegNone;
    const auto read = ide.TryReadUtf8(RootKey::CurrentUser, value.key, value.name, text, type);
    if (read == TComponentInstall::ReadOutcome::Read && type != platform::kRegSz && type != platform::kRegExpandSz)
        return true;
    // Its key is the IDE's to make: without it there is nothing to write into.
    if (read == TComponentInstall::ReadOutcome::KeyMissing) return true;
    return ide.WriteUtf8(RootKey::CurrentUser, value.key, value.name, paths, type == platform::kRegExpandSz);
}

}  // namespace

std::string TComponentInstall::GetLibraryPath() const { return PathText(*this, IdePath::Library); }
std::string TComponentInstall::GetLibraryPath64() const { return PathText(*this, IdePath::Library64); }
std::string TComponentInstall::GetIncludePath64() const { return PathText(*this, IdePath::Include64); }
std::string TComponentInstall::GetBrowsingPath() const { return PathText(*this, IdePath::Browsing); }

bool TComponentInstall::SetIncludePath64(const std::string& Paths) const {
    return Paths.empty() || WritePath(*this, IdePath::Include64, Paths);
}

bool TComponentInstall::SetIncludePath64x(const std::string& Paths) const {
    return Paths.empty() || WritePath(*this, IdePath::Include64x, Paths);
}

bool TComponentInstall::SetBrowsingPath(const std::string& Paths) const {
    return WritePath(*this, IdePath::Browsing, Paths);
}

namespace {

// The EnvOptions.proj elements that follow one library list of the IDE: element
// and platform condition ("" for every group). None for IDEs without the file;
// the one of the same number under CodeGear belongs to another IDE (Delphi 7
// is not Delphi 2010).
std::vector<std::pair<const char*, const char*>> EnvOptionsElements(const TComponentInstall& ide,
                                                                    TComponentInstall::IdePath which) {
    if (!ide.IsBDS || ide.Version < 6) return {};
    if (which == TComponentInstall::IdePath::Library64x) {
        if (ide.IsDelphi || ide.Version < kFirstWin64xVersion) return {};
        return {{"CBuilderLibraryPath", "Win64x"}};
    }
    const bool win64 = which == TComponentInstall::IdePath::Library64;
    if (ide.IsDelphi) {
        if (ide.Version <= 7)
            return win64 ? std::vector<std::pair<const char*, const char*>>{}
                         : std::vector<std::pair<const char*, const char*>>{{"Win32LibraryPath", ""}};
        if (ide.Version == 8)
            return win64 ? std::vector<std::pair<const char*, const char*>>{}
                         : std::vector<std::pair<const char*, const char*>>{{"DelphiLibraryPath", ""}};
        return {{"DelphiLibraryPath", win64 ? "Win64" : "Win32"}};
    }
    // From version 9 on the options are kept per platform: the Win32 list
    // belongs in the Win32 groups only, not in the Win64 ones.
    if (win64) return {{"CBuilderLibraryPath", "Win64"}};
    return {{"CBuilderLibraryPath", ide.Version <= 8 ? "" : "Win32"}};
}

std::string EnvOptionsVendor(const TComponentInstall& ide) {
    return ide.Version <= 7 ? "CodeGear" : ide.State().RegistryVendor;
}

}  // namespace

bool TComponentInstall::SetLibraryPath(platform::Platform& Platform, const std::string& Win32Paths,
                                       const std::string& Win64Paths) const {
    // EnvOptions.proj gets only what this write changes: the entries the lists
    // gained, and the entries they dropped taken out. The rest of the
    // registry's lists is the IDE's business, not this installation's.
    const std::string before32 = GetLibraryPath();
    const std::string before64 = GetLibraryPath64();
    const std::string dropped32 = DroppedEntries(before32, Win32Paths);
    const std::string dropped64 = DroppedEntries(before64, Win64Paths);
    const std::string added32 = DroppedEntries(Win32Paths, before32);
    const std::string added64 = DroppedEntries(Win64Paths, before64);

    if (!WritePath(*this, IdePath::Library, Win32Paths)) return false;
    if (!Win64Paths.empty() && !WritePath(*this, IdePath::Library64, Win64Paths)) return false;
    const auto update = [&](bool win64, const std::string& paths, const std::string& dropped) {
        for (const auto& [element, platformName] :
             EnvOptionsElements(*this, win64 ? IdePath::Library64 : IdePath::Library))
            UpdateEnvOptions(Platform.files, Platform.shell, EnvOptionsVendor(*this), VersionKey,
                             EnvOptionsEdit{element, platformName, paths, dropped}, ProfileName);
    };
    update(false, added32, dropped32);
    if (!Win64Paths.empty()) update(true, added64, dropped64);
    return true;
}

bool TComponentInstall::SetLibraryPath64x(platform::Platform& Platform, const std::string& Paths) const {
    const std::string dropped = DroppedEntries(PathText(*this, IdePath::Library64x), Paths);
    if (!WritePath(*this, IdePath::Library64x, Paths)) return false;
    for (const auto& [element, platformName] : EnvOptionsElements(*this, IdePath::Library64x))
        UpdateEnvOptions(Platform.files, Platform.shell, EnvOptionsVendor(*this), VersionKey,
                         EnvOptionsEdit{element, platformName, Paths, dropped}, ProfileName);
    return true;
}

bool TComponentInstall::RemoveFromEnvOptions(platform::Platform& Platform, IdePath Which,
                                             const std::vector<std::string>& Entries) const {
    const auto elements = EnvOptionsElements(*this, Which);
    if (elements.empty() || Entries.empty()) return true;
    const std::string fileName =
        EnvOptionsFileName(Platform.shell.GetEnv("APPDATA"), EnvOptionsVendor(*this), VersionKey, ProfileName);
    if (fileName.empty()) return true;
    Platform.files.DeleteFile(fileName + ".orvik-new");  // a save cut short
    StringList removed;
    for (const std::string& entry : Entries) removed.Add(entry);
    for (const auto& [element, platformName] : elements)
        UpdateEnvOptions(Platform.files, Platform.shell, EnvOptionsVendor(*this), VersionKey,
                         EnvOptionsEdit{element, platformName, "", JoinList(removed)}, ProfileName);
    // Read again: an edit that failed anywhere on the way shows as entries left.
    if (!Platform.files.FileExists(fileName)) return true;
    TextFileLines lines;
    if (!LoadTextFile(Platform.files, fileName, lines)) return false;
    for (const auto& [element, platformName] : elements)
        if (EditEnvOptionsLines(lines.Lines(), EnvOptionsEdit{element, platformName, "", JoinList(removed)}))
            return false;
    return true;
}

}  // namespace orvik
