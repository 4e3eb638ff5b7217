// The add-on's whole life under the real Win32 platform: the offer, the script
// run copying into a Program Files folder, a real shell link in the Start
// menu's Programs folder, the "dll" value, the uninstall entry with its
// "Setup" lists, a second run merging, a second folder numbered [2], and the
// remover taking it all away again. Registry sandboxed, files in a scratch folder.
#include "platform/win32/Win32Platform.h"

#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

#include "addon/AddOnFiles.h"
#include "addon/AddOnRegistry.h"
#include "addon/Installer.h"
#include "addon/TesselSetup.h"
#include "common/SetupState.h"
#include "common/Text.h"
#include "platform/ForwardingShell.h"
#include "platform/win32/Handles.h"
#include "platform/win32/Win32Text.h"
#include "voruzedi/Remover.h"
#include "win/Sandbox.h"

namespace orvik::addon {
namespace {

namespace pw = platform::win32;
using platform::MessageAnswer;

// Drives TesselSetup, TInstaller and voruzedi::RemoveAddOn through one Platform bundle whose
// registry and file services are the real ones, while its shell redirects some folders and its
// user interface answers from a queue. A test writes a Setup.dat with Script, queues answers where
// the defaults won't do, runs the installation and then looks at the outcome through plain Win32
// calls. The fixture must have set up the folders and the registry values naming them before an
// installation runs, as the target paths come from there. Messages shown and closing texts pile up
// in ui_ and finish_ for the length of a test.
const std::string kUninstall = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall";

// The real shell, but the program "lies" in the distribution folder and the
// Windows folder is a scratch folder, so nothing lands in the prefix's own.
class RedirectedShell final : public platform::ForwardingShell {
public:
    // Calls not overridden below go on to the real shell, which therefore has to outlive this
    // object.
    RedirectedShell(platform::Shell& real, std::string programPath, std::string windowsDir)
        : ForwardingShell(real), programPath_(std::move(programPath)), windowsDir_(std::move(windowsDir)) {}
    std::string WindowsDir() override { return windowsDir_; }
    std::string ProgramPath() override { return programPath_; }
    // Keeps the test program's own command line away from the code under test.
    std::vector<std::string> Arguments() override { return {}; }

private:
    std::string programPath_;
    std::string windowsDir_;
};

// Answers questions from a script instead of showing boxes.
class ScriptedUi final : public platform::UserInterface {
public:
    MessageAnswer ShowMessage(const std::string& text, const std::string& caption, platform::MessageIcon,
                              platform::MessageButtons buttons) override {
        // Recorded before an answer is chosen, so shown also holds messages that no queued answer
        // was meant for.
        shown.push_back(caption + ": " + text);
        if (!answers.empty()) {
            const MessageAnswer answer = answers.front();
            answers.pop_front();
            return answer;
        }
        // With the queue empty the user agrees to everything: Yes to a Yes/No question, Ok
        // otherwise. A test that wants No or Cancel must queue it.
        return buttons == platform::MessageButtons::YesNo ? MessageAnswer::Yes : MessageAnswer::Ok;
    }
    std::optional<std::string> BrowseForFolder(const std::string&) override { return std::nullopt; }

