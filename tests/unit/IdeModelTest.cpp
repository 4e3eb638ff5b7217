// The IDE model's constructor: which registry key a configured IDE maps to,
// and what is read from below it.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "common/SetupState.h"
#include "ide/LibraryInstall.h"
#include "config/Config.h"
#include "ide/MacroText.h"
#include "support/FakePlatform.h"

namespace orvik {
namespace {

using platform::RootKey;

// Test bed for the model's constructor. GoogleTest builds a new fixture for each test, so each
// starts with a fresh fake registry and default state. A test seeds the registry, builds a model
// with Make and compares its public fields; after changing the registry or the state it builds
// another model, because the constructor does the reading.
class IdeModel : public ::testing::Test {
protected:
    testing::FakePlatform fake;
    SetupState state;

    // With the defaults the number is decoded as a code, a year or a pre-BDS number. Only a text
    // together with given = true makes it a direct BDS version. The shell is passed too, for tests
    // whose folders hold environment variables.
    TComponentInstall Make(const std::string& name, int code, const std::string& text = "", bool given = false) {
        return TComponentInstall(fake.Platform(), state, name, code, text, given, &fake.Platform().shell);
    }
    // Install data of an IDE as the IDE itself writes it; the edition names are
    // all present so the one the model picks shows in Edition.
    void SeedInstall(const std::string& regKey, const std::string& rootDir) {
        // Install data goes under the machine root, while the tests put the IDE user's settings
        // under the user root. RootDir is the value that IsInstalled hangs on: without it the
        // model reports the IDE as missing.
        fake.Registry().SetString(RootKey::LocalMachine, regKey, "RootDir", rootDir);
        fake.Registry().SetString(RootKey::LocalMachine, regKey, "Edition", "from Edition");
        fake.Registry().SetString(RootKey::LocalMachine, regKey, "Version", "from Version");
        fake.Registry().SetString(RootKey::LocalMachine, regKey, "SKU", "from SKU");
    }
};

// What one identification must give. versionKey serves twice, as the expected VersionKey and as
// the last part of the seeded root folder, so both must be seeded and checked with the same text.
struct Expected {
    int version;
    const char* versionName;
    const char* versionKey;
    const char* regKey;
    bool isBDS;
    const char* rootMacro;
    const char* editionValue;  // which install value Edition comes from
};

// Needs SeedInstall to have run with the expected key and the folder "C:\IDE\" plus versionKey
// before the model was built. Otherwise RootDir, Edition and IsInstalled fail even when the
// identification is right. For code 2087 the key ends in BDS\15.0, the folder is C:\IDE\15.0 and
// Edition reads "from Edition".
void ExpectIdentity(const TComponentInstall& ide, const Expected& e) {
    EXPECT_EQ(ide.Version, e.version);
    EXPECT_EQ(ide.VersionName, e.versionName);
    EXPECT_EQ(ide.VersionKey, e.versionKey);
    EXPECT_EQ(ide.RegKey, e.regKey);
    EXPECT_EQ(ide.IsBDS, e.isBDS);
    EXPECT_EQ(ide.RootMacro, e.rootMacro);
    EXPECT_EQ(ide.Edition, std::string("from ") + e.editionValue);
    EXPECT_EQ(ide.RootDir, std::string("C:\\IDE\\") + e.versionKey);
    EXPECT_TRUE(ide.IsInstalled);
}

TEST_F(IdeModel, CodeIdentificationWorkedExamples) {
    struct Row {
        const char* languageName;
        int code;
        Expected expected;
    };
    // Small numbers with Delphi or C++Builder are classic versions. Years map to BDS versions:
    // 2005 to 2007 give 3 to 5, 2009 gives 6 and 2010 gives 7. From 2080 on the version is the
    // code minus 2072, so 2087 gives 15. A code without a name of its own shows as the number with
    // ".0", as 2085 does.
    const std::vector<Row> rows = {
        {"Delphi", 3, {3, "3.0", "3.0", "SOFTWARE\\Borland\\Delphi\\3.0", false, "", "Version"}},
        {"Delphi", 5, {5, "5.0", "5.0", "SOFTWARE\\Borland\\Delphi\\5.0", false, "$(DELPHI)", "Version"}},
        {"Delphi", 7, {7, "7.0", "7.0", "SOFTWARE\\Borland\\Delphi\\7.0", false, "$(DELPHI)", "Version"}},
        {"C++Builder", 3, {3, "3.0", "3.0", "SOFTWARE\\Borland\\C++Builder\\3.0", false, "", "SKU"}},
        {"C++Builder", 6, {6, "6.0", "6.0", "SOFTWARE\\Borland\\C++Builder\\6.0", false, "$(BCB)", "Version"}},
        {"BDS", 2005, {3, "2005.0", "3.0", "SOFTWARE\\Borland\\BDS\\3.0", true, "$(BDS)", "Edition"}},
        {"BDS", 2006, {4, "2006.0", "4.0", "SOFTWARE\\Borland\\BDS\\4.0", true, "$(BDS)", "Edition"}},
        {"Delphi", 2007, {5, "2007.0", "5.0", "SOFTWARE\\Borland\\BDS\\5.0", true, "$(BDS)", "Edition"}},
        {"Delphi", 2009, {6, "2009.0", "6.0", "SOFTWARE\\CodeGear\\BDS\\6.0", true, "$(BDS)", "Edition"}},
        {"C++Builder", 2010, {7, "2010.0", "7.0", "SOFTWARE\\CodeGear\\BDS\\7.0", true, "$(BDS)", "Edition"}},
        {"Delphi", 2080, {8, "XE", "8.0", "SOFTWARE\\Embarcadero\\BDS\\8.0", true, "$(BDS)", "Edition"}},
        {"Delphi", 2081, {9, "XE2", "9.0", "SOFTWARE\\Embarcadero\\BDS\\9.0", true, "$(BDS)", "Edition"}},
        {"Delphi", 2085, {13, "2085.0", "13.0", "SOFTWARE\\Embarcadero\\BDS\\13.0", true, "$(BDS)", "Edition"}},
        {"Delphi", 2087, {15, "XE7", "15.0", "SOFTWARE\\Embarcadero\\BDS\\15.0", true, "$(BDS)", "Edition"}},
        {"Delphi", 2089, {17, "10", "17.0", "SOFTWARE\\Embarcadero\\BDS\\17.0", true, "$(BDS)", "Edition"}},
        {"Delphi", 2095, {23, "16", "23.0", "SOFTWARE\\Embarcadero\\BDS\\23.0", true, "$(BDS)", "Edition"}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.languageName) + " " + std::to_string(row.code));
        // Keys of earlier rows stay in the registry, so a row that resolved to another row's key
        // would find an installed IDE there; the comparison of RegKey is what tells them apart.
        SeedInstall(row.expected.regKey, std::string("C:\\IDE\\") + row.expected.versionKey);
        const TComponentInstall ide = Make(row.languageName, row.code);
        ExpectIdentity(ide, row.expected);
        EXPECT_EQ(ide.LanguageName, row.languageName);
        // Only the language word decides this flag, not the product found: the BDS rows are no
        // Delphi, though they lie under the same kind of key as the Delphi 2007 row.
        EXPECT_EQ(ide.IsDelphi, std::string(row.languageName) == "Delphi");
    }
}

TEST_F(IdeModel, EveryNamedCode) {
    struct Row {
        int code;
        const char* name;
        int version;
    };
    const std::vector<Row> rows = {
        {2080, "XE", 8},   {2081, "XE2", 9},  {2082, "XE3", 10}, {2083, "XE4", 11}, {2084, "XE5", 12},
        {2086, "XE6", 14}, {2087, "XE7", 15}, {2088, "XE8", 16}, {2089, "10", 17},  {2090, "11", 18},
        {2091, "12", 19},  {2092, "13", 20},  {2093, "14", 21},  {2094, "15", 22},  {2095, "16", 23},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.code);
        const TComponentInstall ide = Make("Delphi", row.code);
        EXPECT_EQ(ide.VersionName, row.name);
        EXPECT_EQ(ide.Version, row.version);
        EXPECT_EQ(ide.RegKey, "SOFTWARE\\Embarcadero\\BDS\\" + std::to_string(row.version) + ".0");
    }
}

