#include "steps/FileOwnership.h"

#include <algorithm>
#include <cstdio>

#include "common/StringList.h"
#include "common/Text.h"
#include "ide/LibraryInstall.h"
#include "steps/FileCopy.h"
#include "steps/SameFolder.h"

namespace orvik {

std::string StampText(const FileStamp& stamp) {
    char time[9];
    std::snprintf(time, sizeof time, "%08X", static_cast<unsigned>(stamp.DosTime));
    return std::to_string(stamp.Size) + " " + time;
}

std::optional<FileStamp> ParseStamp(const std::string& text) {
    const size_t blank = text.find(' ');
    if (blank == std::string::npos || blank == 0 || blank > 20 || text.size() != blank + 9) return std::nullopt;
    FileStamp stamp;
    for (size_t i = 0; i < blank; ++i) {
        if (text[i] < '0' || text[i] > '9') return std::nullopt;
        stamp.Size = stamp.Size * 10 + static_cast<std::uint64_t>(text[i] - '0');
    }
    for (size_t i = blank + 1; i < text.size(); ++i) {
        const char c = text[i];
        int digit = 0;
        if (c >= '0' && c <= '9')
            digit = c - '0';
        else if (c >= 'A' && c <= 'F')
            digit = c - 'A' + 10;
        else
            return std::nullopt;
        stamp.DosTime = (stamp.DosTime << 4) | static_cast<std::uint32_t>(digit);
    }
    return stamp;
}

InstallationFolders::InstallationFolders(SetupSession& session, const LogContents& log)
    : files_(session.Platform.files) {
    const TComponentInstall& ide = session.Install;
    if (const std::optional<std::string> targets = log.Text(kTargetsValue)) {
        for (const std::string& folder : SplitTargets(*targets)) Add(folder);
    } else {
        // Written before the targets were recorded: the folders it made, and
        // the group folders the user chose last.
        for (const LoggedEntry* entry : log.Of(LogEntry::Dir)) Add(entry->Value);
        const RememberedChoices choices = session.Log.ReadChoices(RememberedChoices{});
        for (const GroupChoice& group : choices.groups)
            if (!Trim(group.path).empty()) Add(ide.ExpandPath(group.path));
    }
    // Where the copy puts package binaries whatever the group's folder, and the
    // IDE's own folders for packages, headers and help.
    for (const std::string* folder : {&session.DplOutputDir, &session.DcpOutputDir, &session.DplOutput64Dir,
                                      &session.DcpOutput64Dir, &session.DplOutput64xDir, &session.DcpOutput64xDir})
        Add(*folder);
    Add(ide.ExpandPath(ide.DplOutput32));
    Add(ide.ExpandPath(ide.DplOutput64));
    if (!ide.RootDir.empty()) {
        for (const char* sub : {"bin", "include", "Help"}) Add(AddBackslash(ide.RootDir) + sub);
    }
}

void InstallationFolders::Add(const std::string& folder) {
    // Only full paths: a relative one would be resolved against whatever the
    // current folder is. A drive's root is no installation's folder.
    const std::string trimmed = Trim(folder);
    if (!IsAbsolutePath(trimmed)) return;
    const std::string key = FolderKey(files_, trimmed);
    if (key.empty() || SameTextAscii(AddBackslash(key), VolumeRoot(trimmed))) return;
    if (std::find(keys_.begin(), keys_.end(), key) == keys_.end()) keys_.push_back(key);
}

bool InstallationFolders::Hold(const std::string& pathKey) const {
    return std::any_of(keys_.begin(), keys_.end(),
                       [&](const std::string& folder) { return pathKey != folder && KeyWithin(pathKey, folder); });
}

FileVerdict JudgeRecordedFile(platform::FileSystem& files, const InstallationFolders& folders, const std::string& path,
                              const std::string& pathKey, const std::optional<FileStamp>& stamp) {
    // A name with wildcards is no file's own; a relative one is never resolved.
    if (!IsAbsolutePath(path) || path.find_first_of("*?") != std::string::npos) return FileVerdict::NotOurs;
    if (!folders.Hold(pathKey)) return FileVerdict::NotOurs;
    if (!stamp) {
        // A log written before stamps were recorded: the copy's time-of-day mark decides.
        switch (ReadFileMark(files, path)) {
            case FileMark::Missing: return FileVerdict::Missing;
            case FileMark::Unchanged: return FileVerdict::Unchanged;
            case FileMark::Changed: return FileVerdict::Changed;
        }
    }
    for (const platform::FindEntry& entry : files.Find(path)) {
        if (entry.IsFolder()) return FileVerdict::NotOurs;
        return entry.size == stamp->Size && entry.dosTime == stamp->DosTime ? FileVerdict::Unchanged
                                                                            : FileVerdict::Changed;
    }
    return files.FileExists(path) ? FileVerdict::Changed : FileVerdict::Missing;
}

std::string NotInstalledBySetupText(const std::string& path) { return "not installed by Setup: " + path; }

}  // namespace orvik
