// The real Setup.exe in a distribution for several IDE versions: subfolders
// 11 (BDS 22.0), 12 (BDS 23.0) and 13 (BDS 37.0), the sources, demos and
// documentation once in the top folder, on a machine with 11 and 12 installed.
// One unattended run installs into both, each Programs and Features entry
// removes its own IDE and leaves the other whole, and after both removals
// every key and folder of both IDEs is as before.
#include <gtest/gtest.h>

#include <algorithm>

#include "app/ControlIds.h"
#include "common/Text.h"
#include "steps/Transaction.h"
#include "win/BdsWorld.h"
#include "win/RegistrySnapshot.h"
#include "win/SetupDriver.h"
#include "win/SetupFixture.h"

namespace orvik::wintest {
namespace {

// One subfolder of the distribution and the IDE it is for. The rows drive everything below: the
// files laid out, the registry keys looked up, the demo folder names and the lines expected in the
// log.
struct PartIde {
    // Serves as a folder name under the top folder and, in the removal test, as a value for /IDES.
    const char* subfolder;
    // Becomes the tail of the entry key, the choices key and the demos folder, so two rows must
    // never share it.
    const char* language;
    const char* languageVersion;
    const char* versionKey;
    // Ends the package names (OrvikD280.bpl) and is written into the laid-out binaries, which lets
    // a test tell 11's file from 12's by its content.
    const char* suffix;
    // True gives the row a simulated IDE in worlds_; false demands that the machine has no such
    // BDS key.
    bool installed;
};

// The order matters. The installed rows come first, so that kParts[i] and worlds_[i] are the same
// IDE for 0 and 1, and kParts[2] is the one left out. A new installed row would also break State,
// which finds the other IDE as 1 - world.
const PartIde kParts[] = {
    {"11", "Delphi 11 Alexandria", "22", "22.0", "280", true},
    // A name with a blank: the entry's command must keep it together.
    {"12 Athens", "Delphi 12 Athens", "23", "23.0", "290", true},
    {"13", "Delphi 13 Florence", "37", "37.0", "370", false},
};

// Looked up under HKEY_LOCAL_MACHINE, while the choices key below belongs to HKEY_CURRENT_USER.
std::string EntryKey(const PartIde& ide) {
    return std::string("Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Orvik for ") + ide.language;
}
// The language already begins with "Delphi", so the word comes twice: the key for 11 ends in
// "DelphiDelphi 11 Alexandria". The uninstaller's folder and the /SECTION argument follow the same
// pattern.
std::string ChoicesKey(const PartIde& ide) {
    return std::string("Software\\Marrowind\\Orvik\\Install\\Delphi") + ide.language;
}

// The uninstaller each IDE's installation keeps (below Program Files: Wine runs everything as an administrator).
std::string KeptUninstaller(const PartIde& ide) {
    return UninstallerRoots().front() + "\\Orvik\\Install\\Delphi" + ide.language + "\\Setup.exe";
}

// Each test starts from two seeded IDEs and a freshly laid out distribution, takes State of both
// as its reference if it changes anything, and then runs the copied Setup.exe as a separate
// process.
class SeveralIdesSetup : public ::testing::Test {
protected:
    // The checks that can skip the test come before the first write, so a prefix with a BDS of its
    // own is left alone.
    void SetUp() override {
        fixtures_ = FixturesFolder();
        ASSERT_FALSE(fixtures_.empty()) << "tests\\e2e\\fixtures not found above " << ProgramFolder();
        for (const PartIde& ide : kParts) {
            if (!ide.installed) {
                // 13 must really be absent: with a BDS 37.0 on the machine, Setup could count it
                // as installed and the expectations about the skipped IDE would not hold.
                if (KeyExists(HKEY_LOCAL_MACHINE, std::string("SOFTWARE\\Embarcadero\\BDS\\") + ide.versionKey))
                    GTEST_SKIP() << "this Wine prefix holds a BDS " << ide.versionKey << " of its own";
                continue;
            }
            auto world = std::make_unique<BdsWorld>(ide.versionKey, ide.suffix,
                                                    scratch_.Path() + "\\Embarcadero\\Studio\\" + ide.versionKey);
            if (!world->PrefixIsFree())
                GTEST_SKIP() << "this Wine prefix holds a BDS " << ide.versionKey << " of its own";
            worlds_.push_back(std::move(world));
        }
        // Set only once the checks have passed. GoogleTest calls TearDown after a skip or a
        // failure in SetUp too, and without this flag it would then delete keys this test never
        // made.
        cleared_ = true;
        // Keys left by an earlier, interrupted run would otherwise be taken for the result of this
        // one.
        ClearProgramKeys();
        for (auto& world : worlds_) {
            world->Seed(fixtures_);
            // A fatal assertion inside a called function leaves just that function, so SetUp has
            // to ask for it and stop itself.
            if (HasFatalFailure()) return;
        }
        ExpectProgramsAndFeaturesKey();
        // Stands last, so a fatal failure in it needs no check here: GoogleTest does not run the
        // test body after one in SetUp.
        LayOut();
    }
    void TearDown() override {
        if (cleared_) ClearProgramKeys();
        worlds_.clear();
    }

