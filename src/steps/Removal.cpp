#include "steps/Removal.h"

#include <algorithm>
#include <array>
#include <vector>

#include "common/Text.h"
#include "ide/IdeKeys.h"
#include "ide/IdeText.h"
#include "ide/LegacyHelp.h"
#include "ide/LibraryInstall.h"
#include "ide/SafeSave.h"
#include "settings/EasyRegistry.h"
#include "config/Config.h"
#include "steps/DisabledPackages.h"
#include "steps/FileCopy.h"
#include "steps/FileOwnership.h"
#include "steps/IdePath.h"
#include "steps/InstallLog.h"
#include "steps/PathRegistration.h"
#include "steps/PathValues.h"
#include "steps/SameFolder.h"
#include "steps/SharedRecords.h"
#include "steps/WasThere.h"

namespace orvik {

namespace {

using platform::RootKey;

// Never touched: the distribution the setup runs from, and the one the last
// installation came from. The folders are compared as folders: a log may name
// them in another spelling. Their keys are made once for a whole removal: a
// distribution in a folder with a short name (a temporary folder often has
// one) costs a file system call per key.
class SparedFolders {
public:
    explicit SparedFolders(const SetupSession& session) : files_(session.Platform.files) {
        for (const std::string* distribution : {&session.SetupDir, &session.SourceDir})
            keys_.push_back(FolderKey(files_, *distribution));
    }
    bool Hold(const std::string& path) const { return HoldKey(FolderKey(files_, path)); }
    // The same for a path in FolderKey's form.
    bool HoldKey(const std::string& key) const {
        return std::any_of(keys_.begin(), keys_.end(),
                           [&](const std::string& spared) { return KeyWithin(key, spared); });
    }
    // The running program's own folder or one that holds it: it cannot go while
    // the program runs (an installation's own uninstaller deletes it at its end).
    bool HoldsProgram(const std::string& folder) const {
        return !keys_.empty() && KeyWithin(keys_.front(), FolderKey(files_, folder));
    }

private:
    platform::FileSystem& files_;
    std::vector<std::string> keys_;
};

RemovalResult RemoveFileUnlessSpared(SetupSession& session, const SparedFolders& spared, const std::string& path) {
    if (spared.Hold(path)) return {};
    if (ReadFileMark(session.Platform.files, path) == FileMark::Changed) return RemoveChangedFile(session, path);
    return {session.Platform.files.DeleteFile(path) == platform::kErrorSuccess, {}, {}};
}

// A file the log records: removed only when it is this installation's own
// (FileOwnership.h); anything else is left and named in the run log. True
// when the entry is settled: the file is gone, spared or not the log's to remove.
RemovalResult RemoveRecordedFile(SetupSession& session, const SparedFolders& spared, const InstallationFolders& folders,
                                 const LoggedEntry& entry) {
    platform::FileSystem& files = session.Platform.files;
    const std::string& path = entry.Value;
    const std::string key = IsAbsolutePath(path) ? FolderKey(files, path) : std::string();
    if (!key.empty() && spared.HoldKey(key)) return {};
    switch (JudgeRecordedFile(files, folders, path, key, ParseStamp(entry.After))) {
        case FileVerdict::NotOurs: session.State.SendTrace("not removed", NotInstalledBySetupText(path)); return {};
        case FileVerdict::Missing: return {};
        case FileVerdict::Changed: {
            RemovalResult changed = RemoveChangedFile(session, path);
            changed.Done = changed.Done || !files.FileExists(path);
            return changed;
        }
        case FileVerdict::Unchanged: break;
    }
    return {files.DeleteFile(path) == platform::kErrorSuccess || !files.FileExists(path), {}, {}};
}

// A drive path ("C:\...") or a network path ("\\server\..."): the only folders
// the removal searches. Anything else would be taken relative to whatever the
// current folder happens to be.
bool IsAbsoluteFolder(const std::string& path) {
    if (path.size() >= 3 && path[1] == ':' && (path[2] == '\\' || path[2] == '/')) return true;
    return path.size() >= 3 && path[0] == '\\' && path[1] == '\\';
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

// Writes an IDE path list where the IDE keeps it; the library paths go through
// the IDE model's library writer, which keeps EnvOptions.proj in step.
void WritePathList(SetupSession& session, IdePath which, const std::string& list) {
    switch (which) {
        case IdePath::Library:
        case IdePath::Library64: WriteLibraryList(session, which, list); break;
        case IdePath::Include64: session.Install.SetIncludePath64(list); break;
        case IdePath::Browsing: session.Install.SetBrowsingPath(list); break;
        case IdePath::Library64x: session.Install.SetLibraryPath64x(session.Platform, list); break;
        case IdePath::Include64x: session.Install.SetIncludePath64x(list); break;
    }
}

// The IDE path without the recorded entries, every occurrence; a value the
// installation created goes when nothing else is left in it. False when it
// could not be read (nothing is written then: the list would lose the user's
// entries) or still holds one of them after the write. A value stored in a
// form the IDE model does not write (REG_MULTI_SZ, ...) is left as it is, and
// the paragraph says so: no later removal could do better.
bool RemovePathEntries(SetupSession& session, IdePath which, const std::vector<std::string>& recorded,
                       const std::string& recordedText, bool created) {
    std::string text;
    if (session.Install.ReadPath(which, text) == ReadOutcome::Failed) {
        const std::string note = PathNotTextNote(session, which, recordedText, true);
        session.AddFinishText(note);
        return !note.empty();
    }
    StringList list = SplitList(text);
    bool done = true;
    const bool found = BlankEntries(list, recorded);
    if (created && JoinList(list).empty()) {
        done = session.Install.DeletePath(which);
    } else if (found) {
        WritePathList(session, which, JoinList(list));
        done = !PathHolds(session.Install, which, recorded);
    }
    // The library lists live in EnvOptions.proj too, which may hold an entry
    // the registry no longer does (a run ended between the two writes).
    if (IsLibraryList(which)) done = session.Install.RemoveFromEnvOptions(session.Platform, which, recorded) && done;
    return done;
}

// Whether a path lies inside Folder.
bool LiesInside(const std::string& path, const std::string& folder) {
    return StartsWithText(path, AddBackslash(folder));
}

// Deletes each value of the package list whose name (UTF-8) Matches.
template <typename Matches>
void RemoveKnownPackagesWhere(SetupSession& session, const char* listKey, const Matches& matches) {
    const TComponentInstall& ide = session.Install;
    const StringList packages = ide.ReadValueNamesUtf8(RootKey::CurrentUser, listKey);
    for (const std::string& value : packages.Lines())
        if (matches(value)) ide.DeleteValueUtf8(RootKey::CurrentUser, listKey, value);
}

}  // namespace

bool IsDeleteKey(const std::string& key) {
    return key == "FILE" || key == "COMPONENT" || key == "HELP" || key == "PACKAGE" || key == "PACKAGE64";
}

ChangedFiles DeleteListedLine(SetupSession& session, const std::string& key, const std::string& value) {
    if (key == "FILE") return DeleteLibraryFiles(session, value);
    if (key == "HELP") return RemoveHelp(session, value).Changed;
    if (key == "COMPONENT")
        RemovePaletteEntries(session, value);
    else if (key == "PACKAGE")
        RemoveKnownPackage(session, value);
    else if (key == "PACKAGE64")
        RemoveKnownPackage(session, value, kKnownPackages64Key);
    return {};
}

ChangedFiles DeleteListed(SetupSession& session) {
    ChangedFiles changed;
    ForEachSectionLine(session.Config, kDeleteSection,
                       [&](const SectionLine& line) { changed.Add(DeleteListedLine(session, line.Key, line.Value)); });
    return changed;
}

std::string CountsByKind(const std::vector<const LoggedEntry*>& entries) {
    // The kinds every removal names, then those named only when there are any.
    struct KindWord {
        LogEntry kind;
        const char* words;
        bool always;
    };
    constexpr KindWord kWords[] = {
        {LogEntry::File, "files", true},
        {LogEntry::Dir, "folders", true},
        {LogEntry::Package, "packages", true},
        {LogEntry::Win64Package, "Win64 packages", true},
        {LogEntry::Component, "components", true},
        {LogEntry::Help, "help files", true},
        {LogEntry::DisabledPackage, "disabled packages", false},
        {LogEntry::DisabledPackage64, "disabled Win64 packages", false},
        {LogEntry::IdePath, "IDE path entries", false},
        {LogEntry::IdePath64, "Win64 IDE path entries", false},
    };
    std::string text;
    size_t named = 0;
    for (const KindWord& word : kWords) {
        const auto count = std::count_if(entries.begin(), entries.end(),
                                         [&](const LoggedEntry* entry) { return entry->Kind == word.kind; });
        named += static_cast<size_t>(count);
        if (count == 0 && !word.always) continue;
        text += (text.empty() ? "" : ", ") + std::to_string(count) + " " + word.words;
    }
    // A kind this list does not know yet is still counted.
    if (named < entries.size()) text += ", " + std::to_string(entries.size() - named) + " other entries";
    return text;
}

RemovalResult RemoveInstalled(SetupSession& session) {
    ChangedFiles changed;
    InstallLog& log = session.Log;
    platform::FileSystem& files = session.Platform.files;
    // A palette move an earlier run left half done is put right first.
    session.Install.RepairPalette();
    // One listing pass yields every entry with its text: a removal of
    // thousands of files must not cost a registry round trip per file beyond it.
    const LogContents contents = log.ReadLog();

    // An entry is cleared from the log only when it was undone or what it names
    // is gone; the rest stays for the next removal.
    std::vector<const LoggedEntry*> cleared, kept;
    const auto settle = [&](const LoggedEntry* entry, bool done) { (done ? cleared : kept).push_back(entry); };
    // What another installation of the program records stays for it, and
    // leaves this log: the last removal of them takes it. Not knowing what
    // the others record, the removal changes nothing.
    const SharedRecords none;
    const SharedRecords& shared = contents.Entries.empty() && contents.Values.empty() ? none : SharedWith(session);
    if (!shared.Complete) {
        session.State.SendTrace("kept", "everything: the other installations' records could not be read whole");
        return {false, {}, {}};
    }
    const auto keptFor = [&](const LoggedEntry* entry, const std::optional<std::string>& owner) {
        if (!owner) return false;
        session.State.SendTrace("kept", AlsoInstalledText(*owner, entry->Value));
        settle(entry, true);
        return true;
    };
    const auto sharedPath = [&](const LoggedEntry* entry, bool folder) -> std::optional<std::string> {
        if (shared.Empty() || !IsAbsolutePath(entry->Value)) return std::nullopt;
        const std::string key = FolderKey(files, entry->Value);
        return folder ? shared.Folder(key) : shared.File(key);
    };
    // Registrations of the same IDE another installation records stay.
    const auto undo = [&](LogEntry kind, const auto& action) {
        for (const LoggedEntry* entry : contents.Of(kind))
            if (!keptFor(entry, shared.Registration(*entry))) settle(entry, action(*entry));
    };
    // Newest first, as the installation made them: the registrations go
    // before the files they name, so that a removal cut short never leaves the
    // IDE loading a package whose file is gone; then the files, the folders,
    // the path entries and the installed paths. Within a kind, highest number first.
    undo(LogEntry::IdePath, [&](const LoggedEntry& entry) { return RemoveFromIdePath(session, entry.Value, false); });
    undo(LogEntry::IdePath64, [&](const LoggedEntry& entry) { return RemoveFromIdePath(session, entry.Value, true); });
    const auto helpShared = [&](const LoggedEntry& entry) { return keptFor(&entry, shared.Registration(entry)); };
    for (const auto& [entry, done] : RemoveLoggedHelp(session, contents, helpShared, &changed)) settle(entry, done);
    // A component logged with its page comes off that page only: the same
    // class on a page of the user's stays.
    undo(LogEntry::Component,
         [&](const LoggedEntry& entry) { return RemovePaletteEntries(session, entry.Value, entry.After); });
    const bool pageDone = RemoveCreatedPage(session, contents) && RestorePageEnd(session, contents);
    undo(LogEntry::Package, [&](const LoggedEntry& entry) { return RemoveRegisteredPackage(session, entry.Value); });
    undo(LogEntry::Win64Package,
         [&](const LoggedEntry& entry) { return RemoveRegisteredPackage(session, entry.Value, kKnownPackages64Key); });
    // Packages that were there before keep their value, with its earlier text.
    for (const LoggedEntry* entry : contents.Of(LogEntry::PackageWas))
        settle(entry, RestorePackageText(session, *entry, kKnownPackagesKey));
    for (const LoggedEntry* entry : contents.Of(LogEntry::Win64PackageWas))
        settle(entry, RestorePackageText(session, *entry, kKnownPackages64Key));
    // Switched off again as the user had it, once the package is unregistered;
    // not while another installation still registers it.
    undo(LogEntry::DisabledPackage,
         [&](const LoggedEntry& entry) { return RestoreDisabledPackage(session, entry.Value, false); });
    undo(LogEntry::DisabledPackage64,
         [&](const LoggedEntry& entry) { return RestoreDisabledPackage(session, entry.Value, true); });

    const std::vector<const LoggedEntry*> loggedFiles = contents.Of(LogEntry::File);
    session.ExpectFiles(loggedFiles.size());
    const SparedFolders spared(session);
    const InstallationFolders folders(session, contents);
    for (const LoggedEntry* entry : loggedFiles) {
        if (!keptFor(entry, sharedPath(entry, false))) {
            const RemovalResult file = RemoveRecordedFile(session, spared, folders, *entry);
            settle(entry, file.Done);
            changed.Add(file.Changed);
        }
        session.FileDone();
    }
    // A file that was in the way of the installation goes back to its place.
    for (const LoggedEntry* entry : contents.Of(LogEntry::Replaced))
        settle(entry, PutBackReplaced(files, entry->Value));
    // Inner folders first: a folder's path is longer than its parent's. (Every
    // folder the copy made was logged before the folders below it, but one
    // shared with another installation is logged when the copy finds it.) A
    // folder that still holds anything of the user's stays, and is no longer
    // the installation's; one that holds a kept entry stays recorded with it.
    std::vector<const LoggedEntry*> dirs = contents.Of(LogEntry::Dir);
    std::stable_sort(dirs.begin(), dirs.end(),
                     [](const LoggedEntry* a, const LoggedEntry* b) { return a->Value.size() > b->Value.size(); });
    for (const LoggedEntry* entry : dirs) {
        if (spared.HoldsProgram(entry->Value)) {
            settle(entry, true);
            continue;
        }
        if (keptFor(entry, sharedPath(entry, true))) continue;
        const long removed = files.RemoveFolder(entry->Value);
        bool done = removed == platform::kErrorSuccess || !files.FolderExists(entry->Value);
        // Only a log listed whole tells that nothing of the installation is left inside.
        if (!done && removed == platform::kErrorDirNotEmpty && contents.Complete) {
            done = std::none_of(kept.begin(), kept.end(),
                                [&](const LoggedEntry* other) { return LiesInside(other->Value, entry->Value); });
        }
        settle(entry, done);
    }
    // Path entries that could not be taken out stay recorded for the next
    // removal: without the record the next installation would find them on the
    // path, take them for the user's own and leave them there for good. A log
    // listed only in part may hold records not seen: they are left as they are.
    std::vector<std::pair<const char*, std::string>> unfinished;
    if (contents.Complete) {
        for (const PathRecord& record : ReadPathRecords(contents)) {
            // An entry another installation records stays on the path (and in EnvOptions.proj).
            StringList own;
            for (const std::string& entry : NonEmptyEntries(record.Text)) {
                if (const std::optional<std::string> owner = shared.PathEntry(record.Name, entry))
                    session.State.SendTrace("kept", AlsoInstalledText(*owner, entry));
                else
                    own.Add(entry);
            }
            const std::string recorded = JoinList(own);
            if (recorded.empty()) continue;
            const auto entries = Utf8Entries(session.Platform.shell, recorded);
            if (!entries ||
                !RemovePathEntries(session, record.Which, *entries, recorded, WasCreated(contents, record.Which)))
                unfinished.emplace_back(record.Name, recorded);
        }
    }

    bool whole = contents.Complete && kept.empty() && pageDone;
    // The installed paths and the entry go before the log: stopped or failed
    // in between, the log is still there for the next removal, which finds
    // nothing left and ends them all.
    if (whole) {
        log.ClearInstalledPaths();
        whole = session.ComponentRegistry.DeleteUninstallEntry(session.InstallName);
    }
    // One key deleted, whatever the log's size.
    const bool logCleared = whole && log.ClearLog();
    if (!logCleared) {
        for (const LoggedEntry* entry : cleared) log.DeleteLogValue(entry->Name);
        if (contents.Complete)
            for (const char* name : {kSearchPathValue, kSearchPath64Value, kIncludePath64Value, kBrowsePathValue,
                                     kSearchPath64xValue, kIncludePath64xValue, kCreatedPathsValue})
                log.DeleteLogValue(name);
    }
    if (contents.Complete && !unfinished.empty()) {
        // The Win64 record is kept beside a kept Win32 one even when empty:
        // without it the next removal would take the Win64 forms for recorded.
        log.WriteLogText(kSearchPath64Value, "");
        for (const auto& [name, recorded] : unfinished) log.WriteLogText(name, recorded);
        if (const std::optional<std::string> created = contents.Text(kCreatedPathsValue))
            log.WriteLogText(kCreatedPathsValue, *created);
    }
    // Otherwise the entry stays while the log does: it is what the user removes the rest with.
    if (!whole) log.ClearInstalledPaths();
    session.State.SendTrace("removed", CountsByKind(cleared));
    session.State.SendTrace("kept", CountsByKind(kept) + " still recorded; " + std::to_string(changed.Recycled) +
                                        " changed files in the recycle bin, " + std::to_string(changed.Kept.size()) +
                                        " kept in place");
    // Path entries left on the IDE's paths are as much left over as a file.
    RemovalResult result{logCleared && unfinished.empty(), changed, {}};
    // A folder stays for what it holds: that is named.
    for (const LoggedEntry* entry : kept)
        if (entry->Kind != LogEntry::Dir) result.StillRecorded.push_back(entry->Value);
    for (const auto& [name, recorded] : unfinished) result.StillRecorded.push_back(recorded + " on the IDE's path");
    return result;
}

bool PutBackReplaced(platform::FileSystem& files, const std::string& record) {
    const size_t separator = record.find(kReplacedSeparator);
    if (separator == std::string::npos) return true;  // nothing this program wrote
    const std::string original = record.substr(0, separator);
    const std::string kept = record.substr(separator + 1);
    if (!files.FileExists(kept)) return true;
    // Never over a file: one at the place now is somebody's, and the kept one waits.
    if (files.MoveFile(kept, original) != platform::kErrorSuccess) return false;
    files.RemoveFolder(RemoveBackslash(ExtractFilePath(kept)));  // only when it is empty
    return true;
}

RemovalResult RemoveFile(SetupSession& session, const std::string& path) {
    return RemoveFileUnlessSpared(session, SparedFolders(session), path);
}

std::string KeptPathFor(platform::FileSystem& files, const std::string& path) {
    return FreePathIn(files, ExtractFilePath(path) + kKeptFolderName, ExtractFileName(path));
}

std::string FreePathIn(platform::FileSystem& files, const std::string& keptFolder, const std::string& name) {
    const std::string folder = AddBackslash(keptFolder);
    const std::string extension = ExtractFileExt(name);
    const std::string stem = name.substr(0, name.size() - extension.size());
    for (int n = 1; n < 100; ++n) {
        std::string candidate = folder + (n == 1 ? name : stem + " (" + std::to_string(n) + ")" + extension);
        if (!files.FileExists(candidate) && !files.FolderExists(candidate)) return candidate;
    }
    return {};
}

RemovalResult RemoveChangedFile(SetupSession& session, const std::string& path) {
    platform::FileSystem& files = session.Platform.files;
    // A copy is put aside first: where a volume keeps no recycle bin the shell
    // deletes for good, and says so only by failing.
    const std::string kept = KeptPathFor(files, path);
    const std::string keptFolder = RemoveBackslash(ExtractFilePath(kept));
    bool aside = !kept.empty();
    if (aside && !files.FolderExists(keptFolder)) aside = files.CreateFolder(keptFolder) == platform::kErrorSuccess;
    if (aside) aside = files.CopyFile(path, kept, false) == platform::kErrorSuccess;
    if (!aside) {
        // Without a copy nothing is risked: the file stays where it is.
        if (!kept.empty()) files.RemoveFolder(keptFolder);  // only when it is empty
        return {false, {0, {path}}, {}};
    }
    // The copy must be deletable whatever the user made of the original.
    files.SetAttributes(kept, platform::kAttrNormal);
    if (session.Platform.shell.RecycleFile(path)) {  // true only when the shell confirms the file is in the bin
        files.DeleteFile(kept);
        files.RemoveFolder(keptFolder);
        return {true, {1, {}}, {}};
    }
    // The copy holds the user's changes out of the way of the next
    // installation's copy, which would overwrite the file in its place.
    if (files.FileExists(path)) {
        files.SetAttributes(path, platform::kAttrNormal);
        files.DeleteFile(path);
    }
    return {false, {0, {kept}}, {}};
}

bool RemovePaletteEntries(SetupSession& session, const std::string& className, const std::string& onPage) {
    if (Trim(className).empty()) return true;
    // The palette's names and lists are UTF-8 (LibraryInstall.h).
    const std::optional<std::string> wanted = CodePageToUtf8(session.Platform.shell, className);
    const std::optional<std::string> only = CodePageToUtf8(session.Platform.shell, onPage);
    if (!wanted || !only) return false;
    const TComponentInstall& ide = session.Install;
    StringList pages;
    bool done = true;
    if (only->empty())
        done = ide.ListValueNamesUtf8(RootKey::CurrentUser, kPaletteKey, pages);
    else
        pages.Add(*only);
    for (const std::string& page : pages.Lines()) {
        std::string list;
        const ReadOutcome read = ide.TryReadUtf8(RootKey::CurrentUser, kPaletteKey, page, list);
        if (read == ReadOutcome::Failed) done = false;
        if (read != ReadOutcome::Read) continue;
        if (RemoveFromList(list, *wanted) && !ide.WriteUtf8(RootKey::CurrentUser, kPaletteKey, page, list))
            done = false;
    }
    return done;
}

bool RemoveFromList(std::string& list, const std::string& className) {
    const std::string wanted = UpperAscii(Trim(className));
    if (wanted.empty()) return false;
    // A class logged with its unit matches that whole entry; a bare class
    // matches the whole entry or its class part, after the entry's last dot
    // (a unit name may hold dots: Vendor.Grids.TGrid).
    const bool qualified = wanted.find('.') != std::string::npos;
    const auto matches = [&](const std::string& entry) {
        const std::string name = UpperAscii(Trim(entry));
        const size_t dot = name.rfind('.');
        return name == wanted || (!qualified && dot != std::string::npos && name.substr(dot + 1) == wanted);
    };
    // Everything but the matching entries stays as it was, blanks and empty
    // entries included: an entry goes with the ";" that ends it, or the one
    // before it when it ends the list without one.
    std::string kept;
    bool found = false;
    for (size_t start = 0;;) {
        const size_t end = list.find(';', start);
        const bool last = end == std::string::npos;
        const std::string entry = list.substr(start, last ? std::string::npos : end - start);
        if (matches(entry)) {
            found = true;
            if (last && !kept.empty()) kept.pop_back();
        } else {
            kept += entry;
            if (!last) kept += ';';
        }
        if (last) break;
        start = end + 1;
    }
    if (found) list = kept;
    return found;
}

bool IsPlainFileMask(const std::string& mask) {
    if (Trim(mask).empty()) return false;
    return mask.find_first_of("\\/:") == std::string::npos && mask.find("..") == std::string::npos;
}

ChangedFiles DeleteLibraryFiles(SetupSession& session, const std::string& mask) {
    ChangedFiles changed;
    if (!IsPlainFileMask(mask)) return changed;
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
    const SparedFolders spared(session);
    for (const std::string& entry : folders) {
        const std::string folder = AddBackslash(ide.ExpandPath(entry));
        if (!IsAbsoluteFolder(folder)) continue;
        for (const platform::FindEntry& found : files.Find(folder + mask)) {
            // Plain files only: no folders, nothing hidden or system, no dot names.
            if (found.IsFolder() || (found.attributes & (platform::kAttrHidden | platform::kAttrSystem)) != 0) continue;
            if (found.name.empty() || found.name.front() == '.') continue;
            changed.Add(RemoveFileUnlessSpared(session, spared, folder + found.name).Changed);
        }
    }
    return changed;
}

RemovalResult RemoveHelp(SetupSession& session, const std::string& helpFile,
                         const std::vector<OpenHelpLine>& linesThere) {
    const TComponentInstall& ide = session.Install;
    // Without the IDE's root folder every name below would be relative.
    if (ide.RootDir.empty() || Trim(helpFile).empty()) return {};
    const std::string base = AddBackslash(ide.RootDir) + "Help\\";
    const std::string stem = ide.HelpDirName();
    const LegacyHelpFiles registered = LegacyHelpFilesFor(ide.IsBDS, ide.IsDelphi, ide.Version, ide.RootDir);

    // The files the registration edits (d7.ohl, bcbhelp.cfg, ...) and those of
    // the help stem; lines that were there before the installation stay.
    for (const std::string& path : OpenHelpFilesOf(ide)) {
        std::vector<std::string> keep;
        for (const OpenHelpLine& line : linesThere)
            if (SameTextAscii(line.File, path)) keep.push_back(line.Line);
        RemoveHelpLines(session.Platform.files, path, helpFile, keep);
    }

    // The help file and its contents file were installed; the caches are made
    // by the help viewer, carry its times, and are simply deleted. A help file
    // the IDE knew before the installation is not this one's to delete by its
    // name: what the copy put there goes with the copy's own record.
    RemovalResult result;
    const SparedFolders spared(session);
    if (linesThere.empty()) {
        for (const std::string& path : {base + helpFile, ChangeFileExt(base + helpFile, ".cnt")}) {
            const RemovalResult file = RemoveFileUnlessSpared(session, spared, path);
            if (!file.Done && session.Platform.files.FileExists(path)) result.Done = false;
            result.Changed.Add(file.Changed);
        }
    }
    std::vector<std::string> caches;
    for (const char* extension : {".gid", ".fts"}) AddUnique(caches, ChangeFileExt(base + helpFile, extension));
    AddUnique(caches, base + stem + ".gid");
    if (registered.Used)
        for (const std::string& cache : registered.CacheFiles) AddUnique(caches, cache);
    for (const std::string& path : caches) {
        if (!spared.Hold(path)) session.Platform.files.DeleteFile(path);
    }
    return result;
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

bool RemoveHelpLines(platform::FileSystem& files, const std::string& path, const std::string& helpFile,
                     std::vector<std::string> keep) {
    if (helpFile.empty() || !files.FileExists(path)) return false;
    TextFileLines lines;
    if (!LoadTextFile(files, path, lines)) return false;
    bool changed = false;
    for (int index = lines.Count() - 1; index >= 0; --index) {
        if (!LineNamesHelpFile(lines.Get(index), helpFile)) continue;
        // Each line kept stands for one line of the file: a copy the
        // installation added beside it still goes.
        const auto kept = std::find(keep.begin(), keep.end(), lines.Get(index));
        if (kept != keep.end()) {
            keep.erase(kept);
            continue;
        }
        lines.Delete(index);
        changed = true;
    }
    return changed && SaveTextFile(files, path, lines);
}

void RemoveKnownPackage(SetupSession& session, const std::string& name, const char* listKey) {
    // Known Packages' names are UTF-8 (LibraryInstall.h).
    const std::optional<std::string> text = CodePageToUtf8(session.Platform.shell, Trim(name));
    if (!text || text->empty()) return;
    const std::string wanted = UpperAscii(*text);
    // Within the file name: "lib7" names packages such as Lib70.bpl, not every
    // package below a folder C:\MyLib7Tools.
    RemoveKnownPackagesWhere(session, listKey, [&](const std::string& value) {
        return UpperAscii(ExtractFileName(value)).find(wanted) != std::string::npos;
    });
}

bool RemoveRegisteredPackage(SetupSession& session, const std::string& path, const char* listKey) {
    const std::optional<std::string> text = CodePageToUtf8(session.Platform.shell, Trim(path));
    if (!text) return false;
    if (text->empty()) return true;
    // The registry finds the value by its name in any letter case.
    const TComponentInstall& ide = session.Install;
    if (ide.DeleteValueUtf8(RootKey::CurrentUser, listKey, *text)) return true;
    std::string ignored;
    const ReadOutcome read = ide.TryReadUtf8(RootKey::CurrentUser, listKey, *text, ignored);
    return read == ReadOutcome::KeyMissing || read == ReadOutcome::ValueMissing;
}

}  // namespace orvik
