// The "[REGISTER]" section: components, packages and help files registered,
// logged and reported only when they really were, one paragraph per package
// and help line in the section's order.
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>

#include "StepsTestWorld.h"
#include "common/Text.h"
#include "steps/Registration.h"
#include "steps/Removal.h"

namespace orvik::steptest {
namespace {

// Each source counts only if something is left of it: a box of blanks is trimmed to nothing and
// falls through to the DefaultPalette line, and an empty line falls through to "Quarry" just as a
// missing one does.
TEST(StepsRegisterPage, ThePaletteBoxThenDefaultPaletteThenQuarry) {
    struct Case {
        const char* palette;
        const char* defaultPalette;  // nullptr: no such line
        const char* page;
    };
    const Case cases[] = {
        {"  My Page ", "Other", "My Page"},
        {"   ", "Other", "Other"},
        {"", nullptr, "Quarry"},
        {"", "", "Quarry"},
    };
    for (const Case& c : cases) {
        StepsWorld world;
        world.session->PaletteText = c.palette;
        if (c.defaultPalette) world.config.Add(std::string("DefaultPalette=") + c.defaultPalette);
        EXPECT_EQ(RegisterPage(*world.session), c.page) << c.palette;
    }
}

// Delphi XE7 with packages, help and components to register.
void SeedXE7(StepsWorld& world) {
    world.session->DplOutputDir = "C:\\IDE\\bin";
    // The IDE's root folder ends in a backslash, so expanding the macro here gives a doubled one,
    // "C:\IDE\\Orvik\Package". The PATH message shows the folder in that form.
    world.session->PackageFolder = "$(BDS)\\Orvik\\Package";
    world.session->HelpFolder = "D:\\Lib\\Help";
    world.fake.Files().AddFile("C:\\IDE\\bin\\Lib70.bpl", "bpl");
    world.fake.Files().AddFile("C:\\IDE\\bin\\NoBlank.bpl", "bpl");
    // A package whose binary lies in the package folder: a .dcp goes by the expanded folder.
    world.fake.Files().AddFile("C:\\IDE\\Orvik\\Package\\Orvik.dcp", "dcp");
    world.fake.Files().AddFile("D:\\Lib\\Help\\ORVIK.HLP", "help");
    // Missing.bpl and GONE.HLP have no file, so their lines must fail without stopping the lines
    // after them. The "!!" cuts off the rest of a description, and the OTHER line leaves no
    // paragraph.
    world.SetSections({"[REGISTER]", "COMPONENT=TQuarryAlpha", "PACKAGE=Lib70.bpl Data Access Components",
                       "PACKAGE=Missing.bpl Something !! extra", "HELP=ORVIK.HLP", "COMPONENT=TQuarryBeta",
                       "HELP=GONE.HLP", "PACKAGE=NoBlank.bpl", "PACKAGE=Orvik.dcp Compiled", "OTHER=x"});
}

// Each test gets a fresh world that is seeded before its body runs, so a test can still delete
// keys or set faults before it calls RegisterListed.
class StepsRegisterXE7 : public ::testing::Test {
protected:
    StepsRegisterXE7() { SeedXE7(world); }
    StepsWorld world;
};

TEST_F(StepsRegisterXE7, RegistersLogsAndReportsEachLineInOrder) {
    RegisterListed(*world.session);
    // Component lines give no paragraph of their own; the PATH message comes after those of the
    // section's lines.
    EXPECT_EQ(world.paragraphs,
              (Strings{
                  "Package Lib70.bpl Installed",
                  "Failed to install package Missing.bpl Something",
                  "Helpfile ORVIK.HLP copied to D:\\Lib\\Help\\ (Delphi XE7 has no help index to register it in)",
                  "Failed to register helpfile GONE.HLP !!",
                  "Package NoBlank.bpl Installed",
                  "Package Orvik.dcp Installed",
                  // The package folder is not on the machine's PATH, unlike the IDE's bin folder.
                  "Added C:\\IDE\\\\Orvik\\Package to the PATH of the IDE (Tools > Options > Environment Variables), "
                  "so that it finds the packages there",
              }));
    // The package below the IDE's root folder is registered and logged with the root macro.
    EXPECT_EQ(world.Text("\\Known Packages", "$(BDS)\\bin\\Lib70.bpl"), "Data Access Components");
    // Without a blank the whole value is the file name and the description is empty.
    EXPECT_TRUE(world.fake.Registry().HasValue(RootKey::CurrentUser, world.Key("\\Known Packages"),
                                               "$(BDS)\\bin\\NoBlank.bpl"));
    // A missing value would read as empty too, hence the check for its existence before this one.
    EXPECT_EQ(world.Text("\\Known Packages", "$(BDS)\\bin\\NoBlank.bpl"), "");
    // Logged exactly as registered.
    EXPECT_EQ(world.Text("\\Known Packages", world.LogText("Package3")), "Compiled");
    // The page is recorded as made by the installation before its first class.
    EXPECT_EQ(world.LogNames(),
              (Strings{"CreatedPage", "Component1", "Package1", "Component2", "Package2", "Package3", "IdePath1"}));
    EXPECT_EQ(world.LogText("CreatedPage"), "Quarry");
    // The log numbers what was registered, not the lines of the section: Missing.bpl takes no
    // number, so NoBlank.bpl is Package2 and Orvik.dcp is Package3.
    EXPECT_EQ(world.LogText("Package1"), "$(BDS)\\bin\\Lib70.bpl");
    EXPECT_EQ(world.LogText("Component2"), "TQuarryBeta");
    // BDS: the palette entries carry their unit; the page follows "Data Controls".
    EXPECT_EQ(world.Text("\\Palette", "Quarry"), "Quarry.TQuarryAlpha;Quarry.TQuarryBeta;");
    // The names come in the order the key holds them, which is what decides the place of the page.
    // The two asserts keep the test from reading past the end when the anchor is missing or comes
    // last.
    const Strings pages = world.fake.Registry().ValueNames(RootKey::CurrentUser, world.Key("\\Palette"));
    const auto anchor = std::find(pages.begin(), pages.end(), "Data Controls");
    ASSERT_NE(anchor, pages.end());
    ASSERT_NE(anchor + 1, pages.end());
    EXPECT_EQ(*(anchor + 1), "Quarry");
    EXPECT_EQ(world.state.PackageCount, 3);
    // The help file was copied but entered in no index, so it is neither counted nor logged.
    EXPECT_EQ(world.state.HelpCount, 0);
}

TEST_F(StepsRegisterXE7, AnIdeNeverStartedGetsNothingLoggedAndATellingReason) {
    world.fake.Registry().DeleteTree(RootKey::CurrentUser, world.Key("\\Known Packages"));
    world.fake.Registry().DeleteTree(RootKey::CurrentUser, world.Key("\\Palette"));
    RegisterListed(*world.session);
    // Four package lines and two help lines. With no package registered there is no folder to put
    // on the PATH, so that message is missing.
    ASSERT_EQ(world.paragraphs.size(), 6u);
    const std::string reason =
        "\r\nStart Delphi XE7 once, then run Setup again: its \"Known Packages\" key does not exist yet.";
    // The reason is a second line of the same paragraph. It is given only where the package file
    // exists; a missing file fails before the IDE's key matters.
    EXPECT_EQ(world.paragraphs[0], "Failed to install package Lib70.bpl Data Access Components" + reason);
    EXPECT_EQ(world.paragraphs[1], "Failed to install package Missing.bpl Something");  // the file is missing
    EXPECT_EQ(world.paragraphs[4], "Failed to install package NoBlank.bpl" + reason);
    EXPECT_TRUE(world.LogNames().empty());
    // The registration must not create the keys the IDE makes at its first start.
    EXPECT_FALSE(world.fake.Registry().HasKey(RootKey::CurrentUser, world.Key("\\Known Packages")));
    EXPECT_FALSE(world.fake.Registry().HasKey(RootKey::CurrentUser, world.Key("\\Palette")));
}

TEST_F(StepsRegisterXE7, AWriteRefusedOtherwiseIsAFailureToo) {
    // For a value write the subject is the value's name. The packages' values in the IDE are named
    // by their path and fail, while the log's values, such as "Package1", and the palette's pages
    // still go through.
    world.fake.Faults().FailWhen([](const std::string& op, const std::string& subject) {
        return op == "RegSetValue" && StartsWithText(subject, "$(BDS)");
    });
    RegisterListed(*world.session);
    EXPECT_EQ(world.paragraphs[0],
              "Failed to install package Lib70.bpl Data Access Components\r\nThe IDE's package settings could not be "
              "written.");
    // No package record may outlive the refused write, or a removal would look for something that
    // was never registered. The components are not affected.
    EXPECT_EQ(world.LogNames(), (Strings{"CreatedPage", "Component1", "Component2"}));
}

TEST_F(StepsRegisterXE7, ARunEndedRightAfterARegistrationLeavesALogThatUndoesIt) {
    // The program is stopped at the call after the IDE's write: whatever the
    // IDE holds by then, the log knows.
    struct Case {
        const char* what;
        const char* written;  // the IDE value whose write is the last call made
    };
    const Case cases[] = {{"package", "$(BDS)\\bin\\Lib70.bpl"}, {"component", "Quarry"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Zero stands for "write not found"; it also ends the search loop below at the first
        // match.
        std::uint64_t stopAt = 0;
        std::string undone;  // the IDE after a whole registration and its removal
        {
            StepsWorld clean;
            SeedXE7(clean);
            // Both worlds are seeded alike and have their counters cleared at the same point, so a
            // call number found in this one names the same call in the second.
            clean.fake.Faults().Clear();  // calls counted from here
            clean.fake.Faults().RecordLog(true);
            RegisterListed(*clean.session);
            const auto& ops = clean.fake.Faults().Log();
            const auto& subjects = clean.fake.Faults().Subjects();
            // The index counts from 0 and the calls from 1, so a write at index 9 is call 10 and
            // the stop has to come at call 11.
            for (size_t i = 0; i < ops.size() && stopAt == 0; ++i)
                if (ops[i] == "RegSetValue" && subjects[i] == c.written) stopAt = i + 2;
            clean.fake.Faults().RecordLog(false);
            RemoveInstalled(*clean.session);
            undone = clean.IdeDump();
        }
        // Without a stop point the second run would not be cut off where the case wants it.
        ASSERT_NE(stopAt, 0u);
        StepsWorld run;
        SeedXE7(run);
        const std::string before = run.IdeDump();
        run.fake.Faults().Clear();
        run.fake.Faults().StopAtCall(stopAt);
        EXPECT_THROW(RegisterListed(*run.session), testing::SimulatedStop);
        // The stop has to be lifted before the removal, which makes calls of its own.
        run.fake.Faults().Clear();
        // Shows that the stop came after the write; otherwise the removal would have nothing to
        // undo and the last check would prove little.
        EXPECT_NE(run.IdeDump(), before) << "the IDE was written";
        RemoveInstalled(*run.session);
        // The palette's page order is placed at the end of a whole run only.
        EXPECT_EQ(SortedLines(run.IdeDump()), SortedLines(undone));
    }
}

TEST_F(StepsRegisterXE7, ARegistrationWhoseLogWriteWasGivenUpIsNotMade) {
    // The log's key cannot be opened: both messages, and nothing registered.
    const std::string before = world.IdeDump();
    // For opening or creating a key the subject is the key's path, so this hits the log's key and
    // leaves the IDE's keys usable. A registration that cannot be recorded first must not be made.
    world.fake.Faults().FailWhen([&](const std::string& op, const std::string& subject) {
        return (op == "RegCreateKey" || op == "RegOpenKey") && subject.find("\\Log") != std::string::npos;
    });
    EXPECT_FALSE(RegisterListed(*world.session));
    world.fake.Faults().Clear();
    EXPECT_EQ(world.IdeDump(), before);
    EXPECT_EQ(world.paragraphs[0], "Failed to install package Lib70.bpl Data Access Components");
    EXPECT_TRUE(world.LogNames().empty());
}

// The new page has to stand between "Data Controls" and "Win32", not at the end of the key, even
// when the section lists neither packages nor help.
TEST(StepsRegisterListed, ComponentsOnlyReportNoPackagesAndNoHelpAndStillPlaceThePage) {
    StepsWorld world;
    world.session->PaletteText = "Orvik";
    world.SetSections({"[REGISTER]", "COMPONENT=TSomething"});
    RegisterListed(*world.session);
    EXPECT_EQ(world.paragraphs, (Strings{"No Packages installed", "No Help installed"}));
    EXPECT_EQ(world.fake.Registry().ValueNames(RootKey::CurrentUser, world.Key("\\Palette")),
              (Strings{"Standard", "Data Controls", "Orvik", "Win32"}));
    EXPECT_EQ(world.LogText("Component1"), "TSomething");
}

// "No Packages installed" means that the section lists no package, not that none succeeded.
// Neither file exists here, so both lines fail, and only the help line is reported as absent.
TEST(StepsRegisterListed, TwoFailedPackagesGiveTwoParagraphsAndNoNoPackagesLine) {
    StepsWorld world;
    world.SetSections({"[REGISTER]", "PACKAGE=A.bpl First", "PACKAGE=B.bpl Second"});
    RegisterListed(*world.session);
    EXPECT_EQ(world.paragraphs, (Strings{"Failed to install package A.bpl First",
                                         "Failed to install package B.bpl Second", "No Help installed"}));
}

// The help folder is expanded and compared with the IDE's own without regard to letter case or a
// trailing backslash. Inside it the bare name is enough; for any other folder the full path is
// entered, in capitals.
TEST(StepsRegisterHelp, Delphi7RegistersInItsOpenHelpFilesByBareNameInsideTheIdesHelpFolder) {
    struct Case {
        const char* helpFolder;
        const char* registeredAs;
    };
    const Case cases[] = {
        {"$(DELPHI)\\Help", "ORVIK.HLP"},
        {"c:\\d7\\help\\", "ORVIK.HLP"},
        {"D:\\Lib\\Help", "D:\\LIB\\HELP\\ORVIK.HLP"},
    };
    for (const Case& c : cases) {
        StepsWorld world(Ide::Delphi7);
        world.session->HelpFolder = c.helpFolder;
        // The file lies in both folders, so each case finds it and only the form of the entry
        // differs.
        world.fake.Files().AddFile("C:\\D7\\Help\\ORVIK.HLP", "help");
        world.fake.Files().AddFile("D:\\Lib\\Help\\ORVIK.HLP", "help");
        world.SetSections({"[REGISTER]", "HELP=ORVIK.HLP"});
        RegisterListed(*world.session);
        SCOPED_TRACE(c.helpFolder);
        EXPECT_EQ(world.paragraphs, (Strings{"Helpfile ORVIK.HLP registered", "No Packages installed"}));
        // The new link goes directly below the heading, ahead of the entry that was already there.
        EXPECT_EQ(world.fake.Files().Content("C:\\D7\\Help\\d7.ohl"),
                  std::string(";Third-Party Help\r\n:Link ") + c.registeredAs + "\r\n:Link other.hlp\r\n");
        EXPECT_NE(world.fake.Files()
                      .Content("C:\\D7\\Help\\d7.ohi")
                      ->find(std::string(":Index Orvik Library=") + c.registeredAs),
                  std::string::npos);
        EXPECT_EQ(world.LogNames(), (Strings{"Help1"}));
        // The log keeps the bare file name even where the index holds the full path.
        EXPECT_EQ(world.LogText("Help1"), "ORVIK.HLP");
    }
}

// The help file itself is there, so the failure comes from the index alone, and the second line of
// the paragraph names the index file that was looked for.
TEST(StepsRegisterHelp, OpenHelpFilesMissingMeanAFailureAndNoLogEntry) {
    StepsWorld world(Ide::Delphi7);
    world.fake.Files().Remove("C:\\D7\\Help\\d7.ohl");
    world.fake.Files().Remove("C:\\D7\\Help\\d7.ohi");
    world.session->HelpFolder = "C:\\D7\\Help";
    world.fake.Files().AddFile("C:\\D7\\Help\\ORVIK.HLP", "help");
    world.SetSections({"[REGISTER]", "HELP=ORVIK.HLP"});
    RegisterListed(*world.session);
    EXPECT_EQ(
        world.paragraphs,
        (Strings{"Failed to register helpfile ORVIK.HLP !!\r\nThe IDE's help index C:\\D7\\Help\\d7.ohl was not found.",
                 "No Packages installed"}));
    EXPECT_TRUE(world.LogNames().empty());
}

}  // namespace
}  // namespace orvik::steptest
