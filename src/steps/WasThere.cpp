#include "steps/WasThere.h"

#include <algorithm>

#include "common/StringList.h"
#include "common/Text.h"
#include "ide/IdeKeys.h"
#include "ide/IdeText.h"
#include "ide/LibraryInstall.h"
#include "ide/Palette.h"
#include "ide/SafeSave.h"
#include "steps/Removal.h"

namespace orvik {

namespace {

using platform::RootKey;
using ReadOutcome = TComponentInstall::ReadOutcome;

// Between the OpenHelp file and the line of a HelpWas record: no file name holds it.
constexpr char kHelpLineSeparator = '|';

}  // namespace

std::optional<std::string> PackageThere(const SetupSession& session, const char* listKey, const std::string& package) {
    std::string description;
    if (session.Install.TryReadUtf8(RootKey::CurrentUser, listKey, package, description) != ReadOutcome::Read)
        return std::nullopt;
    return description;
}

bool PaletteHolds(const SetupSession& session, const std::string& page, const std::string& className) {
    std::string list;
    if (session.Install.TryReadUtf8(RootKey::CurrentUser, kPaletteKey, page, list) != ReadOutcome::Read) return false;
    return PaletteListHolds(list, PaletteEntryFor(session.Install.Version, className));
}

std::optional<bool> PalettePageMissing(const SetupSession& session, const std::string& page) {
    std::string list;
    const ReadOutcome read = session.Install.TryReadUtf8(RootKey::CurrentUser, kPaletteKey, page, list);
    if (read == ReadOutcome::Failed) return std::nullopt;
    return read == ReadOutcome::ValueMissing;
}

bool RecordUnendedPage(SetupSession& session, const std::string& pageText, const std::string& page,
                       const std::optional<std::string>& shared) {
    const auto record = [&](const std::string& length) {
        return session.Log.WriteLogText(kUnendedPageValue, page + std::string(1, '\0') + length);
    };
    if (shared) return record(*shared);
    std::string list;
    const ReadOutcome read = session.Install.TryReadUtf8(RootKey::CurrentUser, kPaletteKey, pageText, list);
    if (read == ReadOutcome::Failed) return false;
    // The class goes after a ";" of its own then (AddToPalette). Its length
    // is what tells that ";" later: the earlier text itself might not fit
    // the log's code page.
    if (read != ReadOutcome::Read || list.empty() || list.back() == ';') return true;
    return record(std::to_string(list.size()));
}

bool RestorePackageText(SetupSession& session, const LoggedEntry& entry, const char* listKey) {
    const std::optional<std::string> package = CodePageToUtf8(session.Platform.shell, entry.Value);
    const std::optional<std::string> description = CodePageToUtf8(session.Platform.shell, entry.After);
    if (!package || !description) return true;
    std::string now;
    const ReadOutcome read = session.Install.TryReadUtf8(RootKey::CurrentUser, listKey, *package, now);
    if (read == ReadOutcome::KeyMissing || read == ReadOutcome::ValueMissing) return true;
    if (read == ReadOutcome::Failed) return false;
    return now == *description || session.Install.WriteUtf8(RootKey::CurrentUser, listKey, *package, *description);
}

bool RemoveCreatedPage(SetupSession& session, const LogContents& log) {
    const std::optional<std::string> recorded = log.Text(kCreatedPageValue);
    if (!recorded || Trim(*recorded).empty()) return true;
    const std::optional<std::string> page = CodePageToUtf8(session.Platform.shell, *recorded);
    if (!page) return true;
    std::string list;
    const ReadOutcome read = session.Install.TryReadUtf8(RootKey::CurrentUser, kPaletteKey, *page, list);
    if (read == ReadOutcome::KeyMissing || read == ReadOutcome::ValueMissing) return true;
    if (read == ReadOutcome::Failed) return false;
    // Someone put a class of his own there since: the page is his now.
    if (!JoinList(SplitList(list)).empty()) return true;
    return session.Install.DeleteValueUtf8(RootKey::CurrentUser, kPaletteKey, *page);
}

std::vector<OpenHelpLine> HelpLinesNaming(const SetupSession& session, const std::string& helpFile) {
    std::vector<OpenHelpLine> found;
    for (const std::string& path : OpenHelpFilesOf(session.Install)) {
        TextFileLines lines;
        if (!session.Platform.files.FileExists(path) || !LoadTextFile(session.Platform.files, path, lines)) continue;
        for (const std::string& line : lines.Lines())
            if (LineNamesHelpFile(line, helpFile)) found.push_back({path, line});
    }
    return found;
}

std::string HelpLineRecord(const OpenHelpLine& line) { return line.File + kHelpLineSeparator + line.Line; }

std::optional<OpenHelpLine> ParseHelpLineRecord(const std::string& record) {
    const size_t separator = record.find(kHelpLineSeparator);
    if (separator == 0 || separator == std::string::npos) return std::nullopt;
    return OpenHelpLine{record.substr(0, separator), record.substr(separator + 1)};
}

std::vector<std::pair<const LoggedEntry*, bool>> RemoveLoggedHelp(
    SetupSession& session, const LogContents& log, const std::function<bool(const LoggedEntry&)>& keptElsewhere,
    ChangedFiles* changed) {
    std::vector<std::pair<const LoggedEntry*, bool>> settled;
    const std::vector<const LoggedEntry*> linesThere = log.Of(LogEntry::HelpWas);
    std::vector<std::string> keptHelp;  // help files with a Help entry still recorded
    for (const LoggedEntry* entry : log.Of(LogEntry::Help)) {
        if (keptElsewhere && keptElsewhere(*entry)) continue;
        std::vector<OpenHelpLine> spared;
        for (const LoggedEntry* there : linesThere)
            if (SameTextAscii(there->Value, entry->Value))
                if (const std::optional<OpenHelpLine> line = ParseHelpLineRecord(there->After)) spared.push_back(*line);
        bool done = false;
        if (log.Complete) {
            const RemovalResult removed = RemoveHelp(session, entry->Value, spared);
            done = removed.Done;
            if (changed) changed->Add(removed.Changed);
        }
        if (!done) keptHelp.push_back(entry->Value);
        settled.emplace_back(entry, done);
    }
    for (const LoggedEntry* there : linesThere) {
        const bool helpKept = std::any_of(keptHelp.begin(), keptHelp.end(),
                                          [&](const std::string& help) { return SameTextAscii(help, there->Value); });
        settled.emplace_back(there, !helpKept);
    }
    return settled;
}

bool RestorePageEnd(SetupSession& session, const LogContents& log) {
    const auto recorded = std::find_if(log.Values.begin(), log.Values.end(), [](const TListedValue& value) {
        return SameTextAscii(value.Name, kUnendedPageValue);
    });
    if (recorded == log.Values.end() || !recorded->Text || Trim(*recorded->Text).empty()) return true;
    int written = 0;
    if (!TryStrToInt(recorded->After, written) || written <= 0) return true;  // not a record this program wrote
    const std::size_t length = static_cast<std::size_t>(written);
    const std::optional<std::string> page = CodePageToUtf8(session.Platform.shell, *recorded->Text);
    if (!page) return false;
    std::string now;
    const ReadOutcome read = session.Install.TryReadUtf8(RootKey::CurrentUser, kPaletteKey, *page, now);
    if (read == ReadOutcome::KeyMissing || read == ReadOutcome::ValueMissing) return true;
    if (read == ReadOutcome::Failed) return false;
    // Only that ";" goes: a page of another length or end is as the user left it.
    if (now.size() != length + 1 || now.back() != ';' || now[length - 1] == ';') return true;
    return session.Install.WriteUtf8(RootKey::CurrentUser, kPaletteKey, *page, now.substr(0, length));
}

}  // namespace orvik
