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

}  // namespace orvik
