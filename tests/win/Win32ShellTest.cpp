// The Win32 shell and system services: command-line splitting, texts of any
// length, shortcuts, programs, windows and the recycle bin.
#include <gtest/gtest.h>

#include "common/Text.h"
#include "platform/win32/Handles.h"
#include "platform/win32/Win32Platform.h"
#include "platform/win32/Win32Text.h"
#include "win/Sandbox.h"

#include <sddl.h>

#include <vector>

namespace orvik::wintest {
namespace {

namespace pw = platform::win32;

TEST(Win32CommandLine, SplitsAsTheCRuntimeDoes) {
    struct Case {
        const wchar_t* line;
        std::vector<std::string> expected;
    };
    // The C++ escapes hide the real lines. In the last quoting row the line is a\"b "c\\" d\e: a
    // backslash before a quote makes the quote a plain character, two backslashes before a closing
    // quote become one and the quote still closes, and a backslash before another character stays
    // as it is. Empty quotes count as an argument, while blanks alone yield none.
    const Case cases[] = {
        {L"", {}},
        {L"   ", {}},
        {L"Setup.exe", {"Setup.exe"}},
        {L"Setup.exe /REMOVE", {"Setup.exe", "/REMOVE"}},
        {L"\"C:\\Program Files\\Setup.exe\" /Remove", {"C:\\Program Files\\Setup.exe", "/Remove"}},
        {L"Setup.exe  \"two words\"\tthird", {"Setup.exe", "two words", "third"}},
        {L"Setup.exe \"\"", {"Setup.exe", ""}},
        {L"Setup.exe a\\\"b \"c\\\\\" d\\e", {"Setup.exe", "a\"b", "c\\", "d\\e"}},
        {L"Setup.exe \u00C4\u20AC", {"Setup.exe", "\xC4\x80"}},  // converted to the code page (1252)
    };
    for (const Case& c : cases) {
        // Converted to the code page because the trace message is a narrow string.
        SCOPED_TRACE(pw::WideToAnsi(c.line));
        EXPECT_EQ(pw::SplitCommandLine(c.line), c.expected);
    }
}

class Win32ShellTest : public ::testing::Test {
protected:
    platform::Shell& Sh() { return platform_.Get().shell; }
    platform::FileSystem& Fs() { return platform_.Get().files; }

