// The IDE running while Setup installs: a top-level window titled exactly as
// "Language" makes the install run ask first. No leaves everything as it was
// (a previous installation included) and the main page open; Yes goes on, and
// a file the running IDE holds then fails to copy, which the report says.
#include <gtest/gtest.h>

#include <string>

#include "SetupFormWorld.h"
#include "setup/SetupForm.h"

namespace orvik {
namespace {

using namespace formtest;
using platform::MessageButtons;
using platform::MessageIcon;

const char* const kQuestion =
    "Setup probably won't be able to remove/install all\r\nfiles while Delphi XE7 is running.\r\n\r\n"
    "Continue anyway?";

size_t NotesShown(const SetupFormWorld& world) {
    size_t notes = 0;
    for (const auto& message : world.fake.Ui().messages)
        if (message.caption == "Note") ++notes;
    return notes;
}

std::string Snapshot(const SetupFormWorld& world) {
    return world.fake.Registry().Export(RootKey::CurrentUser, "") +
           world.fake.Registry().Export(RootKey::LocalMachine, "") + world.fake.Files().Export();
}

// Only a window whose whole title is the "Language" value counts, in any letter case.
TEST(BadInputIdeRunning, OnlyAWindowTitledAsTheWholeLanguageValueRaisesTheQuestion) {
    struct Case {
        const char* title;  // nullptr: no window at all
        bool asked;
    };
    const Case cases[] = {
        {"Delphi XE7", true}, {"DELPHI xe7", true},  {"Delphi XE7 - Project1", false},
        {"Delphi", false},    {"Delphi XE8", false}, {nullptr, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title ? c.title : "(no window)");
        SetupFormWorld world;
        TSetupForm& form = world.Form();
        if (c.title) world.fake.Shell().topWindows.push_back(c.title);
        world.fake.Ui().answers.push_back(MessageAnswer::Yes);
        form.OKBtnClick();
        ASSERT_EQ(NotesShown(world), c.asked ? 1u : 0u);
        if (c.asked) {
            const auto& note = world.fake.Ui().messages.front();
            EXPECT_EQ(note.text, kQuestion);
            EXPECT_EQ(note.icon, MessageIcon::Warning);
            EXPECT_EQ(note.buttons, MessageButtons::YesNo);
        }
        // Asked and answered Yes, or not asked: the run goes through either way.
        EXPECT_EQ(form.Page, TSetupPage::Finish);
        EXPECT_EQ(form.ExitCode, TExitCode::Success);
        EXPECT_TRUE(world.fake.Files().Exists(form.UnitGroup().Edit.Text + "\\A.dcu"));
    }
}

TEST(BadInputIdeRunning, AnsweredNoKeepsThePreviousInstallationAndInstallCanBePressedAgain) {
    SetupFormWorld world;
    world.Form().OKBtnClick();  // a first installation, the IDE closed
    ASSERT_EQ(world.form->Page, TSetupPage::Finish);
    const std::string unit = world.form->UnitGroup().Edit.Text + "\\A.dcu";
    ASSERT_TRUE(world.fake.Files().Exists(unit));

    auto second = world.NewRun();
    world.fake.Shell().topWindows.push_back("Delphi XE7");
    world.fake.Ui().messages.clear();
    world.fake.Ui().answers.push_back(MessageAnswer::No);
    const std::string before = Snapshot(world);
    second->OKBtnClick();
    ASSERT_EQ(NotesShown(world), 1u);
    EXPECT_EQ(world.fake.Ui().messages.size(), 1u);  // nothing else was shown
    EXPECT_EQ(second->ExitCode, TExitCode::Cancelled);
    EXPECT_EQ(second->Page, TSetupPage::Main);
    EXPECT_FALSE(second->Terminated);
    // Not even the removal of the previous installation has started.
    EXPECT_EQ(Snapshot(world), before);

    // The user closes the IDE and presses "Install" again: no question, a whole run.
    world.fake.Shell().topWindows.clear();
    second->OKBtnClick();
    EXPECT_EQ(NotesShown(world), 1u);
    EXPECT_EQ(second->Page, TSetupPage::Finish);
    EXPECT_EQ(second->ExitCode, TExitCode::Success);
    EXPECT_TRUE(world.fake.Files().Exists(unit));
}

TEST(BadInputIdeRunning, AnsweredYesGoesOnAndAPackageTheIdeHoldsGivesThePreviousVersionBack) {
    SetupFormWorld world;
    world.Form().OKBtnClick();  // a first installation, the IDE closed
    const std::string package = world.form->DplOutputDir + "\\OrvikD.bpl";
    ASSERT_EQ(world.fake.Files().Content(package), "bpl");

    // The IDE runs with the installed design package loaded; a newer one is in the distribution.
    world.fake.Files().AddFile("C:\\Dist\\Package\\OrvikD.bpl", "new bpl");
    world.fake.Files().SetLocked(package, true);
    world.fake.Shell().topWindows.push_back("Delphi XE7");
    auto second = world.NewRun();
    world.fake.Ui().messages.clear();
    world.fake.Ui().answers.push_back(MessageAnswer::Yes);
    second->OKBtnClick();

    ASSERT_EQ(NotesShown(world), 1u);
    EXPECT_EQ(world.fake.Ui().messages.front().text, kQuestion);
    EXPECT_EQ(second->Page, TSetupPage::Finish);
    EXPECT_EQ(second->ExitCode, TExitCode::FilesNotCopied);
    EXPECT_NE(second->FinishText.find("Not all files copied !!"), std::string::npos) << second->FinishText;
    EXPECT_NE(second->FinishText.find("Nothing has been changed"), std::string::npos) << second->FinishText;
    // The held package could be neither removed nor replaced: the run is undone, and the
    // previous version is there whole, still logged, so a later removal takes it.
    EXPECT_EQ(world.fake.Files().Content(package), "bpl");
    EXPECT_EQ(world.fake.Registry().GetString(RootKey::CurrentUser, kLog, "File1"), package);
    EXPECT_EQ(world.fake.Files().Content(second->UnitGroup().Edit.Text + "\\A.dcu"), "a");

    // Once the IDE is closed, the removal takes everything, the package too.
    world.fake.Files().SetLocked(package, false);
    world.fake.Shell().topWindows.clear();
    world.fake.Ui().messages.clear();
    auto removal = world.NewRun({"/REMOVE", "/SILENT"});
    EXPECT_EQ(removal->ExitCode, TExitCode::Success);
    EXPECT_FALSE(world.fake.Files().Exists(package));
    EXPECT_FALSE(world.fake.Files().Exists(second->UnitGroup().Edit.Text));
}

// The IDE's main window carries the project's name, so its program counts too:
// the IDE's own programs below RootDir, compared as paths, not as texts.
TEST(BadInputIdeRunning, TheIdesOwnProgramRunningRaisesTheQuestion) {
    struct Case {
        Ide ide;
        const char* running;
        bool asked;
    };
    const Case cases[] = {
        {Ide::DelphiXE7, "C:\\IDE\\bin\\bds.exe", true},         {Ide::DelphiXE7, "C:\\IDE\\bin64\\bds.exe", true},
        {Ide::DelphiXE7, "c:/ide//BIN/BDS.EXE", true},           {Ide::DelphiXE7, "C:\\Other\\bin\\bds.exe", false},
        {Ide::DelphiXE7, "C:\\IDE\\bin\\bdsx.exe", false},       {Ide::DelphiXE7, "C:\\IDE\\bds.exe", false},
        {Ide::Delphi7, "C:\\D7\\Bin\\delphi32.exe", true},       {Ide::Delphi7, "C:\\D7\\Bin\\bds.exe", false},
        {Ide::Delphi7, "C:\\D7Extra\\Bin\\delphi32.exe", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.running);
        SetupFormWorld world(c.ide);
        TSetupForm& form = world.Form();
        world.fake.Shell().runningPrograms = {"C:\\Windows\\explorer.exe", c.running};
        world.fake.Ui().answers.push_back(MessageAnswer::No);
        const std::string before = Snapshot(world);
        form.OKBtnClick();
        ASSERT_EQ(NotesShown(world), c.asked ? 1u : 0u);
        if (!c.asked) continue;
        EXPECT_EQ(form.ExitCode, TExitCode::Cancelled);
        EXPECT_EQ(form.Page, TSetupPage::Main);
        EXPECT_EQ(Snapshot(world), before);
    }
}

// The remove mode asks too: in the window after its own question (No keeps
// everything); unattended the answer is to go on, and the question is logged.
TEST(BadInputIdeRunning, TheRemoveModeAsksWhileTheIdeRuns) {
    SetupFormWorld world;
    world.Form().RunInstall();
    ASSERT_EQ(world.form->ExitCode, TExitCode::Success);
    world.fake.Shell().runningPrograms = {"C:\\IDE\\bin\\bds.exe"};
    world.fake.Ui().messages.clear();
    world.fake.Ui().answers = {MessageAnswer::Yes, MessageAnswer::No};
    const std::string installed = Snapshot(world);
    auto declined = world.NewRun({"/REMOVE"});
    EXPECT_EQ(declined->ExitCode, TExitCode::Cancelled);
    ASSERT_EQ(world.fake.Ui().messages.size(), 2u);
    EXPECT_EQ(world.fake.Ui().messages[0].caption, "Confirm");
    EXPECT_EQ(world.fake.Ui().messages[1].caption, "Note");
    EXPECT_EQ(Snapshot(world), installed);

    world.fake.Ui().messages.clear();
    auto silent = world.NewRun({"/REMOVE", "/SILENT"});
    EXPECT_EQ(silent->ExitCode, TExitCode::Success);
    EXPECT_EQ(NotesShown(world), 1u);
    EXPECT_FALSE(world.fake.Files().Exists("C:\\Orvik\\A.dcu"));
}

}  // namespace
}  // namespace orvik
