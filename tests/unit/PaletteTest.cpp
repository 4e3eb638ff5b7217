// Palette entries and the placement of the palette page (no key is ever rebuilt).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/Text.h"
#include "ide/Palette.h"
#include "support/FakePlatform.h"

namespace orvik {
namespace {

using platform::RootKey;

// From version 6 on, an entry carries its unit in front of the class; version 5 gets the bare
// class.
TEST(PaletteEntries, UnitPrefixesFromVersion6) {
    struct Case {
        int version;
        const char* className;
        const char* entry;
    };
    // The unit depends on the whole class name, compared without regard to case: TQUARRYDATASET
    // gives QuarryData, but TQuarryDataSetEx only starts like it and falls back to Quarry. The
    // class keeps the caller's spelling in the entry. A name that already has a unit, or does not
    // start with TQuarry (TStringGrid, TQuarr), comes back unchanged.
    const Case cases[] = {
        {15, "TQuarryAlpha", "Quarry.TQuarryAlpha"},
        {6, "tquarryalpha", "Quarry.tquarryalpha"},
        {5, "TQuarryAlpha", "TQuarryAlpha"},
        {15, "TQuarryNavigator", "QuarryNavigator.TQuarryNavigator"},
        {15, "TQUARRYDATASET", "QuarryData.TQUARRYDATASET"},
        {15, "TQuarryDataSetEx", "Quarry.TQuarryDataSetEx"},
        {15, "TQuarryNavigatorBar", "Quarry.TQuarryNavigatorBar"},
        {15, "Grids.TQuarryGrid", "Grids.TQuarryGrid"},
        {15, "TStringGrid", "TStringGrid"},
        {15, "TQuarr", "TQuarr"},
    };
    for (const Case& c : cases) EXPECT_EQ(PaletteEntryFor(c.version, c.className), c.entry) << c.className;
}

// A plain substring search would fail the first row, where the entry sought is only the beginning
// of a longer class name. Case and the blanks around an entry do not count, but the unit does:
// TQuarryAlpha is not found in a list that holds Quarry.TQuarryAlpha. An empty entry is never
// held, even by ";;".
TEST(PaletteEntries, PresenceIsAWholeEntry) {
    struct Case {
        const char* list;
        const char* entry;
        bool holds;
    };
    const Case cases[] = {
        {"Quarry.TQuarryConnectionPool;", "Quarry.TQuarryConnection", false},
        {"Quarry.TQuarryConnectionPool;Quarry.TQuarryConnection;", "Quarry.TQuarryConnection", true},
        {"quarry.tquarryconnection", "Quarry.TQuarryConnection", true},
        {"Std.TA; Quarry.TQuarryAlpha ;Std.TB", "Quarry.TQuarryAlpha", true},
        {"Quarry.TQuarryAlpha;", "TQuarryAlpha", false},
        {"", "Quarry.TQuarryAlpha", false},
        {";;", "", false},
    };
    for (const Case& c : cases) EXPECT_EQ(PaletteListHolds(c.list, c.entry), c.holds) << c.list << " / " << c.entry;
}

// The narrow spelling is for seeding and inspecting the fake's store. It must name the same key as
// the wide one below, or the tests would seed one key and move values in another.
const char kPalette[] = "SOFTWARE\\Embarcadero\\BDS\\15.0\\Palette";
// The same key as the wide view takes it (the palette is moved through that view).
const wchar_t kPaletteWide[] = L"SOFTWARE\\Embarcadero\\BDS\\15.0\\Palette";

class PalettePlacement : public ::testing::Test {
public:
    testing::FakePlatform fake;
    // Bound to a part of the fake, so it has to be declared after it: members are initialised in
    // the order of their declaration.
    platform::RegistryW& registry = fake.Platform().registryW;

