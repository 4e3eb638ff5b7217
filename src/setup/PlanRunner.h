// The install run carried out from its plan (steps/InstallPlan.h): each work
// item in order, by the row of its kind, inside the run's transaction. The
// rows (PlanRunner.cpp, kWorkKinds) say for every kind how it is done, what is
// recorded before it is done and how it is undone.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "setup/RunOutcome.h"
#include "steps/InstallPlan.h"
#include "steps/Registration.h"
#include "steps/Removal.h"
#include "steps/SetupSession.h"

namespace orvik {

class TSetupForm;

// The part of the run an item belongs to: what the status bar says meanwhile.
enum class RunStage { Removal, Copy, Registration, Record };

// One item as a text row: its kind's name and its fields ("FileCopy Units
// C:\Dist\Units\A.dcu -> C:\Orvik\A.dcu").
std::string DescribeItem(const WorkItem& item);
const char* WorkKindName(WorkKind kind);
// What a kind records before it is done and how it is undone, for people.
const char* WorkKindRecorded(WorkKind kind);
const char* WorkKindUndone(WorkKind kind);

class PlanRunner {
public:
    PlanRunner(TSetupForm& form, SetupSession& session, ProgressCounts total);
    ~PlanRunner();
    PlanRunner(const PlanRunner&) = delete;
    PlanRunner& operator=(const PlanRunner&) = delete;

    struct Result {
        std::string failure;  // empty when every item was carried out
        RunOutcome outcome = RunOutcome::Failed;
        bool registered = true;         // false when a PACKAGE or HELP line failed
        std::uint64_t copiedBytes = 0;  // of the files copied
        ChangedFiles changed;           // what the removals did with changed files
    };
    Result Run(const std::vector<WorkItem>& plan);

    struct KindDesign;
    static const KindDesign& DesignOf(WorkKind kind);

private:
    void Enter(RunStage stage);
    void Leave(RunStage stage);
    void Fail(std::string failure, RunOutcome outcome);
    // Each false when the run cannot go on.
    bool DeleteLine(const WorkItem& item);
    bool RemovePrevious(const WorkItem& item);
    bool UninstallEntry(const WorkItem& item);
    bool CopyStart(const WorkItem& item);
    bool Target(const WorkItem& item);
    bool PathEntry(const WorkItem& item);
    bool InstalledPath(const WorkItem& item);
    bool Folder(const WorkItem& item);
    bool FileCopy(const WorkItem& item);
    bool CopyRefused(const WorkItem& item);
    bool CopyEnd(const WorkItem& item);
    bool Uninstaller(const WorkItem& item);
    bool Component(const WorkItem& item);
    bool Package(const WorkItem& item);
    bool Help(const WorkItem& item);
    bool RegisterEnd(const WorkItem& item);
    bool Record(const WorkItem& item);
    bool FinalEntry(const WorkItem& item);
    // The group's target could not be recorded: its other items are left out.
    bool GroupLeftOut(const WorkItem& item) const { return item.Group >= 0 && item.Group == leftOutGroup_; }

    TSetupForm& form_;
    SetupSession& session_;
    ProgressCounts total_;
    Result result_;
    std::optional<RunStage> stage_;
    std::optional<RegisterRun> register_;
    bool copied_ = true;
    std::string copyFailure_;   // the file or folder the copy stopped at, and why
    bool loggedFiles_ = false;  // the journal takes the log's File entries for the copies' record
    int leftOutGroup_ = -1;
};

}  // namespace orvik
