#include "checker/Checker.h"

#include <map>

#include "checker/Checks.h"
#include "common/Text.h"
#include "config/Config.h"
#include "config/MultiDistribution.h"

namespace orvik::checker {

namespace {

// One IDE's distribution: Setup.ini and the files it asks for. Returns the
// registry key its configuration names (empty when it names none).
std::string CheckOneIde(platform::FileSystem& files, const CheckOptions& options, const std::string& prefix,
                        Findings& findings) {
    CheckOptions own = options;
    own.ConfigName = prefix + options.ConfigName;
    Distribution dist{files, own, {}, AddBackslash(options.Folder), findings, prefix, {}};
    std::string bytes;
    if (files.ReadFile(dist.Path(own.ConfigName), bytes) != platform::kErrorSuccess) {
        findings.Add(own.ConfigName, 0, Severity::Error,
                     "missing or unreadable: Setup.exe stops at start-up with exit code 2");
        if (prefix.empty()) CheckAddOnScript(dist);
        return {};
    }
    dist.Config.SetText(bytes);
    CheckConfigLines(dist);
    CheckIdeSelection(dist);
    CheckDistributionFiles(dist);
    if (own.Registry && own.WideRegistry && own.Shell) CheckOnThisMachine(dist);
    if (!prefix.empty() &&
        (files.FileExists(dist.Path(prefix + "license.rtf")) || files.FileExists(dist.Path(prefix + "license.txt"))))
        CheckLicence(dist);
    // A previous release is compared with the configuration for the same IDE.
    if (!options.PreviousConfig.empty()) {
        std::string previous;
        StringList before;
        if (files.ReadFile(options.PreviousConfig, previous) == platform::kErrorSuccess) before.SetText(previous);
        const bool sameIde = prefix.empty() || previous.empty() ||
                             ReadIdeSelection(before).VersionCode == ReadIdeSelection(dist.Config).VersionCode;
        if (sameIde) CheckAgainstPrevious(dist);
    }
    // The add-on of one IDE of several is checked where it stands (its own, or the top folder's once).
    if (prefix.empty() || files.FolderExists(dist.Path(prefix + kAddOnFolder))) CheckAddOnScript(dist);
    return dist.IdeKey;
}

// Every IDE's subfolder, then what the top folder holds for all of them.
void CheckSeveralIdes(platform::FileSystem& files, const CheckOptions& options, const DistributionLayout& layout,
                      Findings& findings) {
    std::map<std::string, std::string> firstNaming;  // registry key -> subfolder
    for (const IdePart& part : layout.Parts) {
        const std::string key = CheckOneIde(files, options, part.Name + "\\", findings);
        if (key.empty()) continue;
        const auto [known, added] = firstNaming.emplace(key, part.Name);
        if (!added)
            findings.Add(part.Name + "\\" + options.ConfigName, 0, Severity::Error,
                         "names the same IDE as " + known->second + "\\" + options.ConfigName + " (" + key +
                             "): both install into it, each over the other, and their removals undo each other");
    }
    for (const char* group : {"Package", "Units", "Include"})
        if (files.FolderExists(layout.TopFolder + group))
            findings.Add(group, 0, Severity::Warning,
                         "not used: every IDE takes its packages, units and include files from its own subfolder");
    Distribution dist{files, options, {}, layout.TopFolder, findings, {}, {}};
    CheckLicence(dist);
    if (files.FolderExists(layout.TopFolder + kAddOnFolder)) CheckAddOnScript(dist);
}

}  // namespace

Findings CheckDistribution(platform::FileSystem& files, const CheckOptions& options) {
    Findings findings;
    if (!files.FolderExists(RemoveBackslash(options.Folder))) {
        findings.Add(options.Folder, 0, Severity::Error, "the distribution folder does not exist");
        return findings;
    }
    const DistributionLayout layout = FindDistribution(files, options.Folder, options.ConfigName);
    if (layout.ForSeveralIdes()) {
        CheckSeveralIdes(files, options, layout, findings);
        return findings;
    }
    CheckOneIde(files, options, "", findings);
    return findings;
}

}  // namespace orvik::checker
