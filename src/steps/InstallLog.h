// The install log and the remembered choices, both kept by the settings store
// under HKEY_CURRENT_USER\software\Marrowind\<RegistrySection>:
//   <choices section>       = <LanguageName><VersionName>: the user's last choices
//                             (SetupPalette, Setup<group>, Setup<group>Path) and
//                             the installed help and documentation folders
//   <choices section>\Log   = Dir<n>, File<n>, Package<n>, Component<n>, Help<n>,
//                             the five counts, SourceDir, SearchPath,
//                             SearchPath64, IncludePath64, BrowsePath
// Entries are written one at a time as the installation goes, numbered from 1
// per kind by the counters of SetupState. The names are this file's alone.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "common/SetupState.h"
#include "platform/FileSystem.h"
#include "settings/EasyRegistry.h"
#include "steps/TargetGroups.h"

namespace orvik {

// The numbered entries of the log, one counter of SetupState each: Dir<n>,
// File<n>, Package<n>, Component<n>, Help<n>, with their counts written as
// DirCount .. HelpCount when a run completes.
// Win64Package<n> holds a design package registered for the 64-bit IDE; its
// count is written only when there is one, so logs without such packages stay
// as they were.
// PackageWas<n> and Win64PackageWas<n> hold a package whose Known Packages
// value was there before the installation registered it: not undone by the
// removal, which gives it back its earlier description (carried behind the
// path's terminating zero). Readers that do not know them leave the value.
// HelpWas<n> holds the help file of a Help<n> entry and, behind its zero,
// "<OpenHelp file>|<line>": a line of the IDE's OpenHelp files that named the
// help file before the installation registered it. The removal leaves such
// lines (and the help file they name); readers that do not know the kind
// ignore it.
// DisabledPackage<n> and DisabledPackageX64<n> hold a value taken out of the
// 32-bit or 64-bit IDE's Disabled Packages list (DisabledPackageRecord), and
// IdePath<n> and IdePathX64<n> an entry put on the IDE's PATH override
// (IdePathRecord); their counts, too, are written only when there is one.
// Replaced<n> holds "<original>|<kept>": a file that was at a target path
// before the installation (the user's, another program's), kept aside by it and
// put back by its removal; its count too is written only when there is one.
enum class LogEntry {
    Dir,
    File,
    Package,
    Component,
    Help,
    Win64Package,
    DisabledPackage,
    DisabledPackage64,
    IdePath,
    IdePath64,
    Replaced,
    PackageWas,
    Win64PackageWas,
    HelpWas
};
inline constexpr char kReplacedSeparator = '|';  // no file name holds it

// The log's single text values.
inline constexpr const char* kSourceDirValue = "SourceDir";    // the folder the installation ran from
inline constexpr const char* kSearchPathValue = "SearchPath";  // Win32 library path entries added
// Win64 library path entries added. A log without it (written before the Win64
// path was checked on its own) stands for the Win64 form of every SearchPath entry.
inline constexpr const char* kSearchPath64Value = "SearchPath64";
inline constexpr const char* kIncludePath64Value = "IncludePath64";  // C++ Win64 include path entries added
inline constexpr const char* kBrowsePathValue = "BrowsePath";        // browsing path entries added
// The target folders of the groups, full paths separated by "|" (which no
// file name holds). A log without it was written before targets were recorded.
inline constexpr const char* kTargetsValue = "Targets";
// The folders of a Targets value.
std::vector<std::string> SplitTargets(const std::string& targets);
// Win64x library and include path entries added (C++Builder 12 on).
inline constexpr const char* kSearchPath64xValue = "SearchPath64x";
inline constexpr const char* kIncludePath64xValue = "IncludePath64x";

// One numbered entry of the log as listed: Kind<Number> = Value.
struct LoggedEntry {
    LogEntry Kind = LogEntry::File;
    int Number = 0;
    std::string Name;
    std::string Value;
    // What the entry carries after its text's terminating zero, which readers
    // of the text alone never see (a File entry's stamp); empty when nothing.
    std::string After;
};

// The log as one listing pass found it.
struct LogContents {
    // The non-empty text entries, each kind highest number first.
    std::vector<LoggedEntry> Entries;
    // Every other value listed (the entries' texts are in Entries only: a log
    // of fifty thousand files is held once, not twice).
    std::vector<TListedValue> Values;
    // False when the listing failed part-way: values may be missing.
    bool Complete = false;

