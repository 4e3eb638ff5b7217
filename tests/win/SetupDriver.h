// Drives a running Setup.exe from outside, as a person would: finds its
// windows by process and title, reads texts, types into combo boxes, clicks
// buttons and answers its message boxes. Every wait is bounded, so a window
// that never comes fails the test instead of hanging it.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/win32/Handles.h"

namespace orvik::wintest {

class SetupProcess {
public:
    // Starts program with arguments in folder; Started() tells whether it runs.
    SetupProcess(const std::string& program, const std::string& arguments, const std::string& folder);
    // A process still running at the end of a test is ended.
    ~SetupProcess();
    SetupProcess(const SetupProcess&) = delete;
    SetupProcess& operator=(const SetupProcess&) = delete;

    bool Started() const { return process_.Valid(); }
    DWORD Id() const { return id_; }
    // Exit code, or -1 when it did not end within the wait.
    long WaitForExit(int milliseconds = 60000);
    bool Running() const;

    // A visible top-level window of the process with this exact title (a null
    // className matches any class), waited for; null when none came.
    HWND WaitForWindow(const std::string& title, const char* className = nullptr, int milliseconds = 30000) const;
    // The top-level windows of the process that are visible now.
    std::vector<HWND> VisibleWindows() const;

private:
    platform::win32::UniqueKernelHandle process_;
    DWORD id_ = 0;
};

// A program run with its output handle on a pipe (as a CI runner or
// "Setup.exe /CHECK > report.txt" starts it), read to the end.
struct CapturedRun {
    long exitCode = -1;  // -1 when it could not start or did not end within a minute
    std::string output;
};
CapturedRun RunCaptured(const std::string& program, const std::string& arguments);

// Waits until the condition holds; false when it did not within the time.
bool WaitUntil(const std::function<bool()>& condition, int milliseconds = 30000);

// Cross-process texts (WM_GETTEXT / WM_SETTEXT are marshalled by the system).
std::string TextOf(HWND window);
void SetTextOf(HWND window, const std::string& text);
// All texts of a window's child controls, joined by new lines (a message box's message).
std::string ChildTexts(HWND window);

// Clicks a button as the mouse would, without waiting for what the click starts.
void Click(HWND button);
// Answers a message box or dialog with a button id (IDOK, IDYES, ...).
void Answer(HWND dialog, int buttonId);
// A key pressed and released on the control that has the keyboard focus in window's thread.
void PressKey(HWND window, UINT key);
bool IsChecked(HWND checkBox);
// Client rectangle of a child in its parent's client coordinates.
RECT ChildRect(HWND child);

}  // namespace orvik::wintest
