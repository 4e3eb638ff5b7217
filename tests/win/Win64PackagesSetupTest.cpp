// The real Setup.exe against a 12 Athens whose 64-bit IDE is installed
// (bin64\bds.exe): a distribution with Win32 and Win64 builds of the same
// packages and a PACKAGE64 line. Each build lands in its platform's folder,
// the Win64 design package is known to the 64-bit IDE, and the removal gives
// every key and folder of the IDE back as it was.
#include <gtest/gtest.h>

#include "common/Text.h"
#include "win/BdsWorld.h"
#include "win/RegistrySnapshot.h"
#include "win/Sandbox.h"
#include "win/SetupFixture.h"

namespace orvik::wintest {
namespace {

class Win64PackagesSetup : public BdsWorldSetup {};

TEST_F(Win64PackagesSetup, BothBuildsArriveAndThe64BitIdeKnowsItsDesignPackage) {
    Prepare("23.0", "290", "Delphi 12 Athens", "23");
    if (IsSkipped() || HasFatalFailure()) return;
    world_->Add64BitIde();
    if (HasFatalFailure()) return;
    // The IDE's Win64 package folder is its own and empty: the removal must
    // leave it. Its Win64 DCP folder holds a package of the user's own.
    const std::string ideWin64Bpl = world_->CommonDir() + "\\Bpl\\Win64";
    ASSERT_TRUE(Exists(ideWin64Bpl));
    const std::string ownWin64 = world_->CommonDir() + "\\Dcp\\Win64\\UserTools290.dcp";
    ScopedFile ownWin64Cleanup(ownWin64);
    ASSERT_TRUE(WriteBytes(ownWin64, "MZ the user's own\r\n"));
    const std::string known64 = world_->UserKey() + "\\Known Packages x64";
    // Win64 builds of the distribution's packages, beside the Win32 ones of the same names.
    AddWin64Packages({"OrvikD290.bpl", "OrvikR290.bpl", "OrvikR290.dcp", "OrvikR290.a"});
    AddRegisterLine("PACKAGE64=OrvikD290.bpl Orvik Design-time Components (64-bit IDE)");
    if (HasFatalFailure()) return;
    const std::vector<std::string> before = world_->State();

    const std::string log = scratch_.Path() + "\\install.log";
    ASSERT_EQ(Run("/SILENT /LOG=\"" + log + "\""), kFixtureInstallExitCode) << ReadText(log);
    const std::string common = world_->CommonDir();
    // The Win32 build stays where it went: its Win64 twin of the same name did not overwrite it.
    const std::string win32Design = ReadText(common + "\\Bpl\\OrvikD290.bpl");
    EXPECT_FALSE(win32Design.empty());
    EXPECT_EQ(win32Design.find("Win64"), std::string::npos) << win32Design;
    for (const std::string& file : {common + "\\Bpl\\Win64\\OrvikD290.bpl", common + "\\Bpl\\Win64\\OrvikR290.bpl",
                                    common + "\\Dcp\\Win64\\OrvikR290.dcp", common + "\\Dcp\\Win64\\OrvikR290.a"})
        EXPECT_EQ(ReadText(file).rfind("Win64 ", 0), 0u) << file;
    const std::vector<std::string> list = SnapshotKey(HKEY_CURRENT_USER, "HKCU", known64);
    bool registered = false;
    for (const std::string& line : list)
        registered = registered || UpperAscii(line).find(UpperAscii(Escaped(common + "\\Bpl\\Win64\\OrvikD290.bpl"))) !=
                                       std::string::npos;
    EXPECT_TRUE(registered) << JoinLines(list);
    // The 32-bit IDE's list names the Win32 build only.
    for (const std::string& line : SnapshotKey(HKEY_CURRENT_USER, "HKCU", world_->UserKey() + "\\Known Packages"))
        EXPECT_EQ(UpperAscii(line).find("WIN64"), std::string::npos) << line;
    const std::string written = ReadText(log);
    EXPECT_NE(written.find("finish: All files copied successfully"), std::string::npos) << written;

    ASSERT_EQ(Run("/REMOVE /SILENT"), 0);
    EXPECT_TRUE(Exists(ideWin64Bpl)) << "the IDE's own empty folder stays";
    EXPECT_EQ(ReadText(ownWin64), "MZ the user's own\r\n");
    std::vector<std::string> after = world_->State();
    EXPECT_EQ(JoinLines(WithoutOldPackage(after)), JoinLines(WithoutOldPackage(before)));
}

}  // namespace
}  // namespace orvik::wintest
