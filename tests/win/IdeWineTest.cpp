// The IDE model against the real registry: Delphi 7, Delphi 2009 and Delphi
// XE7 seeded into a sandboxed registry through the 32-bit view, the way the
// IDEs' own installers and first starts write their keys.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "common/SetupState.h"
#include "common/Text.h"
#include "ide/LibraryInstall.h"
#include "platform/win32/Win32Platform.h"
#include "config/Config.h"
#include "win/Sandbox.h"
#include "win/SetupFixture.h"

namespace orvik {
namespace {

namespace pw = platform::win32;
using platform::RootKey;

// Relative path used under both roots: HKEY_LOCAL_MACHINE holds "Common Documents" and
// HKEY_CURRENT_USER holds "Personal".
const char kShellFolders[] = "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders";

using wintest::SeedString;

// A failed open for whatever reason counts as absent, so a true result is the stronger evidence.
// The open does not create the key, which lets tests use this to show that the model created none
// either.
bool KeyExists(HKEY root, const std::string& path) {
    pw::UniqueHKey key;
    return ::RegOpenKeyExA(root, path.c_str(), 0, KEY_READ | KEY_WOW64_32KEY, key.Receive()) == ERROR_SUCCESS;
}

// Type and byte count of a stored value.
bool StoredValue(HKEY root, const std::string& path, const std::string& name, DWORD& type, DWORD& size) {
    pw::UniqueHKey key;
    // No WOW64 flag is passed, so this opens the process's default view. That suits the
    // HKEY_CURRENT_USER paths it is called with, because both views share Software there; an
    // HKEY_LOCAL_MACHINE path would depend on the build.
    if (::RegOpenKeyExA(root, path.c_str(), 0, KEY_READ, key.Receive()) != ERROR_SUCCESS) return false;
    // A null data pointer asks for type and size alone. The size is the stored byte count, so it
    // includes a terminating zero only if the writer stored one, which is what the callers check.
    return ::RegQueryValueExA(key.Get(), name.c_str(), nullptr, &type, nullptr, &size) == ERROR_SUCCESS;
}

// Takes the route from configuration lines through ReadIdeSelection to the model, so tests that
// use it cover the parsing of Language and LanguageVersion as well as the registry lookup.
TComponentInstall FromConfig(platform::Platform& platform, const SetupState& state, std::vector<std::string> lines) {
    const IdeSelection selection = ReadIdeSelection(StringList(std::move(lines)));
    return TComponentInstall(platform, state, selection.LanguageName, selection.VersionCode, selection.LanguageText,
                             selection.VersionGiven);
}

// Each test gets its own sandbox, seeds the IDEs it needs and then builds a TComponentInstall from
// that state. Seeding has to come first, since the expectations are about what the model found
// when it was built.
class IdeWine : public ::testing::Test {
protected:
    void SetUp() override {
        sandbox_ = std::make_unique<wintest::RegistrySandbox>();
        // A fatal failure in SetUp makes gtest skip the test body, so nothing is seeded into the
        // real registry when the sandbox did not come up. It also returns before the two writes
        // below.
        ASSERT_TRUE(sandbox_->Ready());
        // As a fresh Windows profile fills them (without the trailing backslash).
        SeedString(HKEY_LOCAL_MACHINE, kShellFolders, "Common Documents", "C:\\Users\\Public\\Documents");
        SeedString(HKEY_CURRENT_USER, kShellFolders, "Personal", "C:\\Users\\tester\\Documents");
    }
    // TearDown runs even when SetUp stopped at its assertion; resetting an empty pointer is
    // harmless.
    void TearDown() override { sandbox_.reset(); }