TEST_F(IdeModel, DirectIdentificationWorkedExamples) {
    // Rows changed by the mends: Delphi 2009 given as 6 lies under CodeGear, and
    // a given 2087 is an XE7 code, not a BDS version.
    struct Row {
        const char* languageName;
        int code;
        const char* languageText;
        int version;
        const char* versionKey;
        const char* regKey;
    };
    // A given number is the BDS version itself, so "Delphi 5" with 5 leads to BDS\5.0 and not to
    // the classic Delphi\5.0 key. The last row is the exception: 2087 is too large for a version
    // and is decoded as a code, giving 15.
    const std::vector<Row> rows = {
        {"Delphi", 5, "Delphi 5", 5, "5.0", "SOFTWARE\\Borland\\BDS\\5.0"},
        {"Delphi", 6, "Delphi 2009", 6, "6.0", "SOFTWARE\\CodeGear\\BDS\\6.0"},
        {"Delphi", 7, "Delphi 7", 7, "7.0", "SOFTWARE\\CodeGear\\BDS\\7.0"},
        {"Delphi", 8, "Delphi XE", 8, "8.0", "SOFTWARE\\Embarcadero\\BDS\\8.0"},
        {"Delphi", 15, "Delphi XE7", 15, "15.0", "SOFTWARE\\Embarcadero\\BDS\\15.0"},
        {"C++Builder", 20, "C++Builder 10.3", 20, "20.0", "SOFTWARE\\Embarcadero\\BDS\\20.0"},
        {"Delphi", 2087, "Delphi XE7", 15, "15.0", "SOFTWARE\\Embarcadero\\BDS\\15.0"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.languageText);
        SeedInstall(row.regKey, std::string("C:\\IDE\\") + row.versionKey);
        const TComponentInstall ide = Make(row.languageName, row.code, row.languageText, true);
        // Layout, root macro and edition source are the same for all rows, because a given version
        // ends in a BDS key here. The version name is the language text, unchanged.
        ExpectIdentity(ide, {row.version, row.languageText, row.versionKey, row.regKey, true, "$(BDS)", "Edition"});
        EXPECT_EQ(ide.LanguageName, row.languageName);
    }
}

