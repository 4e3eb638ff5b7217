// The user's own entries on the IDE's paths survive an installation and its
// removal: every list is checked on its own before anything is added, a folder
// text is trimmed once before both the check and the record, and a folder
// whose name holds ";" is never put on a list.
#include <gtest/gtest.h>

#include "StepsTestWorld.h"
#include "steps/PathRegistration.h"
#include "steps/Removal.h"

namespace orvik::steptest {
namespace {

struct PathValues {
    const char* win32;
    const char* win64;
    const char* include64;  // C++ kind only
    const char* browsing;
};

struct RoundTrip {
    const char* name;
    PathValues before;
    const char* folder;        // the Units folder as typed
    const char* sourceFolder;  // the Source folder as typed
    PathValues installed;      // after the installation, before the removal
};

void Seed(StepsWorld& world, const PathValues& values) {
    const bool cpp = world.kind == Ide::CppBuilderXE7;
    world.SetText(cpp ? "\\C++\\Paths\\Win32" : "\\Library\\Win32", cpp ? "LibraryPath" : "Search Path", values.win32);
    world.SetText(cpp ? "\\C++\\Paths\\Win64" : "\\Library\\Win64", cpp ? "LibraryPath" : "Search Path", values.win64);
    if (cpp) world.SetText("\\C++\\Paths\\Win64", "IncludePath", values.include64);
    world.SetText("\\Library", "Browsing Path", values.browsing);
}

void ExpectPaths(StepsWorld& world, const PathValues& values) {
    const bool cpp = world.kind == Ide::CppBuilderXE7;
    EXPECT_EQ(world.Text(cpp ? "\\C++\\Paths\\Win32" : "\\Library\\Win32", cpp ? "LibraryPath" : "Search Path"),
              values.win32);
    EXPECT_EQ(world.Text(cpp ? "\\C++\\Paths\\Win64" : "\\Library\\Win64", cpp ? "LibraryPath" : "Search Path"),
              values.win64);
    if (cpp) {
        EXPECT_EQ(world.Text("\\C++\\Paths\\Win64", "IncludePath"), values.include64);
    }
    EXPECT_EQ(world.Text("\\Library", "Browsing Path"), values.browsing);
}

TEST(StepsUserPathEntries, AnInstallationAndItsRemovalLeaveTheUsersEntriesAsTheyWere) {
    const RoundTrip cases[] = {
        {"the Win64 form is the user's own",
         {"X", "C:\\Lib\\Orvik\\Win64;Y", "I", "B"},
         "C:\\Lib\\Orvik",
         "C:\\Src",
         {"X;C:\\Lib\\Orvik", "C:\\Lib\\Orvik\\Win64;Y", "I;C:\\Lib\\Orvik\\Win64", "B;C:\\Src"}},
        {"the Win32 entry is the user's own, the Win64 one is added",
         {"c:\\lib\\orvik;X", "Y", "C:\\LIB\\ORVIK\\WIN64", "B"},
         "C:\\Lib\\Orvik",
         "C:\\Src",
         {"c:\\lib\\orvik;X", "Y;C:\\Lib\\Orvik\\Win64", "C:\\LIB\\ORVIK\\WIN64", "B;C:\\Src"}},
        {"a folder typed with blanks around it is the user's entry",
         {"C:\\Lib\\Orvik", "C:\\Lib\\Orvik\\Win64", "C:\\Lib\\Orvik\\Win64", "C:\\Src"},
         " C:\\Lib\\Orvik\\ ",
         "C:\\Src ",
         {"C:\\Lib\\Orvik", "C:\\Lib\\Orvik\\Win64", "C:\\Lib\\Orvik\\Win64", "C:\\Src"}},
        {"a folder typed with a trailing blank is added trimmed and taken out again",
         {"X", "Y", "I", "B"},
         "C:\\Lib\\Orvik ",
         "C:\\Src\\ ",
         {"X;C:\\Lib\\Orvik", "Y;C:\\Lib\\Orvik\\Win64", "I;C:\\Lib\\Orvik\\Win64", "B;C:\\Src"}},
        {"a folder holding \";\" goes on no list",
         {"C:\\Lib", "C:\\Lib\\Win64", "I", "C:\\Lib"},
         "C:\\Lib;Orvik",
         "C:\\Lib;Src",
         {"C:\\Lib", "C:\\Lib\\Win64", "I", "C:\\Lib"}},
    };
    for (const Ide ide : {Ide::DelphiXE7, Ide::CppBuilderXE7}) {
        for (const RoundTrip& c : cases) {
            SCOPED_TRACE(std::string(FactsOf(ide).language) + ": " + c.name);
            StepsWorld world(ide);
            Seed(world, c.before);
            const std::string before = world.IdeDump();
            AddSearchPath(*world.session, c.folder);
            AddBrowsingPath(*world.session, c.sourceFolder);
            PathValues installed = c.installed;
            if (ide != Ide::CppBuilderXE7) installed.include64 = "";
            ExpectPaths(world, installed);
            RemoveInstalled(*world.session);
            EXPECT_EQ(world.IdeDump(), before);
        }
    }
}

TEST(StepsUserPathEntries, AWin64EntryIsRecordedOnlyWhenThisRunAddedIt) {
    struct Case {
        const char* win64Before;
        const char* win64Log;
    };
    const Case cases[] = {
        {"Y", "C:\\Lib\\Orvik\\Win64"},
        {"c:\\lib\\orvik\\win64", ""},
        {"", "C:\\Lib\\Orvik\\Win64"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.win64Before);
        StepsWorld world(Ide::DelphiXE7);
        world.SetText("\\Library\\Win64", "Search Path", c.win64Before);
        AddSearchPath(*world.session, "C:\\Lib\\Orvik");
        EXPECT_EQ(world.LogText("SearchPath"), "C:\\Lib\\Orvik");
        EXPECT_EQ(world.LogText("SearchPath64"), c.win64Log);
        // Present even when empty: the removal must not take the Win64 form for recorded.
        EXPECT_TRUE(world.fake.Registry().HasValue(RootKey::CurrentUser, world.LogKey(), "SearchPath64"));
    }
}

TEST(StepsUserPathEntries, AnIdeWithoutAWin64PathRecordsNoWin64Entry) {
    StepsWorld world(Ide::Delphi7);
    AddSearchPath(*world.session, "C:\\Lib\\Orvik");
    EXPECT_EQ(world.LogText("SearchPath"), "C:\\Lib\\Orvik");
    EXPECT_EQ(world.LogText("SearchPath64"), "");
}

TEST(StepsUserPathEntries, AKeptWin32RecordKeepsItsWin64RecordBesideIt) {
    // The Win32 path cannot be read at the removal: its record stays, and the
    // Win64 one (done) stays as an empty record so that the next removal does
    // not take the user's Win64 entry for one of ours.
    StepsWorld world(Ide::DelphiXE7);
    world.SetText("\\Library\\Win64", "Search Path", "C:\\Lib\\Orvik\\Win64");
    AddSearchPath(*world.session, "C:\\Lib\\Orvik");
    world.fake.Faults().FailWhen([](const std::string& op, const std::string& subject) {
        return op == "RegOpenKey" && subject.find("Library\\Win32") != std::string::npos;
    });
    RemoveInstalled(*world.session);
    world.fake.Faults().Clear();
    EXPECT_EQ(world.LogText("SearchPath"), "C:\\Lib\\Orvik");
    EXPECT_TRUE(world.fake.Registry().HasValue(RootKey::CurrentUser, world.LogKey(), "SearchPath64"));
    EXPECT_EQ(world.LogText("SearchPath64"), "");
    world.SetText("\\Library\\Win32", "Search Path", "X;C:\\Lib\\Orvik");
    RemoveInstalled(*world.session);
    EXPECT_EQ(world.Text("\\Library\\Win32", "Search Path"), "X");
    EXPECT_EQ(world.Text("\\Library\\Win64", "Search Path"), "C:\\Lib\\Orvik\\Win64");
}

}  // namespace
}  // namespace orvik::steptest
