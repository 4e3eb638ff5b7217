// The window's install run with Win64 package binaries and a PACKAGE64 line on
// an IDE that keeps Win64 output folders and has its 64-bit IDE installed.
#include <gtest/gtest.h>

#include <algorithm>

#include "SetupFormWorld.h"

namespace orvik::formtest {
namespace {

// The extra seeding has to come before world.Form(), because that call runs FormCreate, and the
// Win64 output folders are already resolved when it returns. The removal at the end must take back
// exactly what the install added and leave the entry and folder that were there before.
TEST(SetupFormWin64, Win64PackagesGoToTheIdesWin64FoldersAndAreRemovedAgain) {
    SetupFormWorld world;
    const std::string docs = "C:\\Users\\Public\\Documents\\Embarcadero\\Studio\\15.0\\";
    auto& reg = world.fake.Registry();
    auto& files = world.fake.Files();
    SeedWin64Ide(world);
    reg.SetString(RootKey::CurrentUser, std::string(kXe7Key) + "\\Known Packages x64", "$(BDS)\\bin64\\dclstd.bpl",
                  "Std");
    // The IDE's own Win64 folder holds its own packages.
    files.AddFile(docs + "Bpl\\Win64\\dclOther.bpl", "other");
    // The insertion point is the element after the section header, so the new line becomes the
    // first entry of [REGISTER]. This relies on the header being in config, as it is for the XE7
    // world.
    world.config.insert(std::find(world.config.begin(), world.config.end(), "[REGISTER]") + 1,
                        "PACKAGE64=OrvikD.bpl Orvik design x64");
    // The constructor has already written Setup.ini from the shorter config, so the file is
    // written again.
    files.AddFile("C:\\Dist\\Setup.ini", Join(world.config));

    TSetupForm& form = world.Form();
    EXPECT_EQ(form.DplOutput64Dir, docs + "Bpl\\Win64");
    EXPECT_EQ(form.DcpOutput64Dir, docs + "Dcp\\Win64");
    form.RunInstall();
    ASSERT_EQ(form.ExitCode, TExitCode::Success) << form.FinishText;
    EXPECT_EQ(files.Content(docs + "Bpl\\OrvikD.bpl"), "bpl");
    EXPECT_EQ(files.Content(docs + "Bpl\\Win64\\OrvikD.bpl"), "bpl64");
    EXPECT_EQ(files.Content(docs + "Dcp\\Win64\\OrvikD.dcp"), "dcp64");
    // An empty string alone could also be a value with empty data, so the exact list of names
    // checked next settles it.
    EXPECT_EQ(reg.GetString(RootKey::CurrentUser, std::string(kXe7Key) + "\\Known Packages x64",
                            "$(BDSCOMMONDIR)\\Bpl\\Win64\\OrvikD.bpl"),
              "")
        << "the value holds the expanded folder, not the macro";
    const std::vector<std::string> known64 =
        reg.ValueNames(RootKey::CurrentUser, std::string(kXe7Key) + "\\Known Packages x64");
    EXPECT_EQ(known64, (std::vector<std::string>{"$(BDS)\\bin64\\dclstd.bpl", docs + "Bpl\\Win64\\OrvikD.bpl"}));

    // No RunInstall call is needed: with these arguments the removal has finished by the time
    // NewRun returns from FormCreate.
    const auto removal = world.NewRun({"/REMOVE", "/SILENT"});
    EXPECT_EQ(removal->ExitCode, TExitCode::Success);
    EXPECT_FALSE(files.Exists(docs + "Bpl\\Win64\\OrvikD.bpl"));
    EXPECT_FALSE(files.Exists(docs + "Dcp\\Win64\\OrvikD.dcp"));
    EXPECT_TRUE(files.IsFolder(docs + "Bpl\\Win64"));
    EXPECT_EQ(reg.ValueNames(RootKey::CurrentUser, std::string(kXe7Key) + "\\Known Packages x64"),
              (std::vector<std::string>{"$(BDS)\\bin64\\dclstd.bpl"}));
}

}  // namespace
}  // namespace orvik::formtest
