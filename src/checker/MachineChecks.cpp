// What the IDE on this machine would not load after the installation, as far
// as its settings tell: the findings of Setup.exe /CHECK beside the IDE.
#include "checker/Checks.h"
#include "checker/NoRegistry.h"
#include "common/SetupState.h"
#include "common/Text.h"
#include "config/Config.h"
#include "ide/LibraryInstall.h"
#include "ide/Profiles.h"
#include "steps/DisabledPackages.h"
#include "steps/IdePath.h"
#include "steps/Transaction.h"

namespace orvik::checker {

namespace {

std::string Quoted(const std::string& text) { return "\"" + text + "\""; }

// The folder a package of the line goes to where the IDE keeps one (its
// package output folder for the platform); empty when it keeps none here.
std::string PackageFolderOf(const TComponentInstall& ide, bool x64) {
    // The folder is kept with its macros and expanded on each call. An IDE without an entry for
    // the platform gives an empty text, which the caller takes as nothing to check.
    const std::string folder = x64 ? ide.DplOutput64 : ide.DplOutput32;
    return folder.empty() ? std::string() : ide.ExpandPath(folder);
}

// A run of Setup that never ended (killed, power lost) left its journal: the
// next Setup undoes it before anything else. The checker changes nothing, so
// it only says so.
void CheckInterruptedRun(Distribution& dist) {
    // The key's mere presence is the sign; its content is not read. It is opened for reading, and
    // any failure to open it counts as no journal.
    platform::RegKey journal;
    if (dist.Options.Registry->OpenKey(platform::RootKey::CurrentUser, kJournalKey, platform::KeyAccess::Read,
                                       journal) != platform::kErrorSuccess)
        return;
    dist.Out.Add(
        dist.Options.ConfigName, 0, Severity::Warning,
        std::string("a run of Setup on this machine never ended: its journal is still open (HKEY_CURRENT_USER\\") +
            kJournalKey + "). The next start of Setup, in any mode, first undoes what that run changed, then goes on");
}

}  // namespace

// Builds the same IDE model as CheckIdeSelection, but with the machine's real registries and
// shell. Registry, WideRegistry and Shell are used without a test, so the caller must have set all
// three.
void CheckOnThisMachine(Distribution& dist) {
    const std::string file = dist.Options.ConfigName;
    // Stands before the test for an installed IDE: an open journal concerns the next start of
    // Setup whether or not this IDE is here.
    CheckInterruptedRun(dist);
    SetupState state;
    if (const std::string vendor = dist.Config.Value("Registry"); !vendor.empty()) state.RegistryVendor = vendor;
    const IdeSelection selection = ReadIdeSelection(dist.Config);
    NoUserInterface noUi;
    platform::Platform bundle{*dist.Options.Registry, *dist.Options.WideRegistry, dist.Files, *dist.Options.Shell,
                              noUi};
    // The shell is handed to the model as well as to the bundle; CheckIdeSelection leaves this
    // last argument out.
    const TComponentInstall ide(bundle, state, selection.LanguageName, selection.VersionCode, selection.LanguageText,
                                selection.VersionGiven, dist.Options.Shell);
    if (!ide.IsInstalled) return;  // the IDE checks say so already

    if (!dist.Options.Profile.empty()) {
        const std::vector<std::string> profiles =
            FindProfiles(*dist.Options.Registry, state.RegistryVendor, ide.VersionKey);
        // The list starts with the default profile, and those found in the registry follow: a
        // profile "Test" gives "BDS (the default), Test". It is never empty, even when
        // FindProfiles returns nothing.
        std::string found = "BDS (the default)";
        for (const std::string& profile : profiles) found += ", " + profile;
        const int line = GlobalKeyLine(dist.Config, "Language");
        // An empty answer from MatchProfile means that no profile fits the one asked for.
        if (MatchProfile(profiles, dist.Options.Profile).empty())
            dist.Out.Add(file, line, Severity::Warning,
                         "/PROFILE=" + dist.Options.Profile +
                             ": the IDE on this machine has no such profile; Setup "
                             "would end with exit code 7. Its profiles: " +
                             found);
        else
            dist.Out.Add(
                file, line, Severity::Note,
                "/PROFILE=" + dist.Options.Profile + ": installs into that profile of the IDE; its profiles: " + found);
    }

    // Indexed by x64: 0 for the 32-bit IDE, 1 for the 64-bit one. The packages of one platform
    // share an output folder, so one finding for each is enough, placed at the first package line
    // that needs it.
    bool pathChecked[2] = {false, false};
    ForEachSectionLine(dist.Config, kRegisterSection, [&](const SectionLine& line) {
        const bool x64 = line.Key == "PACKAGE64";
        if (line.Key != "PACKAGE" && !x64) return;
        const int at = line.Index + 1;
        // The package name ends at the first blank of the value; what follows it plays no part in
        // these checks.
        const std::string name = TextBefore(line.Value, " ");
        const char* ideWord = x64 ? "the 64-bit IDE" : "the IDE";
        // Runs for every package line, so it has to stay above the returns of the folder check,
        // which end the later lines early.
        for (const std::string& disabled : DisabledNamesOf(ide, *dist.Options.Shell, name, x64))
            dist.Out.Add(file, at, Severity::Note,
                         Quoted(name) + " is disabled in " + ideWord + " on this machine (" +
                             std::string(x64 ? "Disabled Packages x64" : "Disabled Packages") + ": " + disabled +
                             "): Setup enables it again, and its removal disables it again");
        const std::string folder = PackageFolderOf(ide, x64);
        if (folder.empty() || pathChecked[x64]) return;
        // Set before the PATH is looked at, so a folder that is on the PATH is not looked up again
        // for the next package either.
        pathChecked[x64] = true;
        if (OnIdePath(ide, *dist.Options.Shell, folder, x64)) return;
        // The 64-bit IDE needs its own set of variables before Setup can extend its PATH. Without
        // them the note further down would promise a change that Setup does not make.
        if (x64 && !HasIde64Variables(ide)) {
            dist.Out.Add(file, at, Severity::Warning,
                         "the 64-bit IDE's package folder " + folder +
                             " is not on the PATH the 64-bit IDE gets, and it keeps no \"Environment Variables "
                             "x64\" for Setup to add it to: a package there that needs another cannot load");
            // Leaves the lambda for this line; the walk through the section goes on.
            return;
        }
        dist.Out.Add(file, at, Severity::Note,
                     "the package folder " + folder + " is not on the PATH " + ideWord +
                         " gets on this machine: Setup puts it in front of the IDE's own PATH (Tools > Options > "
                         "Environment Variables), and its removal takes it out again");
    });

    // Win64x builds for an IDE here that has no Win64x platform.
    std::string paths;
    // Just a missing key means that there is no Win64x platform. Any other outcome, such as a key
    // without a path in it, counts as having one.
    const bool hasWin64x =
        ide.ReadPath(TComponentInstall::IdePath::Library64x, paths) != TComponentInstall::ReadOutcome::KeyMissing;
    for (const char* folder : {"Package\\Win64x", "Units\\Win64x"}) {
        if (hasWin64x || !dist.Files.FolderExists(dist.Path(folder))) continue;
        dist.Out.Add(folder, 0, Severity::Warning,
                     "Win64x builds, but the IDE on this machine has no Win64x platform (C++Builder 12 and later "
                     "keep \\C++\\Paths\\Win64x): Setup puts them on no IDE path" +
                         std::string(folder[0] == 'P' ? " and copies them below the package folder" : ""));
    }
}

}  // namespace orvik::checker
