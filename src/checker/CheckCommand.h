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
    bool Strict = false;  // warnings count as errors for the exit code
    std::string Error;    // a usage error; empty when the arguments are fine
};

// [--json] [--strict] [--ini NAME] [--previous FILE] [FOLDER]; the folder defaults to DefaultFolder.
CheckCommand ParseCheckArguments(const std::vector<std::string>& arguments, const std::string& defaultFolder);

inline constexpr const char* kCheckUsage =
    "usage: [--json] [--strict] [--ini NAME] [--previous OLD-SETUP.INI] [FOLDER]\n"
    "Checks a distribution folder (default: the current one) as Setup.exe will read it.\n"
    "Exit code 0 when nothing is an error, 1 when something is (with --strict: also a warning),\n"
    "2 for a usage error.\n";

// What the checker's exit code means, for the last line of Setup's run log.
const char* CheckExitMeaning(int code);

struct CheckOutput {
    std::string Text;  // what to print
    int ExitCode = 0;
};
// Checks and formats; Extra findings (what only the caller knows) are added.
// The findings are listed file by file (in the order the checks first name
// each file), and by line within a file.
CheckOutput RunCheckCommand(platform::FileSystem& files, const CheckCommand& command, const Findings& extra = {});

}  // namespace orvik::checker
