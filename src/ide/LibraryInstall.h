// TComponentInstall: the one IDE version the setup installs into (a Delphi or
// C++Builder before BDS, or a BDS-based RAD Studio). The constructor works out
// the IDE's base registry key from the configuration's language and version,
// then reads what the rest of the setup needs: root folder, package output
// folders, edition, personalities, and the folders behind the IDE's macros.
// The member primitives below reach the IDE's settings opening and closing a
// key per call and never creating one.
//
// Two kinds of text. The IDE model's own facts (root folder, edition, package
// output folders) are code-page texts, read through the 8-bit registry view:
// they name folders the 8-bit file functions must reach. The texts the IDE
// keeps for the user (library, include and browsing paths, Known Packages,
// palette pages) go through the wide view and are carried as UTF-8: a folder
// with a Cyrillic name has no form in a Western code page, and read through
// the 8-bit view it would come back as C:\????????\Lib and be written back
// so. UTF-8 holds every character, leaves ";", "\" and the ASCII letters as
// they are (so the list and comparison helpers work on it unchanged) and is
// the encoding of the IDE's EnvOptions.proj, which gets the same lists.
// Whoever mixes a code-page text (a folder of the window, a log entry) into
// such a list converts it first (ide/IdeText.h).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "common/SetupState.h"
#include "common/StringList.h"
#include "platform/Platform.h"
#include "platform/Registry.h"
#include "platform/Shell.h"
#include "ide/IdeKeys.h"  // the IDE's key names

namespace orvik {

class TComponentInstall {
public:
    // LanguageName: first word of "Language"; VersionCode: the decoded number;
    // LanguageText: the whole "Language" value; VersionGiven: "LanguageVersion"
    // was set. Only a given version number is taken as a BDS registry version
    // (unless it is a 2000-style code); otherwise the number is decoded as a
    // year or XE code or a pre-BDS version. Never fails: what cannot be read
    // stays empty. Reads state.RegistryVendor now and whenever a later
    // operation composes a vendor key.
    // environment expands %NAME% in the IDE's own overrides of its folders;
    // without it they stay as written.
    TComponentInstall(platform::Platform& platform, const SetupState& state, const std::string& LanguageName,
                      int VersionCode, const std::string& LanguageText, bool VersionGiven,
                      platform::Shell* environment = nullptr);
    TComponentInstall(const TComponentInstall&) = delete;
    TComponentInstall& operator=(const TComponentInstall&) = delete;

    // Set by the constructor; final afterwards.
    std::string RegKey;  // base key below HKLM / HKCU, e.g. SOFTWARE\Embarcadero\BDS\15.0
    // The user settings' key below HKCU: RegKey, or for a BDS IDE of version 8 on
    // started with -r<Profile> the profile's (SOFTWARE\Embarcadero\<Profile>\15.0).
    std::string UserKey;
    std::string ProfileName = "BDS";  // the folder of UserKey (and of the profile's APPDATA files)
    std::string RootDir;              // HKLM\RegKey "RootDir"; empty when the IDE is not installed
    std::string CommonDir;    // BDS only: common documents + "RAD Studio" (BDS 12 and before) or "Embarcadero\Studio"
    std::string UserDir;      // BDS only: user's documents + the same folder
    std::string DplOutput32;  // Win32 package output folder; never empty
    std::string DplOutput64;  // Win64 package output folder (Version 9 and later)
    std::string Edition;
    bool IsDelphi = false;
    bool IsBDS = false;
    std::string LanguageName;  // as given (Delphi, C++Builder, BDS or empty)
    std::int32_t Version = 0;  // 1..7 before BDS, else the BDS registry major version
    std::string VersionName;   // as shown to the user and in settings section names
    std::string VersionKey;    // decimal Version + ".0"
    bool IsInstalled = false;
    std::string RootMacro;     // "$(BDS)", "$(DELPHI)", "$(BCB)" or empty
    StringList Personalities;  // data of the values of HKCU\RegKey\Personalities
    // BDS only: the folders $(BDSCOMMONDIR), $(BDSUSERDIR) and $(BDSPROJECTSDIR)
    // stand for: below CommonDir / UserDir, unless the user set the IDE's
    // variable of that name (HKCU\RegKey\Environment Variables), which wins.
    std::string BdsCommonDir;
    std::string BdsUserDir;
    std::string BdsProjectsDir;

