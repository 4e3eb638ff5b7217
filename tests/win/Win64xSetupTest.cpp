// The real Setup.exe against a C++Builder 12 Athens that has the Modern 64-bit
// platform (Win64x keys, its own package output folders) and a distribution
// that ships Win64x builds: the package binaries land in the Win64x folders,
// the units folder's Win64x form goes on the Win64x library and include paths,
// and the removal gives every key and folder of the IDE back as it was.
#include <gtest/gtest.h>

#include "common/Text.h"
#include "win/BdsWorld.h"
#include "win/RegistrySnapshot.h"
#include "win/Sandbox.h"
#include "win/SetupFixture.h"

namespace orvik::wintest {
namespace {

class Win64xSetup : public BdsWorldSetup {};

TEST_F(Win64xSetup, Win64xBuildsArePlacedAndOnTheWin64xPaths) {
    Prepare("23.0", "290", "C++Builder 12 Athens", "23");
    if (IsSkipped() || HasFatalFailure()) return;
    const std::string user = world_->UserKey();
    const std::string common = world_->CommonDir();
    // The platform's keys and folders, as the IDE's installer leaves them.
    SetValue(HKEY_CURRENT_USER, user + "\\C++\\Paths\\Win32", "LibraryPath_Clang32", "$(BDSLIB)\\$(PLATFORM)\\release");
    SetValue(HKEY_CURRENT_USER, user + "\\C++\\Paths\\Win64x", "LibraryPath", "$(BDSLIB)\\$(PLATFORM)\\release");
    SetValue(HKEY_CURRENT_USER, user + "\\C++\\Paths\\Win64x", "IncludePath", "$(BDSINCLUDE)\\windows\\crtl");
    SetValue(HKEY_CURRENT_USER, user + "\\Library\\Win64x", "Package DPL Output", "$(BDSCOMMONDIR)\\Bpl\\Win64x");
    SetValue(HKEY_CURRENT_USER, user + "\\Library\\Win64x", "Package DCP Output", "$(BDSCOMMONDIR)\\Dcp\\Win64x");
    const std::string bpl64x = common + "\\Bpl\\Win64x", dcp64x = common + "\\Dcp\\Win64x";
    MakeFolders(bpl64x);
    MakeFolders(dcp64x);
    ScopedFolder bplCleanup(bpl64x), dcpCleanup(dcp64x);
    // The distribution's Win64x builds.
    MakeFolders(dist_ + "\\Package\\Win64x");
    MakeFolders(dist_ + "\\Units\\Win64x");
    for (const char* name : {"OrvikR290.bpl", "OrvikR290.lib", "OrvikR290.bpi"})
        ASSERT_TRUE(WriteBytes(dist_ + "\\Package\\Win64x\\" + name, std::string("Win64x ") + name + "\r\n"));
    ASSERT_TRUE(WriteBytes(dist_ + "\\Units\\Win64x\\Orvik.a", "Win64x units\r\n"));
    const std::vector<std::string> before = world_->State();

    const std::string log = scratch_.Path() + "\\install.log";
    ASSERT_EQ(Run("/SILENT /LOG=\"" + log + "\""), kFixtureInstallExitCode) << ReadText(log);
    EXPECT_EQ(ReadText(bpl64x + "\\OrvikR290.bpl"), "Win64x OrvikR290.bpl\r\n");
    EXPECT_EQ(ReadText(dcp64x + "\\OrvikR290.lib"), "Win64x OrvikR290.lib\r\n");
    EXPECT_EQ(ReadText(dcp64x + "\\OrvikR290.bpi"), "Win64x OrvikR290.bpi\r\n");
    // The Win32 build of the same name stays the Win32 one.
    EXPECT_EQ(ReadText(common + "\\Bpl\\OrvikR290.bpl").find("Win64x"), std::string::npos);
    for (const char* name : {"LibraryPath", "IncludePath"}) {
        const std::string path = ReadValue(HKEY_CURRENT_USER, user + "\\C++\\Paths\\Win64x", name);
        EXPECT_TRUE(UpperAscii(path).size() > 7 && UpperAscii(path).substr(path.size() - 7) == "\\WIN64X")
            << name << ": " << path;
    }

    ASSERT_EQ(Run("/REMOVE /SILENT"), 0);
    EXPECT_FALSE(Exists(bpl64x + "\\OrvikR290.bpl"));
    EXPECT_TRUE(Exists(bpl64x)) << "the IDE's own folder stays";
    EXPECT_EQ(JoinLines(WithoutOldPackage(world_->State())), JoinLines(WithoutOldPackage(before)));
}

}  // namespace
}  // namespace orvik::wintest
