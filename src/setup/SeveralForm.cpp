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
    results_.clear();
    RunOutcome all = RunOutcome::Done;
    const int previous = Selected;
    const IdePart* firstInstalled = nullptr;
    for (size_t n = 0; n < chosen.size(); ++n) {
        const size_t i = chosen[n];
        const PartInfo& info = parts_[i];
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
        if (finished && !firstInstalled) firstInstalled = &info.Part;
        // A run that neither finished nor said why did not install.
        if (!finished && outcome == RunOutcome::Done) outcome = RunOutcome::Failed;
        PartResult result{i, ExitCodeFor(outcome), form.FinishText};
        state_.SendTrace("result", ResultText(info, result.Code));
        all = Combined(all, outcome);
        results_.push_back(std::move(result));
    }
    // One part per IDE on the finish page.
    for (const PartResult& result : results_) {
        if (forms_[result.Index]->Page == TSetupPage::Finish) {
            FinishText += result.FinishText;
        } else {
            AddFinishText("Installing " + parts_[result.Index].InstallName);
            AddFinishText(std::string("Nothing has been installed into ") + parts_[result.Index].Language + ": " +
                          ExitCodeMeaning(result.Code) + ".");
        }
    }
    running_ = false;
    progress_.clear();
    Selected = previous;
    if (firstInstalled && commandLine_.NoAddOn) state_.SendTrace("add-on", "not offered: /NOADDON");
    if (firstInstalled && !commandLine_.NoAddOn) {
        state_.MessageHook = [this](const std::string& text) { AddFinishText(text); };
        const addon::OfferResult offer = OfferAddOnOnce(platform_, state_, layout_, *firstInstalled);
        if (offer == addon::OfferResult::EndProgram) Terminated = true;
        all = AfterAddOn(all, offer == addon::OfferResult::Failed);
    }
    Settle(all);
    Page = TSetupPage::Finish;
    Changed();
}

void TSeveralForm::CancelBtnClick() {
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
