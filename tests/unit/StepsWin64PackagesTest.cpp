// Win64 package binaries and design packages for the 64-bit IDE: where the copy
// puts them, what PACKAGE64 registers, and what the removal and [DELETE] take out.
#include <gtest/gtest.h>

#include <algorithm>

#include "StepsTestWorld.h"
#include "common/Text.h"
#include "steps/FileCopy.h"
#include "steps/Registration.h"
#include "steps/Removal.h"

namespace orvik::steptest {
namespace {

// The Win64 folders lie inside the Win32 ones. The table in the first test spells the same paths
// out as literals, so a change here must be made there too.
const char* const kBpl32 = "C:\\Public\\Studio\\15.0\\Bpl";
const char* const kDcp32 = "C:\\Public\\Studio\\15.0\\Dcp";
const char* const kBpl64 = "C:\\Public\\Studio\\15.0\\Bpl\\Win64";
const char* const kDcp64 = "C:\\Public\\Studio\\15.0\\Dcp\\Win64";

// A distribution with a Win32 and a Win64 build of each package, every kind of file.
void SeedDistribution(StepsWorld& world) {
    // Each file's content is its platform plus its name, so "32 OrvikR.bpl" and "64 OrvikR.bpl"
    // stay distinguishable after a copy, and a file that lands in its twin's place shows up as
    // wrong content.
    auto& files = world.fake.Files();
    for (const char* name : {"OrvikR.bpl", "OrvikR.dcp", "OrvikR.bpi", "OrvikR.lib", "Readme.txt"})
        files.AddFile(std::string("D:\\Dist\\Package\\") + name, std::string("32 ") + name);
    for (const char* name : {"OrvikR.bpl", "OrvikR.dcp", "OrvikR.bpi", "OrvikR.a", "Readme.txt"})
        files.AddFile(std::string("D:\\Dist\\Package\\Win64\\") + name, std::string("64 ") + name);
    files.AddFolder("C:\\Orvik\\Packages");
}

struct Placement {
    const char* source;  // below D:\Dist\Package
    const char* withFolders;
    const char* withoutFolders;  // the IDE keeps no Win64 output folders
};

TEST(StepsWin64Packages, EachBinaryGoesToItsPlatformsFolder) {
    // The .bpl belongs in the Bpl folder, the .dcp, .bpi, .lib and .a in the Dcp folder, and the
    // readme keeps its place below the target. Without Win64 output folders the whole Win64
    // subfolder stays below the target, while the Win32 rows are the same in both columns.
    const Placement table[] = {
        {"OrvikR.bpl", "C:\\Public\\Studio\\15.0\\Bpl\\OrvikR.bpl", "C:\\Public\\Studio\\15.0\\Bpl\\OrvikR.bpl"},
        {"OrvikR.dcp", "C:\\Public\\Studio\\15.0\\Dcp\\OrvikR.dcp", "C:\\Public\\Studio\\15.0\\Dcp\\OrvikR.dcp"},
        {"OrvikR.bpi", "C:\\Public\\Studio\\15.0\\Dcp\\OrvikR.bpi", "C:\\Public\\Studio\\15.0\\Dcp\\OrvikR.bpi"},
        {"OrvikR.lib", "C:\\Public\\Studio\\15.0\\Dcp\\OrvikR.lib", "C:\\Public\\Studio\\15.0\\Dcp\\OrvikR.lib"},
        {"Readme.txt", "C:\\Orvik\\Packages\\Readme.txt", "C:\\Orvik\\Packages\\Readme.txt"},
        {"Win64\\OrvikR.bpl", "C:\\Public\\Studio\\15.0\\Bpl\\Win64\\OrvikR.bpl",
         "C:\\Orvik\\Packages\\Win64\\OrvikR.bpl"},
        {"Win64\\OrvikR.dcp", "C:\\Public\\Studio\\15.0\\Dcp\\Win64\\OrvikR.dcp",
         "C:\\Orvik\\Packages\\Win64\\OrvikR.dcp"},
        {"Win64\\OrvikR.bpi", "C:\\Public\\Studio\\15.0\\Dcp\\Win64\\OrvikR.bpi",
         "C:\\Orvik\\Packages\\Win64\\OrvikR.bpi"},
        {"Win64\\OrvikR.a", "C:\\Public\\Studio\\15.0\\Dcp\\Win64\\OrvikR.a", "C:\\Orvik\\Packages\\Win64\\OrvikR.a"},
        {"Win64\\Readme.txt", "C:\\Orvik\\Packages\\Win64\\Readme.txt", "C:\\Orvik\\Packages\\Win64\\Readme.txt"},
    };
    for (const bool folders : {true, false}) {
        SCOPED_TRACE(folders ? "the IDE keeps Win64 folders" : "no Win64 folders");
        StepsWorld world;
        SeedDistribution(world);
        world.session->DplOutputDir = kBpl32;
        world.session->DcpOutputDir = kDcp32;
        if (folders) {
            world.session->DplOutput64Dir = kBpl64;
            world.session->DcpOutput64Dir = kDcp64;
        }
        // All four folders exist in both passes, so in the second one Bpl\Win64 is on disk but not
        // named in the session. That the files then stay below the target shows that the session's
        // fields decide, not the folder's presence.
        for (const char* folder : {kBpl32, kDcp32, kBpl64, kDcp64}) world.fake.Files().AddFolder(folder);
        {
            world.log->LogTarget("C:\\Orvik\\Packages");
            ASSERT_TRUE(CopyFiles(*world.session, "D:\\Dist\\Package", "C:\\Orvik\\Packages", PackageMode::On));
        }
        const Strings logged = world.log->ReadLogEntries(LogEntry::File);
        for (const Placement& row : table) {
            const std::string destination = folders ? row.withFolders : row.withoutFolders;
            // With position 0, rfind can match only at the start, so this is a prefix test:
            // "Win64\OrvikR.a" gives true, and ExtractFileName cuts it to "OrvikR.a" for the
            // expected content "64 OrvikR.a".
            const bool win64 = std::string(row.source).rfind("Win64", 0) == 0;
            EXPECT_EQ(world.fake.Files().Content(destination),
                      std::string(win64 ? "64 " : "32 ") + ExtractFileName(row.source))
                << row.source << " -> " << destination;
            EXPECT_NE(std::find(logged.begin(), logged.end(), destination), logged.end()) << destination;
        }
        // The removal takes every copied file out again.
        RemoveInstalled(*world.session);
        for (const Placement& row : table)
            EXPECT_FALSE(world.fake.Files().Exists(folders ? row.withFolders : row.withoutFolders));
        EXPECT_TRUE(world.fake.Files().IsFolder(kBpl64));  // the IDE's own folder stays
    }
}

// Without package mode (any other group) a Win64 folder is just a folder.
TEST(StepsWin64Packages, OnlyThePackageGroupSortsWin64Binaries) {
    StepsWorld world;
    SeedDistribution(world);
    // The output folder is both set and present, so it is the call without PackageMode::On that
    // keeps the binary below the target.
    world.session->DplOutput64Dir = kBpl64;
    world.fake.Files().AddFolder(kBpl64);
    ASSERT_TRUE(CopyFiles(*world.session, "D:\\Dist\\Package", "C:\\Orvik\\Packages"));
    EXPECT_TRUE(world.fake.Files().Exists("C:\\Orvik\\Packages\\Win64\\OrvikR.bpl"));
    EXPECT_FALSE(world.fake.Files().Exists(std::string(kBpl64) + "\\OrvikR.bpl"));
}

// Starts each test with a dclOrvik.bpl in both the Win64 output folder and the package folder, and
// with one entry of the IDE's own in the 64-bit list. The 64-bit IDE counts as absent until a test
// calls WithThe64BitIde, which must come before RegisterListed.
class StepsPackage64 : public ::testing::Test {
protected:
    void SetUp() override {
        SeedDistribution(world);
        world.session->PackageFolder = "C:\\Orvik\\Packages";
        world.session->DplOutput64Dir = kBpl64;
        world.fake.Files().AddFolder(kBpl64);
        world.fake.Files().AddFile(std::string(kBpl64) + "\\dclOrvik.bpl", "64 design");
        world.fake.Files().AddFile("C:\\Orvik\\Packages\\dclOrvik.bpl", "32 design");
        world.SetText("\\Known Packages x64", "$(BDS)\\bin64\\dclstd.bpl", "Standard Components");
    }
    void WithThe64BitIde() { world.fake.Files().AddFile("C:\\IDE\\bin64\\bds.exe", "MZ"); }
    // A package's full path is the value's name and its description is the data, so the names
    // alone list what is registered.
    Strings Known64() const {
        return world.fake.Registry().ValueNames(RootKey::CurrentUser, world.Key("\\Known Packages x64"));
    }

