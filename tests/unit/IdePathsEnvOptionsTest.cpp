// The line editor of EnvOptions.proj and the safe save beneath it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/StringList.h"
#include "ide/EnvOptions.h"
#include "ide/SafeSave.h"
#include "support/FakePlatform.h"
#include "unit/RadStudioEnvOptions.h"

namespace orvik {
namespace {

using testing::RadStudioFile;

// ---------------------------------------------------------------- entry lists

struct ListCase {
    // Added to the failure message, so a failing row can be told from the others.
    const char* why;
    // Raw text as it stands between the tags, so an ampersand is written &amp; here. The add and
    // remove lists below hold plain, unescaped paths.
    const char* text;
    const char* add;
    const char* remove;
    const char* expected;
};

// Entries match whole, ignoring case and the blanks around them, and the spelling already in the
// element is kept. Entries in neither list stay where they are, even empty ones. With "a;b;A;c"
// and the list "a", the first a stays, the later A goes as a repeat, and the result is "a;b;c". An
// entry in both lists stays.
TEST(EnvOptionsPathList, EditKeepsWhatOnlyTheElementHas) {
    const ListCase cases[] = {
        {"missing entry appended", "a;b", "a;b;c", "", "a;b;c"},
        {"empty element", "", "a;b", "", "a;b"},
        {"trailing semicolon reused", "a;", "a;b", "", "a;b"},
        {"present in other case", "A;B", "a;b", "", "A;B"},
        {"blanks around entries stay", " a ; b", "a;c", "", " a ; b;c"},
        {"existing order kept", "a;b;c", "c;a", "", "a;b;c"},
        {"later repeat of a list entry dropped", "a;b;A;c", "a", "", "a;b;c"},
        {"repeats in the list appended once", "a", "b;c;B", "", "a;b;c"},
        {"empty pieces of the element stay", "a;;b", "c", "", "a;;b;c"},
        {"removed entry goes", "x;b;y", "x;y", "B", "x;y"},
        {"removed last entry keeps the trailing semicolon", "x;b;", "x", "b", "x;"},
        {"every occurrence removed", "b;x;b", "x", "b", "x"},
        {"only entry removed", "b", "", "b", ""},
        {"list wins over removal", "a", "a", "a", "a"},
        {"whole entries only", "C:\\Orvik\\Lib\\Win64", "", "C:\\Orvik\\Lib", "C:\\Orvik\\Lib\\Win64"},
        {"longer entry is not the entry", "C:\\Orvik\\LibX", "C:\\Orvik\\Lib", "", "C:\\Orvik\\LibX;C:\\Orvik\\Lib"},
        {"escaped entry is found", "C:\\R&amp;D\\Lib", "C:\\R&D\\Lib", "", "C:\\R&amp;D\\Lib"},
        {"appended entry is escaped", "x", "C:\\R&D\\<Lib>", "", "x;C:\\R&amp;D\\&lt;Lib&gt;"},
        {"escaped entry removed", "C:\\R&amp;D;x", "x", "c:\\r&d", "x"},
        {"nothing to do", "a;b", "", "", "a;b"},
        {"macro entries compare as text", "$(BDSLIB)\\$(Platform)\\release", "$(bdslib)\\$(platform)\\RELEASE", "",
         "$(BDSLIB)\\$(Platform)\\release"},
    };
    // SplitList cuts both lists at the semicolons first, while the element text goes in whole,
    // because its empty pieces and trailing semicolon have to come out again.
    for (const ListCase& c : cases)
        EXPECT_EQ(EditPathListText(c.text, SplitList(c.add), SplitList(c.remove)), c.expected) << c.why;
}

// ------------------------------------------------------------- group lines

TEST(EnvOptionsGroups, OnlyGroupOpeningLinesNamePlatforms) {
    EXPECT_TRUE(IsPlatformGroupLine("  <PropertyGroup Condition=\"'$(Platform)'=='Win64'\">"));
    EXPECT_FALSE(IsPlatformGroupLine("    <DelphiLibraryPath>$(BDSLIB)\\$(Platform)\\release</DelphiLibraryPath>"));
    EXPECT_FALSE(IsPlatformGroupLine("  <PropertyGroup Condition=\"'$(Config)'=='Debug'\">"));
    EXPECT_FALSE(IsPlatformGroupLine("  <PropertyGroup/>"));

    const std::string win64 = "<PropertyGroup Condition=\"'$(Platform)'=='Win64'\">";
    const std::string win64x = "<PropertyGroup Condition=\"'$(Platform)'=='Win64x'\">";
    EXPECT_TRUE(GroupNamesPlatform(win64, "Win64"));
    EXPECT_FALSE(GroupNamesPlatform(win64x, "Win64"));
    EXPECT_TRUE(GroupNamesPlatform(win64x, "Win64x"));
    EXPECT_FALSE(GroupNamesPlatform(win64, "Win6"));
    EXPECT_FALSE(GroupNamesPlatform(win64, "win64"));  // as the IDE writes it: case matters
    EXPECT_FALSE(GroupNamesPlatform(win64, ""));
    EXPECT_TRUE(
        GroupNamesPlatform("<PropertyGroup Condition=\"'$(Platform)'=='Win32' or '$(Platform)'=='Win64'\">", "Win64"));
}

std::vector<std::string> LinesOf(const std::string& text) {
    StringList list;
    list.SetText(text);
    return list.Lines();
}

// Joins the lines the way LinesOf split them. The rows that expect no insertion also show that
// this round trip alone leaves the template's text unchanged.
std::string TextOf(const std::vector<std::string>& lines) { return StringList(lines).Text(); }

struct LinesCase {
    const char* why;
    EnvOptionsEdit edit;
    // Pairs of a place in the template and the text put in there. An empty vector means the file
    // stays as it is and the edit reports no change.
    std::vector<std::pair<std::string, std::string>> expected;  // insertions into the template
};

TEST(EnvOptionsLines, EditsExactlyTheElementsOfThePlatform) {
    const std::string lib = "C:\\Orvik\\Lib";
    const std::string lib64 = "C:\\Orvik\\Lib\\Win64";
    const std::string win32Path =
        "$(BDSLIB)\\$(Platform)\\release;$(BDSUSERDIR)\\Imports;$(BDS)\\Imports;"
        "$(BDSCOMMONDIR)\\Dcp;$(BDS)\\include;C:\\Comps\\Acme\\Lib;" +
        lib;
    const std::vector<LinesCase> cases = {
        {"Delphi Win32 groups only, although element lines hold $(Platform)",
         {"DelphiLibraryPath", "Win32", win32Path, ""},
         {{"D:Win32", ";" + lib}}},
        {"Win64 is not Win64x", {"DelphiLibraryPath", "Win64", lib64, ""}, {{"D:Win64", ";" + lib64}}},
        {"Win64x by its own name", {"DelphiLibraryPath", "Win64x", lib64, ""}, {{"D:Win64x", ";" + lib64}}},
        {"a platform the file has a group for", {"DelphiLibraryPath", "Android", lib, ""}, {{"D:Android", ";" + lib}}},
        {"C++ Win32 groups only", {"CBuilderLibraryPath", "Win32", lib, ""}, {{"C:Win32", ";" + lib}}},
        {"no platform: every occurrence",
         {"CBuilderLibraryPath", "", lib, ""},
         {{"C:Win32", ";" + lib}, {"C:Win64", ";" + lib}, {"C:Win64x", ";" + lib}, {"C:OSX64", ";" + lib}}},
        {"a platform without a group edits nothing", {"DelphiLibraryPath", "Win16", lib, ""}, {}},
        {"an element the file does not have", {"Win32LibraryPath", "", lib, ""}, {}},
        {"list already held", {"DelphiLibraryPath", "Win32", "$(BDS)\\Imports;c:\\comps\\acme\\lib", ""}, {}},
    };
    const std::vector<std::string> original = LinesOf(RadStudioFile({}));
    for (const LinesCase& c : cases) {
        std::vector<std::string> lines = original;
        const bool changed = EditEnvOptionsLines(lines, c.edit);
        EXPECT_EQ(changed, !c.expected.empty()) << c.why;
        EXPECT_EQ(TextOf(lines), RadStudioFile(c.expected)) << c.why;
    }
}

TEST(EnvOptionsLines, WhatCountsAsAnElement) {
    const EnvOptionsEdit edit{"DelphiLibraryPath", "Win32", "C:\\L", ""};
    const std::string group = "<PropertyGroup Condition=\"'$(Platform)'=='Win32'\">";
    struct Case {
        const char* why;
        std::vector<std::string> lines;
        std::vector<std::string> expected;
    };
    const std::vector<Case> cases = {
        {"before any group line",
         {"<DelphiLibraryPath>a</DelphiLibraryPath>", group},
         {"<DelphiLibraryPath>a</DelphiLibraryPath>", group}},
        {"empty element",
         {group, "<DelphiLibraryPath></DelphiLibraryPath>"},
         {group, "<DelphiLibraryPath>C:\\L</DelphiLibraryPath>"}},
        {"tags on two lines",
         {group, "<DelphiLibraryPath>a", "</DelphiLibraryPath>"},
         {group, "<DelphiLibraryPath>a", "</DelphiLibraryPath>"}},
        {"first element of the line only",
         {group, "<DelphiLibraryPath>a</DelphiLibraryPath><DelphiLibraryPath>b</DelphiLibraryPath>"},
         {group, "<DelphiLibraryPath>a;C:\\L</DelphiLibraryPath><DelphiLibraryPath>b</DelphiLibraryPath>"}},
        {"closing tag first",
         {group, "</DelphiLibraryPath>x<DelphiLibraryPath>"},
         {group, "</DelphiLibraryPath>x<DelphiLibraryPath>"}},
        {"group and element on one line",
         {group + "<DelphiLibraryPath>a</DelphiLibraryPath></PropertyGroup>"},
         {group + "<DelphiLibraryPath>a;C:\\L</DelphiLibraryPath></PropertyGroup>"}},
        {"a group without platform does not switch",
         {group, "<PropertyGroup Condition=\"'$(Config)'=='Base'\">", "<DelphiLibraryPath>a</DelphiLibraryPath>"},
         {group, "<PropertyGroup Condition=\"'$(Config)'=='Base'\">",
          "<DelphiLibraryPath>a;C:\\L</DelphiLibraryPath>"}},
        {"the next platform group switches off",
         {group, "<PropertyGroup Condition=\"'$(Platform)'=='Win64'\">", "<DelphiLibraryPath>a</DelphiLibraryPath>"},
         {group, "<PropertyGroup Condition=\"'$(Platform)'=='Win64'\">", "<DelphiLibraryPath>a</DelphiLibraryPath>"}},
    };
    for (const Case& c : cases) {
        std::vector<std::string> lines = c.lines;
        EditEnvOptionsLines(lines, edit);
        EXPECT_EQ(lines, c.expected) << c.why;
    }
    std::vector<std::string> lines = {group, "<DelphiLibraryPath>a</DelphiLibraryPath>"};
    EXPECT_FALSE(EditEnvOptionsLines(lines, EnvOptionsEdit{"", "Win32", "C:\\L", ""}));
}

// ------------------------------------------------------------------ file level

class EnvOptionsFile : public ::testing::Test {
protected:
    // Must stay the first member: the two references below are bound to it, and members are
    // initialized in the order of declaration.
    testing::FakePlatform fake;
    platform::FileSystem& files = fake.Platform().files;
    platform::Shell& shell = fake.Platform().shell;
    const std::string appData = "C:\\Users\\Ann\\AppData\\Roaming";
    // Built from appData, so it has to be declared after it. SetUp puts the same folder into
    // APPDATA, which is how UpdateEnvOptions arrives at this very name.
    const std::string file = appData + "\\Embarcadero\\BDS\\22.0\\EnvOptions.proj";

