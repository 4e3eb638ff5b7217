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
    EXPECT_TRUE(Contains(run.output,
                         "\"severity\":\"warning\",\"text\":\"not installed on this machine: "
                         "HKEY_LOCAL_MACHINE\\\\SOFTWARE\\\\Embarcadero\\\\BDS\\\\16.0 has no RootDir"))
        << run.output;
    EXPECT_TRUE(Contains(run.output, "installed here: RAD Studio XE7")) << run.output;
    EXPECT_TRUE(Contains(run.output, "\"text\":\"HELP Orvik.hlp is not in the distribution's Help folder"))
        << run.output;
    EXPECT_TRUE(Contains(run.output, "\"errors\":1,")) << run.output;
}

TEST_F(CheckModeTest, UsageErrorEndsWithCodeTwo) {
    const CapturedRun run = RunCaptured(SetupExe(), "/CHECK --bogus");
    EXPECT_EQ(run.exitCode, 2) << run.output;
    EXPECT_TRUE(Contains(run.output, "unknown option --bogus")) << run.output;
}

}  // namespace
}  // namespace orvik::wintest
