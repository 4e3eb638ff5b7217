#include "app/CheckMode.h"

#include "app/ConsoleOutput.h"
#include "checker/CheckCommand.h"
#include "common/Text.h"
#include "config/Config.h"

namespace orvik::app {

namespace {

// Each line of the report as a line of the run's log.
void LogReport(RunLog* log, const std::string& text) {
    if (log == nullptr) return;
    size_t start = 0;
    while (start < text.size()) {
        const size_t end = text.find('\n', start);
        log->Write("check", text.substr(start, end == std::string::npos ? std::string::npos : end - start));
        if (end == std::string::npos) break;
        start = end + 1;
    }
}

}  // namespace

int RunCheckMode(platform::win32::Win32Platform& real, const std::vector<std::string>& arguments, RunLog* log,
                 const std::string& profile) {
    const std::string programPath = real.ShellServices().ProgramPath();
    std::vector<std::string> rest = arguments;
    // Setup's own spelling of the checker's switches.
    for (std::string& argument : rest) {
        if (UpperAscii(argument) == "/JSON") argument = "--json";
        if (UpperAscii(argument) == "/STRICT") argument = "--strict";
    }
    checker::CheckCommand command = checker::ParseCheckArguments(rest, RemoveBackslash(ExtractFilePath(programPath)));
    ConsoleOutput output;
    if (!command.Error.empty()) {
        const std::string text = "Setup /CHECK: " + command.Error + "\n" + "Setup /CHECK " + checker::kCheckUsage;
        output.Write(text);
        LogReport(log, text);
        return 2;
    }
    // The configuration beside this program carries its name; a named folder is checked the same way.
    if (command.Options.ConfigName == "Setup.ini")
        command.Options.ConfigName = ExtractFileName(ConfigFilePath(programPath));
    command.Options.Registry = &real.AnsiRegistry();
    command.Options.WideRegistry = &real.WideRegistry();
    command.Options.Shell = &real.ShellServices();
    command.Options.Profile = profile;
    const checker::CheckOutput result = checker::RunCheckCommand(real.Files(), command);
    output.Write(result.Text);
    LogReport(log, result.Text);
    return result.ExitCode;
}

}  // namespace orvik::app
