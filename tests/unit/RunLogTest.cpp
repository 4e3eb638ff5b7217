// The run's log: every line with the local time and its offset, the lines that
// say what ran, the versions before and now, what a removal took and kept, and
// the result; the add-on left out on request.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "SetupFormWorld.h"
#include "common/StringList.h"
#include "common/TimeText.h"
#include "common/VersionText.h"
#include "setup/RunLog.h"
#include "setup/SetupForm.h"
#include "setup/UninstallEntry.h"

namespace orvik {
namespace {

using namespace formtest;

TEST(RunLogTime, LocalTimesWithTheirOffset) {
    const struct {
        platform::LocalTime time;
        const char* iso;
        const char* date;
    } rows[] = {
        {{2025, 1, 11, 14, 32, 5, 60}, "2025-01-11T14:32:05+01:00", "20250111"},
        {{2026, 12, 31, 23, 59, 59, 0}, "2026-12-31T23:59:59+00:00", "20261231"},
        {{2025, 7, 4, 8, 0, 0, -240}, "2025-07-04T08:00:00-04:00", "20250704"},  // New York in summer
        {{2025, 3, 1, 9, 5, 7, 330}, "2025-03-01T09:05:07+05:30", "20250301"},   // India: half hours
        {{2025, 3, 1, 9, 5, 7, -570}, "2025-03-01T09:05:07-09:30", "20250301"},  // the Marquesas
    };
    for (const auto& row : rows) {
        EXPECT_EQ(Iso8601(row.time), row.iso);
        EXPECT_EQ(DateDigits(row.time), row.date);
    }
}

TEST(RunLogVersions, NumbersAndOrder) {
    const struct {
        const char* text;
        std::vector<unsigned long> numbers;
    } parts[] = {
        {"3.2", {3, 2}}, {"3.10.1 beta", {3, 10, 1}}, {"12", {12}},  {"v3.2", {}},
        {"", {}},        {"2.0a.7", {2, 0, 7}},       {"3..2", {3}}, {"99999999999.1", {0xFFFFFFFFul, 1}},
    };
    for (const auto& row : parts) EXPECT_EQ(VersionNumbers(row.text), row.numbers) << row.text;
    EXPECT_FALSE(VersionMajorMinor("beta"));
    EXPECT_EQ(VersionMajorMinor("4")->Minor, 0u);

    const struct {
        const char* a;
        const char* b;
        std::optional<int> order;
    } orders[] = {
        {"3.2", "3.10", -1}, {"3.10", "3.2", 1},        {"3.2", "3.2.0", 0},
        {"4", "3.9.9", 1},   {"3.2", "", std::nullopt}, {"x", "1", std::nullopt},
    };
    for (const auto& row : orders) EXPECT_EQ(CompareVersions(row.a, row.b), row.order) << row.a << " " << row.b;

    EXPECT_EQ(VersionStep("", "3.2"), "3.2");
    EXPECT_EQ(VersionStep("3.1", "3.2"), "3.2");
    EXPECT_EQ(VersionStep("3.2", "3.2"), "3.2");
    EXPECT_EQ(VersionStep("3.10", "3.2"), "3.2, a downgrade from 3.10");
    EXPECT_EQ(VersionStep("3.2", ""), "no version given");
}

// The file's lines, each cut at its CR LF.
std::vector<std::string> Lines(const std::string& text) {
    StringList lines;
    lines.SetText(text);
    return lines.Lines();
}

TEST(RunLogFile, EveryLineCarriesTheTimeAndTheRunIsNamedFirstAndEndedLast) {
    testing::FakePlatform fake;
    RunLog log(fake.Platform().files, fake.Platform().shell, "C:\\Logs\\run.log");
    fake.Files().AddFolder("C:\\Logs");
    log.WriteStart();
    log.Write("status", "Copying files...\r\nsecond line");
    fake.Shell().now = {2025, 1, 11, 14, 33, 0, 60};  // the clock moved on
    log.WriteResult(8, ExitCodeMeaning(8));
    std::string written;
    ASSERT_EQ(fake.Platform().files.ReadFile("C:\\Logs\\run.log", written), 0);
    EXPECT_EQ(Lines(written),
              (std::vector<std::string>{
                  "2025-01-11T14:32:05+01:00 setup: Orvik Setup 1.0.0.0",
                  "2025-01-11T14:32:05+01:00 distribution: C:\\Dist\\",
                  "2025-01-11T14:32:05+01:00 user: DESKTOP\\me",
                  "2025-01-11T14:32:05+01:00 status: Copying files... | second line",
                  "2025-01-11T14:33:00+01:00 result: exit code 8 (a package or help file could not be registered)",
              }));
    // A user the system cannot name is said to be unknown, not left out.
    fake.Shell().userName.clear();
    RunLog other(fake.Platform().files, fake.Platform().shell, "C:\\Logs\\other.log");
    other.WriteStart();
    ASSERT_EQ(fake.Platform().files.ReadFile("C:\\Logs\\other.log", written), 0);
    EXPECT_NE(written.find(" user: unknown\r\n"), std::string::npos) << written;
}

// Every exit code Setup.exe ends with has its meaning.
TEST(RunLogFile, EveryExitCodeHasAMeaning) {
    for (int code = 0; code <= 12; ++code) EXPECT_STRNE(ExitCodeMeaning(code), "unknown exit code") << code;
    EXPECT_STREQ(ExitCodeMeaning(TExitCode::UnknownSwitch), "a switch Setup does not know");
    EXPECT_STREQ(ExitCodeMeaning(99), "unknown exit code");
}

// The form's lines of one run, as the log receives them.
struct Traced {
    std::vector<std::string> lines;
    std::string Find(const std::string& kind) const {
        for (const std::string& line : lines)
            if (line.rfind(kind + ": ", 0) == 0) return line.substr(kind.size() + 2);
        return "(none)";
    }
};

std::unique_ptr<TSetupForm> RunSetup(SetupFormWorld& world, std::vector<std::string> arguments, Traced& traced) {
    world.fake.Shell().arguments = std::move(arguments);
    world.state = SetupState();
    world.state.Trace = [&traced](const std::string& kind, const std::string& text) {
        traced.lines.push_back(kind + ": " + text);
    };
    auto form = std::make_unique<TSetupForm>(world.fake.Platform(), world.state);
    form->FormCreate();
    if (!form->Terminated && !form->RemoveMode) form->RunInstall();
    return form;
}

TEST(RunLogForm, TheIdeAndTheVersionsBeforeAndNowAreNamed) {
    SetupFormWorld world;
    const std::string entry = std::string(kUninstall) + "\\Orvik for Delphi XE7";
    const struct {
        const char* name;
        const char* recorded;  // DisplayVersion of an entry there before; nullptr for none
        const char* before;
        const char* installing;
    } rows[] = {
        {"first installation", nullptr, "none", "3.2"},
        {"an update", "3.1", "3.1", "3.2"},
        {"the same again", "3.2", "3.2", "3.2"},
        {"an older release", "3.10", "3.10", "3.2, a downgrade from 3.10"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        world.fake.Registry().DeleteTree(RootKey::LocalMachine, entry);
        if (row.recorded) world.fake.Registry().SetString(RootKey::LocalMachine, entry, "DisplayVersion", row.recorded);
        Traced traced;
        auto form = RunSetup(world, {"/SILENT"}, traced);
        EXPECT_EQ(traced.Find("ide"), "Delphi XE7, registry key " + std::string(kXe7Key) + ", root folder C:\\IDE\\");
        EXPECT_EQ(traced.Find("installed before"), row.before);
        EXPECT_EQ(traced.Find("installing"), row.installing);
        EXPECT_EQ(traced.Find("removing"), "(none)");
    }
    // A removal names the version it removes; the user's own entry counts where the machine has none.
    world.fake.Registry().DeleteTree(RootKey::LocalMachine, entry);
    world.fake.Registry().SetString(RootKey::CurrentUser, entry, "DisplayVersion", "3.2");
    Traced traced;
    auto removal = RunSetup(world, {"/SILENT", "/REMOVE"}, traced);
    EXPECT_EQ(traced.Find("installed before"), "3.2");
    EXPECT_EQ(traced.Find("removing"), "3.2");
    EXPECT_EQ(traced.Find("installing"), "(none)");
}

// The removal's log counts what it undid by kind, and says what it kept.
TEST(RunLogForm, TheRemovalCountsWhatItTookAndKept) {
    SetupFormWorld world;
    Traced install;
    auto first = RunSetup(world, {"/SILENT"}, install);
    ASSERT_EQ(first->ExitCode, TExitCode::Success);
    // The user changed an installed source since: it goes to the recycle bin.
    world.fake.Files().AddFile("C:\\Orvik\\Source\\A.pas", "unit A; // mine");
    // As many of each kind as the install log counted.
    const auto count = [&](const char* name) {
        const auto value = world.fake.Registry().GetValue(RootKey::CurrentUser, kLog, name);
        return value ? std::to_string(static_cast<unsigned char>(value->data[0])) : std::string("?");
    };
    const std::string files = count("FileCount"), folders = count("DirCount");
    ASSERT_EQ(files, "6");  // Package (2), Units (2), Source, Doc
    Traced removal;
    auto second = RunSetup(world, {"/SILENT", "/REMOVE"}, removal);
    ASSERT_EQ(second->ExitCode, TExitCode::Success);
    EXPECT_EQ(removal.Find("removed"),
              files + " files, " + folders + " folders, 1 packages, 0 Win64 packages, 1 components, 0 help files");
    EXPECT_EQ(removal.Find("kept"),
              "0 files, 0 folders, 0 packages, 0 Win64 packages, 0 components, 0 help files still recorded; 1 "
              "changed files in the recycle bin, 0 kept in place");
}

// "/NOADDON": the add-on shipped beside the library is neither offered nor installed.
TEST(RunLogForm, NoAddOnLeavesTheAddOnOut) {
    SetupFormWorld world;
    world.fake.Files().AddFile("C:\\Dist\\tessel\\tessel.dll", "dll");
    world.fake.Files().AddFile("C:\\Dist\\tessel\\Setup.dat",
                               "PLUGIN=Tessel 1.0\r\nCOPYFILE=tessel.dll\r\n# the last line is never run\r\n");
    Traced traced;
    auto form = RunSetup(world, {"/NOADDON", "/SILENT"}, traced);
    EXPECT_EQ(form->ExitCode, TExitCode::Success);
    EXPECT_EQ(traced.Find("add-on"), "not offered: /NOADDON");
    EXPECT_FALSE(world.fake.Files().Exists("C:\\Program Files\\Marrowind\\Tessel\\tessel.dll"));
    for (const auto& shown : world.fake.Ui().messages) EXPECT_EQ(shown.text.find("Tessel"), std::string::npos);
    // Without the switch the same run installs it.
    Traced with;
    auto again = RunSetup(world, {"/SILENT"}, with);
    EXPECT_TRUE(world.fake.Files().Exists("C:\\Program Files\\Marrowind\\Tessel\\tessel.dll"));
}

}  // namespace
}  // namespace orvik
