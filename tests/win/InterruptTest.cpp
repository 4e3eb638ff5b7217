// An installation ended for real in the middle of copying a large tree: the
// real Setup.exe under Wine, unattended, terminated while its log grows. The
// next installation must first take away everything the interrupted one did
// (its files, its folders, its library path), although that run never wrote
// its counts; a removal then gives the IDE back as it was.
#include <gtest/gtest.h>

#include <optional>

#include "common/Text.h"
#include "win/RegistrySnapshot.h"
#include "win/SetupFixture.h"

namespace orvik::wintest {
namespace {

namespace pw = platform::win32;

constexpr int kBulkFolders = 30;
constexpr int kBulkFiles = 3000;
// The log entry whose appearance shows the copy is well under way.
constexpr int kStopAtFile = 300;

long CountFiles(const std::string& folder) {
    long count = 0;
    WIN32_FIND_DATAA data{};
    pw::UniqueFindHandle find(::FindFirstFileA((folder + "\\*").c_str(), &data));
    if (!find) return 0;
    do {
        const std::string name = data.cFileName;
        if (name == "." || name == "..") continue;
        count += (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) ? CountFiles(folder + "\\" + name) : 1;
    } while (::FindNextFileA(find.Get(), &data));
    return count;
}

class InterruptTest : public SeededIdeFixture {
protected:
    void SetUp() override {
        SeededIdeFixture::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        // A large Units tree: a few thousand small files in folders of their own.
        for (int folder = 0; folder < kBulkFolders; ++folder) {
            const std::string path = dist_ + "\\Units\\Bulk\\F" + std::to_string(folder);
            MakeFolders(path);
            for (int file = 0; file < kBulkFiles / kBulkFolders; ++file) {
                ASSERT_TRUE(WriteBytes(path + "\\file" + std::to_string(file) + ".dat", std::string(64, 'x')));
            }
        }
    }
};

TEST_F(InterruptTest, NextInstallationFirstRemovesWhatTheInterruptedOneDid) {
    const std::string unitsFirst = target_ + "\\UnitsFirst";
    const std::string unitsNext = target_ + "\\UnitsNext";
    RememberChoices(unitsFirst, false);
    const IdeState before = Capture();

    {
        std::optional<SetupProcess> setup;
        setup.emplace(SetupExe(), "/SILENT", dist_);
        ASSERT_TRUE(setup->Started());
        const std::string stopAt = "File" + std::to_string(kStopAtFile);
        EXPECT_TRUE(WaitUntil(
            [&] {
                return !ReadValue(HKEY_CURRENT_USER, std::string(kChoicesKey) + "\\Log", stopAt).empty() ||
                       !setup->Running();
            },
            120000));
        ASSERT_TRUE(setup->Running()) << "the installation ended before it could be interrupted";
        setup.reset();  // TerminateProcess, as a killed installer
    }
    const long copied = CountFiles(unitsFirst + "\\Bulk");
    ASSERT_GT(copied, 0);
    ASSERT_LT(copied, kBulkFiles) << "the copy was complete when the installation ended";
    // What the interrupted run leaves: entries without counts, its library path in the IDE.
    EXPECT_EQ(LogCount("FileCount"), -1);
    EXPECT_NE(JoinLines(Capture().registry).find(Escaped(unitsFirst)), std::string::npos);

    // The next installation, into another Units folder.
    RememberChoices(unitsNext, false);
    ASSERT_EQ(Run("/SILENT", 300000), kFixtureInstallExitCode);
    const IdeState next = Capture();
    EXPECT_EQ(CountFiles(unitsFirst), 0) << "files of the interrupted installation remain";
    EXPECT_FALSE(Exists(unitsFirst)) << "folders of the interrupted installation remain";
    EXPECT_EQ(JoinLines(next.registry).find(Escaped(unitsFirst)), std::string::npos) << JoinLines(next.registry);
    EXPECT_EQ(next.envOptions.find(unitsFirst), std::string::npos) << next.envOptions;
    EXPECT_EQ(CountFiles(unitsNext + "\\Bulk"), kBulkFiles);
    ExpectOneInstallation(next, "installed after the interrupted one", unitsNext, TargetOf(3));

    ASSERT_EQ(Run("/REMOVE /SILENT", 300000), 0);
    ExpectIdeAsBefore(before, Capture(), "removed", unitsNext);
}

}  // namespace
}  // namespace orvik::wintest
