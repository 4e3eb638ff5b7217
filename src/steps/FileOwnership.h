// Whether a file the install log names is one this installation wrote. The log
// lives in HKEY_CURRENT_USER, where any process of the user can write, and the
// removal runs with the rights Setup asked for: it removes a recorded file only
// when it can show the file is its own. That is: a full path, below a folder
// the installation recorded as a target of one of its groups (or one of the
// IDE's folders for packages, headers and help, where the copy puts some
// files), and, where the log recorded them, with the size and last-write time
// the copy gave it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/FileSystem.h"
#include "steps/InstallLog.h"
#include "steps/SetupSession.h"

namespace orvik {

// The size and last-write time (packed DOS time) an installed file was given.
struct FileStamp {
    std::uint64_t Size = 0;
    std::uint32_t DosTime = 0;
    bool operator==(const FileStamp&) const = default;
};

// The stamp as a File<n> entry carries it, after the path's terminating zero
// ("<size> <time in 8 hex digits>"), and back; nothing for any other text.
std::string StampText(const FileStamp& stamp);
std::optional<FileStamp> ParseStamp(const std::string& text);

enum class FileVerdict {
    NotOurs,    // not a full path, or not below any folder of the installation: left alone
    Missing,    // nothing there
    Unchanged,  // as the copy left it: removed for good
    Changed,    // the installation's, changed since: to the recycle bin
};

// The folders below which the recorded files of one log may lie, as folder keys
// (SameFolder.h): the recorded targets, or, in a log without them, its Dir
// entries and the remembered group folders; and the IDE's package, header and
// help folders.
class InstallationFolders {
public:
    InstallationFolders(SetupSession& session, const LogContents& log);
    // Whether the key (FolderKey form) lies below one of the folders.
    bool Hold(const std::string& pathKey) const;

private:
    void Add(const std::string& folder);
    platform::FileSystem& files_;
    std::vector<std::string> keys_;
};

// What the removal may do with a recorded file; pathKey is FolderKey(path).
FileVerdict JudgeRecordedFile(platform::FileSystem& files, const InstallationFolders& folders, const std::string& path,
                              const std::string& pathKey, const std::optional<FileStamp>& stamp);

// The run log's line for a recorded file left alone.
std::string NotInstalledBySetupText(const std::string& path);

}  // namespace orvik