    // Setup.exe and the shared groups in the top folder; each IDE's subfolder
    // with its Setup.ini, packages, units and headers.
    void LayOut() {
        dist_ = scratch_.Path() + "\\Orvik Dist";
        MakeFolders(dist_);
        ASSERT_TRUE(::CopyFileA((ProgramFolder() + ORVIK_SETUP_EXE).c_str(), (dist_ + "\\Setup.exe").c_str(), FALSE));
        std::vector<std::pair<std::string, std::string>> files = {
            {"Setup.txt", WithCrLf(ReadText(fixtures_ + "\\Setup.txt"))},
            {"Source\\Orvik.Grid.pas", "unit Orvik.Grid;\r\n"},
            {"Demos\\GridDemo\\GridDemo.dpr", "program GridDemo;\r\n"},
            {"Doc\\ReadMe.txt", "See Orvik.pdf.\r\n"},
        };
        // 13 gets its files as well, though it is not installed: Setup has to find the subfolder
        // and decide by itself to leave it out.
        for (const PartIde& ide : kParts) {
            const std::string part = std::string(ide.subfolder) + "\\";
            const std::string suffix = ide.suffix;
            std::string ini = FixtureIniFor(fixtures_, ide.language, ide.languageVersion, suffix);
            // No help is shipped: every installation completes with exit code 0.
            const size_t help = ini.find("HELP=Orvik.hlp");
            ASSERT_NE(help, std::string::npos);
            // Cuts the whole line with its newline. With HELP at 40 and the newline at 54 the
            // count is 54 + 1 - 40 = 15, the 14 characters of the entry and the line end.
            ini.erase(help, ini.find('\n', help) + 1 - help);
            files.push_back({part + "Setup.ini", WithCrLf(ini)});
            files.push_back({part + "Package\\OrvikD" + suffix + ".bpl", "MZ design " + suffix + "\r\n"});
            files.push_back({part + "Package\\OrvikR" + suffix + ".bpl", "MZ runtime " + suffix + "\r\n"});
            files.push_back({part + "Units\\Orvik.Grid.dcu", "dcu " + suffix + "\r\n"});
            files.push_back({part + "Include\\Orvik.Grid.hpp", "// hpp " + suffix + "\r\n"});
        }
        for (const auto& [name, bytes] : files) {
            const std::string path = dist_ + "\\" + name;
            // The folder is whatever stands before the last backslash: dist_\11\Units for a unit
            // of 11, and dist_ itself for Setup.txt.
            MakeFolders(path.substr(0, path.find_last_of('\\')));
            ASSERT_TRUE(WriteBytes(path, bytes));
        }
    }

