/*
 * Starts another program and works its windows through Win32 messages. A SetupProcess owns the
 * process handle and id; WaitForWindow polls VisibleWindows, which keeps the top-level windows of
 * that id, and the free functions act on the handles it returns. Reading or setting a text or
 * check state sends a message and waits up to five seconds for the reply. Clicks, answers and keys
 * are posted and return at once, so a caller has to wait for their effect, for example with
 * WaitUntil. RunCaptured stands apart: it runs a program on a pipe and collects its output and
 * exit code.
 */
#include "win/SetupDriver.h"

#include <chrono>
#include <thread>

#include "platform/win32/Win32Text.h"

namespace orvik::wintest {
namespace {

namespace pw = platform::win32;

struct WindowSearch {
    DWORD processId = 0;
    std::vector<HWND> found;
};

BOOL CALLBACK CollectWindow(HWND window, LPARAM data) {
    auto* search = reinterpret_cast<WindowSearch*>(data);
    DWORD owner = 0;
    ::GetWindowThreadProcessId(window, &owner);
    if (owner == search->processId && ::IsWindowVisible(window)) search->found.push_back(window);
    // TRUE keeps the enumeration going, so all windows of the process are collected and not just
    // the first.
    return TRUE;
}

BOOL CALLBACK CollectChildText(HWND child, LPARAM data) {
    const std::string text = TextOf(child);
    if (!text.empty()) {
        auto* all = reinterpret_cast<std::string*>(data);
        if (!all->empty()) *all += "\n";
        *all += text;
    }
    return TRUE;
}

std::string ClassOf(HWND window) {
    char name[128] = {};
    ::GetClassNameA(window, name, sizeof name);
    return name;
}

}  // namespace

SetupProcess::SetupProcess(const std::string& program, const std::string& arguments, const std::string& folder) {
    // The program is quoted so that a path with spaces stays one argument. CreateProcessA takes a
    // non-const buffer, hence a named string and not a temporary.
    std::string line = "\"" + program + "\"" + (arguments.empty() ? "" : " " + arguments);
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION info{};
    if (::CreateProcessA(program.c_str(), line.data(), nullptr, nullptr, FALSE, 0, nullptr,
                         folder.empty() ? nullptr : folder.c_str(), &startup, &info)) {
        process_.Reset(info.hProcess);
        id_ = info.dwProcessId;
        ::CloseHandle(info.hThread);
    }
}

// TerminateProcess only starts the end of the process, so the wait gives it up to ten seconds to
// be really gone before the test goes on.
SetupProcess::~SetupProcess() {
    if (Running()) {
        ::TerminateProcess(process_.Get(), 99);
        ::WaitForSingleObject(process_.Get(), 10000);
    }
}

bool SetupProcess::Running() const {
    // A wait of 0 ms is a poll: WAIT_TIMEOUT means the handle is not signalled yet, so the process
    // is still alive.
    return process_.Valid() && ::WaitForSingleObject(process_.Get(), 0) == WAIT_TIMEOUT;
}

long SetupProcess::WaitForExit(int milliseconds) {
    if (!process_.Valid()) return -1;
    if (::WaitForSingleObject(process_.Get(), static_cast<DWORD>(milliseconds)) != WAIT_OBJECT_0) return -1;
    DWORD code = 0;
    ::GetExitCodeProcess(process_.Get(), &code);
    return static_cast<long>(code);
}

std::vector<HWND> SetupProcess::VisibleWindows() const {
    WindowSearch search;
    search.processId = id_;
    ::EnumWindows(CollectWindow, reinterpret_cast<LPARAM>(&search));
    return search.found;
}

HWND SetupProcess::WaitForWindow(const std::string& title, const char* className, int milliseconds) const {
    HWND result = nullptr;
    WaitUntil(
        [&] {
            for (HWND window : VisibleWindows()) {
                if (TextOf(window) == title && (className == nullptr || ClassOf(window) == className)) {
                    result = window;
                    return true;
                }
            }
            // The end of the process also ends the wait, with result still null, so a Setup that
            // failed at its start does not cost the full time.
            return !Running();
        },
        milliseconds);
    return result;
}

bool WaitUntil(const std::function<bool()>& condition, int milliseconds) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
    for (;;) {
        // Tested before the clock, so the condition is checked at least once even with a wait of 0
        // ms, and once more after the last sleep.
        if (condition()) return true;
        if (std::chrono::steady_clock::now() >= end) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
}

std::string TextOf(HWND window) {
    // With a time limit: a window whose thread is stuck must not hang the test.
    DWORD_PTR length = 0;
    if (!::SendMessageTimeoutW(window, WM_GETTEXTLENGTH, 0, 0, SMTO_ABORTIFHUNG, 5000, &length)) return {};
    // Room to spare: a window that is busy (a status line counting files) may
    // have a longer text by the time the second message arrives, and a text cut
    // to the first length would read as another one.
    std::wstring text(length + 256, L'\0');
    DWORD_PTR copied = 0;
    if (!::SendMessageTimeoutW(window, WM_GETTEXT, text.size(), reinterpret_cast<LPARAM>(text.data()), SMTO_ABORTIFHUNG,
                               5000, &copied)) {
        return {};
    }
    // WM_GETTEXT returns the number of characters copied without the terminator; cutting to it
    // drops the spare room.
    text.resize(copied);
    return pw::WideToAnsi(text);
}

void SetTextOf(HWND window, const std::string& text) {
    const std::wstring wide = pw::AnsiToWide(text);
    DWORD_PTR result = 0;
    ::SendMessageTimeoutW(window, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(wide.c_str()), SMTO_ABORTIFHUNG, 5000,
                          &result);
}

std::string ChildTexts(HWND window) {
    std::string all;
    ::EnumChildWindows(window, CollectChildText, reinterpret_cast<LPARAM>(&all));
    return all;
}

// Posted, because a sent BM_CLICK would return only after the click's handler, which may be
// showing a modal dialog the test still has to answer.
void Click(HWND button) { ::PostMessageW(button, BM_CLICK, 0, 0); }

void Answer(HWND dialog, int buttonId) {
    ::PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(buttonId, BN_CLICKED),
                   reinterpret_cast<LPARAM>(::GetDlgItem(dialog, buttonId)));
}