TEST_F(IdeModel, ConfiguredLanguageFindsTheIde) {
    // Start-up hands the whole "Language" text over; without "LanguageVersion"
    // its number is a year, XE or pre-BDS number, never a BDS version.
    struct Row {
        std::vector<std::string> config;
        Expected expected;
    };
    const std::vector<Row> rows = {
        {{"Language=Delphi XE7"},
         {15, "Delphi XE7", "15.0", "SOFTWARE\\Embarcadero\\BDS\\15.0", true, "$(BDS)", "Edition"}},
        {{"Language=Delphi 2009"},
         {6, "Delphi 2009", "6.0", "SOFTWARE\\CodeGear\\BDS\\6.0", true, "$(BDS)", "Edition"}},
        {{"Language=C++Builder 2010"},
         {7, "C++Builder 2010", "7.0", "SOFTWARE\\CodeGear\\BDS\\7.0", true, "$(BDS)", "Edition"}},
        {{"Language=Delphi 2007"}, {5, "Delphi 2007", "5.0", "SOFTWARE\\Borland\\BDS\\5.0", true, "$(BDS)", "Edition"}},
        {{"Language=Delphi 7"},
         {7, "Delphi 7", "7.0", "SOFTWARE\\Borland\\Delphi\\7.0", false, "$(DELPHI)", "Version"}},
        {{"Language=C++Builder 6"},
         {6, "C++Builder 6", "6.0", "SOFTWARE\\Borland\\C++Builder\\6.0", false, "$(BCB)", "Version"}},
        {{"Language=C++Builder 3"}, {3, "C++Builder 3", "3.0", "SOFTWARE\\Borland\\C++Builder\\3.0", false, "", "SKU"}},
        {{"Language=Delphi XE6"},
         {14, "Delphi XE6", "14.0", "SOFTWARE\\Embarcadero\\BDS\\14.0", true, "$(BDS)", "Edition"}},
        {{"Language=Delphi 10"},
         {17, "Delphi 10", "17.0", "SOFTWARE\\Embarcadero\\BDS\\17.0", true, "$(BDS)", "Edition"}},
        {{"Language=Delphi XE7", "LanguageVersion=15"},
         {15, "Delphi XE7", "15.0", "SOFTWARE\\Embarcadero\\BDS\\15.0", true, "$(BDS)", "Edition"}},
        {{"Language=Delphi XE7", "LanguageVersion=2087"},
         {15, "Delphi XE7", "15.0", "SOFTWARE\\Embarcadero\\BDS\\15.0", true, "$(BDS)", "Edition"}},
        {{"Language=Delphi 2009", "LanguageVersion=6"},
         {6, "Delphi 2009", "6.0", "SOFTWARE\\CodeGear\\BDS\\6.0", true, "$(BDS)", "Edition"}},
        {{"LanguageVersion=2087"}, {15, "XE7", "15.0", "SOFTWARE\\Embarcadero\\BDS\\15.0", true, "$(BDS)", "Edition"}},
    };
    for (const Row& row : rows) {
        const StringList config(row.config);
        SCOPED_TRACE(config.Text());
        SeedInstall(row.expected.regKey, std::string("C:\\IDE\\") + row.expected.versionKey);
        const IdeSelection selection = ReadIdeSelection(config);
        const TComponentInstall ide =
            Make(selection.LanguageName, selection.VersionCode, selection.LanguageText, selection.VersionGiven);
        ExpectIdentity(ide, row.expected);
    }
}