    // Covers the choices too, since an uninstall leaves them behind and the next test would start
    // with remembered folders instead of the defaults.
    void ClearProgramKeys() const {
        for (const PartIde& ide : kParts) {
            DeleteTree(HKEY_CURRENT_USER, ChoicesKey(ide));
            DeleteTree(HKEY_LOCAL_MACHINE, EntryKey(ide));
        }
    }

    long Run(const std::string& arguments) const {
        SetupProcess setup(dist_ + "\\Setup.exe", arguments, dist_);
        // Waits up to three minutes, in milliseconds.
        return setup.WaitForExit(180000);
    }
    // The entry's quiet removal command, run as Programs and Features would run it.
    long RunEntry(const PartIde& ide) const {
        // The command comes from the registry and is not rebuilt here, so the test runs exactly
        // what Setup registered.
        const std::string command = ReadValue(HKEY_LOCAL_MACHINE, EntryKey(ide), "QuietUninstallString");
        const std::string program = "\"" + KeptUninstaller(ide) + "\"";
        EXPECT_EQ(command.rfind(program, 0), 0u) << command;
        // EXPECT does not leave the function, and ASSERT cannot be used in one that returns a
        // value. Without this return a missing entry would reach substr with a position past the
        // end, which throws. The callers compare with 0, so -2 fails them.
        if (command.rfind(program, 0) != 0) return -2;
        // What follows the quoted program is passed on as the arguments.
        SetupProcess setup(KeptUninstaller(ide), Trim(command.substr(program.size())), dist_);
        return setup.WaitForExit(180000);
    }

    // One IDE's keys and folders. The projects folder is every IDE's: the other IDE's demos there are its own.
    std::vector<std::string> State(size_t world) const {
        std::vector<std::string> lines = WithoutOldPackage(worlds_[world]->State());
        // Valid for world 0 and 1 only: 0 gives kParts[1], 1 gives kParts[0]. For 11 the lines
        // naming "Orvik Demos for Delphi 12 Athens" are dropped, in any letter case; otherwise 11
        // would not look as before while 12's demos are still there.
        const std::string other = UpperAscii(std::string("Orvik Demos for ") + kParts[1 - world].language);
        std::erase_if(lines,
                      [&](const std::string& line) { return UpperAscii(line).find(other) != std::string::npos; });
        return lines;
    }
    std::string Installed(size_t world, const std::string& relative) const {
        return worlds_[world]->CommonDir() + "\\Orvik\\" + relative;
    }
    // Asks the first world for both IDEs, because they share the projects folder; the language in
    // the folder name keeps their demos apart.
    std::string Demo(const PartIde& ide) const {
        return worlds_[0]->ProjectsDir() + "\\Orvik Demos for " + ide.language + "\\GridDemo\\GridDemo.dpr";
    }

