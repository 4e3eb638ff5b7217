// What the IDE on this machine would not load after the installation, as far
// as its settings tell: the findings of Setup.exe /CHECK beside the IDE.
#include "checker/Checks.h"
#include "checker/NoRegistry.h"
#include "common/SetupState.h"
#include "common/Text.h"
#include "config/Config.h"
#include "ide/LibraryInstall.h"
#include "steps/DisabledPackages.h"
#include "steps/IdePath.h"

namespace orvik::checker {

namespace {

std::string Quoted(const std::string& text) { return "\"" + text + "\""; }

// The folder a package of the line goes to where the IDE keeps one (its
// package output folder for the platform); empty when it keeps none here.
std::string PackageFolderOf(const TComponentInstall& ide, bool x64) {
    const std::string folder = x64 ? ide.DplOutput64 : ide.DplOutput32;
    return folder.empty() ? std::string() : ide.ExpandPath(folder);
}

}  // namespace

void CheckOnThisMachine(Distribution& dist) {
    const std::string file = dist.Options.ConfigName;
    SetupState state;
    if (const std::string vendor = dist.Config.Value("Registry"); !vendor.empty()) state.RegistryVendor = vendor;
    const IdeSelection selection = ReadIdeSelection(dist.Config);
    NoUserInterface noUi;
    platform::Platform bundle{*dist.Options.Registry, *dist.Options.WideRegistry, dist.Files, *dist.Options.Shell,
                              noUi};
    const TComponentInstall ide(bundle, state, selection.LanguageName, selection.VersionCode, selection.LanguageText,
                                selection.VersionGiven, dist.Options.Shell);
    if (!ide.IsInstalled) return;  // the IDE checks say so already

    bool pathChecked[2] = {false, false};
    ForEachSectionLine(dist.Config, kRegisterSection, [&](const SectionLine& line) {
        const bool x64 = line.Key == "PACKAGE64";
        if (line.Key != "PACKAGE" && !x64) return;
        const int at = line.Index + 1;
        const std::string name = TextBefore(line.Value, " ");
        const char* ideWord = x64 ? "the 64-bit IDE" : "the IDE";
        for (const std::string& disabled : DisabledNamesOf(ide, *dist.Options.Shell, name, x64))
            dist.Out.Add(file, at, Severity::Note,
                         Quoted(name) + " is disabled in " + ideWord + " on this machine (" +
                             std::string(x64 ? "Disabled Packages x64" : "Disabled Packages") + ": " + disabled +
                             "): Setup enables it again, and its removal disables it again");
        const std::string folder = PackageFolderOf(ide, x64);
        if (folder.empty() || pathChecked[x64]) return;
        pathChecked[x64] = true;
        if (OnIdePath(ide, *dist.Options.Shell, folder, x64)) return;
        if (x64 && !HasIde64Variables(ide)) {
            dist.Out.Add(file, at, Severity::Warning,
                         "the 64-bit IDE's package folder " + folder +
                             " is not on the PATH the 64-bit IDE gets, and it keeps no \"Environment Variables "
                             "x64\" for Setup to add it to: a package there that needs another cannot load");
            return;
        }
        dist.Out.Add(file, at, Severity::Note,
                     "the package folder " + folder + " is not on the PATH " + ideWord +
                         " gets on this machine: Setup puts it in front of the IDE's own PATH (Tools > Options > "
                         "Environment Variables), and its removal takes it out again");
    });
}

}  // namespace orvik::checker
