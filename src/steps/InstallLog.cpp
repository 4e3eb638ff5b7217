#include "steps/InstallLog.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <utility>

#include "common/Text.h"

namespace orvik {

namespace {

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
        LogItem("Dir", state_.DirCount, *it);
        files_.CreateFolder(*it);  // a failure is not reported: the copy into it fails and says so
    }
}

void InstallLog::WriteSetting(const std::string& name, const std::string& value) {
    registry_.SetSection(choicesSection_);
    registry_.WriteString(name, value);
}

void InstallLog::LogItem(const std::string& prefix, int& counter, const std::string& value) {
    registry_.SetSection(LogSection());
    ++counter;
    registry_.WriteString(prefix + std::to_string(counter), value);
}

void InstallLog::ResetCounters() {
    state_.DirCount = 0;
    state_.FileCount = 0;
    state_.PackageCount = 0;
    state_.ComponentCount = 0;
    state_.HelpCount = 0;
}

void InstallLog::WriteCounts(const std::string& setupDir) {
    registry_.SetSection(LogSection());
    registry_.WriteInteger("DirCount", state_.DirCount);
    registry_.WriteInteger("FileCount", state_.FileCount);
    registry_.WriteInteger("PackageCount", state_.PackageCount);
    registry_.WriteInteger("ComponentCount", state_.ComponentCount);
    registry_.WriteInteger("HelpCount", state_.HelpCount);
    registry_.WriteString("SourceDir", setupDir);
}

void InstallLog::WriteChoices(const RememberedChoices& choices) {
    registry_.SetSection(choicesSection_);
    registry_.WriteString("SetupPalette", choices.palette);
    for (size_t i = 0; i < kChoiceGroups.size(); ++i) {
        const std::string name = std::string("Setup") + kChoiceGroups[i];
        registry_.WriteBool(name, choices.groups[i].checked);
        registry_.WriteString(name + "Path", choices.groups[i].path);
    }
}

RememberedChoices InstallLog::ReadChoices(const RememberedChoices& defaults) {
    registry_.SetSection(choicesSection_);
    RememberedChoices choices;
    choices.palette = registry_.ReadString("SetupPalette", defaults.palette);
    for (size_t i = 0; i < kChoiceGroups.size(); ++i) {
        const std::string name = std::string("Setup") + kChoiceGroups[i];
        choices.groups[i].checked = registry_.ReadBool(name, defaults.groups[i].checked);
        choices.groups[i].path = registry_.ReadString(name + "Path", defaults.groups[i].path);
    }
    return choices;
}

std::string InstallLog::ReadSourceDir() { return ReadLogText("SourceDir"); }

std::string InstallLog::ReadLogText(const std::string& name) {
    registry_.SetSection(LogSection());
    return registry_.ReadString(name, "");
}

void InstallLog::WriteLogText(const std::string& name, const std::string& value) {
    registry_.SetSection(LogSection());
    registry_.WriteString(name, value);
}

std::vector<std::string> InstallLog::ReadLogEntries(const std::string& prefix) {
    registry_.SetSection(LogSection());
    // The entries present decide, not the stored count: counts are written only
    // when a run completes, and a hand-edited count may be anything.
    std::vector<std::pair<int, std::string>> numbered;
    for (const std::string& name : registry_.GetValueNames()) {
        if (const int number = EntryNumber(name, prefix); number > 0) numbered.emplace_back(number, name);
    }
    std::sort(numbered.begin(), numbered.end(), [](const auto& a, const auto& b) { return a.first > b.first; });

    std::vector<std::string> entries;
    for (const auto& [number, name] : numbered) {
        try {
            std::string value = registry_.ReadString(name, "");
            if (!value.empty()) entries.push_back(std::move(value));
        } catch (const ERegistryException&) {
            // Not a text (a hand edit): nothing this log could have recorded.
        }
    }
    return entries;
}

std::string InstallLog::LogKeyPath() {
    registry_.SetSection(LogSection());
    const std::string& path = registry_.KeyPath();
    return !path.empty() && path[0] == '\\' ? path.substr(1) : path;
}

void InstallLog::ClearLog() { registry_.ClearSection(LogSection()); }

}  // namespace orvik
