// The fault sweep: a whole installation and a whole removal are run again and
// again, with platform call k failing, or with the program stopped at call k as
// if killed, for every k the clean pair makes. After each, a clean installation
// and removal must leave the simulated IDE and file system exactly as a clean
// pair alone leaves them (the remembered choices and the emptied log key are
// kept on purpose, which the baseline includes).
#include <gtest/gtest.h>

#include <algorithm>
#include <iostream>
#include <sstream>

#include "SetupFormWorld.h"

namespace orvik {
namespace {

using namespace formtest;

void StartProgram(SetupFormWorld& world, std::vector<std::string> arguments, bool install) {
    world.fake.Shell().arguments = std::move(arguments);
    SetupState state;
    TSetupForm form(world.fake.Platform(), state);
    form.FormCreate();
    if (install && !form.Terminated) form.RunInstall();
}

void InstallAndRemove(SetupFormWorld& world) {
    StartProgram(world, {"/SILENT"}, true);
    StartProgram(world, {"/REMOVE", "/SILENT"}, false);
}

// The state that must come back: every key and value, file and folder, with two
// allowances. A text value means the same with or without its terminating zero
// (the IDE model writes none). The remembered choices are the user's, kept on
// purpose and rewritten by every run: their values are left out, and the order
// of the values in the program's own keys does not matter.
std::string Snapshot(const SetupFormWorld& world) {
    std::string result;
    std::vector<std::string> ownValues;
    bool inOwnKey = false;
    auto flushOwn = [&] {
        std::sort(ownValues.begin(), ownValues.end());
        for (const auto& value : ownValues) result += value + "\n";
        ownValues.clear();
    };
    std::istringstream lines(world.fake.Registry().Export(RootKey::CurrentUser, "") +
                             world.fake.Registry().Export(RootKey::LocalMachine, ""));
    for (std::string line; std::getline(lines, line);) {
        if (line.size() > 3 && line.compare(line.size() - 3, 3, "\\0\"") == 0) line.erase(line.size() - 3, 2);
        if (!line.empty() && line.front() == '[') {
            flushOwn();
            inOwnKey = line.find("\\Marrowind") != std::string::npos;
            result += line + "\n";
        } else if (inOwnKey) {
            if (line.rfind("\"Setup", 0) != 0) ownValues.push_back(line);
        } else {
            result += line + "\n";
        }
    }
    flushOwn();
    return result + world.fake.Files().Export();
}

enum class Fault { Fail, Stop };

struct SweepResult {
    std::uint64_t calls = 0;
    int leftSomething = 0;
    // The first few calls that left something, with the platform operation and its subject.
    std::vector<std::string> examples;
};

SweepResult Sweep(Fault fault) {
    SweepResult result;
    SetupFormWorld clean;
    clean.fake.Faults().RecordLog(true);
    InstallAndRemove(clean);
    result.calls = clean.fake.Faults().Calls();
    const std::vector<std::string> operations = clean.fake.Faults().Log();
    const std::vector<std::string> subjects = clean.fake.Faults().Subjects();
    const std::string baseline = [] {
        SetupFormWorld world;
        InstallAndRemove(world);
        InstallAndRemove(world);
        return Snapshot(world);
    }();
    for (std::uint64_t k = 1; k <= result.calls; ++k) {
        SetupFormWorld world;
        if (fault == Fault::Fail) world.fake.Faults().FailCall(k);
        else world.fake.Faults().StopAtCall(k);
        try {
            InstallAndRemove(world);
        } catch (const testing::SimulatedStop&) {
            // killed: nothing of that program runs any more
        }
        world.fake.Faults().Clear();
        world.fake.Ui().messages.clear();
        InstallAndRemove(world);
        if (Snapshot(world) != baseline) {
            ++result.leftSomething;
            if (result.examples.size() < 8) {
                const size_t i = static_cast<size_t>(k - 1);
                result.examples.push_back(std::to_string(k) + " " + (i < operations.size() ? operations[i] : "?") + " " +
                                          (i < subjects.size() ? subjects[i] : ""));
            }
        }
    }
    return result;
}

TEST(FaultSweep, EveryFailedCallIsUndoneByTheNextInstallationAndRemoval) {
    const SweepResult result = Sweep(Fault::Fail);
    std::cout << "fault sweep (failing call): " << result.calls << " calls swept, " << result.leftSomething
              << " left anything behind\n";
    EXPECT_GT(result.calls, 100u);
    EXPECT_EQ(result.leftSomething, 0) << "first failing calls: " << ::testing::PrintToString(result.examples);
}

TEST(FaultSweep, EveryStopIsUndoneByTheNextInstallationAndRemoval) {
    const SweepResult result = Sweep(Fault::Stop);
    std::cout << "fault sweep (program stopped): " << result.calls << " calls swept, " << result.leftSomething
              << " left anything behind\n";
    EXPECT_GT(result.calls, 100u);
    EXPECT_EQ(result.leftSomething, 0) << "first stopping calls: " << ::testing::PrintToString(result.examples);
}

}  // namespace
}  // namespace orvik
