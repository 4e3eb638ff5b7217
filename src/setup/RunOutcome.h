// What ended a run of Setup: its start-up, an install run, a removal, the
// add-on offer after an installation, or the user leaving the window. The runs
// return one; ExitCodeFor alone turns it into the program's exit code.
#pragma once

#include "setup/ExitCodes.h"

namespace orvik {

enum class RunOutcome {
    Done,                // installed, or removed, as asked
    FilesNotCopied,      // a file could not be copied (or the previous version's taken away): undone
    ConfigUnreadable,    // the setup configuration file is missing or unreadable
    Cancelled,           // the user said no (licence, a question) or stopped the work, which was undone
    Failed,              // an error ended the run, or a chosen folder does not fit
    LicenceUnreadable,   // a licence file exists but could not be read
    AddOnFailed,         // the library is installed, the add-on is not complete
    IdeMissing,          // the IDE (or its -r profile) the run is for is not on this machine
    RegistrationFailed,  // the files are in, a "[REGISTER]" PACKAGE or HELP line failed
    NotEnoughSpace,      // a target drive cannot take the files: nothing changed
    AlreadyRunning,      // another Setup works for this user: nothing changed
    NoRecord,            // a removal found no record of the installation
    UnknownSwitch,       // the command line holds a word Setup does not know
};
inline constexpr int kRunOutcomeCount = static_cast<int>(RunOutcome::UnknownSwitch) + 1;

// The exit code a run ends the program with.
constexpr TExitCode ExitCodeFor(RunOutcome outcome) {
    switch (outcome) {
        case RunOutcome::Done: return TExitCode::Success;
        case RunOutcome::FilesNotCopied: return TExitCode::FilesNotCopied;
        case RunOutcome::ConfigUnreadable: return TExitCode::ConfigNotLoadable;
        case RunOutcome::Cancelled: return TExitCode::Cancelled;
        case RunOutcome::Failed: return TExitCode::Failed;
        case RunOutcome::LicenceUnreadable: return TExitCode::LicenseNotReadable;
        case RunOutcome::AddOnFailed: return TExitCode::AddOnFailed;
        case RunOutcome::IdeMissing: return TExitCode::IdeNotInstalled;
        case RunOutcome::RegistrationFailed: return TExitCode::RegistrationFailed;
        case RunOutcome::NotEnoughSpace: return TExitCode::NotEnoughSpace;
        case RunOutcome::AlreadyRunning: return TExitCode::AlreadyRunning;
        case RunOutcome::NoRecord: return TExitCode::NoInstallRecord;
        case RunOutcome::UnknownSwitch: return TExitCode::UnknownSwitch;
    }
    return TExitCode::Failed;  // not an outcome: never reported as success
}

// The run ended with the library installed, though perhaps not every part of it registered.
constexpr bool LeftInstalled(RunOutcome outcome) {
    return outcome == RunOutcome::Done || outcome == RunOutcome::RegistrationFailed ||
           outcome == RunOutcome::AddOnFailed;
}

// Work done in pieces (the IDEs of a distribution in turn, the add-on after the
// library): the first piece that did not end Done decides.
constexpr RunOutcome Combined(RunOutcome earlier, RunOutcome later) {
    return earlier == RunOutcome::Done ? later : earlier;
}

// The add-on offer after an installation: a failed add-on makes a done run
// AddOnFailed; what the library's run ended with otherwise stands.
constexpr RunOutcome AfterAddOn(RunOutcome run, bool addOnFailed) {
    return Combined(run, addOnFailed ? RunOutcome::AddOnFailed : RunOutcome::Done);
}

// Leaving the window by Cancel: a run that failed still tells the caller it
// failed; anything else ends as cancelled.
constexpr RunOutcome LeftByCancel(RunOutcome last) {
    return last == RunOutcome::Failed ? RunOutcome::Failed : RunOutcome::Cancelled;
}

}  // namespace orvik
