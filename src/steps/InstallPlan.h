// The install run as data: before anything changes, the run is laid out as an
// ordered list of work items (the [DELETE] lines, the previous version's
// removal, the entry, each target folder, IDE path and installed-path value,
// each folder and file of the copy, the uninstaller, each [REGISTER] line, the
// record and the final entry), and the run then carries out that list in
// order. Building it reads nothing: the distribution's files, the lines of
// Setup.ini and the previous installation's log come in as data.
// How each kind is carried out, recorded and undone is kept in one table
// beside the run (setup/PlanRunner.cpp).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "config/Config.h"
#include "steps/FileCopy.h"
#include "steps/InstallLog.h"
#include "steps/SourceTree.h"

namespace orvik {

enum class WorkKind : std::uint8_t {
    DeleteListed,    // one [DELETE] line: Key (FILE, COMPONENT, HELP, PACKAGE, PACKAGE64) and Value
    RemovePrevious,  // the installation the log records, undone; Value: what it records, by kind
    UninstallEntry,  // SourceDir and the Programs and Features entry, before the first file
    CopyStart,       // the log's counters continued; the journal told that the log records the copies
    Target,          // a group's target folder Path: recorded in Targets, made with its missing parents
    PathEntry,       // the group's folder as shown (Path) on the IDE path Key ("library" or "browsing")
    InstalledPath,   // the installed-path value Key of the choices section set to Path
    Folder,          // a folder of the distribution made below a target, unless it is there
    FileCopy,        // Source copied to Path; Key: the IDE's package folder recorded as a target first
    CopyRefused,     // the target lies inside its source folder or holds it: the copy fails
    CopyEnd,         // "All files copied successfully" or "No files copied"
    Uninstaller,     // the installation's own copy of the program
    Component,       // a [REGISTER] COMPONENT line: Value, the class
    Package,         // a [REGISTER] PACKAGE line: Value; Path, the folder its file is registered from
    Package64,       // a PACKAGE64 line for the 64-bit IDE, the same
    Help,            // a [REGISTER] HELP line: Value, the help file
    RegisterEnd,     // the packages' folders on the IDE's PATH, the palette page placed, the notes
    Record,          // the counts, SourceDir and the remembered choices
    FinalEntry,      // the Programs and Features entry with its version, size and details
};
inline constexpr std::size_t kWorkKindCount = static_cast<std::size_t>(WorkKind::FinalEntry) + 1;

struct WorkItem {
    WorkKind Kind = WorkKind::Record;
    int Group = -1;  // kTargetGroups index of the group it belongs to; -1 for none
    std::string Key;
    std::string Path;
    std::string Source;
    std::string Value;
    platform::FindEntry Found;  // FileCopy: the source file as listed
};

// One group that takes part, as the window has it.
struct PlannedGroup {
    std::size_t Index = 0;  // in kTargetGroups
    std::string Text;       // the folder as shown (may hold IDE macros)
    std::string Target;     // the folder expanded
    std::string Source;     // the folder of the distribution its files come from
    SourceTree Files;       // those files, as listed
};

struct PlanInputs {
    std::vector<SectionLine> DeleteLines;    // of [DELETE]
    std::vector<SectionLine> RegisterLines;  // of [REGISTER]
    const LogContents* Previous = nullptr;   // the log as it is; none read as empty
    std::vector<PlannedGroup> Groups;        // in kTargetGroups order
    PackageFolders Packages;                 // the IDE's package output folders
    std::string PackageTarget;               // the Packages group's folder, expanded
};

std::vector<WorkItem> BuildInstallPlan(const PlanInputs& inputs);

// The folder and file items a copy of one tree makes, in the order of the
// listing; package binaries of a group in package mode go to the IDE's folders.
std::vector<WorkItem> CopyItems(const SourceTree& tree, const std::string& source, const std::string& target,
                                const PackageFolders* packageMode, int group = -1);

// What the plan's copies bring, per volume: the free-space check's figures.
CopyPlan CopyNeeds(const std::vector<WorkItem>& plan);

}  // namespace orvik