    // Used up from front to back, one per message; assigning a new list also drops answers left
    // from an earlier step.
    std::deque<MessageAnswer> answers;
    std::vector<std::string> shown;
};

// Returns a marker in angle brackets when the key or a REG_SZ value is missing, so that a missing
// value can be told from an empty one. The DisplayVersion check, which expects "", depends on
// that.
std::string ReadText(HKEY root, const std::string& path, const std::string& name) {
    pw::UniqueHKey key;
    if (::RegOpenKeyExA(root, path.c_str(), 0, KEY_READ, key.Receive()) != ERROR_SUCCESS) return "<no key>";
    DWORD type = 0;
    DWORD size = 0;
    if (::RegQueryValueExA(key.Get(), name.c_str(), nullptr, &type, nullptr, &size) != ERROR_SUCCESS || type != REG_SZ)
        return "<no value>";
    // The first query gave the size in bytes, terminator included: "Marrowind" takes 10. The cut
    // at the first zero below brings it back to 9 characters, and leaves a text stored without a
    // zero whole.
    std::string text(size, '\0');
    if (::RegQueryValueExA(key.Get(), name.c_str(), nullptr, &type, reinterpret_cast<BYTE*>(text.data()), &size) !=
        ERROR_SUCCESS)
        return "<no value>";
    return text.substr(0, text.find('\0'));
}

bool KeyExists(HKEY root, const std::string& path) {
    pw::UniqueHKey key;
    // A key that exists but can't be opened for reading counts as missing too.
    return ::RegOpenKeyExA(root, path.c_str(), 0, KEY_READ, key.Receive()) == ERROR_SUCCESS;
}

void WriteText(HKEY root, const std::string& path, const std::string& name, const std::string& text) {
    pw::UniqueHKey key;
    // Creates missing parent keys as well, so callers may name a deep path such as an entry's
    // "Setup" key straight away.
    ASSERT_EQ(::RegCreateKeyExA(root, path.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, key.Receive(), nullptr),
              ERROR_SUCCESS);
    // The extra byte is the terminating zero that c_str() provides; REG_SZ data should be stored
    // with it.
    ASSERT_EQ(::RegSetValueExA(key.Get(), name.c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                               static_cast<DWORD>(text.size() + 1)),
              ERROR_SUCCESS);
}

bool IsFile(const std::string& path) {
    const DWORD attributes = ::GetFileAttributesA(path.c_str());
    // The comparison with INVALID_FILE_ATTRIBUTES has to stay: that value has all bits set, so a
    // missing path would otherwise pass IsFolder's test of the directory bit. As written, a
    // missing path is neither a file nor a folder.
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

bool IsFolder(const std::string& path) {
    const DWORD attributes = ::GetFileAttributesA(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

// The target a .lnk file points at, read back through the shell's link object.
std::string LinkTarget(const std::string& linkPath) {
    // A thread that already has COM initialised in this mode gets S_FALSE, which counts as success
    // and still needs the CoUninitialize at the end. A real failure must not be balanced, hence
    // the early return.
    if (FAILED(::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED))) return "<no COM>";
    // Stays the result unless creating, loading and reading the link all succeed, so a broken link
    // shows up in the failure text.
    std::string target = "<unreadable>";
    IShellLinkA* link = nullptr;
    if (SUCCEEDED(::CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkA,
                                     reinterpret_cast<void**>(&link)))) {
        IPersistFile* file = nullptr;
        if (SUCCEEDED(link->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&file)))) {
            char path[MAX_PATH] = {};
            if (SUCCEEDED(file->Load(pw::AnsiToWide(linkPath).c_str(), STGM_READ)) &&
                SUCCEEDED(link->GetPath(path, MAX_PATH, nullptr, 0)))
                target = path;
            file->Release();
        }
        // Both interfaces are released before CoUninitialize, after which they could no longer be
        // used.
        link->Release();
    }
    ::CoUninitialize();
    return target;
}

// Runs a program and returns its exit code (-1 when it did not start).
long RunAndWait(const std::string& commandLine) {
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    // CreateProcessA takes a non-const command line, so it gets a copy of its own that can be
    // written to.
    std::string line = commandLine;
    if (!::CreateProcessA(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process))
        return -1;
    // CreateProcess hands over two handles, and both must be closed; the wrappers do so after the
    // exit code has been read. The wait has no time limit, so this suits programs that end by
    // themselves.
    pw::UniqueKernelHandle processHandle(process.hProcess);
    pw::UniqueKernelHandle threadHandle(process.hThread);
    ::WaitForSingleObject(process.hProcess, INFINITE);
    DWORD code = 0;
    ::GetExitCodeProcess(process.hProcess, &code);
    return static_cast<long>(code);
}

std::string BesideThisProgram(const std::string& name) {
    char path[MAX_PATH] = {};
    ::GetModuleFileNameA(nullptr, path, MAX_PATH);
    // Built from the test program's own path, so the result doesn't depend on the current folder.
    return ExtractFilePath(path) + name;
}

class AddonWinTest : public ::testing::Test {
protected:
    // dist_ ends in a backslash and takes file names directly; the other three folders don't, and
    // need one added.
    AddonWinTest()
        : scratch_("OrvikAddon"),
          dist_(scratch_.Path() + "\\dist\\"),
          programFiles_(scratch_.Path() + "\\Program Files"),
          programs_(scratch_.Path() + "\\Start Menu\\Programs"),
          windows_(scratch_.Path() + "\\Windows"),
          shell_(real_.ShellServices(), dist_ + "Setup.exe", windows_),
          bundle_{real_.AnsiRegistry(), real_.WideRegistry(), real_.Files(), shell_, ui_} {}

