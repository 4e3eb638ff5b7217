#include "ide/LibraryInstall.h"

#include <set>
#include <string>

#include "common/StringList.h"
#include "common/Text.h"
#include "ide/EnvOptions.h"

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

}  // namespace

std::string TComponentInstall::GetLibraryPath() const {
    if (IsCppKind(*this)) {
        if (Version <= 8) return ReadString(RootKey::CurrentUser, "\\C++\\Paths", "LibraryPath");
        return ReadString(RootKey::CurrentUser, "\\C++\\Paths\\Win32", Version >= 20 ? "LibraryPath_Clang32" : "LibraryPath");
    }
    return ReadString(RootKey::CurrentUser, Version <= 8 ? "\\Library" : "\\Library\\Win32", SearchPathName(*this));
}

std::string TComponentInstall::GetLibraryPath64() const {
    if (Version < 9) return {};
    if (IsCppKind(*this)) return ReadString(RootKey::CurrentUser, "\\C++\\Paths\\Win64", "LibraryPath");
    return ReadString(RootKey::CurrentUser, "\\Library\\Win64", SearchPathName(*this));
}

std::string TComponentInstall::GetIncludePath64() const {
    if (!IsCppKind(*this) || Version < 9) return {};
    return ReadString(RootKey::CurrentUser, "\\C++\\Paths\\Win64", "IncludePath");
}

void TComponentInstall::SetIncludePath64(const std::string& Paths) const {
    if (!IsCppKind(*this) || Version < 9 || Paths.empty()) return;
    WriteString(RootKey::CurrentUser, "\\C++\\Paths\\Win64", "IncludePath", Paths);
}

std::string TComponentInstall::GetBrowsingPath() const {
    if (Version <= 3) return {};
    return ReadString(RootKey::CurrentUser, "\\Library", "Browsing Path");
}

void TComponentInstall::SetBrowsingPath(const std::string& Paths) const {
    if (Version <= 3) return;
    WriteString(RootKey::CurrentUser, "\\Library", "Browsing Path", Paths);
}

void TComponentInstall::SetLibraryPath(platform::Platform& Platform, const std::string& Win32Paths,
                                       const std::string& Win64Paths) const {
    // What the lists dropped is what a removal takes out of EnvOptions.proj too.
    const std::string dropped32 = DroppedEntries(GetLibraryPath(), Win32Paths);
    const std::string dropped64 = DroppedEntries(GetLibraryPath64(), Win64Paths);

    if (IsCppKind(*this)) {
        if (Version <= 8) {
            WriteString(RootKey::CurrentUser, "\\C++\\Paths", "LibraryPath", Win32Paths);
        } else {
            WriteString(RootKey::CurrentUser, "\\C++\\Paths\\Win32", Version >= 20 ? "LibraryPath_Clang32" : "LibraryPath",
                        Win32Paths);
            if (!Win64Paths.empty()) WriteString(RootKey::CurrentUser, "\\C++\\Paths\\Win64", "LibraryPath", Win64Paths);
        }
    } else if (Version <= 8) {
        WriteString(RootKey::CurrentUser, "\\Library", SearchPathName(*this), Win32Paths);
    } else {
        WriteString(RootKey::CurrentUser, "\\Library\\Win32", SearchPathName(*this), Win32Paths);
        if (!Win64Paths.empty()) WriteString(RootKey::CurrentUser, "\\Library\\Win64", SearchPathName(*this), Win64Paths);
    }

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