    // A key starting with "\" is taken below UserKey; any other key is absolute.
    std::string QualifyKey(const std::string& key) const;
    // The whole value (any type, any length) up to its first zero byte; empty
    // when the key or value is missing.
    std::string ReadString(platform::RootKey root, const std::string& key, const std::string& valueName) const;
    // As ReadString, but telling a missing key or value from one that is there
    // and could not be read (Failed, Text empty): a caller that writes the value
    // back must not do so then.
    enum class ReadOutcome { KeyMissing, ValueMissing, Read, Failed };
    ReadOutcome TryReadString(platform::RootKey root, const std::string& key, const std::string& valueName,
                              std::string& text) const;
    // Names of the key's values in enumeration order, the unnamed default left
    // out; empty when the key is missing.
    StringList ReadValueNames(platform::RootKey root, const std::string& key) const;
    // Sets a REG_SZ value (no terminating zero) in an existing key. True only
    // when the value was written: a missing key is not created and gives false.
    bool WriteString(platform::RootKey root, const std::string& key, const std::string& valueName,
                     const std::string& value) const;
    // Deletes a value. True when it was deleted or its key does not exist;
    // false when the key exists but the value could not be deleted.
    bool DeleteValue(platform::RootKey root, const std::string& key, const std::string& valueName) const;

    // The same primitives for the texts the IDE keeps for the user, through the
    // wide view: value names, data and results in UTF-8 (the key, like RegKey,
    // in the code page). Text values are read as UTF-16; a value of another
    // type as its bytes up to the first zero in the code page, as the 8-bit
    // view gives them (Failed when the code page cannot read them). Written
    // values are REG_SZ in UTF-16 without a terminating zero.
    ReadOutcome TryReadUtf8(platform::RootKey root, const std::string& key, const std::string& valueName,
                            std::string& text) const;
    // The same, also giving the value's registry type (when it was read).
    ReadOutcome TryReadUtf8(platform::RootKey root, const std::string& key, const std::string& valueName,
                            std::string& text, std::uint32_t& type) const;
    std::string ReadUtf8(platform::RootKey root, const std::string& key, const std::string& valueName) const;
    StringList ReadValueNamesUtf8(platform::RootKey root, const std::string& key) const;
    // The same, telling whether the names are all there: false when the key is
    // there but could not be opened, or its listing failed part-way.
    bool ListValueNamesUtf8(platform::RootKey root, const std::string& key, StringList& names) const;
    bool WriteUtf8(platform::RootKey root, const std::string& key, const std::string& valueName,
                   const std::string& value) const;
    // The same as REG_EXPAND_SZ when Expand is set (a value the user keeps so).
    bool WriteUtf8(platform::RootKey root, const std::string& key, const std::string& valueName,
                   const std::string& value, bool expand) const;
    bool DeleteValueUtf8(platform::RootKey root, const std::string& key, const std::string& valueName) const;
    // QualifyKey, in UTF-16 for the wide view.
    std::wstring QualifyKeyWide(const std::string& key) const;

    // A folder below RootDir in the IDE's macro form ($(BDS)\...); else unchanged.
    std::string CollapsePath(const std::string& path) const;
    // The first IDE macro of the path replaced by its folder; else unchanged.
    std::string ExpandPath(const std::string& path) const;
    // Stem of the OpenHelp file names: delphi5, bcb5, bcb (versions up to 3).
    std::string HelpDirName() const;
    // The IDE's own programs below RootDir: bin\bds.exe and bin64\bds.exe (the
    // 64-bit IDE) for BDS, Bin\delphi32.exe or Bin\bcb.exe before; none when
    // the IDE is not installed.
    std::vector<std::string> ProgramPaths() const;

    // ---- Paths, packages, palette and help (LibraryPaths.cpp, Palette.cpp, LegacyHelp.cpp) ----
    // Operations that edit the IDE's text files take the platform for its
    // files and environment; the registry is this object's own.

