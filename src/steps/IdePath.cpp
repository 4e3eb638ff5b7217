#include "steps/IdePath.h"

#include <array>
#include <utility>

#include "common/Text.h"
#include "common/TextEncoding.h"
#include "ide/IdeText.h"
#include "ide/LibraryInstall.h"
#include "ide/MacroText.h"
#include "steps/InstallLog.h"
#include "steps/SharedRecords.h"

namespace orvik {

namespace {

using platform::KeyAccess;
using platform::RootKey;
using ReadOutcome = TComponentInstall::ReadOutcome;

constexpr std::array<std::pair<IdePathBefore, const char*>, 3> kBeforeWords{{
    {IdePathBefore::NoKey, "key"},
    {IdePathBefore::NoValue, "value"},
    {IdePathBefore::Value, "text"},
}};

const char* VariablesKey(bool x64) { return x64 ? kIdeVariables64Key : kIdeVariablesKey; }
LogEntry LogKind(bool x64) { return x64 ? LogEntry::IdePath64 : LogEntry::IdePath; }

bool IsMissing(long error) { return error == platform::kErrorFileNotFound || error == platform::kErrorPathNotFound; }

// The override as it stands: its type and text (UTF-8).
struct OverrideValue {
    ReadOutcome Outcome = ReadOutcome::KeyMissing;
    std::uint32_t Type = platform::kRegSz;
    std::string Text;
};

OverrideValue ReadOverride(const TComponentInstall& ide, bool x64) {
    OverrideValue result;
    platform::RegKey handle;
    const long opened = ide.WideRegistry().OpenKey(RootKey::CurrentUser, ide.QualifyKeyWide(VariablesKey(x64)),
                                                   KeyAccess::Read, handle);
    if (IsMissing(opened)) return result;
    result.Outcome = ReadOutcome::Failed;
    if (opened != platform::kErrorSuccess || !handle) return result;
    platform::RegValue value;
    const long queried = ide.WideRegistry().QueryValue(*handle, Utf8ToUtf16(kIdePathValue), value);
    if (IsMissing(queried)) {
        result.Outcome = ReadOutcome::ValueMissing;
        return result;
    }
    if (queried != platform::kErrorSuccess) return result;
    // Another type is nothing the IDE reads as a PATH: left alone.
    if (value.type != platform::kRegSz && value.type != platform::kRegExpandSz) return result;
    result.Outcome = ReadOutcome::Read;
    result.Type = value.type;
    result.Text = Utf16ToUtf8(FromRegSzBytes(value.data));
    return result;
}

// Writes the override with the type it had (REG_SZ for a new one).
bool WriteOverride(const TComponentInstall& ide, bool x64, std::uint32_t type, const std::string& text) {
    if (type == platform::kRegSz) return ide.WriteUtf8(RootKey::CurrentUser, VariablesKey(x64), kIdePathValue, text);
    platform::RegKey handle;
    if (ide.WideRegistry().OpenKey(RootKey::CurrentUser, ide.QualifyKeyWide(VariablesKey(x64)), KeyAccess::Write,
                                   handle) != platform::kErrorSuccess ||
        !handle)
        return false;
    return ide.WideRegistry().SetValue(*handle, Utf8ToUtf16(kIdePathValue), type, ToRegSzBytes(Utf8ToUtf16(text))) ==
           platform::kErrorSuccess;
}

enum class KeyState { Gone, Empty, Holding, Unknown };

KeyState VariablesKeyState(const TComponentInstall& ide, bool x64) {
    platform::RegKey handle;
    const long opened = ide.WideRegistry().OpenKey(RootKey::CurrentUser, ide.QualifyKeyWide(VariablesKey(x64)),
                                                   KeyAccess::Read, handle);
    if (IsMissing(opened)) return KeyState::Gone;
    if (opened != platform::kErrorSuccess || !handle) return KeyState::Unknown;
    platform::RegNamedValue<wchar_t> value;
    std::wstring subKey;
    const long values = ide.WideRegistry().EnumValue(*handle, 0, value);
    const long keys = ide.WideRegistry().EnumKey(*handle, 0, subKey);
    if (values == platform::kErrorSuccess || keys == platform::kErrorSuccess) return KeyState::Holding;
    if (values == platform::kErrorNoMoreItems && keys == platform::kErrorNoMoreItems) return KeyState::Empty;
    return KeyState::Unknown;
}

// A key this installation made goes again once nothing is in it; one that
// holds the user's variables by now is theirs. True when it is settled so.
bool SettleMadeKey(const TComponentInstall& ide, bool x64) {
    switch (VariablesKeyState(ide, x64)) {
        case KeyState::Gone:
        case KeyState::Holding: return true;
        case KeyState::Unknown: return false;
        case KeyState::Empty: break;
    }
    ide.WideRegistry().DeleteKey(RootKey::CurrentUser, ide.QualifyKeyWide(VariablesKey(x64)));
    return VariablesKeyState(ide, x64) == KeyState::Gone;
}

// The pieces of a PATH text between its ";", untouched.
std::vector<std::string> Pieces(const std::string& text) {
    std::vector<std::string> pieces;
    size_t start = 0;
    for (size_t at = text.find(';'); at != std::string::npos; at = text.find(';', start)) {
        pieces.push_back(text.substr(start, at - start));
        start = at + 1;
    }
    pieces.push_back(text.substr(start));
    return pieces;
}

std::string Joined(const std::vector<std::string>& pieces) {
    std::string text;
    for (size_t i = 0; i < pieces.size(); ++i) text += (i > 0 ? ";" : "") + pieces[i];
    return text;
}

std::string PathEntryKey(const std::string& entry) { return PathKey(RemoveBackslash(Trim(entry))); }

bool IsInheritedPathEntry(const std::string& entry) { return SameTextAscii(Trim(entry), "$(PATH)"); }

// A folder text of the window (code page, may hold an IDE macro) as the IDE's
// PATH would name it.
std::optional<std::string> FolderEntry(const TComponentInstall& ide, platform::Shell& shell,
                                       const std::string& folder) {
    return CodePageToUtf8(shell, RemoveBackslash(Trim(ide.ExpandPath(folder))));
}

std::string ReadEnvironmentPath(const TComponentInstall& ide, RootKey root, const char* key) {
    std::string text;
    ide.TryReadUtf8(root, key, "Path", text);
    return text;
}

}  // namespace

std::string FormatIdePathRecord(const IdePathRecord& record) {
    for (const auto& [before, word] : kBeforeWords)
        if (before == record.Before) return std::string(word) + "|" + record.Folder;
    return {};
}

std::optional<IdePathRecord> ParseIdePathRecord(const std::string& text) {
    const size_t bar = text.find('|');
    if (bar == std::string::npos || bar + 1 >= text.size()) return std::nullopt;
    for (const auto& [before, word] : kBeforeWords)
        if (text.compare(0, bar, word) == 0) return IdePathRecord{before, text.substr(bar + 1)};
    return std::nullopt;
}

std::vector<std::string> IdeProcessPath(const TComponentInstall& ide, platform::Shell& shell, bool x64) {
    std::string inherited;
    const auto lookup = [&](const std::string& name) -> std::optional<std::string> {
        const std::string upper = UpperAscii(name);
        if (upper == "PATH") return inherited;
        const std::array<std::pair<const char*, const std::string*>, 4> kFolders{{
            {"BDS", &ide.RootDir},
            {"BDSCOMMONDIR", &ide.BdsCommonDir},
            {"BDSUSERDIR", &ide.BdsUserDir},
            {"BDSPROJECTSDIR", &ide.BdsProjectsDir},
        }};
        for (const auto& [macro, folder] : kFolders)
            if (upper == macro && !folder->empty()) return CodePageToUtf8(shell, RemoveBackslash(*folder));
        if (upper == "BDSBIN" && !ide.RootDir.empty()) return CodePageToUtf8(shell, AddBackslash(ide.RootDir) + "bin");
        const std::string value = shell.GetEnv(name);
        if (value.empty()) return std::nullopt;
        return CodePageToUtf8(shell, value);
    };
    // Windows gives a new process the machine's PATH followed by the user's,
    // each with its variables expanded.
    const std::string machine =
        ExpandVariables(ReadEnvironmentPath(ide, RootKey::LocalMachine, kMachineEnvironmentKey), lookup);
    const std::string user =
        ExpandVariables(ReadEnvironmentPath(ide, RootKey::CurrentUser, kUserEnvironmentKey), lookup);
    inherited = user.empty() ? machine : machine.empty() ? user : machine + ";" + user;

    const OverrideValue override = ReadOverride(ide, x64);
    const std::string text = override.Outcome == ReadOutcome::Read ? override.Text : "$(PATH)";
    std::vector<std::string> folders;
    for (const std::string& piece : Pieces(ExpandVariables(text, lookup))) {
        const std::string entry = RemoveBackslash(Trim(piece));
        if (!entry.empty()) folders.push_back(entry);
    }
    return folders;
}

bool OnIdePath(const TComponentInstall& ide, platform::Shell& shell, const std::string& folder, bool x64) {
    const std::optional<std::string> wanted = FolderEntry(ide, shell, folder);
    if (!wanted || wanted->empty()) return false;
    const std::string key = PathEntryKey(*wanted);
    for (const std::string& entry : IdeProcessPath(ide, shell, x64))
        if (PathEntryKey(entry) == key) return true;
    return false;
}

bool HasIde64Variables(const TComponentInstall& ide) {
    return ReadOverride(ide, true).Outcome != ReadOutcome::KeyMissing;
}

bool AddToIdePath(SetupSession& session, const std::string& folder, bool x64) {
    const TComponentInstall& ide = session.Install;
    const std::optional<std::string> entry = FolderEntry(ide, session.Platform.shell, folder);
    const std::optional<std::string> logged =
        entry ? Utf8ToCodePage(session.Platform.shell, *entry) : std::optional<std::string>();
    // A ";" would make two entries of it, one perhaps the user's own.
    if (!entry || !logged || entry->empty() || entry->find(';') != std::string::npos) return false;
    if (OnIdePath(ide, session.Platform.shell, folder, x64)) {
        // Another installation of the program put it there: recorded as this
        // one's too, as the other recorded it (how the override stood before),
        // so that the last removal of them puts the override back.
        const LoggedEntry probe{LogKind(x64), 0, "", FormatIdePathRecord({IdePathBefore::Value, *logged}), ""};
        if (const std::optional<std::string> theirs = SharedWith(session).RecordedText(probe))
            session.Log.LogItem(LogKind(x64), *theirs);
        return false;
    }

    const OverrideValue override = ReadOverride(ide, x64);
    IdePathRecord record{IdePathBefore::Value, *logged};
    if (override.Outcome == ReadOutcome::Failed) return false;  // the user's text would be lost
    if (override.Outcome == ReadOutcome::KeyMissing) {
        if (x64) return false;  // the 64-bit IDE reads no override of its own here
        record.Before = IdePathBefore::NoKey;
    } else if (override.Outcome == ReadOutcome::ValueMissing) {
        record.Before = IdePathBefore::NoValue;
    }
    if (!session.Log.LogItem(LogKind(x64), FormatIdePathRecord(record))) return false;
    if (record.Before == IdePathBefore::NoKey) {
        platform::RegKey created;
        if (ide.WideRegistry().CreateKey(RootKey::CurrentUser, ide.QualifyKeyWide(VariablesKey(x64)), created) !=
            platform::kErrorSuccess) {
            session.Log.TakeBack(LogKind(x64));
            return false;
        }
    }
    const std::string rest = record.Before == IdePathBefore::Value ? override.Text : "$(PATH)";
    if (WriteOverride(ide, x64, override.Type, *entry + ";" + rest)) return true;
    // Nothing written: the record goes, unless a key made for it stays behind.
    if (record.Before != IdePathBefore::NoKey || SettleMadeKey(ide, x64)) session.Log.TakeBack(LogKind(x64));
    return false;
}

bool RemoveFromIdePath(SetupSession& session, const std::string& recordText, bool x64) {
    const std::optional<IdePathRecord> record = ParseIdePathRecord(recordText);
    if (!record) return true;  // nothing this log could have written
    const TComponentInstall& ide = session.Install;
    const std::optional<std::string> entry = CodePageToUtf8(session.Platform.shell, record->Folder);
    if (!entry) return false;
    const OverrideValue override = ReadOverride(ide, x64);
    if (override.Outcome == ReadOutcome::KeyMissing) return true;
    if (override.Outcome == ReadOutcome::Failed) return false;
    if (override.Outcome == ReadOutcome::Read) {
        std::vector<std::string> pieces = Pieces(override.Text);
        const std::string key = PathEntryKey(*entry);
        for (auto piece = pieces.begin(); piece != pieces.end(); ++piece) {
            if (PathEntryKey(*piece) != key) continue;
            pieces.erase(piece);
            break;
        }
        const std::string rest = Joined(pieces);
        // Only the "$(PATH)" the entry was written with is left: the value was not there before.
        const bool onlyOurs =
            record->Before != IdePathBefore::Value && (Trim(rest).empty() || IsInheritedPathEntry(rest));
        if (onlyOurs) {
            if (!ide.DeleteValueUtf8(RootKey::CurrentUser, VariablesKey(x64), kIdePathValue)) return false;
        } else if (rest != override.Text && !WriteOverride(ide, x64, override.Type, rest)) {
            return false;
        }
    }
    return record->Before != IdePathBefore::NoKey || SettleMadeKey(ide, x64);
}

std::string IdePathAddedText(const std::string& folder, bool x64) {
    return std::string("Added ") + RemoveBackslash(folder) + " to the PATH of the " + (x64 ? "64-bit " : "") +
           "IDE (Tools > Options > Environment Variables), so that it finds the packages there";
}

}  // namespace orvik