    void SeedDelphi7() {
        const std::string key = "SOFTWARE\\Borland\\Delphi\\7.0";
        SeedString(HKEY_LOCAL_MACHINE, key, "RootDir", "C:\\Program Files\\Borland\\Delphi7");
        // For this IDE the edition name is stored under "Version"; the BDS seeds below use
        // "Edition" instead. RootDir also has no trailing backslash here, unlike theirs.
        SeedString(HKEY_LOCAL_MACHINE, key, "Version", "Enterprise");
        SeedString(HKEY_LOCAL_MACHINE, key, "ProductCode", "{353C9A4C-3BC8-4E3B-9F7C-5A1A4F6C5D7B}");
        SeedString(HKEY_CURRENT_USER, "Software\\Borland\\Delphi\\7.0\\Library", "Package DPL Output",
                   "$(DELPHI)\\Projects\\Bpl");
        SeedString(HKEY_CURRENT_USER, "Software\\Borland\\Delphi\\7.0\\Library", "Search Path",
                   "$(DELPHI)\\Lib;$(DELPHI)\\Bin;$(DELPHI)\\Imports;$(DELPHI)\\Projects\\Bpl");
    }
    void SeedDelphi2009() {
        const std::string key = "SOFTWARE\\CodeGear\\BDS\\6.0";
        SeedString(HKEY_LOCAL_MACHINE, key, "RootDir", "C:\\Program Files\\CodeGear\\RAD Studio\\6.0\\");
        SeedString(HKEY_LOCAL_MACHINE, key, "Edition", "Professional");
        // Present together with "Edition" so that the test shows which one is used: the expected
        // edition is "Professional", not "12.0".
        SeedString(HKEY_LOCAL_MACHINE, key, "Version", "12.0");
        SeedString(HKEY_CURRENT_USER, "Software\\CodeGear\\BDS\\6.0\\Library", "Package DPL Output",
                   "$(BDSCOMMONDIR)\\Bpl");
        // The unnamed default value repeats the name of a personality. The tests expect just the
        // data of the named values, so "Delphi.Win32" must not show up in the list.
        SeedString(HKEY_CURRENT_USER, "Software\\CodeGear\\BDS\\6.0\\Personalities", "", "Delphi.Win32");
        SeedString(HKEY_CURRENT_USER, "Software\\CodeGear\\BDS\\6.0\\Personalities", "Delphi.Win32", "Delphi");
    }
    void SeedDelphiXE7() {
        const std::string key = "SOFTWARE\\Embarcadero\\BDS\\15.0";
        SeedString(HKEY_LOCAL_MACHINE, key, "RootDir", "C:\\Program Files (x86)\\Embarcadero\\Studio\\15.0\\");
        SeedString(HKEY_LOCAL_MACHINE, key, "Edition", "Architect");
        const std::string user = "Software\\Embarcadero\\BDS\\15.0";
        // The library settings are split by target platform here, whereas the older IDEs keep one
        // "Package DPL Output" directly under Library. The two paths differ so that a mix-up of
        // DplOutput32 and DplOutput64 would show.
        SeedString(HKEY_CURRENT_USER, user + "\\Library\\Win32", "Package DPL Output", "$(BDSCOMMONDIR)\\Bpl");
        SeedString(HKEY_CURRENT_USER, user + "\\Library\\Win64", "Package DPL Output", "$(BDSCOMMONDIR)\\Bpl\\Win64");
        // Wine lists values sorted by name, Windows in creation order: seeded
        // in name order so both list them alike.
        SeedString(HKEY_CURRENT_USER, user + "\\Personalities", "", "Delphi.Personality");
        SeedString(HKEY_CURRENT_USER, user + "\\Personalities", "CPlusPlusBuilder.Personality", "C++Builder");
        SeedString(HKEY_CURRENT_USER, user + "\\Personalities", "Delphi.Personality", "Delphi");
    }

