#include "app/ConsoleOutput.h"

namespace orvik::app {

ConsoleOutput::ConsoleOutput() {
    HANDLE given = ::GetStdHandle(STD_OUTPUT_HANDLE);
    if (given != nullptr && given != INVALID_HANDLE_VALUE) {
        handle_ = given;
        return;
    }
    if (!::AttachConsole(ATTACH_PARENT_PROCESS)) return;
    attached_ = true;
    console_.Reset(::CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                 OPEN_EXISTING, 0, nullptr));
    if (console_.Valid()) handle_ = console_.Get();
}

ConsoleOutput::~ConsoleOutput() {
    console_.Reset();
    if (attached_) ::FreeConsole();
}

void ConsoleOutput::Write(const std::string& text) {
    if (handle_ == nullptr) return;
    // The console wants CR LF; a pipe gets the same bytes a file would.
    std::string out;
    for (const char c : text) {
        if (c == '\n') out += '\r';
        out += c;
    }
    DWORD written = 0;
    ::WriteFile(handle_, out.data(), static_cast<DWORD>(out.size()), &written, nullptr);
}

}  // namespace orvik::app
