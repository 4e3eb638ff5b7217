#include "steps/FileCopy.h"

#include <optional>

#include "common/DosTime.h"
#include "common/Text.h"
#include "steps/FileOwnership.h"
#include "steps/InstallLog.h"
#include "steps/SameFolder.h"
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

std::string TargetDirFor(const SetupSession& session, const std::string& defaultDir, const std::string& fileName,
                         PackageBuild build) {
    if (!session.State.PackageMode) return defaultDir;
    const std::string extension = LowerAscii(ExtractFileExt(fileName));
    const bool win64 = build != PackageBuild::Win32;
    const std::string& dpl = build == PackageBuild::Win64x ? session.DplOutput64xDir
                             : win64                       ? session.DplOutput64Dir
                                                           : session.DplOutputDir;
    const std::string& dcp = build == PackageBuild::Win64x ? session.DcpOutput64xDir
                             : win64                       ? session.DcpOutput64Dir
                                                           : session.DcpOutputDir;
    if (extension == ".bpl" || extension == ".dpl") {
        if (!dpl.empty()) return dpl;
    } else if (extension == ".dcp" || extension == ".bpi" || extension == ".lib" || (win64 && extension == ".a")) {
        if (!dcp.empty()) return dcp;
    }
    return defaultDir;
}

namespace {

// The copy walks the tree only when source and target are apart; otherwise
// this is its result, without a walk.
std::optional<bool> WithoutWalk(platform::FileSystem& files, const std::string& source, const std::string& target) {
    const std::string from = FolderKey(files, source);
    const std::string to = FolderKey(files, target);
    if (from == to) return true;  // the files are where they belong already
    // A tree copied into itself would copy what it has just made until the path
    // limit; one copied into a folder that holds it would mix with its own source.
    if (KeyWithin(to, from) || KeyWithin(from, to)) return false;
    return std::nullopt;
}

// The walk the copy and its plan share, so that the plan counts exactly the
// files the copy will copy, where it will put them. depth 0 is the group's own
// folder; build marks the package folder's Win64 and Win64x trees. OnFolder(target folder)
// comes before the folder's walk and says whether to walk it; OnFile(entry,
// source file, destination) says whether to go on.
template <class OnFolder, class OnFile>
bool WalkTree(SetupSession& session, const std::string& source, const std::string& target, int depth,
              PackageBuild build, OnFolder& onFolder, OnFile& onFile) {
    const std::string from = AddBackslash(source);
    const std::string to = AddBackslash(target);

    bool result = true;
    for (const platform::FindEntry& entry : session.Platform.files.Find(from + "*.*")) {
        if (!result) break;
        // "." and ".." and everything hidden the Unix way (version-control folders).
        if (entry.name.empty() || entry.name.front() == '.') continue;
        if (entry.IsFolder()) {
            if (!onFolder(to + entry.name)) {
                result = false;
                continue;
            }
            // Win64 and Win64x binaries of the package folder have their own output
            // folders: a package of its Win32 twin's name must not overwrite it.
            PackageBuild tree = build;
            if (depth == 0 && session.State.PackageMode) {
                if (SameTextAscii(entry.name, kWin64PackageFolder)) tree = PackageBuild::Win64;
                if (SameTextAscii(entry.name, kWin64xPackageFolder)) tree = PackageBuild::Win64x;
            }
            result = WalkTree(session, from + entry.name, to + entry.name, depth + 1, tree, onFolder, onFile);
            continue;
        }
        const std::string destination = AddBackslash(TargetDirFor(session, target, entry.name, build)) + entry.name;
        result = onFile(entry, from + entry.name, destination);
    }
    return result;
}

// A package binary goes to one of the IDE's package folders, outside the
// group's target: that folder is recorded as a target too, before the file,
// for the removal, which may not know the IDE's folders (the IDE's settings
// changed, or could not be read then). False when that record was given up.
bool LogPackageFolder(SetupSession& session, const std::string& destination) {
    if (!session.State.PackageMode) return true;
    const std::string folder = RemoveBackslash(ExtractFilePath(destination));
    for (const std::string* output : {&session.DplOutputDir, &session.DcpOutputDir, &session.DplOutput64Dir,
                                      &session.DcpOutput64Dir, &session.DplOutput64xDir, &session.DcpOutput64xDir})
        if (!output->empty() && SameTextAscii(RemoveBackslash(*output), folder)) return session.Log.LogTarget(folder);
    return true;
}

// The target and the folders above it that are there and that another
// installation of the program made: this one records them too, outermost
// first, so that the last removal of the two takes them. False when a record
// was given up.
bool RecordSharedFolders(SetupSession& session, const std::string& target) {
    const SharedRecords& shared = SharedWith(session);
    if (shared.Empty()) return true;
    platform::FileSystem& files = session.Platform.files;
    std::vector<std::string> made;
    for (std::string folder = RemoveBackslash(target); folder.size() >= 3;) {
        if (IsAbsolutePath(folder) && shared.MadeFolder(FolderKey(files, folder)) && files.FolderExists(folder))
            made.push_back(folder);
        const std::string parent = RemoveBackslash(ExtractFilePath(folder));
        if (parent.size() >= folder.size()) break;
        folder = parent;
    }
    for (auto it = made.rbegin(); it != made.rend(); ++it)
        if (!session.Log.LogItem(LogEntry::Dir, *it)) return false;
    return true;
}

}  // namespace

