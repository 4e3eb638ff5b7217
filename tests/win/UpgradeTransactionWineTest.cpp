// An upgrade on the real Setup.exe under Wine either completes or gives the
// previous version back exactly: failed (a file of the previous version held
// open by another program), cancelled through the window, or killed in the
// middle of its copy and then undone by the next start of Setup alone. The
// registry keys, EnvOptions.proj and the files are compared with the
// previous version installed.
#include <gtest/gtest.h>

#include <chrono>
#include <iostream>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "app/ControlIds.h"
#include "common/DosTime.h"
#include "common/Text.h"
#include "platform/win32/Win32FileSystem.h"
#include "steps/Transaction.h"
#include "win/SetupFixture.h"

namespace orvik::wintest {
namespace {

namespace pw = platform::win32;
namespace ids = app::ids;

constexpr int kBulkFiles = 2000;
constexpr int kBulkFolders = 20;

class UpgradeTransactionWineTest : public SeededIdeFixture {
protected:
    // The previous version installed unattended, then the next one laid out in
    // the distribution: a unit rewritten, one more, and (with bulk) a large tree
    // that keeps the copy going long enough to be stopped.
    void InstallPreviousThenLayOutNext(bool bulk) {
        RememberChoices(TargetOf(1), false);
        ASSERT_EQ(Run("/SILENT"), kFixtureInstallExitCode);
        ASSERT_TRUE(WriteBytes(dist_ + "\\Units\\Orvik.Grid.dcu", "dcu of the next version\r\n"));
        ASSERT_TRUE(WriteBytes(dist_ + "\\Units\\Orvik.Extra.dcu", "new\r\n"));
        for (int i = 0; bulk && i < kBulkFiles; ++i) {
            const std::string folder = dist_ + "\\Units\\Bulk\\F" + std::to_string(i % kBulkFolders);
            if (i < kBulkFolders) MakeFolders(folder);
            ASSERT_TRUE(WriteBytes(folder + "\\file" + std::to_string(i) + ".dat", std::string(64, 'x')));
        }
        previous_ = Capture();
        previousUnit_ = ReadText(TargetOf(1) + "\\Orvik.Grid.dcu");
    }

    void ExpectThePreviousVersion(const char* phase) const {
        const IdeState now = Capture();
        EXPECT_EQ(now.registry, previous_.registry) << phase;
        EXPECT_EQ(now.envOptions, previous_.envOptions) << phase;
        EXPECT_EQ(now.files, previous_.files) << phase;
        EXPECT_EQ(ReadText(TargetOf(1) + "\\Orvik.Grid.dcu"), previousUnit_) << phase;
        EXPECT_FALSE(KeyExists(HKEY_CURRENT_USER, kJournalKey)) << phase << ": the journal is left open";
    }

    // Waits until the running upgrade has logged this many of its files.
    bool WaitForCopiedFiles(SetupProcess& setup, int files) const {
        const std::string entry = "File" + std::to_string(files);
        return WaitUntil(
            [&] {
                return !ReadValue(HKEY_CURRENT_USER, std::string(kChoicesKey) + "\\Log", entry).empty() ||
                       !setup.Running();
            },
            120000);
    }

    // The upgrade started unattended and killed after 300 of its files: its journal stays open.
    void KillTheUpgrade() {
        std::optional<SetupProcess> setup;
        setup.emplace(SetupExe(), "/SILENT", dist_);
        ASSERT_TRUE(setup->Started());
        EXPECT_TRUE(WaitForCopiedFiles(*setup, 300));
        ASSERT_TRUE(setup->Running()) << "the upgrade ended before it could be killed";
        setup.reset();  // TerminateProcess, as a killed installer
        ASSERT_TRUE(KeyExists(HKEY_CURRENT_USER, kJournalKey)) << "a killed run leaves its journal open";
    }

