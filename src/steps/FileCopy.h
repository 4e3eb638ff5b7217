// Copying a group's folder tree into its target folder: every folder and file
// is logged before it is made, package binaries go to the IDE's package output
// folders, and every copy is marked with the time of day 00:00:00 so that the
// removal can later tell the files the user changed.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/FileSystem.h"
#include "steps/Progress.h"
#include "steps/SetupSession.h"

namespace orvik {

// On for the Packages group and a PACKAGE line: package binaries go to the
// IDE's package output folders (TargetDirFor).
enum class PackageMode { Off, On };

// What a copy did: whether every file it met was copied, and their bytes.
struct CopyResult {
    bool copied = true;
    std::uint64_t bytes = 0;
    explicit operator bool() const { return copied; }
};

// Copies the tree below Source into Target (which must exist). Copied when
// every file met was copied, or there was nothing to copy; not as soon as one
// copy failed: that file is logged, nothing after it is copied or logged.
// Each copied file is counted on the session's progress meter.
CopyResult CopyFiles(SetupSession& session, const std::string& source, const std::string& target,
                     PackageMode mode = PackageMode::Off);

// What a copy will bring: files and bytes in all, and the bytes each volume
// receives (CopyNeeds of the install plan).
struct CopyPlan {
    struct VolumeNeed {
        std::string root;  // "C:\" or "\\server\share\" as first met; empty for a path of neither form
        std::uint64_t bytes = 0;
        std::vector<std::uint64_t> fileSizes;  // of each file it receives

        // What the files take on a volume of this cluster size: each file
        // rounded up to whole clusters, and kSpaceMargin for what the run
        // writes beside them (copies of changed files, safe saves).
        std::uint64_t SpaceNeeded(std::uint64_t clusterBytes) const;
    };
    static constexpr std::uint64_t kSpaceMargin = std::uint64_t{1024} * 1024;
    ProgressCounts total;
    std::vector<VolumeNeed> volumes;  // in the order first met

    void Add(const std::string& destination, std::uint64_t bytes);
};

// One step of a copy: the folder made below the target unless it is there
// (logged first as a Dir entry; false when that could not be logged, and the
// folder is not made).
bool MakeCopiedFolder(SetupSession& session, const std::string& folder);
// One file copied from Source to Destination as listed (Found: its
// attributes, size and time): logged first as a File entry with the stamp
// the copy gives it, after PackageFolder (when not empty) is recorded as a
// target. Empty when copied; else what failed, for people ("C:\\Orvik\\A.dcu:
// Access is denied.").
std::string CopyListedFile(SetupSession& session, const platform::FindEntry& found, const std::string& source,
                           const std::string& destination, const std::string& packageFolder);

// Win64 package binaries ship in this subfolder of the distribution's package
// folder; those of C++Builder's Modern 64-bit platform (12 and later) in Win64x.
inline constexpr const char* kWin64PackageFolder = "Win64";
inline constexpr const char* kWin64xPackageFolder = "Win64x";

// The platform a package binary is built for, by the folder it ships in.
enum class PackageBuild { Win32, Win64, Win64x };

// The IDE's package output folders, expanded; empty when unknown.
struct PackageFolders {
    std::string Dpl, Dcp;        // Win32
    std::string Dpl64, Dcp64;    // Win64 (version 9 on)
    std::string Dpl64x, Dcp64x;  // Win64x (C++Builder 12 on, where the IDE keeps them)
};
PackageFolders PackageFoldersOf(const SetupSession& session);

// The folder a package build's file of this name goes to: .bpl/.dpl files to
// the build's Dpl folder, .dcp/.bpi/.lib files (and .a for a 64-bit build) to
// its Dcp folder, when known; anything else to DefaultDir.
std::string PackageTargetDir(const PackageFolders& folders, const std::string& defaultDir, const std::string& fileName,
                             PackageBuild build);
// The IDE's package folder that a file copied to Destination lands in (its
// own folder, as Destination spells it), which is recorded as a target before
// the file; empty when it lands in none of them.
std::string PackageFolderOf(const PackageFolders& folders, const std::string& destination);

// The folder a file of this name goes to: in package mode, .bpl/.dpl files go
// to DplOutputDir and .dcp/.bpi/.lib files to DcpOutputDir (when known).
// For a Win64 or Win64x package binary that platform's folders count instead,
// and .a files (the 64-bit C++ import libraries) go with the .dcp files.
std::string TargetDirFor(const SetupSession& session, PackageMode mode, const std::string& defaultDir,
                         const std::string& fileName, PackageBuild build = PackageBuild::Win32);

// The time-of-day half of the file's last-write time (local DOS time, 2-second
// resolution) as it was on entry; 0 when the file is missing or cannot be
// opened. With keepTime false the time of day is set to 00:00:00 as well.
std::uint16_t FileTimeOfDay(platform::FileSystem& files, const std::string& path, bool keepTime);

// What an installed file's last-write time says about it, read from its
// directory entry (no handle is opened, so a file held open elsewhere or
// read-only reads as well as any other): Unchanged while the time of day is the
// 00:00:00 the copy gave it; Changed for any other time, and for a file whose
// time cannot be read.
enum class FileMark { Missing, Unchanged, Changed };
FileMark ReadFileMark(platform::FileSystem& files, const std::string& path);

}  // namespace orvik
