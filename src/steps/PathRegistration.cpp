#include "steps/PathRegistration.h"

#include "common/Text.h"
#include "ide/IdeText.h"
#include "ide/LibraryInstall.h"
#include "settings/EasyRegistry.h"
#include "steps/InstallLog.h"
#include "steps/PathValues.h"
#include "steps/SharedRecords.h"

namespace orvik {

namespace {

bool Holds(const StringList& list, const std::string& entry) {
    for (const std::string& existing : list.Lines())
        if (SameTextAscii(existing, entry)) return true;
    return false;
}

StringList Recorded(SetupSession& session, const std::string& name) {
    try {
        return SplitList(session.Log.ReadLogText(name));
    } catch (const ERegistryException&) {
        return {};  // a value of another type (a hand edit) is replaced
    }
}

// Appends Entry to the semicolon list kept under Name in the log section. It is
// recorded before the IDE's path changes, so that a run ended in between leaves
// nothing the removal does not know of.
// False when the write was given up: the path must not change then.
bool Record(SetupSession& session, const std::string& name, const std::string& entry) {
    StringList recorded = Recorded(session, name);
    recorded.Add(entry);
    return session.Log.WriteLogText(name, JoinList(recorded));
}

// Takes back the last record of Entry when the IDE did not keep it after all.
void Unrecord(SetupSession& session, const std::string& name, const std::string& entry) {
    StringList recorded = Recorded(session, name);
    for (int i = recorded.Count() - 1; i >= 0; --i) {
        if (recorded.Get(i) == entry) {
            recorded.Delete(i);
            session.Log.WriteLogText(name, JoinList(recorded));
            return;
        }
    }
}

// A path that read as Failed is left alone. One stored as no text is the
// user's to mend, and a note says so; any other failed read (the platform's
// error) is the run's: false then.
bool NoteUnreadPath(SetupSession& session, TComponentInstall::IdePath which, const std::string& folder) {
    const std::string note = PathNotTextNote(session, which, folder, false);
    session.AddFinishText(note);
    return !note.empty();
}

// Adds Entry (UTF-8) to the IDE path Which unless it holds it: Record (the same
// folder in the code page) is kept under Name first, and taken back when the IDE
// did not keep the entry (an IDE without that path). Write sets the new list.
// A missing key is made only where CreateKey says so; an unreadable path is
// left alone. False when a read or write of the path or its record failed.
template <typename Write>
bool AddChecked(SetupSession& session, TComponentInstall::IdePath which, bool createKey, const char* name,
                const std::string& entry, const std::string& record, const Write& write) {
    using ReadOutcome = TComponentInstall::ReadOutcome;
    std::string text;
    const ReadOutcome read = session.Install.ReadPath(which, text);
    if (read == ReadOutcome::Failed) return NoteUnreadPath(session, which, record);
    if (read == ReadOutcome::KeyMissing && !createKey) return true;
    StringList list = SplitList(text);
    if (Holds(list, entry)) {
        // Another installation of the program put it there: shared, and recorded
        // as this one's too, so that the last removal of them takes it.
        return !SharedWith(session).PathEntry(name, record) || Record(session, name, record);
    }
    list.Add(entry);
    if (read == ReadOutcome::ValueMissing && !RecordCreatedPath(session, which)) return false;
    if (!Record(session, name, record) || !write(JoinList(list))) return false;
    // A path that cannot be read back may hold the entry: the record stays
    // (removing an entry that is not there changes nothing).
    std::string after;
    if (session.Install.ReadPath(which, after) == ReadOutcome::Failed || Holds(SplitList(after), entry)) return true;
    Unrecord(session, name, record);
    // The library lists are written to EnvOptions.proj as well, which may have
    // taken the entry the registry did not: it goes with its record.
    if (IsLibraryList(which)) session.Install.RemoveFromEnvOptions(session.Platform, which, {entry});
    return true;
}

}  // namespace

bool WriteLibraryList(SetupSession& session, TComponentInstall::IdePath which, const std::string& list) {
    using IdePath = TComponentInstall::IdePath;
    const bool win64 = which == IdePath::Library64;
    std::string other;
    const TComponentInstall::ReadOutcome read =
        session.Install.ReadPath(win64 ? IdePath::Library : IdePath::Library64, other);
    if (read == TComponentInstall::ReadOutcome::Failed) return false;
    if (!session.Install.SetLibraryPath(session.Platform, win64 ? other : list, win64 ? list : other)) return false;
    // The IDE model writes the Win32 list even when empty: one that was not
    // there stays away.
    return !win64 || read != TComponentInstall::ReadOutcome::ValueMissing ||
           session.Install.DeletePath(IdePath::Library);
}

std::string PathEntryFor(const std::string& folderText) {
    std::string entry = RemoveBackslash(Trim(folderText));
    if (Trim(entry).empty() || entry.find(';') != std::string::npos) return {};
    return entry;
}

std::string Win64FolderFor(const std::string& folder) { return AddBackslash(folder) + "Win64"; }
std::string Win64xFolderFor(const std::string& folder) { return AddBackslash(folder) + kWin64xUnitsFolder; }

bool IsLibraryList(TComponentInstall::IdePath which) {
    using IdePath = TComponentInstall::IdePath;
    return which == IdePath::Library || which == IdePath::Library64 || which == IdePath::Library64x;
}

bool AddSearchPath(SetupSession& session, const std::string& folderText, bool* complete) {
    // The log keeps the folder as the window gave it (code page), the IDE's
    // lists take it in UTF-8 (LibraryInstall.h).
    const std::string folder = PathEntryFor(folderText);
    if (folder.empty()) return false;
    const std::optional<std::string> entry = CodePageToUtf8(session.Platform.shell, folder);
    if (!entry) return false;
    TComponentInstall& ide = session.Install;
    bool made = true;  // every entry this folder should make is made

    using IdePath = TComponentInstall::IdePath;
    using ReadOutcome = TComponentInstall::ReadOutcome;
    // A path that could not be read is left alone: written back, the list
    // would hold the new folder only.
    std::string win32Text, win64Text;
    const ReadOutcome read32 = ide.ReadPath(IdePath::Library, win32Text);
    const ReadOutcome read64 = ide.ReadPath(IdePath::Library64, win64Text);
    const bool readable = read32 != ReadOutcome::Failed && read64 != ReadOutcome::Failed;
    if (read32 == ReadOutcome::Failed && !NoteUnreadPath(session, IdePath::Library, folder)) made = false;
    if (read64 == ReadOutcome::Failed && !NoteUnreadPath(session, IdePath::Library64, Win64FolderFor(folder)))
        made = false;
    StringList win32 = SplitList(win32Text);
    const bool found = Holds(win32, *entry);
    if (found && SharedWith(session).PathEntry(kSearchPathValue, folder)) {
        made = made && Record(session, kSearchPathValue, folder) &&
               session.Log.WriteLogText(kSearchPath64Value, JoinList(Recorded(session, kSearchPath64Value)));
    }
    if (!found && readable) {
        win32.Add(*entry);
        // SearchPath64 is written even when nothing goes into it: its presence
        // tells the removal that the Win64 entries are recorded on their own.
        made = made && (read32 != ReadOutcome::ValueMissing || RecordCreatedPath(session, IdePath::Library)) &&
               Record(session, kSearchPathValue, folder) &&
               session.Log.WriteLogText(kSearchPath64Value, JoinList(Recorded(session, kSearchPath64Value))) &&
               ide.SetLibraryPath(session.Platform, JoinList(win32), win64Text);
    }

    // Each Win64 list is checked on its own: the user may have the Win64 form
    // there already, and the removal takes out every entry recorded. Only once:
    // every reinstallation would otherwise add another copy.
    const std::string win64Entry = Win64FolderFor(*entry);
    const std::string win64Record = Win64FolderFor(folder);
    if (made && readable) {
        made = AddChecked(session, IdePath::Library64, true, kSearchPath64Value, win64Entry, win64Record,
                          [&](const std::string& list) { return WriteLibraryList(session, IdePath::Library64, list); });
    }
    made = made && AddChecked(session, IdePath::Include64, false, kIncludePath64Value, win64Entry, win64Record,
                              [&](const std::string& list) { return ide.SetIncludePath64(list); });

    // Win64x builds, where the distribution ships them and the IDE keeps the
    // platform's paths (no key is made: without them the IDE has no Win64x).
    if (made && session.Platform.files.FolderExists(session.SetupDir + kWin64xUnitsSource)) {
        const std::string win64xEntry = Win64xFolderFor(*entry);
        const std::string win64xRecord = Win64xFolderFor(folder);
        made = AddChecked(session, IdePath::Library64x, false, kSearchPath64xValue, win64xEntry, win64xRecord,
                          [&](const std::string& list) { return ide.SetLibraryPath64x(session.Platform, list); }) &&
               AddChecked(session, IdePath::Include64x, false, kIncludePath64xValue, win64xEntry, win64xRecord,
                          [&](const std::string& list) { return ide.SetIncludePath64x(list); });
    }
    if (complete) *complete = made;
    return found;
}

bool AddBrowsingPath(SetupSession& session, const std::string& folderText, bool* complete) {
    const std::string folder = PathEntryFor(folderText);
    if (folder.empty()) return false;
    const std::optional<std::string> entry = CodePageToUtf8(session.Platform.shell, folder);
    if (!entry) return false;
    TComponentInstall& ide = session.Install;

    using IdePath = TComponentInstall::IdePath;
    using ReadOutcome = TComponentInstall::ReadOutcome;
    std::string browsingText;
    const ReadOutcome read = ide.ReadPath(IdePath::Browsing, browsingText);
    bool made = read != ReadOutcome::Failed || NoteUnreadPath(session, IdePath::Browsing, folder);
    StringList browsing = SplitList(browsingText);
    const bool found = Holds(browsing, *entry);
    if (found && SharedWith(session).PathEntry(kBrowsePathValue, folder))
        made = made && Record(session, kBrowsePathValue, folder);
    if (!found && read != ReadOutcome::Failed) {
        browsing.Add(*entry);
        made = made && (read != ReadOutcome::ValueMissing || RecordCreatedPath(session, IdePath::Browsing)) &&
               Record(session, kBrowsePathValue, folder) && ide.SetBrowsingPath(JoinList(browsing));
    }
    if (complete) *complete = made;
    return found;
}

std::vector<PathRecord> ReadPathRecords(const LogContents& log) {
    using IdePath = TComponentInstall::IdePath;
    std::string win64;
    if (const std::optional<std::string> recorded = log.Text(kSearchPath64Value)) {
        win64 = *recorded;
    } else {
        StringList forms;
        for (const std::string& folder : SplitList(log.Text(kSearchPathValue).value_or("")).Lines())
            if (!folder.empty()) forms.Add(Win64FolderFor(folder));
        win64 = JoinList(forms);
    }
    const auto text = [&](const char* name) { return log.Text(name).value_or(""); };
    return {{kSearchPathValue, IdePath::Library, text(kSearchPathValue)},
            {kSearchPath64Value, IdePath::Library64, win64},
            {kIncludePath64Value, IdePath::Include64, text(kIncludePath64Value)},
            {kBrowsePathValue, IdePath::Browsing, text(kBrowsePathValue)},
            {kSearchPath64xValue, IdePath::Library64x, text(kSearchPath64xValue)},
            {kIncludePath64xValue, IdePath::Include64x, text(kIncludePath64xValue)}};
}

}  // namespace orvik
