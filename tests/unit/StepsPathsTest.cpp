// The Units folder on the library paths and the C++ Win64 include path, the
// Source folder on the browsing path, and what the log records of both.
#include <gtest/gtest.h>

#include "StepsTestWorld.h"
#include "steps/PathRegistration.h"

namespace orvik::steptest {
namespace {

// Where one path list stands: a key below the IDE's own registry key, and the name of the value in
// it. An empty key marks a list the IDE does not have, so the tests look at its first character
// before they read the list.
struct PathPlace {
    const char* key;
    const char* value;
};

struct IdePaths {
    Ide ide;
    PathPlace win32;
    PathPlace win64;    // key empty: the IDE has none
    PathPlace include;  // key empty: the IDE has none
};

// C++Builder keeps the Win64 library path and the include path as two values of one key, so losing
// that key loses both. Delphi 7 has a single library path with no platform part in its key.
const IdePaths kIdes[] = {
    {Ide::DelphiXE7, {"\\Library\\Win32", "Search Path"}, {"\\Library\\Win64", "Search Path"}, {"", ""}},
    {Ide::CppBuilderXE7,
     {"\\C++\\Paths\\Win32", "LibraryPath"},
     {"\\C++\\Paths\\Win64", "LibraryPath"},
     {"\\C++\\Paths\\Win64", "IncludePath"}},
    {Ide::Delphi7, {"\\Library", "Search Path"}, {"", ""}, {"", ""}},
};

// The list after one entry is appended: "A" and "B" give "A;B", while an empty list gives "B"
// without a leading semicolon. The old text is taken over unchanged, so this fits only lists
// without stray blanks or empty items, which the registration would drop.
std::string Joined(const std::string& old, const std::string& added) { return old.empty() ? added : old + ";" + added; }

TEST(StepsAddSearchPath, AddsTheFolderToEveryPathTheIdeKeepsAndRecordsIt) {
    for (const IdePaths& c : kIdes) {
        StepsWorld world(c.ide);
        const std::string win32 = world.Text(c.win32.key, c.win32.value);
        const std::string win64 = *c.win64.key ? world.Text(c.win64.key, c.win64.value) : "";
        const std::string include = *c.include.key ? world.Text(c.include.key, c.include.value) : "";

        // The result tells whether the folder already stood on the library path, so false here
        // goes with an addition. The trailing backslash is cut before the folder is written,
        // logged or extended by Win64.
        EXPECT_FALSE(AddSearchPath(*world.session, "C:\\Lib\\Orvik\\"));
        SCOPED_TRACE(world.facts.language);
        EXPECT_EQ(world.Text(c.win32.key, c.win32.value), Joined(win32, "C:\\Lib\\Orvik"));
        if (*c.win64.key) {
            EXPECT_EQ(world.Text(c.win64.key, c.win64.value), Joined(win64, "C:\\Lib\\Orvik\\Win64"));
        }
        if (*c.include.key) {
            EXPECT_EQ(world.Text(c.include.key, c.include.value), Joined(include, "C:\\Lib\\Orvik\\Win64"));
        }
        // One record serves both library paths: it holds the folder without the Win64 part, even
        // where the Win64 list got an entry of its own.
        EXPECT_EQ(world.LogText("SearchPath"), "C:\\Lib\\Orvik");
        // The include entry is recorded only where the IDE keeps it.
        EXPECT_EQ(world.LogText("IncludePath64"), *c.include.key ? "C:\\Lib\\Orvik\\Win64" : "");
        // A missing value reads as an empty text too, so it takes this check to show that no empty
        // record was written.
        EXPECT_EQ(world.fake.Registry().HasValue(RootKey::CurrentUser, world.LogKey(), "IncludePath64"),
                  *c.include.key != 0);
    }
}

TEST(StepsAddSearchPath, ASecondInstallationAddsNothingTwice) {
    StepsWorld world(Ide::CppBuilderXE7);
    AddSearchPath(*world.session, "C:\\Lib\\Orvik");
    const std::string ide = world.fake.Registry().Export(RootKey::CurrentUser, world.facts.regKey);
    // Without this the first run's records would still be in the log, and the check for an empty
    // log below would fail.
    world.log->ClearLog();  // as the removal before every run leaves it
    // Another letter case and a trailing backslash still name the same folder: the backslash is
    // cut from the argument, and the comparison ignores case.
    EXPECT_TRUE(AddSearchPath(*world.session, "c:\\lib\\orvik\\"));
    EXPECT_EQ(world.fake.Registry().Export(RootKey::CurrentUser, world.facts.regKey), ide);
    EXPECT_TRUE(world.LogNames().empty());  // nothing was added, so nothing is to be taken out
}

// Only the folder passed in loses its trailing backslash; entries already in a list keep theirs
// and count as different. A list that gets an entry is split at the semicolons, trimmed, freed of
// empty items and joined again, so "a; b;;c" becomes "a;b;c" before the folder is appended.
TEST(StepsAddSearchPath, ListsAreComparedAsTheyStandAndWrittenBackTrimmed) {
    struct Case {
        const char* win32Before;
        const char* include64Before;
        bool found;
        const char* win32After;
        const char* include64After;
        const char* searchPathLog;
        const char* include64Log;
    };
    const Case cases[] = {
        // Already on the library path (another letter case): only the include path, which lacks it, changes.
        {"X;c:\\lib\\orvik", "I", true, "X;c:\\lib\\orvik", "I;C:\\Lib\\Orvik\\Win64", "", "C:\\Lib\\Orvik\\Win64"},
        // A trailing backslash makes another entry.
        {"C:\\Lib\\Orvik\\", "C:\\LIB\\ORVIK\\WIN64", false, "C:\\Lib\\Orvik\\;C:\\Lib\\Orvik", "C:\\LIB\\ORVIK\\WIN64",
         "C:\\Lib\\Orvik", ""},
        {"a; b;;c", " i ;;", false, "a;b;c;C:\\Lib\\Orvik", "i;C:\\Lib\\Orvik\\Win64", "C:\\Lib\\Orvik",
         "C:\\Lib\\Orvik\\Win64"},
        {"", "", false, "C:\\Lib\\Orvik", "C:\\Lib\\Orvik\\Win64", "C:\\Lib\\Orvik", "C:\\Lib\\Orvik\\Win64"},
    };
    for (const Case& c : cases) {
        StepsWorld world(Ide::CppBuilderXE7);
        world.SetText("\\C++\\Paths\\Win32", "LibraryPath", c.win32Before);
        world.SetText("\\C++\\Paths\\Win64", "IncludePath", c.include64Before);
        SCOPED_TRACE(c.win32Before);
        // The result follows the library path, not the include path: the second case gives false
        // although the include path already holds its entry, the first gives true although the
        // include path still gets one.
        EXPECT_EQ(AddSearchPath(*world.session, "C:\\Lib\\Orvik"), c.found);
        EXPECT_EQ(world.Text("\\C++\\Paths\\Win32", "LibraryPath"), c.win32After);
        EXPECT_EQ(world.Text("\\C++\\Paths\\Win64", "IncludePath"), c.include64After);
        EXPECT_EQ(world.LogText("SearchPath"), c.searchPathLog);
        EXPECT_EQ(world.LogText("IncludePath64"), c.include64Log);
    }
}

TEST(StepsAddSearchPath, AnIncludePathTheIdeDoesNotKeepIsNotRecorded) {
    StepsWorld world(Ide::CppBuilderXE7);
    // The Win64 library path goes with this key as well. The registration must not bring the key
    // back, yet it still records the folder for the library path.
    world.fake.Registry().DeleteTree(RootKey::CurrentUser, world.Key("\\C++\\Paths\\Win64"));
    AddSearchPath(*world.session, "C:\\Lib\\Orvik");
    EXPECT_FALSE(world.fake.Registry().HasKey(RootKey::CurrentUser, world.Key("\\C++\\Paths\\Win64")));
    EXPECT_EQ(world.LogText("SearchPath"), "C:\\Lib\\Orvik");
    EXPECT_FALSE(world.fake.Registry().HasValue(RootKey::CurrentUser, world.LogKey(), "IncludePath64"));
}

// A lone backslash is empty once its trailing backslash is cut, so it has to count as no folder at
// all.
TEST(StepsAddSearchPath, AnEmptyFolderChangesNothing) {
    for (const char* folder : {"", "\\"}) {
        StepsWorld world(Ide::CppBuilderXE7);
        // The export starts at the root of the user's hive, so it covers the log as well as the
        // IDE's keys. It is needed because false is also the result of an ordinary addition.
        const std::string before = world.fake.Registry().Export(RootKey::CurrentUser, "");
        EXPECT_FALSE(AddSearchPath(*world.session, folder));
        EXPECT_FALSE(AddBrowsingPath(*world.session, folder));
        EXPECT_EQ(world.fake.Registry().Export(RootKey::CurrentUser, ""), before);
    }
}

// The same rules as for the library path: " a ;;b" is cleaned to "a;b" before the folder is
// appended, and a folder found in another letter case gives true, leaves the list alone and
// records nothing.
TEST(StepsAddBrowsingPath, AddsAndRecordsTheFolderUnlessThePathHoldsIt) {
    struct Case {
        const char* before;
        const char* folder;
        bool found;
        const char* after;
        const char* log;
    };
    const Case cases[] = {
        {"$(BDS)\\source", "C:\\Lib\\Orvik\\Source\\", false, "$(BDS)\\source;C:\\Lib\\Orvik\\Source",
         "C:\\Lib\\Orvik\\Source"},
        {"$(BDS)\\source;c:\\lib\\orvik\\source", "C:\\Lib\\Orvik\\Source", true,
         "$(BDS)\\source;c:\\lib\\orvik\\source", ""},
        {"", "C:\\Src", false, "C:\\Src", "C:\\Src"},
        {" a ;;b", "C:\\Src", false, "a;b;C:\\Src", "C:\\Src"},
    };
    for (const Case& c : cases) {
        StepsWorld world(Ide::DelphiXE7);
        world.SetText("\\Library", "Browsing Path", c.before);
        EXPECT_EQ(AddBrowsingPath(*world.session, c.folder), c.found) << c.before;
        EXPECT_EQ(world.Text("\\Library", "Browsing Path"), c.after) << c.before;
        EXPECT_EQ(world.LogText("BrowsePath"), c.log) << c.before;
    }
}

}  // namespace
}  // namespace orvik::steptest