TEST_F(IdeModel, IdentificationEdgeCases) {
    {
        SCOPED_TRACE("no language word, XE7 code");
        // The code alone is enough to find the key. With no language word IsDelphi stays false,
        // while IsBDS follows from the code.
        const TComponentInstall ide = Make("", 2087);
        EXPECT_EQ(ide.LanguageName, "");
        EXPECT_EQ(ide.VersionName, "XE7");
        EXPECT_TRUE(ide.IsBDS);
        EXPECT_FALSE(ide.IsDelphi);
        EXPECT_EQ(ide.RegKey, "SOFTWARE\\Embarcadero\\BDS\\15.0");
    }
    {
        SCOPED_TRACE("BDS 10 by code: BDS path without BDS layout");
        // Version and key move together from 10 to 9, while the layout flag stays false, and with
        // it the root macro is not $(BDS).
        const TComponentInstall ide = Make("BDS", 10);
        EXPECT_FALSE(ide.IsBDS);
        EXPECT_EQ(ide.Version, 9);
        EXPECT_EQ(ide.VersionKey, "9.0");
        EXPECT_EQ(ide.RegKey, "SOFTWARE\\Embarcadero\\BDS\\9.0");
        EXPECT_EQ(ide.RootMacro, "$(BCB)");
    }
    {
        SCOPED_TRACE("bds in lower case keeps the Borland product folder");
        // The language word is compared with case: this spelling misses the BDS branch, so the
        // number stays 10 and the word goes into the key as written.
        const TComponentInstall ide = Make("bds", 10);
        EXPECT_EQ(ide.Version, 10);
        EXPECT_EQ(ide.RegKey, "SOFTWARE\\Borland\\bds\\10.0");
    }
    {
        SCOPED_TRACE("BDS 6.0 lies under CodeGear whichever way it is reached");
        // The three ways are a given version with a text, a year code, and the word BDS with the
        // bare version number. A change to one branch must keep the other two in agreement.
        EXPECT_EQ(Make("Delphi", 6, "Delphi 2009", true).RegKey, "SOFTWARE\\CodeGear\\BDS\\6.0");
        EXPECT_EQ(Make("Delphi", 2009).RegKey, "SOFTWARE\\CodeGear\\BDS\\6.0");
        EXPECT_EQ(Make("BDS", 6).RegKey, "SOFTWARE\\CodeGear\\BDS\\6.0");
    }
    {
        SCOPED_TRACE("language text without a given version is only the shown name");
        // Only the last argument differs in kind from the "Delphi 5" row of the direct
        // identification, and it moves the key from BDS\5.0 to the classic Delphi\5.0.
        const TComponentInstall ide = Make("Delphi", 5, "Delphi 5", false);
        EXPECT_EQ(ide.RegKey, "SOFTWARE\\Borland\\Delphi\\5.0");
        EXPECT_EQ(ide.VersionName, "Delphi 5");
        EXPECT_FALSE(ide.IsBDS);
    }
    {
        SCOPED_TRACE("a given version without language text is decoded by code");
        // Direct identification needs both the flag and a text. With the text empty, 2009 is read
        // as a year and gives BDS 6.0.
        const TComponentInstall ide = Make("", 2009, "", true);
        EXPECT_EQ(ide.VersionName, "2009.0");
        EXPECT_EQ(ide.RegKey, "SOFTWARE\\CodeGear\\BDS\\6.0");
    }
    {
        SCOPED_TRACE("version 0: a key that does not exist");
        // A real IDE is seeded so that falling back to some installed version would show: RootDir
        // would then be C:\D7 and not empty.
        SeedInstall("SOFTWARE\\Borland\\Delphi\\7.0", "C:\\D7");
        const TComponentInstall ide = Make("Delphi", 0);
        EXPECT_EQ(ide.VersionName, "0.0");
        EXPECT_EQ(ide.VersionKey, "0.0");
        EXPECT_EQ(ide.RegKey, "SOFTWARE\\Borland\\Delphi\\0.0");
        EXPECT_EQ(ide.RootDir, "");
        EXPECT_FALSE(ide.IsInstalled);
        // With an empty root the default folder is the bare word, without a leading backslash.
        EXPECT_EQ(ide.DplOutput32, "Lib");
        EXPECT_EQ(ide.Edition, "");
        EXPECT_EQ(ide.RootMacro, "");
    }
}