    pw::Win32Platform platform_;
    SetupState state_;
    std::unique_ptr<wintest::RegistrySandbox> sandbox_;
    // Ends in a backslash although SetUp seeds the folder without one: the model's folder
    // functions add it, and the expectations append names directly.
    const std::string commonDocuments_ = "C:\\Users\\Public\\Documents\\";
    const std::string userDocuments_ = "C:\\Users\\tester\\Documents\\";
};

TEST_F(IdeWine, Delphi7) {
    SeedDelphi7();
    SeedDelphi2009();  // another IDE on the same machine changes nothing
    const TComponentInstall ide = FromConfig(platform_.Get(), state_, {"Language=Delphi 7"});
    EXPECT_EQ(ide.RegKey, "SOFTWARE\\Borland\\Delphi\\7.0");
    EXPECT_EQ(ide.Version, 7);
    EXPECT_EQ(ide.VersionName, "Delphi 7");
    EXPECT_FALSE(ide.IsBDS);
    EXPECT_TRUE(ide.IsDelphi);
    EXPECT_TRUE(ide.IsInstalled);
    EXPECT_EQ(ide.RootDir, "C:\\Program Files\\Borland\\Delphi7");
    EXPECT_EQ(ide.Edition, "Enterprise");
    EXPECT_EQ(ide.RootMacro, "$(DELPHI)");
    EXPECT_EQ(ide.DplOutput32, "$(DELPHI)\\Projects\\Bpl");
    // There is no Win64 library key for this IDE, so the 64-bit output stays empty.
    EXPECT_EQ(ide.DplOutput64, "");
    // Both documents folders are seeded, yet an IDE that is not BDS gets no common or user
    // directory from them.
    EXPECT_EQ(ide.CommonDir, "");
    EXPECT_EQ(ide.UserDir, "");
    EXPECT_EQ(ide.Personalities.Count(), 0);
    EXPECT_EQ(ide.ExpandPath(ide.DplOutput32), "C:\\Program Files\\Borland\\Delphi7\\Projects\\Bpl");
    // The match ignores case: the path is lower case while the stored root is not. With a root
    // stored without a trailing backslash the result has two backslashes after the macro; the XE7
    // root ends in one and gives a single backslash.
    EXPECT_EQ(ide.CollapsePath("c:\\program files\\borland\\delphi7\\Lib"), "$(DELPHI)\\\\Lib");
    EXPECT_EQ(ide.HelpDirName(), "delphi7");
}

TEST_F(IdeWine, Delphi2009) {
    SeedDelphi2009();
    // The same IDE must come out whether the version is left to be derived from the name or given
    // as well. The number is that of the BDS key, 6, and not the 12.0 stored under "Version".
    for (const auto& lines : std::vector<std::vector<std::string>>{{"Language=Delphi 2009"},
                                                                   {"Language=Delphi 2009", "LanguageVersion=6"}}) {
        SCOPED_TRACE(StringList(lines).Text());
        const TComponentInstall ide = FromConfig(platform_.Get(), state_, lines);
        EXPECT_EQ(ide.RegKey, "SOFTWARE\\CodeGear\\BDS\\6.0");
        EXPECT_EQ(ide.Version, 6);
        EXPECT_EQ(ide.VersionKey, "6.0");
        EXPECT_EQ(ide.VersionName, "Delphi 2009");
        EXPECT_TRUE(ide.IsBDS);
        EXPECT_TRUE(ide.IsInstalled);
        EXPECT_EQ(ide.RootDir, "C:\\Program Files\\CodeGear\\RAD Studio\\6.0\\");
        EXPECT_EQ(ide.Edition, "Professional");
        EXPECT_EQ(ide.RootMacro, "$(BDS)");
        EXPECT_EQ(ide.DplOutput32, "$(BDSCOMMONDIR)\\Bpl");
        EXPECT_EQ(ide.CommonDir, commonDocuments_ + "RAD Studio");
        EXPECT_EQ(ide.UserDir, userDocuments_ + "RAD Studio");
        // The macro stands for CommonDir plus the version key: "$(BDSCOMMONDIR)\Bpl" becomes the
        // common documents folder followed by RAD Studio\6.0\Bpl.
        EXPECT_EQ(ide.ExpandPath(ide.DplOutput32), commonDocuments_ + "RAD Studio\\6.0\\Bpl");
        EXPECT_EQ(ide.Personalities.Lines(), std::vector<std::string>{"Delphi"});
    }
}

TEST_F(IdeWine, DelphiXE7) {
    SeedDelphiXE7();
    for (const auto& lines : std::vector<std::vector<std::string>>{{"Language=Delphi XE7"},
                                                                   {"Language=Delphi XE7", "LanguageVersion=15"}}) {
        SCOPED_TRACE(StringList(lines).Text());
        const TComponentInstall ide = FromConfig(platform_.Get(), state_, lines);
        EXPECT_EQ(ide.RegKey, "SOFTWARE\\Embarcadero\\BDS\\15.0");
        EXPECT_EQ(ide.Version, 15);
        EXPECT_EQ(ide.VersionName, "Delphi XE7");
        EXPECT_TRUE(ide.IsInstalled);
        EXPECT_EQ(ide.RootDir, "C:\\Program Files (x86)\\Embarcadero\\Studio\\15.0\\");
        EXPECT_EQ(ide.Edition, "Architect");
        EXPECT_EQ(ide.DplOutput32, "$(BDSCOMMONDIR)\\Bpl");
        EXPECT_EQ(ide.DplOutput64, "$(BDSCOMMONDIR)\\Bpl\\Win64");
        EXPECT_EQ(ide.Personalities.Lines(), (std::vector<std::string>{"C++Builder", "Delphi"}));
        // XE6 and later keep their documents below Embarcadero\Studio.
        EXPECT_EQ(ide.CommonDir, commonDocuments_ + "Embarcadero\\Studio");
        EXPECT_EQ(ide.ExpandPath(ide.DplOutput32), commonDocuments_ + "Embarcadero\\Studio\\15.0\\Bpl");
        EXPECT_EQ(ide.ExpandPath("$(BDSUSERDIR)\\Imports"), userDocuments_ + "Embarcadero\\Studio\\15.0\\Imports");
        // The projects folder sits directly below UserDir without the version, unlike BDSUSERDIR
        // just above, which includes 15.0.
        EXPECT_EQ(ide.ExpandPath("$(BDSPROJECTSDIR)\\Orvik Demos"),
                  userDocuments_ + "Embarcadero\\Studio\\Projects\\Orvik Demos");
        EXPECT_EQ(ide.CollapsePath("C:\\Program Files (x86)\\Embarcadero\\Studio\\15.0\\lib\\win32\\release"),
                  "$(BDS)\\lib\\win32\\release");
    }
    // A vendor folder named by the configuration finds nothing here.
    SetupState renamed;
    // Replaces the vendor part of the key path, so the seeded Embarcadero key is no longer looked
    // at.
    renamed.RegistryVendor = "Acme";
    const TComponentInstall elsewhere = FromConfig(platform_.Get(), renamed, {"Language=Delphi XE7"});
    EXPECT_EQ(elsewhere.RegKey, "SOFTWARE\\Acme\\BDS\\15.0");
    EXPECT_FALSE(elsewhere.IsInstalled);
    // With no library key to read, the output path falls back to "Lib" instead of being empty.
    EXPECT_EQ(elsewhere.DplOutput32, "Lib");
}

// The user's own folders from the IDE's Environment Variables, written with a
// Windows variable of this process and with one of the IDE's own.
TEST_F(IdeWine, TheIdesFolderVariablesOfTheUserWinWithTheirVariablesExpanded) {
    SeedDelphiXE7();
    const std::string variables = "Software\\Embarcadero\\BDS\\15.0\\Environment Variables";
    // The trailing backslash is deliberate input: the macro is followed by "\Bpl", and the
    // expected result has a single backslash at the joint.
    SeedString(HKEY_CURRENT_USER, variables, "BDSCOMMONDIR", "%PUBLIC%\\Studio Shared\\15.0\\");
    // Needs two rounds of expansion: BDSPROJECTSDIR gives BDSUSERDIR, which in turn gives the user
    // folder with 15.0. BDSUSERDIR itself is not overridden and keeps its default.
    SeedString(HKEY_CURRENT_USER, variables, "BDSPROJECTSDIR", "$(BDSUSERDIR)\\My Projects");
    // Read from the environment rather than written out, because the expected path must match
    // whatever this process has for PUBLIC.
    const std::string publicFolder = wintest::EnvironmentValue("PUBLIC");
    ASSERT_FALSE(publicFolder.empty()) << "no PUBLIC in this process's environment";
    // Built directly instead of through FromConfig, which does not pass the shell argument.
    const TComponentInstall ide(platform_.Get(), state_, "Delphi", 15, "Delphi XE7", true, &platform_.Get().shell);
    EXPECT_EQ(ide.ExpandPath(ide.DplOutput32), publicFolder + "\\Studio Shared\\15.0\\Bpl");
    EXPECT_EQ(ide.ExpandPath("$(BDSPROJECTSDIR)\\Orvik Demos"),
              userDocuments_ + "Embarcadero\\Studio\\15.0\\My Projects\\Orvik Demos");
    EXPECT_EQ(ide.ExpandPath("$(BDSUSERDIR)\\Imports"), userDocuments_ + "Embarcadero\\Studio\\15.0\\Imports");
}

TEST_F(IdeWine, RegistryPrimitivesAgainstTheRealRegistry) {
    SeedDelphiXE7();
    const TComponentInstall ide = FromConfig(platform_.Get(), state_, {"Language=Delphi XE7"});
    const std::string library = "Software\\Embarcadero\\BDS\\15.0\\Library\\Win32";

    // Long library paths survive a write and a read whole, stored without a zero.
    std::string searchPath;
    // Entries are 24 to 26 characters long, so the loop stops after 389 of them, at 10004
    // characters.
    for (int i = 0; searchPath.size() < 10000; ++i) searchPath += "C:\\Components\\Pack" + std::to_string(i) + "\\Lib;";
    // The subkey starts with a backslash because it is appended to the IDE's own key; the raw read
    // below finds the value under the full path.
    EXPECT_TRUE(ide.WriteString(RootKey::CurrentUser, "\\Library\\Win32", "Search Path", searchPath));
    EXPECT_EQ(ide.ReadString(RootKey::CurrentUser, "\\Library\\Win32", "Search Path"), searchPath);
    DWORD type = 0;
    DWORD size = 0;
    ASSERT_TRUE(StoredValue(HKEY_CURRENT_USER, library, "Search Path", type, size));
    EXPECT_EQ(type, static_cast<DWORD>(REG_SZ));
    // One byte per character and none for a terminator. Appending a zero in WriteString would make
    // this one larger, and the empty value below 1 instead of 0.
    EXPECT_EQ(size, searchPath.size());
    EXPECT_TRUE(ide.WriteString(RootKey::CurrentUser, "\\Library\\Win32", "Empty", ""));
    ASSERT_TRUE(StoredValue(HKEY_CURRENT_USER, library, "Empty", type, size));
    EXPECT_EQ(size, 0u);

    // No key is ever created, and the result says nothing was written.
    EXPECT_FALSE(ide.WriteString(RootKey::CurrentUser, "\\Known Packages", "C:\\Q\\Quarry.bpl", "Quarry"));
    EXPECT_FALSE(KeyExists(HKEY_CURRENT_USER, "Software\\Embarcadero\\BDS\\15.0\\Known Packages"));
    // Deleting from a key that does not exist counts as success, while a missing value in an
    // existing key returns false, as the repeated delete further down shows.
    EXPECT_TRUE(ide.DeleteValue(RootKey::CurrentUser, "\\Known Packages", "C:\\Q\\Quarry.bpl"));
    EXPECT_FALSE(KeyExists(HKEY_CURRENT_USER, "Software\\Embarcadero\\BDS\\15.0\\Known Packages"));

    // Value names longer than 1023 characters enumerate.
    const std::string longName = "C:\\" + std::string(1500, 'n') + "\\Quarry.bpl";
    EXPECT_TRUE(ide.WriteString(RootKey::CurrentUser, "\\Library\\Win32", longName, "long"));
    const StringList names = ide.ReadValueNames(RootKey::CurrentUser, "\\Library\\Win32");
    EXPECT_NE(names.IndexOf(longName), -1);
    EXPECT_NE(names.IndexOf("Package DPL Output"), -1);
    // The seeded "Package DPL Output" plus the three written here: "Search Path", "Empty" and the
    // 1514-character name.
    EXPECT_EQ(names.Count(), 4);

    EXPECT_TRUE(ide.DeleteValue(RootKey::CurrentUser, "\\Library\\Win32", longName));
    EXPECT_FALSE(ide.DeleteValue(RootKey::CurrentUser, "\\Library\\Win32", longName));
    EXPECT_EQ(ide.ReadString(RootKey::CurrentUser, "\\Library\\Win32", longName), "");
}

TEST_F(IdeWine, DocumentsFolders) {
    platform::RegistryA& registry = platform_.Get().registryA;
    EXPECT_EQ(GetCommonDocumentsDir(registry), commonDocuments_);
    EXPECT_EQ(GetUserDocumentsDir(registry), userDocuments_);
    // Deeper than MAX_PATH still reads whole.
    std::string deep = "C:\\Users\\tester";
    while (deep.size() < 400) deep += "\\Documents of a long profile";
    // Fourteen repeats bring the path to 407 characters, beyond the 260 of MAX_PATH. It replaces
    // the value from SetUp, so the next call also shows that the folder is read afresh each time.
    SeedString(HKEY_CURRENT_USER, kShellFolders, "Personal", deep);
    EXPECT_EQ(GetUserDocumentsDir(registry), deep + "\\");
    ASSERT_EQ(::RegDeleteKeyExA(HKEY_LOCAL_MACHINE, kShellFolders, KEY_WOW64_32KEY, 0), ERROR_SUCCESS);
    // A missing folder gives an empty string, not a lone backslash. CommonDir below therefore
    // becomes a relative path, while UserDir still has its base because the HKEY_CURRENT_USER key
    // was left alone.
    EXPECT_EQ(GetCommonDocumentsDir(registry), "");
    const TComponentInstall ide = FromConfig(platform_.Get(), state_, {"Language=Delphi XE7"});
    EXPECT_EQ(ide.CommonDir, "Embarcadero\\Studio");
    EXPECT_EQ(ide.UserDir, deep + "\\Embarcadero\\Studio");
}

// Without the sandbox, in the prefix's real HKLM: an IDE's key in the 32-bit
// view (Wow6432Node, where a 32-bit installer writes it) is found; the same key
// in the 64-bit view only is not, whatever build runs the model.
TEST(IdeWineRealHklm, TheIdeIsFoundInThe32BitViewOnly) {
    const std::string key = "SOFTWARE\\Embarcadero\\BDS\\17.0";
    // The result is ignored because the key may well be absent in that view.
    const auto remove = [&](REGSAM view) { ::RegDeleteKeyExA(HKEY_LOCAL_MACHINE, key.c_str(), view, 0); };
    // A failed ASSERT leaves just this lambda, so the test carries on and still reaches the
    // removal at its end.
    const auto seed = [&](REGSAM view, const char* rootDir) {
        pw::UniqueHKey handle;
        ASSERT_EQ(::RegCreateKeyExA(HKEY_LOCAL_MACHINE, key.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS | view, nullptr,
                                    handle.Receive(), nullptr),
                  ERROR_SUCCESS);
        ASSERT_EQ(::RegSetValueExA(handle.Get(), "RootDir", 0, REG_SZ, reinterpret_cast<const BYTE*>(rootDir),
                                   static_cast<DWORD>(std::string(rootDir).size() + 1)),
                  ERROR_SUCCESS);
    };
    pw::Win32Platform platform;
    SetupState state;
    // Clears what an interrupted earlier run may have left in this unsandboxed registry; a
    // leftover 32-bit key would spoil the first expectation.
    remove(KEY_WOW64_32KEY);
    remove(KEY_WOW64_64KEY);

    // The 64-bit key has to be seeded alone first; once the 32-bit one exists, this case can no
    // longer be observed.
    seed(KEY_WOW64_64KEY, "C:\\Only64\\");
    {
        const TComponentInstall ide(platform.Get(), state, "Delphi", 17, "Delphi 10 Seattle", true);
        EXPECT_EQ(ide.RootDir, "") << "a key in the 64-bit view only is not the IDE's";
    }
    // Both views now hold the key with different roots, so the value itself tells which view was
    // read.
    seed(KEY_WOW64_32KEY, "C:\\Studio32\\");
    {
        const TComponentInstall ide(platform.Get(), state, "Delphi", 17, "Delphi 10 Seattle", true);
        EXPECT_EQ(ide.RootDir, "C:\\Studio32\\");
    }
    // The checks above are EXPECTs, which do not end the test, so a failed one does not leave
    // these keys behind.
    remove(KEY_WOW64_32KEY);
    remove(KEY_WOW64_64KEY);
}

}  // namespace
}  // namespace orvik
