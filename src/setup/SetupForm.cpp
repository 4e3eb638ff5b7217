#include "setup/SetupForm.h"

#include <algorithm>
#include <exception>
#include <optional>

#include "addon/TesselSetup.h"
#include "common/Text.h"
#include "ide/IdeText.h"
#include "ide/IdeCatalog.h"
#include "ide/IdeKeys.h"
#include "ide/LibraryInstall.h"
#include "ide/Profiles.h"
#include "settings/Value.h"
#include "config/Config.h"
#include "setup/FolderRights.h"
#include "setup/LicenseUnit.h"
#include "setup/LocalUninstaller.h"
#include "setup/UninstallEntry.h"
#include "setup/MissingIde.h"
#include "setup/PlanRunner.h"
#include "steps/FileCopy.h"
#include "steps/InstallLog.h"
#include "steps/InstallRecord.h"
#include "steps/PathRegistration.h"
#include "steps/Registration.h"
#include "steps/Removal.h"
#include "steps/SameFolder.h"
#include "steps/SourceTree.h"
#include "steps/SetupSession.h"
#include "steps/SharedRecords.h"
#include "steps/Transaction.h"

namespace orvik {

using platform::MessageAnswer;
using platform::MessageButtons;
using platform::MessageIcon;
using platform::RootKey;

namespace {

// Where the run's journal is, as the messages name it.
std::string ItsJournal() { return std::string("its journal (HKEY_CURRENT_USER\\") + kJournalKey + ")"; }

const char* const kUninstallNote =
    "NOTE:\r\nYou can uninstall the components via 'Programs and Features' in the Control Panel";
const char* const kRecycledNote = "Some old files that might have been modified are copied to your recycle bin";
const char* const kAddOnNeedsAdministrator =
    "The add-on Tessel was not offered: it installs into the Program Files and Windows folders, which only an "
    "administrator may change. To install it, run Setup again as an administrator (right-click Setup.exe, \"Run as "
    "administrator\").";
const char* const kCancelQuestion = "Cancel the installation? Everything it has changed so far will be undone.";

// What a rollback gave back, for the finish page and the run's log.
std::string UndoneText(const Transaction::Outcome& undone) {
    if (undone.complete) return "Nothing has been changed: everything the installation had done is undone.";
    std::string text = "Not everything could be undone. These stay recorded, and the next start of Setup undoes them:";
    for (const std::string& item : undone.notUndone) text += "\r\n" + item;
    return text;
}

// The changed files the recycle bin did not take, named so that the user can
// find them; empty when there are none.
std::string KeptFilesNote(const std::vector<std::string>& kept) {
    if (kept.empty()) return {};
    std::string note =
        "Some old files that might have been modified could not be moved to your recycle bin. They were kept here:";
    for (const std::string& path : kept) note += "\r\n" + path;
    return note;
}

// The IDE's texts (UTF-8, LibraryInstall.h) that the window can show and the
// file functions can reach: those with a form in the code page, converted.
std::vector<std::string> CodePageTexts(platform::Shell& shell, const std::vector<std::string>& texts) {
    std::vector<std::string> result;
    for (const std::string& text : texts)
        if (const std::optional<std::string> converted = Utf8ToCodePage(shell, text)) result.push_back(*converted);
    return result;
}

// Converts the list entry by entry, so a folder that has no form in the code page drops out alone
// and the other entries stay.
std::string CodePageList(platform::Shell& shell, const std::string& utf8List) {
    StringList entries;
    for (const std::string& entry : CodePageTexts(shell, SplitList(utf8List).Lines())) entries.Add(entry);
    return JoinList(entries);
}

// A size for people: megabytes with one decimal. What is needed is rounded up,
// so that a shortfall of a few bytes never reads "0.0 MB"; what is free, down.
std::string MegabytesText(std::uint64_t bytes, bool roundUp) {
    constexpr std::uint64_t kMegabyte = std::uint64_t{1024} * 1024;
    const std::uint64_t tenths = (bytes * 10 + (roundUp ? kMegabyte - 1 : 0)) / kMegabyte;
    return GroupedNumber(tenths / 10) + "." + std::to_string(tenths % 10) + " MB";
}

}  // namespace

TSetupForm::TSetupForm(platform::Platform& platform, SetupState& state, SetupFormHooks hooks)
    : TSetupForm(platform, state, ParseCommandLine(platform.shell.Arguments()), std::move(hooks)) {}

TSetupForm::TSetupForm(platform::Platform& platform, SetupState& state, SetupCommandLine commandLine,
                       SetupFormHooks hooks)
    : transaction_(std::make_unique<Transaction>(platform)),
      platform_(transaction_->Platform()),
      CommandLine(std::move(commandLine)),
      ComponentRegistry(platform_),
      state_(state),
      hooks_(std::move(hooks)),
      progress_(platform_.shell) {
    DesignSettingsStore(ComponentRegistry);
    // The browse button's tag is the group's place in the table + 1.
    for (size_t i = 0; i < Groups.size(); ++i) {
        Groups[i].Tag = static_cast<int>(i) + 1;
        Groups[i].SourceFolder = kTargetGroups[i].SourceFolder;
        Groups[i].Check.Caption = kTargetGroups[i].Caption;
    }
    WatchProgress();
}

// Two listeners with their own intervals hang on one meter: the first updates the window and lets
// the host stay responsive, the second writes to the trace. Both hold the form's address, so the
// form must not move while progress_ can call them.
void TSetupForm::WatchProgress() {
    progress_.Watch(kProgressShownEveryMs, true, [this](const ProgressMeter& meter) {
        ShowProgress(meter);
        if (hooks_.KeepAlive) hooks_.KeepAlive();
    });
    // The run's log gets a line now and then, never one per file.
    progress_.Watch(kProgressLoggedEveryMs, false, [this](const ProgressMeter& meter) {
        state_.SendTrace("progress", meter.Activity() + " " + meter.CountText());
    });
}

// An inactive meter hides the bar and clears position and text, so nothing of a finished step
// stays on the window.
void TSetupForm::ShowProgress(const ProgressMeter& meter) {
    ProgressBar.Visible = meter.Active();
    ProgressBar.Position = meter.Active() ? meter.PerMille() : 0;
    ProgressText = meter.Active() ? meter.CountText() : std::string();
    if (hooks_.Changed) hooks_.Changed();
}

// Releases things in the reverse of the order in which FormCreate made them: the log, the IDE
// model, the configuration.
TSetupForm::~TSetupForm() {
    // FormDestroy: the IDE model first, then the configuration.
    log_.reset();
    Install.reset();
    Config.Clear();
}

// The text goes to the window and to state_. RemovePreviousVersion and CopyGroups also hand
// StatusText to progress_.Start, so they must set the status first.
void TSetupForm::SetStatus(const std::string& text) {
    StatusText = text;
    state_.SendStatus(text);
    if (hooks_.Changed) hooks_.Changed();
}

void TSetupForm::Settle(RunOutcome outcome) {
    outcome_ = outcome;
    exitCode_ = ExitCodeFor(outcome);
}

void TSetupForm::Terminate(RunOutcome outcome) {
    Terminated = true;
    Settle(outcome);
}

std::unique_ptr<platform::UserClaim> TSetupForm::TakeRun(bool sayWhenRefused) {
    if (heldRun_) return std::make_unique<platform::UserClaim>();
    return sayWhenRefused ? ClaimRunOrSaySo(platform_) : platform_.shell.ClaimForUser(kRunClaimName);
}

std::unique_ptr<platform::UserClaim> TSetupForm::ClaimTheRun() { return TakeRun(true); }

// Shows the text and nothing more; setting ExitCode or ending the program is left to the caller.
void TSetupForm::ShowError(const std::string& text) {
    platform_.ui.ShowMessage(text, "Setup", MessageIcon::Error, MessageButtons::Ok);
}

// Empty text is dropped, so callers can pass unset configuration values and an empty KeptFilesNote
// without a test. Each paragraph is followed by a blank line.
void TSetupForm::AddFinishText(const std::string& text) {
    if (text.empty()) return;
    FinishText += text + "\r\n\r\n";
    state_.SendParagraph(text);
    if (hooks_.Changed) hooks_.Changed();
}

void TSetupForm::FormCreate() {
    const std::optional<RunOutcome> ended = StartUp();
    // Its last step, once there is a window to show.
    if (created_ && hooks_.FitSideImage) {
        try {
            hooks_.FitSideImage();
        } catch (const std::exception&) {
            // The side image is decoration: a failure leaves the panel as designed.
        }
    }
    if (ended) Terminate(*ended);
}

std::optional<RunOutcome> TSetupForm::StartUp() {
    state_.MessageHook = [this](const std::string& text) { AddFinishText(text); };
    changedFiles_ = {};
    Page = TSetupPage::Main;
    // The journal of a run that is going on (another Setup holds the run) is that run's own.
    if (const auto claim = TakeRun(false)) RecoverInterruptedRun();
    const SetupCommandLine& commandLine = CommandLine;
    Elevated = platform_.shell.IsElevated();
    // A standard user's entry is his own: Windows lists it beside the machine's.
    if (!Elevated) ComponentRegistry.SetUninstallRoot(TRootOption::hkCurrentUser);

    const std::string programPath = platform_.shell.ProgramPath();
    const std::string configFile = part_ ? part_->part.ConfigFile : ConfigFilePath(programPath);
    const ConfigLoadResult loaded = LoadConfig(platform_.files, platform_.shell, configFile, Config);
    if (!loaded.ok) {
        // Without a configuration there is no IDE to install into: say why and end.
        ShowError(loaded.message);
        return RunOutcome::ConfigUnreadable;
    }

    Caption = ComponentName() + " " + Config.Value("ComponentVersion") + " - Setup";
    const IdeSelection ide = ReadIdeSelection(Config);
    if (const std::string vendor = Config.Value("Registry"); !vendor.empty()) state_.RegistryVendor = vendor;
    PrimaryDir = RemoveBackslash(Config.Value("PrimaryDirectory"));
    SetupDir = AddBackslash(ExtractFilePath(programPath));
    InstallName = ComponentName() + " for " + Language();
    if (const std::string docType = Config.Value("DocType"); !docType.empty())
        DocGroup().Check.Caption += " (" + docType + ")";

    Install = MakeIdeModel(platform_, state_, ide);
    if (!commandLine.Profile.empty()) {
        // All the IDE's settings then come from and go to that profile.
        if (!ChooseProfile(commandLine.Profile)) return RunOutcome::IdeMissing;
        Install = MakeIdeModel(platform_, state_, ide);
    }
    // Installing into an IDE that is not there would copy into folders relative
    // to the current one and report success. A removal still runs: it replays
    // the log, which holds full paths, after the IDE itself has gone.
    if (!commandLine.Remove &&
        IdeMissing(*Install, !Install->RootDir.empty() && platform_.files.FolderExists(Install->RootDir))) {
        ShowError(MissingIdeMessage(Language(), Config.Value("LanguageVersion"), *Install,
                                    FindInstalledIdes(platform_.registryA, state_.RegistryVendor)));
        return RunOutcome::IdeMissing;
    }
    ComponentRegistry.SetProductName(Config.Value("RegistrySection"));
    // A file in the way of the copy is recorded before it is set aside, so that
    // the removal puts it back (in the log of the profile chosen by then).
    transaction_->OnReplaced = [this](const std::string& original, const std::string& keep) {
        return log_->LogItem(LogEntry::Replaced, original + kReplacedSeparator + keep);
    };
    // The removal the uninstall command starts reads the log it names, whatever
    // Setup.ini says now.
    if (commandLine.Remove) namedLog_ = ParseSectionArgument(commandLine.Section);
    LoadIdeSettings();
    OfferProfiles();
    for (TTargetGroup& group : Groups) InitChoice(group);
    SetStatus(Install->VersionName);
    // Which IDE this run works on, for whoever reads the log of a deployment.
    state_.SendTrace("ide", Language() + ", registry key " + Install->UserKey + ", root folder " + Install->RootDir);
    const std::string before = RecordedVersion(platform_.registryA, InstallName);
    state_.SendTrace("installed before", before.empty() ? std::string("none") : before);
    if (commandLine.Remove)
        state_.SendTrace("removing", before.empty() ? std::string("what the install log records") : before);
    else
        state_.SendTrace("installing", VersionStep(before, Config.Value("ComponentVersion")));
    created_ = true;

    if (commandLine.Remove) {
        RemoveMode = true;
        if (hooks_.MoveOffScreen) hooks_.MoveOffScreen();
        if (!HasInstallRecord(*log_)) {
            // Another Setup at work may be the one removing it: that is said first (exit code 10).
            if (!ClaimTheRun()) return RunOutcome::AlreadyRunning;
            // Nothing to remove, and nothing would remove it any more without the entry.
            platform_.ui.ShowMessage(NoInstallRecordText(InstallName, LogKeyPath()), "Info", MessageIcon::Warning,
                                     MessageButtons::Ok);
            return RunOutcome::NoRecord;
        }
        if (commandLine.Silent) {
            const auto claim = ClaimTheRun();
            if (!claim) return RunOutcome::AlreadyRunning;
            GoOnWhileIdeRuns();  // asked for the log; unattended, the answer is to go on
            return RemoveNow();
        }
        return StartRemoveMode();
    }
    if (!commandLine.Silent && !part_) return LicenseStep();
    return std::nullopt;
}

void TSetupForm::ReadPackageOutputDirs() {
    // From version 9 on the IDE keeps its output folders per platform; the
    // platform-neutral key is read after the Win32 one.
    std::vector<std::string> keys;
    if (Install->Version >= 9) keys.push_back(LibraryKeyFor(Install->Version, LibraryPlatform::Win32));
    keys.push_back(kLibraryKey);
    // Only folders that exist are taken: a package that no folder of the IDE
    // receives stays below the chosen package folder.
    auto read = [&](const char* first, const char* second) {
        for (const std::string& key : keys) {
            std::string value = Install->ReadString(RootKey::CurrentUser, key, first);
            if (value.empty()) value = Install->ReadString(RootKey::CurrentUser, key, second);
            if (!value.empty()) {
                const std::string folder = Install->ExpandPath(value);
                return platform_.files.FolderExists(folder) ? folder : std::string();
            }
        }
        return std::string();
    };
    DplOutputDir = read("PackageDPLOutputDir", "Package DPL Output");
    DcpOutputDir = read("PackageDLLOutputDir", "Package DCP Output");
    keys.clear();
    if (Install->Version >= 9) keys.push_back(LibraryKeyFor(Install->Version, LibraryPlatform::Win64));
    DplOutput64Dir = read("PackageDPLOutputDir", "Package DPL Output");
    DcpOutput64Dir = read("PackageDLLOutputDir", "Package DCP Output");
    keys.clear();
    if (const char* win64x = LibraryKeyFor(Install->Version, LibraryPlatform::Win64x)) keys.push_back(win64x);
    DplOutput64xDir = read("PackageDPLOutputDir", "Package DPL Output");
    DcpOutput64xDir = read("PackageDLLOutputDir", "Package DCP Output");
}

void TSetupForm::FillPalette() {
    // The list begins with one blank entry, which stands for no page; assign also drops what was
    // in the list before.
    PaletteEdit.Items.assign(1, std::string());
    const StringList pages = Install->ReadValueNamesUtf8(RootKey::CurrentUser, kPaletteKey);
    for (const std::string& name : CodePageTexts(platform_.shell, pages.Lines())) {
        // Leaves out names of fewer than two characters, names that begin with a dot and names
        // that contain ".Hidden". The length test comes first, so front() is not called on an
        // empty name.
        if (name.size() < 2 || name.front() == '.' || name.find(".Hidden") != std::string::npos) continue;
        PaletteEdit.Items.push_back(name);
    }
    if (const std::string additional = Config.Value("AdditionalPalette"); !additional.empty())
        for (const std::string& page : SplitList(additional).Lines()) PaletteEdit.Items.push_back(page);
}

void TSetupForm::ProposeFolders() {
    const std::string dplOutput = Install->DplOutput32;
    const std::string systemDir = platform_.shell.SystemDir();
    if (Install->IsBDS)
        AddDirChoice(PackageGroup().Edit, dplOutput + ";" + PrimaryDir);
    else
        AddDirChoice(PackageGroup().Edit, PrimaryDir + ";" + dplOutput);
    AddDirChoice(PackageGroup().Edit, "\\bin;" + systemDir);

    if (Install->IsBDS)
        AddDirChoice(UnitGroup().Edit, PrimaryDir + ";\\lib\\obj");
    else if (Install->IsDelphi)
        AddDirChoice(UnitGroup().Edit, PrimaryDir);
    else
        AddDirChoice(UnitGroup().Edit, "\\lib\\obj");
    AddDirChoice(UnitGroup().Edit, CodePageList(platform_.shell, Install->GetLibraryPath()));

    AddDirChoice(HeaderGroup().Edit, "\\include\\windows\\vcl;\\include\\vcl;\\include");
    AddDirChoice(SourceGroup().Edit, PrimaryDir + "\\Source;" + PrimaryDir);
    AddDirChoice(SourceGroup().Edit, CodePageList(platform_.shell, Install->GetBrowsingPath()));

    // The projects macro means something only to BDS IDEs.
    const IdeSelection ide = ReadIdeSelection(Config);
    // The projects folder is the same for every IDE since XE6: with several
    // IDEs each gets a folder of its own there (not one inside a shared folder,
    // which the first installation made and its removal could not take).
    if (Install->IsBDS && ide.VersionCode > 5)
        AddDirChoice(DemoGroup().Edit,
                     "$(BDSPROJECTSDIR)\\Orvik Demos" + (part_ ? " for " + Language() : std::string()));
    AddDirChoice(DemoGroup().Edit, PrimaryDir + "\\Demos");

    AddDirChoice(HelpGroup().Edit, Install->IsBDS ? PrimaryDir + "\\Doc" : std::string("\\Help"));
    AddDirChoice(HelpGroup().Edit, PrimaryDir + "\\Help");
    AddDirChoice(DocGroup().Edit, PrimaryDir + "\\Doc");
}

void TSetupForm::RestoreChoices() {
    // What is not remembered (or not readable) keeps the proposal: every group
    // ticked, the first proposed folder, no palette page.
    RememberedChoices proposal;
    for (size_t i = 0; i < Groups.size(); ++i) proposal.groups[i] = {true, Groups[i].Edit.Text};
    const RememberedChoices remembered = log_->ReadChoices(proposal);
    PaletteEdit.Text = remembered.palette;
    for (size_t i = 0; i < Groups.size(); ++i) {
        Groups[i].Check.Checked = remembered.groups[i].checked;
        Groups[i].Edit.Text = remembered.groups[i].path;
    }
}

// Adds each entry of a semicolon list that the box does not have yet. With the root folder
// "C:\Ide\" the entry "\bin" becomes "C:\Ide\bin" and then goes through CollapsePath, while
// "D:\Lib" is taken as it stands. Needs Install, so it cannot run before the IDE model exists.
void TSetupForm::AddDirChoice(TComboBox& combo, const std::string& candidates) {
    for (std::string entry : SplitList(candidates).Lines()) {
        if (entry.empty()) continue;
        if (entry.front() == '\\') entry = Install->CollapsePath(RemoveBackslash(Install->RootDir) + entry);
        bool listed = false;
        for (const std::string& item : combo.Items) listed = listed || SameTextAscii(item, entry);
        if (!listed) combo.Items.push_back(entry);
        // Only the first entry to arrive is selected; later calls for the same box find ItemIndex
        // set and leave the choice alone.
        if (combo.ItemIndex < 0 && !combo.Items.empty()) {
            combo.ItemIndex = 0;
            combo.Text = combo.Items.front();
        }
    }
}

void TSetupForm::InitChoice(TTargetGroup& group) {
    bool empty = true;
    for (const platform::FindEntry& entry : platform_.files.Find(GroupSource(group) + "\\*.*"))
        if (!entry.name.empty() && entry.name.front() != '.') empty = false;
    if (empty) {
        group.Check.Enabled = false;
        group.Edit.Enabled = false;
        group.BrowseEnabled = false;
    }
}

std::optional<RunOutcome> TSetupForm::LicenseStep() {
    const LicenseOutcome outcome = ShowLicense(platform_, hooks_.ShowLicenseDialog);
    if (outcome == LicenseOutcome::Declined) return RunOutcome::Cancelled;
    if (outcome == LicenseOutcome::Unreadable) return RunOutcome::LicenceUnreadable;
    return std::nullopt;
}

RunOutcome TSetupForm::StartRemoveMode() {
    // Refused before the question: a removal that could not start would ask in vain.
    const auto claim = ClaimTheRun();
    if (!claim) return RunOutcome::AlreadyRunning;
    const std::string question =
        "Remove all " + Language() + " " + ComponentName() + " components \r\nand delete all files?";
    if (platform_.ui.ShowMessage(question, "Confirm", MessageIcon::Warning, MessageButtons::YesNo) ==
            MessageAnswer::Yes &&
        GoOnWhileIdeRuns())
        return RemoveNow();
    return RunOutcome::Cancelled;
}

RunOutcome TSetupForm::RemoveNow() {
    // An upgrade that never ended gives the old version back first; this removes it then.
    RecoverInterruptedRun();
    bool complete = true;
    try {
        SetupSession session = Session();
        progress_.Start("Removing files...");
        changedFiles_.Add(DeleteListed(session));
        const RemovalResult removed = RemoveInstalled(session);
        changedFiles_.Add(removed.Changed);
        complete = removed.Done;
        progress_.Finish();
    } catch (const std::exception& error) {
        progress_.Finish();
        ShowError(error.what());
        return RunOutcome::Failed;
    }
    const std::string kept = KeptFilesNote(changedFiles_.Kept);
    if (!kept.empty()) state_.SendParagraph(kept);
    std::string text = complete ? ComponentName() + " is removed"
                                : ComponentName() +
                                      " is not removed completely: what could not be undone stays recorded, "
                                      "and is kept, so that running the removal again finishes it.";
    platform_.ui.ShowMessage(text + (kept.empty() ? "" : "\r\n\r\n" + kept), "Info", MessageIcon::Information,
                             MessageButtons::Ok);
    return complete ? RunOutcome::Done : RunOutcome::Failed;
}

SetupSession TSetupForm::Session() {
    SetupSession session(platform_, state_, *Install, ComponentRegistry, *log_, Config);
    session.SetupDir = SetupDir;
    session.SourceDir = SourceDir;
    session.InstallName = InstallName;
    session.DplOutputDir = DplOutputDir;
    session.DcpOutputDir = DcpOutputDir;
    session.DplOutput64Dir = DplOutput64Dir;
    session.DcpOutput64Dir = DcpOutput64Dir;
    session.DplOutput64xDir = DplOutput64xDir;
    session.DcpOutput64xDir = DcpOutput64xDir;
    session.PaletteText = PaletteEdit.Text;
    session.PackageFolder = PackageGroup().Edit.Text;
    session.HelpFolder = HelpGroup().Edit.Text;
    session.Progress = &progress_;
    return session;
}

bool TSetupForm::IdeIsRunning() {
    const std::string language = Language();
    if (!language.empty() && platform_.shell.FindTopWindow(language)) return true;
    // The IDE's main window carries the open project in its title, so the
    // title alone rarely finds it: its program among the running ones does.
    const std::vector<std::string> programs = Install->ProgramPaths();
    // Without known program paths there is nothing to compare, and the running programs are not
    // listed.
    if (programs.empty()) return false;
    for (const std::string& running : platform_.shell.RunningProgramPaths())
        for (const std::string& program : programs)
            if (SamePath(running, program)) return true;
    return false;
}

// Returns true without asking when the IDE is not running. Otherwise the answer decides, and
// anything but Yes means stop.
bool TSetupForm::GoOnWhileIdeRuns() {
    if (!IdeIsRunning()) return true;
    const std::string language = Language().empty() ? std::string("the IDE") : Language();
    const std::string question = "Setup probably won't be able to remove/install all\r\nfiles while " + language +
                                 " is running.\r\n\r\nContinue anyway?";
    return platform_.ui.ShowMessage(question, "Note", MessageIcon::Warning, MessageButtons::YesNo) ==
           MessageAnswer::Yes;
}

void TSetupForm::OKBtnClick() {
    // An ending program installs nothing; nor does a click that gets in while a run goes.
    if (!created_ || Terminated || Page != TSetupPage::Main || running_) return;
    running_ = true;
    struct RunEnds {
        TSetupForm& form;
        ~RunEnds() {
            form.running_ = false;
            form.progress_.Finish();
        }
    } runEnds{*this};
    const RunOutcome outcome = InstallNow();
    // Another Setup at work: this one has changed nothing and ends.
    if (outcome == RunOutcome::AlreadyRunning)
        Terminate(outcome);
    else
        Settle(outcome);
}

RunOutcome TSetupForm::InstallNow() {
    const auto claim = ClaimTheRun();
    if (!claim) return RunOutcome::AlreadyRunning;
    RecoverInterruptedRun();  // one that ended while this window stood open
    if (!GoOnWhileIdeRuns()) return RunOutcome::Cancelled;
    try {
        return InstallRun();
    } catch (const std::exception& error) {
        // An error outside the journaled work: nothing of it is to undo.
        ShowError(error.what());
        return RunOutcome::Failed;
    }
}

bool TSetupForm::CanCancel() const { return running_ && transaction_->Active() && !transaction_->StopRequested(); }

bool TSetupForm::CancelAsked() const { return running_ && transaction_->StopRequested(); }

void TSetupForm::RecoverInterruptedRun() {
    const Transaction::Recovery recovery = transaction_->RecoverInterrupted();
    if (recovery.what == Transaction::Interrupted::None) return;
    if (recovery.what == Transaction::Interrupted::Committed) {
        AddFinishText("An earlier run of Setup was stopped while it was finishing; Setup has finished it.");
        return;
    }
    AddFinishText("An earlier run of Setup did not end (it was stopped, or the computer was turned off). " +
                  std::string(recovery.outcome.complete ? "Setup has undone what it had changed."
                                                        : "Setup has undone what it could."));
    if (!recovery.outcome.complete) AddFinishText(UndoneText(recovery.outcome));
}

bool TSetupForm::TargetsAreComplete() {
    for (size_t i = 0; i < Groups.size(); ++i) {
        const TTargetGroup& group = Groups[i];
        if (!group.TakesPart()) continue;
        const std::string target = Install->ExpandPath(group.Edit.Text);
        // The Units and Source folders go on the IDE's semicolon lists, where a
        // ";" in a name would make two entries, one of them perhaps the user's own.
        const bool onIdePath = kTargetGroups[i].Path != GroupPath::None;
        if (onIdePath && (group.Edit.Text.find(';') != std::string::npos || target.find(';') != std::string::npos)) {
            ShowError("The folder for \"" + group.Check.Caption + "\" holds a \";\": \"" + group.Edit.Text +
                      "\".\r\nThe IDE separates the folders of its paths with \";\". Choose a folder whose name has "
                      "no \";\".\r\n\r\nNothing has been changed.");
            return false;
        }
        if (!IsAbsolutePath(target)) {
            ShowError("The folder for \"" + group.Check.Caption + "\" is not a complete path: \"" + group.Edit.Text +
                      "\".\r\nChoose a folder that begins with a drive (C:\\...) or a network share "
                      "(\\\\server\\share).\r\n\r\nNothing has been changed.");
            return false;
        }
        if (!TargetApartFromSource(group, target)) return false;
        if (!Elevated && !TargetWritable(group, target)) return false;
    }
    return true;
}

bool TSetupForm::TargetWritable(const TTargetGroup& group, const std::string& target) {
    // Only an administrator may write below Program Files and the Windows
    // folder (the IDE's own include folder, the system folder): said before
    // anything changes, not as a copy that fails half-way.
    if (CanCreateIn(platform_.files, target)) return true;
    ShowError("The folder for \"" + group.Check.Caption + "\" cannot be changed with your rights: \"" + target +
              "\".\r\nChoose another folder, or run Setup as an administrator (right-click Setup.exe, \"Run as "
              "administrator\").\r\n\r\nNothing has been changed.");
    return false;
}

bool TSetupForm::TargetApartFromSource(const TTargetGroup& group, const std::string& target) {
    platform::FileSystem& files = platform_.files;
    const std::string source = GroupSource(group);
    const std::string targetKey = FolderKey(files, target);
    const std::string sourceKey = FolderKey(files, source);
    if (targetKey == sourceKey) return true;  // nothing to copy: the files are there already
    std::string problem;
    if (KeyWithin(targetKey, sourceKey))
        problem = "lies inside the folder its files are copied from";
    else if (KeyWithin(sourceKey, targetKey))
        problem = "holds the folder its files are copied from";
    else
        return true;
    ShowError("The folder for \"" + group.Check.Caption + "\" " + problem + ": \"" + target + "\" and \"" + source +
              "\".\r\nChoose a folder outside the distribution's \"" + group.SourceFolder +
              "\" folder.\r\n\r\nNothing has been changed.");
    return false;
}

RunOutcome TSetupForm::InstallRun() {
    // Checked before the previous installation is removed: nothing changes then.
    if (!TargetsAreComplete()) return RunOutcome::Failed;
    std::optional<UnreadableFolder> unreadable;
    const std::vector<WorkItem> plan = PlanInstall(&unreadable);
    if (unreadable) return RefuseUnreadable(*unreadable);
    const CopyPlan needs = CopyNeeds(plan);
    if (!EnoughFreeSpace(needs)) return RunOutcome::NotEnoughSpace;
    if (!transaction_->Begin()) {
        ShowError("Setup could not begin the installation: " + ItsJournal() +
                  " could not be written, or holds a run that is not undone yet.\r\n\r\nNothing has been changed.");
        return RunOutcome::Failed;
    }
    // From here to the commit every change is journaled: whatever ends the
    // run early is undone, and the previous version comes back as it was.
    std::string failure;
    RunOutcome failed = RunOutcome::Failed;
    bool registered = true;
    try {
        SetupSession session = Session();
        PlanRunner runner(*this, session, needs.total);
        const PlanRunner::Result result = runner.Run(plan);
        failure = result.failure;
        failed = result.outcome;
        registered = result.registered;
        copiedBytes_ = result.copiedBytes;
        changedFiles_.Add(result.changed);
    } catch (const std::exception& error) {
        failure = error.what();
        failed = RunOutcome::Failed;
    }
    if (transaction_->JournalFailed()) {
        // Whatever the step made of the refusal, the cause is the platform's.
        failure = "Setup could not record a change of the installation in " + ItsJournal() + ".";
        failed = RunOutcome::Failed;
    } else if (failure.empty() && transaction_->Doomed()) {
        failure = "A change of the installation could not be completed.";
        failed = RunOutcome::Failed;
    }
    if (transaction_->StopRequested()) {
        failure = "The installation was cancelled.";
        failed = RunOutcome::Cancelled;
    }
    if (!failure.empty()) return RollBackRun(failure, failed);
    if (!CommitRun())
        return RollBackRun("Setup could not mark the start of its commit in " + ItsJournal() + ".", RunOutcome::Failed);
    return OfferAddOn(FinishRun(true, registered));
}

RunOutcome TSetupForm::RefuseUnreadable(const UnreadableFolder& unreadable) {
    // A folder that lists in part would copy in part, and a previous version
    // removed for it would be gone: the run ends before it changes anything.
    const std::string reason = Trim(platform_.shell.ErrorText(unreadable.Error));
    state_.SendTrace("failed", "listing \"" + unreadable.Folder + "\": error " + std::to_string(unreadable.Error));
    AddFinishText("The folder \"" + unreadable.Folder + "\" of the distribution could not be read" +
                  (reason.empty() ? std::string(".") : ": " + reason) +
                  "\r\nIts files cannot be copied.\r\n\r\nNothing has been changed.");
    AddFinishText("No files copied !!");
    SetStatus("Done");
    Page = TSetupPage::Finish;
    if (hooks_.Changed) hooks_.Changed();
    return RunOutcome::FilesNotCopied;
}

RunOutcome TSetupForm::RollBackRun(const std::string& failure, RunOutcome outcome) {
    progress_.Finish();
    state_.SendTrace("failed", failure);
    SetStatus("Undoing the changes...");
    const Transaction::Outcome undone = transaction_->Rollback();
    // Nothing went to the bin, and no changed file was kept: all is back.
    changedFiles_ = {};
    AddFinishText(failure);
    AddFinishText(UndoneText(undone));
    SetStatus("Done");
    Page = TSetupPage::Finish;
    if (hooks_.Changed) hooks_.Changed();
    return outcome;
}

bool TSetupForm::CommitRun() {
    const Transaction::Outcome committed = transaction_->Commit();
    if (!committed.begun) return false;
    for (const std::string& item : committed.notUndone) state_.SendTrace("unsettled", item);
    // The removal counted the changed files as recycled; those the bin did not take are kept.
    changedFiles_.Recycled = std::max(0, changedFiles_.Recycled - static_cast<int>(committed.kept.size()));
    changedFiles_.Kept.insert(changedFiles_.Kept.end(), committed.kept.begin(), committed.kept.end());
    return true;
}

std::string TSetupForm::GroupSource(const TTargetGroup& group) const {
    if (!part_) return SetupDir + group.SourceFolder;
    return PartItemPath(platform_.files, part_->layout, part_->part, group.SourceFolder);
}

std::string TSetupForm::LogKeyPath() {
    ComponentRegistry.SetSection(log_->LogSection());
    const std::string& path = ComponentRegistry.KeyPath();
    return !path.empty() && path[0] == '\\' ? path.substr(1) : path;
}

void TSetupForm::InstallLocalUninstaller() {
    const std::string folder =
        UninstallerFolder(platform_.shell, Elevated, Config.Value("RegistrySection"), log_->ChoicesSection());
    const std::string programPath = platform_.shell.ProgramPath();
    const std::string configFile = part_ ? part_->part.ConfigFile : ConfigFilePath(programPath);
    UninstallProgram = InstallUninstaller(platform_, *log_, programPath, configFile, folder);
    // Without its copy the entry starts the program where it is, as it always did.
    state_.SendTrace("uninstaller", UninstallProgram.empty() ? "not copied to \"" + folder + "\""
                                                             : "copied to \"" + UninstallProgram + "\"");
}

std::string TSetupForm::RemoveCommand() const {
    // Quoted, so a path with blanks cannot be split into another program's name.
    // It names the log it removes, whatever Setup.ini says by then.
    std::string command = "\"" + UninstallerProgram() + "\" /Remove " +
                          SectionArgument(Config.Value("RegistrySection"), log_->ChoicesSection());
    // The entry of one IDE of several removes that one only.
    // (Its own copy is of that one alone.)
    if (part_ && UninstallProgram.empty()) command += " \"/IDES=" + part_->part.Name + "\"";
    // The entry of one profile removes that profile's installation.
    if (!state_.Profile.empty()) command += " \"/PROFILE=" + state_.Profile + "\"";
    return command;
}

void TSetupForm::LoadIdeSettings() {
    ReadPackageOutputDirs();
    FillPalette();
    ProposeFolders();
    std::string choicesSection = ChoicesSection(*Install, state_.Profile);
    if (namedLog_) {
        ComponentRegistry.SetProductName(namedLog_->RegistrySection);
        choicesSection = namedLog_->ChoicesSection;
    }
    log_ = MakeInstallLog(ComponentRegistry, state_, platform_.files, choicesSection);
    RestoreChoices();
    if (Install->IsBDS) {
        PaletteEdit.Text = "Data Access";
        PaletteEdit.Enabled = false;
    }
    try {
        SourceDir = log_->ReadSourceDir();
    } catch (const std::exception&) {
        SourceDir.clear();  // a corrupt value counts as absent
    }
}

void TSetupForm::OfferProfiles() {
    ProfileShown = false;
    ProfileBox = TComboBox();
    if (!Install->IsBDS) return;
    const std::vector<std::string> profiles =
        FindProfiles(platform_.registryA, state_.RegistryVendor, Install->VersionKey);
    if (profiles.empty()) return;
    ProfileShown = true;
    ProfileBox.Items.push_back("BDS");
    ProfileBox.Items.insert(ProfileBox.Items.end(), profiles.begin(), profiles.end());
    ProfileBox.Text = state_.Profile.empty() ? std::string("BDS") : state_.Profile;
    for (size_t i = 0; i < ProfileBox.Items.size(); ++i)
        if (ProfileBox.Items[i] == ProfileBox.Text) ProfileBox.ItemIndex = static_cast<int>(i);
}

void TSetupForm::ProfileBoxChange() {
    if (!created_ || Terminated || running_ || Page != TSetupPage::Main || !ProfileShown) return;
    const std::string chosen =
        MatchProfile(std::vector<std::string>(ProfileBox.Items.begin() + 1, ProfileBox.Items.end()), ProfileBox.Text);
    const std::string profile = chosen == "BDS" ? std::string() : chosen;
    if (chosen.empty() || profile == state_.Profile) {
        OfferProfiles();  // back to the profile in use
        return;
    }
    // Everything the window proposed came from the other profile's settings.
    state_.Profile = profile;
    InstallName = ComponentName() + " for " + Language() + ProfileSuffix(profile);
    const IdeSelection ide = ReadIdeSelection(Config);
    log_.reset();
    Install = MakeIdeModel(platform_, state_, ide);
    PaletteEdit = TComboBox();
    for (TTargetGroup& group : Groups) {
        const bool enabled = group.Edit.Enabled;
        group.Edit = TComboBox();
        group.Edit.Enabled = enabled;
    }
    LoadIdeSettings();
    OfferProfiles();
    state_.SendTrace("ide", "registry key " + Install->UserKey + ", root folder " + Install->RootDir);
    if (hooks_.Changed) hooks_.Changed();
}

bool TSetupForm::ChooseProfile(const std::string& name) {
    const std::vector<std::string> profiles =
        FindProfiles(platform_.registryA, state_.RegistryVendor, Install->VersionKey);
    const std::string profile = MatchProfile(profiles, name);
    if (profile.empty()) {
        std::string found;
        for (const std::string& each : profiles) found += (found.empty() ? "" : ", ") + each;
        ShowError("The IDE " + Language() + " has no profile \"" + name + "\" (HKEY_CURRENT_USER\\Software\\" +
                  state_.RegistryVendor + "\\" + name + "\\" + Install->VersionKey + ").\r\n" +
                  (found.empty() ? std::string("It has none besides the default one, BDS.")
                                 : "Its profiles: BDS (the default), " + found + ".") +
                  "\r\n\r\nNothing has been changed.");
        return false;
    }
    state_.Profile = profile == "BDS" ? std::string() : profile;
    InstallName += ProfileSuffix(state_.Profile);
    return true;
}

void TSetupForm::UsePart(DistributionLayout layout, IdePart part) {
    part_ = PartOfMany{std::move(layout), std::move(part)};
}

void TSetupForm::WriteUninstallEntry() {
    // The log holds something before the entry is there: a removal that finds
    // no record keeps the entry, and a run stopped right after it must not
    // leave one that nothing removes.
    log_->WriteLogText(kSourceDirValue, SetupDir);
    ComponentRegistry.WriteUninstallEntry(InstallName, RemoveCommand(), "");
}

std::vector<WorkItem> TSetupForm::PlanInstall(std::optional<UnreadableFolder>* unreadable) {
    PlanInputs inputs;
    inputs.DeleteLines = SectionLines(Config, kDeleteSection);
    inputs.RegisterLines = SectionLines(Config, kRegisterSection);
    const LogContents previous = log_->ReadLog();
    inputs.Previous = &previous;
    inputs.Packages = {DplOutputDir, DcpOutputDir, DplOutput64Dir, DcpOutput64Dir, DplOutput64xDir, DcpOutput64xDir};
    inputs.PackageTarget = Install->ExpandPath(PackageGroup().Edit.Text);
    for (size_t i = 0; i < Groups.size(); ++i) {
        if (!Groups[i].TakesPart()) continue;
        PlannedGroup group;
        group.Index = i;
        group.Text = Groups[i].Edit.Text;
        group.Target = Install->ExpandPath(group.Text);
        group.Source = GroupSource(Groups[i]);
        group.Files = ListSourceTree(platform_.files, group.Source, group.Target);
        if (unreadable && group.Files.Unreadable && !*unreadable) *unreadable = group.Files.Unreadable;
        inputs.Groups.push_back(std::move(group));
    }
    return BuildInstallPlan(inputs);
}

bool TSetupForm::EnoughFreeSpace(const CopyPlan& plan) {
    std::string shortDrives;
    for (const CopyPlan::VolumeNeed& need : plan.volumes) {
        if (need.root.empty() || need.fileSizes.empty()) continue;
        // A volume that cannot be asked is not held against the installation.
        const std::optional<std::uint64_t> free = platform_.files.FreeBytes(need.root);
        if (!free) continue;
        // Files take whole clusters: a library of small files takes far more than its bytes.
        const std::uint64_t needed = need.SpaceNeeded(platform_.files.ClusterBytes(need.root).value_or(4096));
        if (*free >= needed) continue;
        state_.SendTrace("space", need.root + " receives " + GroupedNumber(need.bytes) + " bytes in " +
                                      GroupedNumber(need.fileSizes.size()) + " files, needs " + GroupedNumber(needed) +
                                      ", " + GroupedNumber(*free) + " free");
        shortDrives += "\r\nDrive " + RemoveBackslash(need.root) + " needs " + MegabytesText(needed, true) + ", has " +
                       MegabytesText(*free, false) + " free: " + MegabytesText(needed - *free, true) + " short.";
    }
    if (shortDrives.empty()) return true;
    ShowError("There is not enough free space for the files of " + InstallName + "." + shortDrives +
              "\r\n\r\nFree some space there or choose folders on another drive. Nothing has been changed.");
    return false;
}

void TSetupForm::ReportCopy(bool copied) {
    if (copied)
        AddFinishText(state_.FileCount > 0 ? "All files copied successfully" : "No files copied");
    else
        AddFinishText(state_.FileCount > 0 ? "Not all files copied !!" : "No files copied !!");
}

RunOutcome TSetupForm::FinishRun(bool copied, bool registered) {
    for (const char* name : {"Message", "Message1", "Message2", "Message3"}) AddFinishText(Config.Value(name));
    AddFinishText(kUninstallNote);
    if (changedFiles_.Recycled > 0) AddFinishText(kRecycledNote);
    AddFinishText(KeptFilesNote(changedFiles_.Kept));
    SetStatus("Done");
    Page = TSetupPage::Finish;
    if (hooks_.Changed) hooks_.Changed();
    return !copied ? RunOutcome::FilesNotCopied : registered ? RunOutcome::Done : RunOutcome::RegistrationFailed;
}

void TSetupForm::WriteFinalUninstallEntry(std::uint64_t copiedBytes) {
    const std::string programPath = UninstallerProgram();
    UninstallDetails details = LibraryUninstallDetails(programPath, RemoveCommand(), ComponentRegistry.CompanyName(),
                                                       PrimaryFolder(*Install, PrimaryDir), copiedBytes);
    AddReleaseDetails(details, Config, platform_.shell.Now());
    ComponentRegistry.WriteUninstallEntry(InstallName, RemoveCommand(), Config.Value("ComponentVersion"), details);
}

RunOutcome TSetupForm::OfferAddOn(RunOutcome run) {
    if (part_) return run;  // offered once, after every IDE of the distribution
    if (CommandLine.NoAddOn) {
        state_.SendTrace("add-on", "not offered: /NOADDON");
        return run;
    }
    addon::TesselSetup tessel(platform_, state_);
    if (!Elevated) {
        // It installs into Program Files and the Windows folder: a standard user could not finish it.
        if (tessel.ShipsNewer(SetupDir)) AddFinishText(kAddOnNeedsAdministrator);
        return run;
    }
    const addon::OfferResult offer = tessel.OfferAddOn(SetupDir);
    if (offer == addon::OfferResult::EndProgram) Terminated = true;
    return AfterAddOn(run, offer == addon::OfferResult::Failed);
}

void TSetupForm::WriteRecord() {
    log_->WriteCounts(SetupDir);
    // For the other installations of the program, which share with this one.
    SetupSession session = Session();
    RecordInstallation(session);
    RememberedChoices choices;
    choices.palette = PaletteEdit.Text;
    for (size_t i = 0; i < Groups.size(); ++i) {
        choices.groups[i].checked = Groups[i].Check.Checked;
        choices.groups[i].path = Groups[i].Edit.Text;
    }
    log_->WriteChoices(choices);
}

// Leaving after a run that failed still tells the caller it failed.
void TSetupForm::CancelBtnClick() {
    if (running_) {
        if (CanCancel() && platform_.ui.ShowMessage(kCancelQuestion, "Confirm", MessageIcon::Question,
                                                    MessageButtons::YesNo) == MessageAnswer::Yes)
            transaction_->RequestStop();
        return;
    }
    Terminate(LeftByCancel(outcome_));
}

void TSetupForm::CloseBtnClick() { Terminated = true; }

void TSetupForm::InfoBtnClick() {
    // Notepad by its full path: a notepad.exe planted beside the program must not answer.
    const std::string notepad = AddBackslash(platform_.shell.WindowsDir()) + "notepad.exe";
    const std::string programReadMe = ChangeFileExt(platform_.shell.ProgramPath(), ".txt");
    std::string readMe = programReadMe;
    if (part_) {
        const std::string found =
            PartFile(platform_.files, part_->layout, part_->part, {ExtractFileName(programReadMe)});
        if (!found.empty()) readMe = found;
    }
    platform_.shell.StartProgram("\"" + notepad + "\" \"" + readMe + "\"");
}

// Tags count from 1, so tag 1 is Groups[0]. Other values are ignored, and so is a click when
// FormCreate ended before it built the IDE model.
void TSetupForm::BrowseBtnClick(int tag) {
    if (tag < 1 || tag > static_cast<int>(Groups.size()) || !Install) return;
    TComboBox& combo = Groups[static_cast<size_t>(tag - 1)].Edit;
    std::string folder = Install->ExpandPath(combo.Text);
    // A folder that does not exist yet cannot be the dialog's starting point, so the IDE's root
    // folder is used.
    if (!platform_.files.FolderExists(folder)) folder = Install->RootDir;
    // A cancelled dialog returns no value and leaves the text as it was.
    if (const auto chosen = platform_.ui.BrowseForFolder(folder)) combo.Text = Install->CollapsePath(*chosen);
}

}  // namespace orvik