TEST_F(IdeModel, VendorFolderOnlyFromVersion8) {
    // The vendor must be set before a model is built. It replaces only the Embarcadero part of the
    // key. The checks below pin both sides of the limit, reached by code and by a given version: 8
    // goes to Acme, 7 stays under CodeGear.
    state.RegistryVendor = "Acme";
    EXPECT_EQ(Make("Delphi", 2087).RegKey, "SOFTWARE\\Acme\\BDS\\15.0");
    EXPECT_EQ(Make("Delphi", 2080).RegKey, "SOFTWARE\\Acme\\BDS\\8.0");
    EXPECT_EQ(Make("Delphi", 8, "Delphi XE", true).RegKey, "SOFTWARE\\Acme\\BDS\\8.0");
    EXPECT_EQ(Make("Delphi", 2010).RegKey, "SOFTWARE\\CodeGear\\BDS\\7.0");
    EXPECT_EQ(Make("Delphi", 7, "Delphi 2010", true).RegKey, "SOFTWARE\\CodeGear\\BDS\\7.0");
    EXPECT_EQ(Make("Delphi", 2007).RegKey, "SOFTWARE\\Borland\\BDS\\5.0");
    EXPECT_EQ(Make("Delphi", 7).RegKey, "SOFTWARE\\Borland\\Delphi\\7.0");
}

TEST_F(IdeModel, PackageOutputFolders) {
    auto& reg = fake.Registry();
    const std::string d7 = "SOFTWARE\\Borland\\Delphi\\7.0";
    const std::string xe2 = "SOFTWARE\\Embarcadero\\BDS\\9.0";
    reg.SetString(RootKey::LocalMachine, d7, "RootDir", "C:\\D7");
    reg.SetString(RootKey::LocalMachine, xe2, "RootDir", "C:\\XE2\\");
    {
        SCOPED_TRACE("before version 9: one folder from Library");
        reg.SetString(RootKey::CurrentUser, d7 + "\\Library", "Package DPL Output", "C:\\Bpl7");
        // A decoy in the place where later versions look. An older IDE must ignore it and leave
        // the 64-bit folder empty.
        reg.SetString(RootKey::CurrentUser, d7 + "\\Library\\Win64", "Package DPL Output", "C:\\Wrong");
        const TComponentInstall ide = Make("Delphi", 7);
        EXPECT_EQ(ide.DplOutput32, "C:\\Bpl7");
        EXPECT_EQ(ide.DplOutput64, "");
    }
    {
        SCOPED_TRACE("version 9 and later: per platform");
        // The decoy the other way round: from version 9 on the value directly under Library is not
        // used, not even as a fallback when the Win32 one is missing.
        reg.SetString(RootKey::CurrentUser, xe2 + "\\Library", "Package DPL Output", "C:\\Wrong");
        reg.SetString(RootKey::CurrentUser, xe2 + "\\Library\\Win64", "Package DPL Output", "C:\\Bpl64");
        const TComponentInstall noWin32 = Make("Delphi", 2081);
        // The root was seeded with a trailing backslash and the result has just one, so the two
        // parts are joined without doubling it.
        EXPECT_EQ(noWin32.DplOutput32, "C:\\XE2\\Lib");
        EXPECT_EQ(noWin32.DplOutput64, "C:\\Bpl64");
        reg.SetString(RootKey::CurrentUser, xe2 + "\\Library\\Win32", "Package DPL Output", "C:\\Bpl32");
        const TComponentInstall both = Make("Delphi", 2081);
        EXPECT_EQ(both.DplOutput32, "C:\\Bpl32");
        EXPECT_EQ(both.DplOutput64, "C:\\Bpl64");
    }
    {
        SCOPED_TRACE("missing output folder: the root's Lib");
        // Only the user's settings go. RootDir lies under the machine root and stays, so the
        // default can still be built from C:\D7.
        reg.DeleteTree(RootKey::CurrentUser, d7);
        EXPECT_EQ(Make("Delphi", 7).DplOutput32, "C:\\D7\\Lib");
    }
}

