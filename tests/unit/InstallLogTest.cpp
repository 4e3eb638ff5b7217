// The install log and the remembered choices: where they live, how entries are
// numbered and written, and how the log is read back for a removal.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/Text.h"
#include "settings/EasyRegistry.h"
#include "steps/InstallLog.h"
#include "support/FakePlatform.h"

namespace orvik {
namespace {

using platform::RootKey;
using testing::FakePlatform;
using Strings = std::vector<std::string>;

// Exercises InstallLog on a fake platform: entries go in through the log, and the results are
// checked mostly by looking straight into the fake registry store, so a writing error cannot be
// hidden by a matching reading error. Numbering comes from the counters in SetupState, while the
// place written to depends on the section currently set in the shared TRegistry, so the tests mix
// entries, choices and a second log to show that calls do not disturb each other. The later tests
// read the log back after gaps, a stopped run, wrong counts and foreign values, where the values
// present decide the result and the counters do not.
class InstallLogTest : public ::testing::Test {
protected:
    // The log is built before the company and product names are set, so these tests rely on the
    // key path being put together when it is used, not when the log is constructed.
    InstallLogTest() : registry(fake.Platform()), log(registry, state, fake.Platform().files, "DelphiDelphi XE7") {
        registry.SetCompanyName("Marrowind");
        registry.SetProductName("Orvik\\Install");
    }
    static constexpr const char* kChoices = "software\\Marrowind\\Orvik\\Install\\DelphiDelphi XE7";
    // The log key lies below the choices key, so deleting the choices tree takes the log with it,
    // while clearing the log must not reach upwards.
    static constexpr const char* kLog = "software\\Marrowind\\Orvik\\Install\\DelphiDelphi XE7\\Log";
    testing::FakeRegistryStore& store() { return fake.Registry(); }
    Strings LogNames() { return store().ValueNames(RootKey::CurrentUser, kLog); }
    std::string LogText(const std::string& name) { return store().GetString(RootKey::CurrentUser, kLog, name); }
    // Gives nullopt for a missing value, another type or a length other than four bytes, so a
    // count stored in the wrong form fails the comparison instead of passing as a number.
    std::optional<std::uint32_t> LogDword(const std::string& name) {
        auto value = store().GetValue(RootKey::CurrentUser, kLog, name);
        if (!value || value->type != platform::kRegDword || value->data.size() != 4) return std::nullopt;
        std::uint32_t result = 0;
        // Puts the bytes together lowest first, so 05 00 00 00 gives 5. The cast to unsigned char
        // keeps a byte of 0x80 or more from being sign-extended and setting the higher bytes.
        for (std::size_t i = 0; i < 4; ++i)
            result |= static_cast<std::uint32_t>(static_cast<unsigned char>(value->data[i])) << (8 * i);
        return result;
    }

