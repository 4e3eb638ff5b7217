// What the real platform decides about a changed file: its last-write time as
// local time by the rules of the file's own date (checked in a time zone with
// daylight saving, Europe/Berlin, which CTest sets for these tests), and a
// recycle bin that must confirm it took the file (checked where no trash
// folder can be made, which CTest arranges for a second run).
#include <gtest/gtest.h>

#include "common/DosTime.h"
#include "common/Text.h"
#include "platform/win32/Handles.h"
#include "platform/win32/Win32Platform.h"
#include "steps/FileCopy.h"
#include "steps/Removal.h"
#include "win/Sandbox.h"
#include "win/StepsSession.h"

namespace orvik::wintest {
namespace {

// Central European time: UTC+1 in winter, UTC+2 from the last Sunday of March
// to the last Sunday of October.
bool CentralEuropeanTime() {
    TIME_ZONE_INFORMATION zone{};
    if (::GetTimeZoneInformation(&zone) == TIME_ZONE_ID_INVALID) return false;
    return zone.Bias == -60 && zone.DaylightBias == -60 && zone.StandardDate.wMonth == 10 &&
           zone.DaylightDate.wMonth == 3;
}

FILETIME Utc(int year, int month, int day, int hour) {
    SYSTEMTIME time{};
    time.wYear = static_cast<WORD>(year);
    time.wMonth = static_cast<WORD>(month);
    time.wDay = static_cast<WORD>(day);
    time.wHour = static_cast<WORD>(hour);
    FILETIME file{};
    ::SystemTimeToFileTime(&time, &file);
    return file;
}

bool SetUtcWriteTime(const std::string& path, const FILETIME& utc) {
    platform::win32::UniqueFile file(::CreateFileA(path.c_str(), FILE_WRITE_ATTRIBUTES,
                                                   FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                                                   FILE_ATTRIBUTE_NORMAL, nullptr));
    return file && ::SetFileTime(file.Get(), nullptr, nullptr, &utc) != FALSE;
}

std::optional<FILETIME> UtcWriteTime(const std::string& path) {
    WIN32_FILE_ATTRIBUTE_DATA data{};
    if (!::GetFileAttributesExA(path.c_str(), GetFileExInfoStandard, &data)) return std::nullopt;
    return data.ftLastWriteTime;
}

struct Season {
    const char* name;
    FILETIME utc;       // the moment
    DosDateTime local;  // as a clock in Berlin showed it
};

TEST(Win32FileTimes, LocalTimeFollowsTheRulesOfTheFilesOwnDate) {
    if (!CentralEuropeanTime()) GTEST_SKIP() << "needs TZ=Europe/Berlin (set by CTest for this run)";
    // Whatever the season today, one of these lies in the other: with today's
    // bias the midnight mark would read 23:00 or 01:00.
    const Season seasons[] = {
        {"winter", Utc(2024, 1, 14, 23), {2024, 1, 15, 0, 0, 0}},
        {"summer", Utc(2024, 7, 14, 22), {2024, 7, 15, 0, 0, 0}},
        {"summer, late", Utc(2024, 7, 15, 21), {2024, 7, 15, 23, 0, 0}},
    };
    ScratchFolder scratch("OrvikSeasons");
    platform::win32::Win32Platform platform;
    platform::FileSystem& files = platform.Get().files;
    for (const Season& s : seasons) {
        SCOPED_TRACE(s.name);
        const std::string path = scratch.Path() + "\\Unit.pas";
        ASSERT_TRUE(WriteBytes(path, "unit Unit;"));
        // Read: from the directory entry and from an open file alike.
        ASSERT_TRUE(SetUtcWriteTime(path, s.utc));
        const std::vector<platform::FindEntry> found = files.Find(path);
        ASSERT_EQ(found.size(), 1u);
        EXPECT_EQ(found[0].dosTime, PackDosTime(s.local));
        long error = 0;
        {
            const auto handle = files.OpenForUpdate(path, error);
            ASSERT_TRUE(handle);
            EXPECT_EQ(handle->GetDosTime(), PackDosTime(s.local));
        }
        // Written: the local time of that date lands on the same moment.
        ASSERT_TRUE(SetUtcWriteTime(path, Utc(2000, 1, 1, 12)));
        {
            const auto handle = files.OpenForUpdate(path, error);
            ASSERT_TRUE(handle);
            ASSERT_TRUE(handle->SetDosTime(PackDosTime(s.local)));
        }
        const std::optional<FILETIME> written = UtcWriteTime(path);
        ASSERT_TRUE(written);
        EXPECT_EQ(written->dwLowDateTime, s.utc.dwLowDateTime);
        EXPECT_EQ(written->dwHighDateTime, s.utc.dwHighDateTime);
        EXPECT_EQ(ReadFileMark(files, path), s.local.hour == 0 ? FileMark::Unchanged : FileMark::Changed);
    }
}

// Set by CTest for the run whose XDG_DATA_HOME is a file: Wine can make no
// trash folder there, and its shell then deletes for good.
bool WithoutTrash() {
    char value[8] = {};
    return ::GetEnvironmentVariableA("ORVIK_NO_TRASH", value, sizeof value) > 0;
}

struct NoBinSession : StepsSession, ::testing::Test {};

TEST_F(NoBinSession, AChangedFileIsKeptAsideWhenNoBinTakesIt) {
    if (!WithoutTrash()) GTEST_SKIP() << "needs a home where no trash folder can be made (set by CTest for this run)";
    ScratchFolder scratch("OrvikNoBin");
    platform::FileSystem& files = platform.Get().files;
    const std::string path = scratch.Path() + "\\Changed.pas";
    ASSERT_TRUE(WriteBytes(path, "unit Changed; // the user's"));
    // The shell asked alone does not take it, and leaves it where it is.
    EXPECT_FALSE(platform.Get().shell.RecycleFile(path));
    ASSERT_TRUE(files.FileExists(path));

    OpenSession("Delphi", 15, "XE7", "Orvik Library for Delphi XE7", "D:\\Dist\\");
    const RemovalResult removal = RemoveFile(*session, path);
    EXPECT_FALSE(removal.Done);
    const std::string kept = scratch.Path() + "\\" + kKeptFolderName + "\\Changed.pas";
    std::string bytes;
    EXPECT_EQ(files.ReadFile(kept, bytes), platform::kErrorSuccess);
    EXPECT_EQ(bytes, "unit Changed; // the user's");
    EXPECT_EQ(removal.Changed.Kept, std::vector<std::string>{kept});
    EXPECT_EQ(removal.Changed.Recycled, 0);
    files.DeleteFile(kept);
    files.RemoveFolder(RemoveBackslash(ExtractFilePath(kept)));
}

}  // namespace
}  // namespace orvik::wintest