    void SetUp() override {
        ASSERT_TRUE(sandbox_.Ready());
        // SHCreateDirectoryExA creates missing parents but reports a folder that already exists as
        // an error, so this also fails if the scratch folder was not fresh.
        for (const std::string& folder : {dist_ + "tessel", programFiles_, programs_, windows_, Decoy() + "\\tessel"})
            ASSERT_TRUE(::SHCreateDirectoryExA(nullptr, folder.c_str(), nullptr) == ERROR_SUCCESS) << folder;
        // These two values lead the installation into the scratch folder: the add-on goes below
        // ProgramFilesDir and its links below Programs.
        WriteText(HKEY_LOCAL_MACHINE, "Software\\Microsoft\\Windows\\CurrentVersion", "ProgramFilesDir", programFiles_);
        WriteText(HKEY_CURRENT_USER, "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders",
                  "Programs", programs_);
        ASSERT_TRUE(wintest::WriteBytes(dist_ + "tessel\\tessel.dll", "the add-on"));
        // Made read-only on the next line, so that the install test can check that the copy has
        // lost the attribute.
        ASSERT_TRUE(wintest::WriteBytes(dist_ + "tessel\\Tessel.chm", "help"));
        ::SetFileAttributesA((dist_ + "tessel\\Tessel.chm").c_str(), FILE_ATTRIBUTE_READONLY);
        ASSERT_TRUE(wintest::WriteBytes(dist_ + "tessel\\voRuzedi.exe", "remover"));
        // A script in the current folder that must never run.
        ASSERT_TRUE(wintest::WriteBytes(Decoy() + "\\tessel\\Setup.dat", "TITLE=Decoy\r\n#\r\n"));
        char current[MAX_PATH] = {};
        ::GetCurrentDirectoryA(MAX_PATH, current);
        // Must be read before the switch to the decoy folder, for TearDown to go back to.
        previousFolder_ = current;
        ASSERT_TRUE(::SetCurrentDirectoryA(Decoy().c_str()));
        // Catches the installation's closing texts. The hook holds a pointer to the fixture, which
        // is fine because state_ is a member of it and goes with it.
        state_.MessageHook = [this](const std::string& text) { finish_.push_back(text); };
    }

    // Runs before the members are destroyed. Windows doesn't delete a folder that is a process's
    // current one, so scratch_ could not clear the decoy folder without this.
    void TearDown() override { ::SetCurrentDirectoryA(previousFolder_.c_str()); }

    std::string Decoy() const { return scratch_.Path() + "\\decoy"; }
    // The target as long as no "dll" value names another folder. It ends in a backslash, unlike
    // the InstallLocation value written for it.
    std::string AddOnDir() const { return programFiles_ + "\\Marrowind\\Tessel\\"; }
    // The key name is derived from product and folder together, so a second folder gets an entry
    // of its own.
    std::string Entry(const std::string& folder) const {
        return kUninstall + "\\" + KeyNameFor("Tessel Add-On", folder);
    }

    void Script(const std::string& text) { ASSERT_TRUE(wintest::WriteBytes(dist_ + "tessel\\Setup.dat", text)); }

    // Reads the numbered values of one prefix, such as File1 and File2, from the entry's "Setup"
    // key. A missing key gives an empty list, just as a key without such values does. File records
    // have the form "path [stamp]".
    std::vector<std::string> Recorded(const std::string& entry, const char* prefix) {
        platform::RegKey key;
        if (real_.AnsiRegistry().OpenKey(platform::RootKey::LocalMachine, entry + "\\Setup", platform::KeyAccess::Read,
                                         key) != ERROR_SUCCESS ||
            !key)
            return {};
        std::vector<std::string> entries;
        for (const NumberedText& value : ReadNumbered(real_.AnsiRegistry(), *key, prefix))
            entries.push_back(value.text);
        return entries;
    }

