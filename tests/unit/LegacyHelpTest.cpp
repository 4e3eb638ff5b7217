// Help registration in the OpenHelp files of IDEs before BDS.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "ide/LegacyHelp.h"
#include "support/FakePlatform.h"

namespace orvik {
namespace {

// Checks help registration from its parts to the whole. First comes the table that gives the link,
// index and cache files for an IDE and its version, then the functions that add a line to a text
// held in memory, then the registration, which takes a row of that table, edits the files on a
// fake disk, deletes the caches and answers with one bool. Texts are compared byte for byte, so
// line ends, letter case and closing blank lines are part of what is expected.
const char kRoot[] = "C:\\Borland\\D";

// File names are relative to the IDE's Help folder. In a row with an empty link the remaining
// fields are not compared.
struct FilesCase {
    bool isDelphi;
    int version;
    const char* link;  // empty: nothing to edit
    const char* index;
    // True where new lines are meant to go below the third-party headings, when the file has them.
    bool headings;
    // Tells which of the two edits gives the registration its result: the index file's when true,
    // else the link file's. WhichEditDecides shows both.
    bool indexDecides;
    // Compared as a list, so the order counts as well as the names.
    std::vector<std::string> caches;
};

TEST(LegacyHelpFiles, EveryRowOfTheTable) {
    const std::string h = std::string(kRoot) + "\\Help\\";
    const std::vector<FilesCase> cases = {
        {true, 0, "", "", false, false, {}},
        {true, 1, "", "", false, false, {}},
        {true, 2, "Delphi2.cfg", "Delphi2.cnt", false, true, {"Delphi2.gid", "Delphi2vcl.gid"}},
        {true, 3, "Delphi3.cfg", "Delphi3.cnt", false, true, {"Delphi3.gid", "Delphi3vcl.gid"}},
        {true, 4, "Delphi4.cfg", "Delphi4.cnt", false, true, {"Delphi4.gid", "Delphi4vcl.gid"}},
        {true, 5, "Delphi5.ohl", "Delphi5.ohi", true, false, {"Delphi5.gid", "Delphi5vcl.gid"}},
        {true, 6, "Delphi6.ohl", "Delphi6.ohi", true, false, {"Delphi6.gid", "Delphi6vcl.gid"}},
        {true, 7, "d7.ohl", "d7.ohi", true, false, {"d7.gid", "d7vcl.gid"}},
        {true, 8, "d8.ohl", "d8.ohi", true, false, {"d8.gid", "d8vcl.gid"}},
        {false, 0, "", "", false, false, {}},
        {false, 1, "bcbhelp.cfg", "bcb.cnt", false, false, {"bcb1.gid"}},
        {false, 2, "", "", false, false, {}},
        {false, 3, "bcb.ohl", "bcb.ohi", false, false, {"bcb3.gid"}},
        {false, 4, "bcb4.ohl", "bcb4.ohi", false, false, {"bcb4.gid"}},
        {false, 5, "bcb5.ohl", "bcb5.ohi", true, false, {"bcb5.gid"}},
        {false, 6, "bcb6.ohl", "bcb6.ohi", true, false, {"bcb6.gid"}},
    };
    // The root may come with or without its closing backslash; both must give the same paths, with
    // one separator before Help.
    for (const std::string& root : {std::string(kRoot), std::string(kRoot) + "\\"}) {
        for (const FilesCase& c : cases) {
            const std::string what = (c.isDelphi ? "Delphi " : "C++Builder ") + std::to_string(c.version);
            const LegacyHelpFiles files = LegacyHelpFilesFor(false, c.isDelphi, c.version, root);
            // The first character of the name tells an empty name from a given one; comparing the
            // pointer would not.
            EXPECT_EQ(files.Used, *c.link != 0) << what;
            if (!files.Used) continue;
            EXPECT_EQ(files.LinkFile, h + c.link) << what;
            EXPECT_EQ(files.IndexFile, h + c.index) << what;
            EXPECT_EQ(files.Headings, c.headings) << what;
            EXPECT_EQ(files.IndexDecides, c.indexDecides) << what;
            std::vector<std::string> caches;
            for (const std::string& cache : c.caches) caches.push_back(h + cache);
            EXPECT_EQ(files.CacheFiles, caches) << what;
        }
    }
    // The same IDE and version as a used row of the table, so the first argument alone makes the
    // difference.
    EXPECT_FALSE(LegacyHelpFilesFor(true, true, 7, kRoot).Used);  // BDS: no OpenHelp
    EXPECT_FALSE(LegacyHelpFilesFor(false, true, 7, "").Used);    // IDE not found
}

// ------------------------------------------------------------ line editors

struct EditCase {
    const char* why;
    const char* before;
    const char* after;  // equal to before: nothing changed
};

// Runs one editor over each case and checks its answer as well as the text. The expected answer is
// derived: true exactly when before and after differ, so an editor that reports a change it did
// not make fails, too.
void RunEdits(const std::vector<EditCase>& cases, const std::function<bool(TextFileLines&)>& edit) {
    for (const EditCase& c : cases) {
        TextFileLines lines{std::string(c.before)};
        const bool changed = edit(lines);
        // One side is made a std::string so that the contents are compared and not two addresses.
        EXPECT_EQ(changed, std::string(c.before) != c.after) << c.why;
        EXPECT_EQ(lines.Bytes(), c.after) << c.why;
    }
}

// The link goes to the end, followed by one blank line. In the first case the two blank lines are
// dropped, the link added and one blank line written. New lines take the file's own line end, "\n"
// in the fifth case, and an empty file gets "\r\n". A link counts as present whatever its letter
// case and the blanks around it, but only as the whole name: xorvik.hlp does not stand for
// orvik.hlp.
TEST(LegacyHelpLines, LinkLine) {
    RunEdits(
        {
            {"appended, trailing blank lines dropped first", ":LINK d4.hlp\r\n\r\n  \r\n",
             ":LINK d4.hlp\r\n:LINK orvik.hlp\r\n\r\n"},
            {"empty file", "", ":LINK orvik.hlp\r\n\r\n"},
            {"present in other case and padding", "  :link ORVIK.HLP \t\r\n", "  :link ORVIK.HLP \t\r\n"},
            {"heading form counts as present", ";Third-Party Help\r\n:Link orvik.hlp\r\n",
             ";Third-Party Help\r\n:Link orvik.hlp\r\n"},
            {"longer name is not the link", ":LINK xorvik.hlp\n", ":LINK xorvik.hlp\n:LINK orvik.hlp\n\n"},
            {"untouched lines keep their bytes", "  ;keep  \n:LINK a.hlp",
             "  ;keep  \n:LINK a.hlp\n:LINK orvik.hlp\n\n"},
        },
        [](TextFileLines& lines) { return AddHelpLinkLines(lines, "orvik.hlp"); });
}

// The new line joins the last :INDEX line instead of going to the end, and the file still gets a
// closing blank line. With no such line it goes to the end, where, unlike with links, the blank
// lines already there are kept: two stay above it in the second case. Presence is decided by the
// file name after the equals sign; the title does not matter, the :INDEX keyword does.
TEST(LegacyHelpLines, IndexLine) {
    RunEdits(
        {
            {"after the last index line", ":INDEX Delphi=d4.hlp\r\n:INDEX VCL=d4vcl.hlp\r\n:Include x.cnt\r\n",
             ":INDEX Delphi=d4.hlp\r\n:INDEX VCL=d4vcl.hlp\r\n:INDEX Orvik=orvik.hlp\r\n:Include x.cnt\r\n\r\n"},
            {"no index line: at the end", ":Base d4.hlp\r\n1 Contents\r\n\r\n\r\n",
             ":Base d4.hlp\r\n1 Contents\r\n\r\n\r\n:INDEX Orvik=orvik.hlp\r\n\r\n"},
            {"present under another title", "  :index Other=ORVIK.HLP\r\n", "  :index Other=ORVIK.HLP\r\n"},
            {"the entry must be on an index line", ":LINK =orvik.hlp\r\n",
             ":LINK =orvik.hlp\r\n:INDEX Orvik=orvik.hlp\r\n\r\n"},
        },
        [](TextFileLines& lines) { return AddHelpIndexLines(lines, "orvik.hlp", "Orvik"); });
}

// The editor answers with the number of lines it inserted, one below each heading. A heading is a
// line whose text after the semicolon begins with the third-party words, in any case, with blanks
// allowed before and after the semicolon and more text allowed behind. No closing blank line is
// added here.
TEST(LegacyHelpLines, ContentsBelowEveryHeading) {
    const std::string line = ":Index Orvik=orvik.hlp";
    struct Case {
        const char* why;
        const char* before;
        // 0 stands both for a text without a heading and for one that has the line already, so the
        // number alone does not tell the two apart.
        int inserted;
        const char* after;
    };
    const Case cases[] = {
        {"below the heading", ":Index Delphi=d7.hlp\r\n; Third-Party Help\r\n:Index Acme=acme.hlp\r\n", 1,
         ":Index Delphi=d7.hlp\r\n; Third-Party Help\r\n:Index Orvik=orvik.hlp\r\n:Index Acme=acme.hlp\r\n"},
        {"every heading", ";THIRD-PARTY HELP\n;third-party help files\n", 2,
         ";THIRD-PARTY HELP\n:Index Orvik=orvik.hlp\n;third-party help files\n:Index Orvik=orvik.hlp\n"},
        {"heading must follow the semicolon", "THIRD-PARTY HELP;\r\n;\r\n", 0, "THIRD-PARTY HELP;\r\n;\r\n"},
        {"already there in any case", ";Third-Party Help\r\n:INDEX orvik=ORVIK.HLP\r\n", 0,
         ";Third-Party Help\r\n:INDEX orvik=ORVIK.HLP\r\n"},
        {"indented heading", "   ;Third-Party Help", 1, "   ;Third-Party Help\r\n:Index Orvik=orvik.hlp\r\n"},
    };
    for (const Case& c : cases) {
        TextFileLines lines{std::string(c.before)};
        EXPECT_EQ(AddHelpContentsLines(lines, kThirdPartyHeading, line), c.inserted) << c.why;
        EXPECT_EQ(lines.Bytes(), c.after) << c.why;
    }
}

// --------------------------------------------------------- whole registration

class LegacyHelpRegistration : public ::testing::Test {
protected:
    testing::FakePlatform fake;
    // Refers into fake and is initialised from it, so it has to stay declared below it.
    platform::FileSystem& files = fake.Platform().files;
    const std::string help = std::string(kRoot) + "\\Help\\";

