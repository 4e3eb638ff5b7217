// A standard user (no administrator's rights: the in-memory Windows refuses
// him HKEY_LOCAL_MACHINE and Program Files as Windows does) installs for
// himself: his own Programs and Features entry and uninstaller, a folder he
// cannot change named before anything changes, and no add-on offer but a
// paragraph that says why. An administrator is not held back by any of it.
#include <gtest/gtest.h>

#include "setup/FolderRights.h"
#include "SetupFormWorld.h"

namespace orvik {
namespace {

using namespace formtest;

// The same path is looked up under both root keys, so the root alone tells a machine-wide entry
// from a user's own.
const char* const kEntry = "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Orvik for Delphi XE7";
const char* const kIdeInclude = "C:\\Program Files (x86)\\Embarcadero\\Studio\\15.0\\include";
const char* const kAddOnNote = "The add-on Tessel was not offered";

// Each test runs twice, with true for an administrator and false for a standard user. GoogleTest
// builds a new fixture for each run, so no files, registry values or messages carry over.
class Rights : public ::testing::TestWithParam<bool> {
protected:
    // Rights and environment have to be set before a test first calls world.Form(), because the
    // form works out its start-up state from the world it finds then.
    Rights() {
        world.fake.Shell().elevated = GetParam();
        world.fake.Shell().environment["LOCALAPPDATA"] = "C:\\Users\\me\\AppData\\Local";
        world.fake.Shell().environment["ProgramFiles(x86)"] = "C:\\Program Files (x86)";
        world.fake.Files().AddFile("C:\\Dist\\Setup.exe", "the program");
    }
    bool Elevated() const { return GetParam(); }
    // Joins the exports of the files and of both registry roots into one string, so a single
    // comparison before and after a run notices a change in any of the three.
    std::string State() const {
        return world.fake.Files().Export() + world.fake.Registry().Export(RootKey::CurrentUser, "") +
               world.fake.Registry().Export(RootKey::LocalMachine, "");
    }

