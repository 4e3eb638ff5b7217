// TSetupForm: the setup window's logic. It holds the state of the window's
// controls (captions, ticks, enabled flags, combo box lists and texts, status
// text, finish text, current page) and the handlers the window forwards its
// clicks to. The Win32 view renders this state; tests drive the handlers
// directly with the in-memory platform.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "common/SetupState.h"
#include "common/StringList.h"
#include "config/MultiDistribution.h"
#include "platform/Platform.h"
#include "settings/EasyRegistry.h"
#include "setup/CommandLine.h"
#include "setup/ExitCodes.h"
#include "setup/OneRun.h"
#include "setup/RunOutcome.h"
#include "steps/FileCopy.h"
#include "steps/InstallPlan.h"
#include "steps/InstallRecord.h"
#include "steps/Progress.h"
#include "steps/Removal.h"
#include "steps/RunObjects.h"
#include "steps/TargetGroups.h"

namespace orvik {

class TComponentInstall;
class InstallLog;
class Transaction;
struct SetupSession;

struct TCheckBox {
    std::string Caption;
    bool Checked = true;  // all seven are ticked at design time
    bool Enabled = true;
};

struct TComboBox {
    std::vector<std::string> Items;
    int ItemIndex = -1;
    std::string Text;  // free text; follows the selected item
    bool Enabled = true;
};

// One of the seven target groups (kTargetGroups): check box, folder box and "..." button.
struct TTargetGroup {
    int Tag = 0;                         // the browse button's tag, 1..7
    const char* SourceFolder = nullptr;  // sub-folder beside the program holding the group's files
    TCheckBox Check;
    TComboBox Edit;
    bool BrowseEnabled = true;

    bool TakesPart() const { return Check.Enabled && Check.Checked && !Edit.Text.empty(); }
};

enum class TSetupPage { Main, Finish };

// The bar under the target groups while files are copied or removed.
struct TProgressBar {
    bool Visible = false;
    int Position = 0;  // 0..kMax
    static constexpr int kMax = 1000;
};

// What the window layer lends the logic. Every hook is optional.
struct SetupFormHooks {
    // The state changed in the middle of a handler (status text during a run): repaint now.
    std::function<void()> Changed;
    // The licence dialog for a file beside the program; true when accepted.
    std::function<bool(const std::string& path, const std::string& bytes)> ShowLicenseDialog;
    // Remove mode: the window is moved out of sight before the question.
    std::function<void()> MoveOffScreen;
    // Start-up's last step: fit the side image to its panel.
    std::function<void()> FitSideImage;
    // Called between files of long work, after Changed: let the window answer
    // its messages (repaint, move) without taking input for its controls.
    std::function<void()> KeepAlive;
};

class TSetupForm {
    // Built first: everything below works through its view of the platform,
    // which journals the install run's changes so that they can be undone.
    std::unique_ptr<Transaction> transaction_;
    platform::Platform& platform_;

public:
    // The command line as the program's start parsed it.
    TSetupForm(platform::Platform& platform, SetupState& state, SetupCommandLine commandLine,
               SetupFormHooks hooks = {});
    // The same with the platform's own arguments (the tests' way in).
    TSetupForm(platform::Platform& platform, SetupState& state, SetupFormHooks hooks = {});
    ~TSetupForm();  // FormDestroy
    TSetupForm(const TSetupForm&) = delete;
    TSetupForm& operator=(const TSetupForm&) = delete;

    // One IDE of a distribution for several (before FormCreate): its
    // configuration, its files (the shared ones from the top folder, which is
    // SetupDir), and a removal command that names it. The licence and the
    // add-on offer are then the caller's, once for all the IDEs.
    void UsePart(DistributionLayout layout, IdePart part);
    // The run is held by the caller, which runs several IDEs in turn and holds it
    // across them all (nullptr: this form claims it for its own work again).
    void UseHeldRun(const platform::UserClaim* held) { heldRun_ = held; }

    // Handlers.
    void FormCreate();
    void OKBtnClick();
    // Another profile picked in ProfileBox: the window's proposals, choices and
    // log are that profile's from now on.
    void ProfileBoxChange();
    // Before the work and after it: ends the program. During the install run:
    // asks whether to cancel it, and on Yes the run stops and is undone.
    void CancelBtnClick();
    // The install run's changes are being made and can still be undone.
    bool CanCancel() const;
    // The user has cancelled the install run that goes on: it is being undone.
    bool CancelAsked() const;
    void CloseBtnClick();
    void InfoBtnClick();
    void BrowseBtnClick(int tag);
    void AddFinishText(const std::string& text);
    void AddDirChoice(TComboBox& combo, const std::string& candidates);
    void InitChoice(TTargetGroup& group);

