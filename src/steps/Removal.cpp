#include "steps/Removal.h"

#include <vector>

#include "common/Text.h"
#include "ide/IdeKeys.h"
#include "ide/IdeText.h"
#include "ide/LegacyHelp.h"
#include "ide/LibraryInstall.h"
#include "ide/SafeSave.h"
#include "settings/EasyRegistry.h"
#include "config/Config.h"
#include "steps/FileCopy.h"
#include "steps/InstallLog.h"
#include "steps/PathRegistration.h"
#include "steps/SameFolder.h"

namespace orvik {

namespace {

using platform::RootKey;

// A drive path ("C:\...") or a network path ("\\server\..."): the only folders
// the removal searches. Anything else would be taken relative to whatever the
// current folder happens to be.
bool IsAbsoluteFolder(const std::string& path) {
    if (path.size() >= 3 && path[1] == ':' && (path[2] == '\\' || path[2] == '/')) return true;
    return path.size() >= 3 && path[0] == '\\' && path[1] == '\\';
}

bool IsSourceExtension(const std::string& path) {
    const std::string extension = LowerAscii(ExtractFileExt(path));
    return extension == ".pas" || extension == ".dfm" || extension == ".inc" || extension == ".dpr";
}

// Blanks every entry of List that equals one of Wanted (upper-cased comparison);
// true when one did.
bool BlankEntries(StringList& list, const std::vector<std::string>& wanted) {
    bool found = false;
    for (std::string& entry : list.Lines()) {
        for (const std::string& item : wanted) {
            if (!entry.empty() && SameTextAscii(entry, item)) {
                entry.clear();
                found = true;
            }
        }
    }
    return found;
}

std::vector<std::string> NonEmptyEntries(const std::string& semicolonList) {
    std::vector<std::string> entries;
    const StringList list = SplitList(semicolonList);
    for (const std::string& entry : list.Lines())
        if (!entry.empty()) entries.push_back(entry);
    return entries;
}

// The entries of a code-page list in UTF-8, as the IDE's lists hold them
// (LibraryInstall.h); nothing when one cannot be converted.
std::optional<std::vector<std::string>> Utf8Entries(platform::Shell& shell, const std::string& codePageList) {
    std::vector<std::string> entries;
    for (const std::string& entry : NonEmptyEntries(codePageList)) {
        const std::optional<std::string> converted = CodePageToUtf8(shell, entry);
        if (!converted) return std::nullopt;
        entries.push_back(*converted);
    }
    return entries;
}

void AddUnique(std::vector<std::string>& paths, const std::string& path) {
    if (path.empty()) return;
    for (const std::string& existing : paths)
        if (SameTextAscii(existing, path)) return;
    paths.push_back(path);
}

using IdePath = TComponentInstall::IdePath;
using ReadOutcome = TComponentInstall::ReadOutcome;

// Whether the IDE's path still holds one of the entries after a write (an
// unreadable path counts as holding them: the write cannot be confirmed).
bool PathHolds(const TComponentInstall& ide, IdePath which, const std::vector<std::string>& entries) {
    std::string text;
    if (ide.ReadPath(which, text) == ReadOutcome::Failed) return true;
    StringList list = SplitList(text);
    return BlankEntries(list, entries);
}

// The library path entries of SearchPath leave the Win32 path, and their Win64
// forms the Win64 path; all occurrences go. False when a path could not be
// read: nothing is written then, since the list would lose the user's entries.
bool RemoveSearchPaths(SetupSession& session, const std::vector<std::string>& recorded) {
    TComponentInstall& ide = session.Install;
    std::string win32Text, win64Text;
    if (ide.ReadPath(IdePath::Library, win32Text) == ReadOutcome::Failed ||
        ide.ReadPath(IdePath::Library64, win64Text) == ReadOutcome::Failed)
        return false;
    StringList win32 = SplitList(win32Text);
    StringList win64 = SplitList(win64Text);
    std::vector<std::string> recorded64;
    for (const std::string& folder : recorded) recorded64.push_back(Win64FolderFor(folder));
    BlankEntries(win32, recorded);
    BlankEntries(win64, recorded64);
    ide.SetLibraryPath(session.Platform, JoinList(win32), JoinList(win64));
    return !PathHolds(ide, IdePath::Library, recorded) && !PathHolds(ide, IdePath::Library64, recorded64);
}

// The include or browsing path without the recorded entries; false when it could not be read.
bool RemovePathEntries(SetupSession& session, IdePath which, const std::vector<std::string>& recorded) {
    std::string text;
    if (session.Install.ReadPath(which, text) == ReadOutcome::Failed) return false;
    StringList list = SplitList(text);
    if (!BlankEntries(list, recorded)) return true;
    if (which == IdePath::Include64)
        session.Install.SetIncludePath64(JoinList(list));
    else
        session.Install.SetBrowsingPath(JoinList(list));
    return !PathHolds(session.Install, which, recorded);
}

}  // namespace

void DeleteListed(SetupSession& session) {
    ForEachSectionLine(session.Config, kDeleteSection, [&](const SectionLine& line) {
        if (line.Key == "FILE")
            DeleteLibraryFiles(session, line.Value);
        else if (line.Key == "COMPONENT")
            RemovePaletteEntries(session, line.Value);
        else if (line.Key == "HELP")
            RemoveHelp(session, line.Value);
        else if (line.Key == "PACKAGE")
            RemoveKnownPackage(session, line.Value);
        else if (line.Key == "PACKAGE64")
            RemoveKnownPackage(session, line.Value, kKnownPackages64Key);
    });
}

void RemoveInstalled(SetupSession& session) {
    InstallLog& log = session.Log;
    platform::FileSystem& files = session.Platform.files;

    const std::vector<std::string> loggedFiles = log.ReadLogEntries(LogEntry::File);
    session.ExpectFiles(loggedFiles.size());
    for (const std::string& path : loggedFiles) {
        RemoveFile(session, path);
        session.FileDone();
    }
    // Every folder was logged before the folders below it: highest first removes
    // inner folders first. A folder that still holds anything stays.
    for (const std::string& folder : log.ReadLogEntries(LogEntry::Dir)) files.RemoveFolder(folder);
    for (const std::string& helpFile : log.ReadLogEntries(LogEntry::Help)) RemoveHelp(session, helpFile);
    for (const std::string& className : log.ReadLogEntries(LogEntry::Component)) RemovePaletteEntries(session, className);
    for (const std::string& package : log.ReadLogEntries(LogEntry::Package)) RemoveKnownPackage(session, package);
    for (const std::string& package : log.ReadLogEntries(LogEntry::Win64Package))
        RemoveKnownPackage(session, package, kKnownPackages64Key);

    // Path entries that could not be taken out stay recorded for the next
    // removal: without the record the next installation would find them on the
    // path, take them for the user's own and leave them there for good.
    // A record that could not even be read keeps the whole log for the next run.
    std::vector<std::pair<const char*, std::string>> unfinished;
    bool recordUnreadable = false;
    const std::string logKey = log.LogKeyPath();
    const auto removeRecorded = [&](const char* name, const auto& remove) {
        std::string recorded;
        if (session.Install.TryReadString(RootKey::CurrentUser, logKey, name, recorded) == ReadOutcome::Failed) {
            recordUnreadable = true;
            return;
        }
        if (recorded.empty()) return;
        const auto entries = Utf8Entries(session.Platform.shell, recorded);
        if (!entries || !remove(*entries)) unfinished.emplace_back(name, recorded);
    };
    removeRecorded(kSearchPathValue, [&](const auto& entries) { return RemoveSearchPaths(session, entries); });
    removeRecorded(kIncludePath64Value,
                   [&](const auto& entries) { return RemovePathEntries(session, IdePath::Include64, entries); });
    removeRecorded(kBrowsePathValue,
                   [&](const auto& entries) { return RemovePathEntries(session, IdePath::Browsing, entries); });

    if (!recordUnreadable) {
        log.ClearLog();
        for (const auto& [name, recorded] : unfinished) log.WriteLogText(name, recorded);
    }
    log.ClearInstalledPaths();
    session.ComponentRegistry.DeleteUninstallEntry(session.InstallName);
}

bool RemoveFile(SetupSession& session, const std::string& path) {
    // Never touch the distribution the setup runs from, nor the one the last installation came from.
    // The folders are compared as folders: a log may name them in another spelling.
    const std::string key = FolderKey(session.Platform.files, path);
    for (const std::string* distribution : {&session.SetupDir, &session.SourceDir})
        if (KeyWithin(key, FolderKey(session.Platform.files, *distribution))) return true;
    if (IsSourceExtension(path) && FileTimeOfDay(session.Platform.files, path, true) != 0) {
        if (RecycleFile(session, path)) {
            ++session.State.RecycledCount;
            return true;
        }
    }
    return session.Platform.files.DeleteFile(path) == platform::kErrorSuccess;
}

bool RecycleFile(SetupSession& session, const std::string& path) { return session.Platform.shell.RecycleFile(path); }

void RemovePaletteEntries(SetupSession& session, const std::string& className) {
    if (Trim(className).empty()) return;
    // The palette's names and lists are UTF-8 (LibraryInstall.h).
    const std::optional<std::string> wanted = CodePageToUtf8(session.Platform.shell, className);
    if (!wanted) return;
    const TComponentInstall& ide = session.Install;
    const StringList pages = ide.ReadValueNamesUtf8(RootKey::CurrentUser, kPaletteKey);
    for (const std::string& page : pages.Lines()) {
        std::string list;
        if (ide.TryReadUtf8(RootKey::CurrentUser, kPaletteKey, page, list) != ReadOutcome::Read) continue;
        if (RemoveFromList(list, *wanted)) ide.WriteUtf8(RootKey::CurrentUser, kPaletteKey, page, list);
    }
}

bool RemoveFromList(std::string& list, const std::string& className) {
    const std::string wanted = UpperAscii(Trim(className));
    // A class logged with its unit matches that whole entry; a bare class
    // matches the class part of every entry.
    const bool qualified = wanted.find('.') != std::string::npos;
    StringList entries = SplitList(list);
    bool found = false;
    for (std::string& entry : entries.Lines()) {
        std::string name = UpperAscii(entry);
        if (!qualified) {
            if (const size_t dot = name.find('.'); dot != std::string::npos) name = name.substr(dot + 1);
        }
        if (!wanted.empty() && name == wanted) {
            entry.clear();
            found = true;
        }
    }
    list = JoinList(entries);
    return found;
}

bool IsPlainFileMask(const std::string& mask) {
    if (Trim(mask).empty()) return false;
    return mask.find_first_of("\\/:") == std::string::npos && mask.find("..") == std::string::npos;
}

void DeleteLibraryFiles(SetupSession& session, const std::string& mask) {
    if (!IsPlainFileMask(mask)) return;
    const TComponentInstall& ide = session.Install;
    std::string searchPath = ide.ReadUtf8(RootKey::CurrentUser, kLibraryKey, "Search Path");
    if (searchPath.empty()) searchPath = ide.ReadUtf8(RootKey::CurrentUser, kLibraryKey, "SearchPath");

    // The old "\Library" value, then the library paths where this IDE keeps them
    // today (per platform under "\Library\Win32" and "\Library\Win64" from XE2 on).
    // They are UTF-8 (LibraryInstall.h); the file functions take the code page,
    // and a folder it has no name for cannot be searched.
    std::vector<std::string> folders;
    for (const std::string& list : {searchPath, ide.GetLibraryPath(), ide.GetLibraryPath64()})
        for (const std::string& entry : NonEmptyEntries(list))
            if (const std::optional<std::string> folder = Utf8ToCodePage(session.Platform.shell, entry))
                AddUnique(folders, *folder);
    if (!ide.RootDir.empty()) {
        const std::string root = AddBackslash(ide.RootDir);
        // include\windows\vcl: where the Include group puts C++ headers of today's IDEs.
        for (const char* sub : {"include", "include\\vcl", "include\\windows\\vcl", "lib", "lib\\obj"})
            AddUnique(folders, root + sub);
    }
    AddUnique(folders, session.DplOutputDir);
    AddUnique(folders, session.DcpOutputDir);

    platform::FileSystem& files = session.Platform.files;
    for (const std::string& entry : folders) {
        const std::string folder = AddBackslash(ide.ExpandPath(entry));
        if (!IsAbsoluteFolder(folder)) continue;
        for (const platform::FindEntry& found : files.Find(folder + mask)) {
            // Plain files only: no folders, nothing hidden or system, no dot names.
            if (found.IsFolder() || (found.attributes & (platform::kAttrHidden | platform::kAttrSystem)) != 0) continue;
            if (found.name.empty() || found.name.front() == '.') continue;
            RemoveFile(session, folder + found.name);
        }
    }
}

void RemoveHelp(SetupSession& session, const std::string& helpFile) {
    const TComponentInstall& ide = session.Install;
    // Without the IDE's root folder every name below would be relative.
    if (ide.RootDir.empty() || Trim(helpFile).empty()) return;
    const std::string base = AddBackslash(ide.RootDir) + "Help\\";
    const std::string stem = ide.HelpDirName();
    const LegacyHelpFiles registered = LegacyHelpFilesFor(ide.IsBDS, ide.IsDelphi, ide.Version, ide.RootDir);

    // The files the registration edits (d7.ohl, bcbhelp.cfg, ...) and those of the help stem.
    std::vector<std::string> openHelp;
    if (registered.Used) {
        AddUnique(openHelp, registered.LinkFile);
        AddUnique(openHelp, registered.IndexFile);
    }
    for (const char* extension : {".cfg", ".cnt", ".ohi", ".ohl"}) AddUnique(openHelp, base + stem + extension);
    for (const std::string& path : openHelp) RemoveHelpLines(session.Platform.files, path, helpFile);

    std::vector<std::string> leftovers;
    AddUnique(leftovers, base + helpFile);
    for (const char* extension : {".gid", ".fts", ".cnt"}) AddUnique(leftovers, ChangeFileExt(base + helpFile, extension));
    AddUnique(leftovers, base + stem + ".gid");
    if (registered.Used)
        for (const std::string& cache : registered.CacheFiles) AddUnique(leftovers, cache);
    for (const std::string& path : leftovers) RemoveFile(session, path);
}

bool LineNamesHelpFile(const std::string& line, const std::string& helpFile) {
    if (helpFile.empty()) return false;
    const std::string text = UpperAscii(line);
    const std::string name = UpperAscii(helpFile);
    for (size_t at = text.find(name); at != std::string::npos; at = text.find(name, at + 1)) {
        const bool startOk = at == 0 || std::string(" \t=\\:").find(text[at - 1]) != std::string::npos;
        const size_t end = at + name.size();
        const bool endOk = end == text.size() || text[end] == ' ' || text[end] == '\t';
        if (startOk && endOk) return true;
    }
    return false;
}

bool RemoveHelpLines(platform::FileSystem& files, const std::string& path, const std::string& helpFile) {
    if (helpFile.empty() || !files.FileExists(path)) return false;
    TextFileLines lines;
    if (!LoadTextFile(files, path, lines)) return false;
    bool changed = false;
    for (int index = lines.Count() - 1; index >= 0; --index) {
        if (LineNamesHelpFile(lines.Get(index), helpFile)) {
            lines.Delete(index);
            changed = true;
        }
    }
    return changed && SaveTextFile(files, path, lines);
}

void RemoveKnownPackage(SetupSession& session, const std::string& name, const char* listKey) {
    // Known Packages' names are UTF-8 (LibraryInstall.h).
    const std::optional<std::string> text = CodePageToUtf8(session.Platform.shell, Trim(name));
    if (!text || text->empty()) return;
    const std::string wanted = UpperAscii(*text);
    const TComponentInstall& ide = session.Install;
    const StringList packages = ide.ReadValueNamesUtf8(RootKey::CurrentUser, listKey);
    for (const std::string& value : packages.Lines())
        if (UpperAscii(value).find(wanted) != std::string::npos) ide.DeleteValueUtf8(RootKey::CurrentUser, listKey, value);
}

}  // namespace orvik
