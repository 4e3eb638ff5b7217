// What other installations of this program record. Two installations may share
// things: the Delphi and the C++Builder personality of one RAD Studio share the
// IDE's registry key, two RegistrySections may install into one folder. As
// with Windows' shared-file counts, what another install log records stays
// until the last of them is removed: a removal keeps it (and drops it from its
// own log, the other's removal takes it), and an installation that finds it
// there already records it as its own, not as the user's.
// Files and folders are shared whatever IDE the other log is for; the IDE's
// registrations only with logs for the same IDE (the same user key: the
// personalities of one BDS version, or, in a log that does not name its IDE,
// the same choices section).
#pragma once

#include <map>
#include <optional>
#include <string>

#include "steps/InstallLog.h"
#include "steps/SetupSession.h"

namespace orvik {

// The log's values that tell the other installations which one it is: its
// Programs and Features name and the IDE's user key. Readers that do not know
// them pass them by.
inline constexpr const char* kInstallNameValue = "InstallName";
inline constexpr const char* kIdeKeyValue = "IdeKey";

// Writes both into the session's log unless it holds them already.
void RecordInstallation(SetupSession& session);

class SharedRecords {
public:
    // How another installation's log stands to the session's IDE.
    struct Relation {
        bool SameIde = false;
        // The same personality too: the library and include paths are the
        // personality's own (C++Builder keeps them apart from Delphi's), the
        // browsing path, packages and palette the IDE's.
        bool SamePersonality = false;
    };
    // Adds another installation's log, with its name for the run log.
    void Add(platform::FileSystem& files, const std::string& name, Relation relation, const LogContents& log);
    bool Empty() const { return things_.empty() && paths_.empty(); }
    // False when a log could not be found or read whole: anything may be shared then.
    bool Complete = true;

    // The other installation that records it, by name; nothing when none does.
    // A file (FolderKey form).
    std::optional<std::string> File(const std::string& key) const;
    // A folder it made (a Dir entry), or anything it recorded inside the folder.
    std::optional<std::string> Folder(const std::string& key) const;
    // A folder it made itself.
    std::optional<std::string> MadeFolder(const std::string& key) const;
    // A registration in the same IDE as one of the log's entries would record
    // it: Package, Win64Package (and the "was there" kinds), Component with its
    // page, Help, IdePath, IdePath64; DisabledPackage and DisabledPackage64 by
    // the package's file name (a package the other still registers must not be
    // switched off again).
    std::optional<std::string> Registration(const LoggedEntry& entry) const;
    // The text the other installation's log records for that registration
    // (an IdePath entry's record tells how the override stood before it).
    std::optional<std::string> RecordedText(const LoggedEntry& entry) const;
    // A palette page (code page) it made, in the same IDE.
    std::optional<std::string> CreatedPage(const std::string& page) const;
    // The earlier length it records for a page (code page) whose last entry it
    // ended with a ";" (UnendedPage), in the same IDE.
    std::optional<std::string> UnendedPage(const std::string& page) const;
    // An entry (code page, as the log records it) of one of the log's path
    // records (SearchPath, BrowsePath, ...), in the same IDE.
    std::optional<std::string> PathEntry(const std::string& recordName, const std::string& entry) const;

private:
    void Put(const std::string& thing, const std::string& name);
    std::optional<std::string> Find(const std::string& thing) const;
    std::map<std::string, std::string> things_;  // "<kind>|<text>" to the installation's name
    std::map<std::string, std::string> texts_;   // registrations' "<kind>|<text>" to the entry's text
    std::map<std::string, std::string> paths_;   // the key of every file and folder recorded, the same
};

// The other installations of the session's program: every install log below
// the settings store's company key but the session's own (any RegistrySection,
// any choices section or profile). Read once for a session.
const SharedRecords& SharedWith(SetupSession& session);
// The same, read anew.
SharedRecords ReadSharedRecords(SetupSession& session);

// Whether another installation records the file, or made the folder (a full path).
bool SharedFile(SetupSession& session, const std::string& path);
bool SharedMadeFolder(SetupSession& session, const std::string& folder);
// Records the target and the folders above it that are there and that another
// installation of the program made, outermost first, as this one's too: the
// last removal of them takes them. False when a record was given up.
bool RecordSharedFolders(SetupSession& session, const std::string& target);

// The run log's text for a thing kept for another installation.
std::string AlsoInstalledText(const std::string& name, const std::string& what);

}  // namespace orvik
