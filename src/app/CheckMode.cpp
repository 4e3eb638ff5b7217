#include "app/CheckMode.h"

#include "checker/CheckCommand.h"
#include "common/Text.h"
#include "platform/win32/Handles.h"
#include "config/Config.h"

namespace orvik::app {

namespace {

namespace pw = platform::win32;

// Where the report goes. A GUI program has no console of its own: it writes to
// the output handle its starter gave it (a pipe or a file when redirected), or
// else to the console of the command prompt it was started from.
class ReportOutput {
public:
    ReportOutput() {
        HANDLE given = ::GetStdHandle(STD_OUTPUT_HANDLE);
        if (given != nullptr && given != INVALID_HANDLE_VALUE) {
            handle_ = given;
            return;
        }
        if (!::AttachConsole(ATTACH_PARENT_PROCESS)) return;
        attached_ = true;
        console_.Reset(::CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                     nullptr, OPEN_EXISTING, 0, nullptr));
        if (console_.Valid()) handle_ = console_.Get();
    }
    ~ReportOutput() {
        console_.Reset();
        if (attached_) ::FreeConsole();
    }
    ReportOutput(const ReportOutput&) = delete;
    ReportOutput& operator=(const ReportOutput&) = delete;

    // Nothing happens when there is nowhere to write (started from Explorer).
    void Write(const std::string& text) {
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

private:
    HANDLE handle_ = nullptr;
    pw::UniqueFile console_;
    bool attached_ = false;
};

}  // namespace

bool IsCheckMode(const std::vector<std::string>& arguments) {
    return !arguments.empty() && UpperAscii(arguments.front()) == "/CHECK";
}

int RunCheckMode(pw::Win32Platform& real, const std::vector<std::string>& arguments) {
    const std::string programPath = real.ShellServices().ProgramPath();
    std::vector<std::string> rest(arguments.begin() + 1, arguments.end());
    for (std::string& argument : rest)
        if (UpperAscii(argument) == "/JSON") argument = "--json";
    checker::CheckCommand command = checker::ParseCheckArguments(rest, RemoveBackslash(ExtractFilePath(programPath)));
    ReportOutput output;
    if (!command.Error.empty()) {
        output.Write("Setup /CHECK: " + command.Error + "\n" + "Setup /CHECK " + checker::kCheckUsage);
        return 2;
    }
    // The configuration beside this program carries its name; a named folder is checked the same way.
    if (command.Options.ConfigName == "Setup.ini")
        command.Options.ConfigName = ExtractFileName(ConfigFilePath(programPath));
    command.Options.Registry = &real.AnsiRegistry();
    command.Options.WideRegistry = &real.WideRegistry();
    command.Options.Shell = &real.ShellServices();
    const checker::CheckOutput result = checker::RunCheckCommand(real.Files(), command);
    output.Write(result.Text);
    return result.ExitCode;
}

}  // namespace orvik::app