    // The order of the names becomes the order of the values. Each text is made from its own name
    // ("Win32" holds "Win32.TX;"), so a text that ends up under another name is noticed.
    void Seed(const std::vector<std::string>& names) {
        for (const std::string& name : names)
            fake.Registry().SetString(RootKey::CurrentUser, kPalette, name, name + ".TX;");
    }
    std::vector<std::string> Order() { return fake.Registry().ValueNames(RootKey::CurrentUser, kPalette); }
    std::string Dump() { return fake.Registry().Export(RootKey::CurrentUser, kPalette); }
    // The tests that use this turn on RecordLog before the move, since they check that an
    // operation is absent.
    bool Called(const std::string& operation) {
        for (const std::string& op : fake.Faults().Log())
            if (op == operation) return true;
        return false;
    }
    // Whether the operation was called on the subject (a key's path).
    bool CalledOn(const std::string& operation, const std::string& subject) {
        const auto& ops = fake.Faults().Log();
        const auto& subjects = fake.Faults().Subjects();
        // Operation i belongs to subject i, so both lists are walked with one index, bounded by
        // the shorter one.
        for (size_t i = 0; i < ops.size() && i < subjects.size(); ++i)
            if (ops[i] == operation && SameTextAscii(subjects[i], subject)) return true;
        return false;
    }
};

// The page ends up directly behind the anchor and the other values keep their order among
// themselves. Page and anchor are found whatever their case: asking for "quarry" moves the value
// "Quarry", which keeps its stored spelling.
TEST_F(PalettePlacement, PageMovesBehindDataControls) {
    struct Case {
        std::vector<std::string> before;
        const char* page;
        std::vector<std::string> after;
    };
    const std::vector<Case> cases = {
        {{"Standard", "Data Controls", "Win32", "Quarry"}, "Quarry", {"Standard", "Data Controls", "Quarry", "Win32"}},
        {{"Quarry", "Standard", "Data Controls", "Win32"}, "quarry", {"Standard", "Data Controls", "Quarry", "Win32"}},
        {{"Standard", "DATA CONTROLS", "Quarry"}, "Quarry", {"Standard", "DATA CONTROLS", "Quarry"}},
        {{"Data Controls", "Quarry"}, "Quarry", {"Data Controls", "Quarry"}},
        {{"Quarry", "Data Controls"}, "Quarry", {"Data Controls", "Quarry"}},
    };
    for (const Case& c : cases) {
        // Each row starts from an empty key, so neither names nor their order carry over from the
        // row before.
        fake.Registry().DeleteTree(RootKey::CurrentUser, kPalette);
        Seed(c.before);
        EXPECT_TRUE(PlacePaletteValue(registry, kPaletteWide, c.page));
        EXPECT_EQ(Order(), c.after) << c.page;
        for (const std::string& name : c.after)
            EXPECT_EQ(fake.Registry().GetString(RootKey::CurrentUser, kPalette, name), name + ".TX;");
    }
}

TEST_F(PalettePlacement, ValuesKeepTypeAndBytesAndTheKeyStays) {
    // The loop stops once the text has reached 9000 characters, so the page being moved is far
    // longer than an ordinary one and a cut-off copy would show.
    const std::string longList = [] {
        std::string text;
        for (int i = 0; text.size() < 9000; ++i) text += "Quarry.TQuarryComponent" + std::to_string(i) + ";";
        return text;
    }();
    auto& store = fake.Registry();
    store.SetString(RootKey::CurrentUser, kPalette, "Standard", "Std.TA;");
    // The explicit length is needed because the data has a zero inside; built from the literal
    // alone, the string would end after its first byte.
    store.SetValue(RootKey::CurrentUser, kPalette, "Binary", platform::kRegBinary, std::string("\x01\x00\xFF", 3));
    store.SetString(RootKey::CurrentUser, kPalette, "Data Controls", "DB.TDBGrid;");
    store.SetValue(RootKey::CurrentUser, kPalette, "Dword", platform::kRegDword, std::string("\x07\x00\x00\x00", 4));
    store.SetValue(RootKey::CurrentUser, kPalette, "Zero inside", platform::kRegSz,
                   std::string("A\0\0\0B\0", 6));  // UTF-16: "A", a zero, "B"
    store.SetString(RootKey::CurrentUser, kPalette, "Quarry", longList);
    // The bytes are "%X%" in UTF-16 without a closing zero. They must come back as they are,
    // neither expanded nor terminated.
    store.SetValue(RootKey::CurrentUser, kPalette, "Expand", platform::kRegExpandSz, std::string("%\0X\0%\0", 6));
    std::vector<platform::RegValue> before;
    const std::vector<std::string> names = Order();
    for (const std::string& name : names) before.push_back(*store.GetValue(RootKey::CurrentUser, kPalette, name));

    fake.Faults().RecordLog(true);
    EXPECT_TRUE(PlacePaletteValue(registry, kPaletteWide, "Quarry"));
    // The palette key itself is never deleted or made again; the pages in
    // flight are saved in a key of their own, which goes when the move is done.
    EXPECT_FALSE(CalledOn("RegDeleteKey", kPalette));
    // CalledOn compares the whole path, so making the key for the saved pages below the palette
    // does not count here.
    EXPECT_FALSE(CalledOn("RegCreateKey", kPalette));
    EXPECT_FALSE(store.HasKey(RootKey::CurrentUser, std::string(kPalette) + "\\Orvik page move"));
    // Quarry stood between "Zero inside" and "Expand". The values that followed the anchor come
    // after it now, still in their old order.
    EXPECT_EQ(Order(), (std::vector<std::string>{"Standard", "Binary", "Data Controls", "Quarry", "Dword",
                                                 "Zero inside", "Expand"}));
    for (size_t i = 0; i < names.size(); ++i) {
        const auto now = store.GetValue(RootKey::CurrentUser, kPalette, names[i]);
        ASSERT_TRUE(now.has_value()) << names[i];
        EXPECT_EQ(now->type, before[i].type) << names[i];
        EXPECT_EQ(now->data, before[i].data) << names[i];
    }
}

// Having nothing to do counts as success: the result is true in every row.
TEST_F(PalettePlacement, NothingChangesWithoutPageOrAnchor) {
    struct Case {
        const char* why;
        std::vector<std::string> values;
        const char* page;
    };
    const std::vector<Case> cases = {
        {"page missing", {"Standard", "Data Controls", "Win32"}, "Quarry"},
        {"anchor missing", {"Standard", "Win32", "Quarry"}, "Quarry"},
        {"Data Access is never moved", {"Data Access", "Data Controls", "Win32"}, "data access"},
        {"the anchor itself", {"Standard", "Data Controls", "Win32"}, "Data Controls"},
        {"fewer than two values", {"Quarry"}, "Quarry"},
        {"empty page name", {"Standard", "Data Controls", "Win32"}, ""},
        {"already in place", {"Standard", "Data Controls", "Quarry", "Win32"}, "Quarry"},
    };
    for (const Case& c : cases) {
        fake.Registry().DeleteTree(RootKey::CurrentUser, kPalette);
        Seed(c.values);
        const std::string before = Dump();
        fake.Faults().Clear();
        fake.Faults().RecordLog(true);
        EXPECT_TRUE(PlacePaletteValue(registry, kPaletteWide, c.page)) << c.why;
        EXPECT_EQ(Dump(), before) << c.why;
        // The dump alone would not show a value written again with the same content, so the calls
        // are checked too.
        EXPECT_FALSE(Called("RegSetValue")) << c.why;
        EXPECT_FALSE(Called("RegDeleteValue")) << c.why;
    }
    fake.Registry().DeleteTree(RootKey::CurrentUser, kPalette);
    EXPECT_TRUE(PlacePaletteValue(registry, kPaletteWide, "Quarry"));  // no key: nothing to do
    EXPECT_FALSE(fake.Registry().HasKey(RootKey::CurrentUser, kPalette));
}

// All values have to be read before the first one is changed. Otherwise a failure at a later value
// would leave the key half moved.
TEST_F(PalettePlacement, ValueThatCannotBeReadLeavesTheKeyUntouched) {
    Seed({"Standard", "Data Controls", "Win32", "Quarry"});
    const std::string before = Dump();
    // Four values are seeded, so each of the first four enumeration calls fails once.
    for (std::uint64_t failing = 1; failing <= 4; ++failing) {
        fake.Faults().Clear();
        std::uint64_t enumCalls = 0;
        // The counter goes up only for RegEnumValue, because && skips the increment for other
        // operations.
        fake.Faults().FailWhen(
            [&](const std::string& op, const std::string&) { return op == "RegEnumValue" && ++enumCalls == failing; });
        EXPECT_FALSE(PlacePaletteValue(registry, kPaletteWide, "Quarry")) << failing;
        EXPECT_EQ(Dump(), before) << failing;
    }
}

TEST_F(PalettePlacement, OneFailedWriteIsRetried) {
    Seed({"Standard", "Data Controls", "Win32", "Quarry"});
    bool failedOnce = false;
    fake.Faults().FailWhen([&](const std::string& op, const std::string&) {
        if (op != "RegSetValue" || failedOnce) return false;
        // Assigns and returns true in one step: the first RegSetValue fails, whichever value it is
        // for, and all later ones go through.
        return failedOnce = true;
    });
    EXPECT_TRUE(PlacePaletteValue(registry, kPaletteWide, "Quarry"));
    EXPECT_EQ(Order(), (std::vector<std::string>{"Standard", "Data Controls", "Quarry", "Win32"}));
}

// A value that cannot be deleted cannot change its place, so the move reports failure and the
// order stays as it was.
TEST_F(PalettePlacement, WritesThatKeepFailingStopTheMove) {
    Seed({"Standard", "Data Controls", "Win32", "Quarry"});
    fake.Faults().FailWhen([](const std::string& op, const std::string&) { return op == "RegDeleteValue"; });
    EXPECT_FALSE(PlacePaletteValue(registry, kPaletteWide, "Quarry"));
    EXPECT_EQ(Order(), (std::vector<std::string>{"Standard", "Data Controls", "Win32", "Quarry"}));

    fake.Faults().FailWhen([](const std::string& op, const std::string&) { return op == "RegOpenKey"; });
    // True therefore does not prove that the page stands behind the anchor; here it is still last.
    EXPECT_TRUE(PlacePaletteValue(registry, kPaletteWide, "Quarry"));  // an unreadable key is like a missing one
    EXPECT_EQ(Order(), (std::vector<std::string>{"Standard", "Data Controls", "Win32", "Quarry"}));
}

// Moves "Quarry" once to count its calls, then again in a fresh world stopped
// at each of those calls; Then(world, stop) looks at what the stop left.
template <class Then>
void StopEveryCallOfAMove(PalettePlacement& fixture, const std::vector<std::string>& names, const Then& then) {
    fixture.Seed(names);
    // Taken after the seeding, so the difference below counts the calls of the move alone.
    const std::uint64_t before = fixture.fake.Faults().Calls();
    ASSERT_TRUE(PlacePaletteValue(fixture.registry, kPaletteWide, "Quarry"));
    const std::uint64_t calls = fixture.fake.Faults().Calls() - before;
    for (std::uint64_t stop = 1; stop <= calls; ++stop) {
        SCOPED_TRACE("stopped at call " + std::to_string(stop));
        // A new world for each stop, so that what one stop left behind cannot affect the next.
        testing::FakePlatform world;
        for (const std::string& name : names)
            world.Registry().SetString(RootKey::CurrentUser, kPalette, name, name + ".TX;");
        // The stop is given as a total count of calls, so the calls already made in this world are
        // added; stop = 1 hits the first call of the move.
        world.Faults().StopAtCall(world.Faults().Calls() + stop);
        // The stop has to pass through PlacePaletteValue as an exception. If the function
        // swallowed it and carried on, this would fail.
        EXPECT_THROW(PlacePaletteValue(world.Platform().registryW, kPaletteWide, "Quarry"), testing::SimulatedStop);
        then(world);
    }
}

// Two pages stand between the anchor and Quarry, so the stops also fall between the moves of
// different values.
const std::vector<std::string> kMovedNames = {"Standard", "Data Controls", "Win32", "Additional", "Quarry"};

// A stop anywhere in the move costs at most the one value in flight, never the key.
TEST_F(PalettePlacement, StopInTheMiddleLosesAtMostTheValueInFlight) {
    StopEveryCallOfAMove(*this, kMovedNames, [](testing::FakePlatform& world) {
        ASSERT_TRUE(world.Registry().HasKey(RootKey::CurrentUser, kPalette));
        int missing = 0;
        for (const std::string& name : kMovedNames) {
            // A page may be missing as a whole, but one that is there must have its full text.
            if (!world.Registry().HasValue(RootKey::CurrentUser, kPalette, name))
                ++missing;
            else
                EXPECT_EQ(world.Registry().GetString(RootKey::CurrentUser, kPalette, name), name + ".TX;");
        }
        EXPECT_LE(missing, 1);
    });
}

// A move stopped anywhere loses no page: the next run puts every page back
// with its text, and leaves no saved copy behind.
TEST_F(PalettePlacement, AMoveStoppedAnywhereIsPutRightByTheNextRun) {
    StopEveryCallOfAMove(*this, kMovedNames, [](testing::FakePlatform& world) {
        // Lifts the stop, so that the repair can run to its end as a new run would.
        world.Faults().Clear();
        // This must succeed after every stop, including one that came before anything was changed.
        EXPECT_TRUE(RepairPaletteMove(world.Platform().registryW, kPaletteWide));
        for (const std::string& name : kMovedNames)
            EXPECT_EQ(world.Registry().GetString(RootKey::CurrentUser, kPalette, name), name + ".TX;") << name;
        // The names were checked above; the count rules out additional values left in the palette.
        // The order is not checked here.
        EXPECT_EQ(world.Registry().ValueNames(RootKey::CurrentUser, kPalette).size(), kMovedNames.size());
        EXPECT_FALSE(world.Registry().HasKey(RootKey::CurrentUser, std::string(kPalette) + "\\Orvik page move"));
    });
}

}  // namespace
}  // namespace orvik
