// Walks Setup.exe through the licence, the main page, the copy under way and
// the finish page for scripts/screenshot.sh. At each page it creates <signals>\<page>.ready and
// waits for <signals>\<page>.done, which the script writes once it has taken
// the screenshot (xwd runs on the X side, outside Wine).
// Usage: screenshot-driver.exe <Setup.exe> <signals folder>
#include <windows.h>

#include <commctrl.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <thread>

#include "app/ControlIds.h"

namespace {

namespace ids = orvik::app::ids;

DWORD g_process = 0;

struct Search {
    const wchar_t* title;
    const wchar_t* className;
    HWND found;
};

BOOL CALLBACK Match(HWND window, LPARAM data) {
    auto* search = reinterpret_cast<Search*>(data);
    DWORD owner = 0;
    ::GetWindowThreadProcessId(window, &owner);
    if (owner != g_process || !::IsWindowVisible(window)) return TRUE;
    wchar_t text[256] = {};
    wchar_t name[256] = {};
    ::GetWindowTextW(window, text, 256);
    ::GetClassNameW(window, name, 256);
    if ((search->title == nullptr || lstrcmpW(text, search->title) == 0) &&
        (search->className == nullptr || lstrcmpW(name, search->className) == 0)) {
        search->found = window;
        return FALSE;
    }
    return TRUE;
}

HWND WaitForWindow(const wchar_t* title, const wchar_t* className, int seconds = 60) {
    for (int poll = 0; poll < seconds * 10; ++poll) {
        Search search{title, className, nullptr};
        ::EnumWindows(Match, reinterpret_cast<LPARAM>(&search));
        if (search.found != nullptr) return search.found;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return nullptr;
}

bool Exists(const std::wstring& path) { return ::GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

std::wstring TextOf(HWND window) {
    wchar_t text[512] = {};
    DWORD_PTR copied = 0;
    // Bounded: a window that does not answer gives no text rather than a hung driver.
    ::SendMessageTimeoutW(window, WM_GETTEXT, 512, reinterpret_cast<LPARAM>(text), SMTO_ABORTIFHUNG, 2000, &copied);
    return text;
}

// Waits until the copy has filled about a fifth of the bar; false when it never got there.
bool WaitForCopyUnderWay(HWND window) {
    HWND status = ::GetDlgItem(window, ids::kStatusBar);
    HWND bar = ::GetDlgItem(window, ids::kProgressBar);
    for (int poll = 0; poll < 1200; ++poll) {
        if (TextOf(status).rfind(L"Copying files... ", 0) == 0 && ::IsWindowVisible(bar) &&
            ::SendMessageW(bar, PBM_GETPOS, 0, 0) >= 200)
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
}

// Lets the page paint, signals it, and waits for the script's screenshot.
bool Capture(const std::wstring& signals, const wchar_t* page) {
    std::this_thread::sleep_for(std::chrono::milliseconds(800));
    const std::wstring ready = signals + L"\\" + page + L".ready";
    HANDLE file = ::CreateFileW(ready.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    ::CloseHandle(file);
    for (int poll = 0; poll < 600; ++poll) {
        if (Exists(signals + L"\\" + page + L".done")) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return false;
}

int Fail(const char* what) {
    std::fprintf(stderr, "screenshot-driver: %s\n", what);
    return 1;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc != 3) return Fail("usage: screenshot-driver <Setup.exe> <signals folder>");
    const std::wstring setup = argv[1];
    const std::wstring signals = argv[2];
    std::wstring folder = setup.substr(0, setup.find_last_of(L'\\'));
    std::wstring line = L"\"" + setup + L"\"";
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION info{};
    if (!::CreateProcessW(setup.c_str(), line.data(), nullptr, nullptr, FALSE, 0, nullptr, folder.c_str(), &startup,
                          &info)) {
        return Fail("Setup.exe did not start");
    }
    ::CloseHandle(info.hThread);
    g_process = info.dwProcessId;

    HWND licence = WaitForWindow(L"License Agreement", L"#32770");
    if (licence == nullptr) return Fail("no licence dialog");
    if (!Capture(signals, L"licence")) return Fail("no licence screenshot");
    ::PostMessageW(::GetDlgItem(licence, IDOK), BM_CLICK, 0, 0);

    HWND window = WaitForWindow(nullptr, ids::kMainWindowClass);
    if (window == nullptr) return Fail("no main window");
    if (!Capture(signals, L"main")) return Fail("no main page screenshot");

    ::PostMessageW(::GetDlgItem(window, ids::kInstall), BM_CLICK, 0, 0);
    if (!WaitForCopyUnderWay(window)) return Fail("no progress shown during the copy");
    if (!Capture(signals, L"progress")) return Fail("no progress screenshot");
    HWND finish = ::GetDlgItem(window, ids::kFinishLabel);
    for (int poll = 0; poll < 1200 && !::IsWindowVisible(finish); ++poll) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    if (!::IsWindowVisible(finish)) return Fail("no finish page");
    // The add-on offer, when the distribution ships one, is declined.
    if (HWND offer = WaitForWindow(L"Setup", L"#32770", 3)) {
        ::PostMessageW(offer, WM_COMMAND, MAKEWPARAM(IDNO, BN_CLICKED),
                       reinterpret_cast<LPARAM>(::GetDlgItem(offer, IDNO)));
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
    }
    if (!Capture(signals, L"finish")) return Fail("no finish page screenshot");
    ::PostMessageW(::GetDlgItem(window, ids::kClose), BM_CLICK, 0, 0);

    ::WaitForSingleObject(info.hProcess, 30000);
    DWORD code = 0;
    ::GetExitCodeProcess(info.hProcess, &code);
    ::CloseHandle(info.hProcess);
    std::printf("Setup.exe ended with exit code %lu\n", static_cast<unsigned long>(code));
    return 0;
}
