#include "steps/FileCopy.h"

#include "common/DosTime.h"
#include "common/Text.h"
#include "steps/InstallLog.h"

namespace orvik {

namespace {

// Whether a fresh copy of a file with these attributes has them already, so that
// setting them again would change nothing: the copy carries the source's
// attributes and gains the archive mark, so this holds for an archived source
// that is not read-only and has no attribute beyond hidden and system. Setting
// attributes costs a file open under Wine; most files of a library need none.
bool CopyHasAttributes(std::uint32_t source) {
    constexpr std::uint32_t kCarried =
        platform::kAttrHidden | platform::kAttrSystem | platform::kAttrArchive | platform::kAttrNormal;
    return (source & platform::kAttrArchive) != 0 && (source & ~kCarried) == 0;
}

}  // namespace

std::uint16_t FileTimeOfDay(platform::FileSystem& files, const std::string& path, bool keepTime) {
    if (!files.FileExists(path)) return 0;
    long error = 0;
    const std::unique_ptr<platform::FileHandle> file = files.OpenForUpdate(path, error);
    if (!file) return 0;
    const std::optional<std::uint32_t> stamp = file->GetDosTime();
    if (!stamp) return 0;
    // The mark is the time of day 00:00:00 with the date kept; failing to set it is not an error.
    if (!keepTime) file->SetDosTime(DosClearTimeOfDay(*stamp));
    return DosTimeOfDay(*stamp);
}

FileMark ReadFileMark(platform::FileSystem& files, const std::string& path) {
    // A name with wildcards cannot be a file's own; it is listed by no pattern.
    if (path.find_first_of("*?") == std::string::npos) {
        for (const platform::FindEntry& entry : files.Find(path)) {
            if (entry.IsFolder()) continue;
            // A packed DOS date is never 0: 0 is a time that could not be read.
            if (entry.dosTime == 0) return FileMark::Changed;
            return DosTimeOfDay(entry.dosTime) == 0 ? FileMark::Unchanged : FileMark::Changed;
        }
    }
    return files.FileExists(path) ? FileMark::Changed : FileMark::Missing;
}

std::string TargetDirFor(const SetupSession& session, const std::string& defaultDir, const std::string& fileName,
                         bool win64) {
    if (!session.State.PackageMode) return defaultDir;
    const std::string extension = LowerAscii(ExtractFileExt(fileName));
    const std::string& dpl = win64 ? session.DplOutput64Dir : session.DplOutputDir;
    const std::string& dcp = win64 ? session.DcpOutput64Dir : session.DcpOutputDir;
    if (extension == ".bpl" || extension == ".dpl") {
        if (!dpl.empty()) return dpl;
    } else if (extension == ".dcp" || extension == ".bpi" || extension == ".lib" || (win64 && extension == ".a")) {
        if (!dcp.empty()) return dcp;
    }
    return defaultDir;
}

namespace {

// depth 0 is the group's own folder; win64 marks the package folder's Win64 tree.
bool CopyTree(SetupSession& session, const std::string& source, const std::string& target, int depth, bool win64);

}  // namespace

bool CopyFiles(SetupSession& session, const std::string& source, const std::string& target) {
    return CopyTree(session, source, target, 0, false);
}

namespace {

bool CopyTree(SetupSession& session, const std::string& source, const std::string& target, int depth, bool win64) {
    if (UpperAscii(source) == UpperAscii(target)) return true;
    platform::FileSystem& files = session.Platform.files;
    const std::string from = AddBackslash(source);
    const std::string to = AddBackslash(target);

    bool result = true;
    for (const platform::FindEntry& entry : files.Find(from + "*.*")) {
        if (!result) break;
        // "." and ".." and everything hidden the Unix way (version-control folders).
        if (entry.name.empty() || entry.name.front() == '.') continue;
        if (entry.IsFolder()) {
            // A folder that is there already is not this installation's to remove.
            if (!files.FolderExists(to + entry.name)) {
                // Not made when it could not be recorded: nothing would remove it.
                if (!session.Log.Log(LogEntry::Dir, to + entry.name)) {
                    result = false;
                    continue;
                }
                files.CreateFolder(to + entry.name);
            }
            // Win64 binaries of the package folder have their own output folders:
            // a Win64 package of its Win32 twin's name must not overwrite it.
            const bool win64Tree = win64 || (depth == 0 && session.State.PackageMode &&
                                             SameTextAscii(entry.name, kWin64PackageFolder));
            result = CopyTree(session, from + entry.name, to + entry.name, depth + 1, win64Tree);
            continue;
        }
        const std::string destination = AddBackslash(TargetDirFor(session, target, entry.name, win64)) + entry.name;
        // Logged before the copy, so that a failed or interrupted copy is removed too.
        if (!session.Log.Log(LogEntry::File, destination)) {
            result = false;  // not copied: nothing would remove it
            continue;
        }
        result = files.CopyFile(from + entry.name, destination, true) == platform::kErrorSuccess;
        if (!result) break;
        // The copy is writable; hidden, system and archive stay as the source has them.
        std::uint32_t attributes = entry.attributes & ~(platform::kAttrReadOnly | platform::kAttrDirectory);
        if (attributes == 0) attributes = platform::kAttrNormal;
        if (!CopyHasAttributes(entry.attributes)) files.SetAttributes(destination, attributes);
        FileTimeOfDay(files, destination, false);
    }
    return result;
}

}  // namespace

}  // namespace orvik
