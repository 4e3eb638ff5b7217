// Bad files for real: a read-only target file and a source file held open
// without sharing, through the copy and the removal with the Win32 platform.
// The outcomes are the ones the in-memory platform gives for the same trees.
#include "platform/win32/Win32Api.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "common/StringList.h"
#include "common/Text.h"
#include "ide/LibraryInstall.h"
#include "platform/win32/Handles.h"
#include "platform/win32/Win32Platform.h"
#include "settings/EasyRegistry.h"
#include "steps/FileCopy.h"
#include "steps/InstallLog.h"
#include "steps/Removal.h"
#include "win/Sandbox.h"
#include "win/StepsSession.h"

namespace orvik {
namespace {

namespace pw = platform::win32;
using Strings = std::vector<std::string>;

class Win32BadFiles : public ::testing::Test, protected wintest::StepsSession {
protected:
    Win32BadFiles() : scratch("OrvikBadFiles") {}

    void SetUp() override {
        ASSERT_TRUE(sandbox.Ready());
        source = scratch.Path() + "\\Dist\\Units";
        target = scratch.Path() + "\\Orvik\\Units";
        for (const std::string& folder : {scratch.Path() + "\\Dist", source, scratch.Path() + "\\Orvik", target})
            ASSERT_TRUE(::CreateDirectoryA(folder.c_str(), nullptr)) << folder;
        OpenSession("Delphi", 15, "Delphi XE7", "Orvik for Delphi XE7", scratch.Path() + "\\Dist\\");
        session->SourceDir = session->SetupDir;
        log->ResetCounters();
    }

    void Write(const std::string& path, const std::string& bytes) {
        ASSERT_TRUE(::CreateDirectoryA(ExtractFilePath(path).c_str(), nullptr) ||
                    ::GetLastError() == ERROR_ALREADY_EXISTS);
        ASSERT_TRUE(wintest::WriteBytes(path, bytes)) << path;
    }
    static std::string Content(const std::string& path) {
        pw::UniqueFile file(
            ::CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr));
        if (!file) return "<missing>";
        char buffer[256];
        DWORD read = 0;
        return ::ReadFile(file.Get(), buffer, sizeof buffer, &read, nullptr) ? std::string(buffer, read)
                                                                             : "<unreadable>";
    }
    static bool Exists(const std::string& path) {
        return ::GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES;
    }
    Strings LoggedFiles() {
        Strings files;
        for (int i = 1; i <= state.FileCount; ++i) files.push_back(log->ReadLogText("File" + std::to_string(i)));
        return files;
    }
    // The copy's outcome depends on the order the folder is listed in: the tests
    // below need the order Windows gives on NTFS (by name, letter case ignored).
    Strings Listed(const std::string& folder) {
        Strings names;
        for (const platform::FindEntry& entry : platform.Get().files.Find(folder + "\\*.*"))
            if (entry.name != "." && entry.name != "..") names.push_back(entry.name);
        return names;
    }

    wintest::ScratchFolder scratch;
    std::string source;
    std::string target;
};

TEST_F(Win32BadFiles, AReadOnlyTargetFileFailsItsCopyAndStopsTheTree) {
    Write(source + "\\c.dcu", "new c");
    Write(source + "\\a.dcu", "new a");
    Write(source + "\\b.dcu", "new b");
    Write(target + "\\b.dcu", "user's b");
    ASSERT_TRUE(::SetFileAttributesA((target + "\\b.dcu").c_str(), FILE_ATTRIBUTE_READONLY));
    ASSERT_EQ(Listed(source), (Strings{"a.dcu", "b.dcu", "c.dcu"}));

    log->LogTarget(target);  // as the install run records it

    EXPECT_FALSE(CopyFiles(*session, source, target));
    EXPECT_EQ(Content(target + "\\a.dcu"), "new a");
    EXPECT_EQ(Content(target + "\\b.dcu"), "user's b");  // untouched, still read-only
    EXPECT_TRUE(::GetFileAttributesA((target + "\\b.dcu").c_str()) & FILE_ATTRIBUTE_READONLY);
    EXPECT_FALSE(Exists(target + "\\c.dcu"));
    // The failed file is logged (so a removal would take it), the one after it is not.
    EXPECT_EQ(LoggedFiles(), (Strings{target + "\\a.dcu", target + "\\b.dcu"}));

    // The removal takes the copy; the read-only file's time is not the copy's
    // mark, so it is taken for changed and goes to the recycle bin, not away.
    wintest::WineTrash trash;
    const RemovalResult removal = RemoveInstalled(*session);
    EXPECT_FALSE(Exists(target + "\\a.dcu"));
    EXPECT_FALSE(Exists(target + "\\b.dcu"));
    EXPECT_EQ(removal.Changed.Recycled, 1);
    EXPECT_TRUE(removal.Changed.Kept.empty());
    if (trash.Usable()) {
        EXPECT_TRUE(trash.Holds(target, "b.dcu"));
        trash.Purge(target);
    }
    EXPECT_TRUE(log->ReadLogEntries(LogEntry::File).empty());
}

TEST_F(Win32BadFiles, ASourceFileLockedByAnotherProcessFailsTheCopyWithTheFileLogged) {
    // Made in another order than the listing's, so the listing really is by name.
    Write(source + "\\z.dcu", "z");
    Write(source + "\\Sub\\c.dcu", "c");
    Write(source + "\\Sub\\b.dcu", "b");
    Write(source + "\\a.dcu", "a");
    ASSERT_EQ(Listed(source), (Strings{"a.dcu", "Sub", "z.dcu"}));
    ASSERT_EQ(Listed(source + "\\Sub"), (Strings{"b.dcu", "c.dcu"}));
    // Held open without sharing, as an IDE or a virus scanner holds a file.
    pw::UniqueFile lock(::CreateFileA((source + "\\Sub\\b.dcu").c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING,
                                      FILE_ATTRIBUTE_NORMAL, nullptr));
    ASSERT_TRUE(lock);

    log->LogTarget(target);  // as the install run records it

    EXPECT_FALSE(CopyFiles(*session, source, target));
    EXPECT_EQ(Content(target + "\\a.dcu"), "a");
    EXPECT_FALSE(Exists(target + "\\Sub\\b.dcu"));
    EXPECT_FALSE(Exists(target + "\\Sub\\c.dcu"));
    EXPECT_FALSE(Exists(target + "\\z.dcu"));
    EXPECT_EQ(LoggedFiles(), (Strings{target + "\\a.dcu", target + "\\Sub\\b.dcu"}));
    EXPECT_EQ(log->ReadLogText("Dir1"), target + "\\Sub");
    // The source is left as it was, still held.
    EXPECT_EQ(::GetFileAttributesA((source + "\\Sub\\b.dcu").c_str()) & FILE_ATTRIBUTE_DIRECTORY, 0u);
    EXPECT_EQ(platform.Get().files.CopyFile(source + "\\Sub\\b.dcu", target + "\\b.dcu", true),
              platform::kErrorSharingViolation);

    // The removal takes what was copied and the folder; the logged file that never arrived is no obstacle.
    RemoveInstalled(*session);
    EXPECT_FALSE(Exists(target + "\\a.dcu"));
    EXPECT_FALSE(Exists(target + "\\Sub"));
    EXPECT_TRUE(log->ReadLogEntries(LogEntry::File).empty());
    EXPECT_TRUE(log->ReadLogEntries(LogEntry::Dir).empty());
    lock.Reset();
    EXPECT_EQ(Content(source + "\\Sub\\b.dcu"), "b");
}

}  // namespace
}  // namespace orvik
