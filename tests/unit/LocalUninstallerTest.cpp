// The uninstaller an installation keeps: where its folder lies for either
// rights, that the install run copies the program and its Setup.ini there, logs
// them and names the copy in the entry, and that every removal takes it away:
// one from the distribution through the log, one from the copy itself by its
// leftovers once it has ended.
#include <gtest/gtest.h>

#include "setup/LocalUninstaller.h"
#include "SetupFormWorld.h"

namespace orvik {
namespace {

// The uninstall command names the log it removes.
constexpr const char* kSection = "/SECTION=\"Orvik\\Install\\DelphiDelphi XE7\"";

using namespace formtest;

// The expected folders are spelled out in full, so the tests compare with fixed text instead of a
// second call of UninstallerFolder. Below the base for the rights come Marrowind\Uninstall, then
// the registry section, then the choices section.
const char* const kLocalAppData = "C:\\Users\\me\\AppData\\Local";
const char* const kUserFolder = "C:\\Users\\me\\AppData\\Local\\Marrowind\\Uninstall\\Orvik\\Install\\DelphiDelphi XE7";
const char* const kMachineFolder = "C:\\Program Files (x86)\\Marrowind\\Uninstall\\Orvik\\Install\\DelphiDelphi XE7";

// Both Program Files variables hold the same folder, so the expected machine folder does not
// depend on which of them is read.
void SetFolders(testing::FakePlatform& fake) {
    fake.Shell().environment["LOCALAPPDATA"] = kLocalAppData;
    fake.Shell().environment["ProgramFiles"] = "C:\\Program Files (x86)";
    fake.Shell().environment["ProgramFiles(x86)"] = "C:\\Program Files (x86)";
}

// One call of UninstallerFolder with its result; elevated chooses between the base below Program
// Files (true) and the user's local application data (false).
struct FolderCase {
    const char* name;
    bool elevated;
    const char* registrySection;
    const char* choicesSection;
    const char* expected;  // empty: no folder
};

class UninstallerFolderCases : public ::testing::TestWithParam<FolderCase> {};

// The two sections become subfolders of the root, part by part. For "..\..\Windows\." the parts
// "..", ".." and "." vanish and only Windows is left, so the result stays below the root.
TEST_P(UninstallerFolderCases, OnePerLogSectionAndAlwaysBelowTheRoot) {
    const FolderCase& c = GetParam();
    testing::FakePlatform fake;
    SetFolders(fake);
    EXPECT_EQ(UninstallerFolder(fake.Platform().shell, c.elevated, c.registrySection, c.choicesSection), c.expected);
}

// Refused characters turn into underscores and a trailing space goes: "Delphi<7> " gives
// "Delphi_7_". A device name gets an underscore in front, with an extension too. A choices section
// of dots only leaves no name, and then the result is empty although the registry section "Orvik"
// is usable.
INSTANTIATE_TEST_SUITE_P(
    Cases, UninstallerFolderCases,
    ::testing::Values(FolderCase{"User", false, "Orvik\\Install", "DelphiDelphi XE7", kUserFolder},
                      FolderCase{"Administrator", true, "Orvik\\Install", "DelphiDelphi XE7", kMachineFolder},
                      FolderCase{"NoRegistrySection", false, "", "DelphiDelphi 7",
                                 "C:\\Users\\me\\AppData\\Local\\Marrowind\\Uninstall\\DelphiDelphi 7"},
                      // A section cannot climb out of the root, name a device or hold what Windows refuses.
                      FolderCase{"DotsAreDropped", false, "..\\..\\Windows\\.", "DelphiDelphi 7",
                                 "C:\\Users\\me\\AppData\\Local\\Marrowind\\Uninstall\\Windows\\DelphiDelphi 7"},
                      FolderCase{"DeviceNames", false, "CON/nul.txt", "DelphiDelphi 7",
                                 "C:\\Users\\me\\AppData\\Local\\Marrowind\\Uninstall\\_CON\\_nul.txt\\DelphiDelphi 7"},
                      FolderCase{"RefusedCharacters", false, "A:B|C*", "Delphi<7> ",
                                 "C:\\Users\\me\\AppData\\Local\\Marrowind\\Uninstall\\A_B_C_\\Delphi_7_"},
                      FolderCase{"NoSectionNoFolder", false, "Orvik", "...", ""}),
    [](const auto& test) { return std::string(test.param.name); });

// The user's base is a relative path here and the test sets no Program Files variable, so either
// rights give an empty string rather than a path relative to the current folder.
TEST(LocalUninstaller, WithoutItsBaseFolderThereIsNone) {
    testing::FakePlatform fake;
    fake.Shell().environment["LOCALAPPDATA"] = "AppData";  // not a full path
    EXPECT_EQ(UninstallerFolder(fake.Platform().shell, false, "Orvik", "DelphiDelphi 7"), "");
    EXPECT_EQ(UninstallerFolder(fake.Platform().shell, true, "Orvik", "DelphiDelphi 7"), "");
}

// The check gets no rights, only the program's path, so a copy made with other rights is
// recognised as well. A Setup.exe directly in the Uninstall folder does not count: at least one
// section folder must lie between.
TEST(LocalUninstaller, RunsFromEitherRootWhateverTheRightsNow) {
    testing::FakePlatform fake;
    SetFolders(fake);
    platform::Shell& shell = fake.Platform().shell;
    EXPECT_TRUE(RunsFromUninstallerFolder(shell, std::string(kUserFolder) + "\\Setup.exe"));
    EXPECT_TRUE(RunsFromUninstallerFolder(shell, std::string(kMachineFolder) + "\\Setup.exe"));
    EXPECT_FALSE(RunsFromUninstallerFolder(shell, "C:\\Dist\\Setup.exe"));
    EXPECT_FALSE(RunsFromUninstallerFolder(shell, "C:\\Users\\me\\AppData\\Local\\Marrowind\\Uninstall\\Setup.exe"));
}

// The list is worked out from the path text alone. Folders run from the innermost outwards,
// because a folder can only go once the ones inside it are gone.
TEST(LocalUninstaller, LeftoversReachUpToTheCompanyFolderOnly) {
    const UninstallerLeftovers leftovers = LeftoversOf(std::string(kUserFolder) + "\\Setup.exe");
    EXPECT_EQ(leftovers.files, (std::vector<std::string>{std::string(kUserFolder) + "\\Setup.exe",
                                                         std::string(kUserFolder) + "\\Setup.ini"}));
    EXPECT_EQ(leftovers.folders,
              (std::vector<std::string>{
                  kUserFolder, "C:\\Users\\me\\AppData\\Local\\Marrowind\\Uninstall\\Orvik\\Install",
                  "C:\\Users\\me\\AppData\\Local\\Marrowind\\Uninstall\\Orvik",
                  "C:\\Users\\me\\AppData\\Local\\Marrowind\\Uninstall", "C:\\Users\\me\\AppData\\Local\\Marrowind"}));
    // Anything else is no uninstaller's: nothing of it is ever deleted.
    for (const char* other : {"C:\\Dist\\Setup.exe", "C:\\Marrowind\\Uninstall\\Setup.exe", "Setup.exe", ""})
        EXPECT_TRUE(LeftoversOf(other).folders.empty()) << other;
}

// Installs from C:\Dist into the in-memory Windows. The tests expect the machine folder and an
// entry in HKEY_LOCAL_MACHINE, while the log they read is in HKEY_CURRENT_USER.
class InstalledUninstaller : public ::testing::Test {
protected:
    InstalledUninstaller() {
        SetFolders(world.fake);
        // The company folder is there already (the add-on's, say): it is not the installation's.
        world.fake.Files().AddFile("C:\\Program Files (x86)\\Marrowind\\Tessel\\tessel.dll", "dll");
        world.fake.Files().AddFile("C:\\Dist\\Setup.exe", "the program");
    }
    // Runs the installation directly, without going through the window's pages. The form belongs
    // to the world, so the reference must not outlive it.
    TSetupForm& Install() {
        TSetupForm& form = world.Form();
        form.RunInstall();
        return form;
    }
    // Reads one value of the uninstall entry that Windows lists for the installation.
    std::string EntryValue(const std::string& name) {
        return world.fake.Registry().GetString(RootKey::LocalMachine,
                                               std::string(kUninstall) + "\\Orvik for Delphi XE7", name);
    }
    std::string Copy(const char* file) const { return std::string(kMachineFolder) + "\\" + file; }

