// The IDE found running by its program, on Wine's real process list: a stand-in
// started as the IDE's bin\bds.exe makes an unattended run log the "Note"
// question (and go on, as unattended runs do); without it there is no question.
#include <gtest/gtest.h>

#include "common/Text.h"
#include "win/DialogDriver.h"
#include "win/SetupDriver.h"
#include "win/SetupFixture.h"

namespace orvik::wintest {
namespace {

class IdeRunningWineTest : public SetupFixture {
protected:
    // An unattended installation; its log.
    std::string InstallSilently(const char* logName) {
        const std::string log = scratch_.Path() + "\\" + logName;
        SetupProcess setup(SetupExe(), "/SILENT /LOG=\"" + log + "\"", dist_);
        EXPECT_TRUE(setup.Started());
        EXPECT_EQ(setup.WaitForExit(120000), kFixtureInstallExitCode);
        return ReadText(log);
    }
};

TEST_F(IdeRunningWineTest, TheIdesProgramRunningRaisesTheQuestion) {
    RememberChoices(TargetOf(1), false);
    const std::string quiet = InstallSilently("no ide.txt");
    EXPECT_EQ(quiet.find("Note"), std::string::npos) << quiet;

    // Any program of the project serves as the stand-in: Setup.exe under the
    // IDE's name, which finds no bds.ini beside it and waits at its error box.
    const std::string standIn = ide_ + "\\bin\\bds.exe";
    ASSERT_TRUE(::CopyFileA(SetupExe().c_str(), standIn.c_str(), FALSE));
    SetupProcess ide(standIn, "", ide_ + "\\bin");
    ASSERT_TRUE(ide.Started());
    ASSERT_TRUE(WaitUntil([&] { return !ide.VisibleWindows().empty(); }, 30000));

    const std::string asked = InstallSilently("ide running.txt");
    EXPECT_NE(asked.find("question: Note: Setup probably won't be able to remove/install all"), std::string::npos)
        << asked;
    EXPECT_NE(asked.find("finish: All files copied successfully"), std::string::npos) << asked;
}

}  // namespace
}  // namespace orvik::wintest
