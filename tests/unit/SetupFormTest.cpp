// The setup window's logic against an in-memory Windows: start-up proposals and
// remembered choices, the install run's order and paragraphs, remove mode.
#include <gtest/gtest.h>

#include <functional>

#include "ide/LibraryInstall.h"
#include "setup/SetupForm.h"
#include "setup/UninstallEntry.h"
#include "support/FakePlatform.h"
#include "SetupFormWorld.h"

namespace orvik {
namespace {

using namespace formtest;

// Nothing is remembered yet, so each field shows its proposal. Folders below the IDE's own places
// are written with macros such as $(BDS), which keeps them short and independent of where the IDE
// is installed.
TEST(SetupFormStartUp, ProposalsForABdsIde) {
    SetupFormWorld world;
    TSetupForm& form = world.Form();
    EXPECT_EQ(form.Caption, "Orvik 3.2 - Setup");
    EXPECT_EQ(form.StatusText, "Delphi XE7");
    // This name is also the name of the key below Uninstall, so changing how it is put together
    // moves the Programs and Features entry.
    EXPECT_EQ(form.InstallName, "Orvik for Delphi XE7");
    EXPECT_EQ(form.SetupDir, "C:\\Dist\\");
    EXPECT_EQ(form.PrimaryDir, "C:\\Orvik");
    EXPECT_EQ(form.DocGroup().Check.Caption, "Documentation (PDF)");
    // BDS: the palette page is fixed.
    EXPECT_EQ(form.PaletteEdit.Text, "Data Access");
    EXPECT_FALSE(form.PaletteEdit.Enabled);
    EXPECT_EQ(form.PaletteEdit.Items, (std::vector<std::string>{"", "Standard", "Data Access", "Orvik", "Extra"}));
    EXPECT_EQ(form.PackageGroup().Edit.Items,
              (std::vector<std::string>{"$(BDSCOMMONDIR)\\Bpl", "C:\\Orvik", "$(BDS)\\bin", "C:\\Windows\\system32"}));
    // The first candidate in the list becomes the text, so the order in which candidates are added
    // decides the proposal.
    EXPECT_EQ(form.PackageGroup().Edit.Text, "$(BDSCOMMONDIR)\\Bpl");
    // The list starts with the product's own folder. Its last two items are the folders of the
    // IDE's search path, split at the semicolon.
    EXPECT_EQ(form.UnitGroup().Edit.Items,
              (std::vector<std::string>{"C:\\Orvik", "$(BDS)\\lib\\obj", "$(BDSLIB)\\$(Platform)\\release",
                                        "$(BDS)\\Imports"}));
    EXPECT_EQ(form.HeaderGroup().Edit.Text, "$(BDS)\\include\\windows\\vcl");
    EXPECT_EQ(form.SourceGroup().Edit.Items,
              (std::vector<std::string>{"C:\\Orvik\\Source", "C:\\Orvik", "$(BDS)\\source\\rtl"}));
    EXPECT_EQ(form.DemoGroup().Edit.Text, "$(BDSPROJECTSDIR)\\Orvik Demos");
    EXPECT_EQ(form.HelpGroup().Edit.Text, "C:\\Orvik\\Doc");
    // Package output folders come from \Library\Win32 from version 9 on, expanded.
    EXPECT_EQ(form.DplOutputDir, "C:\\Users\\Public\\Documents\\Embarcadero\\Studio\\15.0\\Bpl");
    EXPECT_EQ(form.DcpOutputDir, "C:\\Users\\Public\\Documents\\Embarcadero\\Studio\\15.0\\Dcp");
    // Groups whose source folder is missing or holds only dot entries are disabled, still ticked.
    const bool enabled[] = {true, true, false, true, false, false, true};
    // A disabled group keeps its tick, so the tick alone does not say that a group can be
    // installed. The browse button has to follow the enabled state of the check box.
    for (size_t i = 0; i < 7; ++i) {
        EXPECT_EQ(form.Groups[i].Check.Enabled, enabled[i]) << form.Groups[i].Check.Caption;
        EXPECT_EQ(form.Groups[i].BrowseEnabled, enabled[i]);
        EXPECT_TRUE(form.Groups[i].Check.Checked);
    }
    EXPECT_FALSE(form.Terminated);
}

TEST(SetupFormStartUp, PreBdsIdeGetsNoProjectsMacroAndAFreePalette) {
    SetupFormWorld world(Ide::Delphi7);
    TSetupForm& form = world.Form();
    EXPECT_TRUE(form.PaletteEdit.Enabled);
    EXPECT_EQ(form.PaletteEdit.Text, "");
    EXPECT_EQ(form.PaletteEdit.Items, (std::vector<std::string>{"", "Standard"}));  // "X" is too short
    // Without a projects macro the demos are proposed below the primary folder, and that is the
    // only candidate.
    EXPECT_EQ(form.DemoGroup().Edit.Items, (std::vector<std::string>{"C:\\Orvik\\Demos"}));
    EXPECT_EQ(form.PackageGroup().Edit.Items.front(), "C:\\Orvik");
    EXPECT_EQ(form.UnitGroup().Edit.Items, (std::vector<std::string>{"C:\\Orvik", "$(DELPHI)\\Lib"}));
    // The root folder is stored without a trailing backslash, so the collapsed form keeps two.
    EXPECT_EQ(form.HelpGroup().Edit.Text, "$(DELPHI)\\\\Help");
}

// Where the package output folders are read: "\Library\Win32" first from
// version 9 on, else (and for older IDEs only) "\Library"; a folder that does
// not exist counts as none.
TEST(SetupFormStartUp, PackageOutputFoldersComeFromWhereTheIdeKeepsThem) {
    // The two keys that compete in the cases below. Each case puts values or folders in place and
    // then looks at which key the form took its answer from.
    const std::string win32 = std::string(kXe7Key) + "\\Library\\Win32";
    const std::string library = std::string(kXe7Key) + "\\Library";
    const std::string docs = "C:\\Users\\Public\\Documents\\Embarcadero\\Studio\\15.0\\";
    // The seed changes the world before its form is made; dpl and dcp are the folders then
    // expected, with an empty string for none.
    struct Case {
        const char* name;
        std::function<void(SetupFormWorld&)> seed;
        std::string dpl, dcp;
    };
    const Case cases[] = {
        {"per-platform key wins over the old one",
         [&](SetupFormWorld& w) {
             w.fake.Registry().SetString(RootKey::CurrentUser, library, "Package DPL Output", "C:\\Old\\Bpl");
             // The old folder really exists, so it loses by the order of the keys and not because
             // it counts as missing.
             w.fake.Files().AddFolder("C:\\Old\\Bpl");
         },
         docs + "Bpl", docs + "Dcp"},
        {"old key when the per-platform one has nothing",
         [&](SetupFormWorld& w) {
             // Both values have to go. One that stayed would still be found first and hide the old
             // key for its kind of output.
             w.fake.Registry().DeleteValue(RootKey::CurrentUser, win32, "Package DPL Output");
             w.fake.Registry().DeleteValue(RootKey::CurrentUser, win32, "Package DCP Output");
             // The old key is tried with another value name here: PackageDPLOutputDir is accepted
             // as well as "Package DPL Output".
             w.fake.Registry().SetString(RootKey::CurrentUser, library, "PackageDPLOutputDir", "C:\\Old\\Bpl");
             w.fake.Registry().SetString(RootKey::CurrentUser, library, "Package DCP Output", "C:\\Old\\Dcp");
             w.fake.Files().AddFolder("C:\\Old\\Bpl");
             w.fake.Files().AddFolder("C:\\Old\\Dcp");
         },
         "C:\\Old\\Bpl", "C:\\Old\\Dcp"},
        {"a folder that does not exist is none", [&](SetupFormWorld& w) { w.fake.Files().Remove(docs + "Dcp"); },
         docs + "Bpl", ""},
    };
    for (const Case& c : cases) {
        // A new world for each case keeps the seeds apart, and the seed must run before Form()
        // because the folders are read at start-up.
        SetupFormWorld world;
        c.seed(world);
        TSetupForm& form = world.Form();
        EXPECT_EQ(form.DplOutputDir, c.dpl) << c.name;
        EXPECT_EQ(form.DcpOutputDir, c.dcp) << c.name;
    }
    // An IDE before version 9 reads only "\Library".
    SetupFormWorld d7(Ide::Delphi7);
    // A value placed where an older IDE must not look; if it were read, the result could not be
    // the folder expected below.
    d7.fake.Registry().SetString(RootKey::CurrentUser, std::string(kD7Key) + "\\Library\\Win32", "Package DPL Output",
                                 "C:\\D7\\Lib");
    // $(DELPHI) stands for C:\D7 here, so the value expands to C:\D7\Projects\Bpl. That folder is
    // added next, since a missing one would give an empty result.
    d7.fake.Registry().SetString(RootKey::CurrentUser, std::string(kD7Key) + "\\Library", "Package DPL Output",
                                 "$(DELPHI)\\Projects\\Bpl");
    d7.fake.Files().AddFolder("C:\\D7\\Projects\\Bpl");
    EXPECT_EQ(d7.Form().DplOutputDir, "C:\\D7\\Projects\\Bpl");
}

TEST(SetupFormStartUp, RememberedChoicesWinAndCorruptOnesFallBack) {
    SetupFormWorld world;
    auto& reg = world.fake.Registry();
    reg.SetString(RootKey::CurrentUser, kChoices, "SetupUnitPath", "D:\\Mine\\Units");
    // Ticks are stored as numbers and folders as text; 0 means unticked.
    reg.SetDword(RootKey::CurrentUser, kChoices, "SetupSource", 0);
    reg.SetString(RootKey::CurrentUser, kChoices, "SetupDoc", "yes");  // wrong type: the default stands
    reg.SetDword(RootKey::CurrentUser, kChoices, "SetupDocPath", 7);   // wrong type too
    // Kept in the installation log and not among the choices: it tells where an earlier
    // installation came from, and the form takes it over although this Setup runs from C:\Dist.
    reg.SetString(RootKey::CurrentUser, kLog, "SourceDir", "E:\\OldDist\\");
    TSetupForm& form = world.Form();
    EXPECT_EQ(form.UnitGroup().Edit.Text, "D:\\Mine\\Units");
    EXPECT_FALSE(form.SourceGroup().Check.Checked);
    EXPECT_TRUE(form.DocGroup().Check.Checked);
    EXPECT_EQ(form.DocGroup().Edit.Text, "C:\\Orvik\\Doc");
    EXPECT_EQ(form.SourceDir, "E:\\OldDist\\");
    EXPECT_FALSE(form.Terminated);
}

TEST(SetupFormStartUp, MissingConfigurationIsReportedAndEndsTheProgram) {
    SetupFormWorld world;
    // Has to happen before Form(), which loads the configuration while it starts.
    world.fake.Files().Remove("C:\\Dist\\Setup.ini");
    TSetupForm& form = world.Form();
    EXPECT_TRUE(form.Terminated);
    EXPECT_EQ(form.ExitCode, TExitCode::ConfigNotLoadable);
    ASSERT_EQ(world.fake.Ui().messages.size(), 1u);
    // Only the full path is looked for, so the wording around it may change while the user still
    // learns which file is missing.
    EXPECT_NE(world.fake.Ui().messages[0].text.find("C:\\Dist\\Setup.ini"), std::string::npos);
    form.OKBtnClick();  // no IDE model: nothing happens, nothing crashes
    EXPECT_EQ(form.Page, TSetupPage::Main);
}

// What deployment tools read from the entry: the version, the maker, the icon,
// the primary folder, the installed size, no Change or Repair, the quiet removal.
TEST(SetupFormInstall, TheEntryCarriesTheValuesDeploymentToolsRead) {
    SetupFormWorld world;
    // Put in front and not appended, because a line at the end of an INI file belongs to the last
    // section opened above it.
    world.config.insert(world.config.begin(), {"URLInfoAbout=https://marrowind.example/orvik", "HelpLink=mailto:help"});
    // Changing world.config alone does not reach the file in the fake, so Setup.ini is written
    // again, and before the form reads it.
    world.fake.Files().AddFile("C:\\Dist\\Setup.ini", Join(world.config));
    TSetupForm& form = world.Form();
    form.OKBtnClick();
    ASSERT_EQ(form.ExitCode, TExitCode::Success);
    const std::string entry = std::string(kUninstall) + "\\Orvik for Delphi XE7";
    auto& reg = world.fake.Registry();
    // Program path and section are quoted because a command line is split at spaces, and the
    // section holds one in "Delphi XE7". The quiet command is the normal one with /SILENT added.
    const std::pair<const char*, const char*> texts[] = {
        {"DisplayName", "Orvik for Delphi XE7"},
        {"UninstallString", "\"C:\\Dist\\Setup.exe\" /Remove /SECTION=\"Orvik\\Install\\DelphiDelphi XE7\""},
        {"DisplayVersion", "3.2"},
        {"Publisher", "Marrowind"},
        {"DisplayIcon", "C:\\Dist\\Setup.exe"},
        {"InstallLocation", "C:\\Orvik"},
        {"QuietUninstallString",
         "\"C:\\Dist\\Setup.exe\" /Remove /SECTION=\"Orvik\\Install\\DelphiDelphi XE7\" /SILENT"},
        {"InstallDate", "20250111"},  // the day the fake clock says
        {"URLInfoAbout", "https://marrowind.example/orvik"},
        {"HelpLink", "mailto:help"},
    };
    for (const auto& [name, value] : texts) EXPECT_EQ(reg.GetString(RootKey::LocalMachine, entry, name), value) << name;
    // "ComponentVersion=3.2".
    EXPECT_EQ(reg.GetValue(RootKey::LocalMachine, entry, "VersionMajor")->data, std::string("\x03\0\0\0", 4));
    // A DWORD is stored with its lowest byte first, so 2 is the bytes 02 00 00 00. The length 4 is
    // passed because the string would otherwise end at the first zero byte.
    EXPECT_EQ(reg.GetValue(RootKey::LocalMachine, entry, "VersionMinor")->data, std::string("\x02\0\0\0", 4));
    // 18 bytes of files in the world's distribution: rounded up to 1 KB.
    const auto size = reg.GetValue(RootKey::LocalMachine, entry, "EstimatedSize");
    // Stops the test when the value is missing, since the next lines dereference it.
    ASSERT_TRUE(size);
    EXPECT_EQ(size->type, platform::kRegDword);
    EXPECT_EQ(size->data, std::string("\x01\0\0\0", 4));
    for (const char* flag : {"NoModify", "NoRepair"})
        EXPECT_EQ(reg.GetValue(RootKey::LocalMachine, entry, flag)->data, std::string("\x01\0\0\0", 4)) << flag;

    // The removal takes the entry with all of them.
    auto removal = world.NewRun({"/REMOVE", "/SILENT"});
    EXPECT_FALSE(reg.HasKey(RootKey::LocalMachine, entry));
}

TEST(SetupFormInstall, KilobytesOfTheInstalledFilesAreRoundedUpAndKeptWithinADword) {
    // Any started kilobyte counts in full: 1025 bytes give 2. The largest DWORD is reached exactly
    // at 0xFFFFFFFF * 1024 bytes, and one byte more stays there instead of wrapping to 0. The last
    // case catches a sum that overflows: adding 1023 to ~0ull before dividing would give 1022, and
    // so 0 KB.
    const std::pair<std::uint64_t, std::uint32_t> cases[] = {
        {0, 0},
        {1, 1},
        {1024, 1},
        {1025, 2},
        {2049, 3},
        {0xFFFFFFFFull * 1024, 0xFFFFFFFFu},
        {0xFFFFFFFFull * 1024 + 1, 0xFFFFFFFFu},
        {~0ull, 0xFFFFFFFFu},
    };
    for (const auto& [bytes, kilobytes] : cases) EXPECT_EQ(InstalledSizeKB(bytes), kilobytes) << bytes;
}

// The size is that of the files the run copied, whatever group and folder they
// went to, counted once per copy; files the run did not copy count nothing.
TEST(SetupFormInstall, TheEntrysSizeIsTheBytesTheRunCopied) {
    SetupFormWorld world;
    world.fake.Files().AddFile("C:\\Dist\\Units\\Big.dcu", std::string(3000, 'u'));
    world.fake.Files().AddFile("C:\\Dist\\Package\\OrvikD.bpi", std::string(2000, 'p'));    // to the Dcp folder
    // Large enough to show if it were counted: 9000 more bytes would make 14018, which is 14 KB
    // and not 5.
    world.fake.Files().AddFile("C:\\Dist\\Source\\.svn\\entries", std::string(9000, 's'));  // never copied
    TSetupForm& form = world.Form();
    form.OKBtnClick();
    ASSERT_EQ(form.ExitCode, TExitCode::Success);
    // 3000 + 2000 and the world's 18 bytes: 5018 bytes, 5 KB rounded up.
    EXPECT_EQ(form.CopiedBytes(), 5018u);
    const auto size = world.fake.Registry().GetValue(
        RootKey::LocalMachine, std::string(kUninstall) + "\\Orvik for Delphi XE7", "EstimatedSize");
    ASSERT_TRUE(size);
    EXPECT_EQ(size->data, std::string("\x05\0\0\0", 4));
}

// A PACKAGE or HELP line that fails ends the run with its own code, after the
// rest was installed; the copy failure's code still wins over it.
TEST(SetupFormInstall, AFailedRegisterLineEndsWithItsOwnExitCode) {
    SetupFormWorld world;
    // The section is opened again so that the HELP line falls under it whatever section the
    // configuration ends with.
    world.config.push_back("[REGISTER]");
    world.config.push_back("HELP=Missing.hlp");
    world.fake.Files().AddFile("C:\\Dist\\Setup.ini", Join(world.config));
    TSetupForm& form = world.Form();
    form.OKBtnClick();
    // The finish page is still reached: a line that fails is reported and does not break off the
    // run.
    EXPECT_EQ(form.Page, TSetupPage::Finish);
    EXPECT_EQ(form.ExitCode, TExitCode::RegistrationFailed);
    // Pins the number itself, so that a new enumerator put in before this one cannot shift it
    // unnoticed.
    EXPECT_EQ(static_cast<int>(TExitCode::RegistrationFailed), 8);
    EXPECT_NE(form.FinishText.find("Failed to register helpfile Missing.hlp !!"), std::string::npos);

    SetupFormWorld missingPackage;
    // The package is gone from the distribution before the run, so there is no copy that could
    // fail. Only the PACKAGE line misses it, which gives the registration code and not
    // FilesNotCopied.
    missingPackage.fake.Files().Remove("C:\\Dist\\Package\\OrvikD.bpl");
    TSetupForm& second = missingPackage.Form();
    second.OKBtnClick();
    EXPECT_EQ(second.ExitCode, TExitCode::RegistrationFailed);
    EXPECT_NE(second.FinishText.find("Failed to install package OrvikD.bpl Orvik design"), std::string::npos);
}

TEST(SetupFormInstall, RunWritesFilesLogChoicesEntryAndParagraphsInOrder) {
    SetupFormWorld world;
    TSetupForm& form = world.Form();
    // Differs from the proposed C:\Orvik, so the checks below show that the edited text is used
    // both for copying and as the remembered choice.
    form.UnitGroup().Edit.Text = "C:\\Orvik\\Units";
    form.OKBtnClick();
    EXPECT_EQ(form.Page, TSetupPage::Finish);
    EXPECT_EQ(form.StatusText, "Done");
    EXPECT_EQ(form.ExitCode, TExitCode::Success);
    auto& files = world.fake.Files();
    EXPECT_TRUE(files.Exists("C:\\Orvik\\Units\\A.dcu"));
    // Subfolders of a group are copied with their structure, and their folders are made on the
    // way.
    EXPECT_TRUE(files.Exists("C:\\Orvik\\Units\\Sub\\B.dcu"));
    // The package group writes to two places: the .bpl goes to the package folder, its macro
    // expanded, and the .dcp to the IDE's Dcp output folder.
    EXPECT_TRUE(files.Exists("C:\\Users\\Public\\Documents\\Embarcadero\\Studio\\15.0\\Bpl\\OrvikD.bpl"));
    EXPECT_TRUE(files.Exists("C:\\Users\\Public\\Documents\\Embarcadero\\Studio\\15.0\\Dcp\\OrvikD.dcp"));
    // The low 16 bits of a DOS date and time hold the time of day. Zero is 00:00:00, the mark by
    // which a later installation tells an untouched file from an edited one.
    EXPECT_EQ(files.DosTime("C:\\Orvik\\Units\\A.dcu") & 0xFFFFu, 0u);
    EXPECT_EQ(world.Choice("SetupUnitPath"), "C:\\Orvik\\Units");
    EXPECT_EQ(world.Choice("SetupPalette"), "Data Access");
    EXPECT_EQ(world.Choice("InstalledDocPath"), "C:\\Orvik\\Doc");
    EXPECT_EQ(world.fake.Registry().GetString(RootKey::CurrentUser, kLog, "SourceDir"), "C:\\Dist\\");
    EXPECT_EQ(world.fake.Registry().GetString(RootKey::LocalMachine, std::string(kUninstall) + "\\Orvik for Delphi XE7",
                                              "UninstallString"),
              "\"C:\\Dist\\Setup.exe\" /Remove /SECTION=\"Orvik\\Install\\DelphiDelphi XE7\"");
    const std::string finish = form.FinishText;
    const std::vector<std::string> order = {"Installing Orvik for Delphi XE7",
                                            "All files copied successfully",
                                            "Package OrvikD.bpl Installed",
                                            "No Help installed",
                                            "Thanks",
                                            "Second",
                                            "NOTE:\r\nYou can uninstall"};
    // Each search starts behind the piece found before it, so a paragraph that is present but too
    // early is reported as missing.
    size_t at = 0;
    for (const auto& piece : order) {
        const size_t found = finish.find(piece, at);
        ASSERT_NE(found, std::string::npos) << piece << "\n" << finish;
        at = found + piece.size();
    }
    // A first installation replaces nothing, so the note about old files must not appear.
    EXPECT_EQ(finish.find("recycle bin"), std::string::npos);
}

TEST(SetupFormInstall, FailedCopyInUnitsUndoesTheWholeRun) {
    SetupFormWorld world;
    TSetupForm& form = world.Form();
    // Taken after the form has started, so that only the run is measured. It covers both registry
    // roots, because the log and path entries lie under one and the uninstall entry under the
    // other.
    const std::string before = world.fake.Registry().Export(RootKey::CurrentUser, "") +
                               world.fake.Registry().Export(RootKey::LocalMachine, "") + world.fake.Files().Export();
    // Returning true makes the operation fail. B.dcu lies in a subfolder of Units, so the failure
    // comes in the middle of a group with folders already made.
    world.fake.Faults().FailWhen([](const std::string& op, const std::string& subject) {
        return op == "CopyFile" && subject.find("B.dcu") != std::string::npos;
    });
    form.OKBtnClick();
    world.fake.Faults().Clear();
    EXPECT_EQ(form.ExitCode, TExitCode::FilesNotCopied);
    // A run that was undone still ends on the finish page; the exit code and the text carry the
    // failure.
    EXPECT_EQ(form.Page, TSetupPage::Finish);
    const std::vector<std::string> paragraphs = {"Installing Orvik for Delphi XE7", "Not all files copied !!",
                                                 "Nothing has been changed"};
    size_t at = 0;
    for (const std::string& piece : paragraphs) {
        at = form.FinishText.find(piece, at);
        // Has to stop the test here, because the position found is where the next search begins.
        ASSERT_NE(at, std::string::npos) << piece << "\n" << form.FinishText;
    }
    // Folders, files, path entries, the log and the Programs and Features entry: all as before.
    EXPECT_EQ(world.fake.Registry().Export(RootKey::CurrentUser, "") +
                  world.fake.Registry().Export(RootKey::LocalMachine, "") + world.fake.Files().Export(),
              before);
}

TEST(SetupFormInstall, IdeRunningAnsweredNoChangesNothing) {
    SetupFormWorld world;
    TSetupForm& form = world.Form();
    // A top-level window with the IDE's name as its title is what counts as a running IDE.
    world.fake.Shell().topWindows.push_back("Delphi XE7");
    const std::string before = world.fake.Registry().Export(RootKey::CurrentUser, "") + world.fake.Files().Export();
    world.fake.Ui().answers.push_back(MessageAnswer::No);
    form.OKBtnClick();
    ASSERT_EQ(world.fake.Ui().messages.size(), 1u);
    EXPECT_EQ(world.fake.Ui().messages[0].caption, "Note");
    EXPECT_EQ(world.fake.Ui().messages[0].text,
              "Setup probably won't be able to remove/install all\r\nfiles while Delphi XE7 is running.\r\n\r\n"
              "Continue anyway?");
    // Answering No is no failure and does not end the program: the form stays where it was, and
    // the user can close the IDE and press OK again.
    EXPECT_EQ(form.Page, TSetupPage::Main);
    EXPECT_EQ(world.fake.Registry().Export(RootKey::CurrentUser, "") + world.fake.Files().Export(), before);
}

TEST(SetupFormRemove, RemoveModeYesUndoesTheInstallationAndNoKeepsIt) {
    SetupFormWorld world;
    // Form() returns the same form on later calls, so the folder set here is the one the next line
    // installs to.
    world.Form().UnitGroup().Edit.Text = "C:\\Orvik\\Units";
    world.Form().OKBtnClick();
    ASSERT_TRUE(world.fake.Files().Exists("C:\\Orvik\\Units\\A.dcu"));

    // Drops what the installation showed, so the counts and positions below belong to the remove
    // run alone.
    world.fake.Ui().messages.clear();
    world.fake.Ui().answers.push_back(MessageAnswer::No);
    // The option is given twice and in different letter case: neither may matter, and the question
    // is still asked only once.
    auto declined = world.NewRun({"/remove", "/REMOVE"});
    EXPECT_TRUE(declined->Terminated);
    EXPECT_EQ(declined->ExitCode, TExitCode::Cancelled);
    EXPECT_TRUE(world.fake.Files().Exists("C:\\Orvik\\Units\\A.dcu"));
    ASSERT_EQ(world.fake.Ui().messages.size(), 1u);
    EXPECT_EQ(world.fake.Ui().messages[0].caption, "Confirm");
    EXPECT_EQ(world.fake.Ui().messages[0].text, "Remove all Delphi XE7 Orvik components \r\nand delete all files?");
    EXPECT_EQ(world.fake.Ui().messages[0].icon, platform::MessageIcon::Warning);
    EXPECT_EQ(world.fake.Ui().messages[0].buttons, platform::MessageButtons::YesNo);

    world.fake.Ui().messages.clear();
    // No answer is queued this time and the removal goes ahead, so the fake treats an unanswered
    // question as a Yes.
    auto removed = world.NewRun({"/Remove"});
    EXPECT_TRUE(removed->Terminated);
    EXPECT_EQ(removed->ExitCode, TExitCode::Success);
    EXPECT_FALSE(world.fake.Files().Exists("C:\\Orvik\\Units\\A.dcu"));
    // The folder was made by the installation, so it goes too once its files are deleted.
    EXPECT_FALSE(world.fake.Files().Exists("C:\\Orvik\\Units"));
    EXPECT_FALSE(
        world.fake.Registry().HasKey(RootKey::LocalMachine, std::string(kUninstall) + "\\Orvik for Delphi XE7"));
    // Checks that no values are left in the log. Whether the empty key itself stays is left open.
    EXPECT_TRUE(world.fake.Registry().ValueNames(RootKey::CurrentUser, kLog).empty());
    ASSERT_EQ(world.fake.Ui().messages.size(), 2u);
    EXPECT_EQ(world.fake.Ui().messages[1].caption, "Info");
    EXPECT_EQ(world.fake.Ui().messages[1].text, "Orvik is removed");
    EXPECT_EQ(world.fake.Ui().messages[1].icon, platform::MessageIcon::Information);
    EXPECT_EQ(world.fake.Ui().messages[1].buttons, platform::MessageButtons::Ok);
}

TEST(SetupFormRemove, SilentRemovalAsksNothing) {
    SetupFormWorld world;
    world.Form().UnitGroup().Edit.Text = "C:\\Orvik\\Units";
    world.Form().OKBtnClick();
    ASSERT_TRUE(world.fake.Files().Exists("C:\\Orvik\\Units\\A.dcu"));
    world.fake.Ui().messages.clear();
    auto removed = world.NewRun({"/REMOVE", "/SILENT"});
    EXPECT_EQ(removed->ExitCode, TExitCode::Success);
    EXPECT_FALSE(world.fake.Files().Exists("C:\\Orvik\\Units\\A.dcu"));
    // Only the question is ruled out; a message with another caption would not fail this test.
    for (const auto& message : world.fake.Ui().messages) EXPECT_NE(message.caption, "Confirm");
}

TEST(SetupFormExitCodes, AnErrorThatEndsARunIsReportedHoweverTheProgramIsLeft) {
    // Makes the writing of one named registry value fail and leaves all others alone. The name is
    // captured by value because the inner function is kept and called after this one has returned.
    const auto failWrite = [](SetupFormWorld& world, const char* valueName) {
        world.fake.Faults().FailWhen([valueName](const std::string& op, const std::string& subject) {
            return op == "RegSetValue" && subject == valueName;
        });
    };
    {
        SetupFormWorld world;
        world.Form().UnitGroup().Edit.Text = "C:\\Orvik\\Units";
        world.Form().OKBtnClick();
        // Set after the installation, so that it succeeds and the removal is the first run to meet
        // the failing write.
        failWrite(world, "InstalledDocPath");
        auto removed = world.NewRun({"/REMOVE", "/SILENT"});
        EXPECT_TRUE(removed->Terminated);
        EXPECT_EQ(removed->ExitCode, TExitCode::Failed) << "silent removal";
    }
    {
        SetupFormWorld world;
        // DirCount is written during the installation, so here the fault is in place before OK is
        // pressed.
        failWrite(world, "DirCount");
        world.Form().OKBtnClick();
        EXPECT_EQ(world.Form().ExitCode, TExitCode::Failed);
        // Leaving by Cancel sets the Cancelled code only when no run has failed before; otherwise
        // the caller would take an error for the user's choice.
        world.Form().CancelBtnClick();
        EXPECT_TRUE(world.Form().Terminated);
        EXPECT_EQ(world.Form().ExitCode, TExitCode::Failed) << "window left by Cancel after the failed run";
    }
    {
        SetupFormWorld world;
        world.Form().CancelBtnClick();
        EXPECT_EQ(world.Form().ExitCode, TExitCode::Cancelled) << "Cancel without a run";
    }
}

TEST(SetupFormButtons, InfoStartsNotepadByFullPathAndBrowseCollapses) {
    SetupFormWorld world;
    TSetupForm& form = world.Form();
    form.InfoBtnClick();
    ASSERT_EQ(world.fake.Shell().startedPrograms.size(), 1u);
    // Both paths are quoted, and Notepad is named with its full path so that no search for the
    // program takes place.
    EXPECT_EQ(world.fake.Shell().startedPrograms[0], "\"C:\\Windows\\notepad.exe\" \"C:\\Dist\\Setup.txt\"");

    // The folder the user picks in the next dialog. One pick is queued for one call, so later
    // dialogs count as cancelled.
    world.fake.Ui().folderPicks.push_back(std::string("C:\\IDE\\lib\\Orvik"));
    form.BrowseBtnClick(2);
    EXPECT_EQ(world.fake.Ui().browseStarts.back(), "C:\\IDE\\");  // C:\Orvik does not exist yet: root folder
    // The picked folder lies below the IDE's root C:\IDE, so that part is put back as $(BDS) and
    // \lib\Orvik is kept.
    EXPECT_EQ(form.UnitGroup().Edit.Text, "$(BDS)\\lib\\Orvik");
    form.BrowseBtnClick(9);  // no such group: nothing
    form.BrowseBtnClick(3);  // cancelled: unchanged
    EXPECT_EQ(form.HeaderGroup().Edit.Text, "$(BDS)\\include\\windows\\vcl");
    // A folder that exists is where the dialog starts, its macro expanded as the
    // IDE model expands it (the root folder ends in a backslash: the separator doubles;
    // the Win32 dialog takes the normal form of it).
    world.fake.Files().AddFolder("C:\\IDE\\lib\\Orvik");
    form.BrowseBtnClick(2);  // cancelled
    EXPECT_EQ(world.fake.Ui().browseStarts.back(), "C:\\IDE\\\\lib\\Orvik");
    EXPECT_EQ(form.UnitGroup().Edit.Text, "$(BDS)\\lib\\Orvik");
}

// Candidates are listed once, compared ignoring letter case; empty ones are
// left out; one that starts with "\" lies below the IDE's root folder.
TEST(SetupFormChoices, AddDirChoiceListsEachFolderOnce) {
    SetupFormWorld world;
    TSetupForm& form = world.Form();
    TComboBox combo;
    // Item by item: C:\Orvik is taken, the empty one dropped, c:\ORVIK is a repeat, \lib\Orvik
    // becomes $(BDS)\lib\Orvik, $(BDS)\LIB\orvik repeats that, and D:\Other is taken. That leaves
    // three, in the spelling that came first.
    form.AddDirChoice(combo, "C:\\Orvik;;c:\\ORVIK;\\lib\\Orvik;$(BDS)\\LIB\\orvik;D:\\Other");
    EXPECT_EQ(combo.Items, (std::vector<std::string>{"C:\\Orvik", "$(BDS)\\lib\\Orvik", "D:\\Other"}));
    EXPECT_EQ(combo.ItemIndex, 0);
    EXPECT_EQ(combo.Text, "C:\\Orvik");
    form.AddDirChoice(combo, "D:\\OTHER;E:\\New");  // the first choice stays selected
    // D:\OTHER is already in the list from the first call and only E:\New is added, which makes
    // three plus one.
    EXPECT_EQ(combo.Items.size(), 4u);
    EXPECT_EQ(combo.Text, "C:\\Orvik");
}

}  // namespace
}  // namespace orvik