TEST_F(IdeModel, DocumentsFoldersOnlyForBDS) {
    const std::string shellFolders = "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders";
    {
        SCOPED_TRACE("documents folders unreadable");
        // This block must come before the shell folders are seeded. With no documents folder to
        // put in front, the result is the bare relative name.
        const TComponentInstall ide = Make("Delphi", 2084);
        EXPECT_EQ(ide.CommonDir, "RAD Studio");
        EXPECT_EQ(ide.UserDir, "RAD Studio");
    }
    fake.Registry().SetString(RootKey::LocalMachine, shellFolders, "Common Documents", "C:\\Users\\Public\\Documents");
    // The trailing backslash is deliberate: the user folder below must come out with a single
    // separator.
    fake.Registry().SetString(RootKey::CurrentUser, shellFolders, "Personal", "U:\\Docs\\");
    {
        // Code 2084 is BDS 12, the last version with the RAD Studio folder; 2087 in the next block
        // is BDS 15 and has the Embarcadero\Studio one.
        const TComponentInstall ide = Make("Delphi", 2084);
        EXPECT_EQ(ide.CommonDir, "C:\\Users\\Public\\Documents\\RAD Studio");
        EXPECT_EQ(ide.UserDir, "U:\\Docs\\RAD Studio");
    }
    {
        const TComponentInstall ide = Make("Delphi", 2087);
        EXPECT_EQ(ide.CommonDir, "C:\\Users\\Public\\Documents\\Embarcadero\\Studio");
        EXPECT_EQ(ide.UserDir, "U:\\Docs\\Embarcadero\\Studio");
    }
    {
        const TComponentInstall ide = Make("Delphi", 7);
        EXPECT_EQ(ide.CommonDir, "");
        EXPECT_EQ(ide.UserDir, "");
        // A classic IDE has no common folder, so the macro is left as written. Replacing it with
        // an empty text would turn the path into \Bpl.
        EXPECT_EQ(ide.ExpandPath("$(BDSCOMMONDIR)\\Bpl"), "$(BDSCOMMONDIR)\\Bpl");
    }
}