    // The order of these members matters: they are constructed from top to bottom, registry takes
    // its platform from fake, and log is given both registry and state.
    FakePlatform fake;
    SetupState state;
    TRegistry registry;
    InstallLog log;
};

// ---- location

TEST(InstallLogLocation, TheLogIsASubkeyOfTheChoicesSectionBelowTheRegistrySection) {
    struct Case {
        const char* registrySection;
        const char* logKey;
    };
    // An empty product name must drop out of the path altogether, without leaving a doubled
    // backslash behind the company name.
    const Case cases[] = {
        {"Orvik\\Install", "software\\Marrowind\\Orvik\\Install\\DelphiDelphi XE7\\Log"},
        {"OrvikPro", "software\\Marrowind\\OrvikPro\\DelphiDelphi XE7\\Log"},
        {"", "software\\Marrowind\\DelphiDelphi XE7\\Log"},
    };
    for (const Case& c : cases) {
        // Each case gets its own store and counters, so the entry is File1 every time and nothing
        // from an earlier case can satisfy the check.
        FakePlatform fake;
        SetupState state;
        TRegistry registry(fake.Platform());
        registry.SetCompanyName("Marrowind");
        registry.SetProductName(c.registrySection);
        InstallLog log(registry, state, fake.Platform().files, "DelphiDelphi XE7");
        log.LogItem(LogEntry::File, "C:\\A\\x.pas");
        EXPECT_EQ(fake.Registry().GetString(RootKey::CurrentUser, c.logKey, "File1"), "C:\\A\\x.pas")
            << c.registrySection;
        // The section is relative: it holds neither the company nor the product name, and it stays
        // on the log after an entry is written.
        EXPECT_EQ(registry.Section(), "DelphiDelphi XE7\\Log");
    }
}

TEST_F(InstallLogTest, EachIdeVersionHasItsOwnLog) {
    log.LogItem(LogEntry::File, "C:\\seven.pas");
    // The second log shares the registry object and the counters with the first and differs only
    // in its section name.
    InstallLog other(registry, state, fake.Platform().files, "DelphiDelphi 7");
    EXPECT_TRUE(other.ReadLogEntries(LogEntry::File).empty());
    other.LogItem(LogEntry::File, "C:\\other.pas");
    // The other log has moved the shared registry to its own section by now, so reading has to set
    // the section again before it looks for entries.
    EXPECT_EQ(log.ReadLogEntries(LogEntry::File), Strings{"C:\\seven.pas"});
    // The number is 2 although this log holds no other file: FileCount lives in the shared state
    // and not in the log, and it stood at 1 already.
    EXPECT_EQ(
        store().GetString(RootKey::CurrentUser, "software\\Marrowind\\Orvik\\Install\\DelphiDelphi 7\\Log", "File2"),
        "C:\\other.pas");
}

// ---- writing entries

TEST_F(InstallLogTest, LogNumbersEachKindWithItsOwnCounter) {
    log.LogItem(LogEntry::File, "C:\\T\\a.pas");
    log.LogItem(LogEntry::Package, "$(BDS)\\bin\\Orvik.bpl");
    log.LogItem(LogEntry::File, "C:\\T\\b.pas");
    log.LogItem(LogEntry::Component, "TOrvikGrid");
    log.LogItem(LogEntry::Help, "Orvik.hlp");
    // The names come in the order they were written, which shows that File2 went in after Package1
    // without Package1 using up a file number.
    EXPECT_EQ(LogNames(), (Strings{"File1", "Package1", "File2", "Component1", "Help1"}));
    EXPECT_EQ(LogText("File2"), "C:\\T\\b.pas");
    EXPECT_EQ(store().GetValue(RootKey::CurrentUser, kLog, "Help1")->type, platform::kRegSz);
    EXPECT_EQ(state.FileCount, 2);
    EXPECT_EQ(state.PackageCount, 1);
    EXPECT_EQ(state.DirCount, 0);
}

// LogDir walks the path from the outside in and logs only the levels that are missing. With
// C:\Orvik present, C:\Orvik\Lib\XE7 gives two entries, Lib and then XE7. A folder that was there
// before must stay out of the log, whatever its letter case or trailing backslash, because the log
// is what a removal works from.
TEST_F(InstallLogTest, LogDirLogsEachFolderItMakesOutermostFirstAndNoneThatWasThere) {
    struct Case {
        std::vector<std::string> existing;
        const char* folder;
        Strings logged;
    };
    const Case cases[] = {
        {{"C:\\Orvik"}, "C:\\Orvik\\Lib\\XE7", {"C:\\Orvik\\Lib", "C:\\Orvik\\Lib\\XE7"}},
        {{}, "C:\\Orvik\\Units\\", {"C:\\Orvik", "C:\\Orvik\\Units"}},
        // The IDE's own folder, empty or not, is not the installation's.
        {{"C:\\IDE\\Bpl"}, "C:\\IDE\\Bpl", {}},
        {{"C:\\IDE\\Bpl"}, "c:\\ide\\bpl\\", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.folder);
        testing::FakePlatform world;
        SetupState runState;
        TRegistry settings(world.Platform());
        settings.SetCompanyName("Marrowind");
        settings.SetProductName("Orvik\\Install");
        InstallLog runLog(settings, runState, world.Platform().files, "DelphiXE7");
        for (const std::string& folder : c.existing) world.Files().AddFolder(folder);
        runLog.LogDir(c.folder);
        EXPECT_TRUE(world.Files().IsFolder(RemoveBackslash(c.folder)));
        // Reading returns the highest number first, so the expected list, written in the order of
        // creation, is turned round for the comparison.
        EXPECT_EQ(runLog.ReadLogEntries(LogEntry::Dir), Strings(c.logged.rbegin(), c.logged.rend()));
        EXPECT_EQ(runState.DirCount, static_cast<int>(c.logged.size()));
    }
}

TEST_F(InstallLogTest, GroupFoldersAndSubfoldersShareOneDirSequence) {
    // The parent exists beforehand, so that Units itself becomes Dir1 and no entry is spent on
    // C:\Orvik.
    fake.Files().AddFolder("C:\\Orvik");
    log.LogDir("C:\\Orvik\\Units");
    // An entry logged directly takes its number from the same counter as LogDir, so the two ways
    // of logging a folder can be mixed without overwriting one another.
    log.LogItem(LogEntry::Dir, "C:\\Orvik\\Units\\win32");  // met while copying
    log.LogItem(LogEntry::Dir, "C:\\Orvik\\Units\\win64");
    log.LogDir("C:\\Orvik\\Units");  // a second group with the same folder: made already
    // Becomes Dir4 and not Dir5, because the repeated Units call before it used no number. The
    // trailing backslash is not stored.
    log.LogDir("C:\\Orvik\\Source\\");
    EXPECT_EQ(LogNames(), (Strings{"Dir1", "Dir2", "Dir3", "Dir4"}));
    EXPECT_EQ(LogText("Dir1"), "C:\\Orvik\\Units");
    EXPECT_EQ(LogText("Dir4"), "C:\\Orvik\\Source");
    EXPECT_TRUE(fake.Files().IsFolder("C:\\Orvik\\Source"));
}

// A folder that cannot be made keeps its entry, and LogDir still goes on to the next level,
// without showing a message. The log may therefore name folders that do not exist.
TEST_F(InstallLogTest, LogDirLogsTheFolderEvenWhenItCannotBeCreated) {
    fake.Faults().FailWhen([](const std::string& op, const std::string&) { return op == "CreateFolder"; });
    log.LogDir("C:\\Denied\\Units");
    EXPECT_FALSE(fake.Files().Exists("C:\\Denied"));
    EXPECT_EQ(LogText("Dir1"), "C:\\Denied");
    EXPECT_EQ(LogText("Dir2"), "C:\\Denied\\Units");
    EXPECT_TRUE(fake.Ui().messages.empty());
}

TEST_F(InstallLogTest, AFolderIsLoggedBeforeItIsMade) {
    // Stopped at the call that makes a folder, the log knows that folder already.
    std::vector<size_t> loggedWhenMade;
    // The predicate serves as a probe here: it returns false, so no call fails, and it counts the
    // entries in the store at the moment each folder is made.
    fake.Faults().FailWhen([&](const std::string& op, const std::string&) {
        if (op == "CreateFolder") loggedWhenMade.push_back(LogNames().size());
        return false;
    });
    log.LogDir("C:\\Made\\Here");
    fake.Faults().Clear();
    // One entry is there when C:\Made is created and two when C:\Made\Here is. Logging after the
    // creation would give 0 and 1, and a run stopped in between would leave a folder nobody knows
    // of.
    EXPECT_EQ(loggedWhenMade, (std::vector<size_t>{1, 2}));
}

TEST_F(InstallLogTest, WriteSettingWritesIntoTheChoicesSectionAndLeavesItSet) {
    // Moves the registry to the log section first, so WriteSetting has to switch back to the
    // choices section by itself.
    log.LogItem(LogEntry::Dir, "C:\\x");
    log.WriteSetting("InstalledHelpPath", "C:\\Orvik\\Help");
    EXPECT_EQ(store().GetString(RootKey::CurrentUser, kChoices, "InstalledHelpPath"), "C:\\Orvik\\Help");
    EXPECT_EQ(store().GetValue(RootKey::CurrentUser, kChoices, "InstalledHelpPath")->type, platform::kRegSz);
    EXPECT_EQ(registry.Section(), "DelphiDelphi XE7");
    // An empty text is stored as an empty value. It does not delete the value that was there.
    log.WriteSetting("InstalledHelpPath", "");
    EXPECT_TRUE(store().HasValue(RootKey::CurrentUser, kChoices, "InstalledHelpPath"));
    EXPECT_EQ(store().GetString(RootKey::CurrentUser, kChoices, "InstalledHelpPath"), "");
}

// The number is taken before the write is tried and is not given back when both attempts fail.
// File1 thus stays missing, the next entries become File2 and File3, and the reading must pass
// over the gap.
TEST_F(InstallLogTest, AFailedEntryWriteShowsBothMessagesAndLeavesAGap) {
    // The log key cannot be opened for the first entry; it can for the next ones.
    fake.Faults().FailWhen([](const std::string& op, const std::string&) { return op == "RegCreateKey"; });
    log.LogItem(LogEntry::File, "C:\\T\\a.pas");
    fake.Faults().Clear();
    log.LogItem(LogEntry::File, "C:\\T\\b.pas");
    log.LogItem(LogEntry::File, "C:\\T\\c.pas");

    ASSERT_EQ(fake.Ui().messages.size(), 2u);
    EXPECT_EQ(fake.Ui().messages[0].text, "Open section File1 failed, retrying");
    EXPECT_EQ(fake.Ui().messages[1].text, "Open section File1 failed again");
    // Counts the numbers handed out, not the values stored: three here, with only two entries in
    // the log.
    EXPECT_EQ(state.FileCount, 3);
    EXPECT_EQ(LogNames(), (Strings{"File2", "File3"}));
    EXPECT_EQ(log.ReadLogEntries(LogEntry::File), (Strings{"C:\\T\\c.pas", "C:\\T\\b.pas"}));
}

TEST_F(InstallLogTest, EntriesOfOneSectionAreWrittenThroughOneOpenKey) {
    // This first entry opens the key. Recording starts only afterwards, so that the one necessary
    // open is not counted.
    log.LogItem(LogEntry::File, "C:\\T\\a.pas");
    fake.Faults().Clear();
    fake.Faults().RecordLog(true);
    for (int i = 0; i < 50; ++i) log.LogItem(LogEntry::File, "C:\\T\\f" + std::to_string(i) + ".pas");
    int opens = 0;
    for (const std::string& operation : fake.Faults().Log())
        if (operation == "RegCreateKey" || operation == "RegOpenKey") ++opens;
    EXPECT_EQ(opens, 0);
    // The first entry and the fifty from the loop.
    EXPECT_EQ(log.ReadLogEntries(LogEntry::File).size(), 51u);
    // Another section, and back: each is opened again, and the writes land where they belong.
    log.WriteSetting("InstalledDocPath", "C:\\Doc");
    // WriteSetting has moved to the choices key. Were that open key used again without a look at
    // the section, this entry would land among the choices.
    log.LogItem(LogEntry::File, "C:\\T\\last.pas");
    EXPECT_EQ(log.ReadLogEntries(LogEntry::File).front(), "C:\\T\\last.pas");
    EXPECT_EQ(store().GetString(RootKey::CurrentUser, "software\\Marrowind\\Orvik\\Install\\DelphiDelphi XE7",
                                "InstalledDocPath"),
              "C:\\Doc");
}

// ---- counts and choices

TEST_F(InstallLogTest, WriteCountsWritesTheFiveCountsThenSourceDir) {
    log.ResetCounters();
    log.LogDir("C:\\O");
    log.LogItem(LogEntry::File, "C:\\O\\a");
    log.LogItem(LogEntry::File, "C:\\O\\b");
    log.LogItem(LogEntry::Help, "O.hlp");
    log.WriteCounts("D:\\dist\\");
    EXPECT_EQ(LogNames(), (Strings{"Dir1", "File1", "File2", "Help1", "DirCount", "FileCount", "PackageCount",
                                   "ComponentCount", "HelpCount", "SourceDir"}));
    EXPECT_EQ(LogDword("DirCount"), 1u);
    EXPECT_EQ(LogDword("FileCount"), 2u);
    EXPECT_EQ(LogDword("PackageCount"), 0u);
    EXPECT_EQ(LogDword("ComponentCount"), 0u);
    EXPECT_EQ(LogDword("HelpCount"), 1u);
    EXPECT_EQ(LogText("SourceDir"), "D:\\dist\\");
    EXPECT_EQ(log.ReadSourceDir(), "D:\\dist\\");
}

TEST_F(InstallLogTest, ResetCountersZeroesTheFiveAndNumberingStartsAgain) {
    state.DirCount = 4;
    state.FileCount = 9;
    state.PackageCount = 1;
    state.ComponentCount = 2;
    state.HelpCount = 3;
    log.ResetCounters();
    EXPECT_EQ(state.DirCount + state.FileCount + state.PackageCount + state.ComponentCount + state.HelpCount, 0);
    // With DirCount at 4 before the reset, a counter left alone would have made this entry Dir5.
    log.LogItem(LogEntry::Dir, "C:\\again");
    EXPECT_TRUE(store().HasValue(RootKey::CurrentUser, kLog, "Dir1"));
}

TEST_F(InstallLogTest, ChoicesAreWrittenInTableOrderAndReadBack) {
    RememberedChoices choices;
    choices.palette = "Orvik";
    for (size_t i = 0; i < choices.groups.size(); ++i) {
        // Every second group is ticked, starting with the first, so Package is stored as 1 and
        // Unit as 0, and a tick written to the neighbouring group would show.
        choices.groups[i] = {i % 2 == 0, std::string("$(BDS)\\Orvik\\") + kTargetGroups[i].ChoiceName};
    }
    log.WriteChoices(choices);

    EXPECT_EQ(store().ValueNames(RootKey::CurrentUser, kChoices),
              (Strings{"SetupPalette", "SetupPackage", "SetupPackagePath", "SetupUnit", "SetupUnitPath", "SetupHeader",
                       "SetupHeaderPath", "SetupSource", "SetupSourcePath", "SetupDemo", "SetupDemoPath", "SetupHelp",
                       "SetupHelpPath", "SetupDoc", "SetupDocPath"}));
    // The length is given because the data contains zero bytes, at which a plain literal would be
    // cut off.
    EXPECT_EQ(store().GetValue(RootKey::CurrentUser, kChoices, "SetupPackage")->data, std::string("\1\0\0\0", 4));
    EXPECT_EQ(store().GetValue(RootKey::CurrentUser, kChoices, "SetupUnit")->data, std::string("\0\0\0\0", 4));
    EXPECT_EQ(store().GetString(RootKey::CurrentUser, kChoices, "SetupDemoPath"), "$(BDS)\\Orvik\\Demo");
    EXPECT_EQ(registry.Section(), "DelphiDelphi XE7");

    RememberedChoices defaults;
    // Differs from the stored palette, so a value that wrongly fell back to its default would make
    // the comparison fail.
    defaults.palette = "unused";
    EXPECT_EQ(log.ReadChoices(defaults), choices);
}

TEST_F(InstallLogTest, MissingChoicesFallBackToTheirDefaults) {
    store().SetString(RootKey::CurrentUser, kChoices, "SetupUnitPath", "D:\\Mine");
    store().SetDword(RootKey::CurrentUser, kChoices, "SetupDoc", 0);
    RememberedChoices defaults;
    for (size_t i = 0; i < defaults.groups.size(); ++i)
        defaults.groups[i].path = std::string("proposal ") + kTargetGroups[i].ChoiceName;

    const RememberedChoices read = log.ReadChoices(defaults);
    RememberedChoices expected = defaults;
    // Index 1 is the Unit group and index 6 the Doc group, in the order of kTargetGroups. The tick
    // and the path of a group fall back separately: Unit keeps its default tick beside the stored
    // path.
    expected.groups[1].path = "D:\\Mine";
    expected.groups[6].checked = false;
    EXPECT_EQ(read, expected);
    EXPECT_EQ(read.palette, "");
}

TEST_F(InstallLogTest, AChoiceOfTheWrongTypeFallsBackAloneAndTheOthersAreStillRead) {
    // Each remembered value read as the other type: only that value takes its default.
    struct Case {
        const char* name;
        bool asText;  // stored as a text where a number is read, or the other way round
    };
    const Case cases[] = {{"SetupPalette", false},
                          {"SetupPackage", true},
                          {"SetupDocPath", false},
                          {"SetupHelp", true},
                          {"SetupUnitPath", false}};
    RememberedChoices defaults;
    defaults.palette = "default page";
    for (size_t i = 0; i < defaults.groups.size(); ++i)
        defaults.groups[i] = {true, std::string("proposal ") + kTargetGroups[i].ChoiceName};
    for (const Case& c : cases) {
        // Removes the wrongly typed value of the previous case, so that only one value is wrong at
        // a time.
        store().DeleteTree(RootKey::CurrentUser, kChoices);
        RememberedChoices stored;
        stored.palette = "Orvik";
        // Ticks and paths all differ from the defaults, so it can be seen for each field whether
        // it was read or replaced.
        for (size_t i = 0; i < stored.groups.size(); ++i)
            stored.groups[i] = {false, std::string("D:\\") + kTargetGroups[i].ChoiceName};
        log.WriteChoices(stored);
        if (c.asText)
            store().SetString(RootKey::CurrentUser, kChoices, c.name, "yes");
        else
            store().SetDword(RootKey::CurrentUser, kChoices, c.name, 7);

        RememberedChoices expected = stored;
        const std::string name = c.name;
        if (name == "SetupPalette") expected.palette = defaults.palette;
        // Finds the one field that the case spoils. For SetupUnitPath the tick name is SetupUnit,
        // so the second comparison matches and only the path of that group becomes its default,
        // while its tick stays false as stored.
        for (size_t i = 0; i < kTargetGroupCount; ++i) {
            const std::string tick = std::string("Setup") + kTargetGroups[i].ChoiceName;
            if (name == tick) expected.groups[i].checked = defaults.groups[i].checked;
            if (name == tick + "Path") expected.groups[i].path = defaults.groups[i].path;
        }
        EXPECT_EQ(log.ReadChoices(defaults), expected) << c.name;
    }
}

TEST_F(InstallLogTest, ResetAndCountsCoverEveryKindOfEntry) {
    const LogEntry kinds[] = {LogEntry::Dir, LogEntry::File, LogEntry::Package, LogEntry::Component, LogEntry::Help};
    int times = 1;
    // Each kind is logged a different number of times, one to five, so two counts written under
    // each other's names cannot go unnoticed.
    for (LogEntry kind : kinds) {
        for (int i = 0; i < times; ++i) log.LogItem(kind, "entry");
        ++times;
    }
    log.WriteCounts("D:\\dist\\");
    EXPECT_EQ(LogDword("DirCount"), 1u);
    EXPECT_EQ(LogDword("FileCount"), 2u);
    EXPECT_EQ(LogDword("PackageCount"), 3u);
    EXPECT_EQ(LogDword("ComponentCount"), 4u);
    EXPECT_EQ(LogDword("HelpCount"), 5u);
    log.ResetCounters();
    EXPECT_EQ(state.DirCount + state.FileCount + state.PackageCount + state.ComponentCount + state.HelpCount, 0);
    // The old entries are still stored, so restarted numbering overwrites them. A kind missed by
    // the reset would go on at its next number, Help6 for instance, and Help1 would still read
    // "entry".
    for (LogEntry kind : kinds) log.LogItem(kind, "again");
    EXPECT_EQ(LogText("Help1"), "again");
    EXPECT_EQ(LogText("Component1"), "again");
}

// ---- reading the log back

TEST_F(InstallLogTest, ACompleteLogIsReadHighestNumberFirst) {
    // Twelve entries are needed to tell the two orders apart: sorted by name, File9 would come
    // before File12 in a descending list.
    for (int i = 1; i <= 12; ++i) log.LogItem(LogEntry::File, "C:\\f" + std::to_string(i));
    log.LogDir("C:\\d1");
    log.LogDir("C:\\d1\\d2");
    log.WriteCounts("D:\\dist\\");

    Strings expected;
    for (int i = 12; i >= 1; --i) expected.push_back("C:\\f" + std::to_string(i));  // numeric, not name, order
    EXPECT_EQ(log.ReadLogEntries(LogEntry::File), expected);
    // A folder made later comes first, so the inner folder is met before the one that contains it,
    // as a removal needs.
    EXPECT_EQ(log.ReadLogEntries(LogEntry::Dir), (Strings{"C:\\d1\\d2", "C:\\d1"}));
    EXPECT_TRUE(log.ReadLogEntries(LogEntry::Package).empty());
}

// The entries must be readable without any count, since a killed run never reaches WriteCounts.
// The test compares what a new log object reads with what the store really holds.
TEST_F(InstallLogTest, ARunStoppedBeforeItsCountsStillHasEveryEntryReadBack) {
    // The run is killed at some platform call while it logs; no counts get written.
    fake.Files().AddFolder("C:\\O");
    // Counted from the calls made so far, so the stop falls inside the loop however many calls the
    // preparation took.
    fake.Faults().StopAtCall(fake.Faults().Calls() + 200);
    EXPECT_THROW(
        {
            for (int i = 1; i <= 100; ++i) {
                log.LogDir("C:\\O\\d" + std::to_string(i));
                log.LogItem(LogEntry::File, "C:\\O\\d" + std::to_string(i) + "\\f.pas");
            }
            log.WriteCounts("D:\\dist\\");
        },
        testing::SimulatedStop);
    // The stop must be lifted before the log is read, because reading makes platform calls too.
    fake.Faults().Clear();
    EXPECT_FALSE(store().HasValue(RootKey::CurrentUser, kLog, "DirCount"));
    EXPECT_FALSE(store().HasValue(RootKey::CurrentUser, kLog, "FileCount"));

    // What the stopped run left, highest number first (the very last write may not have landed).
    auto present = [&](const std::string& prefix, int last) {
        Strings values;
        for (int n = last; n >= 1; --n) {
            if (store().HasValue(RootKey::CurrentUser, kLog, prefix + std::to_string(n))) {
                values.push_back(LogText(prefix + std::to_string(n)));
            }
        }
        return values;
    };
    const Strings writtenDirs = present("Dir", state.DirCount);
    const Strings writtenFiles = present("File", state.FileCount);
    // Guards against a stop so early that the comparisons below would hold for empty or nearly
    // empty lists.
    ASSERT_GE(writtenDirs.size(), 3u);
    ASSERT_GE(writtenFiles.size(), 3u);
    // The counter may be ahead of the store by one at most: the entry whose number was taken when
    // the run stopped.
    EXPECT_GE(writtenDirs.size() + 1, static_cast<size_t>(state.DirCount));

    // A later start reads the log with a fresh store, as the next removal does.
    SetupState nextState;
    TRegistry nextRegistry(fake.Platform());
    nextRegistry.SetCompanyName("Marrowind");
    nextRegistry.SetProductName("Orvik\\Install");
    InstallLog next(nextRegistry, nextState, fake.Platform().files, "DelphiDelphi XE7");
    EXPECT_EQ(next.ReadLogEntries(LogEntry::Dir), writtenDirs);
    EXPECT_EQ(next.ReadLogEntries(LogEntry::File), writtenFiles);
    EXPECT_EQ(writtenDirs.back(), "C:\\O\\d1");
}

TEST_F(InstallLogTest, StoredCountsDoNotLimitOrStretchTheReading) {
    struct Case {
        const char* label;
        std::uint32_t type;
        std::string data;
    };
    // A count is only a note for reading. Trusting it would lose entries with "too small" or
    // "zero", and would probe for an enormous number of names with "huge". All five cases must
    // give the same three folders.
    const Case counts[] = {
        {"too small", platform::kRegDword, std::string("\1\0\0\0", 4)},
        {"zero", platform::kRegDword, std::string(4, '\0')},
        {"huge", platform::kRegDword, std::string("\xFF\xFF\xFF\x7F", 4)},
        {"negative", platform::kRegDword, std::string("\xFF\xFF\xFF\xFF", 4)},
        {"text", platform::kRegSz, std::string("9\0\0\0", 4)},
    };
    for (const Case& c : counts) {
        store().DeleteTree(RootKey::CurrentUser, kLog);
        store().SetString(RootKey::CurrentUser, kLog, "Dir1", "C:\\a");
        store().SetString(RootKey::CurrentUser, kLog, "Dir2", "C:\\a\\b");
        store().SetString(RootKey::CurrentUser, kLog, "Dir3", "C:\\a\\b\\c");
        store().SetValue(RootKey::CurrentUser, kLog, "DirCount", c.type, c.data);
        // The log was made anew behind the store's back: the key it holds open is gone, as for a new run.
        registry.Reg().CloseKey();
        fake.Faults().Clear();
        EXPECT_EQ(log.ReadLogEntries(LogEntry::Dir), (Strings{"C:\\a\\b\\c", "C:\\a\\b", "C:\\a"})) << c.label;
        EXPECT_LT(fake.Faults().Calls(), 60u) << c.label;  // bounded by the values present, not the count
    }
}

// An entry name is the kind followed by a plain decimal number from 1 to 2147483647, without
// leading zero, sign or space. A looser reading would let File01 and File1 stand for the same
// number, or take FileCount for an entry.
TEST_F(InstallLogTest, OnlyCanonicalNonEmptyTextEntriesAreRead) {
    store().SetString(RootKey::CurrentUser, kLog, "File2", "C:\\two");
    store().SetString(RootKey::CurrentUser, kLog, "File10", "C:\\ten");
    store().SetString(RootKey::CurrentUser, kLog, "file9", "C:\\nine");  // registry names ignore case
    store().SetString(RootKey::CurrentUser, kLog, "File5", "");          // empty: skipped
    store().SetDword(RootKey::CurrentUser, kLog, "File7", 7);            // not a text: skipped
    // Expandable text counts as text too. The 18 bytes are eight characters of two bytes each and
    // a two-byte terminator.
    store().SetValue(RootKey::CurrentUser, kLog, "File8", platform::kRegExpandSz,
                     std::string("C\0:\0\\\0e\0i\0g\0h\0t\0\0\0", 18));
    for (const char* name : {"File", "File0", "File01", "File3a", "File-4", "File+6", "File 11", "FileCount",
                             "File99999999999", "File2147483648", "Files1", "Dir1"}) {
        store().SetString(RootKey::CurrentUser, kLog, name, std::string("not an entry: ") + name);
    }
    // The largest number accepted. One more, as in the list above, does not fit a signed 32-bit
    // integer and is left out.
    store().SetString(RootKey::CurrentUser, kLog, "File2147483647", "C:\\max");
    EXPECT_EQ(log.ReadLogEntries(LogEntry::File), (Strings{"C:\\max", "C:\\ten", "C:\\nine", "C:\\eight", "C:\\two"}));
}

// A listing that lost a value's name, text or the part behind its zero (a
// record of what was there) is no whole one: the removal must not end the log.
TEST_F(InstallLogTest, AValuePartThatCannotBeConvertedMakesTheListingIncomplete) {
    const struct {
        const char* name;
        int failing;  // the conversion that fails, counted from 1 in the listing; 0 for none
    } table[] = {{"none fails", 0}, {"the name", 1}, {"the text", 2}, {"the part behind the zero", 3}};
    // The last argument is kept with the text in the same registry value, behind a zero, which is
    // why this single entry needs three conversions when it is listed.
    ASSERT_TRUE(log.LogItem(LogEntry::HelpWas, "ORVIK.HLP", "C:\\D7\\Help\\d7.ohl|:Link ORVIK.HLP"));
    for (const auto& row : table) {
        SCOPED_TRACE(row.name);
        int conversions = 0;
        fake.Faults().FailWhen([&](const std::string& operation, const std::string&) {
            // Only conversions are counted, since the second operand is not evaluated for other
            // operations. The count is at least 1 when compared, so a row with 0 never fails.
            return operation == "ToAnsi" && ++conversions == row.failing;
        });
        const LogContents contents = log.ReadLog();
        // The predicate refers to variables of this pass of the loop, so it must be gone before
        // they are.
        fake.Faults().Clear();
        EXPECT_EQ(contents.Complete, row.failing == 0);
        if (row.failing == 0) {
            ASSERT_EQ(contents.Entries.size(), 1u);
            // Only the text behind the zero is expected here; it comes back whole, with the bar
            // and the colon in it.
            EXPECT_EQ(contents.Entries[0].After, "C:\\D7\\Help\\d7.ohl|:Link ORVIK.HLP");
        }
    }
}

TEST_F(InstallLogTest, NoLogReadsAsNothingAndCreatesNothing) {
    EXPECT_TRUE(log.ReadLogEntries(LogEntry::File).empty());
    EXPECT_EQ(log.ReadSourceDir(), "");
    // Not even the topmost key may appear: asking for a log on a machine without one must leave no
    // trace in the registry.
    EXPECT_FALSE(store().HasKey(RootKey::CurrentUser, "software"));
}

TEST_F(InstallLogTest, ClearLogEmptiesTheLogAndKeepsTheChoices) {
    RememberedChoices choices;
    choices.palette = "Orvik";
    log.WriteChoices(choices);
    log.LogDir("C:\\O");
    log.LogItem(LogEntry::File, "C:\\O\\a");
    // A named text shares the log key with the numbered entries, so clearing has to remove it as
    // well, and the counts with it.
    log.WriteLogText("SearchPath", "C:\\O");
    EXPECT_EQ(log.ReadLogText("SearchPath"), "C:\\O");
    log.WriteCounts("D:\\dist\\");

    log.ClearLog();
    EXPECT_EQ(registry.Section(), "DelphiDelphi XE7\\Log");
    // The key itself remains, empty, and the registry object still points at it.
    EXPECT_TRUE(store().HasKey(RootKey::CurrentUser, kLog));
    EXPECT_TRUE(LogNames().empty());
    EXPECT_TRUE(log.ReadLogEntries(LogEntry::File).empty());
    // The default palette passed in is empty, so this text can only come from the stored choices,
    // in the key above the cleared one.
    EXPECT_EQ(log.ReadChoices(RememberedChoices{}).palette, "Orvik");
}

}  // namespace
}  // namespace orvik
