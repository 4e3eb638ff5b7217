/*
 * Checks a distribution folder and gathers everything found in one Findings list.
 * CheckDistribution finds out whether the folder serves one IDE or several. Each IDE goes through
 * CheckOneIde, which loads its configuration, runs the single checks on a shared Distribution and
 * returns the names that must be unique. With several IDEs, CheckApart then compares those names,
 * and what the top folder holds for all of them is checked last.
 */
#include "checker/Checker.h"

#include <utility>
#include <vector>

#include "checker/Checks.h"
#include "common/Text.h"
#include "config/Config.h"
#include "config/MultiDistribution.h"

namespace orvik::checker {

namespace {

// What one IDE's configuration names that no other IDE of the distribution may share.
struct IdeNames {
    std::string Key;  // the IDE's registry key, upper case; empty when it names none
    std::string Language;
    // Kept without a trailing backslash, so that "C:\Lib\" and "C:\Lib" compare as the same
    // folder.
    std::string PrimaryDirectory;
    // Where the findings of CheckApart point to in the later IDE's configuration.
    int LanguageLine = 0;
    int PrimaryLine = 0;
};

// One IDE's distribution: Setup.ini and the files it asks for.
IdeNames CheckOneIde(platform::FileSystem& files, const CheckOptions& options, const std::string& prefix,
                     Findings& findings, bool listsInstalledIdes = true) {
    // The copy carries the IDE's subfolder in its ConfigName, for example "A\Setup.ini", so
    // reading the file and naming it in findings use the same path. The caller's options stay
    // unchanged for the next IDE.
    CheckOptions own = options;
    own.ConfigName = prefix + options.ConfigName;
    Distribution dist{files, own, {}, AddBackslash(options.Folder), findings, prefix, {}, {}, listsInstalledIdes};
    std::string bytes;
    if (files.ReadFile(dist.Path(own.ConfigName), bytes) != platform::kErrorSuccess) {
        findings.Add(own.ConfigName, 0, Severity::Error,
                     "missing or unreadable: Setup.exe stops at start-up with exit code 2");
        if (prefix.empty()) CheckAddOnScript(dist);
        // Without a configuration the other checks have nothing to work on. The empty names
        // returned match nothing in CheckApart, which skips empty values.
        return {};
    }
    // The checks below read dist.Config, so it has to be filled before the first of them.
    dist.Config.SetText(bytes);
    CheckConfigLines(dist);
    CheckIdeSelection(dist);
    CheckDistributionFiles(dist);
    // Needs all three ways into the machine; if one is not supplied, the distribution is checked
    // by its files alone.
    if (own.Registry && own.WideRegistry && own.Shell) CheckOnThisMachine(dist);
    // A subfolder's licence is checked only where it has one of its own. The top folder's is
    // checked once, in CheckSeveralIdes.
    if (!prefix.empty() &&
        (files.FileExists(dist.Path(prefix + "license.rtf")) || files.FileExists(dist.Path(prefix + "license.txt"))))
        CheckLicence(dist);
    // A previous release is compared with the configuration for the same IDE.
    if (!options.PreviousConfig.empty()) {
        std::string previous;
        StringList before;
        if (files.ReadFile(options.PreviousConfig, previous) == platform::kErrorSuccess) before.SetText(previous);
        // Of several IDEs, only those with the old file's VersionCode are compared, since
        // differences from another IDE's release would mean nothing. A single IDE is compared in
        // any case, and so is each one when the old file gave no text.
        const bool sameIde = prefix.empty() || previous.empty() ||
                             ReadIdeSelection(before).VersionCode == ReadIdeSelection(dist.Config).VersionCode;
        if (sameIde) CheckAgainstPrevious(dist);
    }
    // The add-on of one IDE of several is checked where it stands (its own, or the top folder's once).
    if (prefix.empty() || files.FolderExists(dist.Path(prefix + kAddOnFolder))) CheckAddOnScript(dist);
    return {dist.IdeKey, dist.Config.Value("Language"), RemoveBackslash(dist.Config.Value("PrimaryDirectory")),
            GlobalKeyLine(dist.Config, "Language"), GlobalKeyLine(dist.Config, "PrimaryDirectory")};
}

// Two IDEs of one distribution that would share an installation or its folders.
void CheckApart(const std::vector<std::pair<std::string, IdeNames>>& ides, const std::string& configName,
                Findings& findings) {
    // Compares each IDE with those before it and reports the clash at the later one. The break
    // leaves at most one finding per IDE: if A, B and C share a Language, B and C are each
    // reported against A, and C is not reported against B again.
    for (size_t later = 1; later < ides.size(); ++later) {
        const auto& [name, ide] = ides[later];
        const std::string file = name + "\\" + configName;
        for (size_t earlier = 0; earlier < later; ++earlier) {
            const auto& [otherName, other] = ides[earlier];
            const std::string otherFile = otherName + "\\" + configName;
            // The key comes first because sharing it is the gravest clash and would make the
            // milder messages about the same pair redundant.
            if (!ide.Key.empty() && ide.Key == other.Key) {
                findings.Add(file, 0, Severity::Error,
                             "names the same IDE as " + otherFile + " (" + ide.Key +
                                 "): both install into it, each over the other, and their removals undo each other");
                break;
            }
            if (!ide.Language.empty() && SameTextAscii(ide.Language, other.Language)) {
                findings.Add(file, ide.LanguageLine, Severity::Error,
                             "Language \"" + ide.Language + "\" is also " + otherFile +
                                 "'s: the two IDEs share one Programs and Features entry and one install log, so "
                                 "each installation removes the other's");
                break;
            }
            // A folder without an IDE macro is the same folder for both.
            if (!ide.PrimaryDirectory.empty() && ide.PrimaryDirectory.find("$(") == std::string::npos &&
                SameTextAscii(ide.PrimaryDirectory, other.PrimaryDirectory)) {
                findings.Add(file, ide.PrimaryLine, Severity::Warning,
                             "PrimaryDirectory \"" + ide.PrimaryDirectory + "\" is also " + otherFile +
                                 "'s: both IDEs' units, sources and documentation are proposed in one folder, the "
                                 "later over the earlier; use $(BDSCOMMONDIR) or a folder per IDE");
                break;
            }
        }
    }
}

// Every IDE's subfolder, then what the top folder holds for all of them.
void CheckSeveralIdes(platform::FileSystem& files, const CheckOptions& options, const DistributionLayout& layout,
                      Findings& findings) {
    std::vector<std::pair<std::string, IdeNames>> ides;
    // ides.empty() is evaluated before the new entry is added, so it is true for the first IDE
    // only and listsInstalledIdes is set just once for the whole distribution.
    for (const IdePart& part : layout.Parts)
        ides.emplace_back(part.Name, CheckOneIde(files, options, part.Name + "\\", findings, ides.empty()));
    // Has to wait until every IDE has been read, as it compares them in pairs.
    CheckApart(ides, options.ConfigName, findings);
    for (const char* group : {"Package", "Units", "Include"})
        if (files.FolderExists(layout.TopFolder + group))
            findings.Add(group, 0, Severity::Warning,
                         "not used: every IDE takes its packages, units and include files from its own subfolder");
    // Stands for the top folder itself: no prefix, and a Config that is never filled. It serves
    // only the licence and the add-on script, which are found by their paths.
    Distribution dist{files, options, {}, layout.TopFolder, findings, {}, {}, {}, false};
    CheckLicence(dist);
    // Having no add-on at the top is normal here, since an IDE may bring its own, which
    // CheckOneIde has then checked.
    if (files.FolderExists(layout.TopFolder + kAddOnFolder)) CheckAddOnScript(dist);
}

}  // namespace

Findings CheckDistribution(platform::FileSystem& files, const CheckOptions& options) {
    Findings findings;
    // Tested first, so that a mistyped folder gives this one error instead of a series about
    // missing files.
    if (!files.FolderExists(RemoveBackslash(options.Folder))) {
        findings.Add(options.Folder, 0, Severity::Error, "the distribution folder does not exist");
        return findings;
    }
    const DistributionLayout layout = FindDistribution(files, options.Folder, options.ConfigName);
    if (layout.ForSeveralIdes()) {
        CheckSeveralIdes(files, options, layout, findings);
        return findings;
    }
    // The empty prefix marks the only IDE. The names returned are dropped, as there is no other
    // IDE to compare them with.
    CheckOneIde(files, options, "", findings);
    return findings;
}

}  // namespace orvik::checker