    // The next start alone: its window opened and closed again, nothing
    // clicked. It undoes the killed run first and gives the previous version back.
    void NextStartGivesThePreviousVersionBack() {
        SetupProcess next(SetupExe(), "", dist_);
        HWND window = next.WaitForWindow(kMainCaption);
        ASSERT_NE(window, nullptr);
        ::PostMessageW(window, WM_CLOSE, 0, 0);
        EXPECT_EQ(next.WaitForExit(), 3);
        ExpectThePreviousVersion("after the next start");
    }

    // The folders runs set aside files in: "Orvik Setup <n>" in the temporary
    // folder when that is on the target's volume, else at the volume's root.
    std::set<std::string> AsideFolders() const {
        std::set<std::string> folders;
        for (const std::string& base : {AddBackslash(EnvironmentValue("TEMP")), TargetOf(1).substr(0, 3)}) {
            WIN32_FIND_DATAA data{};
            pw::UniqueFindHandle find(::FindFirstFileA((base + "Orvik Setup *").c_str(), &data));
            if (!find) continue;
            do {
                folders.insert(base + data.cFileName);
            } while (::FindNextFileA(find.Get(), &data));
        }
        return folders;
    }

    // A file set aside in a folder that is not one of Before (another test's run may have left those).
    std::string AsideFileOutside(const std::set<std::string>& before) const {
        for (const std::string& folder : AsideFolders()) {
            if (before.count(folder)) continue;
            std::vector<std::string> lines;
            ListTree(folder, folder, lines);
            for (const std::string& line : lines)
                if (line.back() != '\\') return line.substr(0, line.rfind('|'));
        }
        return {};
    }

