// An install run as a transaction: between Begin and Commit every change the
// run makes through Platform() (files, folders, registry values and keys, the
// recycle bin) is first written to a journal in the registry, and nothing is
// destroyed: a file the run deletes, overwrites or recycles is moved aside on
// its own volume, and a file is copied under a temporary name and then moved
// into place. Rollback undoes the journal newest first; Commit deletes,
// recycles or keeps what was set aside. A journal left by a run that never
// ended is found by the next start (RecoverInterrupted). Outside a
// transaction the view passes every call straight through.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "platform/Platform.h"
#include "steps/JournalRecord.h"

namespace orvik {

class JournaledFiles;
class JournaledShell;
template <class Char>
class JournaledRegistry;

// Where the journal is kept: below the program's own settings, one for every
// installation of this user, in a name no IDE section can have.
inline constexpr const char* kJournalKey = "Software\\Marrowind\\Orvik\\Install\\Setup journal";
// Where a file in the way of a copied one is kept, beside its place.
inline constexpr const char* kReplacedFolderName = "Files replaced by Setup";
// A copy is written as <path> + this, then moved into place.
inline constexpr const char* kTemporarySuffix = ".setup~";

class Transaction {
public:
    explicit Transaction(platform::Platform& system);
    ~Transaction();
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;

    // The services as the run uses them: journaled while a transaction is open.
    platform::Platform& Platform() { return *view_; }

    // Opens the journal. False when it could not be written, or when the
    // journal of an earlier run is still there: nothing is changed then.
    bool Begin();
    bool Active() const { return active_; }

    // From now on every change is refused (kErrorCancelled): the run ends, and
    // is rolled back.
    void RequestStop() { stopRequested_ = true; }
    bool StopRequested() const { return stopRequested_; }
    // A change failed half-way (a file set aside, its successor not written):
    // the transaction can only be rolled back.
    bool Doomed() const { return doomed_; }
    // A change was refused because its record could not be made (the journal
    // not written, what it held before not readable): the run cannot be what
    // it was asked to be, and must be rolled back as failed.
    bool JournalFailed() const { return journalFailed_; }

    // Told before a file in the way of a copy is set aside, with the place the
    // commit keeps it; false refuses the copy (the record could not be made).
    std::function<bool(const std::string& original, const std::string& keep)> OnReplaced;

    struct Outcome {
        // False when an item could not be undone (rollback) or settled (commit),
        // or the journal could not be read: it stays in the journal for the next start.
        bool complete = true;
        // Commit: false when its start could not be marked in the journal.
        // Nothing is settled then; the transaction stays open for Rollback.
        bool begun = true;
        std::vector<std::string> notUndone;  // what could not be undone, for people
        int recycled = 0;                    // commit: files sent to the recycle bin
        std::vector<std::string> kept;       // commit: changed files the bin did not take, where they are now
    };
    Outcome Rollback();
    Outcome Commit();

    // A journal left by a run that never ended: rolled back, or, when the run
    // had begun its commit, the commit finished.
    enum class Interrupted { None, RolledBack, Committed };
    struct Recovery {
        Interrupted what = Interrupted::None;
        Outcome outcome;
        bool unreadable = false;  // the journal could not be read: nothing of it is undone, all of it stays
    };
    Recovery RecoverInterrupted();

    // From here to LoggedFilesEnd each file copied (CopyFileAs) is one the
    // install log records first, as Prefix<n> (n > After) in its key LogKey
    // under HKEY_CURRENT_USER: the log is its record. False when that could not
    // be recorded; nothing may be copied then.
    bool LoggedFilesFrom(const std::string& logKey, const std::string& prefix, int after);
    void LoggedFilesEnd() { loggedFiles_ = false; }
    bool FilesAreLogged() const { return active_ && loggedFiles_; }

    // How many changes the open transaction has recorded.
    size_t RecordCount() const { return records_.size(); }

private:
    friend class JournaledFiles;
    friend class JournaledShell;
    template <class Char>
    friend class JournaledRegistry;

    // Writes the record before its change; false: not written, the change must not be made.
    bool Record(const JournalRecord& record);
    void Doom() { doomed_ = true; }
    // Rc of a change refused because what its record keeps could not be read
    // (a stop is no failure of the journal).
    long Unrecorded(long rc);
    // Takes back the last record: its change turned out not to be one.
    bool Retract();
    // A free place on the file's volume to move it to; empty when there is none.
    // With Named, the place keeps the file's name (in a folder of its own).
    std::string AsidePathFor(const std::string& path, bool named);
    bool MakeAsideFolder(const std::string& folder);
    bool Made(const std::string& path) const;
    void NoteMade(const std::string& path);
    void NoteGone(const std::string& path);

    // In one place per kind: how a record is undone.
    // PlacesKnown: in the run's own process, which knows the places it took.
    bool Undo(const JournalRecord& record, bool placesKnown);
    // Undoes the journal newest first. PlacesKnown: in the run's own process,
    // which knows the places it took (Made); after a kill it knows none.
    Outcome Undone(bool placesKnown);
    // The copies a LoggedFiles record stands for, deleted; what could not be goes to NotUndone.
    void UndoLoggedFiles(const JournalRecord& record, bool placesKnown, std::vector<std::string>& notUndone);
    // Settles what was set aside, once the commit's start is marked.
    Outcome Settled();
    // What the commit does with a record (files and folders set aside only);
    // false when it could not, and the record stays for the next start.
    bool Settle(const JournalRecord& record, Outcome& outcome);
    bool WriteState(const char* state);
    void Close(bool dropJournal);
    // The record for the finish page and the run log, which are in the system code page.
    std::string Described(JournalRecord record) const;

    platform::Platform& system_;
    std::unique_ptr<JournaledFiles> files_;
    std::unique_ptr<JournaledRegistry<wchar_t>> registryW_;
    std::unique_ptr<JournaledRegistry<char>> registryA_;  // records through registryW_
    std::unique_ptr<JournaledShell> shell_;
    std::unique_ptr<platform::Platform> view_;

    bool active_ = false;
    bool stopRequested_ = false;
    bool doomed_ = false;
    bool journalFailed_ = false;
    bool loggedFiles_ = false;
    platform::RegKey journal_;
    std::vector<std::pair<int, JournalRecord>> records_;  // in the order written
    std::string token_;                                   // names this transaction's aside folders
    std::map<std::string, std::string> asideFolders_;     // volume root (PathKey) -> folder
    int asideCount_ = 0;
    std::set<std::string> asideGroups_;  // PathKey of the aside folders' subfolders made
    std::set<std::string> made_;         // PathKey of every file and folder this transaction made
};

}  // namespace orvik