    void SetUp() override { fake.Shell().environment["APPDATA"] = appData; }
    // True only when the file was changed and saved. False covers nothing to do as well as a
    // failed read or save, so the tests also look at the content or the log.
    bool Update(const std::string& platformName, const std::string& paths, const std::string& removed = "") {
        return UpdateEnvOptions(files, shell, "Embarcadero", "22.0",
                                EnvOptionsEdit{"DelphiLibraryPath", platformName, paths, removed});
    }
    // Looks through the recorded calls, so recording has to be on before the update under test;
    // with an empty log the answer is false.
    bool Written() {
        for (const std::string& op : fake.Faults().Log())
            if (op == "WriteFile" || op == "ReplaceFile") return true;
        return false;
    }
};

TEST_F(EnvOptionsFile, FileNameBelowAppData) {
    EXPECT_EQ(EnvOptionsFileName("C:\\AD", "CodeGear", "7.0"), "C:\\AD\\CodeGear\\BDS\\7.0\\EnvOptions.proj");
    EXPECT_EQ(EnvOptionsFileName("C:\\AD\\", "Embarcadero", "23.0"), "C:\\AD\\Embarcadero\\BDS\\23.0\\EnvOptions.proj");
    EXPECT_EQ(EnvOptionsFileName("", "CodeGear", "7.0"), "");
}

TEST_F(EnvOptionsFile, InstallThenRemovalRestoresEveryByteAndTheMark) {
    const std::string bom = "\xEF\xBB\xBF";
    const std::string original = bom + RadStudioFile({});
    fake.Files().AddFile(file, original);
    const std::string lib = "C:\\Orvik\\Lib";

    EXPECT_TRUE(Update("Win32", "$(BDS)\\Imports;" + lib));
    EXPECT_TRUE(Update("Win64", lib + "\\Win64"));
    EXPECT_EQ(*fake.Files().Content(file),
              bom + RadStudioFile({{"D:Win32", ";" + lib}, {"D:Win64", ";" + lib + "\\Win64"}}));

    // Installing again changes nothing and writes nothing.
    fake.Faults().RecordLog(true);
    EXPECT_FALSE(Update("Win32", "$(BDS)\\Imports;" + lib));
    EXPECT_FALSE(Update("Win64", lib + "\\Win64"));
    EXPECT_FALSE(Written());
    fake.Faults().RecordLog(false);

    EXPECT_TRUE(Update("Win32", "$(BDS)\\Imports", lib));
    EXPECT_TRUE(Update("Win64", "$(BDS)\\Imports", lib + "\\Win64"));
    EXPECT_EQ(*fake.Files().Content(file), original);
    EXPECT_FALSE(fake.Files().Exists(file + ".orvik-new"));
}

// The lists come in UTF-8, as the IDE model carries the IDE's paths, and so
// does the file: a folder with "\u00E9" or "\u20AC" (in the code page here) and
// one with Cyrillic letters (outside it) land byte for byte, are found again as
// the same entries and go again with the removal.
TEST_F(EnvOptionsFile, FoldersOutsideAsciiAreWrittenInTheFilesEncoding) {
    const std::string original = "\xEF\xBB\xBF" + RadStudioFile({});
    fake.Files().AddFile(file, original);
    const std::string western = "C:\\Users\\Jos\xC3\xA9\\Orvik \xE2\x82\xAC";
    const std::string cyrillic = "C:\\\xD0\x9F\xD1\x80\xD0\xBE\xD0\xB5\xD0\xBA\xD1\x82\xD1\x8B\\Lib";
    const std::string both = western + ";" + cyrillic;

    EXPECT_TRUE(Update("Win32", "$(BDS)\\Imports;" + both));
    EXPECT_EQ(*fake.Files().Content(file), "\xEF\xBB\xBF" + RadStudioFile({{"D:Win32", ";" + both}}));
    EXPECT_FALSE(Update("Win32", "$(BDS)\\Imports;" + both)) << "found again: nothing appended";
    EXPECT_TRUE(Update("Win32", "$(BDS)\\Imports", both));
    EXPECT_EQ(*fake.Files().Content(file), original);
}

TEST_F(EnvOptionsFile, MissingFileOrAppDataEditsNothing) {
    fake.Faults().RecordLog(true);
    // The file was never added to the fake, and an update must not create one.
    EXPECT_FALSE(Update("Win32", "C:\\L"));
    EXPECT_FALSE(Written());
    EXPECT_FALSE(fake.Files().Exists(file));

    // Without APPDATA no file is looked for at all (not even one below the current drive's root).
    fake.Files().AddFile(file, RadStudioFile({}));
    fake.Shell().environment.erase("APPDATA");
    fake.Faults().Clear();
    fake.Faults().RecordLog(true);
    EXPECT_FALSE(Update("Win32", "C:\\L"));
    // The whole log is compared: the environment is asked once, and no file call follows it.
    EXPECT_EQ(fake.Faults().Log(), std::vector<std::string>{"GetEnv"});
    EXPECT_EQ(*fake.Files().Content(file), RadStudioFile({}));
}

// Each round breaks one stage of the update: reading, writing the temporary file, putting it in
// place. When ReplaceFile fails, the temporary file already exists, so the save has to delete it
// again.
TEST_F(EnvOptionsFile, UnreadableOrUnsavableFileStaysWhole) {
    const std::string original = RadStudioFile({});
    fake.Files().AddFile(file, original);
    for (const char* failing : {"ReadFile", "WriteFile", "ReplaceFile"}) {
        fake.Faults().FailWhen([failing](const std::string& op, const std::string&) { return op == failing; });
        EXPECT_FALSE(Update("Win32", "C:\\L")) << failing;
        EXPECT_EQ(*fake.Files().Content(file), original) << failing;
        EXPECT_FALSE(fake.Files().Exists(file + ".orvik-new")) << failing;
    }
}

TEST_F(EnvOptionsFile, StopWhileSavingLeavesTheOldOrTheNewFile) {
    const std::string original = RadStudioFile({});
    const std::string edited = RadStudioFile({{"D:Win32", ";C:\\L"}});
    // Find how many platform calls a whole update makes, then stop at each.
    fake.Files().AddFile(file, original);
    // Counts the calls of one undisturbed update by difference, since the counter does not have to
    // start at zero.
    const std::uint64_t before = fake.Faults().Calls();
    ASSERT_TRUE(Update("Win32", "C:\\L"));
    const std::uint64_t calls = fake.Faults().Calls() - before;
    // Guards the loop below, which would prove nothing if the update made hardly any calls.
    ASSERT_GT(calls, 2u);
    for (std::uint64_t stop = 1; stop <= calls; ++stop) {
        // A new world for each stop, as the one before is left in whatever state the stop caught
        // it.
        testing::FakePlatform world;
        world.Shell().environment["APPDATA"] = appData;
        world.Files().AddFile(file, original);
        // StopAtCall takes an absolute call number, hence the current count is added: stop 1 hits
        // the first call of the update itself.
        world.Faults().StopAtCall(world.Faults().Calls() + stop);
        // The stop has to come through as an exception; an update that swallowed it and went on
        // would not resemble a halted program.
        EXPECT_THROW(UpdateEnvOptions(world.Platform().files, world.Platform().shell, "Embarcadero", "22.0",
                                      EnvOptionsEdit{"DelphiLibraryPath", "Win32", "C:\\L", ""}),
                     testing::SimulatedStop);
        const std::string now = *world.Files().Content(file);
        // Either content is fine, but nothing between them, such as an empty or half-written file.
        // A temporary file left by the stop is not checked.
        EXPECT_TRUE(now == original || now == edited) << "stopped at call " << stop;
    }
}

// ------------------------------------------------------------ text file lines

TEST(TextFileLinesBytes, UnchangedLinesKeepTheirOwnEnds) {
    const std::string cases[] = {
        "a\r\nb\r\n",
        "a\nb\n",
        "a\rb\r",
        "a\r\nb\nc\rd",
        "\xEF\xBB\xBF"
        "first\r\nsecond",
        "",
        "\r\n\r\n",
        "only",
    };
    for (const std::string& bytes : cases) EXPECT_EQ(TextFileLines(bytes).Bytes(), bytes);
}

TEST(TextFileLinesBytes, MarkIsNotPartOfTheFirstLine) {
    const TextFileLines lines(
        "\xEF\xBB\xBF"
        ":LINK a.hlp\r\n");
    EXPECT_EQ(lines.ByteOrderMark(), "\xEF\xBB\xBF");
    EXPECT_EQ(lines.Get(0), ":LINK a.hlp");
}

TEST(TextFileLinesBytes, NewLinesEndLikeTheFile) {
    TextFileLines lf("a\nb");
    lf.Add("c");  // b gets an end now, and c ends like a
    lf.Insert(0, "z");
    EXPECT_EQ(lf.Bytes(), "z\na\nb\nc\n");

    // With no line end in the file to copy, CR LF is used, both for the line that lacked an end
    // and for the new one.
    TextFileLines none("single");
    none.Add("x");
    EXPECT_EQ(none.Bytes(), "single\r\nx\r\n");

    TextFileLines edited("a\r\nb\nc\n");
    // A replaced line keeps its own end: B still ends in LF although the first line has CR LF. A
    // deleted line takes its end with it.
    edited.Put(1, "B");
    edited.Delete(2);
    EXPECT_EQ(edited.Bytes(), "a\r\nB\n");
}

TEST(SafeSaveFile, ReplacesThroughATemporaryFileBeside) {
    testing::FakePlatform fake;
    fake.Files().AddFile("C:\\Help\\d7.ohl", "old", platform::kAttrArchive | platform::kAttrHidden);
    fake.Faults().RecordLog(true);
    EXPECT_TRUE(SafeSave(fake.Platform().files, "C:\\Help\\d7.ohl", "new"));
    EXPECT_EQ(*fake.Files().Content("C:\\Help\\d7.ohl"), "new");
    EXPECT_NE(fake.Files().Attributes("C:\\Help\\d7.ohl") & platform::kAttrHidden, 0u);
    EXPECT_FALSE(fake.Files().Exists("C:\\Help\\d7.ohl.orvik-new"));
    std::vector<std::string> subjects;
    const auto& log = fake.Faults().Log();
    for (size_t i = 0; i < log.size(); ++i)
        if (log[i] == "WriteFile" || log[i] == "ReplaceFile")
            subjects.push_back(log[i] + " " + fake.Faults().Subjects()[i]);
    EXPECT_EQ(subjects, (std::vector<std::string>{"WriteFile C:\\Help\\d7.ohl.orvik-new",
                                                  "ReplaceFile C:\\Help\\d7.ohl.orvik-new"}));
}

TEST(SafeSaveFile, ReadOnlyTargetFailsAndLeavesNoTemporaryFile) {
    testing::FakePlatform fake;
    fake.Files().AddFile("C:\\Help\\d7.ohl", "old", platform::kAttrReadOnly);
    // A read-only target makes the save fail with its content untouched, and the file beside it is
    // gone afterwards.
    EXPECT_FALSE(SafeSave(fake.Platform().files, "C:\\Help\\d7.ohl", "new"));
    EXPECT_EQ(*fake.Files().Content("C:\\Help\\d7.ohl"), "old");
    EXPECT_FALSE(fake.Files().Exists("C:\\Help\\d7.ohl.orvik-new"));
    // An empty file name is refused with false.
    EXPECT_FALSE(SafeSave(fake.Platform().files, "", "x"));
}

}  // namespace
}  // namespace orvik
