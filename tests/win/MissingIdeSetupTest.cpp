// The real Setup.exe with a Setup.ini that names an IDE this machine does not
// have, beside one that it has: in the window a message box says what was
// looked for and which IDEs are installed, before the licence and before any
// window of its own; unattended the same text goes to the log. Either way the
// program ends with exit code 7 and nothing is written anywhere.
#include <gtest/gtest.h>

#include <tuple>
#include <vector>

#include "common/Text.h"
#include "win/BdsWorld.h"
#include "win/RegistrySnapshot.h"
#include "win/SetupDriver.h"
#include "win/SetupFixture.h"

namespace orvik::wintest {
namespace {

constexpr long kIdeNotInstalled = 7;

struct MissingCase {
    const char* name;
    const char* language;
    const char* languageVersion;
    // The IDE that is installed.
    const char* versionKey;
    const char* packageSuffix;
    bool rootFolderGone;  // its keys are there, its root folder is not
    // Parts of the message; "{root}" stands for the installed IDE's root folder.
    std::vector<std::string> message;
};

const MissingCase kMissing[] = {
    {"AnotherXeThanTheOneInstalled",
     "Delphi XE8",
     "",
     "15.0",
     "210",
     false,
     {"Setup cannot find Delphi XE8 on this computer. Nothing has been installed.",
      "Setup reads this as BDS version 16.0 (RAD Studio XE8)", "HKEY_LOCAL_MACHINE\\SOFTWARE\\Embarcadero\\BDS\\16.0",
      "Installed on this computer:", "RAD Studio XE7 in {root} (\"LanguageVersion\" = 15)"}},
    // "12" counts releases from 10 Seattle on: 10.2 Tokyo, not 12 Athens.
    {"Delphi12BesideAthens",
     "Delphi 12",
     "",
     "23.0",
     "290",
     false,
     {"Setup cannot find Delphi 12 on this computer.", "\"Language\" = \"Delphi 12\" without \"LanguageVersion\"",
      "Setup reads this as BDS version 19.0 (RAD Studio 10.2 Tokyo)",
      "HKEY_LOCAL_MACHINE\\SOFTWARE\\Embarcadero\\BDS\\19.0",
      "RAD Studio 12 Athens in {root} (\"LanguageVersion\" = 23)", "\"LanguageVersion\" names a BDS version exactly"}},
    {"RootFolderRemoved",
     "Delphi XE7",
     "15",
     "15.0",
     "210",
     true,
     {"Setup cannot find Delphi XE7", "HKEY_LOCAL_MACHINE\\SOFTWARE\\Embarcadero\\BDS\\15.0",
      "Its root folder \"{root}\" does not exist."}},
    {"VersionThatDecodesToNothing",
     "C++Builder 10.4",
     "",
     "23.0",
     "290",
     false,
     {"Setup cannot find C++Builder 10.4", "no IDE version at all",
      "RAD Studio 12 Athens in {root} (\"LanguageVersion\" = 23)"}},
};

class MissingIdeSetup : public BdsWorldSetup, public ::testing::WithParamInterface<MissingCase> {
protected:
    void SetUp() override {
        const MissingCase& c = GetParam();
        Prepare(c.versionKey, c.packageSuffix, c.language, c.languageVersion);
        if (IsSkipped() || HasFatalFailure()) return;
        // A licence is there: the message must come before it.
        ASSERT_TRUE(WriteBytes(dist_ + "\\license.rtf", ReadText(fixtures_ + "\\license.rtf")));
        if (c.rootFolderGone) RemoveTree(RemoveBackslash(world_->RootDir()));
        before_ = Everything();
    }

    // The IDE's keys and folders, the program's own keys and the distribution's files.
    std::vector<std::string> Everything() const {
        std::vector<std::string> lines = world_->State();
        for (const auto& [root, name, path] :
             {std::tuple{HKEY_CURRENT_USER, "HKCU", "Software\\Marrowind"},
              std::tuple{HKEY_LOCAL_MACHINE, "HKLM", "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall"}}) {
            const std::vector<std::string> keys = SnapshotKey(root, name, path);
            lines.insert(lines.end(), keys.begin(), keys.end());
        }
        ListTree(dist_, "dist", lines);
        ListTree(world_->CommonDocuments(), "Common Documents", lines);
        ListTree(world_->UserDocuments(), "Documents", lines);
        return lines;
    }

    void ExpectTheMessage(const std::string& text) const {
        for (std::string part : GetParam().message) {
            const size_t at = part.find("{root}");
            if (at != std::string::npos) part.replace(at, 6, world_->RootDir());
            EXPECT_NE(text.find(part), std::string::npos) << "missing: " << part << "\nin: " << text;
        }
    }

    void ExpectNothingChanged() const {
        const std::vector<std::string> after = Everything();
        EXPECT_EQ(JoinLines(LinesNotIn(after, before_)), "") << "new";
        EXPECT_EQ(JoinLines(LinesNotIn(before_, after)), "") << "gone";
    }

    std::vector<std::string> before_;
};

TEST_P(MissingIdeSetup, TheWindowSaysSoBeforeAnythingElseAndEndsWithExitCode7) {
    SetupProcess setup(dist_ + "\\Setup.exe", "", dist_);
    ASSERT_TRUE(setup.Started());
    HWND box = setup.WaitForWindow("Setup", "#32770");
    ASSERT_NE(box, nullptr) << "no message box";
    ExpectTheMessage(ChildTexts(box));
    // The message is all there is: no licence, no main window.
    EXPECT_EQ(setup.VisibleWindows().size(), 1u);
    Answer(box, IDOK);
    EXPECT_EQ(setup.WaitForExit(), kIdeNotInstalled);
    ExpectNothingChanged();
}

TEST_P(MissingIdeSetup, UnattendedTheLogSaysSoAndTheExitCodeIs7) {
    const std::string log = scratch_.Path() + "\\run.log";
    SetupProcess setup(dist_ + "\\Setup.exe", "/SILENT /LOG=\"" + log + "\"", dist_);
    ASSERT_TRUE(setup.Started());
    bool windowSeen = false;
    EXPECT_TRUE(WaitUntil(
        [&] {
            windowSeen = windowSeen || !setup.VisibleWindows().empty();
            return !setup.Running();
        },
        60000));
    EXPECT_FALSE(windowSeen);
    EXPECT_EQ(setup.WaitForExit(), kIdeNotInstalled);
    const std::string written = ReadText(log);
    EXPECT_NE(written.find("message: Setup: Setup cannot find "), std::string::npos) << written;
    ExpectTheMessage(written);
    EXPECT_EQ(written.find("finish:"), std::string::npos) << written;
    ExpectNothingChanged();
}

INSTANTIATE_TEST_SUITE_P(Ides, MissingIdeSetup, ::testing::ValuesIn(kMissing),
                         [](const ::testing::TestParamInfo<MissingCase>& testCase) {
                             return std::string(testCase.param.name);
                         });

}  // namespace
}  // namespace orvik::wintest
