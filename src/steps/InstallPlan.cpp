/*
 * Turns the collected inputs of an install run into one ordered list of work items.
 * BuildInstallPlan puts the clean-up of earlier installations first, then each group's target, IDE
 * path, installed-path value and copies, and last the registrations and the closing record.
 * CopyItems makes the folder and file items of one listed tree and lets the build of a package
 * binary decide its folder; CopyNeeds adds up the finished list. The place of an item in the
 * vector is its place in the run, so moving a push_back changes what happens before what.
 */
#include "steps/InstallPlan.h"

#include "common/Text.h"
#include "steps/Registration.h"
#include "steps/Removal.h"
#include "steps/TargetGroups.h"

namespace orvik {

namespace {

// The caller fills in only the fields its kind uses; the rest stay empty. An item outside the
// groups keeps -1, which is no index of kTargetGroups.
WorkItem Item(WorkKind kind, int group = -1) {
    WorkItem item;
    item.Kind = kind;
    item.Group = group;
    return item;
}

// Win64 and Win64x binaries of the package folder have their own output
// folders: a package of its Win32 twin's name must not overwrite it.
PackageBuild BuildOf(const SourceTree::Entry& entry) {
    // An entry at depth 0 is Win32 whatever its name. Below that only the first part of the
    // relative path decides: for "Sub\Deep\A.bpl" the test is on "Sub", and a folder that matches
    // neither name falls back to Win32.
    if (entry.Depth == 0) return PackageBuild::Win32;
    const std::string top = entry.Relative.substr(0, entry.Relative.find('\\'));
    if (SameTextAscii(top, kWin64PackageFolder)) return PackageBuild::Win64;
    if (SameTextAscii(top, kWin64xPackageFolder)) return PackageBuild::Win64x;
    return PackageBuild::Win32;
}

// No log and a log without entries give the same text. The pointers collected here lead into
// previous->Entries and are used only during this call.
std::string PreviousCounts(const LogContents* previous) {
    if (!previous || previous->Entries.empty()) return "nothing recorded";
    std::vector<const LoggedEntry*> entries;
    for (const LoggedEntry& entry : previous->Entries) entries.push_back(&entry);
    return CountsByKind(entries);
}

}  // namespace

std::vector<WorkItem> CopyItems(const SourceTree& tree, const std::string& source, const std::string& target,
                                const PackageFolders* packageMode, int group) {
    std::vector<WorkItem> items;
    // A tree listed in part would be copied in part: nothing of it is.
    if (tree.Where == SourceTree::Placement::Overlapping || tree.Unreadable) {
        // One item stands in for the whole tree and names both folders. The rest of the plan is
        // still built around it.
        WorkItem refused = Item(WorkKind::CopyRefused, group);
        refused.Source = source;
        refused.Path = target;
        items.push_back(std::move(refused));
        return items;
    }
    const std::string from = AddBackslash(source);
    const std::string to = AddBackslash(target);
    for (const SourceTree::Entry& entry : tree.Entries) {
        if (entry.Found.IsFolder()) {
            // In package mode, too, a folder is planned at its plain place below the target; only
            // files are redirected.
            WorkItem folder = Item(WorkKind::Folder, group);
            folder.Path = to + entry.Relative;
            items.push_back(std::move(folder));
            continue;
        }
        const size_t slash = entry.Relative.rfind('\\');
        // With target "C:\Orvik", the entry "Sub\A.dcu" gets the parent "C:\Orvik\Sub", while
        // "A.dcu" has no backslash and gets the target itself.
        const std::string parent = slash == std::string::npos ? target : to + entry.Relative.substr(0, slash);
        WorkItem copy = Item(WorkKind::FileCopy, group);
        copy.Source = from + entry.Relative;
        copy.Found = entry.Found;
        if (packageMode) {
            copy.Path = AddBackslash(PackageTargetDir(*packageMode, parent, entry.Found.name, BuildOf(entry))) +
                        entry.Found.name;
            // Taken from the finished destination, so Path has to be set first.
            copy.Key = PackageFolderOf(*packageMode, copy.Path);
        } else {
            copy.Path = AddBackslash(parent) + entry.Found.name;
        }
        items.push_back(std::move(copy));
    }
    return items;
}

std::vector<WorkItem> BuildInstallPlan(const PlanInputs& inputs) {
    std::vector<WorkItem> plan;
    // Leftovers of older versions first, then what the log records.
    for (const SectionLine& line : inputs.DeleteLines) {
        // A line with another key is dropped here and leaves no item.
        if (!IsDeleteKey(line.Key)) continue;
        WorkItem item = Item(WorkKind::DeleteListed);
        item.Key = line.Key;
        item.Value = line.Value;
        plan.push_back(std::move(item));
    }
    // Planned even when there is nothing to undo; its text then says "nothing recorded".
    WorkItem previous = Item(WorkKind::RemovePrevious);
    previous.Value = PreviousCounts(inputs.Previous);
    plan.push_back(std::move(previous));
    plan.push_back(Item(WorkKind::UninstallEntry));
    plan.push_back(Item(WorkKind::CopyStart));

    for (const PlannedGroup& group : inputs.Groups) {
        // Index is not checked here: it must be a valid position in kTargetGroups.
        const TargetGroupDesign& design = kTargetGroups[group.Index];
        const int index = static_cast<int>(group.Index);
        // Recorded first: the removal removes only files below the recorded targets.
        WorkItem target = Item(WorkKind::Target, index);
        target.Path = group.Target;
        plan.push_back(std::move(target));
        if (design.Path != GroupPath::None) {
            WorkItem path = Item(WorkKind::PathEntry, index);
            path.Key = design.Path == GroupPath::LibrarySearch ? "library" : "browsing";
            // The IDE path gets the folder as shown, macros included, whereas the target and the
            // installed-path value get the expanded folder.
            path.Path = group.Text;
            plan.push_back(std::move(path));
        }
        if (design.InstalledValue) {
            WorkItem installed = Item(WorkKind::InstalledPath, index);
            installed.Key = design.InstalledValue;
            installed.Path = group.Target;
            plan.push_back(std::move(installed));
        }
        // The null pointer is what tells CopyItems to keep files at their plain places; only a
        // group with PackageMode passes the IDE's package folders.
        std::vector<WorkItem> copies =
            CopyItems(group.Files, group.Source, group.Target, design.PackageMode ? &inputs.Packages : nullptr, index);
        plan.insert(plan.end(), std::make_move_iterator(copies.begin()), std::make_move_iterator(copies.end()));
    }
    plan.push_back(Item(WorkKind::CopyEnd));
    plan.push_back(Item(WorkKind::Uninstaller));

    for (const SectionLine& line : inputs.RegisterLines) {
        WorkItem item = Item(WorkKind::Component);
        item.Value = line.Value;
        // These keys are compared exactly, so "Package" in mixed case would match none of them and
        // the line would be skipped.
        if (line.Key == "COMPONENT") {
            item.Kind = WorkKind::Component;
        } else if (line.Key == "PACKAGE" || line.Key == "PACKAGE64") {
            const bool x64 = line.Key == "PACKAGE64";
            item.Kind = x64 ? WorkKind::Package64 : WorkKind::Package;
            item.Path = PackageLineFolder(inputs.Packages, inputs.PackageTarget, line.Value, x64);
        } else if (line.Key == "HELP") {
            item.Kind = WorkKind::Help;
        } else {
            continue;  // not a line the section knows
        }
        plan.push_back(std::move(item));
    }
    plan.push_back(Item(WorkKind::RegisterEnd));
    plan.push_back(Item(WorkKind::Record));
    plan.push_back(Item(WorkKind::FinalEntry));
    return plan;
}

// Only FileCopy items count, each with its final destination and listed size, so redirected
// packages are added where they will really land. A plan without copies gives an empty CopyPlan.
CopyPlan CopyNeeds(const std::vector<WorkItem>& plan) {
    CopyPlan needs;
    for (const WorkItem& item : plan)
        if (item.Kind == WorkKind::FileCopy) needs.Add(item.Path, item.Found.size);
    return needs;
}

}  // namespace orvik
