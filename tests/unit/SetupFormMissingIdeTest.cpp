// Start-up with an IDE that is not on the machine, and install runs whose
// folders are not complete paths: a clear message, and nothing changes.
#include <gtest/gtest.h>

#include "SetupFormWorld.h"

namespace orvik::formtest {
namespace {

// Snapshots both registry roots as text, so comparing two snapshots shows whether a run wrote,
// altered or deleted a key. Files are not part of it: a test that also cares about the disk has to
// check that separately, with Exists or Files().Export().
std::string Everything(const testing::FakePlatform& fake) {
    return fake.Registry().Export(RootKey::CurrentUser, "") + fake.Registry().Export(RootKey::LocalMachine, "");
}

// Each case writes its own Setup.ini into the world first and only then calls Form(), because
// start-up itself produces the message and the exit code.
TEST(SetupFormMissingIde, NamesWhatWasLookedForAndWhatIsInstalled) {
    struct Case {
        const char* name;
        std::vector<std::string> ini;
        // Each part is searched for on its own, so their order in the message is not checked.
        std::vector<std::string> expected;  // parts of the message
    };
    // The cases follow the ways the IDE version is arrived at. "Delphi 12" alone leads to BDS
    // 19.0, "C++Builder 10.4" to no version and a key ending in 0.0, LanguageVersion=13 is taken
    // literally as BDS 13.0, and "Delphi 6" leads to a Borland key outside BDS.
    const std::vector<Case> cases = {
        {"Delphi 12 meaning 12 Athens: the table says 10.2 Tokyo",
         {"Language=Delphi 12"},
         {"Setup cannot find Delphi 12 on this computer. Nothing has been installed.",
          "\"Language\" = \"Delphi 12\" without \"LanguageVersion\"", "BDS version 19.0 (RAD Studio 10.2 Tokyo)",
          "HKEY_LOCAL_MACHINE\\SOFTWARE\\Embarcadero\\BDS\\19.0",
          "RAD Studio XE7 in C:\\IDE\\ (\"LanguageVersion\" = 15)", "\"LanguageVersion\" names a BDS version exactly"}},
        {"a version text that decodes to nothing",
         {"Language=C++Builder 10.4"},
         {"\"Language\" = \"C++Builder 10.4\"", "no IDE version at all",
          "HKEY_LOCAL_MACHINE\\SOFTWARE\\Borland\\C++Builder\\0.0"}},
        {"a LanguageVersion no IDE has",
         {"Language=Delphi 13", "LanguageVersion=13"},
         {"\"LanguageVersion\" = \"13\"", "BDS version 13.0 (no such IDE was released)"}},
        {"an IDE before BDS",
         {"Language=Delphi 6"},
         {"reads this as Delphi 6 and looked for it under HKEY_LOCAL_MACHINE\\SOFTWARE\\Borland\\Delphi\\6.0"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetupFormWorld world;
        std::vector<std::string> ini = c.ini;
        ini.push_back("Component=Orvik");
        world.fake.Files().AddFile("C:\\Dist\\Setup.ini", Join(ini));
        // Taken before Form(), so that anything start-up wrote to the registry would show up as a
        // difference.
        const std::string before = Everything(world.fake);
        TSetupForm& form = world.Form();
        EXPECT_TRUE(form.Terminated);
        EXPECT_EQ(form.ExitCode, TExitCode::IdeNotInstalled);
        // ASSERT, because the next line indexes messages[0]. A failure here leaves the whole test,
        // so the remaining cases do not run.
        ASSERT_EQ(world.fake.Ui().messages.size(), 1u);
        const std::string& text = world.fake.Ui().messages[0].text;
        for (const std::string& part : c.expected)
            EXPECT_NE(text.find(part), std::string::npos) << part << "\n" << text;
        EXPECT_EQ(world.fake.Ui().messages[0].icon, platform::MessageIcon::Error);
        EXPECT_EQ(Everything(world.fake), before);
        // The program ends: Install does nothing.
        form.OKBtnClick();
        // The registry comparison ran before the click, so this check is the one that covers what
        // OKBtnClick might have done.
        EXPECT_FALSE(world.fake.Files().Exists("C:\\Orvik"));
    }
}

// The IDE's registry key stays and only its folder goes, which shows that the key alone does not
// count as an installed IDE. The message is expected even with /SILENT.
TEST(SetupFormMissingIde, ARootFolderThatIsGoneIsNoInstalledIde) {
    SetupFormWorld world;
    world.fake.Files().Remove("C:\\IDE");
    world.fake.Shell().arguments = {"/SILENT"};
    TSetupForm& form = world.Form();
    EXPECT_TRUE(form.Terminated);
    EXPECT_EQ(form.ExitCode, TExitCode::IdeNotInstalled);
    ASSERT_EQ(world.fake.Ui().messages.size(), 1u);
    EXPECT_NE(world.fake.Ui().messages[0].text.find("Its root folder \"C:\\IDE\\\" does not exist."),
              std::string::npos);
}

TEST(SetupFormMissingIde, NoIdeAtAllIsSaid) {
    SetupFormWorld world;
    world.fake.Registry().DeleteTree(RootKey::LocalMachine, kXe7Key);
    world.Form();
    ASSERT_EQ(world.fake.Ui().messages.size(), 1u);
    EXPECT_NE(
        world.fake.Ui().messages[0].text.find("No Delphi, C++Builder or RAD Studio is installed on this computer."),
        std::string::npos);
}

// The library can still be removed after its IDE was: the log holds full paths.
TEST(SetupFormMissingIde, RemoveModeStillRemoves) {
    // A real install run comes first, so the removal has a log and files to work on. The ASSERT on
    // A.dcu gives the last check its meaning: the file was there and the removal took it away.
    SetupFormWorld world;
    world.Form().RunInstall();
    ASSERT_EQ(world.form->ExitCode, TExitCode::Success);
    ASSERT_TRUE(world.fake.Files().Exists("C:\\Orvik\\A.dcu"));
    world.fake.Registry().DeleteTree(RootKey::LocalMachine, kXe7Key);
    world.fake.Ui().messages.clear();
    // No RunInstall follows, since with /REMOVE the removal is already done when NewRun returns.
    const auto removal = world.NewRun({"/REMOVE", "/SILENT"});
    EXPECT_EQ(removal->ExitCode, TExitCode::Success);
    EXPECT_FALSE(world.fake.Files().Exists("C:\\Orvik\\A.dcu"));
}

// The install run was refused before anything changed, with one error
// message that holds every part and says so.
void ExpectRefused(SetupFormWorld& world, const std::string& before, const std::vector<std::string>& parts) {
    // Needs a form already created through world.Form(), and a snapshot taken before RunInstall.
    // An ASSERT failing in here returns only from this helper; the calling loop goes on with its
    // next case.
    EXPECT_EQ(world.form->ExitCode, TExitCode::Failed);
    EXPECT_EQ(world.form->Page, TSetupPage::Main);
    EXPECT_EQ(Everything(world.fake), before);
    ASSERT_EQ(world.fake.Ui().messages.size(), 1u);
    const std::string& text = world.fake.Ui().messages[0].text;
    for (const std::string& part : parts) EXPECT_NE(text.find(part), std::string::npos) << part << "\n" << text;
    EXPECT_NE(text.find("Nothing has been changed."), std::string::npos) << text;
}

TEST(SetupFormTargets, AFolderThatIsNotACompletePathChangesNothing) {
    struct Case {
        const char* folder;
        bool refused;
    };
    // Refused are a relative name, a path without a drive, a drive without a root ("C:Orvik"
    // depends on the current folder of C:) and a server without a share. A folder given as an IDE
    // macro is taken.
    const Case cases[] = {
        {"Lib", true},
        {"\\include\\vcl", true},
        {"C:Orvik", true},
        {"$(BDSCOMMONDIR)", false},
        {"C:\\Orvik\\Units", false},
        {"\\\\server\\share\\Orvik", false},
        {"\\\\server", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.folder);
        SetupFormWorld world;
        TSetupForm& form = world.Form();
        ASSERT_FALSE(form.Terminated);
        form.UnitGroup().Edit.Text = c.folder;
        // Taken after start-up, so only what RunInstall changes can make a difference.
        const std::string before = Everything(world.fake);
        form.RunInstall();
        if (!c.refused) {
            // Taken: the run goes on (a share that is not there fails the copy, not the check).
            EXPECT_NE(form.ExitCode, TExitCode::Failed);
            EXPECT_EQ(form.Page, TSetupPage::Finish);
            continue;
        }
        // The registry snapshot cannot show a folder that was created, hence this separate check.
        EXPECT_FALSE(world.fake.Files().Exists("C:\\Orvik"));
        ExpectRefused(world, before, {"\"Unit & Libraries (dcu, obj, dfm)\"", std::string("\"") + c.folder + "\""});
    }
}

TEST(SetupFormTargets, AFolderInsideItsSourceOrHoldingItChangesNothing) {
    struct Case {
        const char* folder;
        const char* problem;  // empty: taken
    };
    // The comparison has to see through letter case, forward and doubled slashes and short names.
    // It must also work on whole folder names: "C:\Dist\UnitsXE7" begins with the text
    // "C:\Dist\Units" yet is not inside it.
    const Case cases[] = {
        {"C:\\Dist\\Units\\XE7", "lies inside the folder its files are copied from"},
        {"c:/dist//UNITS/Sub", "lies inside the folder its files are copied from"},
        {"C:\\DIST~1\\Units\\XE7", "lies inside the folder its files are copied from"},
        {"C:\\Dist", "holds the folder its files are copied from"},
        {"C:\\", "holds the folder its files are copied from"},
        {"C:\\Dist\\Units", ""},     // the files are there already: nothing to copy
        {"C:\\Dist\\UnitsXE7", ""},  // beside the source, not inside it
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.folder);
        SetupFormWorld world;
        // Without this alias DIST~1 would be an unrelated folder, and the third case would not lie
        // inside the source.
        world.fake.Files().SetShortName("C:\\Dist", "DIST~1");
        TSetupForm& form = world.Form();
        ASSERT_FALSE(form.Terminated);
        form.UnitGroup().Edit.Text = c.folder;
        const std::string before = Everything(world.fake);
        const std::string filesBefore = world.fake.Files().Export();
        form.RunInstall();
        if (!*c.problem) {
            EXPECT_EQ(form.Page, TSetupPage::Finish);
            EXPECT_NE(form.ExitCode, TExitCode::Failed);
            continue;
        }
        EXPECT_EQ(world.fake.Files().Export(), filesBefore);
        // Caption and problem are joined into one part, so the message must blame this very group.
        ExpectRefused(world, before, {"\"Unit & Libraries (dcu, obj, dfm)\" " + std::string(c.problem)});
    }
}

TEST(SetupFormTargets, AFolderHoldingASemicolonForAnIdePathChangesNothing) {
    struct Case {
        int group;  // index in window order
        const char* folder;
        bool refused;
    };
    // IDE paths are lists separated by semicolons, so a folder holding one would be split:
    // "C:\Lib;Orvik\Units" would become "C:\Lib" and "Orvik\Units". A semicolon at the very end is
    // refused too.
    const Case cases[] = {
        {1, "C:\\Lib;Orvik\\Units", true},
        {3, "C:\\Lib\\Orvik;Source", true},
        {1, "C:\\Lib\\Orvik;", true},
        // Folders that go on no IDE path may hold one.
        {6, "C:\\Lib;Orvik\\Doc", false},
        {1, "C:\\Lib\\Orvik\\Units", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.folder);
        SetupFormWorld world;
        TSetupForm& form = world.Form();
        ASSERT_FALSE(form.Terminated);
        // The index counts from zero. Keeping the group lets the expected message below use its
        // own caption.
        TTargetGroup& group = form.Groups[static_cast<size_t>(c.group)];
        group.Edit.Text = c.folder;
        const std::string before = Everything(world.fake);
        form.RunInstall();
        if (!c.refused) {
            EXPECT_EQ(form.Page, TSetupPage::Finish);
            continue;
        }
        EXPECT_EQ(form.ExitCode, TExitCode::Failed);
        EXPECT_EQ(form.Page, TSetupPage::Main);
        EXPECT_EQ(Everything(world.fake), before);
        ASSERT_EQ(world.fake.Ui().messages.size(), 1u);
        const std::string& text = world.fake.Ui().messages[0].text;
        EXPECT_NE(text.find("\"" + group.Check.Caption + "\" holds a \";\""), std::string::npos) << text;
        EXPECT_NE(text.find(std::string("\"") + c.folder + "\""), std::string::npos) << text;
        EXPECT_NE(text.find("Nothing has been changed."), std::string::npos);
    }
}

}  // namespace
}  // namespace orvik::formtest
