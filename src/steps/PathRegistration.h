// The installed unit and source folders on the IDE's paths: the Units folder on
// the Win32 and Win64 library search paths and the C++ Win64 include path, the
// Source folder on the browsing path. What was added is recorded in the install
// log so that the removal takes exactly that out again.
#pragma once

#include <string>
#include <vector>

#include "ide/LibraryInstall.h"
#include "steps/InstallLog.h"
#include "steps/SetupSession.h"

namespace orvik {

// The Win64 form of a library folder: the folder followed by "\Win64".
std::string Win64FolderFor(const std::string& folder);
// C++Builder's Modern 64-bit builds (12 on) ship in Units\Win64x; the Win64x
// form of a library folder is the folder followed by "\Win64x".
inline constexpr const char* kWin64xUnitsFolder = "Win64x";
inline constexpr const char* kWin64xUnitsSource = "Units\\Win64x";
std::string Win64xFolderFor(const std::string& folder);
// The IDE paths that are library lists (kept in EnvOptions.proj as well).
bool IsLibraryList(TComponentInstall::IdePath which);

// Adds Folder (as typed, trimmed, one trailing "\" dropped) to the Win32
// library path unless it holds it already (compared ignoring case), recorded in
// SearchPath; its Win64 form to the Win64 library path unless that holds it,
// recorded in SearchPath64 once the IDE really keeps it; and the Win64 form to
// the C++ Win64 include path the same way, recorded in IncludePath64. Where the
// distribution ships Units\Win64x and the IDE keeps Win64x paths, the Win64x
// form goes on the Win64x library and include paths the same way
// (SearchPath64x, IncludePath64x). A record
// is made before the path changes. True when Folder was on the Win32 library
// path already. An empty Folder, or one holding ";" (it would become two
// entries), changes nothing. Complete, when given, learns whether every entry
// was made: false when a read or write of a path or of its record failed
// (a path stored as no text is left alone with a note, and is no failure).
bool AddSearchPath(SetupSession& session, const std::string& folder, bool* complete = nullptr);

// Adds Folder (trimmed, one trailing "\" dropped) to the browsing path unless
// it is there already, and records it in BrowsePath. True when it was there
// already. An empty Folder, or one holding ";", changes nothing. Complete as
// for AddSearchPath.
bool AddBrowsingPath(SetupSession& session, const std::string& folder, bool* complete = nullptr);

// Writes one of the two library lists (Win32 or Win64) with the other as it
// stands (a missing one stays missing); nothing when the other cannot be read,
// since it would be written back empty. False when nothing was written.
bool WriteLibraryList(SetupSession& session, TComponentInstall::IdePath which, const std::string& list);

// One of the log's path records: its name, the IDE path it was added to, and
// the entries (code page, ";" between them).
struct PathRecord {
    const char* Name;
    TComponentInstall::IdePath Which;
    std::string Text;
};
// The six records of a log as read from its listing, Win32 library path first.
// A log without the Win64 record (written before the Win64 library path was
// checked on its own) stands for the Win64 form of every Win32 entry: the
// earlier installation added both together.
std::vector<PathRecord> ReadPathRecords(const LogContents& log);

// The entry a folder text makes on an IDE path: trimmed once, one trailing "\"
// dropped; empty when it cannot be an entry (nothing left, or a ";" in it).
std::string PathEntryFor(const std::string& folderText);

}  // namespace orvik
