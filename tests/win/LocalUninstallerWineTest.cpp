// The real Setup.exe under Wine: an installation keeps its own uninstaller, so
// that its Programs and Features entry still works when the distribution has
// been deleted, and the removal started by that entry takes everything away,
// the uninstaller with its folder and its temporary copy included.
#include "platform/win32/Win32Api.h"

#include <gtest/gtest.h>

#include "win/SetupFixture.h"

namespace orvik::wintest {
namespace {

// The program of a command line that begins with a quoted path.
std::string QuotedProgram(const std::string& commandLine) {
    if (commandLine.size() < 2 || commandLine.front() != '"') return {};
    const size_t end = commandLine.find('"', 1);
    return end == std::string::npos ? std::string() : commandLine.substr(1, end - 1);
}

// The second phases' copies of the program in the temporary folder.
std::vector<std::string> TemporaryCopies() {
    std::vector<std::string> names;
    const std::string temp = EnvironmentValue("TEMP");
    WIN32_FIND_DATAA found{};
    HANDLE find = ::FindFirstFileA((temp + "\\OrvikSetup-*.exe").c_str(), &found);
    if (find == INVALID_HANDLE_VALUE) return names;
    do names.push_back(found.cFileName);
    while (::FindNextFileA(find, &found));
    ::FindClose(find);
    return names;
}

class LocalUninstallerWine : public SeededIdeFixture {};

TEST_F(LocalUninstallerWine, TheEntryRemovesEverythingAfterTheDistributionIsDeleted) {
    RememberChoices(TargetOf(1), false);
    const IdeState before = Capture();
    const std::vector<std::string> copiesBefore = TemporaryCopies();
    ASSERT_EQ(Run("/SILENT"), kFixtureInstallExitCode);

    const std::string quiet = ReadValue(HKEY_LOCAL_MACHINE, kUninstallKey, "QuietUninstallString");
    const std::string uninstaller = QuotedProgram(quiet);
    ASSERT_FALSE(uninstaller.empty()) << quiet;
    // Wine runs every program as an administrator: the copy lies below Program Files.
    const std::vector<std::string> roots = UninstallerRoots();
    ASSERT_FALSE(roots.empty());
    EXPECT_EQ(uninstaller, roots.front() + "\\Orvik\\Install\\DelphiDelphi XE7\\Setup.exe");
    EXPECT_EQ(QuotedProgram(ReadValue(HKEY_LOCAL_MACHINE, kUninstallKey, "UninstallString")), uninstaller);
    EXPECT_EQ(ReadValue(HKEY_LOCAL_MACHINE, kUninstallKey, "DisplayIcon"), uninstaller);
    EXPECT_TRUE(Exists(uninstaller));
    const std::string folder = uninstaller.substr(0, uninstaller.rfind('\\'));
    EXPECT_EQ(ReadText(folder + "\\Setup.ini"), ReadText(dist_ + "\\Setup.ini"));

    RemoveTree(dist_);
    ASSERT_FALSE(Exists(dist_));
    // Started as Programs and Features starts it, in the uninstaller's own folder.
    const std::string log = scratch_.Path() + "\\removal.log";
    SetupProcess removal(uninstaller, quiet.substr(uninstaller.size() + 2) + " /LOG=\"" + log + "\"", folder);
    ASSERT_TRUE(removal.Started());
    EXPECT_EQ(removal.WaitForExit(120000), 0) << ReadText(log);
    EXPECT_FALSE(KeyExists(HKEY_LOCAL_MACHINE, kUninstallKey));
    EXPECT_NE(ReadText(log).find("removal: runs from " + EnvironmentValue("TEMP")), std::string::npos) << ReadText(log);
    // The second phase deletes the uninstaller once the first has ended, then ends itself.
    EXPECT_TRUE(WaitUntil([&] { return !Exists(roots.front()); }, 30000)) << roots.front() << " stays";
    EXPECT_TRUE(WaitUntil([&] { return TemporaryCopies() == copiesBefore; }, 30000))
        << ::testing::PrintToString(TemporaryCopies());
    ExpectIdeAsBefore(before, Capture(), "removed by the kept uninstaller", TargetOf(1));
}

}  // namespace
}  // namespace orvik::wintest