    SetupFormWorld world;
};

TEST_P(Rights, TheEntryAndTheUninstallerAreTheUsersOwnWithoutAdministratorRights) {
    TSetupForm& form = world.Form();
    form.RunInstall();
    ASSERT_EQ(form.Page, TSetupPage::Finish);
    const RootKey entryRoot = Elevated() ? RootKey::LocalMachine : RootKey::CurrentUser;
    // The other root is checked as well: an entry written to both places would pass the first
    // lookup and still be wrong.
    const RootKey otherRoot = Elevated() ? RootKey::CurrentUser : RootKey::LocalMachine;
    EXPECT_EQ(world.fake.Registry().GetString(entryRoot, kEntry, "DisplayName"), "Orvik for Delphi XE7");
    EXPECT_FALSE(world.fake.Registry().HasKey(otherRoot, kEntry));
    const std::string folder = Elevated() ? "C:\\Program Files (x86)" : "C:\\Users\\me\\AppData\\Local";
    // The subfolders below Uninstall spell the log section, the same text that /SECTION= carries
    // in the uninstall command, so installations with different sections do not share an
    // uninstaller.
    EXPECT_EQ(form.UninstallProgram, folder + "\\Marrowind\\Uninstall\\Orvik\\Install\\DelphiDelphi XE7\\Setup.exe");
    EXPECT_EQ(world.fake.Registry().GetString(entryRoot, kEntry, "DisplayIcon"), form.UninstallProgram);

    // A second form on the same world, started in remove mode. The removal is over when NewRun
    // returns, so the exit code can be read without pressing a button.
    auto removal = world.NewRun({"/REMOVE", "/SILENT"});
    EXPECT_EQ(removal->ExitCode, TExitCode::Success);
    EXPECT_FALSE(world.fake.Registry().HasKey(entryRoot, kEntry));
    // Looks at the topmost folder made for the uninstaller, so emptied parent folders left behind
    // would fail here too.
    EXPECT_FALSE(world.fake.Files().Exists(folder + "\\Marrowind"));
}

TEST_P(Rights, AFolderTheUserCannotChangeIsNamedBeforeAnythingChanges) {
    // A group with nothing to copy is disabled at start-up, so the distribution needs a header
    // file for the include folder to matter at all.
    world.fake.Files().AddFile("C:\\Dist\\Include\\Orvik.hpp", "hpp");
    world.fake.Files().AddFolder(kIdeInclude);
    TSetupForm& form = world.Form();
    form.HeaderGroup().Edit.Text = kIdeInclude;
    // Taken after the form exists and its text is set, so that only what RunInstall does can make
    // a difference.
    const std::string before = State();
    form.RunInstall();
    if (Elevated()) {
        EXPECT_EQ(form.Page, TSetupPage::Finish);
        EXPECT_TRUE(world.fake.Files().Exists(std::string(kIdeInclude) + "\\Orvik.hpp"));
        // The rest is about the refusal, which an administrator does not meet.
        return;
    }
    ASSERT_EQ(world.fake.Ui().messages.size(), 1u);
    EXPECT_EQ(world.fake.Ui().messages[0].text,
              "The folder for \"Include files (h, hpp)\" cannot be changed with your rights: \"" +
                  std::string(kIdeInclude) +
                  "\".\r\nChoose another folder, or run Setup as an administrator (right-click Setup.exe, \"Run as "
                  "administrator\").\r\n\r\nNothing has been changed.");
    EXPECT_EQ(form.ExitCode, TExitCode::Failed);
    // The run ends with a failure code but the form stays on its main page, which lets the same
    // form be run again with another folder below.
    EXPECT_EQ(form.Page, TSetupPage::Main);
    EXPECT_EQ(State(), before) << "the probe leaves nothing behind either";
    // Another folder, and the run goes.
    form.HeaderGroup().Edit.Text = "C:\\Orvik\\Include";
    form.RunInstall();
    EXPECT_EQ(form.Page, TSetupPage::Finish);
}

TEST_P(Rights, TheAddOnIsOfferedToAnAdministratorOnly) {
    world.fake.Files().AddFile("C:\\Dist\\tessel\\tessel.dll", "dll", platform::kAttrArchive, 0x5A2B0000);
    // Declines the offer, so the administrator's run also has to end in Success without the
    // add-on.
    world.fake.Ui().answers = {MessageAnswer::No};
    TSetupForm& form = world.Form();
    form.RunInstall();
    ASSERT_EQ(form.Page, TSetupPage::Finish);
    bool asked = false;
    // Other messages may come up during a run, so the offer is recognised by its caption and not
    // by the number of messages.
    for (const auto& message : world.fake.Ui().messages) asked = asked || message.caption == "Setup";
    EXPECT_EQ(asked, Elevated());
    EXPECT_EQ(form.FinishText.find(kAddOnNote) != std::string::npos, !Elevated()) << form.FinishText;
    EXPECT_EQ(form.ExitCode, TExitCode::Success);
}

// The paragraph needs both conditions, a shipped add-on and missing rights. Here nothing is
// shipped, so it stays away in both cases.
TEST_P(Rights, NoAddOnShippedNoParagraph) {
    TSetupForm& form = world.Form();
    form.RunInstall();
    EXPECT_EQ(form.FinishText.find(kAddOnNote), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(Cases, Rights, ::testing::Values(false, true),
                         [](const auto& test) { return test.param ? "Administrator" : "StandardUser"; });

TEST(FolderRights, TheProbeAsksTheNearestFolderThatExists) {
    testing::FakePlatform fake;
    fake.Shell().elevated = false;
    fake.Files().AddFolder("C:\\Program Files\\IDE");
    fake.Files().AddFolder("C:\\Work");
    fake.Files().AddFolder("C:\\Windows");
    platform::FileSystem& files = fake.Platform().files;
    // Neither "deeper" nor "new" exists, so the search goes up two levels and stops at IDE.
    EXPECT_EQ(NearestExistingFolder(files, "C:\\Program Files\\IDE\\new\\deeper"), "C:\\Program Files\\IDE");
    EXPECT_EQ(NearestExistingFolder(files, "C:\\Nowhere"), "C:\\");
    // Without a drive Q there is no root to end at, and the result is the empty string.
    EXPECT_EQ(NearestExistingFolder(files, "Q:\\Nowhere"), "");
    // The answer for a folder still to be made is that of its nearest existing parent, here IDE
    // below Program Files, which refuses a standard user.
    EXPECT_FALSE(CanCreateIn(files, "C:\\Program Files\\IDE\\new"));
    EXPECT_FALSE(CanCreateIn(files, "C:\\Windows\\System32"));
    EXPECT_TRUE(CanCreateIn(files, "C:\\Work\\new"));
    EXPECT_TRUE(CanCreateIn(files, "C:\\Program Filesystem"));  // a neighbour's name is no part of it
    // A file of the probe's name is someone's: never written over, and no verdict.
    fake.Files().AddFile("C:\\Program Files\\IDE\\~Orvik Setup write test.tmp", "theirs");
    // The same folder counted as refused above. With the probe's file name taken no test write is
    // made, and the answer falls back to true.
    EXPECT_TRUE(CanCreateIn(files, "C:\\Program Files\\IDE"));
    EXPECT_EQ(fake.Files().Content("C:\\Program Files\\IDE\\~Orvik Setup write test.tmp"), "theirs");
    // The probes left nothing of their own.
    EXPECT_EQ(fake.Files().AllPaths(), (std::vector<std::string>{"C:\\Program Files", "C:\\Program Files\\IDE",
                                                                 "C:\\Program Files\\IDE\\~Orvik Setup write test.tmp",
                                                                 "C:\\Windows", "C:\\Work"}));
}

TEST(FakeRights, AStandardUserReadsTheMachineButNeverChangesIt) {
    testing::FakePlatform fake;
    // Put in through the fake itself, which gives the refused calls below a key and a value they
    // could damage.
    fake.Registry().SetString(RootKey::LocalMachine, "Software\\A", "v", "x");
    fake.Shell().elevated = false;
    platform::RegistryA& reg = fake.Platform().registryA;
    platform::RegKey key;
    EXPECT_EQ(reg.OpenKey(RootKey::LocalMachine, "Software\\A", platform::KeyAccess::Read, key),
              platform::kErrorSuccess);
    EXPECT_EQ(reg.OpenKey(RootKey::LocalMachine, "Software\\A", platform::KeyAccess::Write, key),
              platform::kErrorAccessDenied);
    EXPECT_EQ(reg.CreateKey(RootKey::LocalMachine, "Software\\B", key), platform::kErrorAccessDenied);
    EXPECT_EQ(reg.DeleteKey(RootKey::LocalMachine, "Software\\A"), platform::kErrorAccessDenied);
    EXPECT_EQ(reg.CreateKey(RootKey::CurrentUser, "Software\\B", key), platform::kErrorSuccess);
    // Opened for reading, which is allowed, to get a parent key for the two relative calls. The
    // refusal has to hold for those as well as for full paths.
    ASSERT_EQ(reg.OpenKey(RootKey::LocalMachine, "Software", platform::KeyAccess::Read, key), platform::kErrorSuccess);
    platform::RegKey sub;
    EXPECT_EQ(reg.CreateSubKey(*key, "C", sub), platform::kErrorAccessDenied);
    EXPECT_EQ(reg.OpenSubKey(*key, "A", platform::KeyAccess::All, sub), platform::kErrorAccessDenied);
    EXPECT_TRUE(fake.Registry().HasValue(RootKey::LocalMachine, "Software\\A", "v"));
}

}  // namespace
}  // namespace orvik
