// TSeveralForm: the setup window's logic for a distribution for several IDE
// versions. Above today's groups it lists the IDEs the distribution holds,
// each with whether it is on this computer and whether this library is
// installed there; the installed ones are ticked, the others cannot be. Each
// installed IDE has its own TSetupForm (its own proposals, remembered choices,
// log and entry); selecting an IDE shows that form's groups and palette page.
// "Install" runs the forms of the ticked IDEs in turn; the finish page then
// has one part per IDE and the add-on is offered once.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "setup/InterruptedRun.h"
#include "setup/MultiSetup.h"
#include "setup/SetupForm.h"

namespace orvik {

struct TIdeRow {
    std::string Caption;   // "Delphi 12 Athens: installed here, Orvik 4.0 installed"
    bool Checked = false;  // install into it
    bool Enabled = false;  // the IDE is on this computer: it can be ticked
};

class TSeveralForm {
public:
    // The command line as the program's start parsed it.
    TSeveralForm(platform::Platform& platform, SetupState& state, DistributionLayout layout,
                 SetupCommandLine commandLine, SetupFormHooks hooks = {});
    // The same with the platform's own arguments (the tests' way in).
    TSeveralForm(platform::Platform& platform, SetupState& state, DistributionLayout layout, SetupFormHooks hooks = {});
    TSeveralForm(const TSeveralForm&) = delete;
    TSeveralForm& operator=(const TSeveralForm&) = delete;
    ~TSeveralForm();

    // Handlers.
    void FormCreate();
    void SelectIde(int index);  // an IDE that is not installed has nothing to show
    void CheckIde(int index, bool checked);
    void OKBtnClick();
    // Before the work and after it: ends the program. During "Install": the
    // installing IDE's own question; on Yes that IDE's run stops and is
    // undone, the IDEs after it are not begun, those before it stay installed.
    void CancelBtnClick();
    // "Install" goes on and the installing IDE's changes can still be undone.
    bool CanCancel() const;
    void CloseBtnClick();
    void InfoBtnClick();
    void BrowseBtnClick(int tag);

    // Control state for the view.
    std::string Caption;
    std::vector<TIdeRow> Ides;  // in distribution order
    int Selected = -1;          // the IDE whose groups are shown
    // The form of the IDE shown (the one installing while "Install" runs); null when none.
    TSetupForm* Shown();
    // The status bar: the shown form's, with which IDE of how many while installing.
    std::string StatusLine();
    std::string FinishText;
    TSetupPage Page = TSetupPage::Main;
    bool Running() const { return running_; }

    // The program is to end, with this exit code: the IDEs' outcomes combined
    // (the first that is not done), then the add-on's.
    bool Terminated = false;
    const TExitCode& ExitCode = exitCode_;

    const std::vector<PartInfo>& Parts() const { return parts_; }
    // The forms' results after "Install", in the order they ran.
    const std::vector<PartResult>& Results() const { return results_; }

private:
    void Settle(RunOutcome outcome);
    void AddFinishText(const std::string& text);
    void Changed();

    platform::Platform& platform_;
    SetupState& state_;
    DistributionLayout layout_;
    SetupCommandLine commandLine_;
    SetupFormHooks hooks_;
    std::vector<PartInfo> parts_;
    // One state and one form per installed IDE (null for one not installed).
    std::vector<std::unique_ptr<SetupState>> states_;
    std::vector<std::unique_ptr<TSetupForm>> forms_;
    std::vector<PartResult> results_;
    std::optional<InterruptedRun> recovery_;  // what the start undid of an interrupted run, when it could look
    RunOutcome outcome_ = RunOutcome::Done;
    TExitCode exitCode_ = TExitCode::Success;
    bool running_ = false;
    bool cancelled_ = false;  // the user stopped "Install": no further IDE is begun
    std::string progress_;    // "(1 of 2) Delphi 11 Alexandria: "
};

}  // namespace orvik
