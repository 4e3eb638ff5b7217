#include "common/Text.h"
#include "steps/JournaledViews.h"
#include "steps/Removal.h"

namespace orvik {

namespace {

using platform::kErrorSuccess;

// Where a copy is written before it is moved into place: beside it, on its volume.
std::string TemporaryFor(const std::string& path) { return path + kTemporarySuffix; }

// A record of the file system: what changes at Path, with what its kind keeps beside it.
JournalRecord PathRecord(JournalKind kind, const std::string& path, const std::string& other = {},
                         std::uint32_t number = 0) {
    JournalRecord record;
    record.Kind = kind;
    record.Path = path;
    record.Other = other;
    record.Number = number;
    return record;
}

// The handle of a file whose time the run changes: the old time is recorded first.
class JournaledHandle : public platform::FileHandle {
public:
    JournaledHandle(Transaction& transaction, std::unique_ptr<platform::FileHandle> inner, std::string path,
                    std::function<bool(const JournalRecord&)> record)
        : tx_(transaction), inner_(std::move(inner)), path_(std::move(path)), record_(std::move(record)) {}
    std::optional<std::uint32_t> GetDosTime() override { return inner_->GetDosTime(); }
    bool SetDosTime(std::uint32_t dosTime) override {
        if (tx_.Active() && !recorded_) {
            if (tx_.StopRequested()) return false;
            const std::optional<std::uint32_t> old = inner_->GetDosTime();
            if (!old) return false;
            if (!record_(PathRecord(JournalKind::FileTime, path_, {}, *old))) return false;
            recorded_ = true;
        }
        return inner_->SetDosTime(dosTime);
    }

private:
    Transaction& tx_;
    std::unique_ptr<platform::FileHandle> inner_;
    std::string path_;
    std::function<bool(const JournalRecord&)> record_;
    bool recorded_ = false;
};

}  // namespace

bool JournaledFiles::RecordMade(const std::string& path, const std::string& temporary) {
    if (tx_.Made(path) && temporary.empty()) return true;
    if (!tx_.Record(PathRecord(JournalKind::FileMade, path, temporary))) return false;
    // A file written by way of a temporary one takes its place only once it is moved there.
    if (temporary.empty()) tx_.NoteMade(path);
    return true;
}

long JournaledFiles::SetAside(const std::string& path, AsideAction action) {
    // A file for the bin keeps its name there: the bin shows it by that name.
    const std::string aside = tx_.AsidePathFor(path, action == AsideAction::Recycle);
    if (aside.empty()) return platform::kErrorAccessDenied;
    JournalRecord record = PathRecord(JournalKind::Aside, path, aside, static_cast<std::uint32_t>(action));
    if (action == AsideAction::Replaced) {
        // Kept beside its place, under a name no file of the run has.
        record.Keep = FreePathIn(inner_, ExtractFilePath(path) + kReplacedFolderName, ExtractFileName(path));
        if (record.Keep.empty() || (tx_.OnReplaced && !tx_.OnReplaced(path, record.Keep)))
            return platform::kErrorAccessDenied;
    }
    if (!tx_.Record(record)) return platform::kErrorAccessDenied;
    // A rename on the volume: no space, no copy, and the file is whole where it is.
    return inner_.MoveFile(path, aside);
}

long JournaledFiles::SetAsideIfThere(const std::string& path, bool& setAside) {
    setAside = false;
    if (tx_.Made(path)) return kErrorSuccess;
    // Tried rather than asked first: an existence check that failed must not
    // let the file be overwritten.
    const long rc = SetAside(path, AsideAction::Delete);
    setAside = rc == kErrorSuccess;
    return rc == platform::kErrorFileNotFound || rc == platform::kErrorPathNotFound ? kErrorSuccess : rc;
}

long JournaledFiles::AfterAside(long rc, bool setAside) {
    // The file is aside and its successor did not come: only the rollback can
    // put things right, and the run must not commit.
    if (rc != kErrorSuccess && setAside) tx_.Doom();
    return rc;
}

bool JournaledFiles::SetAttributes(const std::string& path, std::uint32_t attributes) {
    if (!Journaled() || tx_.Made(path)) return inner_.SetAttributes(path, attributes);
    if (Refused() != kErrorSuccess) return false;
    const std::uint32_t old = inner_.GetAttributes(path);
    if (old == platform::kInvalidAttributes) return false;
    return tx_.Record(PathRecord(JournalKind::Attributes, path, {}, old)) && inner_.SetAttributes(path, attributes);
}

long JournaledFiles::CopyFile(const std::string& from, const std::string& to, bool overwrite) {
    if (!Journaled()) return inner_.CopyFile(from, to, overwrite);
    if (const long refused = Refused(); refused != kErrorSuccess) return refused;
    if (!tx_.Made(to) && !overwrite && inner_.FileExists(to)) return platform::kErrorFileExists;
    bool setAside = false;
    if (const long rc = SetAsideIfThere(to, setAside); rc != kErrorSuccess) return rc;
    if (!RecordMade(to)) return AfterAside(platform::kErrorAccessDenied, setAside);
    return AfterAside(inner_.CopyFile(from, to, overwrite), setAside);
}

long JournaledFiles::CopyFileAs(const std::string& from, const std::string& to, std::uint32_t attributes,
                                std::optional<std::uint32_t> dosTime, const CopiedBytes& copied) {
    if (!Journaled()) return inner_.CopyFileAs(from, to, attributes, dosTime, copied);
    if (const long refused = Refused(); refused != kErrorSuccess) return refused;
    // A file already there (the user's, another program's) is kept, not overwritten.
    const bool setAside = !tx_.Made(to) && inner_.FileExists(to);
    if (setAside)
        if (const long rc = SetAside(to, AsideAction::Replaced); rc != kErrorSuccess) return rc;
    const std::string temporary = TemporaryFor(to);
    // The install log records the file before its copy; else the journal does.
    if (!tx_.FilesAreLogged() && !RecordMade(to, temporary)) return AfterAside(platform::kErrorAccessDenied, setAside);
    // Written whole under its temporary name, then moved into place: a kill
    // leaves a whole file or none at the place, never a part.
    // Never over a file: one there that the check above missed (the check
    // failed) stays, and the copy fails. The temporary copy stays for the
    // rollback, whose undo then knows that the file at the place is not the run's.
    const long rc = inner_.CopyFileIntoPlace(from, temporary, to, attributes, dosTime, copied);
    // The place is the run's once the copy is in it: one that failed took none,
    // and the rollback leaves what is there (a file the check above missed).
    if (rc == kErrorSuccess) tx_.NoteMade(to);
    return AfterAside(rc, setAside);
}

long JournaledFiles::DeleteFile(const std::string& path) {
    if (!Journaled()) return inner_.DeleteFile(path);
    if (const long refused = Refused(); refused != kErrorSuccess) return refused;
    if (tx_.Made(path)) {
        const long rc = inner_.DeleteFile(path);
        if (rc == kErrorSuccess) tx_.NoteGone(path);
        return rc;
    }
    // Deleted on commit; until then it can come back whole.
    return SetAside(path, AsideAction::Delete);
}

long JournaledFiles::ReplaceFile(const std::string& from, const std::string& to) {
    if (!Journaled()) return inner_.ReplaceFile(from, to);
    if (const long refused = Refused(); refused != kErrorSuccess) return refused;
    bool setAside = false;
    if (const long rc = SetAsideIfThere(to, setAside); rc != kErrorSuccess) return rc;
    return AfterAside(Move(from, to, true), setAside);
}

long JournaledFiles::MoveFile(const std::string& from, const std::string& to) {
    if (!Journaled()) return inner_.MoveFile(from, to);
    if (const long refused = Refused(); refused != kErrorSuccess) return refused;
    return Move(from, to, false);
}

long JournaledFiles::Move(const std::string& from, const std::string& to, bool replace) {
    if (!tx_.Record(PathRecord(JournalKind::Moved, to, from))) return platform::kErrorAccessDenied;
    const bool madeHere = tx_.Made(from);
    const long rc = replace ? inner_.ReplaceFile(from, to) : inner_.MoveFile(from, to);
    if (rc == kErrorSuccess) {
        tx_.NoteGone(from);
        // A file of the run stays one at its new place; one that was there
        // before must be moved back by the undo, not deleted.
        if (madeHere) tx_.NoteMade(to);
    }
    return rc;
}

long JournaledFiles::CreateFolder(const std::string& path) {
    if (!Journaled() || inner_.FolderExists(path)) return inner_.CreateFolder(path);
    if (const long refused = Refused(); refused != kErrorSuccess) return refused;
    if (!tx_.Record(PathRecord(JournalKind::FolderMade, path))) return platform::kErrorAccessDenied;
    const long rc = inner_.CreateFolder(path);
    if (rc == kErrorSuccess) tx_.NoteMade(path);
    // It was there after all (the check failed): not the run's to remove.
    if (rc == platform::kErrorAlreadyExists && !tx_.Retract()) return platform::kErrorAccessDenied;
    return rc;
}

long JournaledFiles::RemoveFolder(const std::string& path) {
    if (!Journaled()) return inner_.RemoveFolder(path);
    if (const long refused = Refused(); refused != kErrorSuccess) return refused;
    if (!tx_.Made(path)) {
        // Only a folder seen to be there is removed: its undo makes it again.
        if (!inner_.FolderExists(path)) return platform::kErrorFileNotFound;
        if (!tx_.Record(PathRecord(JournalKind::FolderRemoved, path))) return platform::kErrorAccessDenied;
    }
    const long rc = inner_.RemoveFolder(path);
    if (rc == kErrorSuccess) tx_.NoteGone(path);
    return rc;
}

std::unique_ptr<platform::FileHandle> JournaledFiles::OpenForUpdate(const std::string& path, long& error) {
    std::unique_ptr<platform::FileHandle> handle = inner_.OpenForUpdate(path, error);
    if (!handle || !Journaled() || tx_.Made(path)) return handle;
    return std::make_unique<JournaledHandle>(tx_, std::move(handle), path,
                                             [this](const JournalRecord& record) { return tx_.Record(record); });
}

long JournaledFiles::WriteFile(const std::string& path, const std::string& bytes) {
    if (!Journaled()) return inner_.WriteFile(path, bytes);
    if (const long refused = Refused(); refused != kErrorSuccess) return refused;
    bool setAside = false;
    if (const long rc = SetAsideIfThere(path, setAside); rc != kErrorSuccess) return rc;
    if (!RecordMade(path)) return AfterAside(platform::kErrorAccessDenied, setAside);
    return AfterAside(inner_.WriteFile(path, bytes), setAside);
}

bool JournaledShell::RecycleFile(const std::string& path) {
    if (!tx_.Active()) return Inner().RecycleFile(path);
    if (tx_.StopRequested()) return false;
    if (tx_.Made(path)) return files_.DeleteFile(path) == kErrorSuccess;
    if (!files_.FileExists(path)) return false;
    // To the bin on commit: until then the run can still give it back.
    return files_.SetAside(path, AsideAction::Recycle) == kErrorSuccess;
}

}  // namespace orvik
