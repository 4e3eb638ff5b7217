// Setup.exe as a program: starts, ends cleanly, says why when it has no
// configuration, and carries its manifest and version information. The
// window itself is driven in SetupWindowTest.
#include <gtest/gtest.h>

#include <span>

#include "SetupResources.h"
#include "common/Text.h"
#include "imaging/Bmp.h"
#include "platform/win32/Handles.h"
#include "platform/win32/Win32Platform.h"
#include "setup/SetupVersion.h"

#ifndef ORVIK_SETUP_EXE
#define ORVIK_SETUP_EXE "Setup.exe"
#endif

namespace orvik::wintest {
namespace {

namespace pw = platform::win32;

std::string SetupPath() {
    pw::Win32Shell shell;
    return ExtractFilePath(shell.ProgramPath()) + ORVIK_SETUP_EXE;
}

struct Started {
    pw::UniqueKernelHandle process;
    DWORD id = 0;
};

Started Start(const std::string& arguments) {
    std::string line = "\"" + SetupPath() + "\" " + arguments;
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION info{};
    Started started;
    if (::CreateProcessA(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &info)) {
        started.process.Reset(info.hProcess);
        started.id = info.dwProcessId;
        ::CloseHandle(info.hThread);
    }
    return started;
}

// Exit code of the process, or -1 when it did not end within a minute.
long ExitCode(const Started& started) {
    if (::WaitForSingleObject(started.process.Get(), 60000) != WAIT_OBJECT_0) {
        ::TerminateProcess(started.process.Get(), 99);
        return -1;
    }
    DWORD code = 0;
    ::GetExitCodeProcess(started.process.Get(), &code);
    return static_cast<long>(code);
}

// A visible message box (dialog class) of the process with this caption.
HWND MessageBoxOf(DWORD processId, const char* caption) {
    HWND window = nullptr;
    while ((window = ::FindWindowExA(nullptr, window, "#32770", caption)) != nullptr) {
        DWORD owner = 0;
        ::GetWindowThreadProcessId(window, &owner);
        if (owner == processId && ::IsWindowVisible(window)) return window;
    }
    return nullptr;
}

BOOL CALLBACK AppendChildText(HWND child, LPARAM text) {
    char buffer[1024] = {};
    ::GetWindowTextA(child, buffer, sizeof buffer);
    *reinterpret_cast<std::string*>(text) += std::string(buffer) + "\n";
    return TRUE;
}

TEST(SetupExe, SmokeSwitchShowsTheWindowAndEndsWithExitCodeZero) {
    for (const char* argument : {"/SMOKE", "/smoke"}) {
        SCOPED_TRACE(argument);
        Started setup = Start(argument);
        ASSERT_TRUE(setup.process) << SetupPath();
        EXPECT_EQ(ExitCode(setup), 0);
    }
}

// Beside the test program there is no Setup.ini: the program says which file it
// could not load, and ends with exit code 2 instead of showing a window with no IDE.
TEST(SetupExe, WithoutConfigurationSaysWhyAndEndsWithExitCode2) {
    Started setup = Start("");
    ASSERT_TRUE(setup.process);
    HWND box = nullptr;
    for (int poll = 0; poll < 600 && box == nullptr; ++poll) {
        box = MessageBoxOf(setup.id, "Setup");
        if (box == nullptr) ::Sleep(50);
    }
    ASSERT_NE(box, nullptr) << "no error box";
    std::string text;
    ::EnumChildWindows(box, AppendChildText, reinterpret_cast<LPARAM>(&text));
    const std::string ini = SetupPath().substr(0, SetupPath().size() - 4) + ".ini";
    EXPECT_NE(UpperAscii(text).find(UpperAscii(ini)), std::string::npos) << text;
    ::PostMessageA(box, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), reinterpret_cast<LPARAM>(::GetDlgItem(box, IDOK)));
    EXPECT_EQ(ExitCode(setup), 2);
}

// Text of a resource, as it is stored.
// The bytes of one resource of a program file, or empty.
std::string ResourceOf(const std::string& path, int id, int type) {
    HMODULE module = ::LoadLibraryExA(path.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
    if (module == nullptr) return {};
    std::string bytes;
    if (HRSRC found = ::FindResourceA(module, MAKEINTRESOURCEA(id), MAKEINTRESOURCEA(type))) {
        if (HGLOBAL loaded = ::LoadResource(module, found)) {
            bytes.assign(static_cast<const char*>(::LockResource(loaded)), ::SizeofResource(module, found));
        }
    }
    ::FreeLibrary(module);
    return bytes;
}

std::string ManifestOf(const std::string& path) { return ResourceOf(path, 1, 24); }  // RT_MANIFEST

std::string VersionString(const std::vector<char>& block, const char* name) {
    char* value = nullptr;
    UINT length = 0;
    const std::string query = std::string("\\StringFileInfo\\040904E4\\") + name;
    if (!::VerQueryValueA(block.data(), query.c_str(), reinterpret_cast<void**>(&value), &length) || length == 0) {
        return {};
    }
    return std::string(value, ::strnlen(value, length));
}

TEST(SetupExe, CarriesManifestAndVersionInformation) {
    const std::string path = SetupPath();
    const std::string manifest = ManifestOf(path);
    ASSERT_FALSE(manifest.empty());
    for (const char* part : {"level=\"highestAvailable\"", "uiAccess=\"false\"", "Microsoft.Windows.Common-Controls",
                             "version=\"6.0.0.0\"", "PerMonitorV2", "<dpiAware",
                             "{e2011457-1546-43c5-a5fe-008deee3d3f0}", "{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}"}) {
        EXPECT_NE(manifest.find(part), std::string::npos) << part;
    }

    DWORD handle = 0;
    const DWORD size = ::GetFileVersionInfoSizeA(path.c_str(), &handle);
    ASSERT_GT(size, 0u);
    std::vector<char> block(size);
    ASSERT_TRUE(::GetFileVersionInfoA(path.c_str(), 0, size, block.data()));
    EXPECT_EQ(VersionString(block, "CompanyName"), "Marrowind");
    EXPECT_EQ(VersionString(block, "ProductName"), "Orvik Setup");
    EXPECT_EQ(VersionString(block, "FileDescription"), "Orvik Setup");
    // The version the run's log names.
    EXPECT_EQ(VersionString(block, "FileVersion"), kSetupVersion);
    VS_FIXEDFILEINFO* fixed = nullptr;
    UINT length = 0;
    ASSERT_TRUE(::VerQueryValueA(block.data(), "\\", reinterpret_cast<void**>(&fixed), &length));
    EXPECT_EQ(fixed->dwFileVersionMS, 0x00010000u);
    EXPECT_EQ(fixed->dwFileVersionLS, 0u);
}

// The side image ships inside the program as a bitmap resource the window's
// reader takes: 92 x 362 pixels, not a blank.
TEST(SetupExe, CarriesItsSideImage) {
    const std::string bytes = ResourceOf(SetupPath(), IDB_SIDE_IMAGE, 2);  // RT_BITMAP
    ASSERT_FALSE(bytes.empty());
    const imaging::TBmpReadResult read = imaging::ReadPackedDib(
        std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
    ASSERT_TRUE(read.Ok);
    EXPECT_EQ(read.Bitmap.Width(), 92);
    EXPECT_EQ(read.Bitmap.Height(), 362);
    const std::uint8_t* first = read.Bitmap.ScanLine(0);
    const std::uint8_t* middle = read.Bitmap.ScanLine(181);
    EXPECT_NE(std::string(first, first + 3 * 92), std::string(middle, middle + 3 * 92)) << "a picture, not one colour";
}

}  // namespace
}  // namespace orvik::wintest