    std::string Content(const std::string& name) { return fake.Files().Content(help + name).value_or("<missing>"); }
    // Looks for either step of a save in the log of file operations. The log has to be switched on
    // first, and only what happens after that is judged.
    bool Saved() {
        for (const std::string& op : fake.Faults().Log())
            if (op == "WriteFile" || op == "ReplaceFile") return true;
        return false;
    }
};

// Delphi 7's OpenHelp files as the IDE ships them, with the third-party headings.
const char kD7Ohi[] =
    ";------------------------------------------------------------\r\n"
    "; Delphi 7 OpenHelp index file\r\n"
    ";------------------------------------------------------------\r\n"
    ":Index Delphi Help=d7.hlp\r\n"
    ":Index VCL Reference=d7vcl.hlp\r\n"
    "\r\n"
    ";Third-Party Help\r\n"
    ":Index Acme Grid=C:\\Acme\\Help\\acmegrid.hlp\r\n";
// Each heading already has one entry below it, so the tests can tell a line put directly under the
// heading from one put at the end of the file.
const char kD7Ohl[] =
    ";------------------------------------------------------------\r\n"
    "; Delphi 7 OpenHelp link file\r\n"
    ";------------------------------------------------------------\r\n"
    ":Link d7.hlp\r\n"
    ":Link d7vcl.hlp\r\n"
    "\r\n"
    ";Third-Party Help\r\n"
    ":Link C:\\Acme\\Help\\acmegrid.hlp\r\n";

TEST_F(LegacyHelpRegistration, Delphi7UnderTheHeadingsThenNothingMore) {
    fake.Files().AddFile(help + "d7.ohi", kD7Ohi);
    fake.Files().AddFile(help + "d7.ohl", kD7Ohl);
    // The attributes matter: read-only, hidden and system caches have to go as well, or the IDE
    // would keep showing its old help index.
    fake.Files().AddFile(help + "d7.gid", "cache", platform::kAttrReadOnly | platform::kAttrHidden);
    fake.Files().AddFile(help + "d7vcl.gid", "cache", platform::kAttrSystem);
    const LegacyHelpFiles d7 = LegacyHelpFilesFor(false, true, 7, kRoot);

    EXPECT_TRUE(RegisterLegacyHelp(files, d7, "orvik.hlp", "Orvik Components"));
    std::string ohi = kD7Ohi;
    // Inserting before the Acme entry is the same as directly below the heading; the rest of the
    // text must stay byte for byte.
    ohi.insert(ohi.find(":Index Acme"), ":Index Orvik Components=orvik.hlp\r\n");
    std::string ohl = kD7Ohl;
    ohl.insert(ohl.find(":Link C:\\Acme"), ":Link orvik.hlp\r\n");
    EXPECT_EQ(Content("d7.ohi"), ohi);
    EXPECT_EQ(Content("d7.ohl"), ohl);
    EXPECT_FALSE(fake.Files().Exists(help + "d7.gid"));
    EXPECT_FALSE(fake.Files().Exists(help + "d7vcl.gid"));

    // Again: the entries are found, nothing is saved; the caches are gone already.
    fake.Faults().RecordLog(true);
    // True means that the help is registered, not that something was changed, and a cache that
    // does not exist is no failure.
    EXPECT_TRUE(RegisterLegacyHelp(files, d7, "orvik.hlp", "Orvik Components"));
    EXPECT_FALSE(Saved());
    EXPECT_EQ(Content("d7.ohi"), ohi);
    EXPECT_EQ(Content("d7.ohl"), ohl);
}

// Version 5 asks for headings, but these files have none, so the plain editors do the work:
// upper-case :INDEX and :LINK, the file's "\n" line ends, and the full path kept as given. The
// index text already ends in a blank line and does not get a second one; the link text gets its
// first.
TEST_F(LegacyHelpRegistration, Delphi5WithoutHeadingsFallsBackToThePlainLines) {
    const std::string ohi = ":Index Delphi 5 Help=del5.hlp\n:Index Object Pascal=del5op.hlp\n\n";
    const std::string ohl = ":Link del5.hlp\n:Link del5op.hlp\n";
    fake.Files().AddFile(help + "Delphi5.ohi", ohi);
    fake.Files().AddFile(help + "Delphi5.ohl", ohl);
    EXPECT_TRUE(
        RegisterLegacyHelp(files, LegacyHelpFilesFor(false, true, 5, kRoot), "D:\\LIB\\HELP\\orvik.hlp", "Orvik"));
    EXPECT_EQ(
        Content("Delphi5.ohi"),
        ":Index Delphi 5 Help=del5.hlp\n:Index Object Pascal=del5op.hlp\n:INDEX Orvik=D:\\LIB\\HELP\\orvik.hlp\n\n");
    EXPECT_EQ(Content("Delphi5.ohl"), ":Link del5.hlp\n:Link del5op.hlp\n:LINK D:\\LIB\\HELP\\orvik.hlp\n\n");
}

TEST_F(LegacyHelpRegistration, CppBuilder1EditsBcbhelpCfgAndBcbCnt) {
    fake.Files().AddFile(help + "bcbhelp.cfg", ":LINK bcb.hlp\r\n:LINK bcbvcl.hlp\r\n\r\n");
    fake.Files().AddFile(help + "bcb.cnt",
                         ":Base bcb.hlp\r\n:Title C++Builder Help\r\n:Index C++Builder=bcb.hlp\r\n"
                         "1 Contents\r\n2 Getting started=GettingStarted\r\n");
    fake.Files().AddFile(help + "bcb1.gid", "cache");
    EXPECT_TRUE(RegisterLegacyHelp(files, LegacyHelpFilesFor(false, false, 1, kRoot), "orvik.hlp", "Orvik"));
    EXPECT_EQ(Content("bcbhelp.cfg"), ":LINK bcb.hlp\r\n:LINK bcbvcl.hlp\r\n:LINK orvik.hlp\r\n\r\n");
    // The index file here is a contents file: the new line goes up to the other :Index line, ahead
    // of the numbered topics, and only the closing blank line is added at the end.
    EXPECT_EQ(Content("bcb.cnt"),
              ":Base bcb.hlp\r\n:Title C++Builder Help\r\n:Index C++Builder=bcb.hlp\r\n"
              ":INDEX Orvik=orvik.hlp\r\n1 Contents\r\n2 Getting started=GettingStarted\r\n\r\n");
    EXPECT_FALSE(fake.Files().Exists(help + "bcb1.gid"));
}

// Each case leaves out at least one of the two files, and a missing file makes its edit fail.
// Delphi 4 succeeds with Delphi4.cnt alone and fails with Delphi4.cfg alone; for the other
// versions here the link file decides. No caches are seeded, so the deletion cannot influence the
// result.
TEST_F(LegacyHelpRegistration, WhichEditDecides) {
    struct Case {
        const char* why;
        bool isDelphi;
        int version;
        const char* linkFile;   // seeded when not empty
        const char* indexFile;  // seeded when not empty
        bool expected;
    };
    const Case cases[] = {
        {"Delphi 4: the index decides (link missing)", true, 4, "", "Delphi4.cnt", true},
        {"Delphi 4: the index decides (index missing)", true, 4, "Delphi4.cfg", "", false},
        {"C++Builder 3: the link decides (index missing)", false, 3, "bcb.ohl", "", true},
        {"C++Builder 4: the link decides (link missing)", false, 4, "", "bcb4.ohi", false},
        {"Delphi 7: the link decides (index missing)", true, 7, "d7.ohl", "", true},
        {"Delphi 7: nothing there", true, 7, "", "", false},
    };
    for (const Case& c : cases) {
        // A disk of its own for each case, since a file left by an earlier one would turn a
        // missing file into a present one.
        testing::FakePlatform world;
        if (*c.linkFile) world.Files().AddFile(help + c.linkFile, ":LINK a.hlp\r\n");
        if (*c.indexFile) world.Files().AddFile(help + c.indexFile, ":INDEX A=a.hlp\r\n");
        const LegacyHelpFiles rows = LegacyHelpFilesFor(false, c.isDelphi, c.version, kRoot);
        EXPECT_EQ(RegisterLegacyHelp(world.Platform().files, rows, "orvik.hlp", "Orvik"), c.expected) << c.why;
        // No OpenHelp file is ever created.
        EXPECT_EQ(world.Files().Exists(rows.LinkFile), *c.linkFile != 0) << c.why;
        EXPECT_EQ(world.Files().Exists(rows.IndexFile), *c.indexFile != 0) << c.why;
    }
}

TEST_F(LegacyHelpRegistration, NothingForRowsWithoutFilesOrAnEmptyName) {
    // Gives C++Builder 3 a link file that could be edited, so that its false below comes from the
    // empty help name and not from a missing file.
    fake.Files().AddFile(help + "bcb.ohl", ":LINK a.hlp\r\n");
    fake.Faults().RecordLog(true);
    EXPECT_FALSE(RegisterLegacyHelp(files, LegacyHelpFilesFor(false, false, 2, kRoot), "orvik.hlp", "Orvik"));
    EXPECT_FALSE(RegisterLegacyHelp(files, LegacyHelpFilesFor(false, true, 1, kRoot), "orvik.hlp", "Orvik"));
    EXPECT_FALSE(RegisterLegacyHelp(files, LegacyHelpFilesFor(true, true, 7, kRoot), "orvik.hlp", "Orvik"));
    EXPECT_FALSE(RegisterLegacyHelp(files, LegacyHelpFilesFor(false, false, 3, kRoot), "", "Orvik"));
    // Not even a read was tried: rows without files and an empty name are turned away before the
    // disk is touched.
    EXPECT_TRUE(fake.Faults().Log().empty());
}

TEST_F(LegacyHelpRegistration, CacheThatCannotBeDeletedMakesItFalse) {
    fake.Files().AddFile(help + "d7.ohl", ";Third-Party Help\r\n");
    fake.Files().AddFile(help + "d7.ohi", ";Third-Party Help\r\n");
    fake.Files().AddFile(help + "d7.gid", "cache");
    fake.Files().AddFile(help + "d7vcl.gid", "cache");
    // The locked cache is the first in the list; the second one must still be deleted, so one
    // failure does not end the loop.
    fake.Files().SetLocked(help + "d7.gid", true);
    EXPECT_FALSE(RegisterLegacyHelp(files, LegacyHelpFilesFor(false, true, 7, kRoot), "orvik.hlp", "Orvik"));
    // The false result does not take the edit back: the link stays saved although a cache is left.
    EXPECT_EQ(Content("d7.ohl"), ";Third-Party Help\r\n:Link orvik.hlp\r\n");
    EXPECT_TRUE(fake.Files().Exists(help + "d7.gid"));
    EXPECT_FALSE(fake.Files().Exists(help + "d7vcl.gid"));
}

TEST_F(LegacyHelpRegistration, FailedSaveLeavesTheFileAndReportsIt) {
    fake.Files().AddFile(help + "Delphi4.cfg", ":LINK a.hlp\r\n");
    fake.Files().AddFile(help + "Delphi4.cnt", ":INDEX A=a.hlp\r\n");
    // Fails the step that puts the new text in the original's place, for each file, after that
    // text has been written beside it.
    fake.Faults().FailWhen([](const std::string& op, const std::string&) { return op == "ReplaceFile"; });
    EXPECT_FALSE(RegisterLegacyHelp(files, LegacyHelpFilesFor(false, true, 4, kRoot), "orvik.hlp", "Orvik"));
    EXPECT_EQ(Content("Delphi4.cfg"), ":LINK a.hlp\r\n");
    EXPECT_EQ(Content("Delphi4.cnt"), ":INDEX A=a.hlp\r\n");
    // The file written beside the original must be cleared away when the save fails, not left in
    // the Help folder.
    EXPECT_FALSE(fake.Files().Exists(help + "Delphi4.cnt.orvik-new"));
}

}  // namespace
}  // namespace orvik