    std::string fixtures_;
    // Declared before worlds_, so it is destroyed after them: the simulated IDEs have their root
    // folders inside it.
    ScratchFolder scratch_{"OrvikSeveral", "C:\\"};
    std::string dist_;
    std::vector<std::unique_ptr<BdsWorld>> worlds_;  // 11 and 12
    bool cleared_ = false;
};

TEST_F(SeveralIdesSetup, OneUnattendedRunInstallsIntoBothAndEachEntryRemovesItsOwn) {
    const std::vector<std::string> before11 = State(0);
    const std::vector<std::string> before12 = State(1);
    const std::string log = scratch_.Path() + "\\install.log";
    // Without /IDES the run picks the installed IDEs by itself. Leaving out 13 is no failure, so
    // the exit code is still 0.
    ASSERT_EQ(Run("/SILENT /LOG=\"" + log + "\""), 0) << ReadText(log);
    const std::string written = ReadText(log);
    for (size_t i = 0; i < 2; ++i) {
        const PartIde& ide = kParts[i];
        const std::string suffix = ide.suffix;
        // The three checks cover three targets: packages in the common Bpl folder, units in the
        // common Orvik folder, headers below the IDE's root. The suffix in the content shows that
        // no file came from the other subfolder.
        EXPECT_EQ(ReadText(worlds_[i]->CommonDir() + "\\Bpl\\OrvikD" + suffix + ".bpl"),
                  "MZ design " + suffix + "\r\n");
        EXPECT_EQ(ReadText(Installed(i, "Orvik.Grid.dcu")), "dcu " + suffix + "\r\n");
        EXPECT_EQ(ReadText(worlds_[i]->RootDir() + "include\\windows\\vcl\\Orvik.Grid.hpp"),
                  "// hpp " + suffix + "\r\n");
        // The shared groups from the top folder.
        EXPECT_TRUE(Exists(Installed(i, "Source\\Orvik.Grid.pas")));
        EXPECT_TRUE(Exists(Installed(i, "Doc\\ReadMe.txt")));
        EXPECT_TRUE(Exists(Demo(ide)));
        // Each IDE's entry starts that installation's own uninstaller, which removes that one alone.
        EXPECT_EQ(ReadValue(HKEY_LOCAL_MACHINE, EntryKey(ide), "UninstallString"),
                  "\"" + KeptUninstaller(ide) + "\" /Remove /SECTION=\"Orvik\\Install\\Delphi" + ide.language + "\"");
        // The Setup.ini beside the kept uninstaller must be that of its own subfolder, since the
        // two differ in language, version and suffix.
        EXPECT_EQ(ReadText(AddBackslash(ExtractFilePath(KeptUninstaller(ide))) + "Setup.ini"),
                  ReadText(dist_ + "\\" + ide.subfolder + "\\Setup.ini"));
        EXPECT_NE(written.find(std::string("result: ") + ide.language + " (subfolder " + ide.subfolder +
                               "): exit code 0 (done)"),
                  std::string::npos)
            << written;
    }
    EXPECT_FALSE(KeyExists(HKEY_LOCAL_MACHINE, EntryKey(kParts[2])));
    EXPECT_NE(written.find("skipped: Delphi 13 Florence (subfolder 13): the IDE is not installed on this computer"),
              std::string::npos)
        << written;
    // Taken with both IDEs installed. It is the reference for 12 while 11 is removed; before12
    // serves only after 12's own removal.
    const std::vector<std::string> installed12 = State(1);

    // 11's entry: 11 as before, 12 untouched.
    ASSERT_EQ(RunEntry(kParts[0]), 0);
    EXPECT_FALSE(KeyExists(HKEY_LOCAL_MACHINE, EntryKey(kParts[0])));
    EXPECT_EQ(JoinLines(State(0)), JoinLines(before11));
    EXPECT_FALSE(Exists(Demo(kParts[0])));
    EXPECT_EQ(JoinLines(State(1)), JoinLines(installed12));
    EXPECT_TRUE(Exists(Demo(kParts[1])));
    EXPECT_TRUE(KeyExists(HKEY_LOCAL_MACHINE, EntryKey(kParts[1])));

    ASSERT_EQ(RunEntry(kParts[1]), 0);
    EXPECT_FALSE(KeyExists(HKEY_LOCAL_MACHINE, EntryKey(kParts[1])));
    EXPECT_EQ(JoinLines(State(1)), JoinLines(before12));
    // 11 is compared once more, so that removing 12 is shown not to touch an IDE already restored.
    EXPECT_EQ(JoinLines(State(0)), JoinLines(before11));
}

TEST_F(SeveralIdesSetup, AnIdeOfTheListThatIsNotInstalledChangesNothing) {
    const std::vector<std::string> before11 = State(0);
    const std::vector<std::string> before12 = State(1);
    const std::string log = scratch_.Path() + "\\refused.log";
    // The numbers are language versions: 22 is 11, which is installed, and 37 is 13, which is not.
    // One IDE that is missing refuses the whole run with exit code 7, so 11 must stay unchanged
    // too.
    EXPECT_EQ(Run("/SILENT /IDES=22,37 /LOG=\"" + log + "\""), 7);
    EXPECT_NE(ReadText(log).find("Delphi 13 Florence (subfolder 13) is not installed on this computer"),
              std::string::npos)
        << ReadText(log);
    EXPECT_EQ(JoinLines(State(0)), JoinLines(before11));
    EXPECT_EQ(JoinLines(State(1)), JoinLines(before12));
    for (const PartIde& ide : kParts) EXPECT_FALSE(KeyExists(HKEY_LOCAL_MACHINE, EntryKey(ide)));
}

TEST_F(SeveralIdesSetup, RemoveInTheTopFolderTakesEveryInstallation) {
    const std::vector<std::string> before11 = State(0);
    const std::vector<std::string> before12 = State(1);
    // Here /IDES takes subfolder names. The quotes enclose the whole argument because of the blank
    // in "12 Athens".
    ASSERT_EQ(Run("/SILENT \"/IDES=11,12 Athens\""), 0);
    // No /SECTION this time: started from the top folder, the removal covers both installations.
    ASSERT_EQ(Run("/REMOVE /SILENT"), 0);
    for (const PartIde& ide : kParts) EXPECT_FALSE(KeyExists(HKEY_LOCAL_MACHINE, EntryKey(ide)));
    EXPECT_EQ(JoinLines(State(0)), JoinLines(before11));
    EXPECT_EQ(JoinLines(State(1)), JoinLines(before12));
}

// The tick of one row of the IDE list: 2 ticked, 1 clear (its state image).
int IdeTick(HWND list, int row) {
    // Stays 0 if the list does not answer within five seconds, and the function then returns 0,
    // which is neither ticked nor clear.
    DWORD_PTR state = 0;
    ::SendMessageTimeoutW(list, LVM_GETITEMSTATE, static_cast<WPARAM>(row), LVIS_STATEIMAGEMASK, SMTO_ABORTIFHUNG, 5000,
                          &state);
    // The state image index sits in bits 12 to 15: 0x2000 shifted by 12 gives 2, ticked.
    return static_cast<int>((state & LVIS_STATEIMAGEMASK) >> 12);
}

TEST_F(SeveralIdesSetup, OneWindowRunInstallsIntoBothEachWithItsOwnFolders) {
    namespace ids = app::ids;
    // With this file in the top folder Setup first shows the licence dialog. The cancel test lays
    // out none and gets the main window at once.
    ASSERT_TRUE(WriteBytes(dist_ + "\\license.rtf", ReadText(fixtures_ + "\\license.rtf")));
    const std::vector<std::string> before11 = State(0);
    const std::vector<std::string> before12 = State(1);
    const std::string units12 = scratch_.Path() + "\\Units 12";
    {
        // Lives in a block of its own, so the process object is gone before the entries are run.
        SetupProcess setup(dist_ + "\\Setup.exe", "", dist_);
        HWND licence = setup.WaitForWindow(kLicenceCaption, "#32770");
        ASSERT_NE(licence, nullptr) << "no licence dialog";
        Click(::GetDlgItem(licence, IDOK));
        HWND window = setup.WaitForWindow(kMainCaption);
        ASSERT_NE(window, nullptr) << "no main window after I Agree";
        // Before anything changes: every IDE of the distribution, the installed ones ticked.
        HWND list = ::GetDlgItem(window, ids::kIdeList);
        ASSERT_NE(list, nullptr);
        EXPECT_TRUE(::IsWindowVisible(list));
        EXPECT_EQ(::SendMessageW(list, LVM_GETITEMCOUNT, 0, 0), 3);
        EXPECT_EQ(IdeTick(list, 0), 2);
        EXPECT_EQ(IdeTick(list, 1), 2);
        EXPECT_EQ(IdeTick(list, 2), 1);
        // The same edit fields serve every row of the list; their text changes with the selected
        // IDE.
        HWND demos = ::GetDlgItem(window, ids::GroupEdit(4));
        HWND units = ::GetDlgItem(window, ids::GroupEdit(1));
        const std::string demos11 = "$(BDSPROJECTSDIR)\\Orvik Demos for Delphi 11 Alexandria";
        const std::string demos12 = "$(BDSPROJECTSDIR)\\Orvik Demos for Delphi 12 Athens";
        EXPECT_EQ(TextOf(demos), demos11);
        // The next IDE's groups are its own, and what is typed there stays its own.
        ::PostMessageW(list, WM_KEYDOWN, VK_DOWN, 1);
        // The key press is only posted and Setup handles it in its own process and time, so the
        // test polls for the new text instead of reading it once.
        EXPECT_TRUE(WaitUntil([&] { return TextOf(demos) == demos12; })) << TextOf(demos);
        // Typed while 12 is selected, so it must reach 12's units folder and no other.
        SetTextOf(units, units12);
        ::PostMessageW(list, WM_KEYDOWN, VK_UP, 1);
        EXPECT_TRUE(WaitUntil([&] { return TextOf(demos) == demos11; })) << TextOf(demos);
        // Back on 11, the field must not show the folder typed for 12.
        EXPECT_NE(TextOf(units), units12);
        ::PostMessageW(list, WM_KEYDOWN, VK_DOWN, 1);
        EXPECT_TRUE(WaitUntil([&] { return TextOf(units) == units12; })) << TextOf(units);

        Click(::GetDlgItem(window, ids::kInstall));
        HWND finish = ::GetDlgItem(window, ids::kFinishLabel);
        ASSERT_TRUE(WaitUntil([&] { return ::IsWindowVisible(finish) != FALSE; }, 120000)) << "no finish page";
        const std::string text = TextOf(finish);
        const size_t first = text.find("Installing Orvik for Delphi 11 Alexandria");
        const size_t second = text.find("Installing Orvik for Delphi 12 Athens");
        EXPECT_NE(first, std::string::npos) << text;
        EXPECT_NE(second, std::string::npos) << text;
        // 11 has to come before 12 in the report, the order of the list.
        EXPECT_LT(first, second) << text;
        Click(::GetDlgItem(window, ids::kClose));
        EXPECT_EQ(setup.WaitForExit(30000), 0);
    }
    EXPECT_EQ(ReadText(Installed(0, "Orvik.Grid.dcu")), "dcu 280\r\n");
    EXPECT_EQ(ReadText(units12 + "\\Orvik.Grid.dcu"), "dcu 290\r\n");
    // The typed folder replaces the default one for 12's units and does not add a second copy.
    EXPECT_FALSE(Exists(Installed(1, "Orvik.Grid.dcu")));
    EXPECT_TRUE(Exists(Demo(kParts[0])));
    EXPECT_TRUE(Exists(Demo(kParts[1])));
    EXPECT_FALSE(KeyExists(HKEY_LOCAL_MACHINE, EntryKey(kParts[2])));

    // Both entries: the machine as before (the remembered choices stay on purpose).
    ASSERT_EQ(RunEntry(kParts[1]), 0);
    // The test never created this folder, Setup did, so the removal has to take the folder as well
    // as the files.
    EXPECT_FALSE(Exists(units12));
    EXPECT_TRUE(KeyExists(HKEY_LOCAL_MACHINE, EntryKey(kParts[0])));
    ASSERT_EQ(RunEntry(kParts[0]), 0);
    EXPECT_EQ(JoinLines(State(0)), JoinLines(before11));
    EXPECT_EQ(JoinLines(State(1)), JoinLines(before12));
}

// Cancel during 12's copy, through the window: No lets the work go on, the
// close box asks the same, and Yes gives 12 back as it was while 11, installed
// before, stays. The run ends with exit code 3.
TEST_F(SeveralIdesSetup, CancelDuringTheSecondIdesCopyUndoesItAndKeepsTheFirst) {
    namespace ids = app::ids;
    // A large tree for 12 keeps its copy going long enough to be stopped.
    constexpr int kBulkFiles = 3000;
    constexpr int kBulkFolders = 30;
    // 3000 files over 30 folders make 100 in each. File i goes to folder i % 30, so file 45 lands
    // in F15. The first 30 rounds meet each folder once and create it before its first file is
    // written.
    for (int i = 0; i < kBulkFiles; ++i) {
        const std::string folder = dist_ + "\\12 Athens\\Units\\Bulk\\F" + std::to_string(i % kBulkFolders);
        if (i < kBulkFolders) MakeFolders(folder);
        ASSERT_TRUE(WriteBytes(folder + "\\file" + std::to_string(i) + ".dat", std::string(64, 'x')));
    }
    const std::vector<std::string> before11 = State(0);
    const std::vector<std::string> before12 = State(1);
    SetupProcess setup(dist_ + "\\Setup.exe", "", dist_);
    HWND window = setup.WaitForWindow(kMainCaption);
    ASSERT_NE(window, nullptr);
    // Waits until 12's run has logged this many of its files.
    auto copied12 = [&](int files) {
        // Progress is read from the log Setup writes to the registry while it copies: once the
        // value File300 is filled, 300 files are logged.
        const std::string log = ChoicesKey(kParts[1]) + "\\Log";
        const std::string entry = "File" + std::to_string(files);
        // Also ends when Setup has exited, to avoid waiting out the two minutes. A true result
        // therefore does not prove that the copy is still going, and the callers check Running
        // afterwards.
        return WaitUntil([&] { return !ReadValue(HKEY_CURRENT_USER, log, entry).empty() || !setup.Running(); }, 120000);
    };
    // The question the Cancel button and the close box ask, answered.
    auto answer = [&](int button) {
        HWND question = setup.WaitForWindow("Confirm", "#32770");
        if (question == nullptr) return false;
        EXPECT_NE(
            ChildTexts(question).find("Cancel the installation? Everything it has changed so far will be undone."),
            std::string::npos)
            << ChildTexts(question);
        Answer(question, button);
        // Waits until the question is gone, destroyed or hidden; otherwise the next call could
        // find the old dialog and answer that one.
        return WaitUntil([&] { return ::IsWindow(question) == FALSE || ::IsWindowVisible(question) == FALSE; });
    };
    Click(::GetDlgItem(window, ids::kInstall));
    EXPECT_TRUE(copied12(300));
    ASSERT_TRUE(setup.Running()) << "the run ended before it could be cancelled";
    HWND cancel = ::GetDlgItem(window, ids::kCancel);
    EXPECT_EQ(TextOf(cancel), "Cancel");
    EXPECT_NE(::IsWindowVisible(cancel), FALSE);
    EXPECT_NE(::IsWindowEnabled(cancel), FALSE) << "Cancel is dead while the run works";
    Click(cancel);
    ASSERT_TRUE(answer(IDNO)) << "no question from Cancel";
    // Both marks, 300 and 900, lie well below the 3000 bulk files, which leaves part of 12's copy
    // to be done when the close box is tried.
    EXPECT_TRUE(copied12(900)) << "the work did not go on after No";
    ASSERT_TRUE(setup.Running()) << "12's copy ended before the close box was tried";
    ::PostMessageW(window, WM_CLOSE, 0, 0);
    // WM_CLOSE was posted, not sent: a sent message returns only when the window has handled it,
    // which could hold the test up before it reaches the question.
    ASSERT_TRUE(answer(IDYES)) << "no question from the close box";
    HWND finish = ::GetDlgItem(window, ids::kFinishLabel);
    ASSERT_TRUE(WaitUntil([&] { return ::IsWindowVisible(finish) != FALSE; }, 120000)) << "no finish page";
    const std::string text = TextOf(finish);
    // A result of 0 from rfind with position 0 means that the text begins with this sentence.
    EXPECT_EQ(text.rfind("The installation was cancelled while it installed into Delphi 12 Athens", 0), 0u) << text;
    EXPECT_NE(text.find("Installed before the cancel, and kept: Delphi 11 Alexandria."), std::string::npos) << text;
    Click(::GetDlgItem(window, ids::kClose));
    EXPECT_EQ(setup.WaitForExit(30000), 3);

    // The undo is finished once the process has exited, so 12 can be compared in full: its state,
    // the journal, the entry and the kept uninstaller.
    EXPECT_EQ(JoinLines(State(1)), JoinLines(before12));
    EXPECT_FALSE(KeyExists(HKEY_CURRENT_USER, kJournalKey)) << "the journal is left open";
    EXPECT_FALSE(KeyExists(HKEY_LOCAL_MACHINE, EntryKey(kParts[1])));
    EXPECT_FALSE(Exists(KeptUninstaller(kParts[1])));
    EXPECT_EQ(ReadText(Installed(0, "Orvik.Grid.dcu")), "dcu 280\r\n");
    EXPECT_TRUE(KeyExists(HKEY_LOCAL_MACHINE, EntryKey(kParts[0])));
    // 11's entry still removes what was kept.
    ASSERT_EQ(RunEntry(kParts[0]), 0);
    EXPECT_EQ(JoinLines(State(0)), JoinLines(before11));
}

TEST_F(SeveralIdesSetup, CheckModeChecksEverySubfolderAndNamesIt) {
    const CapturedRun clean = RunCaptured(dist_ + "\\Setup.exe", "/CHECK");
    // The warning about 13 does not count as an error: the check still ends with 0.
    EXPECT_EQ(clean.exitCode, 0) << clean.output;
    for (const char* line : {"11\\Setup.ini:2: note: the IDE: RAD Studio 11 Alexandria, BDS 22",
                             "12 Athens\\Setup.ini:2: note: installed on this machine",
                             "13\\Setup.ini:2: warning: not installed on this machine: "
                             "HKEY_LOCAL_MACHINE\\SOFTWARE\\Embarcadero\\BDS\\37.0 "
                             "has no RootDir; Setup leaves this IDE out"})
        EXPECT_NE(clean.output.find(line), std::string::npos) << line << "\n" << clean.output;

    // The IDEs installed here are listed once, not for every subfolder.
    size_t listed = 0;
    // Counts the occurrences; at + 1 moves past the one just found, without which the loop would
    // never end.
    for (size_t at = clean.output.find("installed here: RAD Studio 11 Alexandria"); at != std::string::npos;
         at = clean.output.find("installed here: RAD Studio 11 Alexandria", at + 1))
        ++listed;
    EXPECT_EQ(listed, 1u) << clean.output;

    // 12 made to name 11's IDE.
    std::string ini = ReadText(dist_ + "\\12 Athens\\Setup.ini");
    // Only the version changes from 23 to 22, the one of 11; the language still says Delphi 12
    // Athens. The clash must be found all the same, and as an error it makes the exit code 1.
    ini = WithIniValue(ini, "LanguageVersion", "22");
    ASSERT_TRUE(WriteBytes(dist_ + "\\12 Athens\\Setup.ini", ini));
    const CapturedRun twice = RunCaptured(dist_ + "\\Setup.exe", "/CHECK");
    EXPECT_EQ(twice.exitCode, 1) << twice.output;
    EXPECT_NE(twice.output.find("12 Athens\\Setup.ini: error: names the same IDE as 11\\Setup.ini"), std::string::npos)
        << twice.output;
}

}  // namespace
}  // namespace orvik::wintest
