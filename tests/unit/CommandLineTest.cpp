// Setup.exe's command line: every switch in any order and letter case, the
// words the checker takes after /CHECK, and every word not understood named.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "setup/CommandLine.h"

namespace orvik {
namespace {

// Feeds argument lists to ParseCommandLine and compares the returned SetupCommandLine with a table
// row that writes the expected switches as one string of names. Two further tests work from
// SetupSwitches() instead: one looks for each switch name in the text UsageText builds from a
// parsed line, the other parses each name and reads the result through the member pointer in its
// spec. A switch added to that list is therefore tested without a new row here. The tests share no
// state.
struct Case {
    const char* name;
    std::vector<std::string> args;
    // Order does not matter, because each name is looked up on its own. A name that no check below
    // asks for would be ignored silently.
    const char* flags;  // the switches set, by their names: "remove silent"
    const char* log;
    // What is left for the checker, in the order given: with /check and /log= taken out, D:\dist
    // stays ahead of /strict.
    std::vector<std::string> checkArguments;
    const char* unknown;  // the word named as not understood
};

// Both strings are padded with blanks so that only a whole name matches: "addon" is not found in
// "noaddon". An empty list matches no name.
bool Has(const char* flags, const char* flag) {
    const std::string list = std::string(" ") + flags + " ";
    return list.find(std::string(" ") + flag + " ") != std::string::npos;
}

// A refused word does not clear the switches around it: /SILENT /REMOVE /quiet still sets both
// flags and names /quiet. A set flag alone therefore does not mean that the line was understood.
TEST(SetupCommandLine, SwitchesTable) {
    const Case cases[] = {
        {"nothing installs in the window", {}, "", "", {}, ""},
        {"remove in any letter case", {"/remove"}, "remove", "", {}, ""},
        {"remove after silent", {"/SILENT", "/REMOVE"}, "remove silent", "", {}, ""},
        {"remove after another switch", {"/NOADDON", "/Remove"}, "remove noaddon", "", {}, ""},
        {"quoted log path", {"/REMOVE", "/silent", "/LOG=\"C:\\a b.log\""}, "remove silent", "C:\\a b.log", {}, ""},
        {"log in lower case", {"/log=C:\\x.log", "/SILENT"}, "silent", "C:\\x.log", {}, ""},
        {"silent alone", {"/SILENT"}, "silent", "", {}, ""},
        {"no add-on", {"/silent", "/noaddon"}, "silent noaddon", "", {}, ""},
        {"question mark", {"/?"}, "help", "", {}, ""},
        {"help word", {"/help"}, "help", "", {}, ""},
        {"smoke", {"/Smoke"}, "smoke", "", {}, ""},
        {"empty argument says nothing", {"", "/SILENT"}, "silent", "", {}, ""},
        {"check with the checker's words",
         {"/CHECK", "/JSON", "--ini", "Other.ini", "D:\\dist"},
         "check",
         "",
         {"/JSON", "--ini", "Other.ini", "D:\\dist"},
         ""},
        {"check after its folder, with a log",
         {"D:\\dist", "/log=C:\\c.log", "/check", "/strict"},
         "check",
         "C:\\c.log",
         {"D:\\dist", "/strict"},
         ""},
        // What is not understood is named, the first word only.
        {"typo of silent", {"/quiet"}, "", "", {}, "/quiet"},
        {"another installer's switch", {"/VERYSILENT", "/SUPPRESSMSGBOXES"}, "", "", {}, "/VERYSILENT"},
        {"a switch written with a dash", {"-silent"}, "", "", {}, "-silent"},
        {"a switch with a value it does not take", {"/SILENT:yes"}, "", "", {}, "/SILENT:yes"},
        {"a word without a switch", {"C:\\dist"}, "", "", {}, "C:\\dist"},
        {"log without its file", {"/LOG="}, "", "", {}, "/LOG="},
        {"log without =", {"/LOG", "x.log"}, "", "", {}, "/LOG"},
        {"the unknown word beside known ones", {"/SILENT", "/REMOVE", "/quiet"}, "remove silent", "", {}, "/quiet"},
        {"a Setup-looking word after check", {"/CHECK", "/quiet"}, "check", "", {}, "/quiet"},
        {"check and remove together", {"/CHECK", "/REMOVE"}, "remove check", "", {}, "/REMOVE"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const SetupCommandLine line = ParseCommandLine(c.args);
        // Every row compares all six flags, so a switch set by mistake fails just as a missing one
        // does.
        EXPECT_EQ(line.Remove, Has(c.flags, "remove"));
        EXPECT_EQ(line.Silent, Has(c.flags, "silent"));
        EXPECT_EQ(line.Check, Has(c.flags, "check"));
        EXPECT_EQ(line.NoAddOn, Has(c.flags, "noaddon"));
        EXPECT_EQ(line.Help, Has(c.flags, "help"));
        EXPECT_EQ(line.Smoke, Has(c.flags, "smoke"));
        EXPECT_EQ(line.LogFile, c.log);
        EXPECT_EQ(line.CheckArguments, c.checkArguments);
        EXPECT_EQ(line.Unknown, c.unknown);
        // Problem must be empty exactly when Unknown is. Its wording is left to the usage test.
        EXPECT_EQ(line.Problem.empty(), std::string(c.unknown).empty()) << line.Problem;
    }
}

// The usage lists every switch of the table and, first, the word not understood.
TEST(SetupCommandLine, UsageNamesTheWordAndEverySwitch) {
    const std::string plain = UsageText(ParseCommandLine({"/?"}));
    EXPECT_EQ(plain.find("does not understand"), std::string::npos) << plain;
    for (const SwitchSpec& spec : SetupSwitches()) EXPECT_NE(plain.find(spec.Name), std::string::npos) << spec.Name;

    const std::string refused = UsageText(ParseCommandLine({"/SILENT", "/quiet"}));
    // rfind from position 0 can match only at the very start, so this requires the refusal to be
    // the first line.
    EXPECT_EQ(refused.rfind("Setup does not understand \"/quiet\": it is not a switch Setup knows.\n", 0), 0u)
        << refused;
    // The plain usage has to follow unchanged, as one piece, inside the refusal text.
    EXPECT_NE(refused.find(plain), std::string::npos);
    const std::string noFile = UsageText(ParseCommandLine({"/LOG="}));
    EXPECT_NE(noFile.find("\"/LOG=\": it needs a value"), std::string::npos) << noFile;
}

// Each switch of the table is understood whole in any letter case, and only whole.
TEST(SetupCommandLine, EverySwitchOfTheTableIsUnderstood) {
    for (const SwitchSpec& spec : SetupSwitches()) {
        std::string name = spec.Name;
        SCOPED_TRACE(name);
        // A spec with a Value pointer fills a text member; one without it sets the bool member
        // behind Flag.
        const bool valued = spec.Value != nullptr;
        std::string lower;
        for (const char c : name) lower += static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c);
        // The x goes straight after the name, so a valued switch must bring its own equals sign:
        // /LOG= becomes /log=x.
        const std::string word = (valued ? lower + "x" : lower);
        const SetupCommandLine line = ParseCommandLine({word});
        EXPECT_EQ(line.Unknown, "");
        if (valued) {
            EXPECT_EQ(line.*(spec.Value), "x");
        } else {
            EXPECT_TRUE(line.*(spec.Flag));
            // Tried for flag switches only, since a valued switch would take the extra letter as
            // its value. /SILENTX must be refused whole.
            EXPECT_EQ(ParseCommandLine({name + "X"}).Unknown, name + "X");
        }
    }
}

}  // namespace
}  // namespace orvik
