// A value that is there but cannot be read is never taken for an empty one:
// an IDE path or palette page whose read failed is not written back (the user's
// entries would be replaced by ours alone), a removal that could not finish a
// path keeps its record for the next one, and a log record that could not be
// read keeps the whole log.
#include <gtest/gtest.h>

#include "StepsTestWorld.h"
#include "ide/LibraryInstall.h"
#include "settings/EasyRegistry.h"
#include "steps/PathRegistration.h"
#include "steps/Removal.h"

namespace orvik::steptest {
namespace {

// Every query of the named value fails with access denied, as a value whose
// key's security the user's account may read but not that value's data.
void FailQueriesOf(StepsWorld& world, const std::string& valueName) {
    world.fake.Faults().FailWhen([valueName](const std::string& operation, const std::string& subject) {
        return operation == "RegQueryValue" && subject == valueName;
    });
}

TEST(UnreadableIdePath, AddingToAPathWhoseReadFailedLeavesItAndRecordsNothing) {
    struct Case {
        const char* what;
        Ide ide;
        const char* failing;  // the value name whose read fails
        const char* key;      // where that value lives
        bool browsing;        // AddBrowsingPath rather than AddSearchPath
        const char* record;   // the log value that would record the entry
    };
    const Case cases[] = {
        {"Win32 library path", Ide::DelphiXE7, "Search Path", "\\Library\\Win32", false, "SearchPath"},
        {"C++ Win64 include path", Ide::CppBuilderXE7, "IncludePath", "\\C++\\Paths\\Win64", false, "IncludePath64"},
        {"browsing path", Ide::DelphiXE7, "Browsing Path", "\\Library", true, "BrowsePath"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        StepsWorld world(c.ide);
        const std::string before = world.Text(c.key, c.failing);
        FailQueriesOf(world, c.failing);
        if (c.browsing)
            AddBrowsingPath(*world.session, "C:\\Lib\\Orvik\\Source");
        else
            AddSearchPath(*world.session, "C:\\Lib\\Orvik");
        world.fake.Faults().Clear();
        EXPECT_EQ(world.Text(c.key, c.failing), before) << "the unreadable value was written over";
        EXPECT_EQ(world.LogText(c.record), "");
    }
}

TEST(UnreadableIdePath, AnEntryWrittenButNotReadBackStaysRecordedAndTheRemovalTakesItOut) {
    struct Case {
        const char* what;
        Ide ide;
        const char* value;  // the path value read back after the write
        const char* key;
        const char* record;  // the log value that records the entry
        const char* entry;
    };
    const Case cases[] = {
        {"Win64 library path", Ide::DelphiXE7, "Search Path", "\\Library\\Win64", "SearchPath64",
         "C:\\Lib\\Orvik\\Win64"},
        {"C++ Win64 include path", Ide::CppBuilderXE7, "IncludePath", "\\C++\\Paths\\Win64", "IncludePath64",
         "C:\\Lib\\Orvik\\Win64"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        StepsWorld world(c.ide);
        const std::string before = world.Text(c.key, c.value);
        // The read that confirms the write is the path's second read of the run.
        int reads = 0;
        const std::string value = c.value, key = c.key;
        world.fake.Faults().FailWhen([&](const std::string& op, const std::string& subject) {
            return op == "RegQueryValue" && subject == value &&
                   world.fake.Registry().GetString(RootKey::CurrentUser, world.Key(key), value) != before &&
                   ++reads == 1;
        });
        AddSearchPath(*world.session, "C:\\Lib\\Orvik");
        world.fake.Faults().Clear();
        ASSERT_EQ(reads, 1) << "the read back did not fail";
        EXPECT_NE(world.Text(c.key, c.value).find(c.entry), std::string::npos) << "the write landed";
        EXPECT_EQ(world.LogText(c.record), c.entry) << "so the record stays";
        EXPECT_TRUE(RemoveInstalled(*world.session));
        EXPECT_EQ(world.Text(c.key, c.value), before);
    }
}

TEST(UnreadableIdePath, APalettePageWhoseReadFailedKeepsItsComponents) {
    StepsWorld world(Ide::DelphiXE7);
    FailQueriesOf(world, "Standard");
    EXPECT_FALSE(world.install->AddToPalette("Standard", "TOrvikGrid"));
    world.fake.Faults().Clear();
    EXPECT_EQ(world.Text("\\Palette", "Standard"), "TMainMenu;TPopupMenu;");
}

TEST(UnreadableIdePath, ARemovalThatCouldNotReadThePathKeepsItsRecordForTheNextOne) {
    StepsWorld world(Ide::DelphiXE7);
    AddSearchPath(*world.session, "C:\\Lib\\Orvik");
    AddBrowsingPath(*world.session, "C:\\Lib\\Orvik\\Source");
    world.log->WriteLogText("File1", "C:\\Lib\\Orvik\\a.dcu");
    const std::string installed32 = world.Text("\\Library\\Win32", "Search Path");

    FailQueriesOf(world, "Search Path");
    RemoveInstalled(*world.session);
    world.fake.Faults().Clear();
    EXPECT_EQ(world.Text("\\Library\\Win32", "Search Path"), installed32) << "an unreadable path is not written";
    EXPECT_EQ(world.Text("\\Library", "Browsing Path"), "$(BDS)\\source\\rtl\\common") << "the rest is undone";
    EXPECT_EQ(world.LogText("SearchPath"), "C:\\Lib\\Orvik") << "the unfinished record stays";
    EXPECT_EQ(world.LogText("BrowsePath"), "");
    EXPECT_EQ(world.LogText("File1"), "");

    RemoveInstalled(*world.session);
    EXPECT_EQ(world.Text("\\Library\\Win32", "Search Path"), "$(BDSLIB)\\$(Platform)\\release;$(BDSUSERDIR)\\Imports");
    EXPECT_EQ(world.Text("\\Library\\Win64", "Search Path"), "$(BDSLIB)\\$(Platform)\\release");
    EXPECT_FALSE(world.fake.Registry().HasValue(RootKey::CurrentUser, world.LogKey(), "SearchPath"));
}

TEST(UnreadableIdePath, ARemovalWhoseWriteDidNotHoldKeepsItsRecordToo) {
    StepsWorld world(Ide::CppBuilderXE7);
    AddSearchPath(*world.session, "C:\\Lib\\Orvik");
    world.fake.Faults().FailWhen([](const std::string& operation, const std::string& subject) {
        return operation == "RegSetValue" && subject == "IncludePath";
    });
    RemoveInstalled(*world.session);
    world.fake.Faults().Clear();
    EXPECT_EQ(world.Text("\\C++\\Paths\\Win64", "IncludePath"), "$(BDSINCLUDE)\\windows\\rtl;C:\\Lib\\Orvik\\Win64");
    EXPECT_EQ(world.LogText("IncludePath64"), "C:\\Lib\\Orvik\\Win64");
    EXPECT_EQ(world.LogText("SearchPath"), "") << "the library paths were undone";
}

TEST(UnreadableLogRecord, KeepsTheWholeLogForTheNextRun) {
    StepsWorld world(Ide::DelphiXE7);
    AddSearchPath(*world.session, "C:\\Lib\\Orvik");
    world.log->WriteLogText("File1", "C:\\Lib\\Orvik\\a.dcu");
    const std::string installed32 = world.Text("\\Library\\Win32", "Search Path");
    // The log is read by listing its values with their data: the listing ends
    // with an error after the first value (SearchPath).
    int listed = 0;
    world.fake.Faults().FailWhen([&listed](const std::string& operation, const std::string&) {
        return operation == "RegEnumValue" && ++listed == 2;
    });
    EXPECT_FALSE(RemoveInstalled(*world.session));
    world.fake.Faults().Clear();
    EXPECT_EQ(world.Text("\\Library\\Win32", "Search Path"), installed32)
        << "a record is not undone from a log listed in part: the next removal does it";
    EXPECT_EQ(world.LogText("SearchPath"), "C:\\Lib\\Orvik");
    EXPECT_EQ(world.LogText("File1"), "C:\\Lib\\Orvik\\a.dcu");

    RemoveInstalled(*world.session);
    EXPECT_EQ(world.Text("\\Library\\Win32", "Search Path"), "$(BDSLIB)\\$(Platform)\\release;$(BDSUSERDIR)\\Imports");
    EXPECT_EQ(world.LogText("SearchPath"), "");
}

TEST(UnconvertibleSettingName, IsRefusedAndNeverWritesTheDefaultValue) {
    StepsWorld world(Ide::DelphiXE7);
    TRegistry settings(world.fake.Platform());
    settings.SetCompanyName("Marrowind");
    settings.SetProductName("Orvik");
    settings.WriteString("Kept", "x");  // the section exists
    // The section's path converts; the value's name, the next conversion, does not.
    int conversions = 0;
    world.fake.Faults().FailWhen([&conversions](const std::string& operation, const std::string&) {
        return operation == "ToWide" && ++conversions == 2;
    });
    try {
        settings.WriteString("Name", "value");
        ADD_FAILURE() << "no error for a name that did not convert";
    } catch (const ERegistryException& error) {
        EXPECT_EQ(error.GetReason(), ERegistryException::Reason::SetData);
        EXPECT_STREQ(error.what(), "Failed to set data for 'Name'");
    }
    world.fake.Faults().Clear();
    EXPECT_FALSE(world.fake.Registry().HasValue(RootKey::CurrentUser, "software\\Marrowind\\Orvik", ""));
    EXPECT_EQ(settings.ReadString("Kept", ""), "x");
}

}  // namespace
}  // namespace orvik::steptest
