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
};

}  // namespace orvik
