// Exit codes of Setup.exe: part of its interface for scripts and unattended
// installs, so their values are fixed.
#pragma once

namespace orvik {

enum class TExitCode : int {
    Success = 0,             // installed, or removed, as asked
    FilesNotCopied = 1,      // the run finished but not every file could be copied
    ConfigNotLoadable = 2,   // the setup configuration file is missing or unreadable
    Cancelled = 3,           // the user declined: licence, IDE-running question, remove question
    Failed = 4,              // an error ended the run; what was done before stays recorded
    LicenseNotReadable = 5,  // a licence file exists but could not be read
    AddOnFailed = 6,         // the library installed, the add-on did not install completely
    IdeNotInstalled = 7,     // the IDE the configuration names is not on this machine: nothing was done
    RegistrationFailed = 8,  // the files were copied, but a "[REGISTER]" PACKAGE or HELP line failed
    NotEnoughSpace = 9,      // a target drive has less free space than the files need: nothing was done
    UnknownSwitch = 12,      // the command line holds a word Setup does not know: nothing was done
};

// What a code means, for the last line of the run's log. Codes other helpers of
// the program end with are listed by number, so every code Setup.exe returns has one.
constexpr const char* ExitCodeMeaning(int code) {
    switch (code) {
        case 0: return "done as asked";
        case 1: return "not every file could be copied";
        case 2: return "the setup configuration file is missing or unreadable";
        case 3: return "cancelled";
        case 4: return "an error ended the run";
        case 5: return "the licence file could not be read";
        case 6: return "the add-on did not install completely";
        case 7: return "the IDE is not installed on this machine: nothing was done";
        case 8: return "a package or help file could not be registered";
        case 9: return "not enough free space: nothing was done";
        case 10: return "another Setup is running: nothing was done";
        case 11: return "no installation is recorded: nothing was done";
        case 12: return "a switch Setup does not know: nothing was done";
        default: return "unknown exit code";
    }
}

}  // namespace orvik
