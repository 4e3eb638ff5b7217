// What ended a run, and the one mapping to the program's exit code: every
// outcome has its code, every code an outcome, and work done in pieces (the
// add-on after the library, leaving the window after a run) keeps the code the
// first piece that went wrong gave.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "setup/RunOutcome.h"
#include "setup/SetupForm.h"
#include "SetupFormWorld.h"

namespace orvik {
namespace {

using namespace formtest;

// An add-on script whose copy finds no file (its last line is never run).
const char* const kFailingAddOn =
    "PLUGIN=Tessel 1.0\r\n"
    "ONERROR=Tessel could not be installed.\r\n"
    "COPYFILE=missing.dll\r\n"
    "# the end\r\n";

TEST(RunOutcome, EveryOutcomeEndsWithItsExitCode) {
    struct Case {
        RunOutcome outcome;
        int code;
    };
    const Case cases[] = {
        {RunOutcome::Done, 0},           {RunOutcome::FilesNotCopied, 1},  {RunOutcome::ConfigUnreadable, 2},
        {RunOutcome::Cancelled, 3},      {RunOutcome::Failed, 4},          {RunOutcome::LicenceUnreadable, 5},
        {RunOutcome::AddOnFailed, 6},    {RunOutcome::IdeMissing, 7},      {RunOutcome::RegistrationFailed, 8},
        {RunOutcome::NotEnoughSpace, 9}, {RunOutcome::AlreadyRunning, 10}, {RunOutcome::NoRecord, 11},
        {RunOutcome::UnknownSwitch, 12},
    };
    ASSERT_EQ(std::size(cases), static_cast<size_t>(kRunOutcomeCount)) << "an outcome without a row";
    std::set<int> codes;
    for (const Case& c : cases) {
        const int code = static_cast<int>(ExitCodeFor(c.outcome));
        EXPECT_EQ(code, c.code) << "outcome " << static_cast<int>(c.outcome);
        EXPECT_STRNE(ExitCodeMeaning(code), "unknown exit code") << code;
        codes.insert(code);
    }
    // Every documented code is what some run ends with.
    EXPECT_EQ(codes.size(), static_cast<size_t>(TExitCode::UnknownSwitch) + 1);
    // A value outside the list is never taken for success.
    EXPECT_EQ(ExitCodeFor(static_cast<RunOutcome>(kRunOutcomeCount)), TExitCode::Failed);
}

TEST(RunOutcome, TheFirstPieceThatWentWrongDecides) {
    struct Case {
        const char* name;
        RunOutcome earlier;
        RunOutcome later;
        RunOutcome combined;
    };
    const Case cases[] = {
        {"both done", RunOutcome::Done, RunOutcome::Done, RunOutcome::Done},
        {"the second IDE failed", RunOutcome::Done, RunOutcome::Failed, RunOutcome::Failed},
        {"the first IDE's copy failed, the second's registration", RunOutcome::FilesNotCopied,
         RunOutcome::RegistrationFailed, RunOutcome::FilesNotCopied},
        {"the first failed, the second was done", RunOutcome::IdeMissing, RunOutcome::Done, RunOutcome::IdeMissing},
    };
    for (const Case& c : cases) EXPECT_EQ(Combined(c.earlier, c.later), c.combined) << c.name;
}

TEST(RunOutcome, AFailedAddOnOnlyChangesARunThatWasDone) {
    struct Case {
        RunOutcome run;
        bool addOnFailed;
        RunOutcome result;
    };
    const Case cases[] = {
        {RunOutcome::Done, false, RunOutcome::Done},
        {RunOutcome::Done, true, RunOutcome::AddOnFailed},
        {RunOutcome::RegistrationFailed, true, RunOutcome::RegistrationFailed},
        {RunOutcome::RegistrationFailed, false, RunOutcome::RegistrationFailed},
        {RunOutcome::FilesNotCopied, true, RunOutcome::FilesNotCopied},
    };
    for (const Case& c : cases)
        EXPECT_EQ(AfterAddOn(c.run, c.addOnFailed), c.result)
            << static_cast<int>(c.run) << (c.addOnFailed ? " with a failed add-on" : "");
}

TEST(RunOutcome, CancelAfterAFailureStillSaysItFailed) {
    for (int i = 0; i < kRunOutcomeCount; ++i) {
        const auto last = static_cast<RunOutcome>(i);
        EXPECT_EQ(LeftByCancel(last), last == RunOutcome::Failed ? RunOutcome::Failed : RunOutcome::Cancelled) << i;
    }
}

// The same rules as the window applies them: a run, then the add-on offer, then
// the button the window is left by.
TEST(SetupFormExitCodes, TheCodeOfTheFirstThingThatWentWrongIsKept) {
    enum class Leave { None, Cancel, Close };
    struct Case {
        const char* name;
        bool failedHelpLine;  // a "[REGISTER]" HELP line that cannot be registered
        bool failedAddOn;     // the add-on is offered, taken, and its copy fails
        bool relativeFolder;  // the Units folder is not a complete path: the run ends before any change
        bool shortDrive;      // drive C: has no room
        Leave leave;
        TExitCode code;
    };
    const Case cases[] = {
        {"the add-on fails after a registration failure", true, true, false, false, Leave::None,
         TExitCode::RegistrationFailed},
        {"the add-on fails after a run that was done", false, true, false, false, Leave::None, TExitCode::AddOnFailed},
        {"Close after a registration failure", true, false, false, false, Leave::Close, TExitCode::RegistrationFailed},
        {"Close after a failed add-on", false, true, false, false, Leave::Close, TExitCode::AddOnFailed},
        {"Cancel after a run that failed", false, false, true, false, Leave::Cancel, TExitCode::Failed},
        {"Close after a run that failed", false, false, true, false, Leave::Close, TExitCode::Failed},
        // Nothing failed: the user chose not to go on.
        {"Cancel after a short drive", false, false, false, true, Leave::Cancel, TExitCode::Cancelled},
        {"Close after a short drive", false, false, false, true, Leave::Close, TExitCode::NotEnoughSpace},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetupFormWorld world;
        auto& files = world.fake.Files();
        if (c.failedHelpLine) {
            world.config.push_back("[REGISTER]");
            world.config.push_back("HELP=Missing.hlp");
            files.AddFile("C:\\Dist\\Setup.ini", Join(world.config));
        }
        if (c.failedAddOn) {
            files.AddFile("C:\\Dist\\tessel\\tessel.dll", "dll");
            files.AddFile("C:\\Dist\\tessel\\Setup.dat", kFailingAddOn);
        }
        if (c.shortDrive) files.SetFreeBytes("C:", 10);
        TSetupForm& form = world.Form();
        // The offer, then the add-on script's own box.
        if (c.failedAddOn) world.fake.Ui().answers = {MessageAnswer::Yes, MessageAnswer::Ok};
        if (c.relativeFolder) form.UnitGroup().Edit.Text = "Orvik\\Units";
        form.OKBtnClick();
        if (c.failedAddOn) {
            EXPECT_NE(form.FinishText.find("Tessel could not be installed."), std::string::npos) << form.FinishText;
        }
        if (c.leave == Leave::Cancel) form.CancelBtnClick();
        if (c.leave == Leave::Close) form.CloseBtnClick();
        EXPECT_EQ(form.Terminated, c.leave != Leave::None);
        EXPECT_EQ(form.ExitCode, c.code);
        EXPECT_EQ(ExitCodeFor(form.Outcome()), form.ExitCode);
    }
}

}  // namespace
}  // namespace orvik
