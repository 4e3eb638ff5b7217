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
    AlreadyRunning = 10,     // another Setup works for this user (install, removal): nothing was done
    UnknownSwitch = 12,      // the command line holds a word Setup does not know: nothing was done
};

// What a code means, for the run's log. Codes that other parts of the program
// end with are listed by number, so every code Setup.exe returns has one.
constexpr const char* ExitCodeMeaning(int code) {
    switch (code) {
        case 0: return "done";
        case 1: return "not every file could be copied";
        case 2: return "the setup configuration file cannot be read";
        case 3: return "cancelled";
        case 4: return "failed";
        case 5: return "the licence cannot be read";
        case 6: return "the add-on did not install completely";
        case 7: return "the IDE is not installed";
        case 8: return "a package or help file could not be registered";
        case 9: return "not enough free space";
        case 10: return "another Setup is running";
        case 11: return "no installation is recorded";
        case 12: return "a switch Setup does not know";
        default: return "unknown exit code";
    }
}
constexpr const char* ExitCodeMeaning(TExitCode code) { return ExitCodeMeaning(static_cast<int>(code)); }

}  // namespace orvik
