// A run over several IDEs is one run: another Setup started between two of its
// IDEs, in any mode, is refused (AlreadyRunning) and changes nothing, and the
// run goes on into the next IDE; the claim ends after the last.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "SeveralIdesWorld.h"
#include "setup/MultiSetup.h"
#include "setup/SeveralForm.h"

namespace orvik {
namespace {

using namespace severaltest;

// Joins both registry roots and the file system into one text, so an equal result before and after
// means that no setting and no file was touched, the user's own settings included.
std::string WholeWorld(const SeveralIdesWorld& world) {
    return world.fake.Registry().Export(RootKey::CurrentUser, "") +
           world.fake.Registry().Export(RootKey::LocalMachine, "") + world.fake.Files().Export();
}

DistributionLayout Layout(SeveralIdesWorld& world) {
    return FindProgramDistribution(world.fake.Platform().files, world.fake.Shell().programPath);
}

// Another program on the same machine: its own state and command line.
TExitCode RunUnattended(SeveralIdesWorld& world, const std::vector<std::string>& arguments) {
    SetupState state;
    // Overwrites the arguments of the shell that all programs in this world share. A caller that
    // starts this in the middle of another run has to put the old ones back.
    world.fake.Shell().arguments = arguments;
    return RunSeveral(world.fake.Platform(), state, Layout(world), ParseCommandLine(arguments));
}

TExitCode RunInTheWindow(SeveralIdesWorld& world, const std::vector<std::string>& arguments) {
    SetupState state;
    world.fake.Shell().arguments = arguments;
    TSeveralForm form(world.fake.Platform(), state, Layout(world));
    form.FormCreate();
    // A refused start already terminates the form in FormCreate, and its exit code is then the
    // result. OK is clicked only if the window would really have stayed open.
    if (!form.Terminated) form.OKBtnClick();
    return form.ExitCode;
}

struct SecondCase {
    const char* name;
    bool removes;  // has something to remove only after an installation
    std::function<TExitCode(SeveralIdesWorld&)> start;
};

const SecondCase kSeconds[] = {
    {"install in the window", false, [](SeveralIdesWorld& w) { return RunInTheWindow(w, {}); }},
    {"unattended install", false, [](SeveralIdesWorld& w) { return RunUnattended(w, {"/SILENT"}); }},
    {"unattended removal", true,
     [](SeveralIdesWorld& w) {
         return RunUnattended(w, {"/REMOVE", "/SILENT"});
     }},
    {"removal with its questions", true, [](SeveralIdesWorld& w) { return RunUnattended(w, {"/REMOVE"}); }},
};

// Starts every second Setup once the first IDE's result is in; each must be refused and change nothing.
std::function<void(const std::string&, const std::string&)> SecondsBetweenIdes(SeveralIdesWorld& world,
                                                                               std::vector<std::string>& log,
                                                                               int& started) {
    // The callback holds references, so the world, the log and the counter must live as long as
    // the state that carries it. The second programs use states of their own without a trace, so
    // their messages do not come back in here.
    return [&world, &log, &started](const std::string& kind, const std::string& text) {
        log.push_back(kind + ": " + text);
        // Lets through only the result line of 11, the point between the two IDEs. The result of
        // 12 is logged but starts nothing, so each second program runs once.
        if (kind != "result" || text.find("Delphi 11 Alexandria") == std::string::npos) return;
        const std::vector<std::string> firstsArguments = world.fake.Shell().arguments;
        for (const SecondCase& second : kSeconds) {
            SCOPED_TRACE(second.name);
            const std::string before = WholeWorld(world);
            // Messages pile up over the second programs, so each one is checked against the count
            // before it: exactly one more, and the newest is the refusal.
            const size_t shown = world.fake.Ui().messages.size();
            EXPECT_EQ(second.start(world), TExitCode::AlreadyRunning);
            ASSERT_EQ(world.fake.Ui().messages.size(), shown + 1);
            EXPECT_EQ(world.fake.Ui().messages.back().text, "Setup is already running.");
            EXPECT_EQ(WholeWorld(world), before);
            ++started;
        }
        // The first run is still going on and has 12 ahead of it. It must find its own arguments
        // again, not the "/REMOVE" of the last second program.
        world.fake.Shell().arguments = firstsArguments;
    };
}

struct FirstCase {
    const char* name;
    std::function<TExitCode(SeveralIdesWorld&, SetupState&)> run;
};

const FirstCase kFirsts[] = {
    {"unattended",
     [](SeveralIdesWorld& w, SetupState& state) {
         w.fake.Shell().arguments = {"/SILENT"};
         return RunSeveral(w.fake.Platform(), state, Layout(w), ParseCommandLine({"/SILENT"}));
     }},
    {"in the window",
     [](SeveralIdesWorld& w, SetupState& state) {
         w.fake.Shell().arguments = {};
         TSeveralForm form(w.fake.Platform(), state, Layout(w));
         form.FormCreate();
         form.OKBtnClick();
         return form.ExitCode;
     }},
};

TEST(SeveralIdesOneRun, ASecondSetupBetweenTwoIdesIsRefusedAndTheRunGoesOn) {
    for (const FirstCase& first : kFirsts) {
        SCOPED_TRACE(first.name);
        SeveralIdesWorld world;
        std::vector<std::string> log;
        int started = 0;
        SetupState state;
        // The trace must be in place before the run starts. The world, log and counter are
        // declared before the state and so outlive it.
        state.Trace = SecondsBetweenIdes(world, log, started);
        EXPECT_EQ(first.run(world, state), TExitCode::Success);
        // The refusals are checked inside a callback, which would pass unnoticed if it were never
        // called or left early. Four programs started prove that it ran to its end.
        EXPECT_EQ(started, static_cast<int>(std::size(kSeconds)));
        for (size_t i = 0; i < 2; ++i)
            EXPECT_TRUE(world.fake.Registry().HasKey(RootKey::LocalMachine, EntryKey(kIdes[i]))) << kIdes[i].language;
        EXPECT_FALSE(world.fake.Shell().userClaims.count(kRunClaimName)) << "the claim ends with the run";
        // Over, the run is free: a removal of both works.
        EXPECT_EQ(RunUnattended(world, {"/REMOVE", "/SILENT"}), TExitCode::Success);
        EXPECT_FALSE(world.fake.Registry().HasKey(RootKey::LocalMachine, EntryKey(kIdes[0])));
    }
}

TEST(SeveralIdesOneRun, WhileAnotherHoldsTheRunNoIdeIsTouched) {
    for (const SecondCase& mode : kSeconds) {
        SCOPED_TRACE(mode.name);
        SeveralIdesWorld world;
        if (mode.removes) {
            // Without an installation a removal would have nothing to change, and an unchanged
            // machine would say nothing about the refusal.
            ASSERT_EQ(RunUnattended(world, {"/SILENT"}), TExitCode::Success);
        }
        const std::string before = WholeWorld(world);
        // The handle is kept in a variable to the end of the loop body, so that the run is still
        // claimed while the mode under test starts.
        const auto held = world.fake.Platform().shell.ClaimForUser(kRunClaimName);
        ASSERT_NE(held, nullptr);
        EXPECT_EQ(mode.start(world), TExitCode::AlreadyRunning);
        EXPECT_EQ(WholeWorld(world), before);
    }
}

}  // namespace
}  // namespace orvik
