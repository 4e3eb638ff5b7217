/*
 * Runs Setup over a distribution that holds several IDEs. RunSeveral first has an interrupted run
 * undone, then reads each part into a PartInfo, lets ChooseParts pick indices into that list and
 * hands both to RunParts. There each chosen IDE gets a SetupState and a TSetupForm of its own,
 * under one claim of the run. The indices fit only the vector they were chosen from, so the parts
 * must not be reordered in between. The forms' outcomes are folded into one, which becomes the
 * exit code.
 */
#include "setup/MultiSetup.h"

#include <algorithm>
#include <exception>

#include "addon/TesselSetup.h"
#include "common/Text.h"
#include "config/Config.h"
#include "ide/LibraryInstall.h"
#include "platform/WindowsKeys.h"
#include "settings/EasyRegistry.h"
#include "setup/InterruptedRun.h"
#include "setup/MissingIde.h"
#include "setup/OneRun.h"
#include "steps/RunObjects.h"

namespace orvik {

using platform::MessageButtons;
using platform::MessageIcon;

std::string PartInfo::Title() const {
    const std::string name = Language.empty() ? std::string("(no \"Language\")") : Language;
    return name + " (subfolder " + Part.Name + ")";
}

namespace {

// The library's Programs and Features entry for one IDE: whether it is there, and its version.
void ReadLibraryEntry(platform::Platform& platform, PartInfo& info) {
    if (info.InstallName.empty()) return;
    TRegistry entries(platform);
    entries.SetRoot(TRootOption::hkLocalMachine);
    entries.SetRootSection(platform::kUninstallKey);
    entries.SetSection(info.InstallName);
    try {
        // An entry without an "UninstallString" counts as not installed, even when it names a
        // version.
        info.LibraryInstalled = !entries.ReadString("UninstallString", "").empty();
        info.LibraryVersion = entries.ReadString("DisplayVersion", "");
    } catch (const std::exception&) {
        // An entry of the wrong kind is not one this setup wrote.
        info.LibraryInstalled = false;
        // The first read may have set LibraryInstalled before the second one threw, so both fields
        // are put back.
        info.LibraryVersion.clear();
    }
}

PartInfo ReadPart(platform::Platform& platform, const IdePart& part) {
    PartInfo info;
    info.Part = part;
    StringList config;
    // On failure only Part is filled in; the other fields keep their defaults and say nothing
    // about the computer, so ConfigLoaded has to be tested before them.
    if (!LoadConfig(platform.files, platform.shell, part.ConfigFile, config).ok) return info;
    info.ConfigLoaded = true;
    info.Language = config.Value("Language");
    info.Component = config.Value("Component");
    info.InstallName = info.Component + " for " + info.Language;
    // The IDE as that IDE's own form will see it: its own vendor folder.
    SetupState state;
    // Set before MakeIdeModel, which is given this state; without a "Registry" value the state's
    // default vendor stands.
    if (const std::string vendor = config.Value("Registry"); !vendor.empty()) state.RegistryVendor = vendor;
    const IdeSelection selection = ReadIdeSelection(config);
    const std::unique_ptr<TComponentInstall> ide = MakeIdeModel(platform, state, selection);
    info.IsBDS = ide->IsBDS;
    info.Version = ide->Version;
    info.IdeInstalled = !IdeMissing(*ide, !ide->RootDir.empty() && platform.files.FolderExists(ide->RootDir));
    ReadLibraryEntry(platform, info);
    return info;
}

// An entry of "/IDES=" names a part by its subfolder or by its BDS version ("23", "23.0").
bool Names(const PartInfo& info, const std::string& entry) {
    // The subfolder name is tried first and is the only way to name a part that is not BDS. For a
    // BDS part "23.0" loses its ".0" and matches version 23, while "23.5" is left whole and does
    // not.
    if (SameTextAscii(entry, info.Part.Name)) return true;
    if (!info.IsBDS) return false;
    std::string number = entry;
    if (number.size() > 2 && number.compare(number.size() - 2, 2, ".0") == 0) number.resize(number.size() - 2);
    int version = 0;
    return TryStrToInt(number, version) && version == info.Version;
}

std::string NamesOf(const std::vector<PartInfo>& parts) {
    std::string text;
    for (const PartInfo& info : parts) {
        text += "\r\n  " + info.Title();
        if (info.IsBDS) text += ", BDS " + std::to_string(info.Version);
    }
    return text;
}

}  // namespace

std::string ResultText(const PartInfo& info, TExitCode code) {
    return info.Title() + ": exit code " + std::to_string(static_cast<int>(code)) + " (" + ExitCodeMeaning(code) + ")";
}

addon::OfferResult OfferAddOnOnce(platform::Platform& platform, SetupState& state, const DistributionLayout& layout,
                                  const IdePart& part) {
    addon::TesselSetup tessel(platform, state);
    // The add-on folder may be the part's own or a shared one; its path is cut back to the folder
    // that holds it, which is what OfferAddOn is given.
    return tessel.OfferAddOn(ExtractFilePath(PartItemPath(platform.files, layout, part, kAddOnFolder)));
}

std::vector<PartInfo> ReadParts(platform::Platform& platform, const DistributionLayout& layout) {
    std::vector<PartInfo> parts;
    for (const IdePart& part : layout.Parts) parts.push_back(ReadPart(platform, part));
    return parts;
}

PartChoice ChooseParts(const std::vector<PartInfo>& parts, const std::string& ides, bool removal) {
    PartChoice choice;
    // Without a list an unsuitable part is merely skipped with its reason; in a list the same part
    // can be an error, since the user asked for it.
    if (Trim(ides).empty()) {
        for (size_t i = 0; i < parts.size(); ++i) {
            const PartInfo& info = parts[i];
            if (!info.ConfigLoaded)
                choice.Skipped.push_back(info.Title() + ": its Setup.ini cannot be read");
            else if (removal && !info.LibraryInstalled)
                choice.Skipped.push_back(info.Title() + ": " + info.InstallName + " is not installed");
            else if (!removal && !info.IdeInstalled)
                choice.Skipped.push_back(info.Title() + ": the IDE is not installed on this computer");
            else
                choice.Chosen.push_back(i);
        }
        // Finding nothing to remove is no error: Chosen stays empty and RunParts returns Done
        // without claiming the run.
        if (!removal && choice.Chosen.empty())
            choice.Error =
                "None of the IDEs this distribution is made for is installed on this computer. Nothing "
                "has been installed.\r\n\r\nThe distribution holds:" +
                NamesOf(parts);
        return choice;
    }
    // Flags rather than a list of hits: "/IDES=23,22,23" takes each part once, and in distribution
    // order whatever the order typed.
    std::vector<bool> taken(parts.size(), false);
    std::string list = ides;
    // Only the copy is changed, so the error messages quote the list as it was typed.
    std::replace(list.begin(), list.end(), ',', ';');
    for (const std::string& entry : SplitList(list).Lines()) {
        if (entry.empty()) continue;
        // parts.size() stands for "not found"; the inner loop stops at the first part that
        // matches.
        size_t found = parts.size();
        for (size_t i = 0; i < parts.size() && found == parts.size(); ++i)
            if (Names(parts[i], entry)) found = i;
        if (found == parts.size()) {
            choice.Error = "\"/IDES=" + ides + "\": this distribution holds no IDE \"" + entry +
                           "\". Nothing has been changed.\r\n\r\nIt holds:" + NamesOf(parts);
            break;
        }
        const PartInfo& info = parts[found];
        if (!info.ConfigLoaded) {
            choice.Error = info.Title() + ": its Setup.ini cannot be read. Nothing has been changed.";
            break;
        }
        // Checked for installs only: a removal may name a part whose IDE is gone, or one the
        // library is not installed in, and it is still chosen.
        if (!removal && !info.IdeInstalled) {
            choice.Error = "\"/IDES=" + ides + "\": " + info.Title() +
                           " is not installed on this computer. Nothing has been changed.";
            break;
        }
        taken[found] = true;
    }
    // One bad entry voids the whole list: Chosen is still empty here, even if earlier entries
    // matched.
    if (!choice.Error.empty()) return choice;
    for (size_t i = 0; i < parts.size(); ++i)
        if (taken[i])
            choice.Chosen.push_back(i);
        else
            choice.Skipped.push_back(parts[i].Title() + ": not named by \"/IDES=\"");
    return choice;
}

SeveralOutcome RunParts(platform::Platform& platform, SetupState& parent, const DistributionLayout& layout,
                        const SetupCommandLine& commandLine, const std::vector<PartInfo>& parts,
                        const std::vector<size_t>& chosen, const std::optional<InterruptedRun>& recovered) {
    SeveralOutcome outcome;
    if (chosen.empty()) return outcome;
    // One run over all of them: no other Setup gets in between two IDEs.
    const auto claim = ClaimRunOrSaySo(platform);
    if (!claim) {
        outcome.Outcome = RunOutcome::AlreadyRunning;
        return outcome;
    }
    bool removal = false;
    const IdePart* firstInstalled = nullptr;
    for (const size_t index : chosen) {
        const PartInfo& info = parts[index];
        parent.SendTrace("ide", "begin " + info.Title());
        // Each installation its own: counters, recycled files, the IDE's vendor.
        SetupState state;
        state.Trace = parent.Trace;
        PartResult result;
        result.Index = index;
        {
            // The form works on this IDE's state, so it is declared after it and is gone at the
            // end of this block, before the result is traced and the next IDE begins.
            TSetupForm form(platform, state, commandLine);
            // The part, the held claim and the recovery must be handed over before FormCreate,
            // which starts the form's work; without the recovery the form would look for an
            // interrupted run again.
            form.UsePart(layout, info.Part);
            form.UseHeldRun(claim.get());
            if (recovered) form.UseRecovery(*recovered);
            form.FormCreate();
            removal = removal || form.RemoveMode;
            // A form that ended in FormCreate or is in remove mode has no installation to run, but
            // its exit code and outcome are still collected below.
            if (!form.Terminated && !form.RemoveMode) form.RunInstall();
            // A rolled-back run shows its finish page too.
            if (form.Page == TSetupPage::Finish && LeftInstalled(form.Outcome()) && !firstInstalled)
                firstInstalled = &info.Part;
            result.Code = form.ExitCode;
            result.FinishText = form.FinishText;
            outcome.Outcome = Combined(outcome.Outcome, form.Outcome());
        }
        parent.SendTrace("result", ResultText(info, result.Code));
        outcome.Results.push_back(std::move(result));
    }
    // Nothing is offered after a removal, or when no form left an installation behind. Only a
    // failed offer is passed on as a failure.
    if (!removal && firstInstalled) {
        if (commandLine.NoAddOn)
            parent.SendTrace("add-on", "not offered: /NOADDON");
        else
            outcome.Outcome = AfterAddOn(outcome.Outcome, OfferAddOnOnce(platform, parent, layout, *firstInstalled) ==
                                                              addon::OfferResult::Failed);
    }
    return outcome;
}

TExitCode RunSeveral(platform::Platform& platform, SetupState& state, const DistributionLayout& layout,
                     const SetupCommandLine& commandLine) {
    // The hook belongs to this state alone: RunParts copies Trace into each IDE's state, but not
    // the hook.
    state.MessageHook = [&state](const std::string& text) { state.SendParagraph(text); };
    // Before the IDEs are looked at: the run that did not end may have installed into one of them.
    const std::optional<InterruptedRun> recovered = UndoInterruptedRunIfFree(platform);
    // An empty result means another Setup holds the run. That is not reported here; the claim in
    // RunParts meets it, if any part is chosen.
    if (recovered && !recovered->whole) {
        for (const std::string& paragraph : recovered->notice) state.SendParagraph(paragraph);
        platform.ui.ShowMessage(
            NotWholeText(*recovered, commandLine.Remove ? "Nothing has been removed:" : "Nothing has been installed:"),
            "Setup", MessageIcon::Error, MessageButtons::Ok);
        return ExitCodeFor(RunOutcome::Failed);
    }
    if (recovered && recovered->found)
        platform.ui.ShowMessage(NoticeText(*recovered), "Info", MessageIcon::Information, MessageButtons::Ok);
    const std::vector<PartInfo> parts = ReadParts(platform, layout);
    const PartChoice choice = ChooseParts(parts, commandLine.Ides, commandLine.Remove);
    if (!choice.Error.empty()) {
        platform.ui.ShowMessage(choice.Error, "Setup", MessageIcon::Error, MessageButtons::Ok);
        // Every error of the choice ends with this code, an unknown name or an unreadable
        // Setup.ini as well as an IDE that is not there.
        return ExitCodeFor(RunOutcome::IdeMissing);
    }
    for (const std::string& skipped : choice.Skipped) state.SendTrace("skipped", skipped);
    return ExitCodeFor(RunParts(platform, state, layout, commandLine, parts, choice.Chosen, recovered).Outcome);
}

}  // namespace orvik
