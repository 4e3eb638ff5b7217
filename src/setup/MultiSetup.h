// Setup over a distribution for several IDE versions: what each IDE of it is
// and whether it is on this computer, which of them a run takes, and the run
// over them in turn. Each IDE is its own installation, carried out by its own
// TSetupForm exactly as for a distribution with one IDE.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "common/SetupState.h"
#include "config/MultiDistribution.h"
#include "platform/Platform.h"
#include "addon/TesselSetup.h"
#include "setup/ExitCodes.h"
#include "setup/InterruptedRun.h"
#include "setup/RunOutcome.h"
#include "setup/SetupForm.h"

namespace orvik {

// One IDE of the distribution, as found before anything changes.
struct PartInfo {
    IdePart Part;
    bool ConfigLoaded = false;
    std::string Language;     // its "Language"
    std::string Component;    // its "Component"
    std::string InstallName;  // "Component" + " for " + "Language": its Programs and Features entry
    bool IsBDS = false;
    int Version = 0;                // the IDE's registry major version (BDS: 22 for 11 Alexandria)
    bool IdeInstalled = false;      // the IDE is on this computer
    bool LibraryInstalled = false;  // this library's entry for that IDE exists
    std::string LibraryVersion;     // and the version it names
    // "Delphi 11 Alexandria (subfolder 11)"
    std::string Title() const;
};

std::vector<PartInfo> ReadParts(platform::Platform& platform, const DistributionLayout& layout);

// Which IDEs a run takes: the list of "/IDES=" (BDS versions such as 22 or 22.0,
// or subfolder names, separated by "," or ";"), or without one every IDE that
// is installed (for removal: every IDE the library is installed in).
struct PartChoice {
    std::vector<size_t> Chosen;        // indices into the parts, in distribution order
    std::vector<std::string> Skipped;  // one line per IDE left out, with the reason
    std::string Error;                 // set when the list cannot be taken: nothing is to change
};
PartChoice ChooseParts(const std::vector<PartInfo>& parts, const std::string& ides, bool removal);

struct PartResult {
    size_t Index = 0;
    TExitCode Code = TExitCode::Success;
    std::string FinishText;  // the finish page of that installation
};

struct SeveralOutcome {
    RunOutcome Outcome = RunOutcome::Done;  // the first IDE's that is not done, then the add-on's
    std::vector<PartResult> Results;
};

// Every chosen IDE in turn, each with its own state (counters, log, entry), all
// tracing into parent's Trace, under one claim of the run taken before the first
// and given up after the last (AlreadyRunning, nothing done, when another Setup
// holds it); the result of each goes to the run log. Recovered: the interrupted
// run the caller has undone already (each form looks for one itself without). An
// install run ends with the add-on offer, once (not with "/NOADDON"). Removal
// when the command line says "/REMOVE".
SeveralOutcome RunParts(platform::Platform& platform, SetupState& parent, const DistributionLayout& layout,
                        const SetupCommandLine& commandLine, const std::vector<PartInfo>& parts,
                        const std::vector<size_t>& chosen,
                        const std::optional<InterruptedRun>& recovered = std::nullopt);

// A run over a distribution for several IDEs without the window: "/SILENT",
// and removal (whose questions need no window).
TExitCode RunSeveral(platform::Platform& platform, SetupState& state, const DistributionLayout& layout,
                     const SetupCommandLine& commandLine);

// "Delphi 11 Alexandria (subfolder 11): exit code 0 (done)"
std::string ResultText(const PartInfo& info, TExitCode code);

// The add-on offer after the last IDE, from the add-on folder that IDE takes
// (its own or the top folder's).
addon::OfferResult OfferAddOnOnce(platform::Platform& platform, SetupState& state, const DistributionLayout& layout,
                                  const IdePart& part);

}  // namespace orvik
