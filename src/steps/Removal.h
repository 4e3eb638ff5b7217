// Undoing an installation: the configuration's "[DELETE]" section (leftovers of
// older versions, whether the log knows them or not) and everything the install
// log records. Everything is best effort: no remover reports a failure, and a
// failed item never stops the removal.
#pragma once

#include <string>
#include <vector>

#include "ide/LegacyHelp.h"
#include "ide/LibraryInstall.h"
#include "steps/SetupSession.h"

namespace orvik {

struct LoggedEntry;

// What a removal did with the changed files it met (ReadFileMark): how many went
// to the recycle bin, and those kept (a copy put aside, or the file left in
// place) that the user is told about.
struct ChangedFiles {
    int Recycled = 0;
    std::vector<std::string> Kept;
    void Add(const ChangedFiles& more) {
        Recycled += more.Recycled;
        Kept.insert(Kept.end(), more.Kept.begin(), more.Kept.end());
    }
};

// A removal's result: whether it is done, and what became of the changed files it met.
struct RemovalResult {
    bool Done = true;
    ChangedFiles Changed;
    // What the log still records because it could not be undone (a file's
    // path, a package's, a component's name; not the folders that hold them): for people.
    std::vector<std::string> StillRecorded;
    explicit operator bool() const { return Done; }
};

// Carries out every "[DELETE]" line in file order: FILE (a file mask),
// COMPONENT (a class name), HELP (a help file), PACKAGE (a package name part).
ChangedFiles DeleteListed(SetupSession& session);
// One "[DELETE]" line of one of those keys; a line of any other key does nothing.
ChangedFiles DeleteListedLine(SetupSession& session, const std::string& key, const std::string& value);
bool IsDeleteKey(const std::string& key);

// Undoes every entry of the install log newest first (also the entries of an
// installation that stopped before writing its counts): kind by kind in the
// reverse of the order the installation made them, each kind highest number
// first. The IDE path entries, help files, components and packages, then the
// files and folders, then the library path entries recorded in SearchPath, the
// C++ Win64 include path entries recorded in IncludePath64 and the browsing
// path entries recorded in BrowsePath. Then clears the
// installed-path values of the target groups (kTargetGroups). The log is read
// in one listing pass. When everything was undone, the log is emptied (path
// entries that could not be taken out stay recorded) and the Programs and
// Features entry named InstallName is deleted. Otherwise only the entries that
// were undone, or whose file, folder or package is confirmed gone, are deleted
// from the log; the rest stays, with the Programs and Features entry, for the
// next removal, and the result is not done. So it is when the log could be listed
// only in part.
// Tells the run's log what it removed ("removed": the entries undone, by kind)
// and what it kept ("kept": the entries still recorded, the changed files).
RemovalResult RemoveInstalled(SetupSession& session);
// "12 files, 3 folders, 1 packages, 0 Win64 packages, 2 components, 0 help files" and the
// other kinds when there are any
std::string CountsByKind(const std::vector<const LoggedEntry*>& entries);

// Puts a file the installation kept aside (a Replaced record) back at its
// place. False when it is still kept: the place is taken, or the move failed.
bool PutBackReplaced(platform::FileSystem& files, const std::string& record);

// Removes one installed file. Files below SetupDir or SourceDir are spared; a
// file whose mark says it was changed after installation (ReadFileMark) goes
// to the recycle bin (RemoveChangedFile); anything else is deleted. Not done when
// the file is still there or was kept.
RemovalResult RemoveFile(SetupSession& session, const std::string& path);

// The folder beside a changed file where it is kept when the recycle bin does
// not take it; no log names it, so no removal and no installation touches it.
inline constexpr const char* kKeptFolderName = "Changed files kept by Setup";
// A free name for the file in that folder ("name (2).ext" and so on); empty
// when none of the first 99 is free.
std::string KeptPathFor(platform::FileSystem& files, const std::string& path);
// A free path for a file of this name in Folder: the name itself, else
// "name (2).ext" and so on; empty when none of the first 99 is free.
std::string FreePathIn(platform::FileSystem& files, const std::string& folder, const std::string& name);

// Sends a changed file to the recycle bin, never away for good: a copy is put
// into the kept folder first and deleted once the shell confirms the
// recycling (one Recycled). When it does not, the copy stays, the original
// goes, and the copy's path is Kept; when no copy can be made, the file stays
// where it is and its own path is Kept. Done when recycled.
RemovalResult RemoveChangedFile(SetupSession& session, const std::string& path);

// Takes a component class off every palette page of the IDE, or off OnPage
// alone when one is given (the page the installation put it on). False when
// the pages could not be listed whole, or a page could not be read or written back.
bool RemovePaletteEntries(SetupSession& session, const std::string& className, const std::string& onPage = "");

// Takes out of one palette page list the entries that name the class ("TX",
// "Unit.TX" or "Vendor.Unit.TX" for TX: the part after the entry's last dot;
// a class given with its unit matches that whole entry only), each with the
// ";" that ends it (or, ending the list without one, the ";" before it); the
// rest of the list stays byte for byte. True when one went.
bool RemoveFromList(std::string& list, const std::string& className);

// Removes every plain file matching Mask directly in the IDE's library folders.
// A mask with a folder part ("\", "/", ":" or "..") is not carried out.
ChangedFiles DeleteLibraryFiles(SetupSession& session, const std::string& mask);
// Whether a "[DELETE]" FILE mask names plain files only (no folder part).
bool IsPlainFileMask(const std::string& mask);

// Unregisters a help file from the IDE's OpenHelp files (the link and index
// files the registration edits, and the files named by the IDE's help stem)
// and removes its files and the help caches from the IDE's help folder. Not
// done when the help file or its contents file is still there. LinesThere are
// lines that named the help file before the installation: they stay, and so do
// the help file and its contents file, which the IDE knew before.
RemovalResult RemoveHelp(SetupSession& session, const std::string& helpFile,
                         const std::vector<OpenHelpLine>& linesThere = {});

// Deletes from one OpenHelp text file every line that names the file as a whole
// name: preceded by the line start, a blank, "=", "\" or ":", followed by the
// line end or a blank, in any letter case. The file is saved (safely) only when
// a line went. True when it was changed. Each line of Keep (as the file holds
// it) spares one such line.
bool RemoveHelpLines(platform::FileSystem& files, const std::string& path, const std::string& helpFile,
                     std::vector<std::string> keep = {});
// Whether one line names the file as a whole name (the test RemoveHelpLines uses).
bool LineNamesHelpFile(const std::string& line, const std::string& helpFile);

// Deletes every value of the package list (Known Packages, or the 64-bit IDE's
// Known Packages x64) whose file name part contains Name (any letter case): the
// "[DELETE]" PACKAGE and PACKAGE64 lines. An empty Name deletes nothing.
void RemoveKnownPackage(SetupSession& session, const std::string& name, const char* listKey = kKnownPackagesKey);
// Deletes the value of the package list that is Path (any letter case): a
// package the install log records as registered by this installation. True
// when the value is confirmed gone.
bool RemoveRegisteredPackage(SetupSession& session, const std::string& path, const char* listKey = kKnownPackagesKey);

}  // namespace orvik