    StepsWorld world;
};

TEST_F(StepsPackage64, RegistersForThe64BitIdeAndTheRemovalTakesItOut) {
    WithThe64BitIde();
    world.SetSections({"[REGISTER]", "PACKAGE=dclOrvik.bpl Orvik design", "PACKAGE64=dclOrvik.bpl Orvik design x64"});
    RegisterListed(*world.session);
    EXPECT_EQ(Known64(), (Strings{"$(BDS)\\bin64\\dclstd.bpl", std::string(kBpl64) + "\\dclOrvik.bpl"}));
    EXPECT_EQ(world.Text("\\Known Packages x64", std::string(kBpl64) + "\\dclOrvik.bpl"), "Orvik design x64");
    // The 32-bit IDE's list gets the Win32 package only.
    EXPECT_EQ(world.Text("\\Known Packages", "C:\\Orvik\\Packages\\dclOrvik.bpl"), "Orvik design");
    EXPECT_EQ(world.Text("\\Known Packages", std::string(kBpl64) + "\\dclOrvik.bpl"), "");
    // The message names the file but not the platform, so the Win32 and the Win64 registration add
    // the same paragraph twice.
    EXPECT_EQ(std::count(world.paragraphs.begin(), world.paragraphs.end(), "Package dclOrvik.bpl Installed"), 2);
    EXPECT_EQ(world.log->ReadLogEntries(LogEntry::Win64Package), (Strings{std::string(kBpl64) + "\\dclOrvik.bpl"}));

    world.log->WriteCounts("D:\\Dist\\");
    // The count is stored as four bytes, low byte first, so 1 is 01 00 00 00. The expected string
    // needs its explicit length, since otherwise it would end at the first zero byte.
    EXPECT_EQ(world.fake.Registry().GetValue(RootKey::CurrentUser, world.LogKey(), "Win64PackageCount")->data,
              std::string("\x01\0\0\0", 4));
    RemoveInstalled(*world.session);
    EXPECT_EQ(Known64(), (Strings{"$(BDS)\\bin64\\dclstd.bpl"}));
    EXPECT_EQ(world.Text("\\Known Packages", "C:\\Orvik\\Packages\\dclOrvik.bpl"), "");
}

TEST_F(StepsPackage64, WithoutThe64BitIdeNothingIsRegisteredAndNothingFailed) {
    world.SetSections({"[REGISTER]", "PACKAGE64=dclOrvik.bpl Orvik design x64"});
    // No bds.exe is seeded here, so PACKAGE64 must leave this dump unchanged even though the
    // package file itself exists.
    const std::string before = world.IdeDump();
    RegisterListed(*world.session);
    EXPECT_EQ(world.IdeDump(), before);
    EXPECT_EQ(world.paragraphs.front(), "Package dclOrvik.bpl not registered: the 64-bit IDE is not installed");
    EXPECT_TRUE(world.log->ReadLogEntries(LogEntry::Win64Package).empty());
    // A log without such packages keeps its old layout.
    world.log->WriteCounts("D:\\Dist\\");
    EXPECT_FALSE(world.fake.Registry().GetValue(RootKey::CurrentUser, world.LogKey(), "Win64PackageCount"));
}

TEST_F(StepsPackage64, LooksBelowThePackageFolderWhenTheIdeKeepsNoWin64Folder) {
    WithThe64BitIde();
    // SetUp named the Win64 folder; clearing the field makes the lookup fall back to
    // PackageFolder\Win64. The copies in Bpl\Win64 and directly in the package folder still exist,
    // so the path checked below shows that neither is taken.
    world.session->DplOutput64Dir.clear();
    world.fake.Files().AddFile("C:\\Orvik\\Packages\\Win64\\dclOrvik.bpl", "64 design");
    world.SetSections({"[REGISTER]", "PACKAGE64=dclOrvik.bpl Orvik", "PACKAGE64=missing.bpl Gone"});
    RegisterListed(*world.session);
    EXPECT_EQ(Known64().back(), "C:\\Orvik\\Packages\\Win64\\dclOrvik.bpl");
    // Each PACKAGE64 line adds one paragraph, in order, so index 1 belongs to missing.bpl. The
    // failure repeats the whole text after the equals sign.
    EXPECT_EQ(world.paragraphs[1], "Failed to install package missing.bpl Gone");
}

TEST_F(StepsPackage64, DeleteListedTakesMatchingValuesFromThe64BitList) {
    world.SetText("\\Known Packages x64", "C:\\Old\\OrvikOld64.bpl", "old");
    world.SetText("\\Known Packages", "C:\\Old\\OrvikOld.bpl", "old 32");
    // The pattern matches part of the path without regard to case: orvikold is found in
    // C:\Old\OrvikOld64.bpl. It would fit the 32-bit value as well, so that value's survival shows
    // that PACKAGE64 leaves the 32-bit list alone.
    world.SetSections({"[DELETE]", "PACKAGE64=orvikold"});
    DeleteListed(*world.session);
    EXPECT_EQ(Known64(), (Strings{"$(BDS)\\bin64\\dclstd.bpl"}));
    EXPECT_EQ(world.Text("\\Known Packages", "C:\\Old\\OrvikOld.bpl"), "old 32");
}

// An older log: its Package entries are removed as before, and the Win64 reader
// takes none of them (nor does the Package reader take Win64Package entries).
TEST_F(StepsPackage64, LogKindsDoNotReadEachOther) {
    // With one entry of each kind in the log, a reader that mixed the kinds would return two paths
    // instead of one.
    world.log->LogItem(LogEntry::Package, "C:\\A.bpl");
    world.log->LogItem(LogEntry::Win64Package, "C:\\B64.bpl");
    EXPECT_EQ(world.log->ReadLogEntries(LogEntry::Package), (Strings{"C:\\A.bpl"}));
    EXPECT_EQ(world.log->ReadLogEntries(LogEntry::Win64Package), (Strings{"C:\\B64.bpl"}));
}

}  // namespace
}  // namespace orvik::steptest
