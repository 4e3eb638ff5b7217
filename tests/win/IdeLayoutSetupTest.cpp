// The real Setup.exe, unattended and with nothing remembered, against a Delphi
// XE7 and a Delphi 12 Athens laid out as their installers lay them: the
// proposals alone decide where the files go, and they must go where the IDE
// looks (its Bpl and Dcp below <Common Documents>\Embarcadero\Studio\<version>,
// the demos into its projects folder), or into the user's own BDSCOMMONDIR
// when the IDE's options name one. The removal then gives every folder and key
// of the IDE back as it was.
#include <gtest/gtest.h>

#include "common/Text.h"
#include "win/BdsWorld.h"
#include "win/RegistrySnapshot.h"
#include "win/SetupFixture.h"

namespace orvik::wintest {
namespace {

struct LayoutCase {
    const char* name;
    const char* language;
    const char* languageVersion;
    const char* versionKey;
    const char* packageSuffix;
    // The user's own BDSCOMMONDIR below %PUBLIC% (the IDE's Environment Variables), or null.
    const char* commonBelowPublic;
};

const LayoutCase kLayouts[] = {
    {"XE7", "Delphi XE7", "15", "15.0", "210", nullptr},
    {"Athens", "Delphi 12 Athens", "23", "23.0", "290", nullptr},
    {"AthensWithTheUsersCommonFolder", "Delphi 12 Athens", "23", "23.0", "290", "\\Studio Shared\\23.0"},
};

class IdeLayoutSetup : public BdsWorldSetup, public ::testing::WithParamInterface<LayoutCase> {};

TEST_P(IdeLayoutSetup, UnattendedInstallGoesWhereTheIdeLooksAndRemovalGivesItBack) {
    const LayoutCase& c = GetParam();
    Prepare(c.versionKey, c.packageSuffix, c.language, c.languageVersion);
    if (IsSkipped() || HasFatalFailure()) return;
    const std::string suffix = c.packageSuffix;
    // The compiled package the IDE needs beside the .bpl, which goes to the Dcp folder.
    ASSERT_TRUE(WriteBytes(dist_ + "\\Package\\OrvikR" + suffix + ".dcp", "package data\r\n"));

    std::string common = world_->CommonDir();
    if (c.commonBelowPublic != nullptr) {
        const std::string publicFolder = EnvironmentValue("PUBLIC");
        ASSERT_FALSE(publicFolder.empty()) << "no PUBLIC in the environment";
        world_->SetIdeVariable("BDSCOMMONDIR", std::string("%PUBLIC%") + c.commonBelowPublic);
        common = publicFolder + c.commonBelowPublic;
        world_->AddPackageFolders(common);
    }
    const std::string projects = world_->ProjectsDir();
    // Where XE5 and before kept these folders: nothing may go there.
    const std::string oldLayout[] = {AddBackslash(world_->CommonDocuments()) + "RAD Studio",
                                     AddBackslash(world_->UserDocuments()) + "RAD Studio"};
    const bool oldLayoutThere[] = {Exists(oldLayout[0]), Exists(oldLayout[1])};
    const std::vector<std::string> before = world_->State();

    const std::string log = scratch_.Path() + "\\install.log";
    ASSERT_EQ(Run("/SILENT /LOG=\"" + log + "\""), kFixtureInstallExitCode) << ReadText(log);
    const std::string written = ReadText(log);
    // The proposals of a BDS IDE: packages into its package folders, units, sources and
    // documentation below $(BDSCOMMONDIR)\Orvik, headers into $(BDS), demos into its projects.
    const std::string installed[] = {
        common + "\\Bpl\\OrvikD" + suffix + ".bpl",
        common + "\\Bpl\\OrvikR" + suffix + ".bpl",
        common + "\\Dcp\\OrvikR" + suffix + ".dcp",
        common + "\\Orvik\\Orvik.Grid.dcu",
        common + "\\Orvik\\Win64\\Orvik.Grid.dcu",
        common + "\\Orvik\\Source\\Orvik.Grid.pas",
        common + "\\Orvik\\Doc\\ReadMe.txt",
        world_->RootDir() + "include\\windows\\vcl\\Orvik.Grid.hpp",
        projects + "\\Orvik Demos\\GridDemo\\GridDemo.dpr",
    };
    for (const std::string& file : installed) EXPECT_TRUE(Exists(file)) << file << "\n" << written;
    // The demos' folder is remembered as proposed, with the IDE's variable.
    EXPECT_EQ(ReadValue(HKEY_CURRENT_USER, ChoicesKey(), "SetupDemoPath"), "$(BDSPROJECTSDIR)\\Orvik Demos");
    if (c.commonBelowPublic != nullptr) {
        // The IDE's own folder gets nothing when the user has moved it.
        EXPECT_FALSE(Exists(world_->CommonDir() + "\\Bpl\\OrvikD" + suffix + ".bpl"));
        EXPECT_FALSE(Exists(world_->CommonDir() + "\\Orvik"));
    }
    for (int i = 0; i < 2; ++i) EXPECT_EQ(Exists(oldLayout[i]), oldLayoutThere[i]) << oldLayout[i];
    // The design package is known to the IDE by a name it finds.
    int designPackages = 0;
    for (const std::string& line : SnapshotKey(HKEY_CURRENT_USER, "HKCU", world_->UserKey() + "\\Known Packages")) {
        if (UpperAscii(line).find("ORVIKD" + suffix + ".BPL") == std::string::npos) continue;
        ++designPackages;
        EXPECT_NE(UpperAscii(line).find(UpperAscii(Escaped(common + "\\Bpl\\OrvikD" + suffix + ".bpl"))),
                  std::string::npos)
            << line;
    }
    EXPECT_EQ(designPackages, 1);
    EXPECT_NE(written.find("finish: All files copied successfully"), std::string::npos) << written;
    EXPECT_TRUE(KeyExists(HKEY_LOCAL_MACHINE, UninstallKey()));

    ASSERT_EQ(Run("/REMOVE /SILENT"), 0);
    for (const std::string& file : installed) EXPECT_FALSE(Exists(file)) << file;
    EXPECT_FALSE(Exists(common + "\\Orvik"));
    EXPECT_FALSE(Exists(projects + "\\Orvik Demos"));
    EXPECT_FALSE(KeyExists(HKEY_LOCAL_MACHINE, UninstallKey()));
    const std::vector<std::string> after = world_->State();
    EXPECT_EQ(JoinLines(WithoutOldPackage(after)), JoinLines(WithoutOldPackage(before)));
}

INSTANTIATE_TEST_SUITE_P(Ides, IdeLayoutSetup, ::testing::ValuesIn(kLayouts),
                         [](const ::testing::TestParamInfo<LayoutCase>& testCase) {
                             return std::string(testCase.param.name);
                         });

}  // namespace
}  // namespace orvik::wintest
