// One Setup works for the user at a time: a second one, in any mode, changes nothing, says
// "Setup is already running." and ends with AlreadyRunning; the claim ends with the run,
// however the run ends.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "SetupFormWorld.h"
#include "setup/SetupForm.h"

namespace orvik {
namespace {

using namespace formtest;

std::string WorldText(const testing::FakePlatform& fake) {
    return fake.Registry().Export(RootKey::CurrentUser, "") + fake.Registry().Export(RootKey::LocalMachine, "") +
           fake.Files().Export();
}

bool SaysAlreadyRunning(const testing::FakePlatform& fake) {
    for (const testing::ShownMessage& message : fake.Ui().messages)
        if (message.text == "Setup is already running." && message.caption == "Setup") return true;
    return false;
}

// A program of its own on the same machine: its own state, the world's platform.
struct OtherSetup {
    OtherSetup(SetupFormWorld& world, std::vector<std::string> arguments, bool clickInstall) {
        world.fake.Shell().arguments = std::move(arguments);
        form = std::make_unique<TSetupForm>(world.fake.Platform(), state);
        form->FormCreate();
        if (clickInstall && !form->Terminated) form->OKBtnClick();
    }
    SetupState state;
    std::unique_ptr<TSetupForm> form;
};

void Install(SetupFormWorld& world) {
    world.Form().UnitGroup().Edit.Text = "C:\\Orvik\\Units";
    world.Form().OKBtnClick();
    ASSERT_EQ(world.Form().ExitCode, TExitCode::Success);
    world.form.reset();
    world.fake.Ui().messages.clear();
}

struct ModeCase {
    const char* name;
    std::vector<std::string> arguments;
    bool clickInstall;  // the window's Install button (a silent install clicks it itself)
};

const ModeCase kModes[] = {
    {"InstallInTheWindow", {}, true},
    {"UnattendedInstall", {"/SILENT"}, true},
    {"RemovalInTheWindow", {"/REMOVE"}, false},  // the question is answered Yes
    {"UnattendedRemoval", {"/REMOVE", "/SILENT"}, false},
};

TEST(SetupFormOneRun, WhileAnotherHoldsTheRunNoModeChangesAnything) {
    for (const ModeCase& mode : kModes) {
        SCOPED_TRACE(mode.name);
        SetupFormWorld world;
        Install(world);  // something to remove, and a previous version to replace
        const std::string before = WorldText(world.fake);
        // The other Setup, as far as this one can tell: a holder of the name.
        const auto held = world.fake.Platform().shell.ClaimForUser(kRunClaimName);
        ASSERT_NE(held, nullptr);

        OtherSetup second(world, mode.arguments, mode.clickInstall);
        EXPECT_TRUE(second.form->Terminated);
        EXPECT_EQ(second.form->ExitCode, TExitCode::AlreadyRunning);
        EXPECT_TRUE(SaysAlreadyRunning(world.fake));
        EXPECT_EQ(WorldText(world.fake), before);
    }
}

// The Setup at work may be the very removal that has just emptied the log: a second removal
// says that another Setup runs, not that nothing is installed.
TEST(SetupFormOneRun, ARemovalWithoutARecordWhileAnotherHoldsTheRunSaysItRuns) {
    for (const std::vector<std::string>& arguments :
         {std::vector<std::string>{"/REMOVE"}, std::vector<std::string>{"/REMOVE", "/SILENT"}}) {
        SCOPED_TRACE(arguments.size());
        SetupFormWorld world;
        const auto held = world.fake.Platform().shell.ClaimForUser(kRunClaimName);
        ASSERT_NE(held, nullptr);
        const std::string before = WorldText(world.fake);
        OtherSetup second(world, arguments, false);
        EXPECT_TRUE(second.form->Terminated);
        EXPECT_EQ(second.form->ExitCode, TExitCode::AlreadyRunning);
        EXPECT_TRUE(SaysAlreadyRunning(world.fake));
        EXPECT_EQ(WorldText(world.fake), before);
    }
}

TEST(SetupFormOneRun, ASecondSetupStartedDuringAnInstallationIsRefusedAndTheFirstFinishes) {
    SetupFormWorld world;
    // The other programs start while the first copies: its window repaints as each file goes.
    std::vector<TExitCode> others;
    TSetupForm* first = nullptr;
    SetupFormHooks hooks;
    hooks.Changed = [&] {
        if (!first || first->StatusText != "Copying files..." || !others.empty()) return;
        for (const ModeCase& mode : kModes)
            others.push_back(OtherSetup(world, mode.arguments, mode.clickInstall).form->ExitCode);
    };
    world.form = std::make_unique<TSetupForm>(world.fake.Platform(), world.state, hooks);
    world.form->FormCreate();
    world.form->UnitGroup().Edit.Text = "C:\\Orvik\\Units";
    first = world.form.get();
    first->OKBtnClick();

    EXPECT_EQ(others, std::vector<TExitCode>(std::size(kModes), TExitCode::AlreadyRunning));
    EXPECT_EQ(first->ExitCode, TExitCode::Success);
    EXPECT_TRUE(world.fake.Files().Exists("C:\\Orvik\\Units\\A.dcu"));
    // Its run over, the first holds nothing: the removal after it works.
    EXPECT_EQ(world.NewRun({"/REMOVE", "/SILENT"})->ExitCode, TExitCode::Success);
    EXPECT_FALSE(world.fake.Files().Exists("C:\\Orvik\\Units\\A.dcu"));
}

TEST(SetupFormOneRun, AKilledOrFailedRunLeavesTheRunFree) {
    {
        // Killed in the middle of the copy: Windows closes the killed program's handles.
        SetupFormWorld world;
        world.Form().UnitGroup().Edit.Text = "C:\\Orvik\\Units";
        world.fake.Faults().StopAtCall(world.fake.Faults().Calls() + 40);
        EXPECT_THROW(world.Form().OKBtnClick(), testing::SimulatedStop);
        world.form.reset();
        world.fake.Faults().Clear();
        // Stopped before it changed anything: the removal is not refused, and finds no record.
        EXPECT_EQ(world.NewRun({"/REMOVE", "/SILENT"})->ExitCode, TExitCode::NoInstallRecord);
    }
    {
        // An error that ends the run.
        SetupFormWorld world;
        world.Form().UnitGroup().Edit.Text = "C:\\Orvik\\Units";
        world.fake.Faults().FailWhen([](const std::string& op, const std::string& subject) {
            return op == "RegSetValue" && subject == "DirCount";
        });
        world.Form().OKBtnClick();
        EXPECT_EQ(world.Form().ExitCode, TExitCode::Failed);
        world.fake.Faults().Clear();
        const auto next = world.NewRun({"/SILENT"});
        next->UnitGroup().Edit.Text = "C:\\Orvik\\Again";
        next->RunInstall();
        EXPECT_EQ(next->ExitCode, TExitCode::Success);
        EXPECT_TRUE(world.fake.Files().Exists("C:\\Orvik\\Again\\A.dcu")) << "the next run installed";
    }
}

}  // namespace
}  // namespace orvik
