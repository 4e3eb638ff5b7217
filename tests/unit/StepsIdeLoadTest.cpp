// What the IDE needs to load a registered package: the package must not stand in
// its Disabled Packages list, and its folder must be on the PATH the IDE's
// process gets. Registration takes care of both, records what it changed, and
// the removal gives back exactly what was there.
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>

#include "StepsTestWorld.h"
#include "common/Text.h"
#include "common/TextEncoding.h"
#include "steps/DisabledPackages.h"
#include "steps/IdePath.h"
#include "steps/Registration.h"
#include "steps/Removal.h"

namespace orvik::steptest {
namespace {

const char* const kPackages = "C:\\Orvik\\Packages";
const char* const kPackages64 = "C:\\Orvik\\Packages\\Win64";

// The package file in the package folder (and its Win64 build), the 64-bit IDE
// when asked for.
void SeedPackages(StepsWorld& world, bool ide64) {
    world.session->PackageFolder = kPackages;
    world.fake.Files().AddFile(std::string(kPackages) + "\\dclOrvik.bpl", "32 design");
    world.fake.Files().AddFile(std::string(kPackages64) + "\\dclOrvik.bpl", "64 design");
    world.SetText("\\Known Packages x64", "$(BDS)\\bin64\\dclstd.bpl", "Standard Components");
    if (ide64) world.fake.Files().AddFile(std::string(world.facts.rootDir) + "bin64\\bds.exe", "MZ");
}

// The PATH values of Windows itself, the user's and the machine's.
std::string WindowsPaths(const StepsWorld& world) {
    return world.fake.Registry().Export(RootKey::CurrentUser, "Environment") +
           world.fake.Registry().Export(RootKey::LocalMachine, kMachinePathKey);
}

// Everything of the user's that the steps may touch, as text.
std::string UserDump(const StepsWorld& world) { return world.IdeDump() + WindowsPaths(world); }

// ---- Disabled packages ----

struct DisabledCase {
    const char* name;
    Ide ide;
    const char* line;      // the [REGISTER] line
    const char* listKey;   // the Disabled list that holds the package
    const char* otherKey;  // the other IDE's list, which keeps its own value
    bool ide64;
};

TEST(StepsDisabledPackages, RegisteringEnablesThePackageAndTheRemovalDisablesItAgain) {
    const DisabledCase cases[] = {
        {"Delphi XE7, 32-bit IDE", Ide::DelphiXE7, "PACKAGE=dclOrvik.bpl Orvik design", "\\Disabled Packages",
         "\\Disabled Packages x64", true},
        {"C++Builder XE7, 32-bit IDE", Ide::CppBuilderXE7, "PACKAGE=dclOrvik.bpl Orvik design", "\\Disabled Packages",
         "\\Disabled Packages x64", false},
        {"Delphi 7", Ide::Delphi7, "PACKAGE=dclOrvik.bpl Orvik design", "\\Disabled Packages",
         "\\Disabled Packages x64", false},
        {"Delphi XE7, 64-bit IDE", Ide::DelphiXE7, "PACKAGE64=dclOrvik.bpl Orvik design", "\\Disabled Packages x64",
         "\\Disabled Packages", true},
    };
    for (const DisabledCase& c : cases) {
        SCOPED_TRACE(c.name);
        StepsWorld world(c.ide);
        SeedPackages(world, c.ide64);
        // Disabled where an older version stood, in another letter case; a
        // package of another name beside it; the same name in the other list.
        world.SetText(c.listKey, "C:\\Old\\DCLORVIK.bpl", "Orvik design (old)");
        world.SetText(c.listKey, "C:\\Old\\dclOther.bpl", "Other");
        world.SetText(c.otherKey, "C:\\Old\\dclOrvik.bpl", "kept");
        const Strings before = SortedLines(UserDump(world));
        world.SetSections({"[REGISTER]", c.line});

        ASSERT_TRUE(RegisterListed(*world.session));
        const Strings disabled = world.fake.Registry().ValueNames(RootKey::CurrentUser, world.Key(c.listKey));
        EXPECT_EQ(disabled, (Strings{"C:\\Old\\dclOther.bpl"}));
        EXPECT_EQ(world.Text(c.otherKey, "C:\\Old\\dclOrvik.bpl"), "kept");
        const LogEntry kind =
            std::string(c.line).rfind("PACKAGE64", 0) == 0 ? LogEntry::DisabledPackage64 : LogEntry::DisabledPackage;
        EXPECT_EQ(world.log->ReadLogEntries(kind), (Strings{"C:\\Old\\DCLORVIK.bpl|Orvik design (old)"}));
        ASSERT_FALSE(world.paragraphs.empty());
        EXPECT_EQ(world.paragraphs.front(),
                  PackageInstalledText("dclOrvik.bpl") + "\r\n" + PackageWasDisabledText("dclOrvik.bpl"));

        EXPECT_TRUE(RemoveInstalled(*world.session));
        // A value put back comes last in its key (Windows lists values in
        // creation order); the IDE reads no order from a Disabled list.
        EXPECT_EQ(SortedLines(UserDump(world)), before);
    }
}

TEST(StepsDisabledPackages, APackageThatWasNotDisabledSaysNothingAboutIt) {
    StepsWorld world;
    SeedPackages(world, false);
    world.SetText("\\Disabled Packages", "C:\\Old\\dclOrvikExtra.bpl", "a longer name is another package");
    world.SetSections({"[REGISTER]", "PACKAGE=dclOrvik.bpl Orvik design"});
    RegisterListed(*world.session);
    EXPECT_EQ(world.paragraphs.front(), PackageInstalledText("dclOrvik.bpl"));
    EXPECT_EQ(world.Text("\\Disabled Packages", "C:\\Old\\dclOrvikExtra.bpl"), "a longer name is another package");
    EXPECT_TRUE(world.log->ReadLogEntries(LogEntry::DisabledPackage).empty());
}

// The log keeps code-page texts: a value named in letters the code page lacks
// cannot be recorded, so it is not taken out either.
TEST(StepsDisabledPackages, AValueTheLogCannotRecordStaysWhereItIs) {
    StepsWorld world;
    SeedPackages(world, false);
    const std::string cyrillic = "C:\\\xD0\x9F\xD0\xB0\xD0\xBA\\dclOrvik.bpl";  // C:\Пак\dclOrvik.bpl
    world.fake.Registry().CreateKey(RootKey::CurrentUser, world.Key("\\Disabled Packages"));
    ASSERT_TRUE(world.install->WriteUtf8(RootKey::CurrentUser, "\\Disabled Packages", cyrillic, "old"));
    world.SetSections({"[REGISTER]", "PACKAGE=dclOrvik.bpl Orvik design"});
    RegisterListed(*world.session);
    EXPECT_EQ(world.install->ReadUtf8(RootKey::CurrentUser, "\\Disabled Packages", cyrillic), "old");
    EXPECT_EQ(world.paragraphs.front(), PackageInstalledText("dclOrvik.bpl"));
    EXPECT_TRUE(world.log->ReadLogEntries(LogEntry::DisabledPackage).empty());
}

TEST(StepsDisabledPackages, RecordsReadBackAsWritten) {
    const DisabledPackageRecord record{"$(BDS)\\bin\\dclOrvik.bpl", "Orvik | design"};
    const auto parsed = ParseDisabledRecord(FormatDisabledRecord(record));
    ASSERT_TRUE(parsed);
    EXPECT_EQ(parsed->Name, record.Name);
    EXPECT_EQ(parsed->Data, record.Data);
    EXPECT_FALSE(ParseDisabledRecord("no bar"));
    EXPECT_FALSE(ParseDisabledRecord("|no name"));
}

// ---- The IDE's PATH ----

struct PathCase {
    const char* name;
    const char* machinePath;     // nullptr: no value
    const char* userPath;        // nullptr: no value
    bool variablesKey;           // "Environment Variables" exists
    const char* overrideText;    // its PATH value; nullptr: none
    std::uint32_t overrideType;  // REG_SZ or REG_EXPAND_SZ
    const char* expected;        // the PATH value after registering; nullptr: none
};

TEST(StepsIdePath, APackageFolderOffThePathGoesInFrontOfTheIdesOverride) {
    const std::uint32_t sz = platform::kRegSz, expand = platform::kRegExpandSz;
    const PathCase cases[] = {
        {"on the machine's PATH", "C:\\Windows;C:\\Orvik\\Packages", nullptr, true, nullptr, sz, nullptr},
        {"on the user's PATH, another spelling", "C:\\Windows", "c:\\orvik\\packages\\", true, nullptr, sz, nullptr},
        {"on the user's PATH through a variable", "C:\\Windows", "%ORVIK_HOME%\\Packages", true, nullptr, sz, nullptr},
        {"off the PATH, no override", "C:\\Windows", nullptr, true, nullptr, sz, "C:\\Orvik\\Packages;$(PATH)"},
        {"off the PATH, no key either", "C:\\Windows", nullptr, false, nullptr, sz, "C:\\Orvik\\Packages;$(PATH)"},
        {"the user's override", "C:\\Windows", nullptr, true, "C:\\Mine;$(PATH)", expand,
         "C:\\Orvik\\Packages;C:\\Mine;$(PATH)"},
        {"an override without $(PATH) hides the machine's PATH", "C:\\Orvik\\Packages", nullptr, true, "C:\\Mine", sz,
         "C:\\Orvik\\Packages;C:\\Mine"},
        {"in the override already", "C:\\Windows", nullptr, true,
         "$(BDSCOMMONDIR)\\..\\x;C:\\Orvik\\Packages\\;$(PATH)", sz,
         "$(BDSCOMMONDIR)\\..\\x;C:\\Orvik\\Packages\\;$(PATH)"},
        {"on the PATH the override inherits", "C:\\Orvik\\Packages", nullptr, true, "C:\\Mine;$(PATH)", sz,
         "C:\\Mine;$(PATH)"},
    };
    for (const PathCase& c : cases) {
        SCOPED_TRACE(c.name);
        StepsWorld world;
        SeedPackages(world, false);
        auto& reg = world.fake.Registry();
        world.fake.Shell().environment["ORVIK_HOME"] = "C:\\Orvik";
        reg.DeleteValue(RootKey::LocalMachine, kMachinePathKey, "Path");
        if (c.machinePath) reg.SetString(RootKey::LocalMachine, kMachinePathKey, "Path", c.machinePath);
        if (c.userPath)
            reg.SetValue(RootKey::CurrentUser, "Environment", "Path", expand, ToRegSzBytes(Utf8ToUtf16(c.userPath)));
        const std::string variables = world.Key(kIdeVariablesKey);
        if (c.variablesKey) reg.SetString(RootKey::CurrentUser, variables, "BDSUSERDIR", "D:\\Mine");
        if (c.overrideText)
            reg.SetValue(RootKey::CurrentUser, variables, "PATH", c.overrideType,
                         ToRegSzBytes(Utf8ToUtf16(c.overrideText)));
        const std::string before = UserDump(world);
        const std::string windowsPaths = WindowsPaths(world);
        world.SetSections({"[REGISTER]", "PACKAGE=dclOrvik.bpl Orvik design"});

        ASSERT_TRUE(RegisterListed(*world.session));
        const auto value = reg.GetValue(RootKey::CurrentUser, variables, "PATH");
        if (c.expected) {
            ASSERT_TRUE(value);
            EXPECT_EQ(reg.GetString(RootKey::CurrentUser, variables, "PATH"), c.expected);
            // The user's value keeps its type.
            EXPECT_EQ(value->type, c.overrideText ? c.overrideType : sz);
        } else {
            EXPECT_FALSE(value);
        }
        const bool added = c.expected && (!c.overrideText || std::string(c.expected) != c.overrideText);
        EXPECT_EQ(world.log->ReadLogEntries(LogEntry::IdePath).size(), added ? 1u : 0u);
        EXPECT_EQ(std::count(world.paragraphs.begin(), world.paragraphs.end(), IdePathAddedText(kPackages, false)),
                  added ? 1 : 0);
        // The machine's and the user's PATH stay as they are.
        EXPECT_EQ(WindowsPaths(world), windowsPaths);
        EXPECT_TRUE(RemoveInstalled(*world.session));
        EXPECT_EQ(UserDump(world), before);
    }
}

// The 64-bit IDE gets the Win64 folder in its own override, where it keeps one.
TEST(StepsIdePath, The64BitIdeGetsItsOwnOverrideOnlyWhereItKeepsOne) {
    for (const bool x64Key : {true, false}) {
        SCOPED_TRACE(x64Key ? "Environment Variables x64 there" : "no Environment Variables x64");
        StepsWorld world;
        SeedPackages(world, true);
        auto& reg = world.fake.Registry();
        const std::string variables64 = world.Key(kIdeVariables64Key);
        if (x64Key) reg.CreateKey(RootKey::CurrentUser, variables64);
        world.SetSections({"[REGISTER]", "PACKAGE64=dclOrvik.bpl Orvik design"});
        const std::string before = UserDump(world);
        ASSERT_TRUE(RegisterListed(*world.session));
        EXPECT_EQ(reg.GetString(RootKey::CurrentUser, variables64, "PATH"),
                  x64Key ? std::string(kPackages64) + ";$(PATH)" : "");
        // The 32-bit IDE got no package, so no entry either.
        EXPECT_FALSE(reg.HasKey(RootKey::CurrentUser, world.Key(kIdeVariablesKey)));
        EXPECT_EQ(world.log->ReadLogEntries(LogEntry::IdePath64).size(), x64Key ? 1u : 0u);
        EXPECT_TRUE(RemoveInstalled(*world.session));
        EXPECT_EQ(UserDump(world), before);
    }
}

// What the user put into the override since stays; only the recorded entry goes.
TEST(StepsIdePath, TheRemovalTakesOutTheRecordedEntryAlone) {
    StepsWorld world;
    SeedPackages(world, false);
    auto& reg = world.fake.Registry();
    const std::string variables = world.Key(kIdeVariablesKey);
    world.SetSections({"[REGISTER]", "PACKAGE=dclOrvik.bpl Orvik design"});
    ASSERT_TRUE(RegisterListed(*world.session));
    ASSERT_EQ(reg.GetString(RootKey::CurrentUser, variables, "PATH"), std::string(kPackages) + ";$(PATH)");
    reg.SetString(RootKey::CurrentUser, variables, "PATH", "C:\\Later;C:\\ORVIK\\Packages\\;$(PATH);C:\\After");
    EXPECT_TRUE(RemoveInstalled(*world.session));
    EXPECT_EQ(reg.GetString(RootKey::CurrentUser, variables, "PATH"), "C:\\Later;$(PATH);C:\\After");
    EXPECT_TRUE(reg.HasKey(RootKey::CurrentUser, variables));
    // A second removal finds nothing more to do.
    EXPECT_TRUE(RemoveInstalled(*world.session));
    EXPECT_EQ(reg.GetString(RootKey::CurrentUser, variables, "PATH"), "C:\\Later;$(PATH);C:\\After");
}

TEST(StepsIdePath, RecordsReadBackAsWritten) {
    for (const IdePathBefore before : {IdePathBefore::NoKey, IdePathBefore::NoValue, IdePathBefore::Value}) {
        const auto parsed = ParseIdePathRecord(FormatIdePathRecord({before, "C:\\Orvik\\Packages"}));
        ASSERT_TRUE(parsed);
        EXPECT_EQ(parsed->Before, before);
        EXPECT_EQ(parsed->Folder, "C:\\Orvik\\Packages");
    }
    EXPECT_FALSE(ParseIdePathRecord("other|C:\\x"));
    EXPECT_FALSE(ParseIdePathRecord("text|"));
}

}  // namespace
}  // namespace orvik::steptest
