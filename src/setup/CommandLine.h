// Setup.exe's command line, read in one place: the program's start and the
// window's logic both take the value ParseCommandLine returns.
//
// Every switch is one line of kSwitches: its name (ending in "=" when it takes
// a value), the field of SetupCommandLine it sets and its line of the usage
// text. A new switch is that line and its field; nothing else reads arguments.
// Switches may stand in any order and any letter case. A word the table does
// not hold ends the run before anything changes (exit code 12), so that a typo
// on a deployment agent never opens a window that waits for a click.
#pragma once

#include <span>
#include <string>
#include <vector>

namespace orvik {

// The command line as the program understands it.
struct SetupCommandLine {
    bool Remove = false;   // "/REMOVE": the remove mode
    bool Silent = false;   // "/SILENT": no window, every question takes its default
    bool Check = false;    // "/CHECK": the distribution checker; nothing changes
    bool Smoke = false;    // "/SMOKE": the window is shown and closed at once (tests)
    bool NoAddOn = false;  // "/NOADDON": the add-on is not offered
    bool Help = false;     // "/?" or "/HELP": the usage, exit code 0
    std::string LogFile;   // "/LOG=file" (quotes removed)
    std::string Ides;      // "/IDES=list": the IDEs of a distribution for several (quotes removed)
    std::string Profile;   // "/PROFILE=name": the IDE's -r profile to install into or remove from
    // With "/CHECK": the arguments that are not Setup's own, in order, for the checker.
    std::vector<std::string> CheckArguments;
    // The first word not understood, and why; empty when every word was.
    std::string Unknown;
    std::string Problem;
};

struct SwitchSpec {
    const char* Name;                      // "/SILENT", or "/LOG=" for one that takes a value
    bool SetupCommandLine::*Flag;          // set by a switch without a value
    std::string SetupCommandLine::*Value;  // set by one with a value
    const char* Usage;                     // its line in the usage text
};

// Setup's switches, in the order the usage lists them.
std::span<const SwitchSpec> SetupSwitches();

SetupCommandLine ParseCommandLine(const std::vector<std::string>& arguments);

// The usage text: a line per switch; with the word not understood first when there is one.
std::string UsageText(const SetupCommandLine& line);

}  // namespace orvik
