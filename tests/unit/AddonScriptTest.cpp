// The add-on script, its installer run and the add-on offer, against the
// in-memory platform.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "addon/Installer.h"
#include "addon/TesselSetup.h"
#include "support/FakePlatform.h"

namespace orvik::addon {
namespace {

using platform::MessageAnswer;
using platform::MessageButtons;
using platform::MessageIcon;
using platform::RootKey;
using testing::FakePlatform;

const std::string kUninstall = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall";
const std::string kDist = "D:\\Dist\\";
const std::string kShipped = "D:\\Dist\\tessel\\";
// Ends in a backslash so that names can be appended directly. The registry entry and the Dir
// records expected below spell the same folder without it.
const std::string kAddOnDir = "C:\\Program Files\\Marrowind\\Tessel\\";
const std::string kPrograms = "C:\\Users\\Ann\\Start Menu\\Programs";
const std::string kDefaultSetup = "D:\\Dist\\Setup.exe";
// A packed file time; in a record it reads [1512797184]. The shipped files have it and their
// copies keep it, which is why the expected stamps can be written down in advance.
const std::uint32_t kShippedTime = 0x5A2B7400;

// Gives the codes names so that a failed comparison prints a command word instead of a number. The
// switch has no default, so a compiler that checks enum switches can point out a TCommand left out
// here; the "?" is reached only with a value outside the enumerators.
const char* CodeName(TCommand code) {
    switch (code) {
        case TCommand::Plugin: return "PLUGIN";
        case TCommand::Title: return "TITLE";
        case TCommand::LinkAs: return "LINKAS";
        case TCommand::OnError: return "ONERROR";
        case TCommand::OnSuccess: return "ONSUCCESS";
        case TCommand::Message: return "MESSAGE";
        case TCommand::Delete: return "DELETE";
        case TCommand::CopyFile: return "COPYFILE";
        case TCommand::Unknown: return "-";
    }
    return "?";
}

// A word that is no command is not an error. It comes back as Unknown together with whatever stood
// after the "=", and this is how comments and blank lines get through the reader.
TEST(AddonScriptReader, SplitsWordAndArgument) {
    struct Case {
        std::string line;
        TCommand code;
        std::string argument;
    };
    // The argument is cut to 1000 characters before it is trimmed. With two leading blanks and
    // 1200 z that leaves 1000 - 2 = 998 z; trimming first would have left 1000.
    const Case cases[] = {
        {"COPYFILE=tessel.dll", TCommand::CopyFile, "tessel.dll"},
        {"  copyfile =  tessel.dll \t", TCommand::CopyFile, "tessel.dll"},
        {"COPYFILE", TCommand::CopyFile, ""},   // no "=": the whole line is the word
        {"  COPYFILE", TCommand::Unknown, ""},  // ... untrimmed, so not a command word
        {"COPYFILE ", TCommand::Unknown, ""},
        {"CopyFile=", TCommand::CopyFile, ""},
        {"PLUGIN=Tessel 2.0", TCommand::Plugin, "Tessel 2.0"},
        {"Title=T", TCommand::Title, "T"},
        {"linkas=Tessel Help", TCommand::LinkAs, "Tessel Help"},
        {"OnError=a#b", TCommand::OnError, "a#b"},
        {"ONSUCCESS=ok", TCommand::OnSuccess, "ok"},
        {"MESSAGE=x=y", TCommand::Message, "x=y"},  // only the first "=" splits
        {"DELETE=anything", TCommand::Delete, "anything"},
        {"COPYFILES=a", TCommand::Unknown, "a"},
        {"# COPYFILE=a", TCommand::Unknown, "a"},
        {"", TCommand::Unknown, ""},
        {"=value", TCommand::Unknown, "value"},
        {"MESSAGE=" + std::string(999, 'x') + "   y", TCommand::Message, std::string(999, 'x')},  // cut, then trimmed
        {"MESSAGE=  " + std::string(1200, 'z'), TCommand::Message, std::string(998, 'z')},
    };
    for (const Case& c : cases) {
        const ScriptCommand command = ParseCommand(c.line);
        EXPECT_STREQ(CodeName(command.code), CodeName(c.code)) << c.line.substr(0, 40);
        EXPECT_EQ(command.argument, c.argument) << c.line.substr(0, 40);
    }
}

// A command comes out only when something follows its line break. "TITLE=A\r\n" ends with the
// break and yields nothing; one more "\r\n" lets A through. \r\n counts as one break, and a lone
// \r or \n does too.
TEST(AddonScriptReader, TheLineThatEndsTheFileIsNeverCarriedOut) {
    struct Case {
        const char* name;
        std::string bytes;
        std::vector<std::string> arguments;  // of the commands read, in order
    };
    const Case cases[] = {
        {"empty file", "", {}},
        {"single line without break", "TITLE=A", {}},
        {"single line with break", "TITLE=A\r\n", {}},
        {"empty line after it", "TITLE=A\r\n\r\n", {"A"}},
        {"two lines", "TITLE=A\r\nTITLE=B", {"A"}},
        {"LF breaks", "TITLE=A\nTITLE=B\n#end\n", {"A", "B"}},
        {"CR breaks", "TITLE=A\rTITLE=B\r#", {"A", "B"}},
        {"blank lines inside", "\r\n\r\nTITLE=A\r\n#\r\n", {"", "", "A"}},
    };
    for (const Case& c : cases) {
        AddOnScript script(c.bytes);
        std::vector<std::string> arguments;
        ScriptCommand command;
        while (script.ReadCommand(command)) arguments.push_back(command.argument);
        EXPECT_EQ(arguments, c.arguments) << c.name;
        EXPECT_FALSE(script.ReadCommand(command)) << c.name << ": the end stays the end";
    }
}

// A script has one command to a line, so # stands for a line break inside a text. Each # becomes
// its own \r, which is why ## gives an empty line.
TEST(AddonScriptReader, BreakLinesTurnsHashesIntoCarriageReturns) {
    EXPECT_EQ(BreakLines("a#b##c"), "a\rb\r\rc");
    EXPECT_EQ(BreakLines(""), "");
    EXPECT_EQ(BreakLines("plain"), "plain");
}

// The version must have another word before it: "2.1" alone gives nothing. One leading v or V and
// blanks after the word are dropped, and what is left must be numbers joined by single dots, so
// 2..1, 2., .2 and 10.4b give an empty string.
TEST(AddonScriptReader, VersionInTitleIsTheTitlesLastWordWhenItIsAVersion) {
    const struct {
        const char* title;
        const char* version;
    } rows[] = {
        {"Tessel 2.1", "2.1"},
        {"Tessel v2.1.4", "2.1.4"},
        {"Tessel Designer V3 ", "3"},
        {"Tessel", ""},
        {"2.1", ""},
        {"Tessel 2.1 beta", ""},
        {"Tessel 2..1", ""},
        {"Tessel 2.", ""},
        {"Tessel .2", ""},
        {"Tessel version", ""},
        {"", ""},
        {"Tessel 10.4b", ""},
    };
    for (const auto& row : rows) EXPECT_EQ(VersionInTitle(row.title), row.version) << row.title;
}

// A distribution in D:\Dist with the add-on's files in D:\Dist\tessel.
class AddonRunTest : public ::testing::Test {
protected:
    // Sets up a machine without the add-on: the shipped files, the folders of Windows and the
    // Start menu, and the registry values for Program Files and Programs. No Setup.dat is added,
    // so a test has to call Script before a run can get anywhere.
    AddonRunTest() {
        fake.Shell().programPath = kDefaultSetup;
        fake.Registry().SetString(RootKey::LocalMachine, "Software\\Microsoft\\Windows\\CurrentVersion",
                                  "ProgramFilesDir", "C:\\Program Files");
        fake.Registry().SetString(RootKey::CurrentUser,
                                  "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders", "Programs",
                                  kPrograms);
        fake.Files().AddFolder(kPrograms);
        fake.Files().AddFolder("C:\\Windows");
        fake.Files().AddFile(kShipped + "tessel.dll", "dll", platform::kAttrArchive, kShippedTime);
        fake.Files().AddFile(kShipped + "Tessel.chm", "help", platform::kAttrArchive | platform::kAttrReadOnly,
                             kShippedTime);
        fake.Files().AddFile(kShipped + "readme.txt", "read me", platform::kAttrArchive | platform::kAttrHidden,
                             kShippedTime);
        fake.Files().AddFile(kShipped + "voRuzedi.exe", "remover", platform::kAttrArchive, kShippedTime);
        fake.Files().AddFolder(kShipped + "samples.txt");  // a folder whose name matches *.txt
        // Closing and refusal texts go through this hook into finish instead of a message box, so
        // fake.Ui().messages holds just the questions and the MESSAGE texts. The lambda uses the
        // fixture, which outlives the runs a test makes.
        state.MessageHook = [this](const std::string& text) { finish.push_back(text); };
    }