    // The entries of one kind, highest number first.
    std::vector<const LoggedEntry*> Of(LogEntry kind) const;
    // The text of a single value; nothing when it was not listed or is no text.
    std::optional<std::string> Text(const std::string& name) const;
};

struct GroupChoice {
    bool checked = true;
    std::string path;  // the folder field's text as shown (may hold a path macro)
    bool operator==(const GroupChoice&) const = default;
};

struct RememberedChoices {
    std::string palette;                                  // SetupPalette
    std::array<GroupChoice, kTargetGroupCount> groups{};  // in kTargetGroups order
    bool operator==(const RememberedChoices&) const = default;
};

class InstallLog {
public:
    // ChoicesSection is <LanguageName><VersionName> of the IDE model.
    InstallLog(TRegistry& registry, SetupState& state, platform::FileSystem& files, std::string choicesSection);

    const std::string& ChoicesSection() const { return choicesSection_; }
    std::string LogSection() const { return choicesSection_ + "\\Log"; }
    // The log section's key below HKEY_CURRENT_USER, without a leading "\\":
    // where the install run's journal finds the files the log records.
    std::string LogKeyPath();

    // Creates Folder with its missing parents (a failure is not reported),
    // logging each folder it makes, before making it, as the next Dir entry; a
    // folder that exists already is not logged, one that could not be logged is
    // not made.
    void LogDir(const std::string& folder);
    // Name = Value (REG_SZ) in the choices section.
    void WriteSetting(const std::string& name, const std::string& value);
    // The entry's counter += 1, then <Kind><Counter> = Value (REG_SZ) in the log
    // section. False when the write was given up (WriteValue): the caller then
    // does not make the change.
    bool LogItem(LogEntry kind, const std::string& value);
    // The same with After stored behind the value's terminating zero: readers
    // of the value see Value alone, ReadLog gives After with it.
    bool LogItem(LogEntry kind, const std::string& value, const std::string& after);
    // Adds a group's target folder to the log's list of targets (Targets),
    // before anything is copied into it (before LogDir); once per folder.
    // False when the write was given up: nothing may be copied there then.
    bool LogTarget(const std::string& folder);
    // Takes back the last entry of the kind (its value deleted, the counter - 1):
    // the change it records did not happen.
    void TakeBack(LogEntry kind);
    // The installed-path value of every target group that has one set to empty.
    void ClearInstalledPaths();

    // The five counters to 0 and no targets, as an install run does before copying.
    void ResetCounters();
    // Each counter to the highest number of its kind in the log, as an install
    // run does before copying: a new entry never replaces one a removal kept.
    void ContinueCounters();
    // DirCount .. HelpCount from the counters, then SourceDir = SetupDir.
    void WriteCounts(const std::string& setupDir);
    // SetupPalette, then each group's check box and folder, in window order.
    void WriteChoices(const RememberedChoices& choices);
    // The remembered choices, each falling back to its counterpart in Defaults;
    // so does a value of the wrong type (a hand edit, another version).
    RememberedChoices ReadChoices(const RememberedChoices& defaults);

    // SourceDir of the log; empty when there is none.
    std::string ReadSourceDir();
    // Any other text value of the log section (SearchPath, BrowsePath).
    std::string ReadLogText(const std::string& name);
    bool WriteLogText(const std::string& name, const std::string& value);

    // The non-empty entries <Kind><n> of the log, highest n first. Every numbered
    // entry present is visited, whatever the stored count says: a run that
    // stopped before writing its counts still has its entries undone, and a
    // garbage count cannot make the reading run away. Names that are not
    // the kind's name followed by a number without leading zeros, and values that
    // are not texts, are not entries.
    std::vector<std::string> ReadLogEntries(LogEntry kind);
    // The whole log from one listing pass (one registry call per value); the
    // entries are read as ReadLogEntries reads them.
    LogContents ReadLog();
    // Deletes one value of the log section; true when it is gone.
    bool DeleteLogValue(const std::string& name);

    // Deletes the log section with everything in it and creates it again empty;
    // false when it could not be deleted whole (what it records may stay).
    bool ClearLog();

private:
    TRegistry& registry_;
    SetupState& state_;
    platform::FileSystem& files_;
    std::string choicesSection_;
    std::vector<std::string> targets_;  // the run's Targets, as written
};

}  // namespace orvik
