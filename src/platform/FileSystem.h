// File system access as the installer uses it. Paths are 8-bit texts in the
// system code page. Calls never throw; failures come back as false, empty
// results or Win32 error codes.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/ErrorCodes.h"

namespace orvik::platform {

// File attributes (values as in winnt.h).
enum : std::uint32_t {
    kAttrReadOnly = 0x01,
    kAttrHidden = 0x02,
    kAttrSystem = 0x04,
    kAttrDirectory = 0x10,
    kAttrArchive = 0x20,
    kAttrNormal = 0x80,
    kInvalidAttributes = 0xFFFFFFFFu,
};

// One entry of a folder listing (FindFirstFile / FindNextFile).
struct FindEntry {
    std::string name;
    std::uint32_t attributes = 0;
    std::uint64_t size = 0;
    std::uint32_t dosTime = 0;  // last write, local time, packed DOS date (high) and time (low)
    bool IsFolder() const { return (attributes & kAttrDirectory) != 0; }
};

// An open file handle for reading and updating its last-write time.
class FileHandle {
public:
    virtual ~FileHandle() = default;
    virtual std::optional<std::uint32_t> GetDosTime() = 0;
    virtual bool SetDosTime(std::uint32_t dosTime) = 0;
};

class FileSystem {
public:
    virtual ~FileSystem() = default;

    // Every entry matching Pattern (a folder plus a mask with * and ?), files and
    // folders of every attribute, "." and ".." included as the system lists them.
    // Entries holds what was listed. kErrorSuccess when that is the whole listing:
    // nothing matching, or no such folder, is an empty listing, not a failure;
    // any other error (a folder that cannot be read, a listing broken off) means
    // the folder may hold more than Entries.
    virtual long List(const std::string& pattern, std::vector<FindEntry>& entries) = 0;
    // List where a folder that cannot be read may look empty: for what can do
    // without some of the entries.
    std::vector<FindEntry> Find(const std::string& pattern) {
        std::vector<FindEntry> entries;
        List(pattern, entries);
        return entries;
    }

    virtual bool FileExists(const std::string& path) = 0;
    virtual bool FolderExists(const std::string& path) = 0;
    virtual std::uint32_t GetAttributes(const std::string& path) = 0;  // kInvalidAttributes on failure
    virtual bool SetAttributes(const std::string& path, std::uint32_t attributes) = 0;
    // The path of an existing file or folder with each short (8.3) name in it
    // replaced by its long name (as Windows gives it); empty when it does not exist.
    virtual std::string LongPathName(const std::string& path) = 0;

    // CopyFile: copies data, attributes and last-write time; overwrite replaces an
    // existing file (fails on a read-only target, as Windows does).
    virtual long CopyFile(const std::string& from, const std::string& to, bool overwrite) = 0;
    // CopyFile with overwrite, in one pass that also gives the copy these
    // attributes (kAttrNormal for none) and, when dosTime is given, that
    // last-write time (packed local DOS time) in place of the source's: an
    // installation of thousands of files must not open each copy a second time.
    // Failing to set the time is not a failure of the copy: the data is there.
    // Copied, when given, hears of each part of the data as it is written (its
    // bytes), so that a window stays alive through a file of a gigabyte.
    using CopiedBytes = std::function<void(std::uint64_t bytes)>;
    virtual long CopyFileAs(const std::string& from, const std::string& to, std::uint32_t attributes,
                            std::optional<std::uint32_t> dosTime, const CopiedBytes& copied) = 0;
    // CopyFileAs to Temporary, then, the copy whole with its attributes and
    // time, a move of it to To that never replaces what is there (as MoveFile:
    // kErrorAlreadyExists). A kill at any moment leaves at To nothing or the
    // whole copy; when the move fails the copy stays under Temporary. Two
    // calls here; a file system that can rename the open copy makes it one.
    virtual long CopyFileIntoPlace(const std::string& from, const std::string& temporary, const std::string& to,
                                   std::uint32_t attributes, std::optional<std::uint32_t> dosTime,
                                   const CopiedBytes& copied) {
        const long rc = CopyFileAs(from, temporary, attributes, dosTime, copied);
        return rc == kErrorSuccess ? MoveFile(temporary, to) : rc;
    }
    virtual long DeleteFile(const std::string& path) = 0;
    // MoveFileEx with replace: the atomic last step of a safe save.
    virtual long ReplaceFile(const std::string& from, const std::string& to) = 0;
    // MoveFileEx without replace: a rename on the volume that refuses an
    // existing target (kErrorAlreadyExists), so that nothing there can be lost.
    virtual long MoveFile(const std::string& from, const std::string& to) = 0;

    virtual long CreateFolder(const std::string& path) = 0;  // one level
    virtual long RemoveFolder(const std::string& path) = 0;  // must be empty

    // Opens an existing file for reading and writing; null with error set on failure.
    virtual std::unique_ptr<FileHandle> OpenForUpdate(const std::string& path, long& error) = 0;

    // Whole-file reads and writes of bytes; text lines are the core's concern.
    virtual long ReadFile(const std::string& path, std::string& bytes) = 0;
    virtual long WriteFile(const std::string& path, const std::string& bytes) = 0;  // creates or truncates

    // The bytes this user may still write on the volume that holds Path (a
    // folder or a drive root; the free-to-caller figure, which quotas lower).
    // Empty when the volume cannot be asked.
    virtual std::optional<std::uint64_t> FreeBytes(const std::string& path) = 0;
    // The allocation unit of the volume whose root is Root ("C:\", or a share's
    // "\\server\share\"): bytes per sector times sectors per cluster, what a
    // file of one byte takes. Empty when the volume cannot be asked.
    virtual std::optional<std::uint64_t> ClusterBytes(const std::string& root) = 0;
};

}  // namespace orvik::platform
