// "Setup.exe /CHECK" run for real under Wine, as a build step or an
// administrator would run it: the report comes out of the program's output
// handle, the exit code says whether anything is an error, and on this
// machine the report says whether the IDE is installed and where.
#include <gtest/gtest.h>

#include <string>

#include "common/Text.h"
#include "win/Sandbox.h"
#include "win/SetupFixture.h"

namespace orvik::wintest {
namespace {

namespace pw = platform::win32;

bool Contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

class CheckModeTest : public SetupFixture {
protected:
    void ShipHelpFile() { ASSERT_TRUE(WriteBytes(dist_ + "\\Help\\Orvik.hlp", "help")); }
};

TEST_F(CheckModeTest, InstalledIdeIsNamedWithItsFolderAndTheDistributionPasses) {
    ShipHelpFile();
    const CapturedRun run = RunCaptured(SetupExe(), "/CHECK");
    EXPECT_EQ(run.exitCode, 0) << run.output;
    EXPECT_TRUE(Contains(run.output,
                         "Setup.ini:2: note: the IDE: RAD Studio XE7, BDS 15, registry key "
                         "SOFTWARE\\Embarcadero\\BDS\\15.0"))
        << run.output;
    EXPECT_TRUE(Contains(run.output, "note: installed on this machine in " + AddBackslash(ide_))) << run.output;
    EXPECT_TRUE(Contains(run.output, "note: installed here: RAD Studio XE7 (SOFTWARE\\Embarcadero\\BDS\\15.0) in "))
        << run.output;
    EXPECT_TRUE(Contains(run.output, " 0 errors, 0 warnings, ")) << run.output;
    EXPECT_TRUE(Contains(run.output, "\r\n")) << "lines end in CR LF on Windows";
    // Nothing was installed or remembered: the check changes nothing.
    EXPECT_FALSE(KeyExists(HKEY_CURRENT_USER, kChoicesKey));
    EXPECT_FALSE(KeyExists(HKEY_LOCAL_MACHINE, kUninstallKey));
}

TEST_F(CheckModeTest, MissingIdeAndAMissingHelpFileOfAnotherFolderAsJson) {
    // The distribution names XE8, which this machine lacks, and ships no help file.
    std::string ini = ReadText(dist_ + "\\Setup.ini");
    ini.replace(ini.find("Language=Delphi XE7\r\nLanguageVersion=15"), 40, "Language=Delphi XE8\r\nLanguageVersion=16");
    const std::string other = scratch_.Path() + "\\Other Dist";
    MakeFolders(other);
    for (const char* name : {"Package", "Units", "Help"}) MakeFolders(other + "\\" + name);
    ASSERT_TRUE(
        ::CopyFileA((dist_ + "\\Package\\OrvikD210.bpl").c_str(), (other + "\\Package\\OrvikD210.bpl").c_str(), FALSE));
    ASSERT_TRUE(WriteBytes(other + "\\Setup.ini", ini));

    const CapturedRun run = RunCaptured(SetupExe(), "/check /JSON \"" + other + "\"");
    EXPECT_EQ(run.exitCode, 1) << run.output;
    // Setup would end with exit code 7 there: an error of the check.
    EXPECT_TRUE(Contains(run.output,
                         "\"severity\":\"error\",\"text\":\"not installed on this machine: "
                         "HKEY_LOCAL_MACHINE\\\\SOFTWARE\\\\Embarcadero\\\\BDS\\\\16.0 has no RootDir; Setup ends "
                         "with exit code 7"))
        << run.output;
    EXPECT_TRUE(Contains(run.output, "installed here: RAD Studio XE7")) << run.output;
    EXPECT_TRUE(Contains(run.output, "\"text\":\"HELP Orvik.hlp is not in the distribution's Help folder"))
        << run.output;
    EXPECT_TRUE(Contains(run.output, "\"errors\":2,")) << run.output;
}

// "/LOG=" works with "/CHECK" too, in any order: the report's lines, with their
// times, between the run's first lines and its result. "/STRICT" makes the
// XE7 distribution's one warning count.
TEST_F(CheckModeTest, TheCheckIsLoggedAndStrictCountsWarnings) {
    ShipHelpFile();
    std::string ini = ReadText(dist_ + "\\Setup.ini");
    ini.replace(ini.find("Component=Orvik"), 15, "Component=Orvik\r\nURLInfoAbout=www.marrowind.example");
    ASSERT_TRUE(WriteBytes(dist_ + "\\Setup.ini", ini));
    const std::string log = scratch_.Path() + "\\check log.txt";
    const CapturedRun plain = RunCaptured(SetupExe(), "/LOG=\"" + log + "\" /check");
    EXPECT_EQ(plain.exitCode, 0) << plain.output;
    EXPECT_TRUE(Contains(plain.output, "warning: URLInfoAbout \"www.marrowind.example\" is not a web or mail address"))
        << plain.output;
    const std::string written = ReadText(log);
    EXPECT_TRUE(Contains(written, " setup: Orvik Setup ")) << written;
    EXPECT_TRUE(Contains(written, " check: Setup.ini:2: note: the IDE: RAD Studio XE7")) << written;
    EXPECT_TRUE(Contains(written, " findings: 0 errors, 1 warning, ")) << written;
    EXPECT_TRUE(Contains(written, " result: exit code 0 (the check found no error)\r\n")) << written;

    const CapturedRun strict = RunCaptured(SetupExe(), "/CHECK /STRICT /LOG=\"" + log + "\"");
    EXPECT_EQ(strict.exitCode, 1) << strict.output;
    EXPECT_TRUE(Contains(ReadText(log), " result: exit code 1 (the check found errors)\r\n")) << ReadText(log);
}

TEST_F(CheckModeTest, UsageErrorEndsWithCodeTwo) {
    const CapturedRun run = RunCaptured(SetupExe(), "/CHECK --bogus");
    EXPECT_EQ(run.exitCode, 2) << run.output;
    EXPECT_TRUE(Contains(run.output, "unknown option --bogus")) << run.output;
}

}  // namespace
}  // namespace orvik::wintest
