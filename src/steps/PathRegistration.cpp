#include "steps/PathRegistration.h"

#include "common/Text.h"
#include "ide/IdeText.h"
#include "ide/LibraryInstall.h"
#include "settings/EasyRegistry.h"
#include "steps/InstallLog.h"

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
void Record(SetupSession& session, const std::string& name, const std::string& entry) {
    StringList recorded = Recorded(session, name);
    recorded.Add(entry);
    session.Log.WriteLogText(name, JoinList(recorded));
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

}  // namespace

std::string Win64FolderFor(const std::string& folder) { return AddBackslash(folder) + "Win64"; }

bool AddSearchPath(SetupSession& session, const std::string& folderText) {
    // The log keeps the folder as the window gave it (code page), the IDE's
    // lists take it in UTF-8 (LibraryInstall.h).
    const std::string folder = RemoveBackslash(folderText);
    if (Trim(folder).empty()) return false;
    const std::optional<std::string> entry = CodePageToUtf8(session.Platform.shell, folder);
    if (!entry) return false;
    TComponentInstall& ide = session.Install;

    using IdePath = TComponentInstall::IdePath;
    using ReadOutcome = TComponentInstall::ReadOutcome;
    // A path that could not be read is left alone: written back, the list
    // would hold the new folder only.
    std::string win32Text, win64Text;
    const bool readable = ide.ReadPath(IdePath::Library, win32Text) != ReadOutcome::Failed &&
                          ide.ReadPath(IdePath::Library64, win64Text) != ReadOutcome::Failed;
    StringList win32 = SplitList(win32Text);
    StringList win64 = SplitList(win64Text);
    const bool found = Holds(win32, *entry);
    if (!found && readable) {
        win32.Add(*entry);
        win64.Add(Win64FolderFor(*entry));
        Record(session, kSearchPathValue, folder);
        ide.SetLibraryPath(session.Platform, JoinList(win32), JoinList(win64));
    }

    // Only once: every reinstallation would otherwise add another copy. IDEs
    // without a C++ Win64 include path are left out; a record the IDE did not
    // keep is taken back, so that the removal takes out just what was added.
    const std::string include64Entry = Win64FolderFor(*entry);
    const std::string include64Record = Win64FolderFor(folder);
    std::string include64Text;
    const ReadOutcome includeRead = ide.ReadPath(IdePath::Include64, include64Text);
    const bool includeKept = includeRead == ReadOutcome::Read || includeRead == ReadOutcome::ValueMissing;
    StringList include64 = SplitList(include64Text);
    if (includeKept && !Holds(include64, include64Entry)) {
        include64.Add(include64Entry);
        Record(session, kIncludePath64Value, include64Record);
        ide.SetIncludePath64(JoinList(include64));
        if (!Holds(SplitList(ide.GetIncludePath64()), include64Entry))
            Unrecord(session, kIncludePath64Value, include64Record);
    }
    return found;
}

bool AddBrowsingPath(SetupSession& session, const std::string& folderText) {
    const std::string folder = RemoveBackslash(folderText);
    if (Trim(folder).empty()) return false;
    const std::optional<std::string> entry = CodePageToUtf8(session.Platform.shell, folder);
    if (!entry) return false;
    TComponentInstall& ide = session.Install;

    std::string browsingText;
    const bool readable =
        ide.ReadPath(TComponentInstall::IdePath::Browsing, browsingText) != TComponentInstall::ReadOutcome::Failed;
    StringList browsing = SplitList(browsingText);
    const bool found = Holds(browsing, *entry);
    if (!found && readable) {
        browsing.Add(*entry);
        Record(session, kBrowsePathValue, folder);
        ide.SetBrowsingPath(JoinList(browsing));
    }
    return found;
}

}  // namespace orvik
