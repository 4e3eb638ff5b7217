/*
 * Runs a list of steps on a worker thread while the constructing thread sits in modal dialogs. The
 * worker polls that thread's windows, hands the visible dialog to the current step and moves on
 * once the step returns true. The free functions are what steps use to read and press controls.
 * Results are read through a join, so no lock guards the count.
 */
#include "win/DialogDriver.h"

#include <chrono>

namespace orvik::wintest {
namespace {

struct Search {
    HWND found = nullptr;
    const char* className = nullptr;
};

BOOL CALLBACK FindVisibleDialog(HWND window, LPARAM data) {
    char name[64] = {};
    ::GetClassNameA(window, name, sizeof name);
    // Returning FALSE ends the enumeration, so the first visible match wins.
    if (std::string(name) == "#32770" && ::IsWindowVisible(window)) {
        reinterpret_cast<Search*>(data)->found = window;
        return FALSE;
    }
    return TRUE;
}

BOOL CALLBACK FindChildOfClass(HWND window, LPARAM data) {
    auto* search = reinterpret_cast<Search*>(data);
    char name[64] = {};
    ::GetClassNameA(window, name, sizeof name);
    // Case is ignored: "EDIT" finds a window of class "Edit".
    if (lstrcmpiA(name, search->className) == 0) {
        search->found = window;
        return FALSE;
    }
    return TRUE;
}

}  // namespace

// The thread id is taken here because inside the worker the same call would name the worker
// itself.
DialogDriver::DialogDriver(std::vector<DialogStep> steps) : steps_(std::move(steps)), thread_(::GetCurrentThreadId()) {
    worker_ = std::thread([this] {
        constexpr int kPolls = 600;  // 30 seconds at most per step
        HWND previous = nullptr;
        for (DialogStep& step : steps_) {
            bool acted = false;
            for (int poll = 0; poll < kPolls && !acted; ++poll) {
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
                Search search;
                ::EnumThreadWindows(thread_, FindVisibleDialog, reinterpret_cast<LPARAM>(&search));
                // A dialog just answered may still be visible for a moment.
                if (search.found != nullptr && search.found != previous && step(search.found)) {
                    previous = search.found;
                    acted = true;
                }
                if (!acted && search.found == previous && previous != nullptr && !::IsWindow(previous))
                    previous = nullptr;
            }
            if (!acted) {
                // Never leave the thread under test in a dialog nobody answers.
                for (int poll = 0; poll < 100; ++poll) {
                    // Up to 100 rounds of 100 ms, about 10 seconds, since closing one dialog may
                    // reveal another.
                    Search search;
                    ::EnumThreadWindows(thread_, FindVisibleDialog, reinterpret_cast<LPARAM>(&search));
                    if (search.found == nullptr) break;
                    PressButton(search.found, IDCANCEL);
                    std::this_thread::sleep_for(std::chrono::milliseconds(100));
                }
                // Later steps are dropped: if the second of three fails, the count stays 1.
                return;
            }
            ++done_;
        }
    });
}

DialogDriver::~DialogDriver() {
    if (worker_.joinable()) worker_.join();
}

// Joining first makes the count final; a repeated call finds nothing to join and returns the same
// number.
int DialogDriver::Done() {
    if (worker_.joinable()) worker_.join();
    return done_;
}

std::string WindowText(HWND window) {
    char text[4096] = {};
    ::GetWindowTextA(window, text, sizeof text);
    return text;
}

// Posting returns at once, so the worker is not held while the dialog handles the command.
void PressButton(HWND dialog, int id) {
    ::PostMessageA(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(::GetDlgItem(dialog, id)));
}

HWND FindChild(HWND parent, const char* className) {
    Search search;
    search.className = className;
    ::EnumChildWindows(parent, FindChildOfClass, reinterpret_cast<LPARAM>(&search));
    return search.found;
}

}  // namespace orvik::wintest
