// The real Setup.exe's command line and run log under Wine: switches in any
// order, the usage for /? and for a word it does not know (exit code 12, nothing
// changed, no window), and the log of an installation, a downgrade and a
// removal, read from the file the program wrote, with the entry's new values.
#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

#include "common/StringList.h"
#include "common/Text.h"
#include "setup/SetupVersion.h"
#include "win/Sandbox.h"
#include "win/SetupFixture.h"

namespace orvik::wintest {
namespace {

namespace pw = platform::win32;

bool Contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

std::vector<std::string> LinesOf(const std::string& text) {
    StringList lines;
    lines.SetText(text);
    return lines.Lines();
}

// The text of the first line of this kind, its time cut off; "(none)" when there is none.
std::string Entry(const std::vector<std::string>& lines, const std::string& kind) {
    for (const std::string& line : lines) {
        const size_t space = line.find(' ');
        if (space != std::string::npos && line.compare(space + 1, kind.size() + 2, kind + ": ") == 0)
            return line.substr(space + 1 + kind.size() + 2);
    }
    return "(none)";
}

std::string Today() {
    SYSTEMTIME now{};
    ::GetLocalTime(&now);
    char text[16];
    std::snprintf(text, sizeof text, "%04u%02u%02u", now.wYear, now.wMonth, now.wDay);
    return text;
}

DWORD DwordOf(const std::string& key, const char* name) {
    pw::UniqueHKey entry;
    if (::RegOpenKeyExA(HKEY_LOCAL_MACHINE, key.c_str(), 0, KEY_READ | KEY_WOW64_32KEY, entry.Receive()) !=
        ERROR_SUCCESS)
        return 0xFFFFFFFF;
    DWORD type = 0, data = 0, size = sizeof data;
    if (::RegQueryValueExA(entry.Get(), name, nullptr, &type, reinterpret_cast<BYTE*>(&data), &size) != ERROR_SUCCESS ||
        type != REG_DWORD)
        return 0xFFFFFFFF;
    return data;
}

// The log's user is the account, with its domain in front when there is one.
bool EndsWithUser(const std::string& logged, const std::string& user) {
    const std::string a = UpperAscii(logged), b = UpperAscii(user);
    return a == b || (a.size() > b.size() && a.compare(a.size() - b.size() - 1, b.size() + 1, "\\" + b) == 0);
}

class RunLogWineTest : public SeededIdeFixture {};
class CommandLineWineTest : public SetupFixture {};

TEST_F(RunLogWineTest, InstallDowngradeAndRemovalAreLoggedLineByLine) {
    std::string ini = ReadText(dist_ + "\\Setup.ini");
    ini.replace(ini.find("Component=Orvik"), 15,
                "Component=Orvik\r\nURLInfoAbout=https://marrowind.example/orvik\r\nHelpLink=mailto:help@marrowind."
                "example");
    ASSERT_TRUE(WriteBytes(dist_ + "\\Setup.ini", ini));
    const std::string log = scratch_.Path() + "\\install log.txt";
    // The log switch first: the order does not matter.
    ASSERT_EQ(Run("/LOG=\"" + log + "\" /silent"), kFixtureInstallExitCode) << ReadText(log);
    std::vector<std::string> lines = LinesOf(ReadText(log));
    ASSERT_GE(lines.size(), 8u);
    const std::regex stamped(R"(^\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d[+-]\d\d:\d\d [a-z0-9 -]+: .*$)");
    for (const std::string& line : lines) EXPECT_TRUE(std::regex_match(line, stamped)) << line;
    const std::string today = Today();
    EXPECT_EQ(lines.front().substr(0, 10), today.substr(0, 4) + "-" + today.substr(4, 2) + "-" + today.substr(6, 2));
    EXPECT_EQ(Entry(lines, "setup"), std::string("Orvik Setup ") + kSetupVersion);
    EXPECT_EQ(lines[0].substr(lines[0].find(' ') + 1), std::string("setup: Orvik Setup ") + kSetupVersion);
    EXPECT_EQ(Entry(lines, "distribution"), dist_ + "\\");
    char user[256] = {};
    DWORD size = sizeof user;
    ASSERT_TRUE(::GetUserNameA(user, &size));
    EXPECT_TRUE(EndsWithUser(Entry(lines, "user"), user)) << Entry(lines, "user");
    EXPECT_EQ(Entry(lines, "ide"),
              "Delphi XE7, registry key SOFTWARE\\Embarcadero\\BDS\\15.0, root folder " + AddBackslash(ide_));
    EXPECT_EQ(Entry(lines, "installed before"), "none");
    EXPECT_EQ(Entry(lines, "installing"), "3.2");
    EXPECT_EQ(lines.back().substr(lines.back().find(' ') + 1),
              "result: exit code 8 (a package or help file could not be registered)");

    // The entry as deployment tools and the list read it.
    EXPECT_EQ(ReadValue(HKEY_LOCAL_MACHINE, kUninstallKey, "InstallDate"), today);
    EXPECT_EQ(ReadValue(HKEY_LOCAL_MACHINE, kUninstallKey, "URLInfoAbout"), "https://marrowind.example/orvik");
    EXPECT_EQ(ReadValue(HKEY_LOCAL_MACHINE, kUninstallKey, "HelpLink"), "mailto:help@marrowind.example");
    EXPECT_EQ(DwordOf(kUninstallKey, "VersionMajor"), 3u);
    EXPECT_EQ(DwordOf(kUninstallKey, "VersionMinor"), 2u);

    // A newer release was installed since (its entry says so): this one is a downgrade.
    SetValue(HKEY_LOCAL_MACHINE, kUninstallKey, "DisplayVersion", "3.10");
    ASSERT_EQ(Run("/SILENT /LOG=\"" + log + "\""), kFixtureInstallExitCode) << ReadText(log);
    lines = LinesOf(ReadText(log));
    EXPECT_EQ(Entry(lines, "installed before"), "3.10");
    EXPECT_EQ(Entry(lines, "installing"), "3.2, a downgrade from 3.10");
    EXPECT_EQ(ReadValue(HKEY_LOCAL_MACHINE, kUninstallKey, "DisplayVersion"), "3.2");

    // "/SILENT /REMOVE" removes, whatever the order; the log counts what went.
    const long files = LogCount("FileCount");
    ASSERT_GT(files, 0);
    ASSERT_EQ(Run("/SILENT /REMOVE /LOG=\"" + log + "\""), 0) << ReadText(log);
    lines = LinesOf(ReadText(log));
    EXPECT_EQ(Entry(lines, "removing"), "3.2");
    EXPECT_EQ(Entry(lines, "removed").rfind(std::to_string(files) + " files, ", 0), 0u) << Entry(lines, "removed");
    EXPECT_TRUE(Contains(Entry(lines, "kept"), "0 files, 0 folders")) << Entry(lines, "kept");
    EXPECT_EQ(lines.back().substr(lines.back().find(' ') + 1), "result: exit code 0 (done)");
    EXPECT_FALSE(KeyExists(HKEY_LOCAL_MACHINE, kUninstallKey));
}

// "/?" prints the usage to the output it was given and ends with 0; a word Setup
// does not know prints it with that word, changes nothing, shows no window and
// ends with 12, also with /SILENT and with the log's last line saying why.
TEST_F(CommandLineWineTest, UsageAndWordsNotUnderstood) {
    const CapturedRun help = RunCaptured(SetupExe(), "/?");
    EXPECT_EQ(help.exitCode, 0) << help.output;
    EXPECT_TRUE(Contains(help.output, "Usage: Setup.exe [switches]\r\n")) << help.output;
    EXPECT_TRUE(Contains(help.output, "/NOADDON")) << help.output;
    EXPECT_FALSE(Contains(help.output, "does not understand")) << help.output;

    const std::string log = scratch_.Path() + "\\refused.log";
    const std::pair<const char*, const char*> refusals[] = {
        {"/quiet", "/quiet"},
        {"/VERYSILENT /SUPPRESSMSGBOXES", "/VERYSILENT"},
        {"/SILENT /REMOVE -x", "-x"},
    };
    for (const auto& [arguments, word] : refusals) {
        SCOPED_TRACE(arguments);
        const CapturedRun refused = RunCaptured(SetupExe(), std::string(arguments) + " /LOG=\"" + log + "\"");
        EXPECT_EQ(refused.exitCode, 12) << refused.output;
        EXPECT_TRUE(Contains(refused.output, "Setup does not understand \"" + std::string(word) + "\""))
            << refused.output;
        const std::string written = ReadText(log);
        EXPECT_TRUE(Contains(written, " usage: Setup does not understand")) << written;
        EXPECT_TRUE(Contains(written, " result: exit code 12 (a switch Setup does not know)\r\n")) << written;
        EXPECT_FALSE(KeyExists(HKEY_CURRENT_USER, kChoicesKey));
        EXPECT_FALSE(KeyExists(HKEY_LOCAL_MACHINE, kUninstallKey));
    }
}

}  // namespace
}  // namespace orvik::wintest
