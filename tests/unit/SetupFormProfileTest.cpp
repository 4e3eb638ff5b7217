// The IDE's -r profiles: /PROFILE=<Name> installs into one, whose settings are
// the only ones that change; its log, choices and Programs and Features entry
// are its own, so the default profile's installation is another one. A name
// the IDE has no profile of ends with exit code 7 and names those it has.
#include <gtest/gtest.h>

#include "SetupFormWorld.h"
#include "ide/Profiles.h"

namespace orvik {
namespace {

using namespace formtest;

const char* const kLabKey = "SOFTWARE\\Embarcadero\\Lab\\15.0";
const char* const kLabLog = "software\\Marrowind\\Orvik\\Install\\DelphiDelphi XE7 (profile Lab)\\Log";

// A profile "Lab" with settings of its own, and a key of another product of the vendor.
void SeedProfiles(SetupFormWorld& world) {
    auto& reg = world.fake.Registry();
    reg.SetString(RootKey::CurrentUser, std::string(kLabKey) + "\\Library\\Win32", "Search Path", "$(BDSLIB)\\lab");
    reg.SetString(RootKey::CurrentUser, std::string(kLabKey) + "\\Library\\Win32", "Package DPL Output",
                  "$(BDSCOMMONDIR)\\Bpl");
    reg.SetString(RootKey::CurrentUser, std::string(kLabKey) + "\\Library", "Browsing Path", "$(BDS)\\source");
    reg.SetString(RootKey::CurrentUser, std::string(kLabKey) + "\\Known Packages", "$(BDS)\\bin\\dclstd210.bpl",
                  "Standard");
    reg.SetString(RootKey::CurrentUser, "SOFTWARE\\Embarcadero\\InterBase\\15.0", "Version", "x");
}

// A key's dump without the terminating zeros: the IDE model writes REG_SZ
// without one, the seeding with one.
std::string Dump(const testing::FakeRegistryStore& reg, const std::string& key) {
    std::string dump = reg.Export(RootKey::CurrentUser, key);
    for (size_t at = dump.find("\\0\""); at != std::string::npos; at = dump.find("\\0\"", at)) dump.erase(at, 2);
    return dump;
}

TEST(SetupFormProfile, FindsTheProfilesThatHoldTheIdesSettings) {
    SetupFormWorld world;
    SeedProfiles(world);
    EXPECT_EQ(FindProfiles(world.fake.Platform().registryA, "Embarcadero", "15.0"), std::vector<std::string>{"Lab"});
    EXPECT_TRUE(FindProfiles(world.fake.Platform().registryA, "Embarcadero", "22.0").empty());
    EXPECT_EQ(MatchProfile({"Lab"}, "lab"), "Lab");
    EXPECT_EQ(MatchProfile({"Lab"}, "bds"), "BDS");
    EXPECT_EQ(MatchProfile({"Lab"}, "Nope"), "");
}

TEST(SetupFormProfile, InstallsIntoTheChosenProfileOnlyAndItsRemovalGivesItBack) {
    SetupFormWorld world;
    SeedProfiles(world);
    auto& reg = world.fake.Registry();
    const std::string defaultBefore = reg.Export(RootKey::CurrentUser, kXe7Key);
    const std::string labBefore = Dump(reg, kLabKey);

    auto form = world.NewRun({"/PROFILE=lab"});
    ASSERT_FALSE(form->Terminated);
    EXPECT_EQ(form->InstallName, "Orvik for Delphi XE7 (profile Lab)");
    form->OKBtnClick();
    EXPECT_EQ(form->Page, TSetupPage::Finish);
    EXPECT_NE(reg.GetString(RootKey::CurrentUser, std::string(kLabKey) + "\\Library\\Win32", "Search Path"),
              "$(BDSLIB)\\lab");
    EXPECT_EQ(reg.ValueNames(RootKey::CurrentUser, std::string(kLabKey) + "\\Known Packages").size(), 2u);
    EXPECT_EQ(reg.Export(RootKey::CurrentUser, kXe7Key), defaultBefore);
    EXPECT_TRUE(reg.HasKey(RootKey::CurrentUser, kLabLog));
    EXPECT_FALSE(reg.HasKey(RootKey::CurrentUser, kLog));
    const std::string entry = std::string(kUninstall) + "\\Orvik for Delphi XE7 (profile Lab)";
    EXPECT_NE(reg.GetString(RootKey::LocalMachine, entry, "UninstallString").find("\"/PROFILE=Lab\""),
              std::string::npos);

    auto removal = world.NewRun({"/REMOVE", "/SILENT", "/PROFILE=Lab"});
    EXPECT_EQ(removal->ExitCode, TExitCode::Success);
    EXPECT_EQ(Dump(reg, kLabKey), labBefore);
    EXPECT_FALSE(reg.HasKey(RootKey::LocalMachine, entry));
}

TEST(SetupFormProfile, AnUnknownProfileEndsWithSevenAndNamesThoseFound) {
    for (const bool any : {true, false}) {
        SCOPED_TRACE(any ? "a profile Lab" : "no profiles");
        SetupFormWorld world;
        if (any) SeedProfiles(world);
        const auto dump = [&] {
            return world.fake.Registry().Export(RootKey::CurrentUser, "SOFTWARE") +
                   world.fake.Registry().Export(RootKey::LocalMachine, kUninstall);
        };
        const std::string before = dump();
        auto form = world.NewRun({"/SILENT", "/PROFILE=Nope"});
        EXPECT_TRUE(form->Terminated);
        EXPECT_EQ(form->ExitCode, TExitCode::IdeNotInstalled);
        ASSERT_FALSE(world.fake.Ui().messages.empty());
        const std::string& text = world.fake.Ui().messages.back().text;
        EXPECT_NE(text.find("no profile \"Nope\""), std::string::npos) << text;
        EXPECT_NE(text.find(any ? "Its profiles: BDS (the default), Lab." : "none besides the default one"),
                  std::string::npos)
            << text;
        EXPECT_EQ(dump(), before);
    }
}

// A profile that keeps its own EnvOptions.proj (below APPDATA\Embarcadero\<profile>)
// gets the library path there; the default profile's file stays as it was.
TEST(SetupFormProfile, TheProfilesOwnEnvOptionsGetsTheLibraryPath) {
    SetupFormWorld world;
    SeedProfiles(world);
    world.fake.Shell().environment["APPDATA"] = "C:\\Users\\me\\AppData\\Roaming";
    const std::string element =
        "<PropertyGroup Condition=\"'$(Platform)'=='Win32'\">\r\n<DelphiLibraryPath>$(BDSLIB)</DelphiLibraryPath>\r\n";
    const std::string labFile = "C:\\Users\\me\\AppData\\Roaming\\Embarcadero\\Lab\\15.0\\EnvOptions.proj";
    const std::string bdsFile = "C:\\Users\\me\\AppData\\Roaming\\Embarcadero\\BDS\\15.0\\EnvOptions.proj";
    world.fake.Files().AddFile(labFile, element);
    world.fake.Files().AddFile(bdsFile, element);
    auto form = world.NewRun({"/PROFILE=Lab"});
    form->OKBtnClick();
    ASSERT_EQ(form->Page, TSetupPage::Finish);
    EXPECT_NE(world.fake.Files().Content(labFile).value_or(""), element);
    EXPECT_EQ(world.fake.Files().Content(bdsFile).value_or(""), element);
}

// The window offers the profiles beside the default; picking one makes the
// window's proposals, choices, log and entry that profile's.
TEST(SetupFormProfile, TheWindowOffersTheProfilesAndTakesTheOnePicked) {
    SetupFormWorld plain;
    EXPECT_FALSE(plain.Form().ProfileShown);  // no profile: nothing to choose

    SetupFormWorld world;
    SeedProfiles(world);
    auto& reg = world.fake.Registry();
    // Each profile remembers its own choices.
    reg.SetString(RootKey::CurrentUser, "software\\Marrowind\\Orvik\\Install\\DelphiDelphi XE7 (profile Lab)",
                  "SetupUnitPath", "D:\\Lab\\Units");
    world.fake.Files().AddFolder("D:\\Lab");  // the drive is there: the copy into it succeeds
    TSetupForm& form = world.Form();
    ASSERT_TRUE(form.ProfileShown);
    EXPECT_EQ(form.ProfileBox.Items, (std::vector<std::string>{"BDS", "Lab"}));
    EXPECT_EQ(form.ProfileBox.Text, "BDS");
    EXPECT_NE(form.UnitGroup().Edit.Text, "D:\\Lab\\Units");

    form.ProfileBox.Text = "Lab";
    form.ProfileBoxChange();
    EXPECT_EQ(form.InstallName, "Orvik for Delphi XE7 (profile Lab)");
    EXPECT_EQ(form.UnitGroup().Edit.Text, "D:\\Lab\\Units");
    EXPECT_EQ(form.ProfileBox.Text, "Lab");
    const std::string defaultBefore = reg.Export(RootKey::CurrentUser, kXe7Key);
    form.OKBtnClick();
    EXPECT_EQ(form.Page, TSetupPage::Finish);
    EXPECT_EQ(form.ExitCode, TExitCode::Success) << form.FinishText;
    EXPECT_EQ(reg.ValueNames(RootKey::CurrentUser, std::string(kLabKey) + "\\Known Packages").size(), 2u);
    EXPECT_EQ(reg.Export(RootKey::CurrentUser, kXe7Key), defaultBefore);
    EXPECT_TRUE(reg.HasKey(RootKey::CurrentUser, kLabLog));

    // A text that names no profile puts the box back.
    SetupFormWorld again;
    SeedProfiles(again);
    TSetupForm& other = again.Form();
    other.ProfileBox.Text = "Nope";
    other.ProfileBoxChange();
    EXPECT_EQ(other.ProfileBox.Text, "BDS");
    EXPECT_EQ(other.InstallName, "Orvik for Delphi XE7");
}

}  // namespace
}  // namespace orvik
