// orvik-check: the distribution checker as a command-line program, for a
// vendor's build pipeline on Linux or Windows. Same checks as "Setup.exe /CHECK".
#include <iostream>
#include <string>
#include <vector>

#include "NativeFileSystem.h"
#include "checker/CheckCommand.h"

int main(int argc, char** argv) {
    const std::vector<std::string> arguments(argv + 1, argv + argc);
    for (const std::string& argument : arguments) {
        if (argument == "--help" || argument == "-h") {
            std::cout << "orvik-check " << orvik::checker::kCheckUsage;
            return 0;
        }
    }
    const orvik::checker::CheckCommand command = orvik::checker::ParseCheckArguments(arguments, ".");
    if (!command.Error.empty()) {
        std::cerr << "orvik-check: " << command.Error << "\n"
                  << "orvik-check " << orvik::checker::kCheckUsage;
        return 2;
    }
    orvik::tools::NativeFileSystem files;
    const orvik::checker::CheckOutput output = orvik::checker::RunCheckCommand(files, command);
    std::cout << output.Text;
    return output.ExitCode;
}
