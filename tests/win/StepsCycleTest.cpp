// A real install-then-remove cycle on Windows (Wine): a small distribution
// copied into a seeded C++Builder XE7, its paths and keys registered and
// logged, then everything the log records undone.
#include "platform/win32/Win32Api.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "common/DosTime.h"
#include "common/StringList.h"
#include "common/Text.h"
#include "ide/LibraryInstall.h"
#include "platform/win32/Handles.h"
#include "platform/win32/Win32Platform.h"
#include "settings/EasyRegistry.h"
#include "steps/FileCopy.h"
#include "steps/InstallLog.h"
#include "steps/PathRegistration.h"
#include "steps/IdePath.h"
#include "steps/Registration.h"
#include "steps/Removal.h"
#include "win/Sandbox.h"
#include "win/StepsSession.h"

namespace orvik {
namespace {

namespace pw = platform::win32;
using platform::RootKey;

// The one subkey is used under both roots: RootDir lies below it in HKEY_LOCAL_MACHINE, paths,
// packages and palette in HKEY_CURRENT_USER. Its 15 must agree with the version SetUp gives
// OpenSession.
constexpr const char* kIdeKey = "SOFTWARE\\Embarcadero\\BDS\\15.0";
// Date in the high word, time in the low one, seconds in steps of two. 2024-03-05 14:37:22 packs
// to 0x586574AB, and the same day at midnight to 0x58650000. An odd number of seconds would not
// survive the round trip.
const std::uint32_t k1437 = PackDosTime({2024, 3, 5, 14, 37, 22});
const std::uint32_t kMidnight = PackDosTime({2024, 3, 5, 0, 0, 0});
// The stamp of the user's later edit: the same day as the installed copy, so the two stamps differ
// in the time of day alone.
const std::uint32_t k1015 = PackDosTime({2024, 3, 5, 10, 15, 0});

// The StepsSession base is constructed before the members below and destroyed after them, so the
// registry sandbox outlives the scratch folder. The session pointers are null until SetUp reaches
// OpenSession.
class StepsCycle : public ::testing::Test, protected wintest::StepsSession {
protected:
    StepsCycle() : scratch("OrvikSteps") {}

    void SetUp() override {
        ASSERT_TRUE(sandbox.Ready());
        // Without the XDG trash Wine deletes instead of recycling, and says it recycled.
        if (wintest::RunningUnderWine()) {
            ASSERT_TRUE(trash.Usable());
        }
        // Ends in a backslash, so the paths below are joined to it without a separator.
        root = scratch.Path() + "\\";
        // The IDE: install data in HKLM, user settings in HKCU, as RAD Studio keeps them.
        SetText(RootKey::LocalMachine, kIdeKey, "RootDir", root + "IDE\\");
        SetText(RootKey::CurrentUser, Ide("\\C++\\Paths\\Win32"), "LibraryPath", kWin32Path);
        SetText(RootKey::CurrentUser, Ide("\\C++\\Paths\\Win64"), "LibraryPath", kWin64Path);
        SetText(RootKey::CurrentUser, Ide("\\C++\\Paths\\Win64"), "IncludePath", kInclude64);
        SetText(RootKey::CurrentUser, Ide("\\Library"), "Browsing Path", kBrowsing);
        // In Known Packages the value name is the package's path and the data its description. In
        // Palette the name is the page and the data its classes, each closed by a semicolon.
        SetText(RootKey::CurrentUser, Ide("\\Known Packages"), "$(BDS)\\bin\\dclstd210.bpl", "Standard");
        SetText(RootKey::CurrentUser, Ide("\\Palette"), "Standard", "TMainMenu;TPopupMenu;");
        SetText(RootKey::CurrentUser, Ide("\\Palette"), "Data Controls", "TDBGrid;");
        // Only the IDE folder is made here. Lib stays missing, so that the run has to create it
        // and the log can name it as Dir1.
        ASSERT_TRUE(::CreateDirectoryA((root + "IDE").c_str(), nullptr));
        platform::RegKey uninstall;  // present on every Windows; the sandbox starts empty
        ASSERT_EQ(platform.Get().registryA.CreateKey(
                      RootKey::LocalMachine, "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall", uninstall),
                  platform::kErrorSuccess);

        // The distribution beside Setup.exe.
        const std::string dist = root + "Dist\\";
        // Parents stand before their children, because CreateDirectoryA makes only the last folder
        // of a path. Bpl exists before the run and so must not turn up among the folders the log
        // records.
        for (const char* folder :
             {"Dist", "Dist\\Package", "Dist\\Units", "Dist\\Units\\Sub", "Dist\\Source", "Dist\\Source\\.svn", "Bpl"})
            ASSERT_TRUE(::CreateDirectoryA((root + folder).c_str(), nullptr)) << folder;
        WriteFile(dist + "Package\\dclOrvik.bpl", "package");
        WriteFile(dist + "Units\\Orvik.dcu", "unit");
        WriteFile(dist + "Units\\Sub\\OrvikSub.dcu", "sub unit");
        WriteFile(dist + "Source\\Orvik.pas", "unit Orvik;");
        WriteFile(dist + "Source\\OrvikForm.dfm", "object Form");
        WriteFile(dist + "Source\\.svn\\entries", "vcs");
        ASSERT_TRUE(
            ::SetFileAttributesA((dist + "Units\\Orvik.dcu").c_str(), FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN));

        config.Add("[SETUP]");
        config.Add("Language=C++Builder XE7");
        config.Add("Component=Orvik Library");
        config.Add("[REGISTER]");
        config.Add("COMPONENT=TQuarryAlpha");
        // The file name ends at the first blank and the rest is the description: Known Packages
        // later holds "Orvik Components" for dclOrvik.bpl.
        config.Add("PACKAGE=dclOrvik.bpl Orvik Components");

        // The configuration is filled before this call because the run objects are built from it.
        // The distribution path keeps its closing backslash, since Install appends folder names
        // straight to SetupDir.
        OpenSession("C++Builder", 15, "C++Builder XE7", "Orvik Library for C++Builder XE7", dist);
        // Two different folders on purpose of the checks: the package binary has to arrive in Bpl,
        // while Lib\Package is created and stays without it.
        session->DplOutputDir = root + "Bpl";
        session->PackageFolder = root + "Lib\\Package";
        state.MessageHook = [this](const std::string& text) { paragraphs.push_back(text); };
    }

