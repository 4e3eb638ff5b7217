#include "checker/Checker.h"

#include "checker/Checks.h"
#include "common/Text.h"

namespace orvik::checker {

Findings CheckDistribution(platform::FileSystem& files, const CheckOptions& options) {
    Findings findings;
    Distribution dist{files, options, {}, AddBackslash(options.Folder), findings, {}};
    if (!files.FolderExists(RemoveBackslash(options.Folder))) {
        findings.Add(options.Folder, 0, Severity::Error, "the distribution folder does not exist");
        return findings;
    }
    std::string bytes;
    if (files.ReadFile(dist.Path(options.ConfigName), bytes) != platform::kErrorSuccess) {
        findings.Add(options.ConfigName, 0, Severity::Error,
                     "missing or unreadable: Setup.exe stops at start-up with exit code 2");
    } else {
        dist.Config.SetText(bytes);
        CheckConfigLines(dist);
        CheckIdeSelection(dist);
        CheckDistributionFiles(dist);
        if (options.Registry && options.WideRegistry && options.Shell) CheckOnThisMachine(dist);
        if (!options.PreviousConfig.empty()) CheckAgainstPrevious(dist);
    }
    CheckAddOnScript(dist);
    return findings;
}

}  // namespace orvik::checker
