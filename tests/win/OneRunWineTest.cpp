// Two real Setup.exe at once under Wine: while one works (here: a removal at its closing message,
// still inside its work), a second one in any mode changes nothing, says "Setup is already running."
// and ends with 10; once the first has ended, or was killed, the next one runs.
#include <gtest/gtest.h>

#include <string>

#include "app/ControlIds.h"
#include "win/SetupDriver.h"
#include "win/SetupFixture.h"

namespace orvik::wintest {
namespace {

namespace ids = app::ids;

constexpr long kAlreadyRunning = 10;
constexpr const char* kRefusal = "Setup is already running.";

class OneRunWineTest : public SetupFixture {
protected:
    // A removal in the window, stopped at its closing "Info" box: the work is not over yet.
    HWND RemovalAtItsLastBox(SetupProcess& removal) {
        HWND question = removal.WaitForWindow("Confirm", "#32770");
        EXPECT_NE(question, nullptr) << "no removal question";
        if (question == nullptr) return nullptr;
        Answer(question, IDYES);
        HWND done = removal.WaitForWindow("Info", "#32770", 60000);
        EXPECT_NE(done, nullptr) << "no closing message";
        return done;
    }

    // An unattended run; its exit code and its log.
    std::pair<long, std::string> Unattended(const std::string& arguments, const char* logName) {
        const std::string log = scratch_.Path() + "\\" + logName;
        SetupProcess setup(SetupExe(), arguments + " /LOG=\"" + log + "\"", dist_);
        EXPECT_TRUE(setup.Started());
        const long code = setup.WaitForExit(120000);
        return {code, Exists(log) ? ReadText(log) : std::string()};
    }
};

TEST_F(OneRunWineTest, ASecondSetupInAnyModeIsRefusedWhileTheFirstWorks) {
    FixtureLicence();
    RememberChoices(TargetOf(1), false);
    // An installation for the removal to remove: without its record a removal asks nothing.
    ASSERT_EQ(Unattended("/SILENT", "install.txt").first, kFixtureInstallExitCode);
    SetupProcess first(SetupExe(), "/REMOVE", dist_);
    ASSERT_TRUE(first.Started());
    HWND done = RemovalAtItsLastBox(first);
    ASSERT_NE(done, nullptr);

    for (const char* arguments : {"/SILENT", "/REMOVE /SILENT"}) {
        SCOPED_TRACE(arguments);
        const auto [code, log] = Unattended(arguments, "second.txt");
        EXPECT_EQ(code, kAlreadyRunning) << log;
        EXPECT_NE(log.find(std::string("message: Setup: ") + kRefusal), std::string::npos) << log;
        EXPECT_FALSE(Exists(TargetOf(1) + "\\Orvik.Grid.dcu")) << "the refused run installed";
    }
    {
        // In the window: the licence, the folders, then Install is refused with a box.
        SetupProcess second(SetupExe(), "", dist_);
        HWND window = AgreeAndGetWindow(second);
        ASSERT_NE(window, nullptr);
        Click(::GetDlgItem(window, ids::kInstall));
        HWND refusal = second.WaitForWindow("Setup", "#32770");
        ASSERT_NE(refusal, nullptr) << "no refusal box";
        EXPECT_NE(ChildTexts(refusal).find(kRefusal), std::string::npos) << ChildTexts(refusal);
        Answer(refusal, IDOK);
        EXPECT_EQ(second.WaitForExit(), kAlreadyRunning);
        EXPECT_FALSE(Exists(TargetOf(1) + "\\Orvik.Grid.dcu")) << "the refused run installed";
    }

    {
        // A removal in the window is refused before its question (a question first would leave
        // this box unseen until it was answered).
        SetupProcess second(SetupExe(), "/REMOVE", dist_);
        ASSERT_TRUE(second.Started());
        HWND refusal = second.WaitForWindow("Setup", "#32770");
        ASSERT_NE(refusal, nullptr) << "no refusal box";
        EXPECT_NE(ChildTexts(refusal).find(kRefusal), std::string::npos) << ChildTexts(refusal);
        Answer(refusal, IDOK);
        EXPECT_EQ(second.WaitForExit(), kAlreadyRunning);
    }

    Answer(done, IDOK);
    EXPECT_EQ(first.WaitForExit(), 0);
    const auto [code, log] = Unattended("/SILENT", "after.txt");
    EXPECT_EQ(code, kFixtureInstallExitCode) << log;
    EXPECT_TRUE(Exists(TargetOf(1) + "\\Orvik.Grid.dcu"));
}

TEST_F(OneRunWineTest, AKilledSetupHoldsNothing) {
    RememberChoices(TargetOf(1), false);
    ASSERT_EQ(Unattended("/SILENT", "install.txt").first, kFixtureInstallExitCode);
    {
        SetupProcess first(SetupExe(), "/REMOVE", dist_);
        ASSERT_TRUE(first.Started());
        ASSERT_NE(RemovalAtItsLastBox(first), nullptr);
    }  // ended here, as a kill would end it
    const auto [code, log] = Unattended("/SILENT", "after kill.txt");
    EXPECT_EQ(code, kFixtureInstallExitCode) << log;
    EXPECT_EQ(log.find(kRefusal), std::string::npos) << log;
}

}  // namespace
}  // namespace orvik::wintest
