// Bad file system conditions for the copy and its removal: paths of 259, 260
// and 400 characters, a read-only target file, a source file locked by another
// process, and folder names outside ASCII in the system code page.
#include <gtest/gtest.h>

#include <string>

#include "StepsTestWorld.h"
#include "common/Text.h"
#include "ide/EnvOptions.h"
#include "setup/SetupForm.h"
#include "steps/FileCopy.h"
#include "steps/Removal.h"

namespace orvik::steptest {
namespace {

const char* const kSource = "D:\\Dist\\Units";
const char* const kTarget = "C:\\Orvik\\Units";

// A relative path below kTarget that makes the whole target path exactly
// Length characters: folders of at most 100 characters, then the file name.
std::string RelativePathFor(std::size_t length, char letter) {
    std::string relative;
    std::size_t remaining = length - std::string(kTarget).size() - 1;  // the "\" after kTarget
    while (remaining > 104) {
        relative += std::string(100, letter) + "\\";
        remaining -= 101;
    }
    return relative + std::string(remaining - 4, letter) + ".dcu";
}

Strings LoggedFiles(StepsWorld& world) {
    Strings files;
    for (int i = 1; i <= world.state.FileCount; ++i) files.push_back(world.LogText("File" + std::to_string(i)));
    return files;
}

TEST(BadInputFiles, PathsOf259And260And400CharactersAreCopiedLoggedAndRemoved) {
    StepsWorld world;
    testing::FakeFileTree& tree = world.fake.Files();
    tree.AddFolder(kTarget);
    Strings targets;
    for (const auto& [length, letter] : {std::pair<std::size_t, char>{259, 'a'}, {260, 'b'}, {400, 'c'}}) {
        const std::string relative = RelativePathFor(length, letter);
        tree.AddFile(std::string(kSource) + "\\" + relative, std::string(1, letter));
        targets.push_back(std::string(kTarget) + "\\" + relative);
        ASSERT_EQ(targets.back().size(), length);
    }

    EXPECT_TRUE(CopyFiles(*world.session, kSource, kTarget));
    EXPECT_EQ(LoggedFiles(world), targets);
    for (const std::string& target : targets) {
        EXPECT_TRUE(tree.Exists(target)) << target.size();
        EXPECT_EQ(tree.Content(target), std::string(1, target[std::string(kTarget).size() + 1]));
    }

    RemoveInstalled(*world.session);
    for (const std::string& target : targets) EXPECT_FALSE(tree.Exists(target)) << target.size();
    for (const std::string& path : tree.AllPaths())
        EXPECT_FALSE(StartsWithText(path, std::string(kTarget) + "\\")) << "left behind: " << path;
}

TEST(BadInputFiles, AReadOnlyTargetFileFailsItsCopyAndStopsTheTree) {
    StepsWorld world;
    testing::FakeFileTree& tree = world.fake.Files();
    tree.AddFile("D:\\Dist\\Units\\a.dcu", "new a");
    tree.AddFile("D:\\Dist\\Units\\b.dcu", "new b");
    tree.AddFile("D:\\Dist\\Units\\c.dcu", "new c");
    tree.AddFile("C:\\Orvik\\Units\\b.dcu", "user's b", platform::kAttrReadOnly);

    EXPECT_FALSE(CopyFiles(*world.session, kSource, kTarget));
    EXPECT_EQ(tree.Content("C:\\Orvik\\Units\\a.dcu"), "new a");
    EXPECT_EQ(tree.Content("C:\\Orvik\\Units\\b.dcu"), "user's b");  // untouched, still read-only
    EXPECT_EQ(tree.Attributes("C:\\Orvik\\Units\\b.dcu") & platform::kAttrReadOnly, platform::kAttrReadOnly);
    EXPECT_FALSE(tree.Exists("C:\\Orvik\\Units\\c.dcu"));
    // The failed file is logged (so a removal would take it), the one after it is not.
    EXPECT_EQ(LoggedFiles(world), (Strings{"C:\\Orvik\\Units\\a.dcu", "C:\\Orvik\\Units\\b.dcu"}));
}

TEST(BadInputFiles, ASourceFileLockedByAnotherProcessFailsTheCopyWithTheFileLogged) {
    StepsWorld world;
    testing::FakeFileTree& tree = world.fake.Files();
    tree.AddFolder(kTarget);
    tree.AddFile("D:\\Dist\\Units\\a.dcu", "a");
    tree.AddFile("D:\\Dist\\Units\\Sub\\b.dcu", "b");
    tree.AddFile("D:\\Dist\\Units\\Sub\\c.dcu", "c");
    tree.AddFile("D:\\Dist\\Units\\z.dcu", "z");
    tree.SetLocked("D:\\Dist\\Units\\Sub\\b.dcu", true);
    world.log->LogTarget(kTarget);

    EXPECT_FALSE(CopyFiles(*world.session, kSource, kTarget));
    EXPECT_TRUE(tree.Exists("C:\\Orvik\\Units\\a.dcu"));
    EXPECT_FALSE(tree.Exists("C:\\Orvik\\Units\\Sub\\b.dcu"));
    EXPECT_FALSE(tree.Exists("C:\\Orvik\\Units\\Sub\\c.dcu"));
    EXPECT_FALSE(tree.Exists("C:\\Orvik\\Units\\z.dcu"));
    EXPECT_EQ(LoggedFiles(world), (Strings{"C:\\Orvik\\Units\\a.dcu", "C:\\Orvik\\Units\\Sub\\b.dcu"}));
    EXPECT_EQ(world.LogText("Dir1"), "C:\\Orvik\\Units\\Sub");
    EXPECT_TRUE(tree.IsLocked("D:\\Dist\\Units\\Sub\\b.dcu"));  // the source is left as it was

    // The removal takes what was copied and the folder; the logged file that never arrived is no obstacle.
    RemoveInstalled(*world.session);
    EXPECT_FALSE(tree.Exists("C:\\Orvik\\Units\\a.dcu"));
    EXPECT_FALSE(tree.Exists("C:\\Orvik\\Units\\Sub"));
    EXPECT_TRUE(world.LogNames().empty());
}

// The same lock seen from the install run: the copy report says so.
TEST(BadInputFiles, ALockedSourceFileMakesTheRunReportNotAllFilesCopied) {
    testing::FakePlatform fake;
    fake.Files().AddFile("C:\\Dist\\Setup.ini",
                         "Language=Delphi 7\r\nComponent=Orvik\r\nPrimaryDirectory=C:\\Orvik\r\n");
    fake.Files().AddFile("C:\\Dist\\Units\\a.dcu", "a");
    fake.Files().AddFile("C:\\Dist\\Units\\b.dcu", "b");
    fake.Files().AddFile("C:\\Dist\\Source\\a.pas", "s");
    fake.Files().SetLocked("C:\\Dist\\Units\\b.dcu", true);
    fake.Files().AddFolder("C:\\D7");
    fake.Registry().SetString(RootKey::LocalMachine, "SOFTWARE\\Borland\\Delphi\\7.0", "RootDir", "C:\\D7");
    fake.Registry().SetString(RootKey::CurrentUser, "SOFTWARE\\Borland\\Delphi\\7.0\\Library", "Search Path",
                              "$(DELPHI)\\Lib");
    SetupState state;
    TSetupForm form(fake.Platform(), state);
    form.FormCreate();
    ASSERT_FALSE(form.Terminated);
    form.RunInstall();
    EXPECT_NE(form.FinishText.find("Not all files copied !!"), std::string::npos) << form.FinishText;
    EXPECT_FALSE(fake.Files().Exists(form.UnitGroup().Edit.Text + "\\b.dcu"));
}

TEST(BadInputFiles, CodePageFolderNamesAreCopiedLoggedAndRemovedByTheirBytes) {
    StepsWorld world;
    testing::FakeFileTree& tree = world.fake.Files();
    const std::string target = "C:\\Biblioth\xE8que\\Units";
    tree.AddFolder(target);
    tree.AddFile("D:\\Dist\\Units\\\xC9t\xE9\\Caf\xE9.dcu", "x");

    EXPECT_TRUE(CopyFiles(*world.session, kSource, target));
    EXPECT_EQ(LoggedFiles(world), Strings{target + "\\\xC9t\xE9\\Caf\xE9.dcu"});
    EXPECT_TRUE(tree.Exists(target + "\\\xC9t\xE9\\Caf\xE9.dcu"));
    RemoveInstalled(*world.session);
    EXPECT_FALSE(tree.Exists(target + "\\\xC9t\xE9"));
}

// Folder names may hold "&", which EnvOptions.proj keeps escaped: the ";" of
// "&amp;" separates nothing, so an entry appended after it needs its own.
TEST(BadInputFiles, AnEscapedAmpersandAtTheEndOfAnEnvOptionsPathKeepsItsEntryApart) {
    const StringList none = SplitList("");
    EXPECT_EQ(EditPathListText("C:\\R&amp;", SplitList("C:\\Orvik"), none), "C:\\R&amp;;C:\\Orvik");
    EXPECT_EQ(EditPathListText("C:\\A;", SplitList("C:\\B&;C:\\C"), none), "C:\\A;C:\\B&amp;;C:\\C");
    // Applied again, nothing changes.
    EXPECT_EQ(EditPathListText("C:\\A;C:\\B&amp;;C:\\C", SplitList("C:\\B&;C:\\C"), none), "C:\\A;C:\\B&amp;;C:\\C");
}

}  // namespace
}  // namespace orvik::steptest
