/*
 * Walks a list of work items and hands each to the member function that its kind's table row
 * names, entering and leaving stages as the rows advance. The steps work through the form's log,
 * transaction and progress meter, and through the session. A failed target, folder or file only
 * clears copied_; the copies after it are passed over, and CopyEnd turns the flag into the run's
 * failure. Nothing is undone here: a step that returns false ends the loop, and the form rolls
 * back when the result carries a failure text.
 */
#include "setup/PlanRunner.h"

#include <array>

#include "setup/SetupForm.h"
#include "steps/FileCopy.h"
#include "steps/InstallLog.h"
#include "steps/PathRegistration.h"
#include "steps/Removal.h"
#include "steps/SharedRecords.h"
#include "steps/Transaction.h"

namespace orvik {

// A kind of work item in one place: how it is done, what is recorded before
// it is done and how it is undone. What the journal undoes is named by its
// record's kind (steps/JournalRecord.h): Transaction::Undo does it, newest
// first, on rollback; the removal undoes an installation by its log.
struct PlanRunner::KindDesign {
    WorkKind kind;
    const char* name;
    // Run only moves forward through the stages: an item whose row names an earlier stage than the
    // current one is done in the current one.
    RunStage stage;
    bool (PlanRunner::*carryOut)(const WorkItem&);
    const char* recorded;
    const char* undone;
};

// Uses the kind's number as the index into the table, which holds because the static_assert below
// ties the rows to the enum's order. A new kind needs its row at the same position.
const PlanRunner::KindDesign& PlanRunner::DesignOf(WorkKind kind) {
    using S = RunStage;
    using P = PlanRunner;
    static constexpr std::array<KindDesign, kWorkKindCount> kWorkKinds{{
        {WorkKind::DeleteListed, "DeleteListed", S::Removal, &P::DeleteLine,
         "each file set aside, each registry value and its key's order (Aside, Value, ValueOrder)",
         "the journal's Aside, Value and ValueOrder records: files moved back, values written back in order"},
        {WorkKind::RemovePrevious, "RemovePrevious", S::Removal, &P::RemovePrevious,
         "each file and folder set aside, each registry value, each key deleted (Aside, FolderRemoved, Value, "
         "KeyDeleted, ValueOrder)",
         "the journal's records of those kinds: the previous version comes back installed and registered"},
        {WorkKind::UninstallEntry, "UninstallEntry", S::Copy, &P::UninstallEntry,
         "SourceDir and the entry's values (Value, KeyMade)", "the journal's Value and KeyMade records"},
        {WorkKind::CopyStart, "CopyStart", S::Copy, &P::CopyStart,
         "one LoggedFiles record naming the log's key and the File number the copies start after",
         "the journal's LoggedFiles record: every copy the log records after that number deleted"},
        {WorkKind::Target, "Target", S::Copy, &P::Target,
         "the log's Targets value, then a Dir entry for each folder made (Value, FolderMade)",
         "the journal's Value and FolderMade records; the removal by the log's Dir entries"},
        {WorkKind::PathEntry, "PathEntry", S::Copy, &P::PathEntry,
         "the log's SearchPath, SearchPath64, IncludePath64 or BrowsePath value, then the IDE's path value and "
         "EnvOptions.proj's copy of a library path (Value, ValueOrder; Aside, FileMade, Moved)",
         "the journal's records of those kinds: the IDE's paths, EnvOptions.proj and the log as they were"},
        {WorkKind::InstalledPath, "InstalledPath", S::Copy, &P::InstalledPath, "the choices section's value (Value)",
         "the journal's Value record"},
        {WorkKind::Folder, "Folder", S::Copy, &P::Folder, "the log's Dir entry (Value), then FolderMade",
         "the journal's FolderMade record; the removal by the Dir entry"},
        {WorkKind::FileCopy, "FileCopy", S::Copy, &P::FileCopy,
         "the log's File entry with its stamp, which the LoggedFiles record covers; a file in the way: its "
         "Replaced entry, then Aside",
         "the journal's LoggedFiles record (the copy deleted) and Aside record (the file in the way moved back)"},
        {WorkKind::CopyRefused, "CopyRefused", S::Copy, &P::CopyRefused, "nothing", "nothing: it changes nothing"},
        {WorkKind::CopyEnd, "CopyEnd", S::Copy, &P::CopyEnd, "nothing", "nothing: it changes nothing"},
        {WorkKind::Uninstaller, "Uninstaller", S::Copy, &P::Uninstaller,
         "the log's Targets value, Dir entries and File entries for the copy and its folder (Value, FolderMade, "
         "FileMade)",
         "the journal's Value, FolderMade and FileMade records; the removal by the log's entries"},
        {WorkKind::Component, "Component", S::Registration, &P::Component,
         "the log's Component entry and a page the run makes (CreatedPage), then the palette value (Value, "
         "ValueOrder)",
         "the journal's Value and ValueOrder records: the palette as it was, in its order"},
        {WorkKind::Package, "Package", S::Registration, &P::Package,
         "the log's Package or PackageWas entry, then Known Packages and Disabled Packages (Value, ValueOrder)",
         "the journal's Value and ValueOrder records: Known Packages as it was, in its load order"},
        {WorkKind::Package64, "Package64", S::Registration, &P::Package,
         "the log's Win64Package or Win64PackageWas entry, then Known Packages x64 (Value, ValueOrder)",
         "the journal's Value and ValueOrder records"},
        {WorkKind::Help, "Help", S::Registration, &P::Help,
         "the log's Help entry, then each OpenHelp file set aside and written anew (Aside, FileMade, Moved)",
         "the journal's Aside, FileMade and Moved records: the OpenHelp files as they were"},
        {WorkKind::RegisterEnd, "RegisterEnd", S::Registration, &P::RegisterEnd,
         "the log's IdePath entries, then the IDE's PATH override and the palette's order (Value, ValueOrder)",
         "the journal's Value and ValueOrder records"},
        {WorkKind::Record, "Record", S::Record, &P::Record, "the counts, SourceDir and the choices (Value)",
         "the journal's Value records"},
        {WorkKind::FinalEntry, "FinalEntry", S::Record, &P::FinalEntry, "the entry's values (Value)",
         "the journal's Value records"},
    }};
    // Checked while compiling. With rows 3 and 4 exchanged, i = 3 finds kind 4 and the build
    // stops; a row left out leaves a zeroed last row, whose kind 0 does not match its index
    // either.
    static_assert(
        [] {
            for (size_t i = 0; i < kWorkKinds.size(); ++i)
                if (kWorkKinds[i].kind != static_cast<WorkKind>(i)) return false;
            return true;
        }(),
        "one row per kind, in the order of WorkKind");
    return kWorkKinds[static_cast<size_t>(kind)];
}

const char* WorkKindName(WorkKind kind) { return PlanRunner::DesignOf(kind).name; }
const char* WorkKindRecorded(WorkKind kind) { return PlanRunner::DesignOf(kind).recorded; }
const char* WorkKindUndone(WorkKind kind) { return PlanRunner::DesignOf(kind).undone; }

std::string DescribeItem(const WorkItem& item) {
    std::string text = WorkKindName(item.Kind);
    // A negative Group means the item belongs to no target group, so it must not index the table.
    if (item.Group >= 0) text += std::string(" ") + kTargetGroups[static_cast<size_t>(item.Group)].SourceFolder;
    // A copy's Key is the package folder it records; every other kind's names what it works on.
    const bool keyFirst = item.Kind != WorkKind::FileCopy;
    if (keyFirst && !item.Key.empty()) text += " " + item.Key;
    if (!item.Value.empty()) text += " " + item.Value;
    if (!item.Source.empty()) text += " " + item.Source + " ->";
    if (!item.Path.empty()) text += " " + item.Path;
    if (!keyFirst && !item.Key.empty()) text += " (target " + item.Key + ")";
    return text;
}

PlanRunner::PlanRunner(TSetupForm& form, SetupSession& session, ProgressCounts total)
    : form_(form), session_(session), total_(total) {}

// Closes the journal's record of the copies when the run ended between CopyStart and CopyEnd, by a
// false return or an exception. The form's runner is gone before the rollback starts, so the
// record is closed by then.
PlanRunner::~PlanRunner() {
    if (loggedFiles_) form_.transaction_->LoggedFilesEnd();
}

PlanRunner::Result PlanRunner::Run(const std::vector<WorkItem>& plan) {
    for (const WorkItem& item : plan) {
        const KindDesign& design = DesignOf(item.Kind);
        // Goes through the stages one at a time, so one without items is still entered and left. A
        // plan that begins with a Copy item finds stage_ empty, enters Removal, leaves it and then
        // enters Copy.
        while (!stage_ || *stage_ < design.stage) {
            if (stage_) Leave(*stage_);
            stage_ = stage_ ? static_cast<RunStage>(static_cast<int>(*stage_) + 1) : RunStage::Removal;
            Enter(*stage_);
        }
        // The step has stored its reason through Fail. The stage is not left here, so a meter
        // still running is finished by the form's rollback.
        if (!(this->*design.carryOut)(item)) return result_;
    }
    // An empty plan entered no stage, so there is none to leave.
    if (stage_) Leave(*stage_);
    return result_;
}

// Copy gets no status here, because CopyStart sets it and starts the meter with the plan's totals
// once the journal has accepted the copies.
void PlanRunner::Enter(RunStage stage) {
    if (stage == RunStage::Removal) {
        form_.SetStatus("Removing previous version...");
        form_.progress_.Start(form_.StatusText);
    } else if (stage == RunStage::Registration) {
        form_.SetStatus("Registering packages and components...");
        // One RegisterRun serves the whole stage. The registration steps use register_ without
        // testing it, which holds because each of their rows names this stage.
        register_.emplace(session_);
    }
}

// Only the removal's meter ends with its stage; the copy's is finished by CopyEnd.
void PlanRunner::Leave(RunStage stage) {
    if (stage == RunStage::Removal) form_.progress_.Finish();
}

// Only stores the reason: the step must also return false to stop the run. The text must not be
// empty, since the form takes an empty failure for success.
void PlanRunner::Fail(std::string failure, RunOutcome outcome) {
    result_.failure = std::move(failure);
    result_.outcome = outcome;
}

// Adds to one tally shared by all the lines and the previous version's removal, and lets the run
// go on whatever the deletion reports.
bool PlanRunner::DeleteLine(const WorkItem& item) {
    result_.changed.Add(DeleteListedLine(session_, item.Key, item.Value));
    return true;
}

bool PlanRunner::RemovePrevious(const WorkItem&) {
    const RemovalResult removed = RemoveInstalled(session_);
    result_.changed.Add(removed.Changed);
    if (removed.Done) return true;
    // Its files would be replaced by the new ones: those are what could not be copied.
    std::string failure = "The previous version of " + form_.InstallName +
                          " could not be removed completely: a file of it may be in use.";
    // The first few of what stayed, by name.
    constexpr size_t kNamed = 5;
    const std::vector<std::string>& still = removed.StillRecorded;
    // With seven entries left, five are named and " and 2 more" follows; with none, the message
    // has no "Not removed" part.
    for (size_t i = 0; i < still.size() && i < kNamed; ++i)
        failure += (i == 0 ? "\r\n\r\nNot removed: " : ", ") + still[i];
    if (still.size() > kNamed) failure += " and " + std::to_string(still.size() - kNamed) + " more";
    Fail(failure + "\r\n\r\nNot all files copied !!", RunOutcome::FilesNotCopied);
    return false;
}

bool PlanRunner::UninstallEntry(const WorkItem&) {
    // The entry the user removes the installation with is there before the
    // first file: a run that is not undone leaves a log, and this removes it.
    form_.WriteUninstallEntry();
    return true;
}

bool PlanRunner::CopyStart(const WorkItem&) {
    InstallLog& log = *form_.log_;
    // Has to come before FileCount is given to the journal as the number the copies start after.
    // At 12, undoing deletes the copies logged after File 12 and leaves the earlier ones alone.
    log.ContinueCounters();
    // Each file is logged before its copy: the log is the journal's record of the copies.
    if (!form_.transaction_->LoggedFilesFrom(log.LogKeyPath(), "File", session_.State.FileCount)) {
        Fail(session_.State.FileCount > 0 ? "Not all files copied !!" : "No files copied !!",
             RunOutcome::FilesNotCopied);
        return false;
    }
    // Set only once the journal has taken the record, so that the destructor never ends one that
    // was not begun.
    loggedFiles_ = true;
    result_.copiedBytes = 0;
    form_.AddFinishText("Installing " + form_.InstallName);
    form_.SetStatus("Copying files...");
    form_.progress_.Start(form_.StatusText, total_);
    return true;
}

// A target that cannot be recorded does not end the run here. It clears copied_, which stops all
// further copying, and notes the group so that its path entries and settings are skipped; CopyEnd
// then reports the failure.
bool PlanRunner::Target(const WorkItem& item) {
    // Recorded first: the removal removes only files below the recorded targets.
    if (!form_.log_->LogTarget(item.Path)) {
        copied_ = false;
        leftOutGroup_ = item.Group;
        return true;
    }
    form_.log_->LogDir(item.Path);
    // The folders of it another installation of the program made are shared.
    if (!RecordSharedFolders(session_, item.Path)) {
        copied_ = false;
        leftOutGroup_ = item.Group;
        return true;
    }
    // The caption without its list of file kinds: "Unit & Libraries", "Documentation".
    const std::string& caption = form_.Groups[static_cast<size_t>(item.Group)].Check.Caption;
    // A caption of "Documentation (PDF)" gives "Documentation"; one without " (" is kept whole,
    // because find then returns npos.
    form_.progress_.SetPart(caption.substr(0, caption.find(" (")));
    return true;
}

bool PlanRunner::PathEntry(const WorkItem& item) {
    // Returning true lets the plan run on to CopyEnd, which reports the target that failed.
    if (GroupLeftOut(item)) return true;
    // The group's row decides between the two path lists. The item must belong to a group, as its
    // index is used untested.
    const bool library = kTargetGroups[static_cast<size_t>(item.Group)].Path == GroupPath::LibrarySearch;
    bool complete = true;
    if (library)
        AddSearchPath(session_, item.Path, &complete);
    else
        AddBrowsingPath(session_, item.Path, &complete);
    if (complete) return true;
    // Recorded but not made, the entry would be missing from the IDE with
    // nothing said: the IDE would not find the installed units.
    Fail("The folder \"" + item.Path + "\" could not be added to the IDE's " +
             (library ? "library path" : "browsing path") + ": the registry refused to read or write it.",
         RunOutcome::Failed);
    // Unlike a failed copy, this ends the run at once, without waiting for CopyEnd.
    return false;
}

bool PlanRunner::InstalledPath(const WorkItem& item) {
    if (!GroupLeftOut(item)) form_.log_->WriteSetting(item.Key, item.Path);
    return true;
}

// After the first copy that failed nothing more is copied or logged.
bool PlanRunner::Folder(const WorkItem& item) {
    if (!copied_) return true;
    copied_ = MakeCopiedFolder(session_, item.Path);
    // Worded to follow "Could not copy " in CopyEnd's message.
    if (!copied_) copyFailure_ = "the folder " + item.Path + ": its record could not be written to the install log.";
    return true;
}

bool PlanRunner::FileCopy(const WorkItem& item) {
    if (!copied_) return true;
    // An empty text means the file was copied. The test above keeps later items from overwriting
    // the first failure.
    copyFailure_ = CopyListedFile(session_, item.Found, item.Source, item.Path, item.Key);
    copied_ = copyFailure_.empty();
    // Only successful copies count; FinalEntry passes the sum on for the uninstall entry.
    if (copied_) result_.copiedBytes += item.Found.size;
    return true;
}

// Lets the plan itself declare the copy failed: the folders and files after it are passed over,
// and CopyEnd reports it without naming a file.
bool PlanRunner::CopyRefused(const WorkItem&) {
    copied_ = false;
    return true;
}

// The meter and the journal's record are closed before the result is looked at, so both outcomes
// leave them finished. Clearing loggedFiles_ keeps the destructor from ending the record a second
// time.
bool PlanRunner::CopyEnd(const WorkItem&) {
    form_.progress_.Finish();
    form_.transaction_->LoggedFilesEnd();
    loggedFiles_ = false;
    if (!copied_) {
        // Which file, and why: the one the copy stopped at.
        std::string failure = session_.State.FileCount > 0 ? "Not all files copied !!" : "No files copied !!";
        // Empty when a target could not be recorded or the plan refused the copy.
        if (!copyFailure_.empty()) failure += "\r\n\r\nCould not copy " + copyFailure_;
        Fail(std::move(failure), RunOutcome::FilesNotCopied);
        return false;
    }
    // Reached with no files at all too, which is no failure: the form then says "No files copied".
    form_.ReportCopy(true);
    return true;
}

// Never stops the run: without its own copy, the uninstall entry starts the program from where it
// is.
bool PlanRunner::Uninstaller(const WorkItem&) {
    form_.InstallLocalUninstaller();
    return true;
}

bool PlanRunner::Component(const WorkItem& item) {
    register_->Component(item.Value);
    return true;
}

// Serves both package kinds; the last argument tells a Package64 item from a Package one.
bool PlanRunner::Package(const WorkItem& item) {
    register_->Package(item.Value, item.Path, item.Kind == WorkKind::Package64);
    return true;
}

bool PlanRunner::Help(const WorkItem& item) {
    register_->Help(item.Value);
    return true;
}

bool PlanRunner::RegisterEnd(const WorkItem&) {
    // A failed line does not stop the run: the form still commits the installation and reports
    // RegistrationFailed instead of Done.
    result_.registered = register_->Finish();
    return true;
}

bool PlanRunner::Record(const WorkItem&) {
    form_.WriteRecord();
    return true;
}

// Writes the entry again, now with the version and the copied size, which were not known when
// UninstallEntry wrote it.
bool PlanRunner::FinalEntry(const WorkItem&) {
    form_.WriteFinalUninstallEntry(result_.copiedBytes);
    return true;
}

}  // namespace orvik