    // Runs before the members are destroyed, so scratch can still name its folder. The Usable test
    // is needed because SetUp demands a usable trash only under Wine.
    void TearDown() override {
        if (trash.Usable()) trash.Purge(scratch.Path());
    }

    // The macros stay unexpanded. The checks compare whole strings, so the installation may only
    // append to these values and the removal must give them back character for character.
    static constexpr const char* kWin32Path = "$(BDSLIB)\\$(PLATFORM)\\release";
    static constexpr const char* kWin64Path = "$(BDSLIB)\\$(PLATFORM)\\release;$(BDS)\\lib\\win64";
    static constexpr const char* kInclude64 = "$(BDSINCLUDE)\\windows\\rtl";
    static constexpr const char* kBrowsing = "$(BDS)\\source\\rtl\\common";

    static std::string Ide(const std::string& sub) { return std::string(kIdeKey) + sub; }

    // Creates the key when it is missing and is called repeatedly for the same key. The
    // terminating zero is stored as part of the REG_SZ data, and Text cuts it off again. A failed
    // assertion ends this helper only, not its caller.
    void SetText(RootKey rootKey, const std::string& path, const std::string& name, const std::string& text) {
        platform::RegKey key;
        ASSERT_EQ(platform.Get().registryA.CreateKey(rootKey, path, key), platform::kErrorSuccess) << path;
        ASSERT_EQ(platform.Get().registryA.SetValue(*key, name, platform::kRegSz, text + '\0'),
                  platform::kErrorSuccess);
    }
    // A missing key and a missing value give different marker texts instead of a failure, so a
    // check can tell whether the removal took a single value or the whole key.
    std::string Text(RootKey rootKey, const std::string& path, const std::string& name) {
        platform::RegKey key;
        if (platform.Get().registryA.OpenKey(rootKey, path, platform::KeyAccess::Read, key) != platform::kErrorSuccess)
            return "<no key>";
        platform::RegValue value;
        if (platform.Get().registryA.QueryValue(*key, name, value) != platform::kErrorSuccess) return "<no value>";
        return value.data.substr(0, value.data.find('\0'));
    }
    // Asks for the value at index 0 only. A missing key and a key without values both give false,
    // and subkeys do not count.
    bool KeyHasValues(RootKey rootKey, const std::string& path) {
        platform::RegKey key;
        if (platform.Get().registryA.OpenKey(rootKey, path, platform::KeyAccess::Read, key) != platform::kErrorSuccess)
            return false;
        platform::RegNamedValue<char> value;
        return platform.Get().registryA.EnumValue(*key, 0, value) == platform::kErrorSuccess;
    }
    // Gives the file the fixed 14:37:22 stamp. The test's later edits call WriteBytes directly, so
    // that they do not get the distribution's stamp.
    void WriteFile(const std::string& path, const std::string& bytes) {
        ASSERT_TRUE(wintest::WriteBytes(path, bytes)) << path;
        SetDosTime(path, k1437);
    }
    // Goes from DOS time to local file time to UTC, the exact reverse of DosTimeOf, so the time
    // zone cancels out when a stamp is written and read back.
    static void SetDosTime(const std::string& path, std::uint32_t dosTime) {
        FILETIME local{};
        FILETIME utc{};
        ASSERT_TRUE(
            ::DosDateTimeToFileTime(static_cast<WORD>(dosTime >> 16), static_cast<WORD>(dosTime & 0xFFFFu), &local));
        ASSERT_TRUE(::LocalFileTimeToFileTime(&local, &utc));
        // Attribute access is enough for SetFileTime and leaves the contents alone. OPEN_EXISTING
        // makes a wrong path fail the assertion instead of creating an empty file.
        pw::UniqueFile file(::CreateFileA(path.c_str(), FILE_WRITE_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                          nullptr, OPEN_EXISTING, 0, nullptr));
        ASSERT_TRUE(file) << path;
        ASSERT_TRUE(::SetFileTime(file.Get(), nullptr, nullptr, &utc));
    }
    // Gives 0 when the file cannot be read or its time not converted. No real stamp is 0, as month
    // and day count from 1, so a missing file never matches an expected time.
    static std::uint32_t DosTimeOf(const std::string& path) {
        WIN32_FILE_ATTRIBUTE_DATA data{};
        FILETIME local{};
        WORD date = 0;
        WORD time = 0;
        if (!::GetFileAttributesExA(path.c_str(), GetFileExInfoStandard, &data) ||
            !::FileTimeToLocalFileTime(&data.ftLastWriteTime, &local) || !::FileTimeToDosDateTime(&local, &date, &time))
            return 0;
        return (static_cast<std::uint32_t>(date) << 16) | time;
    }
    // True for folders as well as files; the checks use it for both.
    static bool Exists(const std::string& path) {
        return ::GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES;
    }

