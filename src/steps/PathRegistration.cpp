#include "steps/PathRegistration.h"

#include "common/Text.h"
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

// Appends Entry to the semicolon list kept under Name in the log section.
void Record(SetupSession& session, const std::string& name, const std::string& entry) {
    std::string old;
    try {
        old = session.Log.ReadLogText(name);
    } catch (const ERegistryException&) {
        // A value of another type (a hand edit) is replaced.
    }
    StringList recorded = SplitList(old);
    recorded.Add(entry);
    session.Log.WriteLogText(name, JoinList(recorded));
}

}  // namespace

std::string Win64FolderFor(const std::string& folder) { return AddBackslash(folder) + "Win64"; }

bool AddSearchPath(SetupSession& session, const std::string& folderText) {
    const std::string folder = RemoveBackslash(folderText);
    if (Trim(folder).empty()) return false;
    TComponentInstall& ide = session.Install;

    StringList win32 = SplitList(ide.GetLibraryPath());
    StringList win64 = SplitList(ide.GetLibraryPath64());
    const bool found = Holds(win32, folder);
    if (!found) {
        win32.Add(folder);
        win64.Add(Win64FolderFor(folder));
        ide.SetLibraryPath(session.Platform, JoinList(win32), JoinList(win64));
        Record(session, kSearchPathValue, folder);
    }

    // Only once: every reinstallation would otherwise add another copy. Recorded
    // only when the IDE keeps the entry now (IDEs without a C++ Win64 include
    // path write nothing), so that the removal takes out just what was added.
    const std::string include64Entry = Win64FolderFor(folder);
    StringList include64 = SplitList(ide.GetIncludePath64());
    if (!Holds(include64, include64Entry)) {
        include64.Add(include64Entry);
        ide.SetIncludePath64(JoinList(include64));
        if (Holds(SplitList(ide.GetIncludePath64()), include64Entry)) Record(session, kIncludePath64Value, include64Entry);
    }
    return found;
}

bool AddBrowsingPath(SetupSession& session, const std::string& folderText) {
    const std::string folder = RemoveBackslash(folderText);
    if (Trim(folder).empty()) return false;
    TComponentInstall& ide = session.Install;

    StringList browsing = SplitList(ide.GetBrowsingPath());
    const bool found = Holds(browsing, folder);
    if (!found) {
        browsing.Add(folder);
        ide.SetBrowsingPath(JoinList(browsing));
        Record(session, kBrowsePathValue, folder);
    }
    return found;
}

}  // namespace orvik
