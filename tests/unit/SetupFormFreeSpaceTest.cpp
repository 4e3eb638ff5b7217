// The free-space check before an installation changes anything: the bytes each
// target drive will receive against its free space, the message naming every
// short drive and by how much, the exit code, and drives that cannot be asked.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "setup/SetupForm.h"
#include "SetupFormWorld.h"

namespace orvik {
namespace {

using namespace formtest;

constexpr std::uint64_t kMegabyte = 1024 * 1024;
// The small files of the world's distribution: "bpl", "dcp", "a", "b", "unit A;", "pdf".
constexpr std::uint64_t kSmallFiles = 18;
// What they take: a cluster each (4 KB unless a drive has others), and the margin of every drive.
constexpr std::uint64_t kCluster = testing::FakeFileTree::kDefaultClusterBytes;
constexpr std::uint64_t kMargin = CopyPlan::kSpaceMargin;

// Joins the fake's files and both Software registry branches into one text. Equal texts before and
// after a run mean that it neither copied, removed nor registered anything there, so a test takes
// the first one just before the step it checks.
std::string Everything(testing::FakePlatform& fake) {
    return fake.Files().Export() + fake.Registry().Export(RootKey::CurrentUser, "Software") +
           fake.Registry().Export(RootKey::LocalMachine, "Software");
}

TEST(SetupFormFreeSpace, AShortDriveIsNamedWithItsShortfallAndNothingChanges) {
    struct Case {
        const char* name;
        std::uint64_t freeC;
        std::uint64_t freeD;
        bool docOnD;                     // the Documentation group's folder on drive D:
        std::vector<const char*> lines;  // of the message; none when the run goes on
        std::uint64_t clusterC = kCluster;
    };
    const std::uint64_t big = 3 * kMegabyte;  // Units\Big.dcu
    // Drive C: receives Big.dcu and six small files, five with the documentation on D:.
    const std::uint64_t allOnC = big + 6 * kCluster + kMargin;
    const std::vector<Case> cases = {
        {"C short", kMegabyte, 0, false, {"Drive C: needs 4.1 MB, has 1.0 MB free: 3.1 MB short."}},
        {"C exactly enough", allOnC, 0, false, {}},
        // What the bytes alone would take fits; the clusters the files fill do not.
        {"C enough for the bytes, not for the clusters",
         big + kSmallFiles + kMargin,
         0,
         false,
         {"Drive C: needs 4.1 MB, has 4.0 MB free: 0.1 MB short."}},
        {"C with 64 KB clusters",
         allOnC,
         0,
         false,
         {"Drive C: needs 4.4 MB, has 4.0 MB free: 0.4 MB short."},
         64 * 1024},
        {"D short, C fine", allOnC - kCluster, 2, true, {"Drive D: needs 1.1 MB, has 0.0 MB free: 1.1 MB short."}},
        {"both short",
         10,
         0,
         true,
         {"Drive C: needs 4.1 MB, has 0.0 MB free: 4.1 MB short.",
          "Drive D: needs 1.1 MB, has 0.0 MB free: 1.1 MB short."}},
    };
    for (const Case& c : cases) {
        SetupFormWorld world;
        world.fake.Files().AddFile("C:\\Dist\\Units\\Big.dcu", std::string(big, 'x'));
        world.fake.Files().AddFolder("D:\\Docs");
        world.fake.Files().SetFreeBytes("C:", c.freeC);
        world.fake.Files().SetFreeBytes("D:", c.freeD);
        world.fake.Files().SetClusterBytes("C:", c.clusterC);
        TSetupForm& form = world.Form();
        if (c.docOnD) form.DocGroup().Edit.Text = "D:\\Docs\\Orvik";
        const std::string before = Everything(world.fake);
        form.OKBtnClick();

        if (c.lines.empty()) {
            EXPECT_EQ(form.ExitCode, TExitCode::Success) << c.name;
            EXPECT_EQ(form.Page, TSetupPage::Finish) << c.name;
            continue;
        }
        EXPECT_EQ(form.ExitCode, TExitCode::NotEnoughSpace) << c.name;
        EXPECT_EQ(Everything(world.fake), before) << c.name;
        EXPECT_EQ(form.Page, TSetupPage::Main) << c.name;
        EXPECT_EQ(form.FinishText, "") << c.name;
        ASSERT_EQ(world.fake.Ui().messages.size(), 1u) << c.name;
        const testing::ShownMessage& shown = world.fake.Ui().messages.front();
        EXPECT_EQ(shown.caption, "Setup");
        EXPECT_EQ(shown.icon, platform::MessageIcon::Error);
        std::string expected = "There is not enough free space for the files of Orvik for Delphi XE7.";
        for (const char* line : c.lines) expected += std::string("\r\n") + line;
        expected += "\r\n\r\nFree some space there or choose folders on another drive. Nothing has been changed.";
        EXPECT_EQ(shown.text, expected) << c.name;
    }
}

// The space check has to come before the removal of the old version. Otherwise a refused update
// would leave the user with neither installation.
TEST(SetupFormFreeSpace, ThePreviousInstallationStaysWhenTheNewOneDoesNotFit) {
    SetupFormWorld world;
    world.Form().OKBtnClick();
    ASSERT_EQ(world.form->ExitCode, TExitCode::Success);
    world.fake.Files().AddFile("C:\\Dist\\Units\\Big.dcu", std::string(2 * kMegabyte, 'x'));
    // Limited only now, because the first run must succeed to leave something behind. The new 2 MB
    // unit alone exceeds the 1 MB left.
    world.fake.Files().SetFreeBytes("C:", kMegabyte);
    const std::string before = Everything(world.fake);

    // A second program start on the same fake machine, which finds the first run's files and
    // registry entries.
    const auto again = world.NewRun();
    again->OKBtnClick();
    EXPECT_EQ(again->ExitCode, TExitCode::NotEnoughSpace);
    EXPECT_EQ(Everything(world.fake), before);
}

TEST(SetupFormFreeSpace, PackagesCountOnTheDriveOfTheIdesPackageFolder) {
    SetupFormWorld world;
    // The packages go to the IDE's output folders on C:, whatever folder the group names.
    world.fake.Files().AddFolder("D:\\Pkg");
    world.fake.Files().SetFreeBytes("C:", 0);
    world.fake.Files().SetFreeBytes("D:", 0);
    TSetupForm& form = world.Form();
    for (TTargetGroup& group : form.Groups) group.Check.Checked = false;
    form.PackageGroup().Check.Checked = true;
    form.PackageGroup().Edit.Text = "D:\\Pkg";
    form.OKBtnClick();
    ASSERT_EQ(world.fake.Ui().messages.size(), 1u);
    EXPECT_NE(world.fake.Ui().messages.front().text.find("Drive C: needs 1.1 MB, has 0.0 MB free"), std::string::npos)
        << world.fake.Ui().messages.front().text;
    EXPECT_EQ(world.fake.Ui().messages.front().text.find("Drive D:"), std::string::npos);
}

TEST(SetupFormFreeSpace, ADriveThatCannotBeAskedIsNotHeldAgainstTheInstallation) {
    SetupFormWorld world;
    // Zero free bytes would refuse this run if the figure were used; success therefore shows that
    // the failed query is skipped and not read as a full drive.
    world.fake.Files().SetFreeBytes("C:", 0);
    TSetupForm& form = world.Form();
    // The fault hits only the free-space query. Other platform calls keep working, so the copy
    // itself can complete.
    world.fake.Faults().FailWhen(
        [](const std::string& operation, const std::string&) { return operation == "GetDiskFreeSpace"; });
    form.OKBtnClick();
    EXPECT_EQ(form.ExitCode, TExitCode::Success);
    EXPECT_EQ(form.Page, TSetupPage::Finish);
}

TEST(SetupFormFreeSpace, UnattendedRunsLogTheShortDriveAndEndWithItsCode) {
    SetupFormWorld world;
    world.fake.Files().SetFreeBytes("C:", 5);
    std::vector<std::string> traces;
    world.state.Trace = [&](const std::string& kind, const std::string& text) { traces.push_back(kind + ": " + text); };
    world.fake.Shell().arguments = {"/SILENT"};
    TSetupForm form(world.fake.Platform(), world.state);
    form.FormCreate();
    form.RunInstall();
    EXPECT_EQ(form.ExitCode, TExitCode::NotEnoughSpace);
    EXPECT_EQ(static_cast<int>(form.ExitCode), 9);
    EXPECT_NE(
        std::find(traces.begin(), traces.end(), "space: C:\\ receives 18 bytes in 6 files, needs 1,073,152, 5 free"),
        traces.end());
    EXPECT_EQ(std::find(traces.begin(), traces.end(), "status: Removing previous version..."), traces.end());
}

}  // namespace
}  // namespace orvik