    // GoogleTest builds a new fixture object per test, so no platform object is shared between two
    // tests.
    pw::Win32Platform platform_;
};

// The executable's name is fixed here, so renaming the test program means changing this test too.
// Letter case is ignored, as Windows does for file names.
TEST_F(Win32ShellTest, ProgramPathAndArgumentsAreThoseOfThisProcess) {
    const std::string path = Sh().ProgramPath();
    EXPECT_TRUE(SameTextAscii(ExtractFileName(path), "orvik_win_tests.exe")) << path;
    EXPECT_TRUE(Fs().FileExists(path));
    // Both sides may rest on the same splitter, so this checks where the line comes from and that
    // the program's own name is left out; the splitting rules have their own test above.
    std::vector<std::string> expected = pw::SplitCommandLine(::GetCommandLineW());
    // Erasing the first element of an empty vector is undefined, so the test has to stop here if
    // nothing was split.
    ASSERT_FALSE(expected.empty());
    expected.erase(expected.begin());
    EXPECT_EQ(Sh().Arguments(), expected);
}

TEST_F(Win32ShellTest, EnvironmentValuesOfAnyLengthReadWhole) {
    // Around the first buffer (MAX_PATH), and up to the system's limit.
    for (size_t length : {1u, 258u, 259u, 260u, 261u, 1000u, 32766u}) {
        SCOPED_TRACE(length);
        // Different first and last characters reveal a value that was cut short or shifted, which
        // a run of equal ones could hide. With length 1 both writes hit the same character and the
        // value is "Z". Length 259 plus the final zero just fills MAX_PATH (260); 260 is the first
        // length that does not fit.
        std::string value(length, 'v');
        value.front() = 'A';
        value.back() = 'Z';
        ASSERT_TRUE(::SetEnvironmentVariableA("ORVIK_WIN_LONG", value.c_str()));
        EXPECT_EQ(Sh().GetEnv("ORVIK_WIN_LONG"), value);
    }
    // A null value deletes the variable, so the next line reads one that does not exist; it and an
    // empty name both come back as an empty string.
    ASSERT_TRUE(::SetEnvironmentVariableA("ORVIK_WIN_LONG", nullptr));
    EXPECT_EQ(Sh().GetEnv("ORVIK_WIN_LONG"), "");
    EXPECT_EQ(Sh().GetEnv(""), "");
}

TEST_F(Win32ShellTest, SystemFoldersExistAndMatchTheSystem) {
    char windows[MAX_PATH] = {};
    char system[MAX_PATH] = {};
    ASSERT_GT(::GetWindowsDirectoryA(windows, MAX_PATH), 0u);
    ASSERT_GT(::GetSystemDirectoryA(system, MAX_PATH), 0u);
    // Windows ends these paths with a backslash only for a root folder; the layer is expected to
    // give them without one, hence the trimming of the system's answer.
    EXPECT_EQ(Sh().WindowsDir(), RemoveBackslash(windows));
    EXPECT_EQ(Sh().SystemDir(), RemoveBackslash(system));
    EXPECT_TRUE(Fs().FolderExists(Sh().WindowsDir()));
    EXPECT_TRUE(Fs().FolderExists(Sh().SystemDir()));
}

TEST_F(Win32ShellTest, ErrorTextsHaveNoLineEndAndUnknownCodesNone) {
    for (long code : {2L, 3L, 5L, 32L, 87L, 145L}) {
        SCOPED_TRACE(code);
        const std::string text = Sh().ErrorText(code);
        // Must stop the test on an empty text, since back() below is undefined for an empty
        // string.
        ASSERT_FALSE(text.empty());
        // Windows' own message texts normally end in a line break, which has to be gone together
        // with any blank before it.
        EXPECT_EQ(text.find_first_of("\r\n"), std::string::npos);
        EXPECT_NE(text.back(), ' ');
    }
    EXPECT_EQ(Sh().ErrorText(0x2FFFFFF0L), "");
}

TEST_F(Win32ShellTest, CodePageConversionKeepsEveryCharacter) {
    // The explicit length keeps the embedded zero; without it the string would end after "a".
    // Under code page 1252 the byte C4 keeps its value as U+00C4, but 80 becomes U+20AC, so merely
    // widening the bytes would fail here.
    const std::string ansi("a\0\xC4\x80\xFF", 5);
    const std::wstring wide = Sh().ToWide(ansi);
    EXPECT_EQ(wide, std::wstring(L"a\0\u00C4\u20AC\u00FF", 5));
    EXPECT_EQ(Sh().ToAnsi(wide), ansi);
    EXPECT_EQ(Sh().ToWide(""), L"");
    EXPECT_EQ(Sh().ToAnsi(L""), "");
    // A character outside the code page becomes the default character.
    EXPECT_EQ(Sh().ToAnsi(L"\u4E2D"), "?");
}

TEST_F(Win32ShellTest, ShortcutCarriesEveryField) {
    ScratchFolder scratch("OrvikShortcut");
    platform::ShortcutSpec spec;
    spec.linkPath = scratch.Path() + "\\Orvik Tool.lnk";
    spec.target = Sh().SystemDir() + "\\notepad.exe";
    spec.arguments = "\"C:\\some file.txt\"";
    spec.workingDir = scratch.Path();
    spec.description = "Opens the read-me";
    ASSERT_TRUE(Sh().CreateShortcut(spec));
    ASSERT_TRUE(Fs().FileExists(spec.linkPath));

    // COM has to be ready on this thread before CoCreateInstance and stay so while the interface
    // pointers live. Declared first, this object is destroyed last, after file and link.
    pw::ComScope com;
    pw::ComPtr<IShellLinkA> link;
    ASSERT_TRUE(
        SUCCEEDED(::CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkA, link.Receive())));
    pw::ComPtr<IPersistFile> file;
    ASSERT_TRUE(SUCCEEDED(link->QueryInterface(IID_IPersistFile, file.Receive())));
    // IPersistFile takes a UTF-16 path even when the link itself is used through its ANSI
    // interface.
    ASSERT_TRUE(SUCCEEDED(file->Load(pw::AnsiToWide(spec.linkPath).c_str(), STGM_READ)));
    char text[1024] = {};
    ASSERT_TRUE(SUCCEEDED(link->GetPath(text, sizeof text, nullptr, 0)));
    EXPECT_TRUE(SameTextAscii(text, spec.target)) << text;
    ASSERT_TRUE(SUCCEEDED(link->GetArguments(text, sizeof text)));
    EXPECT_EQ(std::string(text), spec.arguments);
    ASSERT_TRUE(SUCCEEDED(link->GetWorkingDirectory(text, sizeof text)));
    EXPECT_TRUE(SameTextAscii(text, spec.workingDir)) << text;
    ASSERT_TRUE(SUCCEEDED(link->GetDescription(text, sizeof text)));
    EXPECT_EQ(std::string(text), spec.description);
    int show = -1;
    ASSERT_TRUE(SUCCEEDED(link->GetShowCmd(&show)));
    EXPECT_EQ(show, SW_SHOWNORMAL);

