// A run over several IDEs that never ended: the next start over the
// distribution undoes it once for all the IDEs, before it looks at them, and
// says so where it shows its own texts, whichever IDEs then take part.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "SeveralIdesWorld.h"
#include "setup/MultiSetup.h"
#include "setup/SeveralForm.h"
#include "steps/Transaction.h"

namespace orvik {
namespace {

using namespace severaltest;

const char* const kUndone = "Setup has undone what it had changed";
const char* const kUndoneInPart = "Setup has undone what it could";

DistributionLayout Layout(SeveralIdesWorld& world) {
    return FindProgramDistribution(world.fake.Platform().files, world.fake.Shell().programPath);
}

// The package the killed run had copied into the first IDE's output folder.
std::string CopiedPackage() { return CommonOf(kIdes[0]) + "\\Bpl\\OrvikD" + kIdes[0].suffix + ".bpl"; }

// A first installation into every IDE, killed at the first IDE's unit: its journal stays open.
void KillTheInstallation(SeveralIdesWorld& world) {
    world.fake.Faults().FailWhen([](const std::string& op, const std::string& subject) {
        if (op == "CopyFile" && subject.find("Orvik.Grid.dcu") != std::string::npos) throw testing::SimulatedStop();
        return false;
    });
    SetupState state;
    world.fake.Shell().arguments = {"/SILENT"};
    EXPECT_THROW(RunSeveral(world.fake.Platform(), state, Layout(world), ParseCommandLine({"/SILENT"})),
                 testing::SimulatedStop);
    world.fake.Faults().Clear();
    ASSERT_TRUE(world.fake.Registry().HasKey(RootKey::CurrentUser, kJournalKey));
    ASSERT_TRUE(world.fake.Files().Exists(CopiedPackage()));
}

size_t Count(const std::string& text, const std::string& part) {
    size_t count = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
    return count;
}

std::string Boxes(const SeveralIdesWorld& world) {
    std::string text;
    for (const auto& message : world.fake.Ui().messages) text += message.caption + ": " + message.text + "\n";
    return text;
}

struct Mode {
    const char* name;
    std::vector<std::string> arguments;
    bool window;  // TSeveralForm, the first IDE unticked (its form is the one that looked first)
};
const Mode kModes[] = {
    {"window install, the first IDE unticked", {}, true},
    {"unattended install", {"/SILENT"}, false},
    {"unattended removal", {"/REMOVE", "/SILENT"}, false},
    {"removal with its questions", {"/REMOVE"}, false},
};

struct Ended {
    TExitCode code = TExitCode::Success;
    std::string said;  // the finish page (window), the run log and every box
};

Ended Start(SeveralIdesWorld& world, const Mode& mode) {
    Ended ended;
    world.fake.Ui().messages.clear();
    world.fake.Shell().arguments = mode.arguments;
    SetupState state = world.NewState();
    if (mode.window) {
        TSeveralForm form(world.fake.Platform(), state, Layout(world));
        form.FormCreate();
        form.CheckIde(0, false);
        if (!form.Terminated) form.OKBtnClick();
        ended.code = form.ExitCode;
        ended.said = form.FinishText;
    } else {
        ended.code = RunSeveral(world.fake.Platform(), state, Layout(world), ParseCommandLine(mode.arguments));
    }
    ended.said += world.LogText() + Boxes(world);
    return ended;
}

TEST(SeveralIdesRecovery, TheStartUndoesAKilledRunOnceForAllIdes) {
    for (const Mode& mode : kModes) {
        SCOPED_TRACE(mode.name);
        SeveralIdesWorld world;
        const std::string before = world.Machine();
        KillTheInstallation(world);
        const Ended ended = Start(world, mode);
        EXPECT_EQ(ended.code, TExitCode::Success);
        EXPECT_FALSE(world.fake.Registry().HasKey(RootKey::CurrentUser, kJournalKey));
        // The finish page (or the box) says so; the run log has it once more only for the finish page.
        EXPECT_EQ(Count(ended.said, kUndone), mode.window ? 2u : 1u) << ended.said;
        if (mode.window) {
            EXPECT_FALSE(world.fake.Registry().HasKey(RootKey::LocalMachine, EntryKey(kIdes[0])));
            EXPECT_TRUE(world.fake.Registry().HasKey(RootKey::LocalMachine, EntryKey(kIdes[1])));
        } else if (mode.arguments.front() == "/SILENT") {
            for (const SeededIde& ide : {kIdes[0], kIdes[1]})
                EXPECT_TRUE(world.fake.Registry().HasKey(RootKey::LocalMachine, EntryKey(ide))) << ide.language;
        } else {
            // Nothing was installed after the undo: nothing to remove, and the machine is as before.
            EXPECT_EQ(world.Machine(), before);
        }
    }
}

// The package the killed run copied is held open by another program: it
// cannot be taken away, and no mode goes on (exit code 4); one box says what
// is left, and the start after it is free finishes it.
TEST(SeveralIdesRecovery, AnIncompleteRecoveryKeepsTheRunFromGoingOn) {
    for (const Mode& mode : kModes) {
        SCOPED_TRACE(mode.name);
        SeveralIdesWorld world;
        const std::string before = world.Machine();
        KillTheInstallation(world);
        world.fake.Files().SetLocked(CopiedPackage(), true);
        const Ended ended = Start(world, mode);
        EXPECT_EQ(ended.code, TExitCode::Failed);
        EXPECT_EQ(Count(Boxes(world), "file " + CopiedPackage()), 1u) << Boxes(world);
        EXPECT_EQ(Count(Boxes(world), "next start finishes"), 1u) << Boxes(world);
        EXPECT_GE(Count(ended.said, kUndoneInPart), 1u) << ended.said;
        EXPECT_TRUE(world.fake.Registry().HasKey(RootKey::CurrentUser, kJournalKey));
        EXPECT_FALSE(world.fake.Registry().HasKey(RootKey::LocalMachine, EntryKey(kIdes[1]))) << "nothing went on";
        EXPECT_FALSE(world.fake.Files().Exists(CommonOf(kIdes[1]) + "\\Bpl\\OrvikD" + kIdes[1].suffix + ".bpl"));

        world.fake.Files().SetLocked(CopiedPackage(), false);
        world.fake.Ui().messages.clear();
        SetupState state = world.NewState();
        EXPECT_EQ(RunSeveral(world.fake.Platform(), state, Layout(world), ParseCommandLine({"/REMOVE", "/SILENT"})),
                  TExitCode::Success);
        EXPECT_FALSE(world.fake.Registry().HasKey(RootKey::CurrentUser, kJournalKey));
        EXPECT_EQ(world.Machine(), before);
    }
}

}  // namespace
}  // namespace orvik
