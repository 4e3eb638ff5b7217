// Bad configuration files: what the load, the lookups, the section scans and
// the start-up make of a byte-order mark, NUL bytes, a 1 MB line, a file with
// no line ends and one with CR-only line ends.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "addon/TesselSetup.h"
#include "ide/LibraryInstall.h"
#include "config/Config.h"
#include "setup/SetupForm.h"
#include "support/FakePlatform.h"

namespace orvik {
namespace {

using namespace std::string_literals;
using Strings = std::vector<std::string>;

const char* const kIniPath = "C:\\Dist\\Setup.ini";
const std::string kBom = "\xEF\xBB\xBF";

StringList Load(testing::FakePlatform& fake, const std::string& bytes) {
    fake.Files().AddFile(kIniPath, bytes);
    StringList config;
    const ConfigLoadResult result = LoadConfig(fake.Platform().files, fake.Platform().shell, kIniPath, config);
    EXPECT_TRUE(result.ok) << result.message;
    return config;
}

Strings Keys(const std::vector<SectionLine>& lines) {
    Strings keys;
    for (const SectionLine& line : lines) keys.push_back(line.Key + "=" + line.Value);
    return keys;
}

// One row per bad file: what the lookups and the "[REGISTER]" scan find.
struct ConfigCase {
    const char* name;
    std::string bytes;
    int lines;
    std::string language;   // Value("Language")
    std::string component;  // Value("Component")
    Strings registerLines;  // KEY=value of the "[REGISTER]" scan
};

TEST(BadInputConfig, EachBadFileLoadsWithItsDefinedLines) {
    const std::string megabyte(1 << 20, 'M');
    const ConfigCase cases[] = {
        // The mark stays in the first line: a key there is not found, the rest are.
        {"byte-order mark",
         kBom + "Language=Delphi XE7\r\nComponent=Orvik\r\n[REGISTER]\r\nHELP=Orvik.hlp\r\n",
         4,
         "",
         "Orvik",
         {"HELP=Orvik.hlp"}},
        // NUL is an ordinary byte: it ends no line and no value; trimming takes it at the ends.
        {"NUL bytes",
         "Language=Delphi\0 XE7\r\nComponent=Or\0vik\r\n[REGISTER]\r\nHELP=\0a.hlp\0\r\n"s,
         4,
         "Delphi\0 XE7"s,
         "Or\0vik"s,
         {"HELP=a.hlp"}},
        // A 1 MB line is read whole and hides nothing after it.
        {"1 MB line",
         "Message=" + megabyte + "\r\nLanguage=Delphi 7\r\n[REGISTER]\r\nPACKAGE=" + megabyte + "\r\n",
         4,
         "Delphi 7",
         "",
         {"PACKAGE=" + megabyte}},
        // Without line ends the whole file is one line: its first key takes the rest.
        {"no line ends",
         "Language=Delphi 7Component=Orvik[REGISTER]HELP=a.hlp",
         1,
         "Delphi 7Component=Orvik[REGISTER]HELP=a.hlp",
         "",
         {}},
        // CR alone ends a line as CR LF does.
        {"CR-only line ends",
         "Language=Delphi 7\rComponent=Orvik\r\r[REGISTER]\rHELP=a.hlp\r",
         5,
         "Delphi 7",
         "Orvik",
         {"HELP=a.hlp"}},
        {"mixed line ends",
         "Language=Delphi 7\n\rComponent=Orvik\r\n[REGISTER]\nHELP=a.hlp",
         5,
         "Delphi 7",
         "Orvik",
         {"HELP=a.hlp"}},
        {"empty file", "", 0, "", "", {}},
    };
    for (const ConfigCase& c : cases) {
        SCOPED_TRACE(c.name);
        testing::FakePlatform fake;
        const StringList config = Load(fake, c.bytes);
        EXPECT_EQ(config.Count(), c.lines);
        EXPECT_EQ(config.Value("Language"), c.language);
        EXPECT_EQ(config.Value("Component"), c.component);
        EXPECT_EQ(Keys(SectionLines(config, kRegisterSection)), c.registerLines);
        EXPECT_TRUE(SectionLines(config, kDeleteSection).empty());
    }
}

TEST(BadInputConfig, AByteOrderMarkHidesTheFirstKeyFromTheIdeSelection) {
    testing::FakePlatform fake;
    StringList config = Load(fake, kBom + "Language=Delphi XE7\r\nLanguageVersion=15\r\n");
    EXPECT_EQ(config.Get(0), kBom + "Language=Delphi XE7");
    const IdeSelection selection = ReadIdeSelection(config);
    EXPECT_EQ(selection.LanguageText, "");
    EXPECT_EQ(selection.LanguageName, "");
    EXPECT_EQ(selection.VersionCode, 15);  // from the second line
    EXPECT_TRUE(selection.VersionGiven);

    // The same file with the key on the second line is read as meant.
    config = Load(fake, kBom + "\r\nLanguage=Delphi XE7\r\nLanguageVersion=15\r\n");
    EXPECT_EQ(ReadIdeSelection(config).LanguageText, "Delphi XE7");
}

TEST(BadInputConfig, AByteOrderMarkBeforeASectionHeaderLeavesTheSectionUnopened) {
    testing::FakePlatform fake;
    // Trimming takes control characters only; the mark's bytes are above 32.
    const StringList config = Load(fake, kBom + "[REGISTER]\r\nHELP=a.hlp\r\n[DELETE]\r\nFILE=old.dcu\r\n");
    EXPECT_TRUE(SectionLines(config, kRegisterSection).empty());
    EXPECT_EQ(Keys(SectionLines(config, kDeleteSection)), Strings{"FILE=old.dcu"});
}

TEST(BadInputConfig, VersionTextsWithNulOrLongDigitsDecodeToZero) {
    struct Case {
        std::string languageVersion;
        std::string versionText;
        int expected;
    };
    const Case cases[] = {
        {"15\0"s, "", 0},                        // nothing may follow the digits
        {"", "XE7\0"s, 0},                       // the table is matched exactly
        {std::string(1 << 20, '1'), "", 0},      // far too large
        {"00000000000000000000000015", "", 15},  // leading zeros are digits like any other
        {"", std::string(1 << 20, '7'), 0},
        {"\r15", "", 0},  // only blanks are skipped
    };
    for (const Case& c : cases)
        EXPECT_EQ(DecodeVersionNumber(c.languageVersion, c.versionText), c.expected)
            << c.languageVersion.size() << " / " << c.versionText.size();
}

// The window's start-up over a bad file: no crash, the defined captions.
// The mark hides "Language" from the lookup, so no IDE is named: the start-up
// says so and ends instead of installing into folders relative to nowhere.
TEST(BadInputConfig, StartUpWithAByteOrderMarkFindsNoLanguageAndSaysSo) {
    testing::FakePlatform fake;
    fake.Files().AddFile(kIniPath, kBom + "Language=Delphi XE7\r\nComponent=Orvik\r\nComponentVersion=3.2\r\n");
    SetupState state;
    TSetupForm form(fake.Platform(), state);
    form.FormCreate();
    EXPECT_TRUE(form.Terminated);
    EXPECT_EQ(form.ExitCode, TExitCode::IdeNotInstalled);
    EXPECT_EQ(form.Caption, "Orvik 3.2 - Setup");
    EXPECT_EQ(form.InstallName, "Orvik for ");
    ASSERT_NE(form.Install, nullptr);
    EXPECT_FALSE(form.Install->IsInstalled);
    ASSERT_EQ(fake.Ui().messages.size(), 1u);
    EXPECT_NE(fake.Ui().messages[0].text.find("\"Language\" = \"\""), std::string::npos) << fake.Ui().messages[0].text;
}

TEST(BadInputConfig, StartUpWithNulBytesAndAMegabyteLineGoesOn) {
    testing::FakePlatform fake;
    fake.Files().AddFile(kIniPath, "\0\0\0\r\nMessage="s + std::string(1 << 20, 'x') +
                                       "\r\nLanguage=Delphi 7\r\nComponent=Or\0vik\r\n"s);
    fake.Files().AddFolder("C:\\D7");
    fake.Registry().SetString(platform::RootKey::LocalMachine, "SOFTWARE\\Borland\\Delphi\\7.0", "RootDir", "C:\\D7");
    SetupState state;
    TSetupForm form(fake.Platform(), state);
    form.FormCreate();
    EXPECT_FALSE(form.Terminated);
    EXPECT_EQ(form.InstallName, "Or\0vik for Delphi 7"s);
    ASSERT_NE(form.Install, nullptr);
    EXPECT_EQ(form.Install->RegKey, "SOFTWARE\\Borland\\Delphi\\7.0");
}

// The add-on script is read with the same line rules.
TEST(BadInputConfig, AddOnScriptWithMarkNulLongLineAndCrOnlyEnds) {
    struct Case {
        const char* name;
        std::string bytes;
        std::vector<addon::TCommand> commands;
    };
    using addon::TCommand;
    const Case cases[] = {
        {"mark hides the first word", kBom + "TITLE=x\r\nMESSAGE=y\r\n\r\n", {TCommand::Unknown, TCommand::Message}},
        {"NUL inside", "TI\0TLE=x\r\nTITLE=\0\r\n\r\n"s, {TCommand::Unknown, TCommand::Title}},
        {"CR only", "TITLE=x\rMESSAGE=y\r#end", {TCommand::Title, TCommand::Message}},
        {"no line end", "TITLE=x", {}},
        {"1 MB line", "MESSAGE=" + std::string(1 << 20, 'z') + "\r\n\r\n", {TCommand::Message}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        addon::AddOnScript script(c.bytes);
        std::vector<TCommand> read;
        addon::ScriptCommand command;
        while (script.ReadCommand(command)) {
            EXPECT_LE(command.argument.size(), 1000u);
            read.push_back(command.code);
        }
        EXPECT_EQ(read, c.commands);
    }
}

}  // namespace
}  // namespace orvik