    // The declaration order below is the construction order and must be kept: the paths are built
    // from scratch_, shell_ wraps the services of real_, and bundle_ refers to real_, shell_ and
    // ui_.
    wintest::RegistrySandbox sandbox_;
    wintest::ScratchFolder scratch_;
    const std::string dist_;
    const std::string programFiles_;
    const std::string programs_;
    const std::string windows_;
    pw::Win32Platform real_;
    RedirectedShell shell_;
    ScriptedUi ui_;
    platform::Platform bundle_;
    SetupState state_;
    std::vector<std::string> finish_;
    std::string previousFolder_;
};

TEST_F(AddonWinTest, OfferInstallMergeSecondFolderAndRemove) {
    // LINKAS makes a link to the file copied by the line before it, here tessel.dll. PLUGIN shows
    // the box that the second queued answer, Ok, confirms.
    Script(
        "PLUGIN=Tessel\r\n"
        "COPYFILE=tessel.dll\r\n"
        "LINKAS=Tessel Designer\r\n"
        "COPYFILE=*.chm\r\n"
        "COPYFILE=voRuzedi.exe\r\n"
        "#end\r\n");

    // Declined: nothing happens.
    ui_.answers = {MessageAnswer::No};
    {
        TesselSetup setup(bundle_, state_);
        EXPECT_EQ(setup.OfferAddOn(dist_), OfferResult::Declined);
    }
    EXPECT_FALSE(IsFolder(AddOnDir()));
    EXPECT_TRUE(finish_.empty());

    // Accepted: the script beside the program runs, not the one in the current folder.
    ui_.answers = {MessageAnswer::Yes, MessageAnswer::Ok};
    {
        TesselSetup setup(bundle_, state_);
        EXPECT_EQ(setup.OfferAddOn(dist_), OfferResult::Installed);
    }
    EXPECT_EQ(finish_, std::vector<std::string>{"Tessel Installation\r\rInstallation successful"});
    // One offer that was declined, one that was accepted and the PLUGIN box; shown is not cleared
    // in between, so the box has index 2.
    ASSERT_EQ(ui_.shown.size(), 3u);
    EXPECT_EQ(ui_.shown[2], "Marrowind Installer: You are about to install:\rTessel");

    EXPECT_TRUE(IsFile(AddOnDir() + "tessel.dll"));
    EXPECT_TRUE(IsFile(AddOnDir() + "Tessel.chm"));
    EXPECT_EQ(::GetFileAttributesA((AddOnDir() + "Tessel.chm").c_str()) & FILE_ATTRIBUTE_READONLY, 0u);
    // The remover goes to the Windows folder and not beside the add-on, and it is missing from the
    // recorded files below.
    EXPECT_FALSE(IsFile(AddOnDir() + "voRuzedi.exe"));
    EXPECT_TRUE(IsFile(windows_ + "\\voRuzedi.exe"));
    const std::string link = programs_ + "\\Tessel\\Tessel Designer.lnk";
    ASSERT_TRUE(IsFile(link));
    // Compared without regard to case, as Windows paths are the same in either case.
    EXPECT_TRUE(SameTextAscii(LinkTarget(link), AddOnDir() + "tessel.dll")) << LinkTarget(link);
    EXPECT_EQ(ReadText(HKEY_CURRENT_USER, "Software\\Marrowind\\Tessel", "dll"), AddOnDir() + "tessel.dll");

    const std::string first = Entry(AddOnDir());
    // The trailing blank belongs to the stored name; a numbered entry has it after the bracket, as
    // in "Tessel Add-On [2] ".
    EXPECT_EQ(ReadText(HKEY_LOCAL_MACHINE, first, "DisplayName"), "Tessel Add-On ");
    EXPECT_EQ(ReadText(HKEY_LOCAL_MACHINE, first, "InstallLocation"), programFiles_ + "\\Marrowind\\Tessel");
    EXPECT_EQ(ReadText(HKEY_LOCAL_MACHINE, first, "UninstallString"),
              "\"" + windows_ + "\\voRuzedi.exe\" \"" + KeyNameFor("Tessel Add-On", AddOnDir()) + "\"");
    EXPECT_EQ(ReadText(HKEY_LOCAL_MACHINE, first, "Publisher"), "Marrowind");
    // The remover asks nothing: its command is also the quiet one, and its program the icon.
    EXPECT_EQ(ReadText(HKEY_LOCAL_MACHINE, first, "QuietUninstallString"),
              ReadText(HKEY_LOCAL_MACHINE, first, "UninstallString"));
    EXPECT_EQ(ReadText(HKEY_LOCAL_MACHINE, first, "DisplayIcon"), windows_ + "\\voRuzedi.exe");
    {
        pw::UniqueHKey entry;
        ASSERT_EQ(::RegOpenKeyExA(HKEY_LOCAL_MACHINE, first.c_str(), 0, KEY_READ, entry.Receive()), ERROR_SUCCESS);
        // size goes in as the room available, 4 bytes, and has to be set before the query.
        DWORD type = 0, kilobytes = 0, size = sizeof kilobytes;
        ASSERT_EQ(::RegQueryValueExA(entry.Get(), "EstimatedSize", nullptr, &type, reinterpret_cast<BYTE*>(&kilobytes),
                                     &size),
                  ERROR_SUCCESS);
        EXPECT_EQ(type, static_cast<DWORD>(REG_DWORD));
        // The DLL holds 10 bytes and the help file 4, yet the figure in kilobytes must not come
        // out as zero.
        EXPECT_GE(kilobytes, 1u) << "the recorded files take room";
    }
    // The Marrowind folder above the add-on's is not recorded although the installation needed it,
    // which is why it outlives the removal below.
    EXPECT_EQ(Recorded(first, "Dir"),
              (std::vector<std::string>{programFiles_ + "\\Marrowind\\Tessel", programs_ + "\\Tessel"}));
    const std::vector<std::string> files = Recorded(first, "File");
    // The DLL, its link and the help file, in the order of the script.
    ASSERT_EQ(files.size(), 3u);
    EXPECT_EQ(TextBeforeBracket(files[0]), AddOnDir() + "tessel.dll");
    EXPECT_EQ(TextBeforeBracket(files[1]), link);
    EXPECT_EQ(TextBeforeBracket(files[2]), AddOnDir() + "Tessel.chm");
    for (const std::string& entry : files) {
        int stamp = 0;
        EXPECT_TRUE(TryStrToInt(BracketText(entry), stamp) && stamp > 0) << entry;
    }

    // A second installation into the same folder (found through the "dll" value) merges.
    ASSERT_TRUE(wintest::WriteBytes(dist_ + "tessel\\extra.txt", "extra"));
    Script("TITLE=Tessel\r\nCOPYFILE=extra.txt\r\nCOPYFILE=voRuzedi.exe\r\n#\r\n");
    {
        TesselSetup setup(bundle_, state_);
        EXPECT_EQ(setup.InstallAddOn(), AddOnResult::Succeeded);
    }
    std::vector<std::string> merged = files;
    // The new record's stamp can't be known beforehand, so the record is taken from the registry
    // and its path is checked afterwards. The comparison in between shows that the three older
    // records kept their order and stamps.
    merged.push_back(Recorded(first, "File").back());
    EXPECT_EQ(Recorded(first, "File"), merged);
    EXPECT_EQ(TextBeforeBracket(merged.back()), AddOnDir() + "extra.txt");

    // Another folder is another installation, numbered 2.
    const std::string otherDir = scratch_.Path() + "\\Other\\Tessel\\";
    // The folder of the DLL named here becomes the target, so changing the value moves the next
    // installation elsewhere.
    WriteText(HKEY_CURRENT_USER, "Software\\Marrowind\\Tessel", "dll", otherDir + "tessel.dll");
    Script("TITLE=Tessel 2.4\r\nCOPYFILE=tessel.dll\r\nCOPYFILE=voRuzedi.exe\r\n#\r\n");
    {
        TesselSetup setup(bundle_, state_);
        EXPECT_EQ(setup.InstallAddOn(), AddOnResult::Succeeded);
    }
    const std::string second = Entry(otherDir);
    EXPECT_NE(second, first);
    EXPECT_EQ(ReadText(HKEY_LOCAL_MACHINE, second, "DisplayName"), "Tessel Add-On [2] ");
    // A title ending in a version gives the entry its version; one without leaves it empty.
    EXPECT_EQ(ReadText(HKEY_LOCAL_MACHINE, second, "DisplayVersion"), "2.4");
    // Expects the value to be there and empty; a missing one would read as "<no value>".
    EXPECT_EQ(ReadText(HKEY_LOCAL_MACHINE, first, "DisplayVersion"), "");
    EXPECT_TRUE(IsFile(otherDir + "tessel.dll"));

    // The remover takes the first installation away and leaves the second.
    const voruzedi::Outcome outcome = voruzedi::RemoveAddOn(bundle_, KeyNameFor("Tessel Add-On", AddOnDir()));
    EXPECT_EQ(outcome.exitCode, voruzedi::kRemoved);
    // The DLL, the link, the help file and extra.txt, which the second run merged in. The two
    // folders are the add-on's own and the one for its links.
    EXPECT_EQ(outcome.filesDeleted, 4);
    EXPECT_EQ(outcome.foldersRemoved, 2);
    EXPECT_FALSE(IsFolder(AddOnDir()));
    EXPECT_FALSE(IsFolder(programs_ + "\\Tessel"));
    EXPECT_TRUE(IsFolder(programFiles_ + "\\Marrowind"));  // not recorded: stays
    EXPECT_FALSE(KeyExists(HKEY_LOCAL_MACHINE, first));
    EXPECT_TRUE(KeyExists(HKEY_LOCAL_MACHINE, second));
    EXPECT_TRUE(IsFile(otherDir + "tessel.dll"));
}

TEST_F(AddonWinTest, CancelAtPluginKeepsTheRecordOfEarlierCopies) {
    Script("COPYFILE=tessel.dll\r\nPLUGIN=Tessel\r\nCOPYFILE=*.chm\r\n#\r\n");
    // Has to be queued, since the default answer would let the script go on.
    ui_.answers = {MessageAnswer::Cancel};
    TesselSetup setup(bundle_, state_);
    EXPECT_EQ(setup.InstallAddOn(), AddOnResult::EndProgram);
    EXPECT_TRUE(finish_.empty());
    EXPECT_FALSE(IsFile(AddOnDir() + "Tessel.chm"));
    const std::vector<std::string> files = Recorded(Entry(AddOnDir()), "File");
    // The DLL was copied before the box appeared. Its record must survive the cancelled run, or no
    // remover could find the file later.
    ASSERT_EQ(files.size(), 1u);
    EXPECT_EQ(TextBeforeBracket(files[0]), AddOnDir() + "tessel.dll");
}

TEST_F(AddonWinTest, ARemoverKeepsFoldersThatHoldOtherFilesAndEntriesWithLockedFiles) {
    Script("COPYFILE=tessel.dll\r\nCOPYFILE=voRuzedi.exe\r\n#\r\n");
    {
        TesselSetup setup(bundle_, state_);
        ASSERT_EQ(setup.InstallAddOn(), AddOnResult::Succeeded);
    }
    // Written without the final backslash on purpose: it must give the same key name as
    // AddOnDir(), which has one.
    const std::string keyName = KeyNameFor("Tessel Add-On", programFiles_ + "\\Marrowind\\Tessel");
    ASSERT_TRUE(wintest::WriteBytes(AddOnDir() + "mine.txt", "the user's"));
    {
        // Share mode 0 keeps others from opening or deleting the file while the handle is open.
        // The end of the block closes it, so the second removal can succeed.
        pw::UniqueFile held(
            ::CreateFileA((AddOnDir() + "tessel.dll").c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr));
        ASSERT_TRUE(held.Valid());
        EXPECT_EQ(voruzedi::RemoveAddOn(bundle_, keyName).exitCode, voruzedi::kFilesRemain);
        EXPECT_TRUE(KeyExists(HKEY_LOCAL_MACHINE, Entry(AddOnDir())));
    }
    const voruzedi::Outcome outcome = voruzedi::RemoveAddOn(bundle_, keyName);
    EXPECT_EQ(outcome.exitCode, voruzedi::kRemoved);
    EXPECT_FALSE(IsFile(AddOnDir() + "tessel.dll"));
    // The folder is not empty because of this file, so it stays while the entry goes; a further
    // call then finds no entry.
    EXPECT_TRUE(IsFile(AddOnDir() + "mine.txt"));
    EXPECT_FALSE(KeyExists(HKEY_LOCAL_MACHINE, Entry(AddOnDir())));
    EXPECT_EQ(voruzedi::RemoveAddOn(bundle_, keyName).exitCode, voruzedi::kNoEntry);
}

TEST_F(AddonWinTest, SaveListsRewritesInPlaceOnTheRealRegistry) {
    const std::string setupKey = Entry(AddOnDir()) + "\\Setup";
    // Four records of one path that differ in their brackets. Reading must reduce them to one, and
    // the last, [File4], wins.
    for (const char* value : {"File1", "File2", "File3", "File4"})
        WriteText(HKEY_LOCAL_MACHINE, setupKey, value, std::string("C:\\same.txt [") + value + "]");
    WriteText(HKEY_LOCAL_MACHINE, setupKey, "Other", "kept");
    {
        TInstaller installer(bundle_, "Tessel Add-On", AddOnDir());
        ASSERT_EQ(installer.Files().Count(), 1);
        installer.RecordFile(dist_ + "tessel\\tessel.dll");
        ASSERT_TRUE(installer.SaveLists());
    }
    const std::vector<std::string> files = Recorded(Entry(AddOnDir()), "File");
    // The lists shrank from four values to two: File1 and File2 are written anew and the leftover
    // numbers must go, while "Other", which is no numbered value, stays.
    ASSERT_EQ(files.size(), 2u);
    EXPECT_EQ(files[0], "C:\\same.txt [File4]");
    EXPECT_EQ(TextBeforeBracket(files[1]), dist_ + "tessel\\tessel.dll");
    EXPECT_EQ(ReadText(HKEY_LOCAL_MACHINE, setupKey, "File3"), "<no value>");
    EXPECT_EQ(ReadText(HKEY_LOCAL_MACHINE, setupKey, "Other"), "kept");
}

// Sets a file's last write to 2020-01-01, far from any stamp this run made.
bool MakeOld(const std::string& path) {
    // The right to write attributes is enough for SetFileTime; the contents are not touched.
    pw::UniqueFile file(::CreateFileA(path.c_str(), FILE_WRITE_ATTRIBUTES, 0, nullptr, OPEN_EXISTING, 0, nullptr));
    SYSTEMTIME time{};
    time.wYear = 2020;
    time.wMonth = 1;
    time.wDay = 1;
    time.wHour = 12;
    FILETIME local{};
    // SYSTEMTIME is filled in as local time, but SetFileTime expects UTC, hence the conversion in
    // between. Any step that fails ends the chain and gives false.
    FILETIME utc{};
    return file && ::SystemTimeToFileTime(&time, &local) && ::LocalFileTimeToFileTime(&local, &utc) &&
           ::SetFileTime(file.Get(), nullptr, nullptr, &utc);
}

TEST_F(AddonWinTest, TheRemoverRecyclesWhatChangedAndNeverTouchesAFileOutside) {
    wintest::WineTrash trash;
    ASSERT_TRUE(trash.Usable());
    Script("COPYFILE=tessel.dll\r\nCOPYFILE=*.chm\r\nCOPYFILE=voRuzedi.exe\r\n#\r\n");
    {
        TesselSetup setup(bundle_, state_);
        ASSERT_EQ(setup.InstallAddOn(), AddOnResult::Succeeded);
    }
    // The user replaced the DLL since; a record names a file of someone else.
    ASSERT_TRUE(wintest::WriteBytes(AddOnDir() + "tessel.dll", "the user's own build"));
    // The file was rewritten moments after its installation, so its new stamp could be close to
    // the recorded one. The old date makes the change certain to show.
    ASSERT_TRUE(MakeOld(AddOnDir() + "tessel.dll"));
    // The user's own file keeps the folder (and so the trash's record of where the DLL came from).
    ASSERT_TRUE(wintest::WriteBytes(AddOnDir() + "mine.txt", "the user's"));
    const std::string outside = scratch_.Path() + "\\outside.txt";
    ASSERT_TRUE(wintest::WriteBytes(outside, "not the add-on's"));
    // The record carries the file's true stamp, so a changed file can't be the reason for leaving
    // it; what remains is that it lies outside the add-on's folders. Number 9 also leaves a gap
    // after the earlier records.
    WriteText(HKEY_LOCAL_MACHINE, Entry(AddOnDir()) + "\\Setup", "File9",
              outside + " [" + std::to_string(FileStamp(real_.Files(), outside)) + "]");

    const voruzedi::Outcome outcome = voruzedi::RemoveAddOn(bundle_, KeyNameFor("Tessel Add-On", AddOnDir()));
    // A record that points outside doesn't hold the entry back: the file is counted and left, and
    // the removal still succeeds.
    EXPECT_EQ(outcome.exitCode, voruzedi::kRemoved);
    EXPECT_EQ(outcome.filesRecycled, 1);
    EXPECT_EQ(outcome.filesDeleted, 1);
    EXPECT_EQ(outcome.filesOutside, 1);
    EXPECT_FALSE(IsFile(AddOnDir() + "tessel.dll"));
    EXPECT_TRUE(trash.Holds(AddOnDir(), "tessel.dll"));
    EXPECT_FALSE(trash.Holds(AddOnDir(), "Tessel.chm"));  // unchanged: deleted, not recycled
    EXPECT_FALSE(IsFile(AddOnDir() + "Tessel.chm"));
    EXPECT_TRUE(IsFile(outside));
    EXPECT_TRUE(IsFile(AddOnDir() + "mine.txt"));
    EXPECT_FALSE(KeyExists(HKEY_LOCAL_MACHINE, Entry(AddOnDir())));
    trash.Purge(scratch_.Path());
}

// Run by CTest with XDG_DATA_HOME naming a file: Wine can make no trash folder
// then, and its shell, asked to recycle, deletes for good and reports success.
TEST_F(AddonWinTest, TheRemoverLeavesAChangedFileThatNoBinTakes) {
    char noTrash[8] = {};
    // Zero means the variable is not set. A value too long for the buffer returns the size needed,
    // which is not zero, so it counts as set too.
    if (::GetEnvironmentVariableA("ORVIK_NO_TRASH", noTrash, sizeof noTrash) == 0)
        GTEST_SKIP() << "needs a home where no trash folder can be made (set by CTest for this run)";
    Script("COPYFILE=tessel.dll\r\nCOPYFILE=*.chm\r\nCOPYFILE=voRuzedi.exe\r\n#\r\n");
    {
        TesselSetup setup(bundle_, state_);
        ASSERT_EQ(setup.InstallAddOn(), AddOnResult::Succeeded);
    }
    ASSERT_TRUE(wintest::WriteBytes(AddOnDir() + "tessel.dll", "the user's own build"));
    ASSERT_TRUE(MakeOld(AddOnDir() + "tessel.dll"));

    const voruzedi::Outcome outcome = voruzedi::RemoveAddOn(bundle_, KeyNameFor("Tessel Add-On", AddOnDir()));
    // The changed DLL stays where it is, bytes and all, and keeps the entry for another try.
    EXPECT_EQ(outcome.exitCode, voruzedi::kFilesRemain);
    EXPECT_EQ(outcome.filesRecycled, 0);
    EXPECT_EQ(outcome.filesLeft, 1);
    // A file that can't be recycled doesn't stop the rest of the removal.
    EXPECT_EQ(outcome.filesDeleted, 1);  // the unchanged help file
    std::string bytes;
    EXPECT_EQ(real_.Files().ReadFile(AddOnDir() + "tessel.dll", bytes), platform::kErrorSuccess);
    EXPECT_EQ(bytes, "the user's own build");
    EXPECT_FALSE(IsFile(AddOnDir() + "Tessel.chm"));
    EXPECT_TRUE(KeyExists(HKEY_LOCAL_MACHINE, Entry(AddOnDir())));
}

TEST_F(AddonWinTest, TheRemoverLeavesEntriesNotOfTheAddOnsForm) {
    const std::string other = kUninstall + "\\Other Product";
    const std::string victim = scratch_.Path() + "\\victim.txt";
    ASSERT_TRUE(wintest::WriteBytes(victim, "someone else's"));
    // Folder, record and stamp all fit the victim file, so nothing but the form of the key's name
    // can keep the remover from deleting it.
    WriteText(HKEY_LOCAL_MACHINE, other, "InstallLocation", scratch_.Path());
    WriteText(HKEY_LOCAL_MACHINE, other + "\\Setup", "Dir1", scratch_.Path());
    WriteText(HKEY_LOCAL_MACHINE, other + "\\Setup", "File1",
              victim + " [" + std::to_string(FileStamp(real_.Files(), victim)) + "]");
    EXPECT_EQ(voruzedi::RemoveAddOn(bundle_, "Other Product").exitCode, voruzedi::kNotAddOn);
    EXPECT_TRUE(IsFile(victim));
    EXPECT_TRUE(KeyExists(HKEY_LOCAL_MACHINE, other));
}

TEST_F(AddonWinTest, LinksOnTheRealShellGetTheirExtensionAndStayInTheTesselFolder) {
    // a.lnk.old ends in .old and gets .lnk appended, while Help.LNK already has the extension in
    // another case and stays as it is.
    Script("COPYFILE=tessel.dll\r\nLINKAS=a.lnk.old\r\nLINKAS=Help.LNK\r\n#\r\n");
    {
        TesselSetup setup(bundle_, state_);
        ASSERT_EQ(setup.InstallAddOn(), AddOnResult::Succeeded);
    }
    const std::string extended = programs_ + "\\Tessel\\a.lnk.old.lnk";
    ASSERT_TRUE(IsFile(extended));
    EXPECT_TRUE(SameTextAscii(LinkTarget(extended), AddOnDir() + "tessel.dll")) << LinkTarget(extended);
    EXPECT_FALSE(IsFile(programs_ + "\\Tessel\\a.lnk.old"));
    EXPECT_TRUE(IsFile(programs_ + "\\Tessel\\Help.LNK"));
    EXPECT_FALSE(IsFile(programs_ + "\\Tessel\\Help.LNK.lnk"));

    // A name that climbs out of Programs\Tessel: refused before anything is made.
    finish_.clear();
    // Where the link would land: from Programs\Tessel, two steps up lead to Start Menu, and
    // Startup lies below that.
    const std::string startup = scratch_.Path() + "\\Start Menu\\Startup";
    Script("COPYFILE=Tessel.chm\r\nLINKAS=..\\..\\Startup\\Tessel\r\n#\r\n");
    {
        TesselSetup setup(bundle_, state_);
        EXPECT_EQ(setup.InstallAddOn(), AddOnResult::Failed);
    }
    ASSERT_EQ(finish_.size(), 2u);
    // rfind with position 0 tests whether the text begins this way; the reason after the colon is
    // left open.
    EXPECT_EQ(finish_[0].rfind("Setup.dat line 2 refused: LINKAS=..\\..\\Startup\\Tessel: ", 0), 0u) << finish_[0];
    EXPECT_FALSE(IsFolder(startup));
    EXPECT_FALSE(IsFile(startup + "\\Tessel.lnk"));
    EXPECT_FALSE(IsFile(AddOnDir() + "Tessel.chm"));  // nothing of the script ran
}

TEST(AddonRemoverProgram, ExitCodesWithoutAndWithAnUnknownEntry) {
#ifdef ORVIK_VORUZEDI_EXE
    const std::string exe = BesideThisProgram(ORVIK_VORUZEDI_EXE);
#else
    const std::string exe = BesideThisProgram("voRuzedi.exe");
#endif
    if (!IsFile(exe)) GTEST_SKIP() << "voRuzedi.exe is not built beside the tests";
    // Without an argument the program reports wrong usage. A bracket of eight hexadecimal digits
    // has the add-on's form, so the entry is looked up and not found; the other two names fail on
    // their form alone.
    EXPECT_EQ(RunAndWait("\"" + exe + "\""), voruzedi::kUsage);
    EXPECT_EQ(RunAndWait("\"" + exe + "\" \"Tessel Add-On [00000000]\""), voruzedi::kNoEntry);
    EXPECT_EQ(RunAndWait("\"" + exe + "\" \"Tessel Add-On [no such entry]\""), voruzedi::kNotAddOn);
    EXPECT_EQ(RunAndWait("\"" + exe + "\" \"Some Other Product\""), voruzedi::kNotAddOn);
}

}  // namespace
}  // namespace orvik::addon
