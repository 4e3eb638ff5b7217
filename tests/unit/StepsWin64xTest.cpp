// C++Builder's Modern 64-bit platform, Win64x (12 Athens and later): its
// builds ship in Package\Win64x and Units\Win64x and are placed and put on the
// IDE's Win64x paths as the Win64 ones are, where the IDE keeps that platform's
// keys; anywhere else Win64x is left alone.
#include <gtest/gtest.h>

#include "StepsTestWorld.h"
#include "steps/FileCopy.h"
#include "steps/PathRegistration.h"
#include "steps/Removal.h"
#include "unit/RadStudioEnvOptions.h"

namespace orvik::steptest {
namespace {

const char* const kAppData = "C:\\Users\\me\\AppData\\Roaming";
const char* const kUnits = "C:\\Orvik\\Lib";

struct Win64xCase {
    const char* name;
    Ide ide;
    bool keys;    // the IDE has \C++\Paths\Win64x
    bool ships;   // the distribution has Units\Win64x
    bool placed;  // the Win64x paths get the folder
};

TEST(StepsWin64x, TheUnitsFolderGoesOnTheWin64xPathsOnlyWhereBothAreThere) {
    const Win64xCase cases[] = {
        {"C++Builder 12 with the platform's keys", Ide::CppBuilder12, true, true, true},
        {"C++Builder 12, no Win64x builds shipped", Ide::CppBuilder12, true, false, false},
        {"C++Builder 12 without the platform's keys", Ide::CppBuilder12, false, true, false},
        {"C++Builder XE7 (no Win64x), keys seeded all the same", Ide::CppBuilderXE7, true, true, false},
        {"Delphi XE7", Ide::DelphiXE7, true, true, false},
    };
    for (const Win64xCase& c : cases) {
        SCOPED_TRACE(c.name);
        StepsWorld world(c.ide);
        world.fake.Shell().environment["APPDATA"] = kAppData;
        const std::string envOptions =
            std::string(kAppData) + "\\Embarcadero\\BDS\\" + world.install->VersionKey + "\\EnvOptions.proj";
        const std::string envText = testing::FillTemplate(testing::kRadStudioTemplate, {});
        world.fake.Files().AddFile(envOptions, envText);
        if (c.keys) {
            world.SetText("\\C++\\Paths\\Win64x", "LibraryPath", "$(BDSLIB)\\$(PLATFORM)\\release");
            world.SetText("\\C++\\Paths\\Win64x", "IncludePath", "$(BDSINCLUDE)\\windows\\crtl");
        }
        if (c.ships) world.fake.Files().AddFile("D:\\Dist\\Units\\Win64x\\Orvik.a", "lib");
        world.fake.Files().AddFile("D:\\Dist\\Units\\Orvik.dcu", "unit");
        const std::string before = world.IdeDump();

        AddSearchPath(*world.session, kUnits);
        const std::string win64x = std::string(kUnits) + "\\Win64x";
        const std::string library = world.Text("\\C++\\Paths\\Win64x", "LibraryPath");
        const std::string include = world.Text("\\C++\\Paths\\Win64x", "IncludePath");
        EXPECT_EQ(library.find(win64x) != std::string::npos, c.placed) << library;
        EXPECT_EQ(include.find(win64x) != std::string::npos, c.placed) << include;
        EXPECT_EQ(world.LogText(kSearchPath64xValue), c.placed ? win64x : "");
        EXPECT_EQ(world.LogText(kIncludePath64xValue), c.placed ? win64x : "");
        // The Win64x group of EnvOptions.proj gets it; no other group does.
        const std::string edited = world.fake.Files().Content(envOptions).value_or("");
        const size_t group = edited.find("'$(Platform)'=='Win64x'");
        const size_t groupEnd = edited.find("</PropertyGroup>", group);
        const size_t at = edited.find(win64x);
        EXPECT_EQ(at != std::string::npos, c.placed) << edited;
        if (at != std::string::npos) {
            EXPECT_GT(at, group);
            EXPECT_LT(at, groupEnd);
            EXPECT_EQ(edited.find(win64x, at + 1), std::string::npos);
        }
        // Where the IDE had no Win64x keys, none were made.
        if (!c.keys) {
            EXPECT_FALSE(world.fake.Registry().HasKey(RootKey::CurrentUser, world.Key("\\C++\\Paths\\Win64x")));
        }

        EXPECT_TRUE(RemoveInstalled(*world.session));
        EXPECT_EQ(world.IdeDump(), before);
        EXPECT_EQ(world.fake.Files().Content(envOptions).value_or("").find(win64x), std::string::npos);
    }
}

// Win64x package binaries go to the IDE's Win64x output folders when it keeps
// them; else they stay below the chosen package folder, in Win64x.
TEST(StepsWin64x, PackageBinariesGoToTheWin64xOutputFolders) {
    for (const bool folders : {true, false}) {
        SCOPED_TRACE(folders ? "the IDE keeps Win64x folders" : "no Win64x folders");
        StepsWorld world(Ide::CppBuilder12);
        auto& files = world.fake.Files();
        for (const char* name : {"OrvikR.bpl", "OrvikR.lib", "OrvikR.bpi"}) {
            files.AddFile(std::string("D:\\Dist\\Package\\") + name, std::string("32 ") + name);
            files.AddFile(std::string("D:\\Dist\\Package\\Win64\\") + name, std::string("64 ") + name);
            files.AddFile(std::string("D:\\Dist\\Package\\Win64x\\") + name, std::string("64x ") + name);
        }
        const std::string bpl = "C:\\Public\\Studio\\23.0\\Bpl", dcp = "C:\\Public\\Studio\\23.0\\Dcp";
        world.session->DplOutputDir = bpl;
        world.session->DcpOutputDir = dcp;
        world.session->DplOutput64Dir = bpl + "\\Win64";
        world.session->DcpOutput64Dir = dcp + "\\Win64";
        if (folders) {
            world.session->DplOutput64xDir = bpl + "\\Win64x";
            world.session->DcpOutput64xDir = dcp + "\\Win64x";
        }
        for (const std::string& folder :
             {bpl, dcp, bpl + "\\Win64", dcp + "\\Win64", bpl + "\\Win64x", dcp + "\\Win64x"})
            files.AddFolder(folder);
        files.AddFolder("C:\\Orvik\\Packages");
        {
            world.log->LogTarget("C:\\Orvik\\Packages");  // as the install run records it
            ASSERT_TRUE(CopyFiles(*world.session, "D:\\Dist\\Package", "C:\\Orvik\\Packages", PackageMode::On));
        }
        const std::string x64Bpl = folders ? bpl + "\\Win64x" : std::string("C:\\Orvik\\Packages\\Win64x");
        const std::string x64Dcp = folders ? dcp + "\\Win64x" : std::string("C:\\Orvik\\Packages\\Win64x");
        EXPECT_EQ(files.Content(x64Bpl + "\\OrvikR.bpl"), "64x OrvikR.bpl");
        EXPECT_EQ(files.Content(x64Dcp + "\\OrvikR.lib"), "64x OrvikR.lib");
        EXPECT_EQ(files.Content(x64Dcp + "\\OrvikR.bpi"), "64x OrvikR.bpi");
        // Neither twin is overwritten.
        EXPECT_EQ(files.Content(bpl + "\\OrvikR.bpl"), "32 OrvikR.bpl");
        EXPECT_EQ(files.Content(bpl + "\\Win64\\OrvikR.bpl"), "64 OrvikR.bpl");
        RemoveInstalled(*world.session);
        EXPECT_FALSE(files.Exists(x64Bpl + "\\OrvikR.bpl"));
        EXPECT_TRUE(files.IsFolder(bpl + "\\Win64x"));  // the IDE's own folder stays
    }
}

}  // namespace
}  // namespace orvik::steptest