bool CopyFiles(SetupSession& session, const std::string& source, const std::string& target) {
    platform::FileSystem& files = session.Platform.files;
    if (!RecordSharedFolders(session, target)) return false;
    const SharedRecords& shared = SharedWith(session);
    const auto sharedFile = [&](const std::string& path, bool folder) {
        if (shared.Empty() || !IsAbsolutePath(path)) return false;
        const std::string key = FolderKey(files, path);
        return folder ? shared.MadeFolder(key).has_value() : shared.File(key).has_value();
    };
    auto onFolder = [&](const std::string& folder) {
        // A folder that is there already is not this installation's to remove
        // (unless another installation of the program made it: the last of
        // them removes it); one that could not be recorded is not made:
        // nothing would remove it.
        if (files.FolderExists(folder)) return !sharedFile(folder, true) || session.Log.LogItem(LogEntry::Dir, folder);
        if (!session.Log.LogItem(LogEntry::Dir, folder)) return false;
        files.CreateFolder(folder);
        return true;
    };
    auto onFile = [&](const platform::FindEntry& entry, const std::string& from, const std::string& destination) {
        // Marked in the same pass: the source's date at 00:00:00. A source whose
        // time could not be read (a DOS time is never 0) keeps its own.
        std::optional<std::uint32_t> mark;
        if (entry.dosTime != 0) mark = DosClearTimeOfDay(entry.dosTime);
        // Logged before the copy, so that a failed or interrupted copy is removed
        // too; not copied when it could not be logged: nothing would remove it.
        // The size and time the copy gives it go with the entry: they are what
        // shows the removal that the file there is still this copy.
        const std::string stamp = mark ? StampText({entry.size, *mark}) : std::string();
        if (!LogPackageFolder(session, destination) || !session.Log.LogItem(LogEntry::File, destination, stamp))
            return false;
        // The copy is writable; hidden, system and archive stay as the source has them.
        std::uint32_t attributes = entry.attributes & ~(platform::kAttrReadOnly | platform::kAttrDirectory);
        // Another installation's copy of the file is the one both share: replaced,
        // not kept aside for a removal to put back.
        if (sharedFile(destination, false) && files.FileExists(destination)) files.DeleteFile(destination);
        if (attributes == 0) attributes = platform::kAttrNormal;
        const auto copied = [&](std::uint64_t bytes) { session.BytesDone(bytes); };
        if (files.CopyFileAs(from, destination, attributes, mark, copied) != platform::kErrorSuccess) return false;
        session.State.CopiedBytes += entry.size;
        session.FileDone(0);  // its bytes were counted as they went
        return true;
    };
    if (const std::optional<bool> result = WithoutWalk(files, source, target)) return *result;
    return WalkTree(session, source, target, 0, PackageBuild::Win32, onFolder, onFile);
}

void PlanCopy(SetupSession& session, const std::string& source, const std::string& target, CopyPlan& plan) {
    auto onFolder = [](const std::string&) { return true; };
    auto onFile = [&](const platform::FindEntry& entry, const std::string&, const std::string& destination) {
        plan.Add(destination, entry.size);
        return true;
    };
    if (WithoutWalk(session.Platform.files, source, target)) return;
    WalkTree(session, source, target, 0, PackageBuild::Win32, onFolder, onFile);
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