void PressKey(HWND window, UINT key) {
    GUITHREADINFO info{};
    info.cbSize = sizeof info;
    // The window itself gets the key when its thread has no focused control or cannot be queried.
    HWND target = window;
    if (::GetGUIThreadInfo(::GetWindowThreadProcessId(window, nullptr), &info) && info.hwndFocus != nullptr) {
        target = info.hwndFocus;
    }
    // Bits 0 to 15 of the parameter are the repeat count and bits 16 to 23 the scan code; bits 30
    // and 31 mark a release. With scan code 0x1C, key down carries 0x001C0001 and key up
    // 0xC01C0001.
    const UINT scan = ::MapVirtualKeyW(key, 0);
    ::PostMessageW(target, WM_KEYDOWN, key, static_cast<LPARAM>(1u | (scan << 16)));
    ::PostMessageW(target, WM_KEYUP, key, static_cast<LPARAM>(1u | (scan << 16) | 0xC0000000u));
}

bool IsChecked(HWND checkBox) {
    // Zero equals BST_UNCHECKED, so a check box that does not reply in time reads as not checked.
    DWORD_PTR state = 0;
    ::SendMessageTimeoutW(checkBox, BM_GETCHECK, 0, 0, SMTO_ABORTIFHUNG, 5000, &state);
    return state == BST_CHECKED;
}

RECT ChildRect(HWND child) {
    RECT box{};
    ::GetWindowRect(child, &box);
    ::MapWindowPoints(nullptr, ::GetParent(child), reinterpret_cast<POINT*>(&box), 2);
    return box;
}

CapturedRun RunCaptured(const std::string& program, const std::string& arguments) {
    CapturedRun run;
    // Both pipe ends start out inheritable; the read end is then taken out, so the child gets the
    // write end alone.
    SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
    pw::UniqueKernelHandle readEnd, writeEnd;
    HANDLE readRaw = nullptr, writeRaw = nullptr;
    if (!::CreatePipe(&readRaw, &writeRaw, &inherit, 0)) return run;
    readEnd.Reset(readRaw);
    writeEnd.Reset(writeRaw);
    ::SetHandleInformation(readEnd.Get(), HANDLE_FLAG_INHERIT, 0);

    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdOutput = writeEnd.Get();
    startup.hStdError = writeEnd.Get();
    startup.hStdInput = nullptr;
    PROCESS_INFORMATION info{};
    std::string line = "\"" + program + "\" " + arguments;
    if (!::CreateProcessA(program.c_str(), line.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup, &info))
        return run;
    pw::UniqueKernelHandle process(info.hProcess);
    ::CloseHandle(info.hThread);
    // While this process held a write end, ReadFile below would never report the end of the pipe.
    writeEnd.Reset();  // only the child holds the write end now: the read ends with the child
    char buffer[4096];
    DWORD got = 0;
    while (::ReadFile(readEnd.Get(), buffer, sizeof buffer, &got, nullptr) && got > 0) run.output.append(buffer, got);
    if (::WaitForSingleObject(process.Get(), 60000) == WAIT_OBJECT_0) {
        DWORD code = 0;
        ::GetExitCodeProcess(process.Get(), &code);
        run.exitCode = static_cast<long>(code);
    }
    return run;
}

}  // namespace orvik::wintest
