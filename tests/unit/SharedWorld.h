// The window's seeded Delphi XE7 world with two installations of the program
// that share things: two RegistrySections of one Language into one folder
// (a second product of the vendor, "Orvik Pro"), or the Delphi and the
// C++Builder personality of the one RAD Studio (one registry key). Each
// installation is run with its own Setup.ini, as its own uninstaller is.
#pragma once

#include <array>
#include <sstream>
#include <string>
#include <vector>

#include "SetupFormWorld.h"

namespace orvik::shared {

enum class Pair { TwoSections, TwoPersonalities };

class SharedWorld : public formtest::SetupFormWorld {
public:
    explicit SharedWorld(Pair pair) {
        configs[0] = config;
        configs[1] = config;
        for (std::string& line : configs[1]) {
            if (pair == Pair::TwoSections && line == "RegistrySection=Orvik\\Install")
                line = "RegistrySection=OrvikPro";
            if (pair == Pair::TwoSections && line == "Component=Orvik") line = "Component=Orvik Pro";
            if (pair == Pair::TwoPersonalities && line == "Language=Delphi XE7") line = "Language=C++Builder XE7";
        }
        names[0] = "Orvik for Delphi XE7";
        names[1] = pair == Pair::TwoSections ? "Orvik Pro for Delphi XE7" : "Orvik for C++Builder XE7";
    }

    // Runs installation I's Setup.ini unattended; the run log's lines, "<kind>: <text>".
    std::vector<std::string> Install(size_t i) { return Run(i, {"/SILENT"}, true); }
    std::vector<std::string> Remove(size_t i) { return Run(i, {"/REMOVE", "/SILENT"}, false); }

    const std::string& InstallName(size_t i) const { return names[i]; }

    // Every key and value, file and folder, but the program's own settings
    // (the logs and the remembered choices, which may stay emptied) and the
    // distribution's Setup.ini.
    std::string Snapshot() const {
        std::string result;
        bool own = false;
        std::istringstream lines(fake.Registry().Export(formtest::RootKey::CurrentUser, "") +
                                 fake.Registry().Export(formtest::RootKey::LocalMachine, ""));
        for (std::string line; std::getline(lines, line);) {
            // A text means the same with or without its terminating zero.
            if (line.size() > 3 && line.compare(line.size() - 3, 3, "\\0\"") == 0) line.erase(line.size() - 3, 2);
            if (!line.empty() && line.front() == '[') own = line.find("\\Marrowind") != std::string::npos;
            if (!own) result += line + "\n";
        }
        // Setup.ini is the one of the last run.
        std::istringstream files(fake.Files().Export());
        for (std::string line; std::getline(files, line);)
            if (line.rfind("C:\\Dist\\Setup.ini ", 0) != 0) result += line + "\n";
        return result;
    }

    TExitCode exitCode = TExitCode::Success;

private:
    std::vector<std::string> Run(size_t i, std::vector<std::string> arguments, bool install) {
        fake.Files().AddFile("C:\\Dist\\Setup.ini", formtest::Join(configs[i]));
        fake.Shell().arguments = std::move(arguments);
        std::vector<std::string> traces;
        state = SetupState();
        state.Trace = [&](const std::string& kind, const std::string& text) { traces.push_back(kind + ": " + text); };
        // Also when the run is stopped as if killed.
        struct Unhook {
            SetupState& state;
            ~Unhook() { state.Trace = nullptr; }
        } unhook{state};
        TSetupForm run(fake.Platform(), state);
        run.FormCreate();
        if (install && !run.Terminated) run.RunInstall();
        exitCode = run.ExitCode;
        return traces;
    }

    std::array<std::vector<std::string>, 2> configs;
    std::array<std::string, 2> names;
};

}  // namespace orvik::shared