// The three folders behind the BDS macros for every BDS version: "RAD Studio"
// up to XE5 (12), "Embarcadero\Studio" from XE6 (14) on; the IDE's own
// Environment Variables override each of them.
TEST_F(IdeModel, DocumentFoldersOfEveryBdsVersion) {
    const std::string shellFolders = "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders";
    fake.Registry().SetString(RootKey::LocalMachine, shellFolders, "Common Documents", "C:\\Users\\Public\\Documents");
    fake.Registry().SetString(RootKey::CurrentUser, shellFolders, "Personal", "C:\\Users\\Ann\\Documents");
    fake.Shell().environment["PUBLIC"] = "C:\\Users\\Public";
    for (int version = 3; version <= 37; ++version) {
        if (version == 13) continue;  // skipped by the IDE's maker
        SCOPED_TRACE("BDS " + std::to_string(version));
        const std::string key = version < 6   ? "SOFTWARE\\Borland\\BDS\\"
                                : version < 8 ? "SOFTWARE\\CodeGear\\BDS\\"
                                              : "SOFTWARE\\Embarcadero\\BDS\\";
        const std::string regKey = key + std::to_string(version) + ".0";
        const std::string layout = version >= 14 ? "Embarcadero\\Studio" : "RAD Studio";
        const std::string v = std::to_string(version) + ".0";
        fake.Registry().SetString(RootKey::LocalMachine, regKey, "RootDir", "C:\\IDE\\" + v + "\\");
        {
            const TComponentInstall ide = Make("Delphi", version, "Delphi X", true);
            ASSERT_EQ(ide.RegKey, regKey);
            EXPECT_EQ(ide.ExpandPath("$(BDSCOMMONDIR)\\Bpl"),
                      "C:\\Users\\Public\\Documents\\" + layout + "\\" + v + "\\Bpl");
            EXPECT_EQ(ide.ExpandPath("$(BDSUSERDIR)\\Imports"),
                      "C:\\Users\\Ann\\Documents\\" + layout + "\\" + v + "\\Imports");
            EXPECT_EQ(ide.ExpandPath("$(BDSPROJECTSDIR)\\Demos"),
                      "C:\\Users\\Ann\\Documents\\" + layout + "\\Projects\\Demos");
        }
        // Overrides as the IDE's options dialog stores them: with an environment
        // variable, with an IDE variable, and a plain folder with a trailing "\".
        const std::string variables = regKey + "\\Environment Variables";
        fake.Registry().SetString(RootKey::CurrentUser, variables, "BDSCOMMONDIR", "%PUBLIC%\\Shared\\Studio");
        fake.Registry().SetString(RootKey::CurrentUser, variables, "BDSUSERDIR", "$(BDS)\\User");
        fake.Registry().SetString(RootKey::CurrentUser, variables, "BDSPROJECTSDIR", "D:\\Projects\\");
        {
            const TComponentInstall ide = Make("Delphi", version, "Delphi X", true);
            EXPECT_EQ(ide.ExpandPath("$(BDSCOMMONDIR)\\Bpl"), "C:\\Users\\Public\\Shared\\Studio\\Bpl");
            EXPECT_EQ(ide.ExpandPath("$(BDSUSERDIR)\\Imports"), "C:\\IDE\\" + v + "\\User\\Imports");
            EXPECT_EQ(ide.ExpandPath("$(BDSPROJECTSDIR)\\Demos"), "D:\\Projects\\Demos");
        }
        // A blank override is no override; an override naming the default itself still expands.
        fake.Registry().SetString(RootKey::CurrentUser, variables, "BDSCOMMONDIR", "  ");
        fake.Registry().SetString(RootKey::CurrentUser, variables, "BDSUSERDIR", "$(BDSUSERDIR)\\Sub");
        {
            const TComponentInstall ide = Make("Delphi", version, "Delphi X", true);
            EXPECT_EQ(ide.ExpandPath("$(BDSCOMMONDIR)\\Bpl"),
                      "C:\\Users\\Public\\Documents\\" + layout + "\\" + v + "\\Bpl");
            EXPECT_EQ(ide.ExpandPath("$(BDSUSERDIR)"), "C:\\Users\\Ann\\Documents\\" + layout + "\\" + v + "\\Sub");
        }
    }
}

// Variables the lookup does not know stay as written; a value is not expanded twice.
TEST(MacroText, ExpandVariables) {
    const auto lookup = [](const std::string& name) -> std::optional<std::string> {
        if (name == "A") return std::string("x");
        if (name == "SELF") return std::string("%SELF%");
        return std::nullopt;
    };
    const std::pair<const char*, const char*> cases[] = {
        {"%A%\\$(A)", "x\\x"},
        {"%B%\\$(B)", "%B%\\$(B)"},
        {"%SELF%", "%SELF%"},
        {"100%", "100%"},
        {"$(A", "$(A"},
        {"%%A%", "%x"},
        {"", ""},
    };
    for (const auto& [text, expected] : cases) EXPECT_EQ(ExpandVariables(text, lookup), expected) << text;
}

