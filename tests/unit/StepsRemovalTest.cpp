// The removers one by one: which files go, which are spared or recycled, which
// palette entries, packages, library files and help lines are taken out.
#include <gtest/gtest.h>

#include <map>

#include "StepsTestWorld.h"
#include "common/DosTime.h"
#include "common/Text.h"
#include "steps/Removal.h"

namespace orvik::steptest {
namespace {

// The steps read a file's time of day as its state: the rows below that carry midnight are deleted
// outright, while the same kind of file at 10:15 is recycled.
const std::uint32_t kMidnight = PackDosTime({2024, 3, 5, 0, 0, 0});
const std::uint32_t k1015 = PackDosTime({2024, 3, 5, 10, 15, 0});

// ---- RemoveFile, RecycleFile, what they did with changed files

TEST(StepsRemoveFile, SparesTheDistributionsRecyclesChangedFilesDeletesTheRest) {
    // Spared and Stays both leave the file where it is and differ in the result: true for Spared,
    // because nothing had to be done, false for Stays, because the delete was refused. KeptAside
    // also gives false, although the file has left its old place.
    enum class Outcome { Spared, Deleted, Recycled, KeptAside, Stays };
    struct Case {
        const char* path;
        std::uint32_t attributes;
        std::uint32_t time;
        bool recycleFails;
        bool result;
        Outcome outcome;
    };
    // The place is decided before the time. The first row is at 10:15 and would be recycled
    // anywhere else, but below the distribution it is left alone, and its lower case path shows
    // that the comparison ignores case. Below C:\Lib the time decides, whatever the extension.
    const Case cases[] = {
        {"d:\\dist\\Units\\A.pas", platform::kAttrArchive, k1015, false, true, Outcome::Spared},  // below SetupDir
        {"E:\\OldDist\\Units\\B.dcu", platform::kAttrArchive, kMidnight, false, true,
         Outcome::Spared},  // below SourceDir
        {"C:\\Lib\\u.pas", platform::kAttrArchive, kMidnight, false, true, Outcome::Deleted},
        {"C:\\Lib\\v.pas", platform::kAttrArchive, k1015, false, true, Outcome::Recycled},
        {"C:\\Lib\\w.DFM", platform::kAttrArchive, k1015, false, true, Outcome::Recycled},
        {"C:\\Lib\\x.inc", platform::kAttrHidden, k1015, false, true, Outcome::Recycled},
        {"C:\\Lib\\y.Dpr", platform::kAttrArchive, k1015, false, true, Outcome::Recycled},
        {"C:\\Lib\\m.dcu", platform::kAttrArchive, k1015, false, true, Outcome::Recycled},  // every file is checked
        {"C:\\Lib\\n.pas.bak", platform::kAttrArchive, k1015, false, true, Outcome::Recycled},
        // Recycling failed: never deleted for good; the changes are kept aside.
        {"C:\\Lib\\f.pas", platform::kAttrArchive, k1015, true, false, Outcome::KeptAside},
        // Read-only: its time is read from the directory entry all the same.
        {"C:\\Lib\\r.pas", platform::kAttrReadOnly, k1015, false, true, Outcome::Recycled},
        {"C:\\Lib\\s.pas", platform::kAttrReadOnly, kMidnight, false, false,
         Outcome::Stays},  // Windows refuses the delete
    };
    // Each row gets its own world, since a fault set for one row, or a recycled file recorded in
    // it, would otherwise show up in the checks of the next.
    for (const Case& c : cases) {
        StepsWorld world;
        world.session->SourceDir = "E:\\OldDist\\";
        world.fake.Files().AddFile(c.path, "data", c.attributes, c.time);
        if (c.recycleFails)
            world.fake.Faults().FailWhen([](const std::string& op, const std::string&) { return op == "RecycleFile"; });
        const RemovalResult removal = RemoveFile(*world.session, c.path);
        EXPECT_EQ(removal.Done, c.result) << c.path;
        // The file is still at its old path in two outcomes only. For KeptAside it is gone from
        // there too, so the check on the kept folder further down is what proves that its content
        // survived.
        EXPECT_EQ(world.fake.Files().Exists(c.path), c.outcome == Outcome::Spared || c.outcome == Outcome::Stays)
            << c.path;
        const bool recycled = c.outcome == Outcome::Recycled;
        EXPECT_EQ(world.fake.Shell().recycledFiles, recycled ? Strings{c.path} : Strings{}) << c.path;
        EXPECT_EQ(removal.Changed.Recycled, recycled ? 1 : 0) << c.path;
        // The kept folder lies beside the file, and all rows outside the distributions are in
        // C:\Lib. For a row on D: or E: this path names a file that was never made, which fits the
        // empty content expected there.
        const std::string kept = std::string("C:\\Lib\\") + kKeptFolderName + "\\" + ExtractFileName(c.path);
        // The content is compared, not just the presence: a file kept aside must still hold
        // "data", and in the other outcomes nothing may have been put there.
        EXPECT_EQ(world.fake.Files().Content(kept),
                  c.outcome == Outcome::KeptAside ? std::optional<std::string>("data") : std::nullopt)
            << c.path;
        EXPECT_EQ(removal.Changed.Kept, c.outcome == Outcome::KeptAside ? Strings{kept} : Strings{}) << c.path;
    }
}

// A log may name the distribution's files in another spelling than the one the
// setup runs from; they are still the distribution's and stay.
TEST(StepsRemoveFile, SparesTheDistributionWrittenAnotherWay) {
    // In order: a doubled backslash, forward slashes in lower case, a short folder name, a detour
    // through "..", and the short name of the other distribution, the one in SourceDir. A plain
    // text comparison of the paths would miss each of them.
    const char* const spellings[] = {"D:\\Dist\\\\Units\\A.pas", "d:/dist/units/a.pas", "D:\\DIST~1\\Units\\A.pas",
                                     "D:\\Other\\..\\Dist\\Units\\A.pas", "E:\\OLDDIS~1\\A.pas"};
    for (const char* spelling : spellings) {
        StepsWorld world;
        world.session->SourceDir = "E:\\Old Distribution\\";
        // The time is midnight on purpose. If a spelling were not recognised as the
        // distribution's, the file would count as unchanged and be deleted outright, and the
        // Exists check below would notice it.
        world.fake.Files().AddFile("D:\\Dist\\Units\\A.pas", "unit A;", platform::kAttrArchive, kMidnight);
        world.fake.Files().AddFile("E:\\Old Distribution\\A.pas", "unit A;", platform::kAttrArchive, kMidnight);
        world.fake.Files().SetShortName("D:\\Dist", "DIST~1");
        world.fake.Files().SetShortName("E:\\Old Distribution", "OLDDIS~1");
        EXPECT_TRUE(RemoveFile(*world.session, spelling)) << spelling;
        EXPECT_TRUE(world.fake.Files().Exists(spelling)) << spelling;
        EXPECT_TRUE(world.fake.Shell().recycledFiles.empty()) << spelling;
    }
}

TEST(StepsRemoveFile, AMissingFileGivesFalseAndTheCountsAddUpOverRemovals) {
    StepsWorld world;
    const RemovalResult gone = RemoveFile(*world.session, "C:\\Lib\\gone.pas");
    EXPECT_FALSE(gone.Done);
    EXPECT_EQ(gone.Changed.Recycled, 0);
    // The run starts with two recycled files and one kept file. Add sums the counts and joins the
    // lists, so one more recycled file gives 2 + 1 = 3, and the list keeps its single path because
    // this removal kept nothing aside.
    ChangedFiles run{2, {"C:\\Lib\\Changed files kept by Setup\\b.pas"}};  // earlier removals of this run
    world.fake.Files().AddFile("C:\\Lib\\a.pas", "x", platform::kAttrArchive, k1015);
    const RemovalResult recycled = RemoveFile(*world.session, "C:\\Lib\\a.pas");
    EXPECT_TRUE(recycled.Done);
    run.Add(recycled.Changed);
    EXPECT_EQ(run.Recycled, 3);
    EXPECT_EQ(run.Kept, Strings{"C:\\Lib\\Changed files kept by Setup\\b.pas"});
}

// ---- palette

TEST(StepsRemoveFromList, TakesOutTheEntriesNamingTheClassAndLeavesTheRestAsItWas) {
    // RemoveFromList edits the list in place and returns whether it took anything out, so each row
    // states both the text afterwards and the result.
    struct Case {
        const char* list;
        const char* className;
        const char* after;
        bool found;
    };
    // Entries are compared whole, without regard to case or to blanks around them. In the first
    // row "Unit.TSomeClass" and "tsomeclass" go, "TSomeClassEx" is a different class and stays,
    // and the semicolon at the end remains. When nothing matches, the text comes back unchanged,
    // with its odd blanks and empty entries. An empty class name matches nothing, not even the
    // empty entries of "TX;;".
    const Case cases[] = {
        {"TA;Unit.TSomeClass;tsomeclass;TSomeClassEx;", "TSomeClass", "TA;TSomeClassEx;", true},
        {"Std.TA;Std.TB", "TX", "Std.TA;Std.TB", false},
        {" a ; ;b", "TX", " a ; ;b", false},
        {"TX; TX ;Lib.TX", "tx", "", true},
        // A class logged with its unit matches that whole entry only.
        {"Quarry.TQuarryAlpha;Other.TQuarryAlpha;TQuarryAlpha", "Quarry.TQuarryAlpha",
         "Other.TQuarryAlpha;TQuarryAlpha", true},
        {"", "TX", "", false},
        {"TX;;", "", "TX;;", false},
        // The class is what follows the entry's last dot: unit names may hold dots.
        {"OrvikOld.TOrvikOldGrid;TOrvikOldGrid;Vendor.Grids.TOrvikOldGrid;TOrvikOldGridEx;Orvik.Old.TOrvikOldGridEx",
         "TOrvikOldGrid", "TOrvikOldGridEx;Orvik.Old.TOrvikOldGridEx", true},
        {"Orvik.Old.TOrvikOldGrid", "TOrvikOldGrid", "", true},
        {"TOrvikOldGrid.Extra", "TOrvikOldGrid", "TOrvikOldGrid.Extra", false},
        {"Orvik.Old.TOrvikOldGrid;Old.TOrvikOldGrid", "Old.TOrvikOldGrid", "Orvik.Old.TOrvikOldGrid", true},
    };
    for (const Case& c : cases) {
        std::string list = c.list;
        EXPECT_EQ(RemoveFromList(list, c.className), c.found) << c.list << " / " << c.className;
        EXPECT_EQ(list, c.after) << c.list << " / " << c.className;
    }
}

TEST(StepsRemovePaletteEntries, EveryPageLosesTheClassPagesWithoutItAreNotRewritten) {
    StepsWorld world;
    world.SetText("\\Palette", "Standard", "TMainMenu;Orvik.TSomeClass;");
    world.SetText("\\Palette", "Data Controls", "TDBGrid;tsomeclass");
    // The blanks and the double semicolon act as a marker. A page that was taken apart and written
    // back tidied would lose them, so finding them again shows that this page was left alone.
    world.SetText("\\Palette", "Win32", " TTabControl ;;");
    RemovePaletteEntries(*world.session, "TSomeClass");
    EXPECT_EQ(world.Text("\\Palette", "Standard"), "TMainMenu;");
    EXPECT_EQ(world.Text("\\Palette", "Data Controls"), "TDBGrid");
    EXPECT_EQ(world.Text("\\Palette", "Win32"), " TTabControl ;;");
}

TEST(StepsRemovePaletteEntries, ADeleteComponentLineTakesTheClassWhateverItsUnitName) {
    StepsWorld world;
    world.SetText("\\Palette", "Standard", "TMainMenu;Orvik.Old.TOrvikOldGrid;TOrvikOldGridEx;");
    world.SetText("\\Palette", "Data Controls", "TDBGrid;Vendor.Grids.TOrvikOldGrid;OrvikOld.TOrvikOldGrid");
    // The class is given without a unit, so it matches whatever stands before the last dot:
    // Orvik.Old, Vendor.Grids and OrvikOld here. TOrvikOldGridEx stays because the name after the
    // dot has to match as a whole.
    world.SetSections({"[DELETE]", "COMPONENT=TOrvikOldGrid"});
    DeleteListed(*world.session);
    EXPECT_EQ(world.Text("\\Palette", "Standard"), "TMainMenu;TOrvikOldGridEx;");
    EXPECT_EQ(world.Text("\\Palette", "Data Controls"), "TDBGrid");
}

// ---- Known Packages

TEST(StepsRemoveKnownPackage, DeletesEveryPackageWhoseNameContainsTheTextInAnyCase) {
    StepsWorld world;
    // In Known Packages the value's name is the package path and its data the description. The
    // matching looks at the name. The world already holds dclstd.bpl, which is why it appears in
    // the expected lists without being added here.
    world.SetText("\\Known Packages", "$(BDS)\\bin\\Lib70.bpl", "Lib");
    world.SetText("\\Known Packages", "C:\\Old\\dclLIB71.bpl", "Old");
    world.SetText("\\Known Packages", "C:\\Other\\x.bpl", "Other");
    RemoveKnownPackage(*world.session, "lib7");
    EXPECT_EQ(world.fake.Registry().ValueNames(RootKey::CurrentUser, world.Key("\\Known Packages")),
              (Strings{"$(BDS)\\bin\\dclstd.bpl", "C:\\Other\\x.bpl"}));
    // An empty name would match every package: it deletes nothing.
    RemoveKnownPackage(*world.session, "  ");
    EXPECT_EQ(world.fake.Registry().ValueNames(RootKey::CurrentUser, world.Key("\\Known Packages")).size(), 2u);
}

TEST(StepsRemoveKnownPackage, MatchesWithinTheFileNameOnly) {
    struct Case {
        const char* value;
        bool removed;
    };
    // The text "lib7" in a folder name does not count: C:\lib7\Orvik.bpl stays although its path
    // contains it. Without this rule one delete line could unregister the packages of an unrelated
    // product that happens to live in such a folder.
    const Case cases[] = {
        {"$(BDS)\\bin\\Lib70.bpl", true},
        {"C:\\Old\\dclLIB71.bpl", true},
        {"C:\\MyLib7Tools\\x.bpl", false},
        {"C:\\lib7\\Orvik.bpl", false},
        {"lib7.bpl", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        StepsWorld world;
        world.SetText("\\Known Packages", c.value, "Someone's");
        RemoveKnownPackage(*world.session, "lib7");
        EXPECT_EQ(world.fake.Registry().HasValue(RootKey::CurrentUser, world.Key("\\Known Packages"), c.value),
                  !c.removed);
        // The world's own package is checked in every row, so a removal that took out more than
        // the value under test would not pass unnoticed.
        EXPECT_TRUE(world.fake.Registry().HasValue(RootKey::CurrentUser, world.Key("\\Known Packages"),
                                                   "$(BDS)\\bin\\dclstd.bpl"));
    }
}

TEST(StepsRemoveRegisteredPackage, RemovesThatPathAloneInAnyLetterCase) {
    StepsWorld world;
    world.SetText("\\Known Packages", "C:\\Lib\\Package\\dclOrvik.bpl", "Orvik");
    // These two values contain the whole registered path, once with something after it and once
    // with something before it. They stay because the value name is compared from end to end,
    // unlike the part match of RemoveKnownPackage.
    world.SetText("\\Known Packages", "C:\\Lib\\Package\\dclOrvik.bpl.old", "Someone's");
    world.SetText("\\Known Packages", "D:\\C:\\Lib\\Package\\dclOrvik.bpl", "Someone's");
    RemoveRegisteredPackage(*world.session, "c:\\lib\\package\\DCLORVIK.BPL");
    EXPECT_EQ(world.fake.Registry().ValueNames(RootKey::CurrentUser, world.Key("\\Known Packages")),
              (Strings{"$(BDS)\\bin\\dclstd.bpl", "C:\\Lib\\Package\\dclOrvik.bpl.old",
                       "D:\\C:\\Lib\\Package\\dclOrvik.bpl"}));
    // A blank path matches nothing, so the three remaining values are still there afterwards.
    RemoveRegisteredPackage(*world.session, " ");
    EXPECT_EQ(world.fake.Registry().ValueNames(RootKey::CurrentUser, world.Key("\\Known Packages")).size(), 3u);
}

// ---- DeleteLibraryFiles

class StepsDeleteLibraryFiles : public ::testing::Test {
protected:
    StepsDeleteLibraryFiles() : world(Ide::Delphi7) {
        // The search path mixes an entry with a macro, the distribution's own folder, an empty
        // entry and a plain folder. The tests expect C:\D7\Lib and C:\Extra to be searched and the
        // file in D:\Dist\Units to survive.
        world.SetText("\\Library", "Search Path", "$(DELPHI)\\Lib;D:\\Dist\\Units;;C:\\Extra");
        // The package output folder is not on the search path above, yet OrvikP.dcu is expected to
        // go, so this folder is searched in addition to the path.
        world.session->DplOutputDir = "C:\\Bpl";
        testing::FakeFileTree& files = world.fake.Files();
        files.AddFile("C:\\D7\\Lib\\OrvikA.dcu", "a");
        files.AddFile("C:\\D7\\Lib\\OrvikH.dcu", "h", platform::kAttrHidden);
        files.AddFile("C:\\D7\\Lib\\OrvikS.dcu", "s", platform::kAttrSystem);
        files.AddFile("C:\\D7\\Lib\\Other.dcu", "o");
        files.AddFile("C:\\D7\\Lib\\Sub\\OrvikB.dcu", "b");
        // A folder whose name fits the mask: the removal deals with files, so the folder has to
        // stay.
        files.AddFolder("C:\\D7\\Lib\\OrvikDir.dcu");
        // Neither lib\obj nor include\vcl is on the search path set above. Files in them go all
        // the same, because these folders below the IDE's root are searched as well.
        files.AddFile("C:\\D7\\lib\\obj\\OrvikO.dcu", "o");
        files.AddFile("C:\\D7\\include\\vcl\\OrvikI.dcu", "i");
        files.AddFile("C:\\D7\\OrvikRoot.dcu", "r");
        files.AddFile("C:\\Extra\\OrvikE.dcu", "e");
        files.AddFile("C:\\Bpl\\OrvikP.dcu", "p");
        files.AddFile("D:\\Dist\\Units\\OrvikD.dcu", "d");  // the distribution: spared
    }
    // GoogleTest builds a new fixture object for each test, so what one test deletes from this
    // world is there again for the next.
    StepsWorld world;
};

TEST_F(StepsDeleteLibraryFiles, RemovesPlainFilesDirectlyInEachLibraryFolder) {
    DeleteLibraryFiles(*world.session, "Orvik*.dcu");
    testing::FakeFileTree& files = world.fake.Files();
    for (const char* gone : {"C:\\D7\\Lib\\OrvikA.dcu", "C:\\D7\\lib\\obj\\OrvikO.dcu",
                             "C:\\D7\\include\\vcl\\OrvikI.dcu", "C:\\Extra\\OrvikE.dcu", "C:\\Bpl\\OrvikP.dcu"})
        EXPECT_FALSE(files.Exists(gone)) << gone;
    // Each of these stays for its own reason: a hidden file, a system file, a name outside the
    // mask, a file one folder deeper, a folder, a file in the IDE's root, which is no library
    // folder, and a file of the distribution.
    for (const char* kept : {"C:\\D7\\Lib\\OrvikH.dcu", "C:\\D7\\Lib\\OrvikS.dcu", "C:\\D7\\Lib\\Other.dcu",
                             "C:\\D7\\Lib\\Sub\\OrvikB.dcu", "C:\\D7\\Lib\\OrvikDir.dcu", "C:\\D7\\OrvikRoot.dcu",
                             "D:\\Dist\\Units\\OrvikD.dcu"})
        EXPECT_TRUE(files.Exists(kept)) << kept;
}

TEST_F(StepsDeleteLibraryFiles, AMaskWithAFolderPartIsNotCarriedOut) {
    // These two files are what some of the masks would reach if they were carried out: Sub\*.dcu
    // finds the first, and ..\..\x.dcu seen from C:\D7\Lib leads to C:\x.dcu.
    world.fake.Files().AddFile("C:\\D7\\Lib\\Sub\\x.dcu", "x");
    world.fake.Files().AddFile("C:\\x.dcu", "x");
    // The export covers the whole file tree, so a deletion in any folder shows up, not only one
    // among the files a mask seems to aim at.
    const std::string before = world.fake.Files().Export();
    // A separator or a drive colon is enough to refuse a mask, and so are two dots in a row, as in
    // "a..b", even without a separator. Blank masks are refused too. Single dots, as in "*.*" or
    // ".x", are accepted below.
    for (const char* mask : {"..\\*.dcu", "..\\..\\x.dcu", "Sub\\*.dcu", "Sub/*.dcu", "/x.dcu", "C:*.dcu", "C:\\x.dcu",
                             "a..b", "", "   "}) {
        EXPECT_FALSE(IsPlainFileMask(mask)) << mask;
        DeleteLibraryFiles(*world.session, mask);
        EXPECT_EQ(world.fake.Files().Export(), before) << mask;
    }
    for (const char* mask : {"*.dcu", "Orvik?.dcu", "x.dcu", "*.*", ".x"}) EXPECT_TRUE(IsPlainFileMask(mask)) << mask;
}

// Today's IDEs keep the library path per platform (\Library\Win32, \Library\Win64)
// and C++ headers in include\windows\vcl: a mask reaches those folders as well.
TEST(StepsDeleteLibraryFilesToday, SearchesThePerPlatformPathsAndTheVclHeaderFolder) {
    StepsWorld world(Ide::DelphiXE7);
    world.SetText("\\Library\\Win32", "Search Path", "C:\\Win32Lib");
    world.SetText("\\Library\\Win64", "Search Path", "C:\\Win64Lib");
    testing::FakeFileTree& files = world.fake.Files();
    for (const char* path : {"C:\\Win32Lib\\OrvikOld.dcu", "C:\\Win64Lib\\OrvikOld.dcu",
                             "C:\\IDE\\include\\windows\\vcl\\OrvikOld.hpp", "C:\\Win32Lib\\Other.dcu"})
        files.AddFile(path, "x");
    // The mask leaves the extension open, so one call has to find the .dcu files of both platforms
    // and the .hpp header.
    DeleteLibraryFiles(*world.session, "OrvikOld.*");
    for (const char* gone :
         {"C:\\Win32Lib\\OrvikOld.dcu", "C:\\Win64Lib\\OrvikOld.dcu", "C:\\IDE\\include\\windows\\vcl\\OrvikOld.hpp"})
        EXPECT_FALSE(files.Exists(gone)) << gone;
    EXPECT_TRUE(files.Exists("C:\\Win32Lib\\Other.dcu"));
}

// ---- help lines

TEST(StepsRemoveHelpLines, OnlyLinesNamingTheFileAsAWholeNameGo) {
    struct Case {
        const char* line;
        bool names;
    };
    // The name counts when it starts the line or follows a blank, a tab, "=", a backslash or a
    // colon, and when the line ends after it or a blank follows. "MY-ORVIK.HLP" fails the first
    // part; "ORVIK.HLP.BAK" and "ORVIK.HLP;" fail the second.
    const Case cases[] = {
        {":LINK ORVIK.HLP", true},
        {":Link orvik.hlp", true},
        {"ORVIK.HLP", true},
        {":Index Orvik Library=ORVIK.HLP", true},
        {":LINK D:\\LIB\\HELP\\ORVIK.HLP", true},
        {":LINK C:ORVIK.HLP", true},
        {":LINK ORVIK.HLP ; ours", true},
        {":LINK XORVIK.HLP ORVIK.HLP", true},  // the second occurrence is whole
        {":LINK\tORVIK.HLP", true},
        {":LINK XORVIK.HLP", false},
        {":Index Other=XORVIK.HLP", false},
        {":LINK ORVIK.HLP.BAK", false},
        {":LINK ORVIK.HLPX", false},
        {":LINK MY-ORVIK.HLP", false},
        {":LINK ORVIK.HLP;", false},
        {"", false},
    };
    for (const Case& c : cases) EXPECT_EQ(LineNamesHelpFile(c.line, "Orvik.hlp"), c.names) << c.line;
    EXPECT_FALSE(LineNamesHelpFile(":LINK ORVIK.HLP", ""));
}

TEST(StepsRemoveHelpLines, TheFileIsSavedOnlyWhenALineWent) {
    StepsWorld world;
    testing::FakeFileTree& files = world.fake.Files();
    platform::FileSystem& fs = world.fake.Platform().files;
    // The line ends are mixed on purpose: the first line to go ends in a bare line feed, its
    // neighbours in CR LF, and the last line has no end at all. Rewriting them all in one style
    // would change the text expected below.
    const std::string original =
        ";Third-Party Help\r\n:Link ORVIK.HLP\n:Link XORVIK.HLP\r\n:Index Orvik=orvik.hlp\r\nlast";
    // The file gets a known time so that a save without any change would show: writing it would
    // replace 10:15.
    files.AddFile("C:\\H\\x.ohl", original, platform::kAttrArchive, k1015);

    EXPECT_FALSE(RemoveHelpLines(fs, "C:\\H\\x.ohl", "OTHER.HLP"));
    EXPECT_EQ(files.DosTime("C:\\H\\x.ohl"), k1015);  // not written
    EXPECT_TRUE(RemoveHelpLines(fs, "C:\\H\\x.ohl", "ORVIK.HLP"));
    // Untouched lines keep their own line ends; the last line still has none.
    EXPECT_EQ(files.Content("C:\\H\\x.ohl"), ";Third-Party Help\r\n:Link XORVIK.HLP\r\nlast");
    EXPECT_FALSE(RemoveHelpLines(fs, "C:\\H\\missing.ohl", "ORVIK.HLP"));
    EXPECT_FALSE(files.Exists("C:\\H\\missing.ohl"));
}

// ---- DeleteListed

TEST(StepsDeleteListed, CarriesOutEveryDeleteLineByItsKey) {
    StepsWorld world(Ide::Delphi7);
    // Keys are matched in any letter case, as "file" and "Package" show, and a key without a
    // meaning here, such as OTHER, is passed over without stopping the lines around it.
    world.SetSections({"[REGISTER]", "FILE=Keep*.dcu", "[DELETE]", "file=Orvik*.dcu", "COMPONENT=TOldClass",
                       "HELP=OLD.HLP", "Package=oldlib", "OTHER=whatever"});
    world.fake.Files().AddFile("C:\\D7\\Lib\\OrvikA.dcu", "a");
    world.fake.Files().AddFile("C:\\D7\\Lib\\KeepA.dcu", "k");
    world.fake.Files().AddFile("C:\\D7\\Help\\OLD.HLP", "help");
    world.fake.Files().AddFile("C:\\D7\\Help\\d7.ohl", ";Third-Party Help\r\n:Link OLD.HLP\r\n");
    world.SetText("\\Palette", "Standard", "TMainMenu;TOldClass;");
    world.SetText("\\Known Packages", "C:\\X\\OldLib70.bpl", "Old");
    DeleteListed(*world.session);
    EXPECT_FALSE(world.fake.Files().Exists("C:\\D7\\Lib\\OrvikA.dcu"));
    EXPECT_TRUE(world.fake.Files().Exists("C:\\D7\\Lib\\KeepA.dcu"));  // a FILE line of another section
    EXPECT_FALSE(world.fake.Files().Exists("C:\\D7\\Help\\OLD.HLP"));
    EXPECT_EQ(world.fake.Files().Content("C:\\D7\\Help\\d7.ohl"), ";Third-Party Help\r\n");
    EXPECT_EQ(world.Text("\\Palette", "Standard"), "TMainMenu;");
    EXPECT_FALSE(
        world.fake.Registry().HasValue(RootKey::CurrentUser, world.Key("\\Known Packages"), "C:\\X\\OldLib70.bpl"));
    // Carrying out the delete lines produces no report paragraph and leaves no value in the log.
    EXPECT_TRUE(world.paragraphs.empty());
    EXPECT_TRUE(world.LogNames().empty());
}

}  // namespace
}  // namespace orvik::steptest