    SetupFormWorld world;
};

// Follows one installation through its traces: the copied files, the uninstall entry, the log and
// the finish text. In a DOS time stamp the low 16 bits are the time of day, so zero there means
// midnight, whatever the date.
TEST_F(InstalledUninstaller, TheRunCopiesLogsAndNamesIt) {
    TSetupForm& form = Install();
    ASSERT_EQ(form.Page, TSetupPage::Finish);
    const auto& files = world.fake.Files();
    EXPECT_EQ(files.Content(Copy("Setup.exe")), "the program");
    EXPECT_EQ(files.Content(Copy("Setup.ini")), files.Content("C:\\Dist\\Setup.ini"));
    // Marked as installed: a removal takes it as unchanged, not to the recycle bin.
    EXPECT_EQ(files.DosTime(Copy("Setup.exe")) & 0xFFFFu, 0u);
    // The program path is quoted because it contains spaces, and so is the section name.
    EXPECT_EQ(EntryValue("UninstallString"), "\"" + Copy("Setup.exe") + "\" /Remove " + kSection);
    EXPECT_EQ(EntryValue("QuietUninstallString"), "\"" + Copy("Setup.exe") + "\" /Remove " + kSection + " /SILENT");
    EXPECT_EQ(EntryValue("DisplayIcon"), Copy("Setup.exe"));
    // Logged like the library's files and the folders the run made, the company folder not.
    std::vector<std::string> logged;
    // A position of 0 from rfind means the name starts with that prefix; the log's other values
    // are passed over.
    for (const std::string& name : world.fake.Registry().ValueNames(RootKey::CurrentUser, kLog))
        if (name.rfind("Dir", 0) == 0 || name.rfind("File", 0) == 0)
            logged.push_back(world.fake.Registry().GetString(RootKey::CurrentUser, kLog, name));
    // The run had to create the Uninstall folder, so that is logged along with the two files.
    for (const std::string& wanted :
         {Copy("Setup.exe"), Copy("Setup.ini"), std::string("C:\\Program Files (x86)\\Marrowind\\Uninstall")})
        EXPECT_NE(std::find(logged.begin(), logged.end(), wanted), logged.end()) << wanted;
    // Marrowind existed before the run, since the fixture put tessel.dll below it.
    EXPECT_EQ(std::find(logged.begin(), logged.end(), "C:\\Program Files (x86)\\Marrowind"), logged.end());
    // The copy report counts the library's files only.
    EXPECT_NE(form.FinishText.find("All files copied successfully"), std::string::npos);
}

// The program still runs from C:\Dist here, so the copy is not in use and the removal can delete
// it at once, with the folders above it up to Uninstall.
TEST_F(InstalledUninstaller, ARemovalFromTheDistributionTakesItAway) {
    Install();
    auto removal = world.NewRun({"/REMOVE", "/SILENT"});
    EXPECT_EQ(removal->ExitCode, TExitCode::Success);
    EXPECT_FALSE(world.fake.Files().Exists("C:\\Program Files (x86)\\Marrowind\\Uninstall"));
    EXPECT_TRUE(world.fake.Files().Exists("C:\\Program Files (x86)\\Marrowind\\Tessel\\tessel.dll"));
}

// The installation must come first, while the program path is still the one in C:\Dist; only then
// does the test switch to the copy.
TEST_F(InstalledUninstaller, ARemovalFromTheCopyReadsOnlyTheCopyAndLeavesItToItsEnd) {
    Install();
    // Users delete what they unpacked; another Setup.ini there must not count either.
    world.fake.Files().Remove("C:\\Dist");
    // This file would delete everything in the IDE's bin folder if it were read. That bds.exe
    // survives shows that the Setup.ini beside the copy was used.
    world.fake.Files().AddFile("C:\\Dist\\Setup.ini", "[DELETE]\r\nFILE=$(BDS)\\bin\\*.*\r\n");
    world.fake.Shell().programPath = Copy("Setup.exe");
    world.fake.Files().AddFile("C:\\IDE\\bin\\bds.exe", "the IDE");
    auto removal = world.NewRun({"/REMOVE", "/SILENT"});
    EXPECT_EQ(removal->ExitCode, TExitCode::Success);
    EXPECT_TRUE(world.fake.Files().Exists("C:\\IDE\\bin\\bds.exe"));
    EXPECT_FALSE(world.fake.Files().Exists("C:\\Orvik"));
    EXPECT_FALSE(
        world.fake.Registry().HasKey(RootKey::LocalMachine, std::string(kUninstall) + "\\Orvik for Delphi XE7"));
    EXPECT_EQ(world.fake.Registry().ValueNames(RootKey::CurrentUser, kLog), std::vector<std::string>{});
    // The running program and its configuration stay until it has ended.
    EXPECT_TRUE(world.fake.Files().Exists(Copy("Setup.exe")));
    // Stands in for the step after the program's end. The list also names the Marrowind folder,
    // which still holds tessel.dll: it stays, and the call reports success all the same.
    const UninstallerLeftovers leftovers = LeftoversOf(Copy("Setup.exe"));
    EXPECT_TRUE(DeleteLeftovers(world.fake.Platform().files, leftovers));
    EXPECT_FALSE(world.fake.Files().Exists("C:\\Program Files (x86)\\Marrowind\\Uninstall"));
    EXPECT_TRUE(world.fake.Files().Exists("C:\\Program Files (x86)\\Marrowind\\Tessel\\tessel.dll"));
}

// Only the copy of Setup.exe fails; other files are copied as usual. The installation goes on,
// UninstallProgram stays empty and the entry falls back to the program in C:\Dist.
TEST_F(InstalledUninstaller, WithoutACopyTheEntryStartsTheProgramWhereItIs) {
    world.fake.Faults().FailWhen([](const std::string& op, const std::string& subject) {
        return op == "CopyFile" && subject == "C:\\Dist\\Setup.exe";
    });
    TSetupForm& form = Install();
    EXPECT_EQ(form.UninstallProgram, "");
    EXPECT_EQ(EntryValue("UninstallString"), std::string("\"C:\\Dist\\Setup.exe\" /Remove ") + kSection);
    EXPECT_EQ(EntryValue("DisplayIcon"), "C:\\Dist\\Setup.exe");
}

// Source and target are the same files here, as when the kept copy installs again. The call must
// still return the copy's path, because an empty result would mean that there is no copy.
TEST_F(InstalledUninstaller, TheCopyRunningAgainIsItsOwnCopy) {
    Install();
    world.fake.Shell().programPath = Copy("Setup.exe");
    EXPECT_EQ(InstallUninstaller(world.fake.Platform(), *world.Form().Log(), Copy("Setup.exe"), Copy("Setup.ini"),
                                 kMachineFolder),
              Copy("Setup.exe"));
}

}  // namespace
}  // namespace orvik
