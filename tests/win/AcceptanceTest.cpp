// Acceptance: the real Setup.exe under Wine against the whole simulated Delphi
// XE7 (its keys, EnvOptions.proj in APPDATA, its package output folders). An
// installation through the window, a second one over it unattended, removal
// through the window answered Yes, an unattended re-installation and an
// unattended removal. Each installation must hold every Orvik entry of the
// IDE's lists once and leave a log of exactly one installation; each removal
// must give back the IDE's keys, EnvOptions.proj and folders as they were
// before the first installation, compared whole.
#include <gtest/gtest.h>

#include "app/ControlIds.h"
#include "common/Text.h"
#include "win/RegistrySnapshot.h"
#include "win/SetupFixture.h"

namespace orvik::wintest {
namespace {

namespace ids = app::ids;

class AcceptanceTest : public SeededIdeFixture {};

TEST_F(AcceptanceTest, WindowAndUnattendedRunsInstallOnceAndRemovalsGiveTheIdeBack) {
    FixtureLicence();
    const IdeState before = Capture();
    // The seed is what the comparison relies on: the IDE's lists, the old package, the IDE's own files.
    ASSERT_FALSE(ValuesOf(before.registry, std::string("HKCU\\") + kIdeKey + "\\Library\\Win32").empty());
    ASSERT_NE(JoinLines(before.registry).find("OrvikOld150.bpl"), std::string::npos);
    ASSERT_NE(before.envOptions.find("DelphiLibraryPath"), std::string::npos);
    ASSERT_NE(JoinLines(before.files).find("BDSCOMMONDIR\\Bpl\\IdeTools210.bpl|"), std::string::npos)
        << JoinLines(before.files);

    {
        SetupProcess setup(SetupExe(), "", dist_);
        HWND window = AgreeAndGetWindow(setup);
        ASSERT_NE(window, nullptr);
        const std::string finish = InstallThroughWindow(window);
        EXPECT_NE(finish.find("All files copied successfully"), std::string::npos) << finish;
        Click(::GetDlgItem(window, ids::kClose));
        ASSERT_EQ(setup.WaitForExit(), kFixtureInstallExitCode);
    }
    const IdeState first = Capture();
    ExpectOneInstallation(first, "installed through the window", TargetOf(1), TargetOf(3));
    // The packages went to the IDE's package output folders.
    EXPECT_TRUE(Exists(commonDir_ + "\\Bpl\\OrvikD210.bpl"));
    EXPECT_TRUE(Exists(commonDir_ + "\\Dcp\\OrvikR210.dcp"));

    ASSERT_EQ(Run("/SILENT"), kFixtureInstallExitCode);
    const IdeState second = Capture();
    ExpectOneInstallation(second, "installed again over the first, unattended", TargetOf(1), TargetOf(3));
    // The same choices give the same installation: nothing added up.
    EXPECT_EQ(JoinLines(second.registry), JoinLines(first.registry));
    EXPECT_EQ(second.envOptions, first.envOptions);
    EXPECT_EQ(second.files, first.files);

    {
        SetupProcess remove(SetupExe(), "/Remove", dist_);
        HWND question = remove.WaitForWindow("Confirm", "#32770");
        ASSERT_NE(question, nullptr) << "no removal question";
        Answer(question, IDYES);
        HWND done = remove.WaitForWindow("Info", "#32770", 60000);
        ASSERT_NE(done, nullptr) << "no closing message";
        Answer(done, IDOK);
        ASSERT_EQ(remove.WaitForExit(), 0);
    }
    const IdeState removed = Capture();
    ExpectIdeAsBefore(before, removed, "removed through the window", TargetOf(1));

    ASSERT_EQ(Run("/SILENT"), kFixtureInstallExitCode);
    const IdeState third = Capture();
    ExpectOneInstallation(third, "installed again unattended", TargetOf(1), TargetOf(3));
    EXPECT_EQ(JoinLines(third.registry), JoinLines(second.registry));

    ASSERT_EQ(Run("/REMOVE /SILENT"), 0);
    const IdeState removedAgain = Capture();
    ExpectIdeAsBefore(before, removedAgain, "removed unattended", TargetOf(1));
    EXPECT_EQ(JoinLines(removedAgain.registry), JoinLines(removed.registry));
}

}  // namespace
}  // namespace orvik::wintest
