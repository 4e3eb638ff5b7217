// The IDE's library, include and browsing paths for every kind and version of
// IDE, and the copies of the library path in EnvOptions.proj.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/SetupState.h"
#include "ide/LibraryInstall.h"
#include "support/FakePlatform.h"
#include "unit/RadStudioEnvOptions.h"

namespace orvik {
namespace {

using platform::RootKey;
using testing::Rad2009File;
using testing::RadStudioFile;

// How an IDE is configured: language word, version number, "Language" text,
// whether "LanguageVersion" was given.
struct Ide {
    const char* language;
    int code;
    const char* text;
    bool given;
};

const Ide kDelphi3{"Delphi", 3, "", false};
const Ide kCpp3{"C++Builder", 3, "", false};
const Ide kDelphi7{"Delphi", 7, "", false};
const Ide kCpp6{"C++Builder", 6, "", false};
// Number 3 also stands for Delphi 3 above. What marks this one as Delphi 2005 is the text together
// with the set flag, so both must be passed on unchanged.
const Ide kDelphi2005{"Delphi", 3, "Delphi 2005", true};
const Ide kBds2006{"BDS", 2006, "", false};
const Ide kDelphi2007{"Delphi", 5, "Delphi 2007", true};
const Ide kDelphi2009{"Delphi", 2009, "", false};
const Ide kCpp2010{"C++Builder", 2010, "", false};
// Delphi XE is given by a four-digit number without a text, C++Builder XE below by 8 with a text.
// The EnvOptions cases expect both to end up in the BDS\8.0 folder.
const Ide kDelphiXE{"Delphi", 2080, "", false};
const Ide kCppXE{"C++Builder", 8, "C++Builder XE", true};
const Ide kDelphiXE2{"Delphi", 9, "Delphi XE2", true};
const Ide kCppXE2{"C++Builder", 9, "C++Builder XE2", true};
const Ide kDelphiXE7{"Delphi", 15, "Delphi XE7", true};
const Ide kCpp102{"C++Builder", 19, "C++Builder 10.2", true};
const Ide kCpp103{"C++Builder", 20, "C++Builder 10.3", true};
const Ide kDelphi12{"Delphi", 23, "Delphi 12", true};

// Keys are relative to the IDE's RegKey. Combined with kPathNames they give 6 x 6 = 36 places,
// among them pairs that no row of kPlaces uses, so a write to a wrong neighbour shows up as well.
const char* const kPathKeys[] = {"\\Library",    "\\Library\\Win32",    "\\Library\\Win64",
                                 "\\C++\\Paths", "\\C++\\Paths\\Win32", "\\C++\\Paths\\Win64"};
const char* const kPathNames[] = {"Search Path",         "SearchPath",  "LibraryPath",
                                  "LibraryPath_Clang32", "IncludePath", "Browsing Path"};

// Every place any IDE keeps a path, each value naming its own place ("key|name").
void SeedPlaces(testing::FakePlatform& world, const TComponentInstall& ide) {
    // Since the stored text is the place itself, a getter's result tells where it was read from.
    // The keys hang below ide.RegKey, so the IDE object has to exist before its places can be
    // seeded.
    for (const char* key : kPathKeys)
        for (const char* name : kPathNames)
            world.Registry().SetString(RootKey::CurrentUser, ide.RegKey + key, name, std::string(key) + "|" + name);
}

class IdePaths : public ::testing::Test {
protected:
    testing::FakePlatform fake;
    SetupState state;
    const std::string appData = "C:\\Users\\Ann\\AppData\\Roaming";