    // The library, include and browsing paths as semicolon lists in UTF-8,
    // where this kind and version of IDE keeps them; empty where it keeps none.
    // The setters take UTF-8 lists as well.
    std::string GetLibraryPath() const;
    std::string GetLibraryPath64() const;
    std::string GetIncludePath64() const;
    std::string GetBrowsingPath() const;
    // One of those paths with the outcome of its read; KeyMissing too where this
    // IDE keeps no such path. Whoever adds to a path reads it so, since writing
    // back a list whose read Failed would replace the user's entries.
    // A path stored as anything but REG_SZ or REG_EXPAND_SZ (REG_MULTI_SZ,
    // REG_BINARY, ...) reads as Failed: written back as one text it would lose
    // what follows its first zero, and its type. A REG_EXPAND_SZ path is
    // written back as REG_EXPAND_SZ.
    // Library64x and Include64x: C++Builder's Modern 64-bit platform (12 Athens on).
    enum class IdePath { Library, Library64, Include64, Browsing, Library64x, Include64x };
    ReadOutcome ReadPath(IdePath Which, std::string& Paths) const;
    // Where this IDE keeps the path (key below RegKey, value name), and the
    // type it is stored as now; false where it keeps no such path or the
    // value cannot be queried.
    bool PathValueType(IdePath Which, std::string& Key, std::string& Name, std::uint32_t& Type) const;
    // Deletes the path's value (one the installation created and the removal
    // emptied); true when it is gone or this IDE keeps no such path.
    bool DeletePath(IdePath Which) const;
    // Written only where the IDE keeps them (an empty include path is not
    // written, an empty browsing path is); missing keys are not created.
    // The setters of paths are false when a write of the registry failed
    // (where the IDE keeps no such path, nothing is to write: true).
    bool SetIncludePath64(const std::string& Paths) const;
    bool SetBrowsingPath(const std::string& Paths) const;
    // Writes both library paths (the Win64 one when not empty) and, for a BDS
    // IDE of version 6 or later, brings the library path elements of its
    // EnvOptions.proj in line: entries of the lists added where missing,
    // entries the lists dropped since the registry's values taken out.
    bool SetLibraryPath(platform::Platform& Platform, const std::string& Win32Paths,
                        const std::string& Win64Paths) const;
    // The Win64x library path (C++Builder 12 on), where the IDE keeps it, with
    // the CBuilderLibraryPath elements of EnvOptions.proj's Win64x groups.
    bool SetLibraryPath64x(platform::Platform& Platform, const std::string& Paths) const;
    // The Win64x include path, where the IDE keeps it; an empty one is not written.
    bool SetIncludePath64x(const std::string& Paths) const;
    // Takes Entries (UTF-8) out of the EnvOptions.proj elements of the library
    // list Which (Library, Library64 or Library64x), every occurrence, whatever the
    // registry holds, and deletes what a save cut short left beside the file.
    // True when the file, read again, holds none of them (or this IDE keeps
    // no EnvOptions.proj, or no such file is there).
    bool RemoveFromEnvOptions(platform::Platform& Platform, IdePath Which,
                              const std::vector<std::string>& Entries) const;

    // Known Packages and palette; names, descriptions, pages and classes in
    // UTF-8. True only when the value is there now:
    // false when the key does not exist yet (the IDE creates it on its first
    // start) or the write failed.
    bool RegisterPackage(const std::string& PackageFile, const std::string& Description) const;
    // The same for the 64-bit IDE (12.3 and later), which loads Win64 design
    // packages from "Known Packages x64".
    bool RegisterPackage64(const std::string& PackageFile, const std::string& Description) const;
    bool AddToPalette(const std::string& PageName, const std::string& ClassName) const;
    // Puts the page right after "Data Controls" in the palette's order.
    void PlacePalettePage(const std::string& PageName) const;
    // Puts right a page move a stopped run left half done (RepairPaletteMove).
    bool RepairPalette() const;

    // WinHelp files in the OpenHelp files of IDEs before BDS (LegacyHelp.h
    // names the files). RegisterHelp is false when nothing could be registered.
    bool RegisterHelp(platform::Platform& Platform, const std::string& HelpFile, const std::string& HelpTitle) const;
    bool AddHelpLink(platform::Platform& Platform, const std::string& FileName, const std::string& HelpFile) const;
    bool AddHelpIndex(platform::Platform& Platform, const std::string& FileName, const std::string& HelpFile,
                      const std::string& HelpTitle) const;
    bool AddHelpContents(platform::Platform& Platform, const std::string& FileName, const std::string& Heading,
                         const std::string& Line) const;
    // ---- end of paths, packages, palette and help ----

    const SetupState& State() const { return state_; }
    platform::RegistryA& Registry() const { return registry_; }
    platform::RegistryW& WideRegistry() const { return wideRegistry_; }

private:
    void ApplyFolderOverrides(platform::Shell* environment);

    platform::RegistryA& registry_;
    platform::RegistryW& wideRegistry_;
    platform::Shell& shell_;
    const SetupState& state_;
};

// The documents folders from the Shell Folders values, with a trailing "\";
// empty when they cannot be read.
std::string GetCommonDocumentsDir(platform::RegistryA& registry);
std::string GetUserDocumentsDir(platform::RegistryA& registry);

}  // namespace orvik
