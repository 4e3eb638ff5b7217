#include "setup/CommandLine.h"

#include "common/Text.h"

namespace orvik {

namespace {

using L = SetupCommandLine;

// One line per switch (see CommandLine.h).
constexpr SwitchSpec kSwitches[] = {
    {"/REMOVE", &L::Remove, nullptr, "/REMOVE       remove the installation (asks first unless /SILENT)"},
    {"/SILENT", &L::Silent, nullptr, "/SILENT       no window: every question takes its default answer"},
    {"/LOG=", nullptr, &L::LogFile, "/LOG=file     write what the run does into file (quote a path with blanks)"},
    {"/IDES=", nullptr, &L::Ides, "/IDES=list    the IDEs of a distribution for several: BDS versions or subfolders"},
    {"/PROFILE=", nullptr, &L::Profile, "/PROFILE=name the IDE's profile (bds -rname) to install into or remove from"},
    {"/NOADDON", &L::NoAddOn, nullptr, "/NOADDON      do not install the add-on"},
    {"/CHECK", &L::Check, nullptr,
     "/CHECK [/JSON] [/STRICT] [--ini NAME] [--previous FILE] [folder]\n"
     "              check a distribution folder; nothing is changed"},
    {"/SMOKE", &L::Smoke, nullptr, "/SMOKE        show the window and close it at once (a start-up test)"},
    {"/?", &L::Help, nullptr, "/? or /HELP   this text"},
    {"/HELP", &L::Help, nullptr, nullptr},
};

// The checker's own words after "/CHECK" that look like Setup's switches.
constexpr const char* kCheckerSwitches[] = {"/JSON", "/STRICT"};

std::string Unquote(std::string text) {
    if (text.size() >= 2 && text.front() == '"' && text.back() == '"') return text.substr(1, text.size() - 2);
    return text;
}

const SwitchSpec* Find(const std::string& argument) {
    for (const SwitchSpec& spec : kSwitches) {
        const std::string_view name = spec.Name;
        if (spec.Value ? StartsWithText(argument, name) : SameTextAscii(argument, name)) return &spec;
    }
    return nullptr;
}

bool CheckerSwitch(const std::string& argument) {
    for (const char* name : kCheckerSwitches)
        if (SameTextAscii(argument, name)) return true;
    return false;
}

void Refuse(SetupCommandLine& line, const std::string& word, const std::string& problem) {
    if (!line.Unknown.empty() || !line.Problem.empty()) return;  // the first one is named
    line.Unknown = word;
    line.Problem = problem;
}

}  // namespace

std::span<const SwitchSpec> SetupSwitches() { return kSwitches; }

SetupCommandLine ParseCommandLine(const std::vector<std::string>& arguments) {
    SetupCommandLine line;
    // "/CHECK" anywhere makes the other words the checker's: a folder may come first.
    for (const std::string& argument : arguments)
        if (SameTextAscii(argument, "/CHECK")) line.Check = true;
    for (const std::string& argument : arguments) {
        if (argument.empty()) continue;  // "" on the command line says nothing
        const SwitchSpec* spec = Find(argument);
        if (spec == nullptr) {
            const bool setupWord = argument.front() == '/' && !CheckerSwitch(argument);
            if (line.Check && !setupWord)
                line.CheckArguments.push_back(argument);
            else
                Refuse(line, argument, "is not a switch Setup knows");
            continue;
        }
        if (spec->Flag) {
            line.*(spec->Flag) = true;
            continue;
        }
        std::string value = Unquote(argument.substr(std::string_view(spec->Name).size()));
        if (value.empty())
            Refuse(line, argument, "needs a value after \"=\"");
        else
            line.*(spec->Value) = std::move(value);
    }
    if (line.Check && line.Remove) Refuse(line, "/REMOVE", "cannot be given with /CHECK, which changes nothing");
    return line;
}

std::string UsageText(const SetupCommandLine& line) {
    std::string text;
    if (!line.Unknown.empty()) text += "Setup does not understand \"" + line.Unknown + "\": it " + line.Problem + ".\n";
    text += "Usage: Setup.exe [switches]\n";
    for (const SwitchSpec& spec : kSwitches)
        if (spec.Usage) text += std::string("  ") + spec.Usage + "\n";
    text +=
        "Switches may be given in any order and letter case. Without switches the installation runs in the window.\n";
    return text;
}

}  // namespace orvik