    IdeState previous_;
    std::string previousUnit_;
};

TEST_F(UpgradeTransactionWineTest, AFileHeldOpenByAnotherProgramGivesThePreviousVersionBack) {
    InstallPreviousThenLayOutNext(false);
    if (HasFatalFailure()) return;
    // Opened without FILE_SHARE_DELETE, as a running IDE holds a package: it cannot be renamed aside.
    const std::string held = TargetOf(1) + "\\Orvik.Grid.dcu";
    pw::UniqueKernelHandle handle(::CreateFileA(held.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                                FILE_ATTRIBUTE_NORMAL, nullptr));
    ASSERT_TRUE(handle.Valid());
    EXPECT_EQ(Run("/SILENT"), 1) << "files that could not be copied";
    handle = pw::UniqueKernelHandle();
    ExpectThePreviousVersion("after the failed upgrade");
}

// A first installation: a file of the user's at a target path, held open by
// another program, cannot be set aside. The run fails there, and its rollback
// takes that file, whose place its log names, for no copy of its own: not
// even one of the copy's size and date (the source's date at 00:00:00),
// which only a recovery after a kill would have to go by.
TEST_F(UpgradeTransactionWineTest, AUsersFileHeldOpenAtATargetPathOutlivesTheFailedInstall) {
    RememberChoices(TargetOf(1), false);
    MakeFolders(TargetOf(1));
    const std::string mine = TargetOf(1) + "\\Orvik.Grid.dcu";
    pw::Win32FileSystem files;
    const std::vector<platform::FindEntry> source = files.Find(dist_ + "\\Units\\Orvik.Grid.dcu");
    ASSERT_EQ(source.size(), 1u);
    struct Case {
        std::string bytes;
        bool copysStamp;
    };
    for (const Case& c :
         {Case{"the user's own\r\n", false}, Case{std::string(static_cast<size_t>(source[0].size), 'u'), true}}) {
        ASSERT_TRUE(WriteBytes(mine, c.bytes));
        if (c.copysStamp) {
            long error = 0;
            const std::unique_ptr<platform::FileHandle> handle = files.OpenForUpdate(mine, error);
            ASSERT_TRUE(handle) << error;
            ASSERT_TRUE(handle->SetDosTime(DosClearTimeOfDay(source[0].dosTime)));
        }
        const IdeState before = Capture();
        {
            pw::UniqueKernelHandle handle(::CreateFileA(mine.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                                        OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
            ASSERT_TRUE(handle.Valid());
            EXPECT_EQ(Run("/SILENT"), 1) << "files that could not be copied";
        }
        EXPECT_EQ(ReadText(mine), c.bytes);
        EXPECT_FALSE(KeyExists(HKEY_CURRENT_USER, kJournalKey)) << c.copysStamp << ": the rollback is left unfinished";
        const IdeState now = Capture();
        EXPECT_EQ(now.registry, before.registry) << c.copysStamp;
        EXPECT_EQ(now.envOptions, before.envOptions) << c.copysStamp;
        EXPECT_EQ(now.files, before.files) << c.copysStamp;
    }
}

TEST_F(UpgradeTransactionWineTest, AKilledUpgradeIsUndoneByTheNextStartAlone) {
    InstallPreviousThenLayOutNext(true);
    if (HasFatalFailure()) return;
    KillTheUpgrade();
    if (HasFatalFailure()) return;
    NextStartGivesThePreviousVersionBack();
}

// A file the killed upgrade set aside is held open by another program, so the
// next start cannot put it back: its removal does not go on over a previous
// version that is not whole (exit code 4, the journal kept). Once the file is
// free, the next removal gives the previous version back and removes it.
TEST_F(UpgradeTransactionWineTest, ARemovalDoesNotGoOnOverAKilledUpgradeNotWhollyUndone) {
    InstallPreviousThenLayOutNext(true);
    if (HasFatalFailure()) return;
    const std::set<std::string> before = AsideFolders();
    KillTheUpgrade();
    if (HasFatalFailure()) return;
    const std::string aside = AsideFileOutside(before);
    ASSERT_FALSE(aside.empty()) << "the killed upgrade set nothing aside";
    {
        pw::UniqueKernelHandle handle(::CreateFileA(aside.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                                    OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
        ASSERT_TRUE(handle.Valid());
        EXPECT_EQ(Run("/REMOVE /SILENT"), 4);
        EXPECT_TRUE(KeyExists(HKEY_CURRENT_USER, kJournalKey)) << "what could not be undone stays recorded";
        EXPECT_TRUE(Exists(aside));
        EXPECT_TRUE(KeyExists(HKEY_CURRENT_USER, std::string(kChoicesKey) + "\\Log")) << "the record is removed";
    }
    EXPECT_EQ(Run("/REMOVE /SILENT"), 0);
    EXPECT_FALSE(KeyExists(HKEY_CURRENT_USER, kJournalKey));
    EXPECT_FALSE(Exists(aside));
    std::vector<std::string> left;
    ListTree(TargetOf(1), "units", left);
    EXPECT_TRUE(left.empty()) << "left with no record: " << left.front();
}

// A kill while a large file of the next version is being written over the
// previous version's: at no moment is a part of either at the file's place,
// and the next start gives the previous one back byte for byte.
TEST_F(UpgradeTransactionWineTest, AKillDuringALargeCopyOverAnOldFileLeavesNoPartOfEither) {
    constexpr size_t kLarge = 96u << 20;
    const std::string large = "\\Units\\Orvik.Large.dat";
    ASSERT_TRUE(WriteBytes(dist_ + large, std::string(kLarge, 'o')));
    InstallPreviousThenLayOutNext(false);
    if (HasFatalFailure()) return;
    ASSERT_TRUE(WriteBytes(dist_ + large, std::string(kLarge, 'n')));
    previous_ = Capture();
    const std::string place = TargetOf(1) + large.substr(large.rfind('\\'));
    const std::string temporary = place + kTemporarySuffix;
    ASSERT_EQ(ReadText(place), std::string(kLarge, 'o'));
    bool writing = false;
    {
        std::optional<SetupProcess> setup;
        setup.emplace(SetupExe(), "/SILENT", dist_);
        ASSERT_TRUE(setup->Started());
        // Polled without a pause: the copy takes a fraction of a second.
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(120);
        // Killed once a part of it is written.
        WIN32_FILE_ATTRIBUTE_DATA seen{};
        while (!writing && setup->Running() && std::chrono::steady_clock::now() < end)
            writing = ::GetFileAttributesExA(temporary.c_str(), GetFileExInfoStandard, &seen) &&
                      seen.nFileSizeLow >= (8u << 20);
        setup.reset();  // TerminateProcess, as a killed installer
    }
    ASSERT_TRUE(writing) << "the run ended before its copy of the large file could be seen";
    WIN32_FILE_ATTRIBUTE_DATA written{};
    if (::GetFileAttributesExA(temporary.c_str(), GetFileExInfoStandard, &written))
        std::cout << "killed with " << written.nFileSizeLow << " of " << kLarge << " bytes of the copy written\n";
    // The place holds nothing (the old file is set aside) or a whole file, never a part.
    if (::GetFileAttributesA(place.c_str()) != INVALID_FILE_ATTRIBUTES) {
        const std::string there = ReadText(place);
        EXPECT_TRUE(there == std::string(kLarge, 'o') || there == std::string(kLarge, 'n'))
            << "a part at the place: " << there.size() << " bytes";
    }
    ASSERT_TRUE(KeyExists(HKEY_CURRENT_USER, kJournalKey)) << "a killed run leaves its journal open";
    NextStartGivesThePreviousVersionBack();
    if (HasFatalFailure()) return;
    EXPECT_EQ(ReadText(place), std::string(kLarge, 'o'));
    EXPECT_EQ(::GetFileAttributesA(temporary.c_str()), INVALID_FILE_ATTRIBUTES) << "the part written is left";
}

// Through the Cancel button, and through the close box, which asks the same.
TEST_F(UpgradeTransactionWineTest, CancelledThroughTheWindowGivesThePreviousVersionBack) {
    InstallPreviousThenLayOutNext(true);
    if (HasFatalFailure()) return;
    enum class Way { CancelButton, CloseBox };
    for (const Way way : {Way::CancelButton, Way::CloseBox}) {
        SCOPED_TRACE(way == Way::CancelButton ? "the Cancel button" : "the close box");
        SetupProcess setup(SetupExe(), "", dist_);
        HWND window = setup.WaitForWindow(kMainCaption);
        ASSERT_NE(window, nullptr);
        Click(::GetDlgItem(window, ids::kInstall));
        EXPECT_TRUE(WaitForCopiedFiles(setup, 300));
        HWND cancel = ::GetDlgItem(window, ids::kCancel);
        ASSERT_TRUE(setup.Running());
        EXPECT_NE(::IsWindowEnabled(cancel), FALSE) << "Cancel is dead while the run works";
        if (way == Way::CancelButton)
            Click(cancel);
        else
            ::PostMessageW(window, WM_CLOSE, 0, 0);
        HWND question = setup.WaitForWindow("Confirm", "#32770");
        ASSERT_NE(question, nullptr) << "no question";
        EXPECT_NE(
            ChildTexts(question).find("Cancel the installation? Everything it has changed so far will be undone."),
            std::string::npos)
            << ChildTexts(question);
        Answer(question, IDYES);
        HWND finish = ::GetDlgItem(window, ids::kFinishLabel);
        ASSERT_TRUE(WaitUntil([&] { return ::IsWindowVisible(finish) != FALSE; }, 120000)) << "no finish page";
        EXPECT_NE(TextOf(finish).find("Nothing has been changed"), std::string::npos) << TextOf(finish);
        Click(::GetDlgItem(window, ids::kClose));
        EXPECT_EQ(setup.WaitForExit(), 3);
        ExpectThePreviousVersion("after the cancelled upgrade");
    }
}

}  // namespace
}  // namespace orvik::wintest