    // Control state for the view.
    std::string Caption;
    std::string StatusText;
    TProgressBar ProgressBar;
    std::string ProgressText;  // the counts of long work, shown after the status text
    // What the status bar shows: the status text, and the counts while there are any.
    std::string StatusLine() const { return ProgressText.empty() ? StatusText : StatusText + " " + ProgressText; }
    // How often the window and the run's log are told how far long work has got.
    static constexpr std::uint64_t kProgressShownEveryMs = 100;
    static constexpr std::uint64_t kProgressLoggedEveryMs = 3000;
    std::string FinishText;  // FinishLabel
    TSetupPage Page = TSetupPage::Main;
    TComboBox PaletteEdit;
    // The IDE's -r profiles, offered beside the default "BDS" when there are any.
    TComboBox ProfileBox;
    bool ProfileShown = false;
    std::array<TTargetGroup, kTargetGroupCount> Groups;  // in kTargetGroups order
    TTargetGroup& PackageGroup() { return Groups[kPackageGroup]; }
    TTargetGroup& UnitGroup() { return Groups[kUnitGroup]; }
    TTargetGroup& HeaderGroup() { return Groups[kHeaderGroup]; }
    TTargetGroup& SourceGroup() { return Groups[kSourceGroup]; }
    TTargetGroup& DemoGroup() { return Groups[kDemoGroup]; }
    TTargetGroup& HelpGroup() { return Groups[kHelpGroup]; }
    TTargetGroup& DocGroup() { return Groups[kDocGroup]; }

    // The program is to end (Cancel, Close, licence declined, remove mode done,
    // configuration missing), with this exit code: the last run's outcome's
    // (Settle is the one place that sets it).
    bool Terminated = false;
    const TExitCode& ExitCode = exitCode_;
    RunOutcome Outcome() const { return outcome_; }
    // Bytes of the files the last install run copied (the size its Programs and Features entry shows).
    std::uint64_t CopiedBytes() const { return copiedBytes_; }
    bool RemoveMode = false;
    const SetupCommandLine CommandLine;

    // Fields.
    StringList Config;
    std::unique_ptr<TComponentInstall> Install;
    std::string PrimaryDir;
    std::string SourceDir;
    std::string SetupDir;
    std::string InstallName;
    std::string DplOutputDir;
    std::string DcpOutputDir;
    std::string DplOutput64Dir;  // Win64 packages: \Library\Win64, version 9 on; empty when unknown
    std::string DcpOutput64Dir;
    std::string DplOutput64xDir;  // Win64x packages: \Library\Win64x, 12 Athens on; empty when unknown
    std::string DcpOutput64xDir;
    TRegistry ComponentRegistry;
    // Whether the program runs with an administrator's rights (read at start-up).
    bool Elevated = true;
    // The installation's own copy of the program that its entry starts; empty
    // until the run has made it (LocalUninstaller.h).
    std::string UninstallProgram;

    InstallLog* Log() { return log_.get(); }
    // The install run without the window's button (unattended mode).
    void RunInstall() { OKBtnClick(); }
    // What the install run carries out, in order, for the window as it stands:
    // read from the distribution, Setup.ini and the log; nothing is changed.
    // Unreadable, when given, learns the first folder of the distribution that
    // could not be listed whole (its group's copy is then refused).
    std::vector<WorkItem> PlanInstall(std::optional<UnreadableFolder>* unreadable = nullptr);
    // Remove mode's work after the question: [DELETE], the recorded installation,
    // the closing message. Used by the question and by unattended removal, each
    // holding the run (ClaimTheRun).
    RunOutcome RemoveNow();

private:
    // Carries out the install run's plan with the run's steps below.
    friend class PlanRunner;

