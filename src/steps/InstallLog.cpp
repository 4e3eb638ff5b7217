#include "steps/InstallLog.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cstdint>
#include <exception>
#include <utility>

#include "common/Folders.h"
#include "common/Text.h"

namespace orvik {

namespace {

// The layout of the numbered entries: name prefix, count value, counter.
struct EntryLayout {
    LogEntry kind;
    const char* prefix;
    const char* countName;
    int SetupState::*counter;
    bool countWhenNone = true;  // the count is written even when it is 0
};

// In the order the counts are written.
// "Win64Package" does not begin with another kind's prefix: Package641 would be
// read as the 641st Package entry.
// The X of the 64-bit kinds keeps them apart the same way: IdePathX641 is no IdePath entry.
constexpr std::array<EntryLayout, 14> kEntryLayout = {{
    {LogEntry::Dir, "Dir", "DirCount", &SetupState::DirCount},
    {LogEntry::File, "File", "FileCount", &SetupState::FileCount},
    {LogEntry::Package, "Package", "PackageCount", &SetupState::PackageCount},
    {LogEntry::Component, "Component", "ComponentCount", &SetupState::ComponentCount},
    {LogEntry::Help, "Help", "HelpCount", &SetupState::HelpCount},
    {LogEntry::Win64Package, "Win64Package", "Win64PackageCount", &SetupState::Win64PackageCount, false},
    {LogEntry::DisabledPackage, "DisabledPackage", "DisabledPackageCount", &SetupState::DisabledPackageCount, false},
    {LogEntry::DisabledPackage64, "DisabledPackageX64", "DisabledPackageX64Count", &SetupState::DisabledPackage64Count,
     false},
    {LogEntry::IdePath, "IdePath", "IdePathCount", &SetupState::IdePathCount, false},
    {LogEntry::IdePath64, "IdePathX64", "IdePathX64Count", &SetupState::IdePath64Count, false},
    {LogEntry::Replaced, "Replaced", "ReplacedCount", &SetupState::ReplacedCount, false},
    {LogEntry::PackageWas, "PackageWas", "PackageWasCount", &SetupState::PackageWasCount, false},
    {LogEntry::Win64PackageWas, "Win64PackageWas", "Win64PackageWasCount", &SetupState::Win64PackageWasCount, false},
    {LogEntry::HelpWas, "HelpWas", "HelpWasCount", &SetupState::HelpWasCount, false},
}};

const EntryLayout& LayoutOf(LogEntry kind) {
    for (const EntryLayout& layout : kEntryLayout)
        if (layout.kind == kind) return layout;
    return kEntryLayout.front();  // unreachable: every kind has its row
}

// "Setup" + the group's choice name, and that + "Path".
std::string TickName(const TargetGroupDesign& group) { return std::string("Setup") + group.ChoiceName; }
std::string FolderName(const TargetGroupDesign& group) { return TickName(group) + "Path"; }

// The number of an entry name Prefix<n> (prefix in any letter case, as the
// registry compares names), or 0 when the name is not one the log writes.
int EntryNumber(const std::string& name, const std::string& prefix) {
    if (name.size() <= prefix.size() || !StartsWithText(name, prefix)) return 0;
    const std::string digits = name.substr(prefix.size());
    if (digits.size() > 10 || digits.front() == '0') return 0;
    std::uint64_t number = 0;
    for (char c : digits) {
        if (c < '0' || c > '9') return 0;
        number = number * 10 + static_cast<std::uint64_t>(c - '0');
    }
    return number <= INT_MAX ? static_cast<int>(number) : 0;
}

}  // namespace

InstallLog::InstallLog(TRegistry& registry, SetupState& state, platform::FileSystem& files, std::string choicesSection)
    : registry_(registry), state_(state), files_(files), choicesSection_(std::move(choicesSection)) {}

void InstallLog::LogDir(const std::string& folder) {
    // Only the folders this run makes are the installation's: a folder that was
    // there before (the IDE's own Bpl folder, a parent the user made) must
    // outlive the removal even when it is empty then. Each is logged before it
    // is made, so that a run ended in between leaves nothing unknown behind;
    // outermost first, so that the removal (highest first) goes inside out.
    std::vector<std::string> missing;
    std::string path = RemoveBackslash(folder);
    while (path.size() >= 3 && !files_.FolderExists(path)) {
        missing.push_back(path);
        const std::string parent = RemoveBackslash(ExtractFilePath(path));
        if (parent.size() >= path.size()) break;
        path = parent;
    }
    for (auto it = missing.rbegin(); it != missing.rend(); ++it) {
        // A failure is not reported: the copy into it fails and says so.
        if (!LogItem(LogEntry::Dir, *it)) return;
        files_.CreateFolder(*it);
    }
}

void InstallLog::WriteSetting(const std::string& name, const std::string& value) {
    registry_.SetSection(choicesSection_);
    registry_.WriteString(name, value);
}

bool InstallLog::LogItem(LogEntry kind, const std::string& value) {
    const EntryLayout& layout = LayoutOf(kind);
    registry_.SetSection(LogSection());
    int& counter = state_.*layout.counter;
    ++counter;
    return registry_.WriteString(layout.prefix + std::to_string(counter), value);
}

bool InstallLog::LogItem(LogEntry kind, const std::string& value, const std::string& after) {
    if (after.empty()) return LogItem(kind, value);
    return LogItem(kind, value + std::string(1, '\0') + after);
}

bool InstallLog::LogTarget(const std::string& folder) {
    const std::string target = RemoveBackslash(Trim(folder));
    if (target.empty()) return true;
    // The run's targets are kept here, not read back: a read that failed
    // would lose the earlier ones, and their files with them.
    for (const std::string& known : targets_)
        if (SameTextAscii(known, target)) return true;
    std::string text;
    for (const std::string& known : targets_) text += known + "|";
    registry_.SetSection(LogSection());
    if (!registry_.WriteString(kTargetsValue, text + target)) return false;
    targets_.push_back(target);
    return true;
}

std::vector<std::string> SplitTargets(const std::string& targets) {
    std::vector<std::string> folders;
    size_t start = 0;
    while (start <= targets.size()) {
        size_t end = targets.find('|', start);
        if (end == std::string::npos) end = targets.size();
        if (const std::string folder = Trim(targets.substr(start, end - start)); !folder.empty())
            folders.push_back(folder);
        start = end + 1;
    }
    return folders;
}

void InstallLog::TakeBack(LogEntry kind) {
    const EntryLayout& layout = LayoutOf(kind);
    int& counter = state_.*layout.counter;
    if (counter <= 0) return;
    // Should the deletion fail, the next entry of the kind takes the name over;
    // until then the removal finds nothing to undo for it.
    DeleteLogValue(layout.prefix + std::to_string(counter));
    --counter;
}

void InstallLog::ClearInstalledPaths() {
    // Last group first, as the removal undoes what the run did.
    for (auto group = kTargetGroups.rbegin(); group != kTargetGroups.rend(); ++group)
        if (group->InstalledValue) WriteSetting(group->InstalledValue, "");
}

void InstallLog::ResetCounters() {
    for (const EntryLayout& layout : kEntryLayout) state_.*layout.counter = 0;
    targets_.clear();
}

void InstallLog::ContinueCounters() {
    ResetCounters();
    for (const LoggedEntry& entry : ReadLog().Entries) {
        int& counter = state_.*LayoutOf(entry.Kind).counter;
        counter = std::max(counter, entry.Number);
    }
}

void InstallLog::WriteCounts(const std::string& setupDir) {
    registry_.SetSection(LogSection());
    for (const EntryLayout& layout : kEntryLayout)
        if (layout.countWhenNone || state_.*layout.counter != 0)
            registry_.WriteInteger(layout.countName, state_.*layout.counter);
    registry_.WriteString(kSourceDirValue, setupDir);
}

void InstallLog::WriteChoices(const RememberedChoices& choices) {
    registry_.SetSection(choicesSection_);
    registry_.WriteString("SetupPalette", choices.palette);
    for (size_t i = 0; i < kTargetGroupCount; ++i) {
        registry_.WriteBool(TickName(kTargetGroups[i]), choices.groups[i].checked);
        registry_.WriteString(FolderName(kTargetGroups[i]), choices.groups[i].path);
    }
}

RememberedChoices InstallLog::ReadChoices(const RememberedChoices& defaults) {
    registry_.SetSection(choicesSection_);
    // A remembered value of the wrong type (a hand edit, another version) counts
    // as not remembered: its default stands.
    auto readText = [&](const std::string& name, const std::string& fallback) {
        try {
            return registry_.ReadString(name, fallback);
        } catch (const std::exception&) {
            return fallback;
        }
    };
    auto readBool = [&](const std::string& name, bool fallback) {
        try {
            return registry_.ReadBool(name, fallback);
        } catch (const std::exception&) {
            return fallback;
        }
    };
    RememberedChoices choices;
    choices.palette = readText("SetupPalette", defaults.palette);
    for (size_t i = 0; i < kTargetGroupCount; ++i) {
        choices.groups[i].checked = readBool(TickName(kTargetGroups[i]), defaults.groups[i].checked);
        choices.groups[i].path = readText(FolderName(kTargetGroups[i]), defaults.groups[i].path);
    }
    return choices;
}

std::string InstallLog::ReadSourceDir() { return ReadLogText(kSourceDirValue); }

std::string InstallLog::ReadLogText(const std::string& name) {
    registry_.SetSection(LogSection());
    return registry_.ReadString(name, "");
}

bool InstallLog::WriteLogText(const std::string& name, const std::string& value) {
    registry_.SetSection(LogSection());
    return registry_.WriteString(name, value);
}

std::vector<const LoggedEntry*> LogContents::Of(LogEntry kind) const {
    std::vector<const LoggedEntry*> result;
    for (const LoggedEntry& entry : Entries)
        if (entry.Kind == kind) result.push_back(&entry);
    return result;
}

std::optional<std::string> LogContents::Text(const std::string& name) const {
    for (const TListedValue& value : Values)
        if (SameTextAscii(value.Name, name)) return value.Text;
    return std::nullopt;
}

LogContents InstallLog::ReadLog() {
    registry_.SetSection(LogSection());
    LogContents contents;
    std::vector<TListedValue> listed;
    contents.Complete = registry_.ListSection(listed);
    // The entries present decide, not the stored count: counts are written only
    // when a run completes, and a hand-edited count may be anything. A value
    // that is no text (a hand edit) is nothing this log could have recorded.
    for (TListedValue& value : listed) {
        LoggedEntry entry;
        if (value.Text && !value.Text->empty()) {
            for (const EntryLayout& layout : kEntryLayout) {
                if (const int number = EntryNumber(value.Name, layout.prefix); number > 0) {
                    entry = {layout.kind, number, std::move(value.Name), std::move(*value.Text),
                             std::move(value.After)};
                    break;
                }
            }
        }
        if (entry.Number > 0)
            contents.Entries.push_back(std::move(entry));
        else
            contents.Values.push_back(std::move(value));
    }
    std::stable_sort(contents.Entries.begin(), contents.Entries.end(),
                     [](const LoggedEntry& a, const LoggedEntry& b) { return a.Number > b.Number; });
    return contents;
}

std::vector<std::string> InstallLog::ReadLogEntries(LogEntry kind) {
    const LogContents contents = ReadLog();
    std::vector<std::string> entries;
    for (const LoggedEntry* entry : contents.Of(kind)) entries.push_back(entry->Value);
    return entries;
}

bool InstallLog::DeleteLogValue(const std::string& name) {
    registry_.SetSection(LogSection());
    return registry_.DeleteValue(name);
}

std::string InstallLog::LogKeyPath() {
    registry_.SetSection(LogSection());
    const std::string& path = registry_.KeyPath();
    return !path.empty() && path[0] == '\\' ? path.substr(1) : path;
}

bool InstallLog::ClearLog() { return registry_.ClearSection(LogSection()); }

}  // namespace orvik
