// The checker as a command: its arguments and its output, the same for the
// command-line program and for "Setup.exe /CHECK".
#pragma once

#include <string>
#include <vector>

#include "checker/Checker.h"

namespace orvik::checker {

struct CheckCommand {
    CheckOptions Options;
    bool Json = false;
    std::string Error;  // a usage error; empty when the arguments are fine
};

// [--json] [--ini NAME] [--previous FILE] [FOLDER]; the folder defaults to DefaultFolder.
CheckCommand ParseCheckArguments(const std::vector<std::string>& arguments, const std::string& defaultFolder);

inline constexpr const char* kCheckUsage =
    "usage: [--json] [--ini NAME] [--previous OLD-SETUP.INI] [FOLDER]\n"
    "Checks a distribution folder (default: the current one) as Setup.exe will read it.\n"
    "Exit code 0 when nothing is an error, 1 when something is, 2 for a usage error.\n";

struct CheckOutput {
    std::string Text;  // what to print
    int ExitCode = 0;
};
// Checks and formats; Extra findings (what only the caller knows, such as the
// IDEs installed on this machine) come first.
CheckOutput RunCheckCommand(platform::FileSystem& files, const CheckCommand& command, const Findings& extra = {});

}  // namespace orvik::checker
