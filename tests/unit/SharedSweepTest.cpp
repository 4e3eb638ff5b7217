// The fault sweep of two installations that share a folder (two
// RegistrySections installed into the same folders): the removal of the
// second is stopped as if killed, or has its platform call k failing, for
// every k its clean run makes. Right then it must not have taken anything
// the first still needs; the removal run again must leave the first exactly
// as if it had been installed alone; and the first's removal then gives the
// machine back as it was.
#include <gtest/gtest.h>

#include <iostream>
#include <sstream>

#include "SharedWorld.h"

namespace orvik {
namespace {

using namespace shared;

enum class Fault { Fail, Stop };

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream stream(text);
    for (std::string line; std::getline(stream, line);) lines.push_back(line);
    return lines;
}

// The lines of Needed that Now lacks: keys, values, files and folders taken away.
std::vector<std::string> Missing(const std::string& needed, const std::string& now) {
    const std::vector<std::string> have = Lines(now);
    std::vector<std::string> missing;
    for (const std::string& line : Lines(needed))
        if (std::find(have.begin(), have.end(), line) == have.end()) missing.push_back(line);
    return missing;
}

struct SweepResult {
    std::uint64_t calls = 0;
    int tookNeeded = 0, leftSomething = 0;
    std::vector<std::string> examples;  // the first few calls that went wrong
};

SweepResult SweepSecondRemoval(Fault fault) {
    const auto bothInstalled = [] {
        auto world = std::make_unique<SharedWorld>(Pair::TwoSections);
        world->Install(0);
        world->Install(1);
        world->fake.Faults().Clear();
        return world;
    };
    std::string nothing, firstAlone;
    {
        SharedWorld world(Pair::TwoSections);
        nothing = world.Snapshot();
        world.Install(0);
        firstAlone = world.Snapshot();
    }
    SweepResult result;
    std::vector<std::string> operations, subjects;
    {
        auto world = bothInstalled();
        world->fake.Faults().RecordLog(true);
        world->Remove(1);
        result.calls = world->fake.Faults().Calls();
        operations = world->fake.Faults().Log();
        subjects = world->fake.Faults().Subjects();
        EXPECT_EQ(world->Snapshot(), firstAlone) << "a clean removal of the second leaves the first whole";
    }
    const auto note = [&](std::uint64_t k, const std::string& what) {
        if (result.examples.size() >= 8) return;
        const size_t i = static_cast<size_t>(k - 1);
        result.examples.push_back(std::to_string(k) + " " + (i < operations.size() ? operations[i] : "?") + " " +
                                  (i < subjects.size() ? subjects[i] : "") + ": " + what);
    };
    for (std::uint64_t k = 1; k <= result.calls; ++k) {
        auto world = bothInstalled();
        if (fault == Fault::Fail)
            world->fake.Faults().FailCall(k);
        else
            world->fake.Faults().StopAtCall(k);
        try {
            world->Remove(1);
        } catch (const testing::SimulatedStop&) {
            // killed: nothing of that program runs any more
        }
        world->fake.Faults().Clear();
        world->fake.Ui().messages.clear();
        if (const std::vector<std::string> taken = Missing(firstAlone, world->Snapshot()); !taken.empty()) {
            ++result.tookNeeded;
            note(k, "took " + taken.front());
        }
        world->Remove(1);
        if (world->Snapshot() != firstAlone) {
            ++result.leftSomething;
            note(k, "the second's removal run again did not leave the first alone");
            continue;
        }
        world->Remove(0);
        if (world->Snapshot() != nothing) {
            ++result.leftSomething;
            note(k, "the first's removal left something");
        }
    }
    return result;
}

void ExpectOtherWhole(Fault fault, const char* label) {
    const SweepResult result = SweepSecondRemoval(fault);
    std::cout << "fault sweep (" << label << "): " << result.calls << " calls swept, " << result.tookNeeded
              << " took what the other needs, " << result.leftSomething << " left anything behind\n";
    EXPECT_GT(result.calls, 50u);
    EXPECT_EQ(result.tookNeeded, 0) << "first calls: " << ::testing::PrintToString(result.examples);
    EXPECT_EQ(result.leftSomething, 0) << "first calls: " << ::testing::PrintToString(result.examples);
}

TEST(SharedFaultSweep, EveryStopOfTheSecondsRemovalLeavesTheFirstWhole) {
    ExpectOtherWhole(Fault::Stop, "two installations sharing a folder, second's removal stopped");
}

TEST(SharedFaultSweep, EveryFailedCallOfTheSecondsRemovalLeavesTheFirstWhole) {
    ExpectOtherWhole(Fault::Fail, "two installations sharing a folder, second's removal with a failing call");
}

}  // namespace
}  // namespace orvik