    // The groups of an install run that these tests take part in, then the registration and the counts.
    void Install() {
        // Comes before the first entry, as the checks expect numbering from 1: Dir1, File1,
        // Package1, Component1.
        log->ResetCounters();
        log->LogTarget(root + "Lib\\Package");  // as the install run records it
        // Called before the copy, while neither Lib nor Lib\Package exists. Both end up in the
        // log, as Dir1 and Dir2.
        log->LogDir(root + "Lib\\Package");
        ASSERT_TRUE(CopyFiles(*session, session->SetupDir + "Package", root + "Lib\\Package", PackageMode::On));
        log->LogTarget(root + "Lib\\Units");  // as the install run records it
        log->LogDir(root + "Lib\\Units");
        // Passed with a closing backslash, yet logged and registered without one. Win32 gets the
        // folder itself, Win64 its Win64 subfolder.
        AddSearchPath(*session, root + "Lib\\Units\\");
        ASSERT_TRUE(CopyFiles(*session, session->SetupDir + "Units", root + "Lib\\Units"));
        log->LogTarget(root + "Lib\\Source");  // as the install run records it
        log->LogDir(root + "Lib\\Source");
        AddBrowsingPath(*session, root + "Lib\\Source");
        ASSERT_TRUE(CopyFiles(*session, session->SetupDir + "Source", root + "Lib\\Source"));
        // Follows the copies, so the package already lies in Bpl when it is registered under that
        // path.
        RegisterListed(*session);
        log->WriteCounts(session->SetupDir);
        // The quotes keep the program path in one piece if the folder name contains blanks.
        ASSERT_TRUE(
            registry->WriteUninstallEntry(session->InstallName, "\"" + session->SetupDir + "Setup.exe\" /Remove", ""));
    }

