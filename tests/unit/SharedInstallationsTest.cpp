// Two installations of the program that share things: the Delphi and the
// C++Builder personality of one RAD Studio (one registry key), or two
// RegistrySections into one folder. Whichever is removed first leaves the
// other whole, files, folders, Known Packages value, palette entry and path
// entries; the second removal gives the machine back as it was. A
// reinstallation of one (which first removes its previous version) leaves the
// other whole too (either removed after it).
#include <gtest/gtest.h>

#include <algorithm>

#include "SetupFormWorld.h"
#include "SharedWorld.h"

namespace orvik {
namespace {

using namespace formtest;
using namespace shared;

enum class Order { FirstInstalledFirst, SecondInstalledFirst };

struct Row {
    const char* name;
    Pair pair;
    Order order;
};

const Row kRows[] = {
    {"two RegistrySections, the first removed first", Pair::TwoSections, Order::FirstInstalledFirst},
    {"two RegistrySections, the second removed first", Pair::TwoSections, Order::SecondInstalledFirst},
    {"Delphi and C++Builder of one RAD Studio, Delphi removed first", Pair::TwoPersonalities,
     Order::FirstInstalledFirst},
    {"Delphi and C++Builder of one RAD Studio, C++Builder removed first", Pair::TwoPersonalities,
     Order::SecondInstalledFirst},
};

// The machine with installation I alone installed, as the window's snapshot shows it.
std::string OnlyInstalled(Pair pair, size_t i) {
    SharedWorld world(pair);
    world.Install(i);
    return world.Snapshot();
}

bool AnyStartsWith(const std::vector<std::string>& lines, const std::string& start) {
    return std::any_of(lines.begin(), lines.end(), [&](const std::string& line) { return line.rfind(start, 0) == 0; });
}

TEST(SharedInstallations, TheFirstRemovalKeepsWhatTheOtherNeedsTheSecondTakesIt) {
    for (const Row& row : kRows) {
        for (const bool reinstalled : {false, true}) {
            SCOPED_TRACE(std::string(row.name) + (reinstalled ? ", after a reinstallation of it" : ""));
            SharedWorld world(row.pair);
            const std::string before = world.Snapshot();
            world.Install(0);
            world.Install(1);
            ASSERT_EQ(world.exitCode, TExitCode::Success);
            const size_t first = row.order == Order::FirstInstalledFirst ? 0 : 1;
            const size_t other = 1 - first;
            if (reinstalled) {
                world.Install(first);  // its previous version removed first
                EXPECT_EQ(world.exitCode, TExitCode::Success);
            }

            const std::vector<std::string> traces = world.Remove(first);

            EXPECT_EQ(world.exitCode, TExitCode::Success);
            // Its files and folders, Known Packages value, palette entry, path
            // entries and Programs and Features entry, as if it was alone.
            EXPECT_EQ(world.Snapshot(), OnlyInstalled(row.pair, other)) << "the other stays whole";
            EXPECT_TRUE(AnyStartsWith(traces, "kept: also installed by " + world.InstallName(other) + ": "))
                << ::testing::PrintToString(traces);

            world.Remove(other);

            EXPECT_EQ(world.exitCode, TExitCode::Success);
            EXPECT_EQ(world.Snapshot(), before) << "the last removal takes everything";
        }
    }
}

}  // namespace
}  // namespace orvik
