// Answers this thread's dialogs from a second thread, as a person would: each
// step waits until a dialog it recognises is shown, then acts on it. Waiting is
// bounded: a step that never finds its dialog cancels whatever dialog is open,
// so the test fails instead of hanging.
#pragma once

#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "platform/win32/Win32Api.h"

namespace orvik::wintest {

// Returns true when it has acted on the dialog; false to wait for another.
using DialogStep = std::function<bool(HWND dialog)>;

class DialogDriver {
public:
    // Steps run in order against visible dialogs (class #32770) of the calling thread.
    explicit DialogDriver(std::vector<DialogStep> steps);
    ~DialogDriver();  // waits for the steps
    DialogDriver(const DialogDriver&) = delete;
    DialogDriver& operator=(const DialogDriver&) = delete;

    // Number of steps that found their dialog and acted (read after the call under test returned).
    int Done();

private:
    std::vector<DialogStep> steps_;
    DWORD thread_;
    int done_ = 0;
    std::thread worker_;
};

std::string WindowText(HWND window);
// Presses a dialog button by its id, as a click would.
void PressButton(HWND dialog, int id);
// The first child window of this class, at any depth.
HWND FindChild(HWND parent, const char* className);

}  // namespace orvik::wintest