    // Replaces the Setup.dat of an earlier call. The scripts passed in often end in "#": the last
    // line is not carried out, so without such a line the command before it would be lost.
    void Script(const std::string& text) { fake.Files().AddFile(kShipped + "Setup.dat", text); }

    // Builds a new TesselSetup for the run and lets it go on return. Tests that ask for
    // LastCopied, AddOnTitle or Bookkeeping afterwards build their own.
    AddOnResult Run() {
        TesselSetup setup(fake.Platform(), state);
        return setup.InstallAddOn();
    }

    // The key comes from the fixed title and the folder, not from the script's TITLE or PLUGIN
    // text, so runs into the default folder share one entry whatever their script says.
    std::string Entry() const { return kUninstall + "\\" + KeyNameFor("Tessel Add-On", kAddOnDir); }
    std::string DllValue() {
        return fake.Registry().GetString(RootKey::CurrentUser, "Software\\Marrowind\\Tessel", "dll");
    }
    // Collects prefix1, prefix2 and so on up to the first number without a value. A gap in the
    // installer's numbering would therefore show up as a shorter list.
    std::vector<std::string> Recorded(const std::string& prefix) {
        std::vector<std::string> entries;
        const std::string setup = Entry() + "\\Setup";
        for (int n = 1; fake.Registry().HasValue(RootKey::LocalMachine, setup, prefix + std::to_string(n)); ++n)
            entries.push_back(fake.Registry().GetString(RootKey::LocalMachine, setup, prefix + std::to_string(n)));
        return entries;
    }
    static std::string Stamped(const std::string& path, std::int32_t stamp) {
        return path + " [" + std::to_string(stamp) + "]";
    }

