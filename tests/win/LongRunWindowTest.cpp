// Long installations in the real Setup.exe under Wine: the window answers
// messages sent to it while a large distribution is copied, shows the
// progress bar and the counts, takes no second click on Install, and a target
// drive with too little free space stops the run before anything changes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/ControlIds.h"
#include "common/Text.h"
#include "platform/win32/Handles.h"
#include "platform/win32/Win32Text.h"

#include <winioctl.h>
#include "win/SetupDriver.h"
#include "win/SetupFixture.h"

namespace orvik::wintest {
namespace {

namespace pw = platform::win32;
namespace ids = app::ids;

// A distribution that takes several seconds to copy under Wine.
constexpr int kBulkFiles = 3000;
constexpr size_t kBulkFileSize = 8192;
// What "answers within a short time" means here: far below the five seconds
// after which Windows calls a window "Not responding".
constexpr UINT kAnswerWithinMs = 1500;

class LongRunWindowTest : public SetupFixture {
protected:
    void AddBulkFiles() {
        const std::string folder = dist_ + "\\Units\\Bulk";
        MakeFolders(folder);
        const std::string content(kBulkFileSize, 'x');
        for (int file = 0; file < kBulkFiles; ++file) {
            const std::string path = folder + "\\Bulk" + std::to_string(file) + ".dcu";
            pw::UniqueFile out(::CreateFileW(pw::AnsiToWide(path).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                             FILE_ATTRIBUTE_ARCHIVE, nullptr));
            ASSERT_TRUE(out.Valid()) << path;
            DWORD written = 0;
            ASSERT_TRUE(::WriteFile(out.Get(), content.data(), static_cast<DWORD>(content.size()), &written, nullptr));
        }
    }
    void TypeFoldersAndInstall(HWND window) {
        for (int group = 0; group < ids::kGroupCount; ++group)
            SetTextOf(::GetDlgItem(window, ids::GroupEdit(group)), TargetOf(group));
        Click(::GetDlgItem(window, ids::kInstall));
    }
};

TEST_F(LongRunWindowTest, TheWindowAnswersAndShowsProgressWhileALargeDistributionIsCopied) {
    AddBulkFiles();
    if (HasFatalFailure()) return;
    FixtureLicence();
    SetupProcess setup(SetupExe(), "", dist_);
    ASSERT_TRUE(setup.Started());
    HWND window = AgreeAndGetWindow(setup);
    ASSERT_NE(window, nullptr);
    HWND status = ::GetDlgItem(window, ids::kStatusBar);
    HWND bar = ::GetDlgItem(window, ids::kProgressBar);
    HWND install = ::GetDlgItem(window, ids::kInstall);
    HWND finish = ::GetDlgItem(window, ids::kFinishLabel);
    ASSERT_NE(bar, nullptr);
    EXPECT_FALSE(::IsWindowVisible(bar)) << "the bar shows before a run";
    TypeFoldersAndInstall(window);

    int answers = 0;
    int copyingAnswers = 0;
    DWORD slowest = 0;
    std::vector<std::string> countsSeen;
    std::vector<int> positions;
    bool moved = false;
    bool clickedAgain = false;
    const bool finished = WaitUntil(
        [&] {
            const ULONGLONG start = ::GetTickCount64();
            DWORD_PTR result = 0;
            const LRESULT answered =
                ::SendMessageTimeoutW(window, WM_NULL, 0, 0, SMTO_ABORTIFHUNG | SMTO_BLOCK, kAnswerWithinMs, &result);
            const DWORD took = static_cast<DWORD>(::GetTickCount64() - start);
            EXPECT_NE(answered, 0) << "the window did not answer within " << kAnswerWithinMs << " ms";
            slowest = std::max(slowest, took);
            ++answers;
            if (::IsWindowVisible(finish)) return true;
            const std::string text = TextOf(status);
            if (text.rfind("Copying files... ", 0) == 0) {
                ++copyingAnswers;
                if (countsSeen.empty() || countsSeen.back() != text) countsSeen.push_back(text);
                if (::IsWindowVisible(bar))
                    positions.push_back(static_cast<int>(::SendMessageW(bar, PBM_GETPOS, 0, 0)));
                EXPECT_FALSE(::IsWindowEnabled(install)) << "Install can be pressed during the run";
                if (!clickedAgain) {
                    Click(install);  // a second press while the first run goes
                    clickedAgain = true;
                }
                if (!moved) {
                    // Moved by another program: the window follows while it copies.
                    RECT before{};
                    ::GetWindowRect(window, &before);
                    ::SetWindowPos(window, nullptr, before.left + 40, before.top + 30, 0, 0,
                                   SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
                    RECT after{};
                    ::GetWindowRect(window, &after);
                    EXPECT_EQ(after.left, before.left + 40);
                    moved = true;
                }
            }
            ::Sleep(50);
            return false;
        },
        300000);
    ASSERT_TRUE(finished) << "no finish page";
    EXPECT_LT(slowest, kAnswerWithinMs);
    // Several looks during the copy, each with the counts that went on rising.
    EXPECT_GE(copyingAnswers, 3) << "the copy was too quick to watch: " << answers << " answers in all";
    // "Copying files... 1,234 of 3,017 (Unit & Libraries)": one total, counted before the copy, the bulk in it.
    ASSERT_GE(countsSeen.size(), 2u);
    const auto totalOf = [](const std::string& text) {
        const size_t from = text.find(" of ");
        if (from == std::string::npos) return std::string();
        std::string total = text.substr(from + 4, text.find(" (", from) - from - 4);
        total.erase(std::remove(total.begin(), total.end(), ','), total.end());
        return total;
    };
    const std::string total = totalOf(countsSeen.front());
    EXPECT_GE(std::atoi(total.c_str()), kBulkFiles) << countsSeen.front();
    for (const std::string& text : countsSeen) EXPECT_EQ(totalOf(text), total) << text;
    EXPECT_TRUE(std::any_of(countsSeen.begin(), countsSeen.end(), [](const std::string& text) {
        return text.find(" (Unit & Libraries)") != std::string::npos;
    })) << countsSeen.front();
    EXPECT_GE(positions.size(), 2u);
    for (size_t i = 1; i < positions.size(); ++i) EXPECT_GE(positions[i], positions[i - 1]);
    EXPECT_TRUE(moved);

    const std::string finishText = TextOf(finish);
    EXPECT_EQ(finishText.find("Installing "), finishText.rfind("Installing ")) << finishText;
    EXPECT_NE(finishText.find("All files copied successfully"), std::string::npos) << finishText;
    EXPECT_EQ(TextOf(status), "Done");
    EXPECT_FALSE(::IsWindowVisible(bar));
    EXPECT_TRUE(Exists(TargetOf(1) + "\\Bulk\\Bulk" + std::to_string(kBulkFiles - 1) + ".dcu"));
    Click(::GetDlgItem(window, ids::kClose));
    EXPECT_EQ(setup.WaitForExit(), kFixtureInstallExitCode);
}

// A file far larger than the drive's free space, which costs no space itself:
// a sparse file, held open without sharing so that no copy of it can start.
class SparseFile {
public:
    SparseFile(const std::string& path, ULONGLONG size) {
        file_.Reset(::CreateFileW(pw::AnsiToWide(path).c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                  FILE_ATTRIBUTE_ARCHIVE, nullptr));
        if (!file_.Valid()) return;
        DWORD returned = 0;
        ::DeviceIoControl(file_.Get(), FSCTL_SET_SPARSE, nullptr, 0, nullptr, 0, &returned, nullptr);
        LARGE_INTEGER end{};
        end.QuadPart = static_cast<LONGLONG>(size);
        ok_ = ::SetFilePointerEx(file_.Get(), end, nullptr, FILE_BEGIN) && ::SetEndOfFile(file_.Get());
    }
    bool Ok() const { return ok_; }

private:
    pw::UniqueFile file_;
    bool ok_ = false;
};

TEST_F(LongRunWindowTest, ADriveWithoutRoomForTheFilesStopsTheUnattendedRunBeforeAnyChange) {
    ULARGE_INTEGER free{};
    ASSERT_TRUE(::GetDiskFreeSpaceExW(pw::AnsiToWide(VolumeRoot(TargetOf(1))).c_str(), &free, nullptr, nullptr));
    const ULONGLONG size = free.QuadPart + (ULONGLONG{1} << 30);  // a gigabyte more than there is
    SparseFile huge(dist_ + "\\Units\\Huge.dcu", size);
    ASSERT_TRUE(huge.Ok()) << "this file system makes no file of " << size << " bytes";

    RememberChoices(TargetOf(1), true);
    const std::string log = scratch_.Path() + "\\install log.txt";
    SetupProcess setup(SetupExe(), "/SILENT /LOG=\"" + log + "\"", dist_);
    ASSERT_TRUE(setup.Started());
    EXPECT_EQ(setup.WaitForExit(), 9);
    const std::string written = ReadText(log);
    const std::string drive = RemoveBackslash(VolumeRoot(TargetOf(1)));
    EXPECT_NE(written.find("message: Setup: There is not enough free space for the files of Orvik for Delphi XE7. | "
                           "Drive " +
                           drive + " needs "),
              std::string::npos)
        << written;
    EXPECT_NE(written.find("Nothing has been changed."), std::string::npos) << written;
    EXPECT_EQ(written.find("status: Removing previous version..."), std::string::npos) << written;
    for (int group = 0; group < ids::kGroupCount; ++group) EXPECT_FALSE(Exists(TargetOf(group))) << group;
    EXPECT_FALSE(KeyExists(HKEY_LOCAL_MACHINE, kUninstallKey));
}

}  // namespace
}  // namespace orvik::wintest
