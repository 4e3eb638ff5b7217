// Known Packages and palette registration through the IDE model: what is
// written where, and results that tell whether it was written.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/SetupState.h"
#include "ide/LibraryInstall.h"
#include "support/FakePlatform.h"

namespace orvik {
namespace {

using platform::RootKey;

// Drives Known Packages and palette registration through TComponentInstall on a fake platform,
// then reads the fake registry back to see what was really written. gtest builds a new fixture for
// each test, so a test starts with its own fake and has to seed the keys it needs. The tests take
// the key path from the object's RegKey, and they check return values together with registry
// content, including when a write is made to fail.
class PaletteRegistration : public ::testing::Test {
protected:
    testing::FakePlatform fake;
    SetupState state;

    // The object gets the fixture's own platform, so its writes can be read back through
    // fake.Registry().
    TComponentInstall Make(int bdsVersion) {
        return TComponentInstall(fake.Platform(), state, "Delphi", bdsVersion, "Delphi", true);
    }
    TComponentInstall MakeDelphi(int version) {
        return TComponentInstall(fake.Platform(), state, "Delphi", version, "", false);
    }
};

TEST_F(PaletteRegistration, RegisterPackageWritesIntoKnownPackages) {
    const TComponentInstall ide = Make(15);
    const std::string key = ide.RegKey + "\\Known Packages";
    // The IDE has not been started yet: no key, nothing created, and the result says so.
    EXPECT_FALSE(ide.RegisterPackage("$(BDS)\\bin\\OrvikD.bpl", "Orvik Components"));
    EXPECT_FALSE(fake.Registry().HasKey(RootKey::CurrentUser, key));

    // Seeding one value brings the key into being, which is all that separates the refused call
    // above from the accepted one below.
    fake.Registry().SetString(RootKey::CurrentUser, key, "$(BDS)\\bin\\dclstd.bpl", "Standard Components");
    EXPECT_TRUE(ide.RegisterPackage("$(BDS)\\bin\\OrvikD.bpl", "Orvik Components"));
    // The package path is the name of the value and the description is its data.
    const auto stored = fake.Registry().GetValue(RootKey::CurrentUser, key, "$(BDS)\\bin\\OrvikD.bpl");
    ASSERT_TRUE(stored.has_value());
    EXPECT_EQ(stored->type, platform::kRegSz);
    EXPECT_EQ(fake.Registry().GetString(RootKey::CurrentUser, key, "$(BDS)\\bin\\OrvikD.bpl"), "Orvik Components");
    // 16 characters at two bytes each make 32 bytes; a stored terminator would make 34.
    EXPECT_EQ(stored->data.size(), std::string("Orvik Components").size() * 2);  // UTF-16, no terminating zero

    // Registering the same path again replaces the description and still counts as success.
    EXPECT_TRUE(ide.RegisterPackage("$(BDS)\\bin\\OrvikD.bpl", "Orvik Components 2"));
    EXPECT_EQ(fake.Registry().GetString(RootKey::CurrentUser, key, "$(BDS)\\bin\\OrvikD.bpl"), "Orvik Components 2");

    // An empty path is reported as success but must write nothing, so the whole key is compared
    // rather than one value.
    const std::string before = fake.Registry().Export(RootKey::CurrentUser, key);
    EXPECT_TRUE(ide.RegisterPackage("", "nothing"));
    EXPECT_EQ(fake.Registry().Export(RootKey::CurrentUser, key), before);

    // The key exists by now, so the false result can come only from the refused write.
    fake.Faults().FailWhen([](const std::string& op, const std::string&) { return op == "RegSetValue"; });
    EXPECT_FALSE(ide.RegisterPackage("$(BDS)\\bin\\Other.bpl", "x"));
}

TEST_F(PaletteRegistration, AddToPaletteAppendsWholeEntries) {
    struct Case {
        const char* why;
        int version;
        const char* page;  // nullptr: the page has no value yet
        const char* className;
        const char* after;
    };
    const Case cases[] = {
        {"unit prefix from version 6", 15, "", "TQuarryAlpha", "Quarry.TQuarryAlpha;"},
        {"no prefix before version 6", 5, "", "TQuarryAlpha", "TQuarryAlpha;"},
        {"a new page value", 15, nullptr, "TQuarryNavigator", "QuarryNavigator.TQuarryNavigator;"},
        {"separator added first", 15, "Std.TA;Std.TB", "TQuarryDataSet", "Std.TA;Std.TB;QuarryData.TQuarryDataSet;"},
        {"qualified class kept", 15, "Std.TA;", "Grids.TQuarryGrid", "Std.TA;Grids.TQuarryGrid;"},
        {"a longer name does not hide it", 15, "Quarry.TQuarryConnectionPool;", "TQuarryConnection",
         "Quarry.TQuarryConnectionPool;Quarry.TQuarryConnection;"},
        {"present in other case: unchanged", 15, "quarry.tquarryconnection;Std.TA;", "TQuarryConnection",
         "quarry.tquarryconnection;Std.TA;"},
        {"empty class: unchanged", 15, "Std.TA;", "", "Std.TA;"},
    };
    for (const Case& c : cases) {
        // A new platform for each row keeps the page value of one row from becoming the starting
        // list of the next.
        testing::FakePlatform world;
        const TComponentInstall ide(world.Platform(), state, "Delphi", c.version, "Delphi", true);
        const std::string key = ide.RegKey + "\\Palette";
        // Without this key AddToPalette returns false, as the next test shows.
        world.Registry().CreateKey(RootKey::CurrentUser, key);
        // A null page leaves the value absent, which is a different start from a value holding an
        // empty string.
        if (c.page) world.Registry().SetString(RootKey::CurrentUser, key, "Quarry", c.page);
        // Rows that expect no change want true as well: an entry already present and an empty
        // class name are not failures.
        EXPECT_TRUE(ide.AddToPalette("Quarry", c.className)) << c.why;
        EXPECT_EQ(world.Registry().GetString(RootKey::CurrentUser, key, "Quarry"), c.after) << c.why;
    }
}

TEST_F(PaletteRegistration, AddToPaletteTellsWhenNothingWasWritten) {
    const TComponentInstall ide = Make(15);
    EXPECT_FALSE(ide.AddToPalette("Quarry", "TQuarryAlpha"));  // no "Palette" key before the IDE's first start
    EXPECT_FALSE(fake.Registry().HasKey(RootKey::CurrentUser, ide.RegKey + "\\Palette"));

    fake.Registry().CreateKey(RootKey::CurrentUser, ide.RegKey + "\\Palette");
    // With the key in place, only the failing write is left to explain the false result.
    fake.Faults().FailWhen([](const std::string& op, const std::string&) { return op == "RegSetValue"; });
    EXPECT_FALSE(ide.AddToPalette("Quarry", "TQuarryAlpha"));
    // The fault has to go first, or the empty page name would not be what makes the next call
    // fail.
    fake.Faults().Clear();
    EXPECT_FALSE(ide.AddToPalette("", "TQuarryAlpha"));  // no page to put it on
    // Neither the failed write nor the empty page name may leave a value behind.
    EXPECT_TRUE(fake.Registry().ValueNames(RootKey::CurrentUser, ide.RegKey + "\\Palette").empty());
}

TEST_F(PaletteRegistration, PlacePalettePageUsesTheIdesPaletteKey) {
    const TComponentInstall ide = MakeDelphi(7);
    const std::string key = ide.RegKey + "\\Palette";
    // Values are listed in the order they were first written, so the page starts out last.
    for (const char* page : {"Standard", "Data Controls", "Win32", "Quarry"})
        fake.Registry().SetString(RootKey::CurrentUser, key, page, std::string(page) + ".T;");
    // The call's effect is judged by the order of the values: the page moves from fourth to third
    // place, in front of "Win32".
    ide.PlacePalettePage("Quarry");
    EXPECT_EQ(fake.Registry().ValueNames(RootKey::CurrentUser, key),
              (std::vector<std::string>{"Standard", "Data Controls", "Quarry", "Win32"}));
    EXPECT_EQ(fake.Registry().GetString(RootKey::CurrentUser, key, "Quarry"), "Quarry.T;");
}

}  // namespace
}  // namespace orvik