    FakePlatform fake;
    SetupState state;
    std::vector<std::string> finish;
};

// One script with each command word except TITLE and ONERROR. The #end line keeps ONSUCCESS from
// being the last line, which would not be carried out and would leave the default closing
// sentence.
TEST_F(AddonRunTest, AWholeScriptCopiesLinksRecordsAndReports) {
    Script(
        "# Tessel add-on\r\n"
        "PLUGIN=Tessel 3\r\n"
        "COPYFILE=tessel.dll\r\n"
        "LINKAS=Tessel Designer\r\n"
        "COPYFILE=*.chm\r\n"
        "COPYFILE=voRuzedi.exe\r\n"
        "LINKAS=Tessel Help.LNK\r\n"
        "MESSAGE=Read the help#first\r\n"
        "DELETE=old.dll\r\n"
        "ONSUCCESS=All done#Enjoy\r\n"
        "#end\r\n");
    TesselSetup setup(fake.Platform(), state);
    EXPECT_EQ(setup.InstallAddOn(), AddOnResult::Succeeded);

    // The question, then the script's message.
    ASSERT_EQ(fake.Ui().messages.size(), 2u);
    // PLUGIN both sets the title and asks whether to go on. No answer is queued in this test, so
    // the run continues on the one the fake gives by itself.
    EXPECT_EQ(fake.Ui().messages[0].text, "You are about to install:\rTessel 3");
    EXPECT_EQ(fake.Ui().messages[0].caption, "Marrowind Installer");
    EXPECT_EQ(fake.Ui().messages[0].icon, MessageIcon::Information);
    EXPECT_EQ(fake.Ui().messages[0].buttons, MessageButtons::OkCancel);
    EXPECT_EQ(fake.Ui().messages[1].text, "Read the help\rfirst");
    EXPECT_EQ(fake.Ui().messages[1].caption, "Marrowind Installer");
    EXPECT_EQ(fake.Ui().messages[1].icon, MessageIcon::Information);
    EXPECT_EQ(fake.Ui().messages[1].buttons, MessageButtons::Ok);
    // The title, " Installation" and two breaks come first, then the ONSUCCESS text with its #
    // turned into a break.
    EXPECT_EQ(finish, (std::vector<std::string>{"Tessel 3 Installation\r\rAll done\rEnjoy"}));

    // Copies: read-only dropped, other attributes kept; the remover is not among them.
    EXPECT_EQ(fake.Files().Content(kAddOnDir + "tessel.dll"), std::optional<std::string>("dll"));
    EXPECT_EQ(fake.Files().Content(kAddOnDir + "Tessel.chm"), std::optional<std::string>("help"));
    EXPECT_EQ(fake.Files().Attributes(kAddOnDir + "Tessel.chm") & platform::kAttrReadOnly, 0u);
    EXPECT_FALSE(fake.Files().Exists(kAddOnDir + "voRuzedi.exe"));
    EXPECT_EQ(fake.Files().Content("C:\\Windows\\voRuzedi.exe"), std::optional<std::string>("remover"));
    // The value follows the DLL, not the help file or the remover copied after it. A later run
    // reads it to find the add-on's folder.
    EXPECT_EQ(DllValue(), kAddOnDir + "tessel.dll");

    // Both links point at the last ordinary copy before them: the remover line leaves LastCopied alone.
    ASSERT_EQ(fake.Shell().shortcuts.size(), 2u);
    const platform::ShortcutSpec& designer = fake.Shell().shortcuts[0];
    EXPECT_EQ(designer.linkPath, kPrograms + "\\Tessel\\Tessel Designer.lnk");
    EXPECT_EQ(designer.target, kAddOnDir + "tessel.dll");
    EXPECT_EQ(designer.description, "Tessel Designer");
    EXPECT_EQ(designer.arguments, "");
    EXPECT_EQ(designer.workingDir, kAddOnDir);
    EXPECT_EQ(fake.Shell().shortcuts[1].linkPath, kPrograms + "\\Tessel\\Tessel Help.LNK");
    // The second link follows COPYFILE=*.chm, so a wildcard copy sets the target too, here to the
    // single file it matched. Its name already ends in .LNK and is left as it is.
    EXPECT_EQ(fake.Shell().shortcuts[1].target, kAddOnDir + "Tessel.chm");
    EXPECT_EQ(setup.LastCopied(), kAddOnDir + "Tessel.chm");

    // The bookkeeping: the created folders, every copy and link with its stamp, and the entry.
    EXPECT_EQ(Recorded("Dir"),
              (std::vector<std::string>{"C:\\Program Files\\Marrowind\\Tessel", kPrograms + "\\Tessel"}));
    // The time of a link is not known in advance like that of a copy, so it is read from the fake.
    // One value serves both links, which holds as long as the fake gives the two the same time.
    const std::int32_t linkTime =
        static_cast<std::int32_t>(fake.Files().DosTime(kPrograms + "\\Tessel\\Tessel Designer.lnk"));
    // Copies and links share one numbering in script order: DLL, link, help file, link. The
    // remover was copied as well but has no record.
    EXPECT_EQ(Recorded("File"),
              (std::vector<std::string>{Stamped(kAddOnDir + "tessel.dll", kShippedTime),
                                        Stamped(kPrograms + "\\Tessel\\Tessel Designer.lnk", linkTime),
                                        Stamped(kAddOnDir + "Tessel.chm", kShippedTime),
                                        Stamped(kPrograms + "\\Tessel\\Tessel Help.LNK", linkTime)}));
    // The name ends in a blank. An entry for a second folder has its number before that blank, as
    // in "Tessel Add-On [2] ".
    EXPECT_EQ(fake.Registry().GetString(RootKey::LocalMachine, Entry(), "DisplayName"), "Tessel Add-On ");
    EXPECT_EQ(fake.Registry().GetString(RootKey::LocalMachine, Entry(), "InstallLocation"),
              "C:\\Program Files\\Marrowind\\Tessel");
    // The remover's path and the key name are quoted separately because the key name contains
    // blanks. It reaches the remover as one argument and tells it which entry to take away.
    EXPECT_EQ(fake.Registry().GetString(RootKey::LocalMachine, Entry(), "UninstallString"),
              "\"C:\\Windows\\voRuzedi.exe\" \"" + KeyNameFor("Tessel Add-On", kAddOnDir) + "\"");
    // The title "Tessel 3" gives the version deployment tools show.
    EXPECT_EQ(fake.Registry().GetString(RootKey::LocalMachine, Entry(), "DisplayVersion"), "3");
}

// The result picks the closing sentence, and ONSUCCESS and ONERROR only replace the default one.
// The title goes in front; when no TITLE was carried out, the text begins with the blank of "
// Installation".
TEST_F(AddonRunTest, ClosingTextAndResultFollowTheScript) {
    struct Case {
        const char* name;
        std::string script;
        AddOnResult result;
        std::string closing;
    };
    const std::string success = "Installation successful";
    const std::string failure = "Installation failed!";
    // In the row where a failure stops the script, the first ONERROR was read before the failing
    // COPYFILE and is used. The TITLE and the second ONERROR come after it and are not carried
    // out, so the title stays empty and the text stays "Bad". A bare COPYFILE is a command with an
    // empty argument and fails; it is not passed over like a comment.
    const Case cases[] = {
        {"empty script", "", AddOnResult::Succeeded, " Installation\r\r" + success},
        {"one line", "COPYFILE=tessel.dll", AddOnResult::Succeeded, " Installation\r\r" + success},
        {"ONSUCCESS as the last line", "TITLE=T\r\nONSUCCESS=Yes", AddOnResult::Succeeded,
         "T Installation\r\r" + success},
        {"ONSUCCESS before an empty line", "TITLE=T\r\nONSUCCESS=Yes#!\r\n\r\n", AddOnResult::Succeeded,
         "T Installation\r\rYes\r!"},
        {"nothing matches", "TITLE=T\r\nCOPYFILE=*.none\r\n#", AddOnResult::Failed, "T Installation\r\r" + failure},
        {"only a folder matches", "COPYFILE=samples.txt\r\n#", AddOnResult::Failed, " Installation\r\r" + failure},
        {"a failure stops the script", "ONERROR=Bad#luck\r\nCOPYFILE=missing.dll\r\nTITLE=Never\r\nONERROR=Never\r\n#",
         AddOnResult::Failed, " Installation\r\rBad\rluck"},
        {"empty COPYFILE argument", "COPYFILE\r\n#", AddOnResult::Failed, " Installation\r\r" + failure},
        {"indented word without = is a comment", "  COPYFILE\r\n#", AddOnResult::Succeeded,
         " Installation\r\r" + success},
        {"lower-case word with blanks", "title = T \r\ncopyfile = tessel.dll \r\n#", AddOnResult::Succeeded,
         "T Installation\r\r" + success},
        {"DELETE does nothing", "DELETE=tessel.dll\r\n#", AddOnResult::Succeeded, " Installation\r\r" + success},
    };
    for (const Case& c : cases) {
        FakePlatform world;
        world.Shell().programPath = kDefaultSetup;
        world.Files().AddFile(kShipped + "tessel.dll", "dll");
        world.Files().AddFolder(kShipped + "samples.txt");
        world.Files().AddFile(kShipped + "Setup.dat", c.script);
        std::vector<std::string> texts;
        SetupState runState;
        runState.MessageHook = [&texts](const std::string& text) { texts.push_back(text); };
        TesselSetup setup(world.Platform(), runState);
        EXPECT_EQ(setup.InstallAddOn(), c.result) << c.name;
        EXPECT_EQ(texts, std::vector<std::string>{c.closing}) << c.name;
        EXPECT_EQ(setup.Succeeded(), c.result == AddOnResult::Succeeded) << c.name;
    }
}

// The constructor adds no Setup.dat. The text shown then has no title or " Installation" around
// it, and the unchanged registry and absent folder show that the script is looked for before
// anything is created.
TEST_F(AddonRunTest, MissingScriptReportsAndTouchesNothing) {
    const std::string registryBefore = fake.Registry().Export(RootKey::LocalMachine, "SOFTWARE");
    EXPECT_EQ(Run(), AddOnResult::Failed);
    EXPECT_EQ(finish, std::vector<std::string>{"Configuration file not found"});
    EXPECT_EQ(fake.Registry().Export(RootKey::LocalMachine, "SOFTWARE"), registryBefore);
    EXPECT_FALSE(fake.Files().Exists(kAddOnDir));
}

TEST_F(AddonRunTest, ScriptAndSourcesAreTakenFromBesideTheProgram) {
    // The program lies elsewhere than D:\Dist: only its own tessel folder counts.
    fake.Shell().programPath = "E:\\Media\\Setup.exe";
    Script("COPYFILE=tessel.dll\r\n#");  // D:\Dist's script must not run
    // The pattern names a sub-folder, but extras belongs to the source only: a.txt and b.txt land
    // directly in the add-on folder.
    fake.Files().AddFile("E:\\Media\\tessel\\Setup.dat", "TITLE=Media\r\nCOPYFILE=extras\\*.txt\r\n#");
    fake.Files().AddFile("E:\\Media\\tessel\\extras\\a.txt", "a");
    fake.Files().AddFile("E:\\Media\\tessel\\extras\\b.txt", "b");
    // Stands where the pattern would lead if it were taken from the program's own folder instead
    // of the tessel folder below it; a copy with "decoy" in it would give that away.
    fake.Files().AddFile("E:\\Media\\extras\\a.txt", "decoy");
    EXPECT_EQ(Run(), AddOnResult::Succeeded);
    EXPECT_EQ(finish, std::vector<std::string>{"Media Installation\r\rInstallation successful"});
    EXPECT_EQ(fake.Files().Content(kAddOnDir + "a.txt"), std::optional<std::string>("a"));
    EXPECT_EQ(fake.Files().Content(kAddOnDir + "b.txt"), std::optional<std::string>("b"));
    EXPECT_FALSE(fake.Files().Exists(kAddOnDir + "tessel.dll"));
}

// A failed copy does not break off the wildcard. The remaining matches are still tried, and only
// then does the step fail and the script stop.
TEST_F(AddonRunTest, AWildcardCopySucceedsOnlyWhenEveryFileWasCopied) {
    fake.Files().AddFile(kShipped + "z.txt", "z");  // matched after readme.txt
    // TITLE=after is a probe: AddOnTitle stays empty only if the script stopped at the failed
    // copy.
    Script("COPYFILE=*.txt\r\nTITLE=after\r\n#");
    fake.Faults().FailWhen([](const std::string& operation, const std::string& subject) {
        return operation == "CopyFile" && subject.find("readme.txt") != std::string::npos;
    });
    TesselSetup setup(fake.Platform(), state);
    EXPECT_EQ(setup.InstallAddOn(), AddOnResult::Failed);
    EXPECT_EQ(finish, std::vector<std::string>{" Installation\r\rInstallation failed!"});
    EXPECT_EQ(setup.AddOnTitle(), "");  // the script stopped
    // The later match was still copied; only what was written is recorded for the remover.
    EXPECT_EQ(fake.Files().Content(kAddOnDir + "z.txt"), std::optional<std::string>("z"));
    EXPECT_FALSE(fake.Files().Exists(kAddOnDir + "readme.txt"));
    EXPECT_EQ(Recorded("File"),
              std::vector<std::string>{
                  Stamped(kAddOnDir + "z.txt", static_cast<std::int32_t>(fake.Files().DosTime(kAddOnDir + "z.txt")))});
}

TEST_F(AddonRunTest, AWildcardCopyTakesFilesOnlyAndKeepsTheirAttributesLessReadOnly) {
    // An older read-only copy must still be overwritten, so the installer has to get past the
    // target's attribute before it copies.
    fake.Files().AddFile(kAddOnDir + "readme.txt", "old", platform::kAttrReadOnly);  // read-only target
    Script("COPYFILE=*.txt\r\n#");
    EXPECT_EQ(Run(), AddOnResult::Succeeded);
    EXPECT_EQ(fake.Files().Content(kAddOnDir + "readme.txt"), std::optional<std::string>("read me"));
    // These are exactly the source's attributes: archive and hidden come across, and the read-only
    // flag of the replaced file does not survive.
    EXPECT_EQ(fake.Files().Attributes(kAddOnDir + "readme.txt"), platform::kAttrArchive | platform::kAttrHidden);
    EXPECT_FALSE(fake.Files().Exists(kAddOnDir + "samples.txt"));
    // The one record is readme.txt. The folder samples.txt matches the pattern too but is passed
    // over, and it does not fail the step, since a file did match.
    EXPECT_EQ(Recorded("File").size(), 1u);
    EXPECT_TRUE(Recorded("Dir").empty());  // the folder was there already
}

TEST_F(AddonRunTest, CancelAtPluginSavesTheRecordAndAsksToEndTheProgram) {
    // The DLL is copied before the question comes, so a cancelled run leaves something behind that
    // the remover must know about. The help file stands after PLUGIN and must not be copied.
    Script("COPYFILE=tessel.dll\r\nPLUGIN=Tessel\r\nCOPYFILE=*.chm\r\n#");
    fake.Ui().answers.push_back(MessageAnswer::Cancel);
    TesselSetup setup(fake.Platform(), state);
    EXPECT_EQ(setup.InstallAddOn(), AddOnResult::EndProgram);
    // Saved before the answer comes back, not whenever the owner goes away.
    EXPECT_EQ(setup.Bookkeeping(), nullptr);
    // A cancel is neither success nor failure, so no closing text is shown; the EndProgram result
    // alone tells the caller what to do.
    EXPECT_TRUE(finish.empty());
    EXPECT_FALSE(fake.Files().Exists(kAddOnDir + "Tessel.chm"));
    EXPECT_EQ(Recorded("File"), std::vector<std::string>{Stamped(kAddOnDir + "tessel.dll", kShippedTime)});
    EXPECT_EQ(Recorded("Dir"), std::vector<std::string>{"C:\\Program Files\\Marrowind\\Tessel"});
}

TEST_F(AddonRunTest, ShortcutsNeedATargetAndAProgramsFolder) {
    struct Case {
        const char* name;
        std::string script;
        std::string programs;  // the Programs value; empty: none
        size_t shortcuts;
        AddOnResult result;
    };
    // The runs succeed in each row. A link without an earlier copy or without a full Programs
    // folder is passed over, unlike a link that the shell fails to make, which ends the script as
    // a failure.
    const Case cases[] = {
        {"LINKAS before any copy", "LINKAS=Early\r\n#", kPrograms, 0, AddOnResult::Succeeded},
        {"no Programs folder value", "COPYFILE=tessel.dll\r\nLINKAS=T\r\n#", "", 0, AddOnResult::Succeeded},
        {"name containing .lnk", "COPYFILE=tessel.dll\r\nLINKAS=a.lnk.old\r\n#", kPrograms, 1, AddOnResult::Succeeded},
        // Taken as unknown: a relative folder would put the link below the current folder.
        {"relative Programs folder", "COPYFILE=tessel.dll\r\nLINKAS=T\r\n#", "Start Menu\\Programs", 0,
         AddOnResult::Succeeded},
    };
    for (const Case& c : cases) {
        FakePlatform world;
        world.Shell().programPath = kDefaultSetup;
        world.Files().AddFile(kShipped + "tessel.dll", "dll");
        world.Files().AddFile(kShipped + "Setup.dat", c.script);
        if (!c.programs.empty())
            world.Registry().SetString(RootKey::CurrentUser,
                                       "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders",
                                       "Programs", c.programs);
        SetupState runState;
        TesselSetup setup(world.Platform(), runState);
        EXPECT_EQ(setup.InstallAddOn(), c.result) << c.name;
        EXPECT_EQ(world.Shell().shortcuts.size(), c.shortcuts) << c.name;
        // Only the a.lnk.old row gets here. Its name contains .lnk but does not end in it, so the
        // extension is added once more.
        if (c.shortcuts == 1) {
            EXPECT_EQ(world.Shell().shortcuts[0].linkPath, kPrograms + "\\Tessel\\a.lnk.old.lnk");
        }
    }
}

TEST_F(AddonRunTest, AShortcutTheShellCannotMakeEndsTheScriptAsAFailure) {
    Script("COPYFILE=tessel.dll\r\nLINKAS=Tessel\r\nCOPYFILE=*.chm\r\n#");
    fake.Faults().FailWhen(
        [](const std::string& operation, const std::string&) { return operation == "CreateShortcut"; });
    EXPECT_EQ(Run(), AddOnResult::Failed);
    EXPECT_EQ(finish, std::vector<std::string>{" Installation\r\rInstallation failed!"});
    EXPECT_FALSE(fake.Files().Exists(kAddOnDir + "Tessel.chm"));
    // The Start-menu folder was made, so it is recorded; the link was not.
    EXPECT_EQ(Recorded("Dir").back(), kPrograms + "\\Tessel");
    EXPECT_EQ(Recorded("File").size(), 1u);
}

TEST_F(AddonRunTest, ASecondRunIntoTheSameFolderMergesTheLists) {
    Script("COPYFILE=tessel.dll\r\nLINKAS=Tessel\r\nCOPYFILE=voRuzedi.exe\r\n#");
    ASSERT_EQ(Run(), AddOnResult::Succeeded);
    const std::vector<std::string> firstFiles = Recorded("File");

    // The next version ships an extra file; the DLL value now leads to the folder.
    fake.Files().AddFile(kShipped + "extra.txt", "extra");
    Script("COPYFILE=extra.txt\r\nCOPYFILE=tessel.dll\r\nLINKAS=Tessel\r\nCOPYFILE=voRuzedi.exe\r\n#");
    ASSERT_EQ(Run(), AddOnResult::Succeeded);
    const std::vector<std::string> files = Recorded("File");
    // The lists are merged, not appended: two old records and three new ones have the DLL and the
    // link in common, which leaves three. They stand in the order of the second script.
    ASSERT_EQ(files.size(), 3u);
    EXPECT_EQ(files[0], Stamped(kAddOnDir + "extra.txt", kShippedTime));
    EXPECT_EQ(files[1], firstFiles[0]);
    EXPECT_EQ(files[2], firstFiles[1]);
    // The add-on folder and the Start-menu folder, once each.
    EXPECT_EQ(Recorded("Dir"),
              (std::vector<std::string>{"C:\\Program Files\\Marrowind\\Tessel", kPrograms + "\\Tessel"}));
    // The same folder gives the same key name, so the second run rewrites the entry instead of
    // adding one, and the display name gets no number.
    EXPECT_EQ(fake.Registry().SubKeyNames(RootKey::LocalMachine, kUninstall).size(), 1u);
    EXPECT_EQ(fake.Registry().GetString(RootKey::LocalMachine, Entry(), "DisplayName"), "Tessel Add-On ");
}

TEST_F(AddonRunTest, ASecondFolderGetsTheNumberTwo) {
    Script("COPYFILE=tessel.dll\r\nCOPYFILE=voRuzedi.exe\r\n#");
    ASSERT_EQ(Run(), AddOnResult::Succeeded);
    fake.Files().AddFolder("E:\\Tools");
    fake.Registry().SetString(RootKey::CurrentUser, "Software\\Marrowind\\Tessel", "dll",
                              "E:\\Tools\\Tessel\\tessel.dll");
    ASSERT_EQ(Run(), AddOnResult::Succeeded);
    const std::string second = kUninstall + "\\" + KeyNameFor("Tessel Add-On", "E:\\Tools\\Tessel\\");
    EXPECT_EQ(fake.Registry().GetString(RootKey::LocalMachine, second, "DisplayName"), "Tessel Add-On [2] ");
    EXPECT_EQ(fake.Registry().GetString(RootKey::LocalMachine, second, "InstallLocation"), "E:\\Tools\\Tessel\\");
    EXPECT_EQ(fake.Files().Content("E:\\Tools\\Tessel\\tessel.dll"), std::optional<std::string>("dll"));
    EXPECT_EQ(DllValue(), "E:\\Tools\\Tessel\\tessel.dll");
    // The first installation's entry is untouched.
    EXPECT_EQ(fake.Registry().GetString(RootKey::LocalMachine, Entry(), "DisplayName"), "Tessel Add-On ");
}

TEST_F(AddonRunTest, FoldersAndPathsOfTheRun) {
    TesselSetup setup(fake.Platform(), state);
    EXPECT_EQ(setup.ProgramDir(), kDist);
    fake.Shell().programPath = "X:\\Moved\\Setup.exe";
    EXPECT_EQ(setup.ProgramDir(), kDist) << "worked out once";
    EXPECT_EQ(setup.ProgramFilesDir(), "C:\\Program Files");
    EXPECT_EQ(setup.ProgramsFolder(), kPrograms);

    struct Case {
        std::string name;
        std::string folder;
        std::string full;
    };
    // FullPath only completes a bare file name. An empty folder stands for ProgramDir, and a
    // backslash is put in between where the folder does not end in one. A name that holds a
    // backslash or a drive colon comes back as it is, without the folder.
    const Case cases[] = {
        {"a.dll", "", kDist + "a.dll"},        {"a.dll", "C:\\X", "C:\\X\\a.dll"}, {"a.dll", "C:\\X\\", "C:\\X\\a.dll"},
        {"sub\\a.dll", "C:\\X", "sub\\a.dll"}, {"C:a.dll", "C:\\X", "C:a.dll"},
    };
    for (const Case& c : cases) EXPECT_EQ(setup.FullPath(c.name, c.folder), c.full) << c.name;

    // A platform without the registry values: Program Files has a default to fall back on, but the
    // Programs folder is empty, and LINKAS lines are then passed over.
    FakePlatform bare;
    TesselSetup plain(bare.Platform(), state);
    EXPECT_EQ(plain.ProgramFilesDir(), "C:\\Program Files");
    EXPECT_EQ(plain.ProgramsFolder(), "");
}

TEST_F(AddonRunTest, WithoutAProgramFilesValueTheDefaultFolderIsUsed) {
    fake.Registry().DeleteTree(RootKey::LocalMachine, "Software\\Microsoft\\Windows\\CurrentVersion");
    Script("COPYFILE=tessel.dll\r\n#");
    EXPECT_EQ(Run(), AddOnResult::Succeeded);
    EXPECT_TRUE(fake.Files().Exists("C:\\Program Files\\Marrowind\\Tessel\\tessel.dll"));
}

// The offer needs a shipped DLL that is strictly newer than the installed one. Equal times give no
// offer, and an absent installed file counts as older, whether there is no value or the value
// leads nowhere.
TEST_F(AddonRunTest, TheOfferComparesThePackedTimes) {
    // The date sits in the upper 16 bits of the packed time, so this lowers the date and keeps the
    // time of day: 0x5A2A7400 against 0x5A2B7400.
    const std::uint32_t older = kShippedTime - 0x10000;  // a day earlier
    const std::uint32_t newer = kShippedTime + 1;
    struct Case {
        const char* name;
        bool shipped;
        const char* dllValue;  // null: no value
        // May be true only in rows with a dllValue, because the file is created at that path.
        bool installedFile;
        std::uint32_t installedTime;
        bool offered;
    };
    const Case cases[] = {
        {"not installed", true, nullptr, false, 0, true},
        {"value names a missing file", true, "C:\\Gone\\tessel.dll", false, 0, true},
        {"installed older", true, "C:\\T\\tessel.dll", true, older, true},
        {"installed same age", true, "C:\\T\\tessel.dll", true, kShippedTime, false},
        {"installed newer", true, "C:\\T\\tessel.dll", true, newer, false},
        {"nothing shipped", false, nullptr, false, 0, false},
        {"nothing shipped, old one installed", false, "C:\\T\\tessel.dll", true, older, false},
    };
    for (const Case& c : cases) {
        FakePlatform world;
        world.Shell().programPath = kDefaultSetup;
        if (c.shipped) world.Files().AddFile(kShipped + "tessel.dll", "dll", platform::kAttrArchive, kShippedTime);
        if (c.dllValue)
            world.Registry().SetString(RootKey::CurrentUser, "Software\\Marrowind\\Tessel", "dll", c.dllValue);
        if (c.installedFile) world.Files().AddFile(c.dllValue, "old", platform::kAttrArchive, c.installedTime);
        world.Ui().answers.push_back(MessageAnswer::No);
        SetupState runState;
        TesselSetup setup(world.Platform(), runState);
        EXPECT_EQ(setup.OfferAddOn(kDist), c.offered ? OfferResult::Declined : OfferResult::NotOffered) << c.name;
        ASSERT_EQ(world.Ui().messages.size(), c.offered ? 1u : 0u) << c.name;
        if (c.offered) {
            EXPECT_EQ(world.Ui().messages[0].text, "Do you want to install a new version of the Tessel?");
            EXPECT_EQ(world.Ui().messages[0].caption, "Setup");
            EXPECT_EQ(world.Ui().messages[0].icon, MessageIcon::None);
            EXPECT_EQ(world.Ui().messages[0].buttons, MessageButtons::YesNo);
        }
    }
}

TEST_F(AddonRunTest, AcceptingTheOfferRunsTheInstaller) {
    Script("TITLE=Tessel\r\nCOPYFILE=tessel.dll\r\n#");
    {
        fake.Ui().answers.push_back(MessageAnswer::Yes);
        TesselSetup setup(fake.Platform(), state);
        EXPECT_EQ(setup.OfferAddOn(kDist), OfferResult::Installed);
        EXPECT_EQ(finish, std::vector<std::string>{"Tessel Installation\r\rInstallation successful"});
    }
    // Installed now with the shipped time: no second offer.
    TesselSetup again(fake.Platform(), state);
    EXPECT_EQ(again.OfferAddOn(kDist), OfferResult::NotOffered);

    // A cancelled PLUGIN comes through the offer as the request to end the program.
    Script("PLUGIN=Tessel\r\n#");
    // Forgets the installed DLL, so the add-on counts as not installed and is offered again.
    fake.Registry().DeleteTree(RootKey::CurrentUser, "Software\\Marrowind");
    // The answers are used in order: Yes goes to the offer, Cancel to the PLUGIN question that the
    // accepted run then asks.
    fake.Ui().answers = {MessageAnswer::Yes, MessageAnswer::Cancel};
    TesselSetup third(fake.Platform(), state);
    EXPECT_EQ(third.OfferAddOn(kDist), OfferResult::EndProgram);
}

TEST_F(AddonRunTest, ARefusedLineStopsTheScriptBeforeAnythingIsWritten) {
    // Real files stand where refused lines lead: from Programs\Tessel, ..\..\Startup\Tessel is
    // this link, and from D:\Dist\tessel, ..\..\evil is the folder of the next file. If such a
    // line were carried out, it would find something to overwrite or copy.
    fake.Files().AddFile("C:\\Users\\Ann\\Start Menu\\Startup\\Tessel.lnk", "the user's own link");
    fake.Files().AddFile("D:\\evil\\voRuzedi.exe", "not the remover");
    struct Case {
        const char* name;
        std::string line;  // placed after an ordinary copy and a link, so refusal must come first
        int lineNumber;
    };
    const Case cases[] = {
        {"link up and out of Programs\\Tessel", "LINKAS=..\\..\\Startup\\Tessel", 4},
        {"link into a sub-folder", "LINKAS=Sub\\Tessel", 4},
        {"link by full path", "LINKAS=C:\\Users\\Ann\\Desktop\\Tessel", 4},
        {"link named after a device", "LINKAS=NUL", 4},
        {"copy from the parent folder", "COPYFILE=..\\Setup.exe", 4},
        {"copy from a root", "COPYFILE=\\Windows\\win.ini", 4},
        {"copy from a drive", "COPYFILE=C:\\Windows\\win.ini", 4},
        {"the remover from outside", "COPYFILE=..\\..\\evil\\voRuzedi.exe", 4},
    };
    for (const Case& c : cases) {
        finish.clear();
        Script("TITLE=Tessel\r\nCOPYFILE=tessel.dll\r\nLINKAS=Tessel\r\n" + c.line +
               "\r\nCOPYFILE=voRuzedi.exe\r\n#\r\n");
        // Taken after Script, which has just written Setup.dat. The rows can share one platform
        // because a refused script leaves nothing behind for the next row.
        const std::string filesBefore = fake.Files().Export();
        const std::string machineBefore = fake.Registry().Export(RootKey::LocalMachine, "SOFTWARE");
        const std::string userBefore = fake.Registry().Export(RootKey::CurrentUser, "Software");
        EXPECT_EQ(Run(), AddOnResult::Failed) << c.name;
        ASSERT_EQ(finish.size(), 2u) << c.name;
        EXPECT_EQ(finish[0].rfind("Setup.dat line " + std::to_string(c.lineNumber) + " refused: " + c.line + ": ", 0),
                  0u)
            << finish[0];
        EXPECT_EQ(finish[1], " Installation\r\rInstallation failed!") << c.name;
        EXPECT_EQ(fake.Files().Export(), filesBefore) << c.name;
        EXPECT_EQ(fake.Registry().Export(RootKey::LocalMachine, "SOFTWARE"), machineBefore) << c.name;
        EXPECT_EQ(fake.Registry().Export(RootKey::CurrentUser, "Software"), userBefore) << c.name;
        EXPECT_TRUE(fake.Shell().shortcuts.empty()) << c.name;
        EXPECT_TRUE(fake.Ui().messages.empty()) << c.name;
    }
    // Every refused line is named, not only the first.
    finish.clear();
    Script("LINKAS=..\\a\r\nCOPYFILE=tessel.dll\r\nCOPYFILE=..\\b\r\n#\r\n");
    EXPECT_EQ(Run(), AddOnResult::Failed);
    ASSERT_EQ(finish.size(), 3u);
    EXPECT_EQ(finish[0].rfind("Setup.dat line 1 refused: ", 0), 0u) << finish[0];
    EXPECT_EQ(finish[1].rfind("Setup.dat line 3 refused: ", 0), 0u) << finish[1];
}

TEST_F(AddonRunTest, AFileTheCopyCouldNotOverwriteIsNeitherRecordedNorChanged) {
    // Someone else's file of the same name, held open: the copy fails.
    fake.Files().AddFile(kAddOnDir + "Tessel.chm", "theirs", platform::kAttrReadOnly | platform::kAttrHidden,
                         0x40000000);
    // The lock makes the copy fail at a point where the installer may already have changed the
    // target's attributes to get past read-only. The check below shows that both flags are as
    // before.
    fake.Files().SetLocked(kAddOnDir + "Tessel.chm", true);
    Script("COPYFILE=tessel.dll\r\nCOPYFILE=*.chm\r\n#");
    EXPECT_EQ(Run(), AddOnResult::Failed);
    fake.Files().SetLocked(kAddOnDir + "Tessel.chm", false);
    EXPECT_EQ(fake.Files().Content(kAddOnDir + "Tessel.chm"), std::optional<std::string>("theirs"));
    EXPECT_EQ(fake.Files().Attributes(kAddOnDir + "Tessel.chm"), platform::kAttrReadOnly | platform::kAttrHidden);
    EXPECT_EQ(Recorded("File"), std::vector<std::string>{Stamped(kAddOnDir + "tessel.dll", kShippedTime)});
}

TEST_F(AddonRunTest, TheDllValueIsTheFullPathOfTheCopiedFile) {
    fake.Files().AddFile(kShipped + "bin\\Tessel64.dll", "dll 64");
    struct Case {
        std::string argument;
        std::string value;
    };
    // The value is built from the add-on folder and the name of the matched file, not from the
    // script's argument. *.dll finds only tessel.dll, as Tessel64.dll lies in bin.
    const Case cases[] = {
        {"tessel.dll", kAddOnDir + "tessel.dll"},
        {"bin\\Tessel64.dll", kAddOnDir + "Tessel64.dll"},
        {"bin/tessel64.DLL", kAddOnDir + "Tessel64.dll"},  // the name as the folder lists it
        {"*.dll", kAddOnDir + "tessel.dll"},
        {"t?ssel.dll", kAddOnDir + "tessel.dll"},
    };
    for (const Case& c : cases) {
        // The rows share one platform. Without this, the value left by the row before could pass
        // for the expected one, and it would also decide the add-on folder.
        fake.Registry().DeleteTree(RootKey::CurrentUser, "Software\\Marrowind");
        Script("COPYFILE=" + c.argument + "\r\n#");
        EXPECT_EQ(Run(), AddOnResult::Succeeded) << c.argument;
        EXPECT_EQ(DllValue(), c.value) << c.argument;
    }
}

TEST_F(AddonRunTest, ARememberedFolderThatIsNoFullPathIsNeverTheAddOnFolder) {
    struct Case {
        std::string dllValue;
        std::string addOnDir;
    };
    const Case cases[] = {
        {"E:\\Tools\\Tessel\\tessel.dll", "E:\\Tools\\Tessel\\"},
        {"\\\\server\\share\\Tessel\\tessel.dll", "\\\\server\\share\\Tessel\\"},
        {"sub\\tessel.dll", kAddOnDir},
        {"tessel.dll", kAddOnDir},
        {"C:tessel.dll", kAddOnDir},
        {"C:sub\\tessel.dll", kAddOnDir},
        {"\\Windows\\System32\\tessel.dll", kAddOnDir},
        {"C:\\PF\\Tessel\\..\\..\\Windows\\tessel.dll", kAddOnDir},
        {"\\\\?\\C:\\x\\tessel.dll", kAddOnDir},
    };
    Script("COPYFILE=readme.txt\r\n#");
    for (const Case& c : cases) {
        fake.Registry().SetString(RootKey::CurrentUser, "Software\\Marrowind\\Tessel", "dll", c.dllValue);
        TesselSetup setup(fake.Platform(), state);
        setup.InstallAddOn();
        EXPECT_EQ(setup.AddOnDir(), c.addOnDir) << c.dllValue;
    }
    // A relative Program Files folder is no better: the default stands in.
    fake.Registry().DeleteTree(RootKey::CurrentUser, "Software\\Marrowind");
    fake.Registry().SetString(RootKey::LocalMachine, "Software\\Microsoft\\Windows\\CurrentVersion", "ProgramFilesDir",
                              "Program Files");
    TesselSetup setup(fake.Platform(), state);
    EXPECT_EQ(setup.ProgramFilesDir(), "C:\\Program Files");
}

TEST_F(AddonRunTest, ARemoverThatCannotBeInstalledFailsTheStepAndWritesNoEntry) {
    Script("COPYFILE=tessel.dll\r\nCOPYFILE=voRuzedi.exe\r\nTITLE=never\r\n#");
    fake.Faults().FailWhen([](const std::string& operation, const std::string& subject) {
        return operation == "CopyFile" && subject.find("voRuzedi") != std::string::npos;
    });
    TesselSetup setup(fake.Platform(), state);
    EXPECT_EQ(setup.InstallAddOn(), AddOnResult::Failed);
    EXPECT_EQ(setup.AddOnTitle(), "");  // the script stopped there
    EXPECT_EQ(finish, std::vector<std::string>{" Installation\r\rInstallation failed!"});
    // Without the remover in place the uninstall command would lead nowhere, so it must not be
    // written when that copy fails.
    EXPECT_FALSE(fake.Registry().HasValue(RootKey::LocalMachine, Entry(), "UninstallString"));
    // What was copied before is still recorded for the remover.
    EXPECT_EQ(Recorded("File"), std::vector<std::string>{Stamped(kAddOnDir + "tessel.dll", kShippedTime)});
}

}  // namespace
}  // namespace orvik::addon
