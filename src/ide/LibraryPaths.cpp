#include "ide/LibraryInstall.h"

#include <set>
#include <string>

#include "common/StringList.h"
#include "common/Text.h"
#include "ide/EnvOptions.h"
#include "ide/IdeKeys.h"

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
    return TryReadUtf8(RootKey::CurrentUser, value.key, value.name, Paths);
}

namespace {

std::string PathText(const TComponentInstall& ide, TComponentInstall::IdePath which) {
    std::string paths;
    ide.ReadPath(which, paths);
    return paths;
}

// Writes a path where the IDE keeps it; nothing where it keeps none.
void WritePath(const TComponentInstall& ide, TComponentInstall::IdePath which, const std::string& paths) {
    const PathValue value = PathValueOf(ide, which);
    if (value.name != nullptr) ide.WriteUtf8(RootKey::CurrentUser, value.key, value.name, paths);
}

}  // namespace

std::string TComponentInstall::GetLibraryPath() const { return PathText(*this, IdePath::Library); }
std::string TComponentInstall::GetLibraryPath64() const { return PathText(*this, IdePath::Library64); }
std::string TComponentInstall::GetIncludePath64() const { return PathText(*this, IdePath::Include64); }
std::string TComponentInstall::GetBrowsingPath() const { return PathText(*this, IdePath::Browsing); }

void TComponentInstall::SetIncludePath64(const std::string& Paths) const {
    if (!Paths.empty()) WritePath(*this, IdePath::Include64, Paths);
}

void TComponentInstall::SetBrowsingPath(const std::string& Paths) const { WritePath(*this, IdePath::Browsing, Paths); }

void TComponentInstall::SetLibraryPath(platform::Platform& Platform, const std::string& Win32Paths,
                                       const std::string& Win64Paths) const {
    // What the lists dropped is what a removal takes out of EnvOptions.proj too.
    const std::string dropped32 = DroppedEntries(GetLibraryPath(), Win32Paths);
    const std::string dropped64 = DroppedEntries(GetLibraryPath64(), Win64Paths);

    WritePath(*this, IdePath::Library, Win32Paths);
    if (!Win64Paths.empty()) WritePath(*this, IdePath::Library64, Win64Paths);

    // Only BDS IDEs keep an EnvOptions.proj; the one of the same number under
    // CodeGear belongs to another IDE (Delphi 7 is not Delphi 2010).
    if (!IsBDS || Version < 6) return;
    const std::string vendor = Version <= 7 ? "CodeGear" : State().RegistryVendor;
    const auto update = [&](const char* element, const char* platformName, const std::string& paths,
                            const std::string& dropped) {
        UpdateEnvOptions(Platform.files, Platform.shell, vendor, VersionKey,
                         EnvOptionsEdit{element, platformName, paths, dropped});
    };
    if (IsDelphi) {
        if (Version <= 7) {
            update("Win32LibraryPath", "", Win32Paths, dropped32);
        } else if (Version == 8) {
            update("DelphiLibraryPath", "", Win32Paths, dropped32);
        } else {
            update("DelphiLibraryPath", "Win32", Win32Paths, dropped32);
            if (!Win64Paths.empty()) update("DelphiLibraryPath", "Win64", Win64Paths, dropped64);
        }
    } else {
        // From version 9 on the options are kept per platform: the Win32 list
        // belongs in the Win32 groups only, not in the Win64 ones.
        update("CBuilderLibraryPath", Version <= 8 ? "" : "Win32", Win32Paths, dropped32);
        if (!Win64Paths.empty()) update("CBuilderLibraryPath", "Win64", Win64Paths, dropped64);
    }
}

}  // namespace orvik
