// The script lines the add-on installer refuses, and the path rules behind them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "addon/AddOnPaths.h"
#include "addon/ScriptRules.h"

namespace orvik::addon {
namespace {

// A line passes when LineRefusal returns an empty reason. Separators, colons, wildcards, control
// characters and device names are refused. A device name still counts as one with an extension or
// a blank after it, as in "nul.lnk" and "LPT9 .txt", but COM10 is taken as an ordinary name.
TEST(AddonScriptRules, LinkNamesMustBePlainFileNames) {
    struct Case {
        std::string line;
        bool refused;
    };
    const Case cases[] = {
        {"LINKAS=Tessel", false},
        {"LINKAS=Tessel Designer", false},
        {"LINKAS=Tessel Help.LNK", false},
        {"LINKAS=a.lnk.old", false},
        {"LINKAS=..", false},  // a name, not a part: "...lnk" inside the Tessel folder
        {"LINKAS=Console", false},
        {"LINKAS=COM10", false},
        {"LINKAS=..\\..\\Startup\\Tessel", true},
        {"LINKAS=../Startup/Tessel", true},
        {"LINKAS=Sub\\Tessel", true},
        {"LINKAS=\\Tessel", true},
        {"LINKAS=C:\\Users\\Public\\Desktop\\Tessel", true},
        {"LINKAS=C:Tessel", true},
        {"LINKAS=Tessel.lnk:stream", true},
        {"LINKAS=Tes*sel", true},
        {"LINKAS=Tes?sel", true},
        {"LINKAS=a|b", true},
        {"LINKAS=a\"b", true},
        {"LINKAS=a<b>", true},
        {"LINKAS=a\x01"
         "b",
         true},
        {"LINKAS=", true},
        {"LINKAS", true},  // the word alone: an empty name
        {"LINKAS=CON", true},
        {"LINKAS=nul.lnk", true},
        {"LINKAS=Com1", true},
        {"LINKAS=LPT9 .txt", true},
        {"  linkas = ..\\x ", true},
        // Other words are never refused, whatever their argument.
        {"TITLE=..\\..\\x", false},
        {"MESSAGE=C:\\x", false},
        {"DELETE=..\\..\\Windows\\x.dll", false},
        {"LINKAS ..\\x", false},  // no "=" and not the bare word: a comment
    };
    for (const Case& c : cases) {
        // ParseCommand runs first, so the blanks and the lower case in "  linkas = ..\x " are
        // sorted out before the rule sees the argument.
        const std::string reason = LineRefusal(ParseCommand(c.line));
        EXPECT_EQ(!reason.empty(), c.refused) << c.line << ": " << reason;
    }
}

TEST(AddonScriptRules, CopyPatternsMustStayInsideTheTesselFolder) {
    struct Case {
        std::string argument;
        bool refused;
    };
    const Case cases[] = {
        {"tessel.dll", false},
        {"*.chm", false},
        {"sub\\*.txt", false},
        {"sub/tessel.dll", false},
        {"voRuzedi.exe", false},
        {"", false},  // matches nothing and fails as such
        {"a..b.txt", false},
        {"..\\Setup.exe", true},
        {"..", true},
        {"sub\\..\\..\\x.dll", true},
        {"sub/../../x.dll", true},
        {".\\tessel.dll", true},
        {"...\\x", true},
        {"sub\\. .\\x", true},
        {"..\\..\\evil\\voRuzedi.exe", true},  // the remover is taken from the tessel folder too
        {"\\Windows\\x.dll", true},
        {"/x.dll", true},
        {"\\\\server\\share\\x.dll", true},
        {"C:\\Windows\\x.dll", true},
        {"C:x.dll", true},
        {"tessel.dll:stream", true},
        {"CON", true},
        {"sub\\nul.txt", true},
        {"aux\\x.txt", true},
        {"tab\there.txt", true},
    };
    for (const Case& c : cases) {
        // The command is built by hand, without ParseCommand, so the argument reaches the rule
        // exactly as the row spells it.
        const std::string reason = LineRefusal(ScriptCommand{TCommand::CopyFile, c.argument});
        EXPECT_EQ(!reason.empty(), c.refused) << c.argument << ": " << reason;
    }
}

// Only the end of the name counts, in any letter case, and the dot belongs to it: "a.lnk.old"
// becomes "a.lnk.old.lnk" and "lnk" becomes "lnk.lnk".
TEST(AddonScriptRules, LinkFileNameAppendsTheExtensionUnlessTheNameEndsInIt) {
    struct Case {
        std::string name;
        std::string file;
    };
    const Case cases[] = {
        {"Tessel", "Tessel.lnk"},
        {"Tessel.lnk", "Tessel.lnk"},
        {"Tessel.LNK", "Tessel.LNK"},
        {"a.lnk.old", "a.lnk.old.lnk"},
        {"a.lnkx", "a.lnkx.lnk"},
        {"lnk", "lnk.lnk"},
        {".lnk", ".lnk"},
        {"x.Lnk", "x.Lnk"},
    };
    for (const Case& c : cases) EXPECT_EQ(LinkFileName(c.name), c.file) << c.name;
}

TEST(AddonScriptRules, RefusedLinesNamesEveryCarriedOutLineItRefuses) {
    const std::string script =
        "# add-on\r\n"
        "COPYFILE=tessel.dll\r\n"
        "LINKAS=..\\..\\Startup\\Tessel\r\n"
        "COPYFILE=..\\..\\Windows\\win.ini\r\n"
        "LINKAS=Tessel\r\n"
        "LINKAS=C:\\never\\carried\\out";  // the last line is never run
    const std::vector<RefusedLine> refused = RefusedLines(script);
    ASSERT_EQ(refused.size(), 2u);
    EXPECT_EQ(refused[0].number, 3);
    EXPECT_EQ(refused[0].text, "LINKAS=..\\..\\Startup\\Tessel");
    EXPECT_EQ(refused[1].number, 4);
    const std::string message = RefusalMessage(refused[0]);
    // rfind with position 0 looks only at the start, so this is a starts-with check. The length
    // check after it asks for some reason behind the prefix and leaves its wording open.
    EXPECT_EQ(message.rfind("Setup.dat line 3 refused: LINKAS=..\\..\\Startup\\Tessel: ", 0), 0u) << message;
    EXPECT_GT(message.size(), std::string("Setup.dat line 3 refused: LINKAS=..\\..\\Startup\\Tessel: ").size());

    EXPECT_TRUE(RefusedLines("").empty());
    // The same bad line goes unreported while it ends the script and is reported once a further
    // line follows it.
    EXPECT_TRUE(RefusedLines("LINKAS=..\\x").empty());
    EXPECT_EQ(RefusedLines("LINKAS=..\\x\n#").size(), 1u);
}

TEST(AddonPaths, FullPathsAndWhatLiesBelowAFolder) {
    struct Case {
        std::string path;
        bool full;
    };
    const Case full[] = {
        {"C:\\Program Files\\Marrowind\\Tessel", true},
        {"c:/x", true},
        {"C:\\", true},
        {"\\\\server\\share\\x", true},
        {"sub\\tessel.dll", false},
        {"tessel.dll", false},
        {"C:tessel.dll", false},
        {"\\Windows", false},
        {"\\\\?\\C:\\x", false},
        {"\\\\.\\C:\\x", false},
        {"C:\\x\\..\\Windows", false},
        {"C:\\x\\.\\y", false},
        {"C:\\x\\*.dll", false},
        {"C:\\x\\a.dll:s", false},
        {"C:\\x\\a\tb", false},
        {"", false},
        {"C:", false},
    };
    for (const Case& c : full) EXPECT_EQ(IsFullPath(c.path), c.full) << c.path;

    struct Below {
        std::string path;
        std::string folder;
        bool below;
        bool inOrBelow;
    };
    const Below cases[] = {
        {"C:\\PF\\Tessel\\a.dll", "C:\\PF\\Tessel", true, true},
        {"c:\\pf\\tessel\\sub\\a.dll", "C:\\PF\\Tessel\\", true, true},
        {"C:/PF/Tessel/a.dll", "C:\\PF\\Tessel", true, true},
        {"C:\\PF\\Tessel", "C:\\PF\\Tessel", false, true},
        {"C:\\PF\\Tessel\\", "C:\\PF\\Tessel", false, true},
        {"C:\\PF\\TesselX\\a.dll", "C:\\PF\\Tessel", false, false},
        {"C:\\PF\\Tessel\\..\\..\\Windows\\a.dll", "C:\\PF\\Tessel", false, false},
        {"C:\\PF\\a.dll", "C:\\PF\\Tessel", false, false},
        {"Tessel\\a.dll", "Tessel", false, false},
        {"C:\\PF\\Tessel\\a.dll", "PF\\Tessel", false, false},
        {"D:\\PF\\Tessel\\a.dll", "C:\\PF\\Tessel", false, false},
    };
    for (const Below& c : cases) {
        EXPECT_EQ(LiesBelow(c.path, c.folder), c.below) << c.path << " in " << c.folder;
        EXPECT_EQ(LiesInOrBelow(c.path, c.folder), c.inOrBelow) << c.path << " in " << c.folder;
    }
}

}  // namespace
}  // namespace orvik::addon
