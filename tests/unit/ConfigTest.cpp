// The setup configuration file: loading, global lookup, section scans, the
// "Language" split and the version number.
#include "config/Config.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "support/FakePlatform.h"

namespace orvik {
namespace {

using Lines = std::vector<std::string>;

// Only an extension in the last path part is replaced. The dot in my.dist belongs to the folder,
// so Setup gets .ini appended, and Setup.Library.EXE loses just .EXE.
TEST(ConfigFile, PathIsTheProgramPathWithIni) {
    EXPECT_EQ(ConfigFilePath("D:\\dist\\Setup.exe"), "D:\\dist\\Setup.ini");
    EXPECT_EQ(ConfigFilePath("D:\\my.dist\\Setup"), "D:\\my.dist\\Setup.ini");
    EXPECT_EQ(ConfigFilePath("D:\\dist\\Setup.Library.EXE"), "D:\\dist\\Setup.Library.ini");
}

// CRLF, a lone LF and a lone CR each end one line, and an end at the close of the file adds no
// empty line after it. In "A=1\r\n\r\n\nB=2\r\n" the second CRLF and the lone LF each give an
// empty line, so four lines result.
TEST(ConfigFile, LoadKeepsEveryLineAsWritten) {
    struct Case {
        const char* name;
        std::string bytes;
        Lines lines;
    };
    const std::vector<Case> cases = {
        {"crlf", "A=1\r\nB=2\r\n", {"A=1", "B=2"}},
        {"lf", "A=1\nB=2\n", {"A=1", "B=2"}},
        {"cr", "A=1\rB=2\r", {"A=1", "B=2"}},
        {"mixed and last line without end", "A=1\r\nB=2\nC=3\rD=4", {"A=1", "B=2", "C=3", "D=4"}},
        {"empty lines stay", "A=1\r\n\r\n\nB=2\r\n", {"A=1", "", "", "B=2"}},
        {"nothing trimmed", "  A = 1 \t\r\n\tB=2  ", {"  A = 1 \t", "\tB=2  "}},
        {"byte-order mark stays in the first line",
         "\xEF\xBB\xBFLanguage=Delphi 7\r\n",
         {"\xEF\xBB\xBFLanguage=Delphi 7"}},
        {"empty file", "", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        testing::FakePlatform fake;
        fake.Files().AddFile("D:\\dist\\Setup.ini", c.bytes);
        StringList config;
        // The list starts filled to show that loading replaces its content instead of appending.
        // The empty file must leave no line at all.
        config.Add("left over");
        const ConfigLoadResult result =
            LoadConfig(fake.Platform().files, fake.Platform().shell, "D:\\dist\\Setup.ini", config);
        EXPECT_TRUE(result.ok);
        EXPECT_EQ(result.error, 0);
        EXPECT_EQ(config.Lines(), c.lines);
    }
}

// No file is added to the fake, so the load fails. The list must still be emptied, or a caller
// could go on with lines from an earlier load.
TEST(ConfigFile, MissingFileFailsWithPathAndReason) {
    testing::FakePlatform fake;
    StringList config;
    config.Add("left over");
    const ConfigLoadResult result =
        LoadConfig(fake.Platform().files, fake.Platform().shell, "D:\\dist\\Setup.ini", config);
    EXPECT_FALSE(result.ok);
    EXPECT_NE(result.error, 0);
    EXPECT_EQ(config.Count(), 0);
    // The expected reason is asked of the same shell by error number, so the test does not depend
    // on a fixed wording.
    const std::string reason = fake.Platform().shell.ErrorText(result.error);
    // Fatal on purpose: an empty reason would be found in any message, and the search below would
    // prove nothing.
    ASSERT_FALSE(reason.empty());
    EXPECT_NE(result.message.find("\"D:\\dist\\Setup.ini\""), std::string::npos) << result.message;
    // Line breaks, blanks and full stops at the end of the reason are cut off before the search,
    // so the message may embed it without them.
    EXPECT_NE(result.message.find(reason.substr(0, reason.find_last_not_of("\r\n .") + 1)), std::string::npos)
        << result.message;
}

TEST(ConfigFile, UnreadableFileFailsWithTheReadError) {
    testing::FakePlatform fake;
    fake.Files().AddFile("D:\\dist\\Setup.ini", "Language=Delphi 7\r\n");
    // The predicate accepts every operation and path, so the load fails although the file exists.
    // This separates a failing read from a missing file.
    fake.Faults().FailWhen([](const std::string&, const std::string&) { return true; });
    StringList config;
    const ConfigLoadResult result =
        LoadConfig(fake.Platform().files, fake.Platform().shell, "D:\\dist\\Setup.ini", config);
    EXPECT_FALSE(result.ok);
    EXPECT_NE(result.error, 0);
    EXPECT_EQ(config.Count(), 0);
    EXPECT_NE(result.message.find("D:\\dist\\Setup.ini"), std::string::npos);
}

// This lookup knows nothing of sections and trims nothing. It takes the first line whose text
// before the first equals sign is the whole key, letter case aside, so a COMPONENT line inside
// [REGISTER] hides a global Component further down.
TEST(ConfigLookup, MatchesTheNameBeforeTheFirstEquals) {
    struct Case {
        const char* name;
        Lines config;
        const char* key;
        // An empty result stands for a missing key as well as an empty value; the caller cannot
        // tell them apart. A single blank does count as a value.
        const char* value;
    };
    const std::vector<Case> cases = {
        {"first line wins", {"Component=First", "Component=Second"}, "Component", "First"},
        {"letter case of the name ignored", {"COMPONENTVERSION=2.1"}, "ComponentVersion", "2.1"},
        {"blank before equals does not match", {"Component = X"}, "Component", ""},
        {"blank after equals is kept", {"Component= X"}, "Component", " X"},
        {"value keeps later equals signs", {"Message=a=b"}, "Message", "a=b"},
        {"empty value reads as missing", {"DocType="}, "DocType", ""},
        {"one blank is a value", {"DocType= "}, "DocType", " "},
        {"missing key", {"Other=1"}, "Component", ""},
        {"line without equals never matches", {"Component", "Component=Y"}, "Component", "Y"},
        {"section line shadows a later global key",
         {"[REGISTER]", "COMPONENT=Quarry.TQuarryTable", "Component=Quarry"},
         "Component",
         "Quarry.TQuarryTable"},
        {"byte-order mark hides the first line's key",
         {"\xEF\xBB\xBF"
          "Component=Quarry",
          "ComponentVersion=1"},
         "Component",
         ""},
        {"name is not a prefix match", {"LanguageVersion=15"}, "Language", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(StringList(c.config).Value(c.key), c.value);
    }
}

// Unlike the global lookup, the section scan trims line, key and value and hands the key on in
// upper case: " PACKAGE = A.bpl Desc=with equals " gives PACKAGE and "A.bpl Desc=with equals". A
// trimmed line starting with a bracket closes the current section even if it is no complete
// header, but only the exact header, letter case aside, opens one.
TEST(ConfigSections, LineRules) {
    using Entry = std::pair<std::string, std::string>;
    struct Case {
        const char* name;
        Lines config;
        std::string_view header;
        // A list of pairs, not a map, because order counts and repeats must survive: a section
        // given twice yields COMPONENT=TA twice.
        std::vector<Entry> expected;
    };
    const std::vector<Case> cases = {
        {"lines before the first header are outside",
         {"PACKAGE=Early", "[REGISTER]", "PACKAGE=Quarry.bpl Quarry components"},
         kRegisterSection,
         {{"PACKAGE", "Quarry.bpl Quarry components"}}},
        {"header letter case and surrounding blanks do not matter",
         {"  [Register]\t", "Package = A.bpl Desc ", "help=Quarry.hlp"},
         kRegisterSection,
         {{"PACKAGE", "A.bpl Desc"}, {"HELP", "Quarry.hlp"}}},
        {"a header with more text does not open the section",
         {"[REGISTER] x", "PACKAGE=A", "[ REGISTER ]", "PACKAGE=B"},
         kRegisterSection,
         {}},
        {"another header ends the section",
         {"[REGISTER]", "COMPONENT=TA", "[Other]", "COMPONENT=TB"},
         kRegisterSection,
         {{"COMPONENT", "TA"}}},
        {"a section given twice is visited twice, interrupted by another",
         {"[REGISTER]", "COMPONENT=TA", "[DELETE]", "COMPONENT=TOld", "[REGISTER]", "COMPONENT=TA"},
         kRegisterSection,
         {{"COMPONENT", "TA"}, {"COMPONENT", "TA"}}},
        {"the delete scan sees only its own section",
         {"[REGISTER]", "COMPONENT=TA", "[DELETE]", "FILE=*.dcu", "PACKAGE=Old", "[REGISTER]", "HELP=x.hlp"},
         kDeleteSection,
         {{"FILE", "*.dcu"}, {"PACKAGE", "Old"}}},
        {"blank and empty lines are skipped, lines without equals ignored",
         {"[DELETE]", "", "   ", "FILE", "FILE=a.dcu"},
         kDeleteSection,
         {{"FILE", "a.dcu"}}},
        {"split at the first equals; value keeps the rest",
         {"[REGISTER]", " PACKAGE = A.bpl Desc=with equals "},
         kRegisterSection,
         {{"PACKAGE", "A.bpl Desc=with equals"}}},
        {"unknown keys are handed on for the caller to ignore",
         {"[DELETE]", "Nonsense=1", "=nothing before"},
         kDeleteSection,
         {{"NONSENSE", "1"}, {"", "nothing before"}}},
        {"a lone bracket is a header and ends the section",
         {"[REGISTER]", "COMPONENT=TA", "   [", "COMPONENT=TB"},
         kRegisterSection,
         {{"COMPONENT", "TA"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Collected first and compared as a whole, so a surplus, missing or reordered entry fails
        // the row.
        std::vector<Entry> seen;
        for (const SectionLine& line : SectionLines(StringList(c.config), c.header))
            seen.emplace_back(line.Key, line.Value);
        EXPECT_EQ(seen, c.expected);
    }
}

TEST(ConfigSections, VisitorGetsLineIndexesInFileOrder) {
    const StringList config(Lines{"Component=X", "[REGISTER]", "COMPONENT=TA", "", "PACKAGE=P.bpl D", "[DELETE]",
                                  "FILE=a", "[register]", "HELP=h.hlp"});
    std::vector<int> indexes;
    ForEachSectionLine(config, kRegisterSection,
                       [&indexes](const SectionLine& line) { indexes.push_back(line.Index); });
    EXPECT_EQ(indexes, (std::vector<int>{2, 4, 8}));
}

// The rest after the first blank is trimmed, so "Delphi  7 " gives 7 despite the double blank.
// Without a blank the whole text is the first word and the version stays empty.
TEST(ConfigLanguage, SplitsAtTheFirstBlank) {
    struct Case {
        const char* language;
        const char* word;
        const char* version;
    };
    const std::vector<Case> cases = {
        {"Delphi XE7", "Delphi", "XE7"},
        {"C++Builder 6", "C++Builder", "6"},
        {"RAD Studio 10 Seattle", "RAD", "Studio 10 Seattle"},
        {"XE7", "XE7", ""},
        {"", "", ""},
        {"Delphi  7 ", "Delphi", "7"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.language);
        const LanguageParts parts = SplitLanguage(c.language);
        EXPECT_EQ(parts.FirstWord, c.word);
        EXPECT_EQ(parts.VersionText, c.version);
    }
}

// A LanguageVersion that is not empty decides alone, even when it fails to convert: "fifteen"
// gives 0 although the text says XE7. Otherwise the version text is looked up in the table first
// and converted as a number only if it is not there, which is why "10" gives 2089 but "17" stays
// 17. The prefixes $, x and 0x mean hexadecimal, so x1F is 1 * 16 + 15 = 31.
TEST(ConfigLanguage, VersionNumberDecoding) {
    struct Case {
        const char* languageVersion;
        const char* versionText;
        int number;
    };
    const std::vector<Case> cases = {
        {"15", "XE7", 15},  // LanguageVersion wins
        {"15 ", "", 0},     // trailing blank: does not convert
        {" 15", "", 15},    // leading blanks skipped
        {"$F", "", 15},
        {"x1F", "", 31},
        {"0x10", "", 16},
        {"-3", "", -3},
        {"+7", "", 7},
        {"fifteen", "XE7", 0},  // given but not a number: 0, the text is not consulted
        {"", "XE", 2080},
        {"", "XE5", 2084},
        {"", "XE6", 2086},
        {"", "XE7", 2087},
        {"", "XE8", 2088},
        {"", "10", 2089},
        {"", "16", 2095},
        // The table is case-sensitive; "x" is a hexadecimal prefix, so xe7 is $E7.
        {"", "xe7", 0xE7},
        {"", "Seattle", 0},  // neither in the table nor a number
        {"", "", 0},
        {"", "7", 7},
        {"", "2009", 2009},
        {"", "2085", 2085},  // no text names 2085, but the number converts
        {"", "17", 17},      // beyond the table: converted
        {"", "10.3", 0},
    };
    for (const Case& c : cases) {
        // The quotes make leading and trailing blanks visible in a failure, as they separate "15 "
        // from " 15".
        SCOPED_TRACE(std::string("LanguageVersion '") + c.languageVersion + "' text '" + c.versionText + "'");
        EXPECT_EQ(DecodeVersionNumber(c.languageVersion, c.versionText), c.number);
    }
}

// Joins the steps tested above: both keys are looked up, Language is split, and the version is
// decoded from LanguageVersion or else from the split text. "Language=XE7" has no blank, so XE7
// becomes the name, no version text remains and the code is 0.
TEST(ConfigLanguage, IdeSelectionFromTheFile) {
    struct Case {
        Lines config;
        const char* languageName;
        int code;
        // The Language value stays whole and as written, even where LanguageVersion overrides the
        // version in it.
        const char* languageText;
        // Tells a code that came from LanguageVersion from one derived from the text. An empty
        // "LanguageVersion=" counts as not given, just as a missing line does.
        bool versionGiven;
    };
    const std::vector<Case> cases = {
        {{"Language=Delphi XE7", "LanguageVersion=15"}, "Delphi", 15, "Delphi XE7", true},
        {{"Language=Delphi XE7"}, "Delphi", 2087, "Delphi XE7", false},
        {{"Language=Delphi 7"}, "Delphi", 7, "Delphi 7", false},
        {{"Language=C++Builder 6"}, "C++Builder", 6, "C++Builder 6", false},
        {{"Language=Delphi xe7"}, "Delphi", 0xE7, "Delphi xe7", false},
        {{"Language=Delphi xe7", "LanguageVersion=15"}, "Delphi", 15, "Delphi xe7", true},
        {{"Language=XE7"}, "XE7", 0, "XE7", false},
        {{"LanguageVersion=2087"}, "", 2087, "", true},
        {{"LanguageVersion="}, "", 0, "", false},
        {{}, "", 0, "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(StringList(c.config).Text());
        const IdeSelection selection = ReadIdeSelection(StringList(c.config));
        EXPECT_EQ(selection.LanguageName, c.languageName);
        EXPECT_EQ(selection.VersionCode, c.code);
        EXPECT_EQ(selection.LanguageText, c.languageText);
        EXPECT_EQ(selection.VersionGiven, c.versionGiven);
    }
}

}  // namespace
}  // namespace orvik
