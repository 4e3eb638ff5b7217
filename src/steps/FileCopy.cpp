#include "steps/FileCopy.h"

#include <optional>

#include "common/DosTime.h"
#include "common/Text.h"
#include "steps/FileOwnership.h"
#include "steps/InstallLog.h"
#include "steps/InstallPlan.h"
#include "steps/SharedRecords.h"

namespace orvik {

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

PackageFolders PackageFoldersOf(const SetupSession& session) {
    return {session.DplOutputDir,   session.DcpOutputDir,    session.DplOutput64Dir,
            session.DcpOutput64Dir, session.DplOutput64xDir, session.DcpOutput64xDir};
}

std::string PackageTargetDir(const PackageFolders& folders, const std::string& defaultDir, const std::string& fileName,
                             PackageBuild build) {
    const std::string extension = LowerAscii(ExtractFileExt(fileName));
    const bool win64 = build != PackageBuild::Win32;
    const std::string& dpl = build == PackageBuild::Win64x ? folders.Dpl64x : win64 ? folders.Dpl64 : folders.Dpl;
    const std::string& dcp = build == PackageBuild::Win64x ? folders.Dcp64x : win64 ? folders.Dcp64 : folders.Dcp;
    if (extension == ".bpl" || extension == ".dpl") {
        if (!dpl.empty()) return dpl;
    } else if (extension == ".dcp" || extension == ".bpi" || extension == ".lib" || (win64 && extension == ".a")) {
        if (!dcp.empty()) return dcp;
    }
    return defaultDir;
}

std::string PackageFolderOf(const PackageFolders& folders, const std::string& destination) {
    // A package binary goes to one of the IDE's package folders, outside the
    // group's target: the removal may not know the IDE's folders by then (its
    // settings changed, or could not be read), so the folder is recorded too.
    std::string folder = RemoveBackslash(ExtractFilePath(destination));
    for (const std::string* output :
         {&folders.Dpl, &folders.Dcp, &folders.Dpl64, &folders.Dcp64, &folders.Dpl64x, &folders.Dcp64x})
        if (!output->empty() && SameTextAscii(RemoveBackslash(*output), folder)) return folder;
    return {};
}

std::string TargetDirFor(const SetupSession& session, PackageMode mode, const std::string& defaultDir,
                         const std::string& fileName, PackageBuild build) {
    if (mode != PackageMode::On) return defaultDir;
    return PackageTargetDir(PackageFoldersOf(session), defaultDir, fileName, build);
}

bool MakeCopiedFolder(SetupSession& session, const std::string& folder) {
    platform::FileSystem& files = session.Platform.files;
    // A folder that is there already is not this installation's to remove
    // (unless another installation of the program made it: the last of them
    // removes it); one that could not be recorded is not made: nothing would
    // remove it.
    if (files.FolderExists(folder))
        return !SharedMadeFolder(session, folder) || session.Log.LogItem(LogEntry::Dir, folder);
    if (!session.Log.LogItem(LogEntry::Dir, folder)) return false;
    files.CreateFolder(folder);
    return true;
}

std::string CopyListedFile(SetupSession& session, const platform::FindEntry& found, const std::string& source,
                           const std::string& destination, const std::string& packageFolder) {
    // Marked in the same pass: the source's date at 00:00:00. A source whose
    // time could not be read (a DOS time is never 0) keeps its own.
    std::optional<std::uint32_t> mark;
    if (found.dosTime != 0) mark = DosClearTimeOfDay(found.dosTime);
    // Logged before the copy, so that a failed or interrupted copy is removed
    // too; not copied when it could not be logged: nothing would remove it.
    // The size and time the copy gives it go with the entry: they are what
    // shows the removal that the file there is still this copy.
    const std::string stamp = mark ? StampText({found.size, *mark}) : std::string();
    std::string unrecorded = destination + ": its record could not be written to the install log.";
    if (!packageFolder.empty() && !session.Log.LogTarget(packageFolder)) return unrecorded;
    if (!session.Log.LogItem(LogEntry::File, destination, stamp)) return unrecorded;
    // The copy is writable; hidden, system and archive stay as the source has them.
    std::uint32_t attributes = found.attributes & ~(platform::kAttrReadOnly | platform::kAttrDirectory);
    if (attributes == 0) attributes = platform::kAttrNormal;
    // Another installation's copy of the file is the one both share: replaced,
    // not kept aside for a removal to put back.
    platform::FileSystem& files = session.Platform.files;
    if (SharedFile(session, destination) && files.FileExists(destination)) files.DeleteFile(destination);
    const auto copied = [&](std::uint64_t bytes) { session.BytesDone(bytes); };
    if (const long rc = files.CopyFileAs(source, destination, attributes, mark, copied);
        rc != platform::kErrorSuccess) {
        const std::string reason = session.Platform.shell.ErrorText(rc);
        return destination + ": " + (reason.empty() ? "error " + std::to_string(rc) + "." : reason);
    }
    session.FileDone(0);  // its bytes were counted as they went
    return {};
}

CopyResult CopyFiles(SetupSession& session, const std::string& source, const std::string& target, PackageMode mode) {
    CopyResult result;
    result.copied = RecordSharedFolders(session, target);
    if (!result.copied) return result;
    const SourceTree tree = ListSourceTree(session.Platform.files, source, target);
    const PackageFolders folders = PackageFoldersOf(session);
    for (const WorkItem& item : CopyItems(tree, source, target, mode == PackageMode::On ? &folders : nullptr)) {
        result.copied = item.Kind == WorkKind::Folder ? MakeCopiedFolder(session, item.Path)
                        : item.Kind == WorkKind::FileCopy
                            ? CopyListedFile(session, item.Found, item.Source, item.Path, item.Key).empty()
                            : false;
        if (!result.copied) break;
        if (item.Kind == WorkKind::FileCopy) result.bytes += item.Found.size;
    }
    return result;
}

void CopyPlan::Add(const std::string& destination, std::uint64_t bytes) {
    ++total.files;
    total.bytes += bytes;
    const std::string volume = VolumeRoot(destination);
    for (VolumeNeed& need : volumes) {
        if (SameTextAscii(need.root, volume)) {
            need.bytes += bytes;
            need.fileSizes.push_back(bytes);
            return;
        }
    }
    volumes.push_back({volume, bytes, {bytes}});
}

std::uint64_t CopyPlan::VolumeNeed::SpaceNeeded(std::uint64_t clusterBytes) const {
    const std::uint64_t cluster = clusterBytes == 0 ? 1 : clusterBytes;
    std::uint64_t space = kSpaceMargin;
    for (const std::uint64_t size : fileSizes) space += (size + cluster - 1) / cluster * cluster;
    return space;
}

}  // namespace orvik
