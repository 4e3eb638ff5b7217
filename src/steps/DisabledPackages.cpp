/*
 * Moves a package's values out of the current user's disabled lists into the install log, and back
 * again. Registry texts are UTF-8 here while file names and log records are in the code page, so
 * each crossing converts, and a text that fails to convert is not acted on. EnableDisabledPackage
 * writes the records that RestoreDisabledPackage parses. The x64 flag selects both the list and
 * the log kind, so restoring needs the flag the record was made with.
 */
#include "steps/DisabledPackages.h"

#include "common/Text.h"
#include "ide/IdeKeys.h"
#include "ide/IdeText.h"
#include "ide/LibraryInstall.h"
#include "steps/InstallLog.h"

namespace orvik {

namespace {

using platform::RootKey;
using ReadOutcome = TComponentInstall::ReadOutcome;

const char* ListKey(bool x64) { return x64 ? kDisabledPackages64Key : kDisabledPackagesKey; }
LogEntry LogKind(bool x64) { return x64 ? LogEntry::DisabledPackage64 : LogEntry::DisabledPackage; }

}  // namespace

std::string FormatDisabledRecord(const DisabledPackageRecord& record) { return record.Name + "|" + record.Data; }

std::optional<DisabledPackageRecord> ParseDisabledRecord(const std::string& text) {
    // The first bar splits, so data may hold bars but a name may not: "a|b|c" gives name "a" and
    // data "b|c".
    const size_t bar = text.find('|');
    if (bar == std::string::npos || bar == 0) return std::nullopt;
    return DisabledPackageRecord{text.substr(0, bar), text.substr(bar + 1)};
}

std::vector<std::string> DisabledNamesOf(const TComponentInstall& ide, platform::Shell& shell,
                                         const std::string& fileName, bool x64) {
    std::vector<std::string> names;
    const std::optional<std::string> wanted = CodePageToUtf8(shell, fileName);
    // An empty file name would match a listed name that ends in a backslash.
    if (!wanted || wanted->empty()) return names;
    const StringList listed = ide.ReadValueNamesUtf8(RootKey::CurrentUser, ListKey(x64));
    // Several values can match, since the same file name may be listed under different folders;
    // each is returned with its full name.
    for (const std::string& name : listed.Lines())
        if (SameTextAscii(ExtractFileName(name), *wanted)) names.push_back(name);
    return names;
}

bool EnableDisabledPackage(SetupSession& session, const std::string& fileName, bool x64) {
    const TComponentInstall& ide = session.Install;
    platform::Shell& shell = session.Platform.shell;
    bool enabled = false;
    for (const std::string& name : DisabledNamesOf(ide, shell, fileName, x64)) {
        std::string data;
        if (ide.TryReadUtf8(RootKey::CurrentUser, ListKey(x64), name, data) != ReadOutcome::Read) continue;
        // The log keeps code-page texts: a value it cannot name is left as it is.
        const std::optional<std::string> logName = Utf8ToCodePage(shell, name);
        const std::optional<std::string> logData = Utf8ToCodePage(shell, data);
        if (!logName || !logData || logName->find('|') != std::string::npos) continue;
        // Logged before the deletion, so an interruption between the two leaves a record of a
        // value still present, not a lost value.
        if (!session.Log.LogItem(LogKind(x64), FormatDisabledRecord({*logName, *logData}))) continue;
        if (ide.DeleteValueUtf8(RootKey::CurrentUser, ListKey(x64), name)) {
            enabled = true;
        } else {
            // The value is still in the list, so its record is withdrawn.
            session.Log.TakeBack(LogKind(x64));
        }
    }
    // True after a single deletion, even if other matches were skipped.
    return enabled;
}

bool RestoreDisabledPackage(SetupSession& session, const std::string& recordText, bool x64) {
    const std::optional<DisabledPackageRecord> record = ParseDisabledRecord(recordText);
    if (!record) return true;  // nothing this log could have written
    platform::Shell& shell = session.Platform.shell;
    const std::optional<std::string> name = CodePageToUtf8(shell, record->Name);
    const std::optional<std::string> data = CodePageToUtf8(shell, record->Data);
    if (!name || !data) return false;
    const TComponentInstall& ide = session.Install;
    if (ide.WriteUtf8(RootKey::CurrentUser, ListKey(x64), *name, *data)) return true;
    // The write failed; this read only tells a missing key, which counts as done, from other
    // failures, so its data is unused.
    std::string ignored;
    return ide.TryReadUtf8(RootKey::CurrentUser, ListKey(x64), *name, ignored) == ReadOutcome::KeyMissing;
}

std::string PackageWasDisabledText(const std::string& fileName) {
    return "Package " + fileName +
           " had been disabled in the IDE (Component > Install Packages); Setup enabled it again";
}

}  // namespace orvik
