// Where a GUI program's text output goes. It has no console of its own: it
// writes to the output handle its starter gave it (a pipe or a file when
// redirected), or else to the console of the command prompt it was started
// from; started from Explorer it has neither.
#pragma once

#include <string>

#include "platform/win32/Handles.h"

namespace orvik::app {

class ConsoleOutput {
public:
    ConsoleOutput();
    ~ConsoleOutput();
    ConsoleOutput(const ConsoleOutput&) = delete;
    ConsoleOutput& operator=(const ConsoleOutput&) = delete;

    // Whether there is anywhere to write.
    bool Available() const { return handle_ != nullptr; }
    // Lines end in "\n"; they are written with CR LF. Nothing happens when not Available.
    void Write(const std::string& text);

private:
    HANDLE handle_ = nullptr;
    platform::win32::UniqueFile console_;
    bool attached_ = false;
};

}  // namespace orvik::app
