// What an install run asks of the registry for each file it logs: at most two
// calls, as many for a large library as for a small one, and no more when the
// IDE's path lists are long. Under Wine every registry call is a request to
// the Wine server, and a library has tens of thousands of files.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "SetupFormWorld.h"

namespace orvik {
namespace {

using namespace formtest;

struct RunCost {
    std::uint64_t registryCalls = 0;
    int loggedFiles = 0;
};

// An install of the world's library plus Bulk files (25 to a folder, spread
// over the Units and Source groups) into an IDE whose Win32 library path has
// PathEntries entries more; the registry calls of the run itself (from the
// OK button to the finish page) and the files it logged.
RunCost InstallCost(int bulk, int pathEntries) {
    SetupFormWorld world;
    for (int i = 0; i < bulk; ++i) {
        const std::string group = i % 2 != 0 ? "Units" : "Source";
        world.fake.Files().AddFile(
            "C:\\Dist\\" + group + "\\Bulk\\F" + std::to_string(i / 25) + "\\file" + std::to_string(i) + ".dat", "x");
    }
    std::string searchPath = "$(BDSLIB)\\$(Platform)\\release;$(BDS)\\Imports";
    for (int i = 0; i < pathEntries; ++i) searchPath += ";C:\\Vendor" + std::to_string(i) + "\\Lib";
    world.fake.Registry().SetString(RootKey::CurrentUser, std::string(kXe7Key) + "\\Library\\Win32", "Search Path",
                                    searchPath);

    TSetupForm& form = world.Form();
    world.fake.Faults().Clear();
    world.fake.Faults().RecordLog(true);
    form.OKBtnClick();
    EXPECT_EQ(form.ExitCode, TExitCode::Success) << bulk << " files";

    RunCost cost;
    for (const std::string& operation : world.fake.Faults().Log())
        if (operation.rfind("Reg", 0) == 0) ++cost.registryCalls;
    cost.loggedFiles = world.state.FileCount;
    return cost;
}

double CallsPerFileBetween(const RunCost& small, const RunCost& large) {
    return static_cast<double>(large.registryCalls - small.registryCalls) / (large.loggedFiles - small.loggedFiles);
}

TEST(InstallCost, AtMostTwoRegistryCallsPerLoggedFileAtEverySize) {
    const RunCost small = InstallCost(100, 0);
    const RunCost medium = InstallCost(400, 0);
    const RunCost large = InstallCost(1600, 0);
    ASSERT_EQ(large.loggedFiles - medium.loggedFiles, 1200);

    // What one more file costs, between the sizes: no more than two calls, and
    // no more for the larger log than for the smaller one.
    const double first = CallsPerFileBetween(small, medium);
    const double second = CallsPerFileBetween(medium, large);
    EXPECT_LE(first, 2.0);
    EXPECT_LE(second, 2.0);
    EXPECT_LE(second, first * 1.01) << "the cost per file grows with the log";
    // And the whole run, its fixed work included, once the library is large.
    EXPECT_LE(large.registryCalls, 2u * static_cast<std::uint64_t>(large.loggedFiles));
}

TEST(InstallCost, LongIdePathListsCostNoRegistryCalls) {
    const RunCost shortLists = InstallCost(100, 0);
    const RunCost longLists = InstallCost(100, 2000);
    EXPECT_EQ(longLists.loggedFiles, shortLists.loggedFiles);
    EXPECT_EQ(longLists.registryCalls, shortLists.registryCalls);
}

}  // namespace
}  // namespace orvik
