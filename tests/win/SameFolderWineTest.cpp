// Short (8.3) names on the real file system: the layer gives the long name of
// what exists, and the steps take a short spelling of the distribution's
// folder for the folder it is.
#include "platform/win32/Win32Api.h"

#include <gtest/gtest.h>

#include <string>

#include "common/Text.h"
#include "platform/win32/Win32Platform.h"
#include "platform/win32/Win32Text.h"
#include "steps/FileCopy.h"
#include "steps/Removal.h"
#include "steps/SameFolder.h"
#include "win/Sandbox.h"
#include "win/StepsSession.h"

namespace orvik {
namespace {

namespace pw = platform::win32;

// The short name Windows has for an existing path, asked of Windows directly.
std::string ShortNameOf(const std::string& path) {
    const std::wstring wide = pw::AnsiToWide(path);
    wchar_t buffer[MAX_PATH] = {};
    const DWORD length = ::GetShortPathNameW(wide.c_str(), buffer, MAX_PATH);
    return length > 0 && length < MAX_PATH ? pw::WideToAnsi(buffer) : std::string();
}

void MakeFile(const std::string& path, const std::string& bytes) {
    pw::Win32Platform platform;
    ASSERT_EQ(platform.Get().files.WriteFile(path, bytes), platform::kErrorSuccess) << path;
}

TEST(Win32ShortNames, TheLayerGivesTheLongNameOfWhatExists) {
    wintest::ScratchFolder scratch("short");
    const std::string folder = scratch.Path() + "\\Orvik Distribution Folder";
    ASSERT_TRUE(::CreateDirectoryW(pw::AnsiToWide(folder).c_str(), nullptr));
    MakeFile(folder + "\\Library Unit.dcu", "a");
    const std::string shortFile = ShortNameOf(folder + "\\Library Unit.dcu");
    // Wine, like NTFS with short names on, has an 8.3 name for every long one.
    ASSERT_FALSE(shortFile.empty());
    ASSERT_FALSE(SamePath(shortFile, folder + "\\Library Unit.dcu")) << shortFile;

    pw::Win32Platform platform;
    platform::FileSystem& files = platform.Get().files;
    EXPECT_TRUE(SamePath(files.LongPathName(shortFile), folder + "\\Library Unit.dcu"))
        << files.LongPathName(shortFile);
    EXPECT_EQ(files.LongPathName(folder + "\\Missing.dcu"), "");
    EXPECT_TRUE(SameFolder(files, shortFile, folder + "\\\\Library Unit.dcu"));
    EXPECT_TRUE(FolderWithin(files, ShortNameOf(folder) + "\\New\\Sub", folder));

    // A path past MAX_PATH comes back in the form the core knows, without the extended prefix.
    std::string deep = folder;
    while (deep.size() < 300) {
        deep += "\\" + std::string(60, 'd');
        ASSERT_EQ(files.CreateFolder(deep), platform::kErrorSuccess) << deep;
    }
    const std::string deepLong = files.LongPathName(deep);
    EXPECT_TRUE(SamePath(deepLong, deep)) << deepLong;
    for (std::string part = deep; part.size() > folder.size(); part = RemoveBackslash(ExtractFilePath(part)))
        files.RemoveFolder(part);
}

TEST(Win32ShortNames, TheDistributionSpelledShortIsNeitherCopiedOntoItselfNorRemoved) {
    wintest::ScratchFolder scratch("shortdist");
    const std::string dist = scratch.Path() + "\\Orvik Distribution Folder";
    ASSERT_TRUE(::CreateDirectoryW(pw::AnsiToWide(dist).c_str(), nullptr));
    ASSERT_TRUE(::CreateDirectoryW(pw::AnsiToWide(dist + "\\Units").c_str(), nullptr));
    MakeFile(dist + "\\Units\\A.dcu", "unit bytes");
    const std::string shortDist = ShortNameOf(dist);
    ASSERT_FALSE(shortDist.empty());

    wintest::StepsSession steps;
    steps.OpenSession("Delphi", 15, "XE7", "Orvik", dist + "\\");
    EXPECT_TRUE(CopyFiles(*steps.session, dist + "\\Units", shortDist + "\\Units"));
    EXPECT_EQ(steps.state.FileCount, 0);
    EXPECT_TRUE(RemoveFile(*steps.session, shortDist + "\\Units\\A.dcu"));
    std::string bytes;
    EXPECT_EQ(steps.platform.Get().files.ReadFile(dist + "\\Units\\A.dcu", bytes), platform::kErrorSuccess);
    EXPECT_EQ(bytes, "unit bytes");
    // Into a folder of its own tree: refused before anything is made.
    EXPECT_FALSE(CopyFiles(*steps.session, dist + "\\Units", shortDist + "\\Units\\XE7"));
    EXPECT_FALSE(steps.platform.Get().files.FolderExists(dist + "\\Units\\XE7"));
}

}  // namespace
}  // namespace orvik