    wintest::ScratchFolder scratch;
    wintest::WineTrash trash;
    std::string root;
    std::vector<std::string> paragraphs;
};

// One pass through the whole cycle: install, check files, log and IDE, edit as a user would,
// remove, check again. The later parts build on what the earlier ones left, so their order
// matters.
TEST_F(StepsCycle, InstallCopiesMarksLogsAndRegistersThenRemovalUndoesWhatTheLogRecords) {
    Install();
    const std::string lib = root + "Lib\\";
    // Language and version name are joined without a separator, "C++Builder" and "C++Builder XE7",
    // which doubles the word. Registry key names ignore case, so the lower-case "software" finds
    // the same key.
    const std::string logKey = "software\\Marrowind\\Orvik\\Install\\C++BuilderC++Builder XE7\\Log";

    // Files: copied with the source's date at 00:00:00, read-only dropped, hidden kept; no dot folders.
    EXPECT_EQ(
        ::GetFileAttributesA((lib + "Units\\Orvik.dcu").c_str()) & (FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN),
        static_cast<DWORD>(FILE_ATTRIBUTE_HIDDEN));
    for (const std::string& file : {lib + "Units\\Orvik.dcu", lib + "Units\\Sub\\OrvikSub.dcu",
                                    lib + "Source\\Orvik.pas", root + "Bpl\\dclOrvik.bpl"})
        EXPECT_EQ(DosTimeOf(file), kMidnight) << file;
    // The time of day is cleared on the copy only; the source keeps its 14:37:22.
    EXPECT_EQ(DosTimeOf(session->SetupDir + "Source\\Orvik.pas"), k1437);
    EXPECT_FALSE(Exists(lib + "Source\\.svn"));
    EXPECT_FALSE(Exists(lib + "Package\\dclOrvik.bpl"));  // package binaries go to the IDE's output folder

    // The log.
    // Every folder the run made, outermost first, and only those.
    EXPECT_EQ(Text(RootKey::CurrentUser, logKey, "Dir1"), root + "Lib");
    EXPECT_EQ(Text(RootKey::CurrentUser, logKey, "Dir2"), lib + "Package");
    EXPECT_EQ(Text(RootKey::CurrentUser, logKey, "File1"), root + "Bpl\\dclOrvik.bpl");
    EXPECT_EQ(Text(RootKey::CurrentUser, logKey, "SearchPath"), lib + "Units");
    EXPECT_EQ(Text(RootKey::CurrentUser, logKey, "IncludePath64"), lib + "Units\\Win64");
    EXPECT_EQ(Text(RootKey::CurrentUser, logKey, "BrowsePath"), lib + "Source");
    // The same path as File1: the binary is recorded once as a copied file and once as a
    // registered package, and the removal has to undo both.
    EXPECT_EQ(Text(RootKey::CurrentUser, logKey, "Package1"), root + "Bpl\\dclOrvik.bpl");
    EXPECT_EQ(Text(RootKey::CurrentUser, logKey, "Component1"), "TQuarryAlpha");
    EXPECT_EQ(Text(RootKey::CurrentUser, logKey, "SourceDir"), session->SetupDir);

    // The IDE.
    EXPECT_EQ(Text(RootKey::CurrentUser, Ide("\\C++\\Paths\\Win32"), "LibraryPath"),
              std::string(kWin32Path) + ";" + lib + "Units");
    EXPECT_EQ(Text(RootKey::CurrentUser, Ide("\\C++\\Paths\\Win64"), "LibraryPath"),
              std::string(kWin64Path) + ";" + lib + "Units\\Win64");
    EXPECT_EQ(Text(RootKey::CurrentUser, Ide("\\C++\\Paths\\Win64"), "IncludePath"),
              std::string(kInclude64) + ";" + lib + "Units\\Win64");
    EXPECT_EQ(Text(RootKey::CurrentUser, Ide("\\Library"), "Browsing Path"),
              std::string(kBrowsing) + ";" + lib + "Source");
    EXPECT_EQ(Text(RootKey::CurrentUser, Ide("\\Known Packages"), root + "Bpl\\dclOrvik.bpl"), "Orvik Components");
    EXPECT_EQ(Text(RootKey::CurrentUser, Ide("\\Palette"), "Quarry"), "Quarry.TQuarryAlpha;");
    // The sandbox's PATH does not hold the package folder: the IDE's own PATH gets it.
    EXPECT_EQ(Text(RootKey::CurrentUser, Ide("\\Environment Variables"), "PATH"), root + "Bpl;$(PATH)");
    EXPECT_EQ(paragraphs, (std::vector<std::string>{"Package dclOrvik.bpl Installed",
                                                    IdePathAddedText(root + "Bpl", false), "No Help installed"}));

    // After the installation the user changes a source and adds a file of his own.
    ASSERT_TRUE(wintest::WriteBytes(lib + "Source\\Orvik.pas", "unit Orvik; // changed"));
    // The copy was stamped 00:00:00, so 10:15:00 marks it as changed since the installation.
    SetDosTime(lib + "Source\\Orvik.pas", k1015);
    // No log entry names this file, so the removal has to leave it where it is.
    ASSERT_TRUE(wintest::WriteBytes(lib + "Source\\Notes.txt", "mine"));

    // A later run: the window reads SourceDir at start-up, then removes.
    session->SourceDir = log->ReadSourceDir();
    const RemovalResult removal = RemoveInstalled(*session);

    EXPECT_FALSE(Exists(lib + "Units"));
    EXPECT_FALSE(Exists(lib + "Package"));
    EXPECT_FALSE(Exists(root + "Bpl\\dclOrvik.bpl"));
    EXPECT_FALSE(Exists(lib + "Source\\OrvikForm.dfm"));
    EXPECT_FALSE(Exists(lib + "Source\\Orvik.pas"));
    EXPECT_TRUE(Exists(lib + "Source\\Notes.txt"));  // the user's file keeps its folder
    // Only the edited Orvik.pas counts here. The untouched OrvikForm.dfm is gone too but is not
    // among the recycled.
    EXPECT_EQ(removal.Changed.Recycled, 1);
    if (wintest::RunningUnderWine()) {
        EXPECT_TRUE(trash.Holds(lib + "Source", "Orvik.pas"));
    }
    // The distribution is untouched.
    EXPECT_TRUE(Exists(session->SetupDir + "Source\\Orvik.pas"));
    EXPECT_TRUE(Exists(session->SetupDir + "Units\\Orvik.dcu"));

    EXPECT_EQ(Text(RootKey::CurrentUser, Ide("\\C++\\Paths\\Win32"), "LibraryPath"), kWin32Path);
    EXPECT_EQ(Text(RootKey::CurrentUser, Ide("\\C++\\Paths\\Win64"), "LibraryPath"), kWin64Path);
    EXPECT_EQ(Text(RootKey::CurrentUser, Ide("\\C++\\Paths\\Win64"), "IncludePath"), kInclude64);
    EXPECT_EQ(Text(RootKey::CurrentUser, Ide("\\Library"), "Browsing Path"), kBrowsing);
    EXPECT_EQ(Text(RootKey::CurrentUser, Ide("\\Known Packages"), root + "Bpl\\dclOrvik.bpl"), "<no value>");
    EXPECT_EQ(Text(RootKey::CurrentUser, Ide("\\Known Packages"), "$(BDS)\\bin\\dclstd210.bpl"), "Standard");
    // The page the installation made goes with its last class.
    EXPECT_EQ(Text(RootKey::CurrentUser, Ide("\\Palette"), "Quarry"), "<no value>");
    EXPECT_EQ(Text(RootKey::CurrentUser, Ide("\\Palette"), "Standard"), "TMainMenu;TPopupMenu;");
    // The key itself is gone, not just the value: SetUp never seeded it, so it came with the
    // installation. Known Packages and Palette were seeded and therefore answer "<no value>"
    // above.
    EXPECT_EQ(Text(RootKey::CurrentUser, Ide("\\Environment Variables"), "PATH"), "<no key>");

    EXPECT_NE(Text(RootKey::CurrentUser, logKey, "Dir1"), lib + "Package");
    EXPECT_FALSE(KeyHasValues(RootKey::CurrentUser, logKey));
    // "<no key>" shows that the entry's whole key was removed; an emptied key would answer "<no
    // value>".
    EXPECT_EQ(Text(RootKey::LocalMachine,
                   "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\" + session->InstallName, "DisplayName"),
              "<no key>");
}

}  // namespace
}  // namespace orvik