TEST_F(IdeModel, PersonalitiesInEnumerationOrder) {
    const std::string key = "SOFTWARE\\Embarcadero\\BDS\\15.0\\Personalities";
    auto& reg = fake.Registry();
    // The key's unnamed default value is no personality and must not appear in the list.
    reg.SetString(RootKey::CurrentUser, key, "", "default value");
    reg.SetString(RootKey::CurrentUser, key, "Delphi.Win32", "Delphi");
    reg.SetString(RootKey::CurrentUser, key, "CBuilder.Win32", "C++Builder");
    // Names longer than 1023 characters are listed like any other.
    reg.SetString(RootKey::CurrentUser, key, std::string(1500, 'N'), "Long named");
    reg.SetString(RootKey::CurrentUser, key, "Delphi.Win64", "Delphi 64");
    const TComponentInstall xe7 = Make("Delphi", 2087);
    // The list holds the data of the values, not their names, in the order they were written above
    // and not sorted: Delphi comes before C++Builder.
    EXPECT_EQ(xe7.Personalities.Lines(), (std::vector<std::string>{"Delphi", "C++Builder", "Long named", "Delphi 64"}));

    // The key is there for Delphi 7, yet the list stays empty, as a classic IDE has no
    // personalities to read. For XE nothing was seeded, so a missing key gives an empty list too.
    reg.SetString(RootKey::CurrentUser, "SOFTWARE\\Borland\\Delphi\\7.0\\Personalities", "Delphi.Win32", "Delphi");
    EXPECT_EQ(Make("Delphi", 7).Personalities.Count(), 0);
    EXPECT_EQ(Make("Delphi", 2080).Personalities.Count(), 0);
}

TEST_F(IdeModel, ConstructorOnlyReads) {
    SeedInstall("SOFTWARE\\Embarcadero\\BDS\\15.0", "C:\\XE7");
    fake.Registry().SetString(RootKey::CurrentUser, "SOFTWARE\\Embarcadero\\BDS\\15.0\\Personalities", "D", "Delphi");
    // Both roots are exported whole, so a value written or a key made anywhere in them would show
    // as a difference.
    const std::string machineBefore = fake.Registry().Export(RootKey::LocalMachine, "");
    const std::string userBefore = fake.Registry().Export(RootKey::CurrentUser, "");
    const TComponentInstall xe7 = Make("Delphi", 2087);
    // An IDE that is not there is the harder case: opening its keys in a way that creates them
    // would leave traces of an IDE the user never had.
    const TComponentInstall missing = Make("Delphi", 2081);
    EXPECT_EQ(fake.Registry().Export(RootKey::LocalMachine, ""), machineBefore);
    EXPECT_EQ(fake.Registry().Export(RootKey::CurrentUser, ""), userBefore);
    EXPECT_FALSE(missing.IsInstalled);
    EXPECT_FALSE(fake.Registry().HasKey(RootKey::CurrentUser, "SOFTWARE\\Embarcadero\\BDS\\9.0"));
}

TEST_F(IdeModel, NeverFailsWhenEveryRegistryCallFails) {
    // The data is seeded first, so the empty RootDir below can only come from the failing reads
    // and not from an IDE that is not there.
    SeedInstall("SOFTWARE\\Embarcadero\\BDS\\15.0", "C:\\XE7");
    // The condition ignores both its arguments and holds for each call, so no read gets through.
    // The constructor must not throw and must end with the same defaults as for missing data.
    fake.Faults().FailWhen([](const std::string&, const std::string&) { return true; });
    const TComponentInstall ide = Make("Delphi", 2087);
    // The key is worked out without the registry, so it is right even now. The folders fall back
    // to bare names, since neither the root nor the documents folders could be read.
    EXPECT_EQ(ide.RegKey, "SOFTWARE\\Embarcadero\\BDS\\15.0");
    EXPECT_EQ(ide.RootDir, "");
    EXPECT_FALSE(ide.IsInstalled);
    EXPECT_EQ(ide.DplOutput32, "Lib");
    EXPECT_EQ(ide.CommonDir, "Embarcadero\\Studio");
    EXPECT_EQ(ide.Personalities.Count(), 0);
}

}  // namespace
}  // namespace orvik