    void SetStatus(const std::string& text);
    // The outcome of a run, and with it the exit code.
    void Settle(RunOutcome outcome);
    void Terminate(RunOutcome outcome);
    // Start-up: the outcome that ends the program there; none when the window goes on.
    std::optional<RunOutcome> StartUp();
    bool CreateFromConfig();
    void ReadPackageOutputDirs();
    void FillPalette();
    void ProposeFolders();
    void RestoreChoices();
    RunOutcome StartRemoveMode();
    std::optional<RunOutcome> LicenseStep();
    SetupSession Session();
    // The claim, the IDE question and the install run.
    RunOutcome InstallNow();
    // The install run: its plan, carried out in order inside a transaction.
    RunOutcome InstallRun();
    // The IDE runs: a window titled with "Language", or its program started
    // from RootDir. GoOnWhileIdeRuns asks the "Note" question then.
    bool IdeIsRunning();
    bool GoOnWhileIdeRuns();
    // Every taking part group's folder is a complete path after expansion and
    // neither lies inside the folder its files come from nor holds it; else the
    // message names the first that does not fit.
    bool TargetsAreComplete();
    void WriteUninstallEntry();
    void InstallLocalUninstaller();
    bool TargetApartFromSource(const TTargetGroup& group, const std::string& target);
    // A standard user can make the folder and files in it; else the message names it.
    bool TargetWritable(const TTargetGroup& group, const std::string& target);
    // Every volume has room for what it receives; else the message names each
    // short drive and by how much.
    bool EnoughFreeSpace(const CopyPlan& plan);
    void WatchProgress();
    // The meter's state onto the window's bar and counts.
    void ShowProgress(const ProgressMeter& meter);
    // A run that ended without finishing (killed, power lost) is undone first.
    void RecoverInterruptedRun();
    // The run refused before it begins: a folder of the distribution could not be listed.
    RunOutcome RefuseUnreadable(const UnreadableFolder& unreadable);
    // The run's changes undone after Failure; the finish page says what failed
    // and what could not be undone.
    RunOutcome RollBackRun(const std::string& failure, RunOutcome outcome);
    // What the commit settled of the files set aside, onto the finish page's counts.
    // False when the commit could not begin: nothing is settled, the run is to be rolled back.
    bool CommitRun();
    void ReportCopy(bool copied);
    void WriteRecord();
    // The Programs and Features entry with its version, size and details: the
    // run's last change before its commit.
    void WriteFinalUninstallEntry(std::uint64_t copiedBytes);
    RunOutcome FinishRun(bool copied, bool registered);
    // The add-on offer after a run that ended with Run.
    RunOutcome OfferAddOn(RunOutcome run);
    void ShowError(const std::string& text);
    // One Setup works for the user at a time (any mode, any distribution): the claim lasts as long as
    // the work. Empty when another holds it; the message says so, and the run ends AlreadyRunning.
    std::unique_ptr<platform::UserClaim> ClaimTheRun();
    // The claim alone: the caller's held run (a claim that releases nothing), else this form's own.
    std::unique_ptr<platform::UserClaim> TakeRun(bool sayWhenRefused);
    // The folder a group's files come from.
    std::string GroupSource(const TTargetGroup& group) const;
    // The program with the arguments that remove this installation.
    // The log's key below HKEY_CURRENT_USER, as a removal names it to the user.
    std::string LogKeyPath();
    std::string RemoveCommand() const;
    // The program the entry starts: the installation's own copy once made, else this one.
    std::string UninstallerProgram() const {
        return UninstallProgram.empty() ? platform_.shell.ProgramPath() : UninstallProgram;
    }
    // Takes the IDE's -r profile of that name for this run (exit code 7 and the
    // profiles found when it has none of that name); true when chosen.
    bool ChooseProfile(const std::string& name);
    // What the window proposes and restores from the IDE's settings and the log.
    void LoadIdeSettings();
    void OfferProfiles();
    std::string Language() const { return Config.Value("Language"); }
    std::string ComponentName() const { return Config.Value("Component"); }

    SetupState& state_;
    SetupFormHooks hooks_;
    RunOutcome outcome_ = RunOutcome::Done;
    TExitCode exitCode_ = TExitCode::Success;
    std::uint64_t copiedBytes_ = 0;
    // What the removals of this run did with changed files, for the finish page.
    ChangedFiles changedFiles_;
    std::unique_ptr<InstallLog> log_;
    std::optional<NamedSection> namedLog_;  // the log the uninstall command names (/SECTION=)
    struct PartOfMany {
        DistributionLayout layout;
        IdePart part;
    };
    std::optional<PartOfMany> part_;
    const platform::UserClaim* heldRun_ = nullptr;
    ProgressMeter progress_;
    bool created_ = false;
    bool running_ = false;  // an install run is going: a click that gets in meanwhile starts none
};

}  // namespace orvik