    // This reaches the shared fake alone. A test that builds its own world has to set APPDATA
    // there again if it expects EnvOptions.proj to be found.
    void SetUp() override { fake.Shell().environment["APPDATA"] = appData; }
    TComponentInstall Make(const Ide& ide) {
        return TComponentInstall(fake.Platform(), state, ide.language, ide.code, ide.text, ide.given);
    }
    std::string Value(const TComponentInstall& ide, const std::string& key, const std::string& name) {
        return fake.Registry().GetString(RootKey::CurrentUser, ide.RegKey + key, name);
    }
    // Used beside Value when the expected text is empty, to prove that an empty value is stored
    // and not just that no text came back.
    bool HasValue(const TComponentInstall& ide, const std::string& key, const std::string& name) {
        return fake.Registry().HasValue(RootKey::CurrentUser, ide.RegKey + key, name);
    }
    void SeedEveryPlace(const TComponentInstall& ide) { SeedPlaces(fake, ide); }
};

// One row per IDE. An empty place means that the getter must return an empty string and that the
// matching setter must change nothing.
struct PlaceCase {
    const char* what;
    Ide ide;
    const char* lib32;  // "key|value name", empty: none
    const char* lib64;
    const char* include64;
    const char* browsing;
};

// The rows sit on both sides of the version limits. From XE to XE2 the library path moves into
// Win32 and Win64 subkeys; from C++Builder 10.2 to 10.3 the Win32 value name changes to
// LibraryPath_Clang32 while the Win64 name stays LibraryPath. The browsing path stays in \Library,
// for the C++ rows too. When a limit moves, change the row next to it as well.
const std::vector<PlaceCase> kPlaces = {
    {"Delphi 3", kDelphi3, "\\Library|SearchPath", "", "", ""},
    {"C++Builder 3", kCpp3, "\\Library|Search Path", "", "", ""},
    {"Delphi 7", kDelphi7, "\\Library|Search Path", "", "", "\\Library|Browsing Path"},
    {"C++Builder 6", kCpp6, "\\Library|Search Path", "", "", "\\Library|Browsing Path"},
    {"Delphi 2005 (BDS 3)", kDelphi2005, "\\Library|SearchPath", "", "", ""},
    {"BDS 2006 (C++ kind)", kBds2006, "\\C++\\Paths|LibraryPath", "", "", "\\Library|Browsing Path"},
    {"Delphi 2009", kDelphi2009, "\\Library|Search Path", "", "", "\\Library|Browsing Path"},
    {"C++Builder 2010", kCpp2010, "\\C++\\Paths|LibraryPath", "", "", "\\Library|Browsing Path"},
    {"Delphi XE", kDelphiXE, "\\Library|Search Path", "", "", "\\Library|Browsing Path"},
    {"C++Builder XE", kCppXE, "\\C++\\Paths|LibraryPath", "", "", "\\Library|Browsing Path"},
    {"Delphi XE2", kDelphiXE2, "\\Library\\Win32|Search Path", "\\Library\\Win64|Search Path", "",
     "\\Library|Browsing Path"},
    {"C++Builder XE2", kCppXE2, "\\C++\\Paths\\Win32|LibraryPath", "\\C++\\Paths\\Win64|LibraryPath",
     "\\C++\\Paths\\Win64|IncludePath", "\\Library|Browsing Path"},
    {"C++Builder 10.2", kCpp102, "\\C++\\Paths\\Win32|LibraryPath", "\\C++\\Paths\\Win64|LibraryPath",
     "\\C++\\Paths\\Win64|IncludePath", "\\Library|Browsing Path"},
    {"C++Builder 10.3", kCpp103, "\\C++\\Paths\\Win32|LibraryPath_Clang32", "\\C++\\Paths\\Win64|LibraryPath",
     "\\C++\\Paths\\Win64|IncludePath", "\\Library|Browsing Path"},
    {"Delphi 12", kDelphi12, "\\Library\\Win32|Search Path", "\\Library\\Win64|Search Path", "",
     "\\Library|Browsing Path"},
};

TEST_F(IdePaths, EachKindAndVersionReadsItsOwnPlaces) {
    for (const PlaceCase& c : kPlaces) {
        // A new world for each row keeps the places seeded for one IDE from being read by the
        // next.
        testing::FakePlatform world;
        // The object comes before the seeding because SeedPlaces needs its RegKey. The test
        // therefore also requires the getters to read the registry when called, not to keep what
        // they saw at construction.
        const TComponentInstall ide(world.Platform(), state, c.ide.language, c.ide.code, c.ide.text, c.ide.given);
        SeedPlaces(world, ide);
        // With the self-naming seed, Delphi XE2 must return "\Library\Win32|Search Path" here and
        // the Win64 counterpart on the next line.
        EXPECT_EQ(ide.GetLibraryPath(), c.lib32) << c.what;
        EXPECT_EQ(ide.GetLibraryPath64(), c.lib64) << c.what;
        EXPECT_EQ(ide.GetIncludePath64(), c.include64) << c.what;
        EXPECT_EQ(ide.GetBrowsingPath(), c.browsing) << c.what;
    }
}

// Writes through all three setters and then compares all 36 places, so a stray write fails as
// surely as a missing one.
TEST_F(IdePaths, EachKindAndVersionWritesOnlyItsOwnPlaces) {
    for (const PlaceCase& c : kPlaces) {
        testing::FakePlatform world;
        const TComponentInstall ide(world.Platform(), state, c.ide.language, c.ide.code, c.ide.text, c.ide.given);
        SeedPlaces(world, ide);
        // Both lists are passed whatever the IDE. For Delphi 7, which has no 64-bit place, "new64"
        // must vanish without landing anywhere.
        ide.SetLibraryPath(world.Platform(), "new32", "new64");
        ide.SetIncludePath64("newInclude");
        ide.SetBrowsingPath("newBrowsing");
        for (const char* key : kPathKeys) {
            for (const char* name : kPathNames) {
                const std::string place = std::string(key) + "|" + name;
                // A place keeps its seeded text unless the row names it. An empty entry in the row
                // can never match, because a place always contains "|". For Delphi XE2 three
                // places change, to "new32", "new64" and "newBrowsing", and the other 33 must
                // still hold their own names.
                std::string expected = place;
                if (place == c.lib32) expected = "new32";
                if (place == c.lib64) expected = "new64";
                if (place == c.include64) expected = "newInclude";
                if (place == c.browsing) expected = "newBrowsing";
                EXPECT_EQ(world.Registry().GetString(RootKey::CurrentUser, ide.RegKey + key, name), expected)
                    << c.what << ": " << place;
            }
        }
    }
}

TEST_F(IdePaths, EmptyListsAndMissingKeys) {
    // Delphi XE7: an empty Win32 list is written, an empty Win64 list is not.
    const TComponentInstall xe7 = Make(kDelphiXE7);
    // The seeding creates the keys, which the setters need, and gives the values a known old text,
    // so a skipped write can be told from an empty one.
    SeedEveryPlace(xe7);
    xe7.SetLibraryPath(fake.Platform(), "", "");
    EXPECT_TRUE(HasValue(xe7, "\\Library\\Win32", "Search Path"));
    EXPECT_EQ(Value(xe7, "\\Library\\Win32", "Search Path"), "");
    // The seeded text must survive: an empty 64-bit list means "leave it alone", whereas the empty
    // 32-bit list above replaced the old value.
    EXPECT_EQ(Value(xe7, "\\Library\\Win64", "Search Path"), "\\Library\\Win64|Search Path");
    xe7.SetBrowsingPath("");
    EXPECT_TRUE(HasValue(xe7, "\\Library", "Browsing Path"));
    EXPECT_EQ(Value(xe7, "\\Library", "Browsing Path"), "");
    // The stored text has no terminating zero.
    EXPECT_EQ(fake.Registry().GetValue(RootKey::CurrentUser, xe7.RegKey + "\\Library", "Browsing Path")->data, "");

    // C++Builder 10.3: an empty include path is not written.
    const TComponentInstall cpp = Make(kCpp103);
    SeedEveryPlace(cpp);
    cpp.SetIncludePath64("");
    EXPECT_EQ(Value(cpp, "\\C++\\Paths\\Win64", "IncludePath"), "\\C++\\Paths\\Win64|IncludePath");

    // An IDE that has never been started has none of the keys: nothing is created.
    testing::FakePlatform world;
    // The world is not seeded, so the setters find no key below RegKey to write into.
    const TComponentInstall fresh(world.Platform(), state, "Delphi", 15, "Delphi XE7", true);
    fresh.SetLibraryPath(world.Platform(), "a", "b");
    fresh.SetBrowsingPath("c");
    // RegKey itself is checked, not just its subkeys, so even an empty parent key left behind
    // would fail the test.
    EXPECT_FALSE(world.Registry().HasKey(RootKey::CurrentUser, fresh.RegKey));
    EXPECT_EQ(fresh.GetLibraryPath(), "");
}

// ------------------------------------------------------------ EnvOptions.proj

struct EnvCase {
    // Each case puts one file in place, sets both library paths and compares the whole file with
    // the expected text.
    const char* what;
    Ide ide;
    const char* folder;  // below APPDATA
    // Chooses between the two sample layouts, Rad2009File and RadStudioFile. The labels in
    // expected belong to the chosen one: "W32" and "C32" to the first, "D:Win32" and "C:Win64" to
    // the second.
    bool rad2009Layout;
    testing::Insertions expected;  // empty: the file stays as it was
};

TEST_F(IdePaths, EnvOptionsOfEachKindAndVersion) {
    // The separator belongs to the inserted text, because the folder goes behind entries that the
    // list already holds.
    const std::string w32 = ";C:\\Orvik\\Lib";
    const std::string w64 = ";C:\\Orvik\\Lib\\Win64";
    // Delphi 7 shares its number with the BDS\7.0 folder of 2010, so a file there must stay
    // untouched. At XE the 32-bit list goes into the groups of other platforms too; for C++Builder
    // the Win64 group then also gets the 64-bit list, which makes
    // ";C:\Orvik\Lib;C:\Orvik\Lib\Win64". From XE2 on, the two lists are kept apart.
    const std::vector<EnvCase> cases = {
        {"Delphi 7 has no EnvOptions.proj (2010's is not its own)", kDelphi7, "CodeGear\\BDS\\7.0", true, {}},
        {"C++Builder 6 neither", kCpp6, "CodeGear\\BDS\\6.0", true, {}},
        {"Delphi 2007 keeps none", kDelphi2007, "Borland\\BDS\\5.0", true, {}},
        {"Delphi 2009", kDelphi2009, "CodeGear\\BDS\\6.0", true, {{"W32", w32}}},
        {"C++Builder 2010", kCpp2010, "CodeGear\\BDS\\7.0", true, {{"C32", w32}}},
        {"Delphi XE: every occurrence",
         kDelphiXE,
         "Embarcadero\\BDS\\8.0",
         false,
         {{"D:Win32", w32},
          {"D:Win64", w32},
          {"D:Win64x", w32},
          {"D:Android", w32},
          {"D:OSX64", w32},
          {"D:Linux64", w32},
          {"D:iOSDevice64", w32}}},
        {"C++Builder XE: every occurrence, then the Win64 groups",
         kCppXE,
         "Embarcadero\\BDS\\8.0",
         false,
         {{"C:Win32", w32}, {"C:Win64", w32 + w64}, {"C:Win64x", w32}, {"C:OSX64", w32}}},
        {"Delphi XE7: Win32 and Win64 groups",
         kDelphiXE7,
         "Embarcadero\\BDS\\15.0",
         false,
         {{"D:Win32", w32}, {"D:Win64", w64}}},
        {"C++Builder XE2: the Win32 list stays out of the Win64 groups",
         kCppXE2,
         "Embarcadero\\BDS\\9.0",
         false,
         {{"C:Win32", w32}, {"C:Win64", w64}}},
        {"C++Builder 10.3", kCpp103, "Embarcadero\\BDS\\20.0", false, {{"C:Win32", w32}, {"C:Win64", w64}}},
    };
    for (const EnvCase& c : cases) {
        testing::FakePlatform world;
        // The path of EnvOptions.proj starts at this folder, and the fixture's SetUp does not
        // touch this world.
        world.Shell().environment["APPDATA"] = appData;
        const std::string file = appData + "\\" + c.folder + "\\EnvOptions.proj";
        const std::string original = c.rad2009Layout ? Rad2009File({}) : RadStudioFile({});
        world.Files().AddFile(file, original);
        const TComponentInstall ide(world.Platform(), state, c.ide.language, c.ide.code, c.ide.text, c.ide.given);
        const std::string win32 = ide.GetLibraryPath();
        // No registry values are seeded in this world, so the change in the file must not depend
        // on the registry write finding its key.
        ide.SetLibraryPath(world.Platform(), "C:\\Orvik\\Lib", "C:\\Orvik\\Lib\\Win64");
        const std::string expected = c.expected.empty() ? original
                                     : c.rad2009Layout  ? Rad2009File(c.expected)
                                                        : RadStudioFile(c.expected);
        EXPECT_EQ(*world.Files().Content(file), expected) << c.what;
    }
}

TEST_F(IdePaths, EnvOptionsFolderFollowsTheRegistryVendor) {
    // The vendor has to be set before Make, since the object takes its RegKey from it. The file's
    // folder has to follow the same name.
    state.RegistryVendor = "Quillon";
    const std::string own = appData + "\\Quillon\\BDS\\15.0\\EnvOptions.proj";
    const std::string other = appData + "\\Embarcadero\\BDS\\15.0\\EnvOptions.proj";
    fake.Files().AddFile(own, RadStudioFile({}));
    fake.Files().AddFile(other, RadStudioFile({}));
    const TComponentInstall ide = Make(kDelphiXE7);
    EXPECT_EQ(ide.RegKey, "SOFTWARE\\Quillon\\BDS\\15.0");
    // With an empty Win64 list just the "D:Win32" group gets an entry; "D:Win64" stays as it was.
    ide.SetLibraryPath(fake.Platform(), "C:\\L", "");
    EXPECT_EQ(*fake.Files().Content(own), RadStudioFile({{"D:Win32", ";C:\\L"}}));
    // The file under the usual vendor folder exists as well, so this would catch an edit that went
    // to the default place or to both.
    EXPECT_EQ(*fake.Files().Content(other), RadStudioFile({}));
}

// The path registration's cycle: read, add the folder, write; later write the
// lists without it. The registry and EnvOptions.proj come back byte for byte,
// however often it runs, and writing the same lists again saves nothing.
TEST_F(IdePaths, InstallAndRemovalCyclesLeaveNoTrace) {
    // Names the registry places outright instead of taking them from kPlaces, because the test
    // seeds real lists there and not place names.
    struct CycleCase {
        const char* what;
        Ide ide;
        std::string win32Key;
        std::string win32Name;
        std::string win64Key;
        std::string win64Name;
        std::string own32;  // the IDE's own entries in the registry
        std::string own64;
        // What the file must hold beyond its original content while the folder is registered.
        testing::Insertions installed;
    };
    const std::string lib = "C:\\Orvik\\Lib";
    // The lists contain macros such as $(BDSLIB) and $(Platform). They must come back as written,
    // so no step of the cycle may store them expanded.
    const std::vector<CycleCase> cases = {
        {"Delphi XE7",
         kDelphiXE7,
         "\\Library\\Win32",
         "Search Path",
         "\\Library\\Win64",
         "Search Path",
         "$(BDSLIB)\\$(Platform)\\release;$(BDSUSERDIR)\\Imports",
         "$(BDSLIB)\\$(Platform)\\release",
         {{"D:Win32", ";" + lib}, {"D:Win64", ";" + lib + "\\Win64"}}},
        {"C++Builder 10.3",
         kCpp103,
         "\\C++\\Paths\\Win32",
         "LibraryPath_Clang32",
         "\\C++\\Paths\\Win64",
         "LibraryPath",
         "$(BDSLIB)\\$(Platform)\\release",
         "$(BDSLIB)\\$(Platform)\\release",
         {{"C:Win32", ";" + lib}, {"C:Win64", ";" + lib + "\\Win64"}}},
    };
    for (const CycleCase& c : cases) {
        testing::FakePlatform world;
        world.Shell().environment["APPDATA"] = appData;
        const TComponentInstall ide(world.Platform(), state, c.ide.language, c.ide.code, c.ide.text, c.ide.given);
        const std::string file = appData + "\\Embarcadero\\BDS\\" + ide.VersionKey + "\\EnvOptions.proj";
        // The elements also hold entries the user typed in the IDE; those stay.
        const std::string original = "\xEF\xBB\xBF" + RadStudioFile({});
        // The text starts with the UTF-8 byte order mark. The comparisons below include these
        // three bytes, so a save has to keep them.
        world.Files().AddFile(file, original);
        // Seeding the lists also creates their keys. Without them SetLibraryPath would write
        // nothing to the registry and the getters would return empty strings.
        world.Registry().SetString(RootKey::CurrentUser, ide.RegKey + c.win32Key, c.win32Name, c.own32);
        world.Registry().SetString(RootKey::CurrentUser, ide.RegKey + c.win64Key, c.win64Name, c.own64);

        // One round could hide a leftover such as a doubled separator; the later rounds start from
        // what the earlier one left and would add to it.
        for (int cycle = 1; cycle <= 3; ++cycle) {
            const std::string what = std::string(c.what) + ", cycle " + std::to_string(cycle);
            // Built from what the registry holds now, as a registration would do. For Delphi XE7
            // this gives "$(BDSLIB)\$(Platform)\release;$(BDSUSERDIR)\Imports;C:\Orvik\Lib".
            const std::string with32 = ide.GetLibraryPath() + ";" + lib;
            const std::string with64 = ide.GetLibraryPath64() + ";" + lib + "\\Win64";
            ide.SetLibraryPath(world.Platform(), with32, with64);
            EXPECT_EQ(*world.Files().Content(file), "\xEF\xBB\xBF" + RadStudioFile(c.installed)) << what;
            EXPECT_EQ(ide.GetLibraryPath(), with32) << what;

            world.Faults().Clear();
            // Logging covers just the repeated call with identical lists. A "ReplaceFile" entry
            // would mean that the file was saved again although nothing had changed.
            world.Faults().RecordLog(true);
            ide.SetLibraryPath(world.Platform(), with32, with64);
            for (const std::string& op : world.Faults().Log()) EXPECT_NE(op, "ReplaceFile") << what;
            world.Faults().RecordLog(false);

            // The removal writes the lists without the folder.
            ide.SetLibraryPath(world.Platform(), c.own32, c.own64);
            // The call got lists without the folder but no word on which entry to drop. The file
            // must still lose exactly the added entries and keep its others, down to the byte
            // order mark.
            EXPECT_EQ(*world.Files().Content(file), original) << what;
            EXPECT_EQ(ide.GetLibraryPath(), c.own32) << what;
            EXPECT_EQ(ide.GetLibraryPath64(), c.own64) << what;
        }
    }
}

}  // namespace
}  // namespace orvik
