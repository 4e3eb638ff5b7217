// "Language" and "LanguageVersion" decoded by the same code the program runs,
// then compared with what the texts seem to mean.
#include "checker/Checks.h"
#include "checker/NoRegistry.h"
#include "common/SetupState.h"
#include "common/Text.h"
#include "ide/IdeCatalog.h"
#include "ide/IdeKeys.h"
#include "ide/LibraryInstall.h"
#include "config/Config.h"

namespace orvik::checker {

// Walks the lines from the top and returns the first whose text before '=' is the key, letter case
// ignored. That text is compared as it stands, without trimming. The list index starts at 0 and
// findings count lines from 1, so a match at index 4 gives 5. A key that is not there gives 0,
// which a finding takes as the whole file.
int GlobalKeyLine(const StringList& config, const std::string& key) {
    for (int i = 0; i < config.Count(); ++i) {
        const std::string& line = config.Get(i);
        const size_t equals = line.find('=');
        if (equals != std::string::npos && SameTextAscii(std::string_view(line).substr(0, equals), key)) return i + 1;
    }
    return 0;
}

namespace {

std::string Quoted(const std::string& text) { return "\"" + text + "\""; }

// A pre-BDS version text: "Delphi 7", "C++Builder 6".
bool PreBdsVersionText(const std::string& versionText) {
    // Takes the version part alone, without the product word: "7" passes, "10" is out of range and
    // "XE7" is no number. The conversion has to come first, as it fills the number the range test
    // reads.
    int number = 0;
    return TryStrToInt(versionText, number) && number >= 1 && number <= 7;
}

// The release the IDE model resolved to; nullptr for a version no IDE has.
const IdeRelease* ResolvedRelease(const TComponentInstall& ide) {
    // IsBDS is asked first, since BDS releases are found by version alone, whatever the language.
    // Before BDS the two products count separately, so version 6 needs its product line to tell
    // Delphi 6 from C++Builder 6.
    if (ide.IsBDS) return FindBdsRelease(ide.Version);
    if (ide.IsDelphi) return FindClassicRelease(IdeLine::Delphi, ide.Version);
    if (SameTextAscii(ide.LanguageName, "C++Builder")) return FindClassicRelease(IdeLine::CppBuilder, ide.Version);
    return nullptr;
}

// The release a version text seems to name to a reader: its own version text
// ("XE7"), else a marketing name it begins ("12 Athens", "10.4"), letter case ignored.
// Before BDS ("Delphi 7") nothing is in doubt: nullptr.
const IdeRelease* ReleaseNamedBy(const std::string& versionText, bool classic) {
    // A version before BDS ("Delphi 7") means what it says.
    if (versionText.empty() || classic) return nullptr;
    // The marketing name first: "12" reads as 12 Athens, whatever it decodes to.
    const std::string wanted = UpperAscii(versionText);
    // The first release in table order that fits wins, so the order of IdeReleases() matters when
    // a text fits several names.
    for (const IdeRelease& release : IdeReleases()) {
        if (release.Line != IdeLine::Bds) continue;
        const std::string name = UpperAscii(release.Name);
        const bool boundary = name.size() == wanted.size() || name[wanted.size()] == ' ';
        // The text may be the start of the name if it stops at a blank or at the name's end: "12"
        // fits "12 Athens", while "1" does not, because a "2" follows it.
        if (name.size() >= wanted.size() && name.compare(0, wanted.size(), wanted) == 0 && boundary) return &release;
        // The other way round: the text goes on after a whole marketing name, as "12 Athens Update
        // 1" would. The blank keeps a longer word or number from passing for the name.
        if (wanted.size() > name.size() && wanted.compare(0, name.size(), name) == 0 && wanted[name.size()] == ' ')
            return &release;
    }
    // Reached when no marketing name fits. The version text is compared with its letter case as
    // written, so "xe7" does not find a version text "XE7".
    for (const IdeRelease& release : IdeReleases())
        if (release.Line == IdeLine::Bds && release.VersionText == versionText) return &release;
    return nullptr;
}

// The configuration line a finding advises for this release: its LanguageVersion where the table
// has one, else a Language line, so the advice names something to write in both cases.
std::string Exactly(const IdeRelease& release) {
    return release.LanguageVersion.empty() ? "Language=" + SuggestedLanguage(release, true)
                                           : "LanguageVersion=" + std::string(release.LanguageVersion);
}

// What a reader takes the texts to mean, against what they decode to.
void CheckMeaning(Distribution& dist, const TComponentInstall& ide, const IdeSelection& selection, int line) {
    const std::string file = dist.Options.ConfigName;
    const std::string language = selection.LanguageText;
    const LanguageParts parts = SplitLanguage(language);
    // Code 0 means the texts decoded to no version, so the model is not asked for a release.
    const IdeRelease* resolved = selection.VersionCode == 0 ? nullptr : ResolvedRelease(ide);
    // A bare "Delphi 7" is classic and not in doubt. With a LanguageVersion beside it, it is not
    // classic, and ReleaseNamedBy then looks for the 7 among the BDS releases.
    const bool classic = !selection.VersionGiven && selection.VersionCode >= 1 && selection.VersionCode <= 7;
    const IdeRelease* named = ReleaseNamedBy(parts.VersionText, classic);
    // No release came out. If the text still reads like one, the error says how to write it.
    // Otherwise nothing is added here: CheckIdeSelection itself reports version 0 and a BDS
    // version that was never released.
    if (resolved == nullptr) {
        if (named != nullptr)
            dist.Out.Add(
                file, line, Severity::Error,
                "\"" + language + "\" reads like " + DisplayName(*named) + ": to name it, write " + Exactly(*named) +
                    (named->VersionText.empty() || named->VersionText == parts.VersionText
                         ? std::string()
                         : " (or the version text \"" + std::string(named->VersionText) + "\", letter case exact)"));
        return;
    }
    // This compares addresses, so both lookups have to return entries of one and the same release
    // table; copies would make equal releases look different.
    if (named != nullptr && named != resolved) {
        dist.Out.Add(file, line, Severity::Warning,
                     "\"" + language + "\" reads like " + DisplayName(*named) + ", but " +
                         (selection.VersionGiven ? "LanguageVersion makes it " : "it decodes to ") +
                         DisplayName(*resolved) + " (" + ide.RegKey + "); for " + DisplayName(*named) + " write " +
                         Exactly(*named));
    }
}

void CheckMacros(Distribution& dist, const TComponentInstall& ide) {
    const std::string file = dist.Options.ConfigName;
    const std::string primary = dist.Config.Value("PrimaryDirectory");
    if (primary.empty()) return;
    const int line = GlobalKeyLine(dist.Config, "PrimaryDirectory");
    const std::string upper = UpperAscii(primary);
    // The search text has no closing bracket, so $(BDS) and longer macro names that begin with BDS
    // are both caught.
    if (!ide.IsBDS && upper.find("$(BDS") != std::string::npos)
        dist.Out.Add(file, line, Severity::Error,
                     "PrimaryDirectory uses a BDS macro, but " + ide.VersionName +
                         " is an IDE before BDS: the macro is not expanded and the folders are wrong");
    // These two are searched with their closing bracket, so a longer macro name with the same
    // beginning does not count.
    if (ide.IsBDS && (upper.find("$(DELPHI)") != std::string::npos || upper.find("$(BCB)") != std::string::npos))
        dist.Out.Add(file, line, Severity::Error,
                     "PrimaryDirectory uses $(DELPHI) or $(BCB), macros of IDEs before BDS: a BDS IDE does not expand "
                     "them");
    // Whatever "$(" is left after the model's own expansion is a macro Setup cannot resolve. This
    // runs for both kinds of IDE, so a macro reported above is named again here if it survives the
    // expansion.
    const std::string expanded = ide.ExpandPath(primary);
    if (expanded.find("$(") != std::string::npos)
        dist.Out.Add(file, line, Severity::Warning,
                     "PrimaryDirectory holds a macro Setup does not expand: " + Quoted(expanded));
}

// The 64-bit IDE (bin64\bds.exe) is installed, but its package list is not
// there yet: a PACKAGE64 line then fails.
bool KnownPackages64Missing(Distribution& dist, const TComponentInstall& ide) {
    // The number of paths is tested before programs[1], the 64-bit program, is read. The registry
    // pointer is used untested, so a caller must have one; CheckIdeSelection calls this inside its
    // own test for it.
    const std::vector<std::string> programs = ide.ProgramPaths();
    if (!ide.IsBDS || programs.size() < 2 || !dist.Files.FileExists(programs[1])) return false;
    platform::RegKey key;
    // Any failure to open the key counts as missing, not just an absent key.
    return dist.Options.Registry->OpenKey(platform::RootKey::CurrentUser, ide.RegKey + kKnownPackages64Key,
                                          platform::KeyAccess::Read, key) != platform::kErrorSuccess;
}

}  // namespace

// Decodes the configuration into an IDE model and reports from that model. On the way it fills
// dist.IdeKey, dist.Ide.Release and, with a registry at hand, dist.Ide.KnownPackages64Missing.
// When the version decodes to 0 it returns early and leaves these as they were.
void CheckIdeSelection(Distribution& dist) {
    const std::string file = dist.Options.ConfigName;
    const StringList& config = dist.Config;
    if (config.Value("Component").empty())
        dist.Out.Add(file, 0, Severity::Error,
                     "no Component value: the window caption, the Programs and Features entry and the remove question "
                     "lack the library's name");

    const std::string language = config.Value("Language");
    const std::string languageVersion = config.Value("LanguageVersion");
    const int languageLine = GlobalKeyLine(config, "Language");
    const int versionLine = GlobalKeyLine(config, "LanguageVersion");
    if (language.empty())
        dist.Out.Add(file, 0, Severity::Error,
                     "no Language value: the Programs and Features entry ends in \" for \" and the IDE-running check "
                     "has no window title");

    // The converted number is not used: the call just tells whether the text is a number, and
    // ReadIdeSelection below does the decoding.
    int converted = 0;
    if (!languageVersion.empty() && !TryStrToInt(languageVersion, converted))
        dist.Out.Add(file, versionLine, Severity::Error,
                     "LanguageVersion " + Quoted(languageVersion) +
                         " is not a whole number (blanks or text after it count): it decodes to 0");

    SetupState state;
    // An empty Registry value leaves the vendor that SetupState starts with.
    if (const std::string vendor = config.Value("Registry"); !vendor.empty()) state.RegistryVendor = vendor;
    const IdeSelection selection = ReadIdeSelection(config);
    // The IDE model reads only the registry here; the rest of the bundle answers nothing.
    NoRegistry none;
    NoRegistryW noneWide;
    NoShell noShell;
    NoUserInterface noUi;
    // Without a registry in the options the empty one takes its place, so the model can be built
    // all the same. These objects are declared before the bundle and the model, so they outlive
    // both.
    platform::Platform bundle{dist.Options.Registry ? *dist.Options.Registry : none, noneWide, dist.Files, noShell,
                              noUi};
    const TComponentInstall ide(bundle, state, selection.LanguageName, selection.VersionCode, selection.LanguageText,
                                selection.VersionGiven);
    // Findings about the decoded version point at LanguageVersion where it is given, else at
    // Language; with neither in the file this is 0.
    const int line = versionLine != 0 ? versionLine : languageLine;

    // Comes before the test for version 0, so that a text that decodes to nothing still gets the
    // advice on how to write it.
    CheckMeaning(dist, ide, selection, line);
    if (selection.VersionCode == 0) {
        dist.Out.Add(
            file, line, Severity::Error,
            "Language " + Quoted(language) +
                (languageVersion.empty() ? std::string() : " with LanguageVersion " + Quoted(languageVersion)) +
                " decodes to no IDE version (0): Setup looks under " + ide.RegKey + " and finds nothing");
        // Without a version there is no IDE to hold the macros or this machine against, so the
        // checks below are left out.
        return;
    }
    // Upper case, because registry key names ignore letter case while a plain string comparison
    // does not.
    dist.IdeKey = UpperAscii(ide.RegKey);
    // A nullptr does not stop the note below: it then leaves out the release name and gives just
    // version and key.
    const IdeRelease* release = ResolvedRelease(ide);
    dist.Out.Add(file, line, Severity::Note,
                 "the IDE: " + (release ? DisplayName(*release) + ", " : std::string()) +
                     std::string(ide.IsBDS ? "BDS " : "before BDS, version ") + std::to_string(ide.Version) +
                     ", registry key " + ide.RegKey +
                     " (install data in HKEY_LOCAL_MACHINE, settings in "
                     "HKEY_CURRENT_USER)");

    const LanguageParts parts = SplitLanguage(language);
    // For example, Language=Delphi 7 with LanguageVersion=7: the version part "7" passes the text
    // test and the code is below 2000, so the line is reported.
    if (selection.VersionGiven && selection.VersionCode < 2000 && PreBdsVersionText(parts.VersionText))
        dist.Out.Add(file, versionLine, Severity::Error,
                     "LanguageVersion given for " + Quoted(language) + ", an IDE before BDS: it makes " +
                         std::to_string(selection.VersionCode) + " a BDS version (key " + ide.RegKey +
                         "); leave LanguageVersion out for Delphi 1 to 7 and C++Builder 1 to 6");
    // There is no return here: the checks below still run on the unreleased version.
    if (release == nullptr && ide.IsBDS)
        dist.Out.Add(
            file, line, Severity::Error,
            "BDS version " + std::to_string(ide.Version) + " was never released: no IDE has the key " + ide.RegKey);
    // The rest of the text plays no part, and letter case is ignored: "delphi 12" passes, "RAD
    // Studio 12" does not.
    const bool product = SameTextAscii(parts.FirstWord, "Delphi") || SameTextAscii(parts.FirstWord, "C++Builder");
    if (!ide.IsBDS && !product)
        dist.Out.Add(file, languageLine, Severity::Warning,
                     "the first word of Language, " + Quoted(parts.FirstWord) +
                         ", names no IDE before BDS: Setup looks under " + ide.RegKey);
    // The first word picks the personality: anything but "Delphi" is taken for C++Builder.
    if (ide.IsBDS && !product)
        dist.Out.Add(file, languageLine, Severity::Error,
                     "the first word of Language, " + Quoted(parts.FirstWord) +
                         ", is neither Delphi nor C++Builder: Setup installs for C++Builder and leaves the Delphi "
                         "library path unchanged; write Language=Delphi ... or Language=C++Builder ...");
    // Can be nullptr, for a version without an entry in the release table, so code that reads it
    // has to test it.
    dist.Ide.Release = release;

    CheckMacros(dist, ide);

    if (dist.Options.Registry) {
        // A missing IDE is an error when it is the sole target, as Setup then ends without
        // installing. With a Prefix set it is one of several and the others can go on, hence a
        // warning.
        if (ide.IsInstalled)
            dist.Out.Add(file, line, Severity::Note, "installed on this machine in " + ide.RootDir);
        else if (dist.Prefix.empty())
            dist.Out.Add(file, line, Severity::Error,
                         "not installed on this machine: HKEY_LOCAL_MACHINE\\" + ide.RegKey +
                             " has no RootDir; Setup ends with exit code 7 and changes nothing");
        else  // one IDE of several: the run leaves it out unless /IDES= names it
            dist.Out.Add(file, line, Severity::Warning,
                         "not installed on this machine: HKEY_LOCAL_MACHINE\\" + ide.RegKey +
                             " has no RootDir; Setup leaves this IDE out (exit code 7 when /IDES= names it)");
        dist.Ide.KnownPackages64Missing = KnownPackages64Missing(dist, ide);
        // With ListsInstalledIdes off the list stays empty, and the note that nothing is installed
        // is held back too.
        const std::vector<InstalledIde> installed =
            dist.ListsInstalledIdes ? FindInstalledIdes(*dist.Options.Registry, state.RegistryVendor)
                                    : std::vector<InstalledIde>{};
        if (installed.empty() && dist.ListsInstalledIdes)
            dist.Out.Add(file, 0, Severity::Note, "no Delphi, C++Builder or RAD Studio is installed here");
        for (const InstalledIde& found : installed)
            dist.Out.Add(file, 0, Severity::Note,
                         "installed here: " + found.Name + " (" + found.RegKey + ") in " + found.RootDir);
    }
}

}  // namespace orvik::checker