    // Nothing creates the folder "Missing", so the link cannot be saved there and the failure has
    // to reach the caller as false.
    spec.linkPath = scratch.Path() + "\\Missing\\Orvik Tool.lnk";
    EXPECT_FALSE(Sh().CreateShortcut(spec));
}

TEST_F(Win32ShellTest, StartProgramReportsWhetherItStarted) {
    // The path is quoted to keep it one word of the command line; cmd.exe then exits at once and
    // leaves nothing running.
    EXPECT_TRUE(Sh().StartProgram("\"" + Sh().SystemDir() + "\\cmd.exe\" /c exit 0"));
    EXPECT_FALSE(Sh().StartProgram("C:\\Orvik\\no such program.exe"));
    EXPECT_FALSE(Sh().StartProgram(""));
}

TEST_F(Win32ShellTest, FindsTopLevelWindowsByExactTitle) {
    // The process id keeps two test runs on one desktop from finding each other's window.
    const std::string title = "Orvik probe window " + std::to_string(::GetCurrentProcessId());
    // A null parent makes this a top-level window, and without WS_VISIBLE it stays hidden, so the
    // search must find hidden windows as well. "STATIC" is a system class and needs no
    // registration.
    HWND window = ::CreateWindowExA(0, "STATIC", title.c_str(), WS_OVERLAPPED, 0, 0, 10, 10, nullptr, nullptr,
                                    ::GetModuleHandleA(nullptr), nullptr);
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(Sh().FindTopWindow(title));
    // One added blank must prevent the match, which rules out a search by prefix or by trimmed
    // title.
    EXPECT_FALSE(Sh().FindTopWindow(title + " "));
    ::DestroyWindow(window);
    EXPECT_FALSE(Sh().FindTopWindow(title));
}

TEST_F(Win32ShellTest, RecycledFileGoesToTheBinEvenFromARelativePath) {
    ScratchFolder scratch("OrvikRecycle");
    WineTrash trash;
    if (!trash.Usable()) GTEST_SKIP() << "the bin is only inspected under Wine";
    ASSERT_TRUE(WriteBytes(scratch.Path() + "\\relative.txt", "bin"));
    char previous[MAX_PATH] = {};
    ::GetCurrentDirectoryA(MAX_PATH, previous);
    ASSERT_TRUE(::SetCurrentDirectoryA(scratch.Path().c_str()));
    // The result is kept rather than checked at once, so the former current directory is back
    // before the checks that follow.
    const bool recycled = Sh().RecycleFile("relative.txt");
    ::SetCurrentDirectoryA(previous);
    EXPECT_TRUE(recycled);
    EXPECT_FALSE(Fs().FileExists(scratch.Path() + "\\relative.txt"));
    // A file deleted outright would pass the check above as well; finding it in the bin is what
    // tells the two apart.
    EXPECT_TRUE(trash.Holds(scratch.Path(), "relative.txt"));
    trash.Purge(scratch.Path());
    EXPECT_FALSE(trash.Holds(scratch.Path(), "relative.txt"));
    EXPECT_FALSE(Sh().RecycleFile(""));
}

TEST_F(Win32ShellTest, AChangedSourceDeepInATreeStillGoesToTheBin) {
    ScratchFolder scratch("OrvikRecycleDeep");
    WineTrash trash;
    if (!trash.Usable()) GTEST_SKIP() << "the bin is only inspected under Wine";
    // Folders of 50 characters down to a path of well over MAX_PATH.
    std::string folder = scratch.Path();
    std::vector<std::string> folders;
    // A round adds 51 characters: a backslash, 49 times "d" and one digit. From a scratch path of
    // 40 characters, five rounds give 295 and the sixth 346, well past MAX_PATH, while a single
    // name stays at 50.
    while (folder.size() < 300) {
        folder += "\\" + std::string(49, 'd') + std::to_string(folders.size() % 10);
        ASSERT_EQ(Fs().CreateFolder(folder), platform::kErrorSuccess) << folder.size();
        folders.push_back(folder);
    }
    const std::string file = folder + "\\Changed.pas";
    ASSERT_EQ(Fs().WriteFile(file, "unit Changed;"), platform::kErrorSuccess);
    EXPECT_TRUE(Sh().RecycleFile(file)) << file.size() << " characters";
    EXPECT_FALSE(Fs().FileExists(file));
    EXPECT_TRUE(trash.Holds(folder, "Changed.pas"));
    trash.Purge(folder);
    // Deepest first, so that a folder is already empty when its turn comes.
    for (auto it = folders.rbegin(); it != folders.rend(); ++it) Fs().RemoveFolder(*it);
}

// The user's SID as its text, asked of the token here on its own.
std::wstring ThisUsersSid() {
    pw::UniqueKernelHandle token;
    if (!::OpenProcessToken(::GetCurrentProcess(), TOKEN_QUERY, token.Receive())) return {};
    DWORD size = 0;
    ::GetTokenInformation(token.Get(), TokenUser, nullptr, 0, &size);
    // Sized by the call above, which fails for lack of a buffer but reports the bytes needed.
    // Pointers as elements give TOKEN_USER its alignment, and the extra one covers the rounding:
    // 44 bytes with 8-byte pointers make 5 + 1 elements, or 48 bytes.
    std::vector<void*> buffer(size / sizeof(void*) + 1);
    LPWSTR text = nullptr;
    if (!::GetTokenInformation(token.Get(), TokenUser, buffer.data(), size, &size) ||
        !::ConvertSidToStringSidW(static_cast<TOKEN_USER*>(static_cast<void*>(buffer.data()))->User.Sid, &text))
        return {};
    // ConvertSidToStringSidW allocates the text with LocalAlloc, and the caller must free it. The
    // returned wstring is copied from it before this owner is destroyed.
    const pw::UniqueLocalMemory owned(text);
    return text;
}

// One run per Windows user, not per session: the user's other sessions see
// the claim under the global name that carries the user's SID, and a mutex of
// the bare name in this session's own namespace is no claim of this user.
TEST_F(Win32ShellTest, AClaimIsTheUsersInEverySessionOfTheirs) {
    const std::wstring sid = ThisUsersSid();
    ASSERT_FALSE(sid.empty());
    const std::string name = "OrvikShellTest.Claim";
    // Has to match the name the layer builds: the global prefix, the claim's name, a dot and the
    // SID. If either side changes alone, the checks below fail.
    const std::wstring global = L"Global\\OrvikShellTest.Claim." + sid;
    {
        // Created without initial ownership, so the claim must be refused because the name exists,
        // not because someone holds the mutex. Closing this last handle at the block's end removes
        // the name again, which lets the later claim succeed.
        const pw::UniqueKernelHandle otherSession(::CreateMutexW(nullptr, FALSE, global.c_str()));
        ASSERT_TRUE(otherSession);
        EXPECT_EQ(Sh().ClaimForUser(name), nullptr) << "held in another session of the same user";
    }
    const pw::UniqueKernelHandle sessionOwn(::CreateMutexW(nullptr, FALSE, L"Local\\OrvikShellTest.Claim"));
    ASSERT_TRUE(sessionOwn);
    // Kept in a variable because the claim has to be alive when the global name is looked up
    // below.
    const auto claim = Sh().ClaimForUser(name);
    EXPECT_NE(claim, nullptr) << "a session's own name is not the user's claim";
    // Another session looks for it under the global name.
    EXPECT_TRUE(pw::UniqueKernelHandle(::OpenMutexW(SYNCHRONIZE, FALSE, global.c_str())));
}

}  // namespace
}  // namespace orvik::wintest
