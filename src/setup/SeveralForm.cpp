#include "setup/SeveralForm.h"

#include <exception>

#include "addon/TesselSetup.h"
#include "common/Text.h"
#include "setup/InterruptedRun.h"
#include "setup/LicenseUnit.h"
#include "setup/OneRun.h"

namespace orvik {

using platform::MessageButtons;
using platform::MessageIcon;

namespace {

std::string RowCaption(const PartInfo& info) {
    std::string caption = info.Language.empty() ? info.Part.Name : info.Language;
    if (!info.ConfigLoaded) return caption + ": its Setup.ini cannot be read";
    if (!info.IdeInstalled) return caption + ": not installed on this computer";
    caption += ": installed";
    const std::string library = info.Component.empty() ? std::string("the library") : info.Component;
    if (!info.LibraryInstalled) return caption + ", " + library + " not installed there";
    return caption + ", " + library + (info.LibraryVersion.empty() ? "" : " " + info.LibraryVersion) +
           " installed there";
}

std::string LanguagesOf(const std::vector<PartInfo>& parts, const std::vector<size_t>& chosen) {
    std::string names;
    for (const size_t i : chosen) names += (names.empty() ? "" : ", ") + parts[i].Language;
    return names;
}

// After a cancelled "Install": where the library stays, where it was undone, where it was not begun.
std::string CancelledText(const std::vector<PartInfo>& parts, const std::vector<size_t>& installed, size_t undone,
                          const std::vector<size_t>& notStarted) {
    std::string text = "The installation was cancelled while it installed into " + parts[undone].Language +
                       ": everything it had changed there has been undone.";
    if (!installed.empty()) text += "\r\nInstalled before the cancel, and kept: " + LanguagesOf(parts, installed) + ".";
    if (!notStarted.empty()) text += "\r\nNot begun: " + LanguagesOf(parts, notStarted) + ".";
    return text;
}

}  // namespace

TSeveralForm::TSeveralForm(platform::Platform& platform, SetupState& state, DistributionLayout layout,
                           SetupCommandLine commandLine, SetupFormHooks hooks)
    : platform_(platform),
      state_(state),
      layout_(std::move(layout)),
      commandLine_(std::move(commandLine)),
      hooks_(std::move(hooks)) {}

TSeveralForm::TSeveralForm(platform::Platform& platform, SetupState& state, DistributionLayout layout,
                           SetupFormHooks hooks)
    : TSeveralForm(platform, state, std::move(layout), ParseCommandLine(platform.shell.Arguments()), std::move(hooks)) {
}

TSeveralForm::~TSeveralForm() = default;

void TSeveralForm::Settle(RunOutcome outcome) {
    outcome_ = outcome;
    exitCode_ = ExitCodeFor(outcome);
}

void TSeveralForm::Changed() {
    if (hooks_.Changed) hooks_.Changed();
}

void TSeveralForm::AddFinishText(const std::string& text) {
    if (text.empty()) return;
    FinishText += text + "\r\n\r\n";
    state_.SendParagraph(text);
    Changed();
}

TSetupForm* TSeveralForm::Shown() {
    if (Selected < 0 || static_cast<size_t>(Selected) >= forms_.size()) return nullptr;
    return forms_[static_cast<size_t>(Selected)].get();
}

std::string TSeveralForm::StatusLine() {
    TSetupForm* shown = Shown();
    const std::string line = shown ? shown->StatusLine() : std::string();
    return running_ ? progress_ + line : line;
}

void TSeveralForm::FormCreate() {
    Page = TSetupPage::Main;
    // Once for all the IDEs, before they are looked at; the finish page says so, whichever are ticked.
    recovery_ = UndoInterruptedRunIfFree(platform_);
    if (recovery_)
        for (const std::string& paragraph : recovery_->notice) AddFinishText(paragraph);
    parts_ = ReadParts(platform_, layout_);
    Ides.assign(parts_.size(), {});
    states_.resize(parts_.size());
    forms_.resize(parts_.size());
    // Each IDE's own form without its licence and add-on offer: those come once, here.
    SetupFormHooks formHooks = hooks_;
    formHooks.ShowLicenseDialog = nullptr;
    for (size_t i = 0; i < parts_.size(); ++i) {
        Ides[i].Caption = RowCaption(parts_[i]);
        if (!parts_[i].ConfigLoaded || !parts_[i].IdeInstalled) continue;
        states_[i] = std::make_unique<SetupState>();
        states_[i]->Trace = state_.Trace;
        auto form = std::make_unique<TSetupForm>(platform_, *states_[i], commandLine_, formHooks);
        form->UsePart(layout_, parts_[i].Part);
        if (recovery_) form->UseRecovery(*recovery_);
        form->FormCreate();
        if (form->Terminated) continue;  // it said why; the IDE cannot be ticked
        if (Caption.empty()) Caption = form->Caption;
        Ides[i].Enabled = Ides[i].Checked = true;
        if (Selected < 0) Selected = static_cast<int>(i);
        forms_[i] = std::move(form);
    }
    if (Selected < 0) {
        const PartChoice none = ChooseParts(parts_, "", false);
        platform_.ui.ShowMessage(
            none.Error.empty() ? std::string("No IDE of this distribution can be installed into.") : none.Error,
            "Setup", MessageIcon::Error, MessageButtons::Ok);
        Terminated = true;
        Settle(RunOutcome::IdeMissing);
        return;
    }
    // One licence for all: the first IDE's own, else the top folder's.
    const std::string licence =
        PartFile(platform_.files, layout_, parts_[static_cast<size_t>(Selected)].Part, {"license.rtf", "license.txt"});
    const LicenseOutcome outcome = ShowLicenseFile(platform_, licence, hooks_.ShowLicenseDialog);
    if (outcome == LicenseOutcome::Declined || outcome == LicenseOutcome::Unreadable) {
        Terminated = true;
        Settle(outcome == LicenseOutcome::Declined ? RunOutcome::Cancelled : RunOutcome::LicenceUnreadable);
    }
}

void TSeveralForm::SelectIde(int index) {
    if (running_ || index < 0 || static_cast<size_t>(index) >= forms_.size()) return;
    if (forms_[static_cast<size_t>(index)]) Selected = index;
}

void TSeveralForm::CheckIde(int index, bool checked) {
    if (running_ || index < 0 || static_cast<size_t>(index) >= Ides.size()) return;
    TIdeRow& row = Ides[static_cast<size_t>(index)];
    if (row.Enabled) row.Checked = checked;
}

void TSeveralForm::OKBtnClick() {
    if (Terminated || Page != TSetupPage::Main || running_) return;
    std::vector<size_t> chosen;
    for (size_t i = 0; i < Ides.size(); ++i)
        if (Ides[i].Checked && forms_[i]) chosen.push_back(i);
    if (chosen.empty()) {
        platform_.ui.ShowMessage("Tick the IDEs to install into.", "Setup", MessageIcon::Information,
                                 MessageButtons::Ok);
        return;
    }
    // Said once here, not by every ticked IDE's form.
    if (recovery_ && !recovery_->whole) {
        platform_.ui.ShowMessage(NotWholeText(*recovery_, "Setup could not begin the installation:"), "Setup",
                                 MessageIcon::Error, MessageButtons::Ok);
        Settle(RunOutcome::Failed);
        return;
    }
    // One run over all of them: no other Setup gets in between two IDEs.
    const auto claim = ClaimRunOrSaySo(platform_);
    if (!claim) {
        Terminated = true;
        Settle(RunOutcome::AlreadyRunning);
        return;
    }
    struct HeldRun {
        const std::vector<std::unique_ptr<TSetupForm>>& forms;
        ~HeldRun() {
            for (const auto& form : forms)
                if (form) form->UseHeldRun(nullptr);
        }
    } heldRun{forms_};
    for (const size_t i : chosen) forms_[i]->UseHeldRun(claim.get());
    running_ = true;
    cancelled_ = false;
    results_.clear();
    RunOutcome all = RunOutcome::Done;
    const int previous = Selected;
    const IdePart* firstInstalled = nullptr;
    std::vector<size_t> installed;
    std::vector<size_t> notStarted;
    size_t undone = 0;
    for (size_t n = 0; n < chosen.size(); ++n) {
        const size_t i = chosen[n];
        const PartInfo& info = parts_[i];
        if (cancelled_) {
            notStarted.push_back(i);
            state_.SendTrace("skipped", info.Title() + ": not begun, the installation was cancelled");
            continue;
        }
        TSetupForm& form = *forms_[i];
        Selected = static_cast<int>(i);
        progress_ = "(" + std::to_string(n + 1) + " of " + std::to_string(chosen.size()) + ") " + info.Language + ": ";
        Changed();
        state_.SendTrace("ide", "begin " + info.Title());
        RunOutcome outcome = RunOutcome::Failed;
        try {
            form.OKBtnClick();
            outcome = form.Outcome();
        } catch (const std::exception& error) {
            // The form reports its own errors; one that got out ends this IDE only.
            platform_.ui.ShowMessage(error.what(), "Setup", MessageIcon::Error, MessageButtons::Ok);
        }
        const bool finished = form.Page == TSetupPage::Finish;
        // A run that neither finished nor said why did not install.
        if (!finished && outcome == RunOutcome::Done) outcome = RunOutcome::Failed;
        // A run that was rolled back shows its finish page too, but installed nothing.
        if (finished && LeftInstalled(outcome)) {
            if (!firstInstalled) firstInstalled = &info.Part;
            installed.push_back(i);
        }
        if (cancelled_) undone = i;
        PartResult result{i, ExitCodeFor(outcome), form.FinishText};
        state_.SendTrace("result", ResultText(info, result.Code));
        all = Combined(all, outcome);
        results_.push_back(std::move(result));
    }
    // What became of each IDE first, then one part per IDE on the finish page.
    if (cancelled_) AddFinishText(CancelledText(parts_, installed, undone, notStarted));
    for (const PartResult& result : results_) {
        if (forms_[result.Index]->Page == TSetupPage::Finish) {
            FinishText += result.FinishText;
        } else {
            AddFinishText("Installing " + parts_[result.Index].InstallName);
            AddFinishText(std::string("Nothing has been installed into ") + parts_[result.Index].Language + ": " +
                          ExitCodeMeaning(result.Code) + ".");
        }
    }
    for (const size_t i : notStarted) {
        AddFinishText("Installing " + parts_[i].InstallName);
        AddFinishText("Nothing has been installed into " + parts_[i].Language +
                      ": the installation was cancelled before it began there.");
    }
    running_ = false;
    progress_.clear();
    Selected = previous;
    if (firstInstalled && cancelled_) state_.SendTrace("add-on", "not offered: the installation was cancelled");
    if (firstInstalled && !cancelled_ && commandLine_.NoAddOn) state_.SendTrace("add-on", "not offered: /NOADDON");
    if (firstInstalled && !cancelled_ && !commandLine_.NoAddOn) {
        state_.MessageHook = [this](const std::string& text) { AddFinishText(text); };
        const addon::OfferResult offer = OfferAddOnOnce(platform_, state_, layout_, *firstInstalled);
        if (offer == addon::OfferResult::EndProgram) Terminated = true;
        all = AfterAddOn(all, offer == addon::OfferResult::Failed);
    }
    Settle(all);
    Page = TSetupPage::Finish;
    Changed();
}

bool TSeveralForm::CanCancel() const {
    if (!running_ || cancelled_ || Selected < 0 || static_cast<size_t>(Selected) >= forms_.size()) return false;
    const TSetupForm* installing = forms_[static_cast<size_t>(Selected)].get();
    return installing != nullptr && installing->CanCancel();
}

void TSeveralForm::CancelBtnClick() {
    if (running_) {
        // The question and the undoing are the installing IDE's own, as with one IDE.
        if (!CanCancel()) return;
        TSetupForm& installing = *Shown();
        installing.CancelBtnClick();
        cancelled_ = installing.CancelAsked();
        return;
    }
    Terminated = true;
    Settle(RunOutcome::Cancelled);
}

void TSeveralForm::CloseBtnClick() { Terminated = true; }

void TSeveralForm::InfoBtnClick() {
    if (TSetupForm* shown = Shown()) shown->InfoBtnClick();
}

void TSeveralForm::BrowseBtnClick(int tag) {
    if (TSetupForm* shown = Shown()) shown->BrowseBtnClick(tag);
}

}  // namespace orvik
