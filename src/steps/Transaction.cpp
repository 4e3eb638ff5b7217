#include "steps/Transaction.h"

#include <algorithm>

#include "common/Text.h"
#include "steps/FileOwnership.h"
#include "steps/JournaledViews.h"
#include "steps/Removal.h"

namespace orvik {

namespace {

// Whether the file at the path has the size and time its copy was given.
bool CarriesStamp(platform::FileSystem& files, const std::string& path, const FileStamp& stamp) {
    for (const platform::FindEntry& entry : files.Find(path))
        return !entry.IsFolder() && entry.size == stamp.Size && entry.dosTime == stamp.DosTime;
    return false;
}

using platform::kErrorSuccess;
using platform::KeyAccess;
using platform::RootKey;

constexpr const char* kStateValue = "State";
constexpr const char* kOpenState = "open";
constexpr const char* kCommittingState = "committing";
constexpr const char* kRecordPrefix = "Step";
constexpr int kPlacesPerAsideFolder = 200;

// The number of a record's value name, or 0 when the name is none.
int RecordNumber(const std::string& name) {
    if (name.size() <= 4 || !StartsWithText(name, kRecordPrefix)) return 0;
    int number = 0;
    return TryStrToInt(name.substr(4), number) && number > 0 ? number : 0;
}

// A key without values and subkeys (one that cannot be read is not taken for empty).
bool EmptyKey(platform::RegistryA& registry, const std::string& path) {
    platform::RegKey key;
    if (registry.OpenKey(RootKey::CurrentUser, path, KeyAccess::Read, key) != kErrorSuccess) return false;
    platform::RegNamedValue<char> value;
    std::string name;
    return registry.EnumValue(*key, 0, value) == platform::kErrorNoMoreItems &&
           registry.EnumKey(*key, 0, name) == platform::kErrorNoMoreItems;
}

}  // namespace

Transaction::Transaction(platform::Platform& system)
    : system_(system),
      files_(std::make_unique<JournaledFiles>(*this, system.files)),
      registryW_(std::make_unique<JournaledRegistry<wchar_t>>(*this, system.registryW)),
      registryA_(std::make_unique<JournaledRegistry<char>>(*this, system.registryA, *registryW_, system.shell)),
      shell_(std::make_unique<JournaledShell>(*this, system.shell, *files_)),
      view_(std::make_unique<platform::Platform>(
          platform::Platform{*registryA_, *registryW_, *files_, *shell_, system.ui})) {}

Transaction::~Transaction() = default;

std::string Transaction::Described(JournalRecord record) const {
    // A registry record of the UTF-16 view keeps its names in UTF-8.
    if (record.Wide) {
        record.Path = system_.shell.ToAnsi(Utf8ToUtf16(record.Path));
        record.Other = system_.shell.ToAnsi(Utf8ToUtf16(record.Other));
    }
    return DescribeRecord(record);
}

bool Transaction::Begin() {
    if (active_) return true;
    platform::RegKey existing;
    if (system_.registryA.OpenKey(RootKey::CurrentUser, kJournalKey, KeyAccess::Read, existing) == kErrorSuccess)
        return false;  // an earlier run's journal is not finished: nothing may be added to it
    existing.reset();
    if (system_.registryA.CreateKey(RootKey::CurrentUser, kJournalKey, journal_) != kErrorSuccess) return false;
    records_.clear();
    asideFolders_.clear();
    made_.clear();
    asideCount_ = 0;
    asideGroups_.clear();
    stopRequested_ = false;
    doomed_ = false;
    journalFailed_ = false;
    registryA_->Reset();
    registryW_->Reset();
    token_ = std::to_string(system_.shell.TickCount() % 1000000000);
    if (!WriteState(kOpenState)) {
        Close(true);
        return false;
    }
    active_ = true;
    return true;
}

bool Transaction::WriteState(const char* state) {
    const std::string text = std::string(state) + '\0';
    return journal_ && system_.registryA.SetValue(*journal_, kStateValue, platform::kRegSz, text) == kErrorSuccess;
}

bool Transaction::Record(const JournalRecord& record) {
    if (!active_ || !journal_) return false;
    const int number = records_.empty() ? 1 : records_.back().first + 1;
    if (system_.registryA.SetValue(*journal_, kRecordPrefix + std::to_string(number), platform::kRegBinary,
                                   EncodeRecord(record)) != kErrorSuccess) {
        // The change is refused: a run that goes on without it would not be the one asked for.
        journalFailed_ = true;
        return false;
    }
    records_.emplace_back(number, record);
    return true;
}

long Transaction::Unrecorded(long rc) {
    if (active_ && rc != platform::kErrorCancelled) journalFailed_ = true;
    return rc;
}

bool Transaction::LoggedFilesFrom(const std::string& logKey, const std::string& prefix, int after) {
    JournalRecord record;
    record.Kind = JournalKind::LoggedFiles;
    record.Path = logKey;
    record.Other = prefix;
    record.Number = static_cast<std::uint32_t>(after < 0 ? 0 : after);
    loggedFiles_ = Record(record);
    return loggedFiles_;
}

bool Transaction::Retract() {
    if (records_.empty() || !journal_) return false;
    if (system_.registryA.DeleteValue(*journal_, kRecordPrefix + std::to_string(records_.back().first)) !=
        kErrorSuccess) {
        journalFailed_ = true;
        return false;
    }
    records_.pop_back();
    return true;
}

bool Transaction::Made(const std::string& path) const { return made_.count(PathKey(path)) != 0; }
void Transaction::NoteMade(const std::string& path) { made_.insert(PathKey(path)); }
void Transaction::NoteGone(const std::string& path) { made_.erase(PathKey(path)); }

bool Transaction::MakeAsideFolder(const std::string& folder) {
    JournalRecord record;
    record.Kind = JournalKind::AsideFolder;
    record.Path = folder;
    return Record(record) && system_.files.CreateFolder(folder) == kErrorSuccess;
}

std::string Transaction::AsidePathFor(const std::string& path, bool named) {
    const std::string root = VolumeRoot(path);
    if (root.empty()) return {};
    std::string& folder = asideFolders_[PathKey(root)];
    if (folder.empty()) {
        // The temporary folder when it is on the volume (it is the user's to
        // write in), else the volume's root.
        const std::string temporary = RemoveBackslash(system_.shell.GetEnv("TEMP"));
        const std::string base =
            !temporary.empty() && SameTextAscii(VolumeRoot(temporary), root) ? AddBackslash(temporary) : root;
        const std::string candidate = base + "Orvik Setup " + token_;
        if (!MakeAsideFolder(candidate)) {
            asideFolders_.erase(PathKey(root));
            return {};
        }
        folder = candidate;
    }
    // A few hundred places to a folder: Wine looks every new name up in the
    // whole folder it goes to, and an upgrade sets aside thousands of files.
    const int number = ++asideCount_;
    const std::string group = folder + "\\" + std::to_string((number - 1) / kPlacesPerAsideFolder + 1);
    if (!asideGroups_.count(PathKey(group))) {
        if (!MakeAsideFolder(group)) return {};
        asideGroups_.insert(PathKey(group));
    }
    std::string place = group + "\\" + std::to_string(number);
    if (!named) return place;
    return MakeAsideFolder(place) ? place + "\\" + ExtractFileName(path) : std::string();
}

bool Transaction::Undo(const JournalRecord& record, bool placesKnown) {
    platform::FileSystem& files = system_.files;
    // Each undo acts first and looks after: a look that fails (a file taken
    // for gone) must not drop a record whose change is still there.
    const auto deleteFile = [&](const std::string& path) {
        if (path.empty() || files.DeleteFile(path) == kErrorSuccess || !files.FileExists(path)) return true;
        files.SetAttributes(path, platform::kAttrNormal);
        return files.DeleteFile(path) == kErrorSuccess || !files.FileExists(path);
    };
    switch (record.Kind) {
        case JournalKind::FileMade:
            // While the temporary copy is there the file was not moved into
            // place: what is at the place is not the run's.
            if (!record.Other.empty() && files.FileExists(record.Other)) return deleteFile(record.Other);
            // Nor is it when the run's own process knows the copy never got
            // there (it failed before its move, over a file the check missed).
            if (!record.Other.empty() && placesKnown && !Made(record.Path)) return true;
            return deleteFile(record.Path);
        case JournalKind::Aside:
            // Never moved (the run ended first), or back already, when it is not aside.
            return files.ReplaceFile(record.Other, record.Path) == kErrorSuccess || !files.FileExists(record.Other);
        case JournalKind::Moved:
            // Never over a file at the place it came from.
            return files.MoveFile(record.Path, record.Other) == kErrorSuccess || !files.FileExists(record.Path) ||
                   files.FileExists(record.Other);
        case JournalKind::FolderMade:
        case JournalKind::AsideFolder:
            return files.RemoveFolder(record.Path) == kErrorSuccess || !files.FolderExists(record.Path);
        case JournalKind::FolderRemoved: {
            const long rc = files.CreateFolder(record.Path);
            return rc == kErrorSuccess || rc == platform::kErrorAlreadyExists || files.FolderExists(record.Path);
        }
        case JournalKind::Attributes:
            return files.SetAttributes(record.Path, record.Number) ||
                   (!files.FileExists(record.Path) && !files.FolderExists(record.Path));
        case JournalKind::FileTime: {
            long error = 0;
            const std::unique_ptr<platform::FileHandle> handle = files.OpenForUpdate(record.Path, error);
            if (!handle) return !files.FileExists(record.Path);
            return handle->SetDosTime(record.Number);
        }
        case JournalKind::Value:
        case JournalKind::KeyMade:
        case JournalKind::ValueOrder:
        case JournalKind::KeyDeleted: return record.Wide ? registryW_->Undo(record) : registryA_->Undo(record);
        case JournalKind::LoggedFiles: return true;  // undone first of all (UndoLoggedFiles)
    }
    return false;
}

void Transaction::UndoLoggedFiles(const JournalRecord& record, bool placesKnown, std::vector<std::string>& notUndone) {
    platform::FileSystem& files = system_.files;
    platform::RegKey key;
    const long opened = system_.registryA.OpenKey(record.Root, record.Path, KeyAccess::Read, key);
    if (opened == platform::kErrorFileNotFound) return;  // no log: nothing was logged, nothing copied
    struct LoggedCopy {
        std::string path;
        std::optional<FileStamp> stamp;  // what the copy was given, where the entry says
    };
    std::vector<LoggedCopy> copies;
    bool listed = opened == kErrorSuccess;
    for (std::uint32_t index = 0; listed; ++index) {
        platform::RegNamedValue<char> value;
        const long rc = system_.registryA.EnumValue(*key, index, value);
        if (rc == platform::kErrorNoMoreItems) break;
        listed = rc == kErrorSuccess;
        int number = 0;
        if (!listed || !StartsWithText(value.name, record.Other) ||
            !TryStrToInt(value.name.substr(record.Other.size()), number) || number <= static_cast<int>(record.Number) ||
            value.value.type != platform::kRegSz)
            continue;
        const std::string& data = value.value.data;
        const size_t end = data.find('\0');
        const std::string after = end == std::string::npos ? std::string() : data.substr(end + 1);
        copies.push_back({data.substr(0, end), ParseStamp(after.substr(0, after.find('\0')))});
    }
    if (!listed) {
        notUndone.push_back(Described(record));
        return;
    }
    for (const LoggedCopy& logged : copies) {
        // While its temporary copy is there, the file was not moved into place:
        // what is at the place is not the run's.
        const std::string temporary = logged.path + kTemporarySuffix;
        const bool placed = !files.FileExists(temporary);
        const std::string copy = placed ? logged.path : temporary;
        // The entry is written before the copy, and before a file in the way is
        // set aside. In the run's own process a place it has not taken (its
        // set-aside failed) holds someone else's file: never deleted. After a
        // kill the places are not known: the file is taken for the run's copy
        // when it has the copy's size and time. That cannot tell the copy from
        // a file in the way of the same size and time whose set-aside never
        // came: such a file goes with the copy.
        if (placed && !Made(copy) && (placesKnown || (logged.stamp && !CarriesStamp(files, copy, *logged.stamp))))
            continue;
        // The run's copies are writable: attributes are cleared only for a delete refused.
        const long rc = files.DeleteFile(copy);
        if (rc == kErrorSuccess || !files.FileExists(copy)) continue;
        files.SetAttributes(copy, platform::kAttrNormal);
        if (files.DeleteFile(copy) != kErrorSuccess && files.FileExists(copy)) notUndone.push_back("file " + copy);
    }
}

bool Transaction::Settle(const JournalRecord& record, Outcome& outcome) {
    platform::FileSystem& files = system_.files;
    const auto gone = [](long rc) {
        return rc == kErrorSuccess || rc == platform::kErrorFileNotFound || rc == platform::kErrorPathNotFound;
    };
    if (record.Kind == JournalKind::AsideFolder) return gone(files.RemoveFolder(record.Path));
    if (record.Kind != JournalKind::Aside) return true;
    switch (record.Action()) {
        case AsideAction::Delete:
            // Cleared only for a delete refused: under Wine an attribute write
            // costs more than the delete itself.
            if (gone(files.DeleteFile(record.Other))) return true;
            files.SetAttributes(record.Other, platform::kAttrNormal);
            return gone(files.DeleteFile(record.Other));
        case AsideAction::Recycle: {
            if (system_.shell.RecycleFile(record.Other)) {
                ++outcome.recycled;
                return true;
            }
            if (!files.FileExists(record.Other)) return true;  // settled by a commit that was cut short
            // Beside its place, where the user is told to find it.
            const std::string kept = KeptPathFor(files, record.Path);
            if (kept.empty()) return false;
            const std::string keptFolder = RemoveBackslash(ExtractFilePath(kept));
            if (!files.FolderExists(keptFolder)) files.CreateFolder(keptFolder);
            if (files.MoveFile(record.Other, kept) != kErrorSuccess) return false;
            outcome.kept.push_back(kept);
            return true;
        }
        case AsideAction::Replaced: {
            const std::string folder = RemoveBackslash(ExtractFilePath(record.Keep));
            if (!files.FolderExists(folder)) files.CreateFolder(folder);
            // Not found may mean the folder it goes to is missing: settled only
            // when the file is no longer where it was set aside.
            return files.MoveFile(record.Other, record.Keep) == kErrorSuccess || !files.FileExists(record.Other);
        }
    }
    return false;
}

Transaction::Outcome Transaction::Commit() {
    Outcome outcome;
    if (!journal_) return outcome;
    // A commit cut short is finished by the next start, not rolled back: the
    // previous version's files may be gone already. Without its mark a kill
    // would leave a half commit to be rolled back, and neither version.
    if (!WriteState(kCommittingState)) {
        outcome.complete = false;
        outcome.begun = false;
        return outcome;
    }
    return Settled();
}

Transaction::Outcome Transaction::Settled() {
    Outcome outcome;
    active_ = false;
    // The files first, then their folders, innermost first.
    std::vector<int> settled;
    const auto settle = [&](const std::pair<int, JournalRecord>& entry) {
        if (Settle(entry.second, outcome)) {
            settled.push_back(entry.first);
        } else {
            outcome.complete = false;
            outcome.notUndone.push_back(Described(entry.second));
        }
    };
    for (const auto& entry : records_)
        if (entry.second.Kind != JournalKind::AsideFolder) settle(entry);
    for (auto it = records_.rbegin(); it != records_.rend(); ++it)
        if (it->second.Kind == JournalKind::AsideFolder) settle(*it);
    // What could not be settled stays in the journal, and the next start settles it.
    if (!outcome.complete)
        for (const int number : settled)
            system_.registryA.DeleteValue(*journal_, kRecordPrefix + std::to_string(number));
    Close(outcome.complete);
    return outcome;
}

Transaction::Outcome Transaction::Rollback() { return Undone(true); }

Transaction::Outcome Transaction::Undone(bool placesKnown) {
    Outcome outcome;
    if (!journal_) return outcome;
    active_ = false;
    loggedFiles_ = false;
    // The logged copies are the newest changes to the files they name: they go
    // before anything set aside for them comes back.
    for (const auto& [number, record] : records_)
        if (record.Kind == JournalKind::LoggedFiles) UndoLoggedFiles(record, placesKnown, outcome.notUndone);
    if (!outcome.notUndone.empty()) {
        // Nothing else is undone: a file set aside must not come back under a copy.
        outcome.complete = false;
        Close(false);
        return outcome;
    }
    // A file or folder whose newer change could not be undone keeps its older
    // ones too: undone past it, they would put things back under it (the file
    // a safe save replaced, back at its place while the new one is still to
    // be moved away), and the next start would undo the newer one over them.
    std::set<std::string> held;
    const auto paths = [](const JournalRecord& record) {
        std::vector<std::string> keys;
        if (record.Kind > JournalKind::AsideFolder) return keys;  // not a file or folder record
        for (const std::string* path : {&record.Path, &record.Other})
            if (!path->empty()) keys.push_back(PathKey(*path));
        return keys;
    };
    for (auto it = records_.rbegin(); it != records_.rend(); ++it) {
        const std::vector<std::string> keys = paths(it->second);
        const bool behind =
            std::any_of(keys.begin(), keys.end(), [&](const std::string& key) { return held.count(key); });
        if (!behind && Undo(it->second, placesKnown)) {
            // Undone: a rollback cut short must not undo it a second time.
            system_.registryA.DeleteValue(*journal_, kRecordPrefix + std::to_string(it->first));
        } else {
            held.insert(keys.begin(), keys.end());
            outcome.complete = false;
            outcome.notUndone.push_back(Described(it->second));
        }
    }
    Close(outcome.complete);
    return outcome;
}

void Transaction::Close(bool dropJournal) {
    journal_.reset();
    if (dropJournal) {
        system_.registryA.DeleteKey(RootKey::CurrentUser, kJournalKey);
        // The program's keys that only the journal needed go with it.
        std::string parent = kJournalKey;
        for (int level = 0; level < 3; ++level) {
            parent = parent.substr(0, parent.rfind('\\'));
            if (!EmptyKey(system_.registryA, parent)) break;
            system_.registryA.DeleteKey(RootKey::CurrentUser, parent);
        }
    }
    records_.clear();
    made_.clear();
    asideFolders_.clear();
    stopRequested_ = false;
}

Transaction::Recovery Transaction::RecoverInterrupted() {
    Recovery recovery;
    if (active_) return recovery;
    if (system_.registryA.OpenKey(RootKey::CurrentUser, kJournalKey, KeyAccess::All, journal_) != kErrorSuccess) {
        journal_.reset();
        return recovery;
    }
    std::string state;
    records_.clear();
    bool readable = true;
    for (std::uint32_t index = 0;; ++index) {
        platform::RegNamedValue<char> value;
        const long rc = system_.registryA.EnumValue(*journal_, index, value);
        if (rc == platform::kErrorNoMoreItems) break;
        if (rc != kErrorSuccess) {
            readable = false;
            break;
        }
        if (SameTextAscii(value.name, kStateValue)) {
            state = value.value.data.substr(0, value.value.data.find('\0'));
            continue;
        }
        const int number = RecordNumber(value.name);
        const std::optional<JournalRecord> record = number > 0 ? DecodeRecord(value.value.data) : std::nullopt;
        if (!record) {
            readable = false;
            break;
        }
        records_.emplace_back(number, *record);
    }
    if (!readable) {
        // Undoing part of it could make things worse: all of it stays for the next start.
        journal_.reset();
        records_.clear();
        recovery.what = Interrupted::RolledBack;
        recovery.unreadable = true;
        recovery.outcome.complete = false;
        recovery.outcome.notUndone.push_back(std::string("the journal of the interrupted run (HKEY_CURRENT_USER\\") +
                                             kJournalKey + ") could not be read");
        return recovery;
    }
    std::sort(records_.begin(), records_.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    if (SameTextAscii(state, kCommittingState)) {
        recovery.what = Interrupted::Committed;
        recovery.outcome = Settled();  // its mark is there already
    } else {
        recovery.what = Interrupted::RolledBack;
        recovery.outcome = Undone(false);
    }
    return recovery;
}

}  // namespace orvik
