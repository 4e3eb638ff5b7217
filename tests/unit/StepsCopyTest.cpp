// Copying a group's tree: what is copied, logged and marked, where package
// binaries go, and what a copy failing in the middle of a tree leaves.
#include <gtest/gtest.h>

#include "StepsTestWorld.h"
#include "common/DosTime.h"
#include "steps/FileCopy.h"

namespace orvik::steptest {
namespace {

// A source time with a time of day other than zero, so that clearing it can be seen. DOS times
// count seconds in steps of two, and the even 22 survives packing.
const std::uint32_t k1437 = PackDosTime({2024, 3, 5, 14, 37, 22});
const std::uint32_t kMidnight = PackDosTime({2024, 3, 5, 0, 0, 0});

// The last extension decides, in any letter case: bpl and dpl go to the first output folder, dcp,
// bpi and lib to the second. "X.bpl.txt" is therefore an ordinary file. Outside package mode, or
// when the output folder concerned is not set, the file stays with its group in C:\Pkg.
TEST(StepsTargetDirFor, PackageBinariesGoToTheOutputFoldersOnlyInPackageMode) {
    struct Case {
        bool packageMode;
        const char* dpl;
        const char* dcp;
        const char* file;
        const char* expected;
    };
    const Case cases[] = {
        {true, "C:\\Bpl", "C:\\Dcp", "X.BPL", "C:\\Bpl"},
        {true, "C:\\Bpl", "C:\\Dcp", "x.dpl", "C:\\Bpl"},
        {true, "C:\\Bpl", "C:\\Dcp", "X.dcp", "C:\\Dcp"},
        {true, "C:\\Bpl", "C:\\Dcp", "X.Bpi", "C:\\Dcp"},
        {true, "C:\\Bpl", "C:\\Dcp", "X.lib", "C:\\Dcp"},
        {true, "C:\\Bpl", "C:\\Dcp", "X.dcu", "C:\\Pkg"},
        {true, "C:\\Bpl", "C:\\Dcp", "X.bpl.txt", "C:\\Pkg"},
        {true, "", "C:\\Dcp", "X.bpl", "C:\\Pkg"},
        {true, "C:\\Bpl", "", "X.dcp", "C:\\Pkg"},
        {false, "C:\\Bpl", "C:\\Dcp", "X.bpl", "C:\\Pkg"},
        {false, "C:\\Bpl", "C:\\Dcp", "X.dcp", "C:\\Pkg"},
    };
    StepsWorld world;
    for (const Case& c : cases) {
        // Both folders are set anew for each case, so sharing one world carries nothing over from
        // the case before.
        world.session->DplOutputDir = c.dpl;
        world.session->DcpOutputDir = c.dcp;
        EXPECT_EQ(TargetDirFor(*world.session, c.packageMode ? PackageMode::On : PackageMode::Off, "C:\\Pkg", c.file),
                  c.expected)
            << c.file << " mode " << c.packageMode;
    }
}

// The last argument says whether to keep the time. With false the call still returns the time it
// found and then sets the file to 00:00:00 of the same date, so the calls here build on each other
// and their order matters.
TEST(StepsFileTimeOfDay, ReadsTheTimeOfDayAndClearsItOnlyWhenAsked) {
    StepsWorld world;
    testing::FakeFileTree& files = world.fake.Files();
    platform::FileSystem& fs = world.fake.Platform().files;
    files.AddFile("C:\\T\\a.pas", "x", platform::kAttrArchive, k1437);

    EXPECT_EQ(FileTimeOfDay(fs, "C:\\T\\a.pas", true), DosTimeOfDay(k1437));
    EXPECT_EQ(files.DosTime("C:\\T\\a.pas"), k1437);
    EXPECT_EQ(FileTimeOfDay(fs, "C:\\T\\a.pas", false), DosTimeOfDay(k1437));
    EXPECT_EQ(files.DosTime("C:\\T\\a.pas"), kMidnight);  // same date, 00:00:00
    // A 0 has two meanings: the file is at midnight, as here, or its time could not be handled, as
    // in the cases below. The result alone does not tell them apart.
    EXPECT_EQ(FileTimeOfDay(fs, "C:\\T\\a.pas", true), 0);

    EXPECT_EQ(FileTimeOfDay(fs, "C:\\T\\missing.pas", false), 0);
    // A read-only file cannot be opened for writing: 0, and its time stays.
    files.AddFile("C:\\T\\ro.pas", "x", platform::kAttrReadOnly, k1437);
    EXPECT_EQ(FileTimeOfDay(fs, "C:\\T\\ro.pas", false), 0);
    EXPECT_EQ(files.DosTime("C:\\T\\ro.pas"), k1437);
    // A failing time query is swallowed.
    files.AddFile("C:\\T\\b.pas", "x", platform::kAttrArchive, k1437);
    // This fault stays on for the rest of the test, so cases that need a working time query belong
    // above it.
    world.fake.Faults().FailWhen([](const std::string& op, const std::string&) { return op == "GetFileTime"; });
    EXPECT_EQ(FileTimeOfDay(fs, "C:\\T\\b.pas", false), 0);
    EXPECT_EQ(files.DosTime("C:\\T\\b.pas"), k1437);
}

// A source tree with one example of each thing the walk treats differently: plain and read-only
// files, dot names, an empty folder, nested folders, and Z.dcu, which is met only after the whole
// of Sub. Tests change the world first and then call Copy.
class StepsCopy : public ::testing::Test {
protected:
    StepsCopy() {
        testing::FakeFileTree& files = world.fake.Files();
        files.AddFile("D:\\Dist\\Units\\A.dcu", "a", platform::kAttrArchive, k1437);
        files.AddFile("D:\\Dist\\Units\\B.dfm", "b", platform::kAttrReadOnly | platform::kAttrHidden, k1437);
        files.AddFile("D:\\Dist\\Units\\.hidden", "dot file");
        files.AddFile("D:\\Dist\\Units\\.svn\\entries", "vcs");
        files.AddFolder("D:\\Dist\\Units\\Empty");
        files.AddFile("D:\\Dist\\Units\\Sub\\C.dcu", "c", platform::kAttrArchive | platform::kAttrSystem, k1437);
        files.AddFile("D:\\Dist\\Units\\Sub\\Deep\\D.dcu", "d", platform::kAttrArchive, k1437);
        files.AddFile("D:\\Dist\\Units\\Z.dcu", "z", platform::kAttrArchive, k1437);
        files.AddFolder("C:\\Lib");
        // The target itself is logged here and not by the copy. It is Dir1 in the tests below, and
        // the first folder the walk logs becomes Dir2.
        world.log->LogDir("C:\\Lib\\Orvik");
    }
    bool Copy() { return CopyFiles(*world.session, "D:\\Dist\\Units", "C:\\Lib\\Orvik").copied; }
    StepsWorld world;
};

// The walk goes by name through files and folders together and finishes a subfolder before moving
// on: A, B, Empty, Sub with C and then Deep with D, and Z last.
TEST_F(StepsCopy, CopiesTheTreeLoggingEveryFolderAndFileInTheOrderMet) {
    ASSERT_TRUE(Copy());
    // Folders and files are numbered separately, but the names are listed in the order written.
    // Each folder comes before what it holds, so Dir3 for Sub stands ahead of File3 for Sub\C.dcu.
    EXPECT_EQ(world.LogNames(), (Strings{"Dir1", "File1", "File2", "Dir2", "Dir3", "File3", "Dir4", "File4", "File5"}));
    const std::pair<const char*, const char*> entries[] = {
        {"Dir1", "C:\\Lib\\Orvik"},
        {"File1", "C:\\Lib\\Orvik\\A.dcu"},
        {"File2", "C:\\Lib\\Orvik\\B.dfm"},
        {"Dir2", "C:\\Lib\\Orvik\\Empty"},
        {"Dir3", "C:\\Lib\\Orvik\\Sub"},
        {"File3", "C:\\Lib\\Orvik\\Sub\\C.dcu"},
        {"Dir4", "C:\\Lib\\Orvik\\Sub\\Deep"},
        {"File4", "C:\\Lib\\Orvik\\Sub\\Deep\\D.dcu"},
        {"File5", "C:\\Lib\\Orvik\\Z.dcu"},
    };
    for (const auto& [name, value] : entries) EXPECT_EQ(world.LogText(name), value) << name;
    // Three folders made by the walk and the target logged by the fixture.
    EXPECT_EQ(world.state.DirCount, 4);
    EXPECT_EQ(world.state.FileCount, 5);

    testing::FakeFileTree& files = world.fake.Files();
    EXPECT_EQ(files.Content("C:\\Lib\\Orvik\\Sub\\Deep\\D.dcu"), "d");
    EXPECT_TRUE(files.IsFolder("C:\\Lib\\Orvik\\Empty"));
    // Dot names are neither copied nor logged.
    EXPECT_FALSE(files.Exists("C:\\Lib\\Orvik\\.hidden"));
    EXPECT_FALSE(files.Exists("C:\\Lib\\Orvik\\.svn"));
    // Every copy: the source's date at 00:00:00, read-only dropped, the rest kept.
    for (const char* name : {"A.dcu", "B.dfm", "Sub\\C.dcu", "Sub\\Deep\\D.dcu", "Z.dcu"})
        EXPECT_EQ(files.DosTime(std::string("C:\\Lib\\Orvik\\") + name), kMidnight) << name;
    // The source is read-only and hidden; the copy keeps only hidden.
    EXPECT_EQ(files.Attributes("C:\\Lib\\Orvik\\B.dfm"), platform::kAttrHidden);
    EXPECT_EQ(files.Attributes("C:\\Lib\\Orvik\\Sub\\C.dcu"), platform::kAttrArchive | platform::kAttrSystem);
    // The sources are untouched.
    EXPECT_EQ(files.DosTime("D:\\Dist\\Units\\A.dcu"), k1437);
    EXPECT_EQ(files.Attributes("D:\\Dist\\Units\\B.dfm"), platform::kAttrReadOnly | platform::kAttrHidden);
}

// A folder that existed before the copy is not this installation's to remove, so it gets no
// record, though the files and new folders inside it are still copied and logged.
TEST_F(StepsCopy, ASubfolderThatWasThereIsNotLogged) {
    world.fake.Files().AddFolder("C:\\Lib\\Orvik\\Sub");
    ASSERT_TRUE(Copy());
    // Entries come back last first, which puts Deep, Empty and finally the target in the order a
    // removal can delete them.
    EXPECT_EQ(world.log->ReadLogEntries(LogEntry::Dir),
              (Strings{"C:\\Lib\\Orvik\\Sub\\Deep", "C:\\Lib\\Orvik\\Empty", "C:\\Lib\\Orvik"}));
    EXPECT_EQ(world.fake.Files().Content("C:\\Lib\\Orvik\\Sub\\C.dcu"), "c");
}

// The failure in Sub must pass up through each level of the walk. If only the inner level stopped,
// the outer one would go on to Z.dcu and the copy would look complete but for one file.
TEST_F(StepsCopy, AFileFailingInTheMiddleOfTheTreeEndsTheWalkOfEveryFolderAboveIt) {
    world.fake.Faults().FailWhen([](const std::string& op, const std::string& subject) {
        return op == "CopyFile" && subject == "D:\\Dist\\Units\\Sub\\C.dcu";
    });
    // A record is written before its file is copied, so a copy that fails or breaks off leaves
    // nothing on disk that the log does not name.
    EXPECT_FALSE(Copy());
    // The failed file is logged; Sub\Deep and Z.dcu, met later, are neither logged nor copied.
    EXPECT_EQ(world.LogNames(), (Strings{"Dir1", "File1", "File2", "Dir2", "Dir3", "File3"}));
    EXPECT_EQ(world.LogText("File3"), "C:\\Lib\\Orvik\\Sub\\C.dcu");
    testing::FakeFileTree& files = world.fake.Files();
    EXPECT_TRUE(files.Exists("C:\\Lib\\Orvik\\A.dcu"));
    EXPECT_FALSE(files.Exists("C:\\Lib\\Orvik\\Sub\\C.dcu"));
    EXPECT_FALSE(files.Exists("C:\\Lib\\Orvik\\Sub\\Deep"));
    EXPECT_FALSE(files.Exists("C:\\Lib\\Orvik\\Z.dcu"));
    // Counts the files logged, the failed one included; only two of them were copied.
    EXPECT_EQ(world.state.FileCount, 3);
}

// The existing file is not made writable to get past it. Its record is already written when the
// copy fails, its old content stays, and the walk ends at this first file.
TEST_F(StepsCopy, AReadOnlyFileInTheTargetMakesTheCopyFail) {
    world.fake.Files().AddFile("C:\\Lib\\Orvik\\A.dcu", "old", platform::kAttrReadOnly);
    EXPECT_FALSE(Copy());
    EXPECT_EQ(world.LogNames(), (Strings{"Dir1", "File1"}));
    EXPECT_EQ(world.fake.Files().Content("C:\\Lib\\Orvik\\A.dcu"), "old");
}

// A copy whose mark could not be set keeps the time of its writing: the
// removal takes it for changed and keeps it, which loses nothing.
TEST_F(StepsCopy, MarkingFailuresDoNotFailTheCopy) {
    // Fails for each file of the tree, so the full count below shows that the walk goes on after a
    // mark that could not be set.
    world.fake.Faults().FailWhen([](const std::string& op, const std::string&) { return op == "SetFileTime"; });
    EXPECT_TRUE(Copy());
    EXPECT_EQ(world.state.FileCount, 5);
    EXPECT_EQ(world.fake.Files().Content("C:\\Lib\\Orvik\\A.dcu"), "a");
    EXPECT_EQ(ReadFileMark(world.fake.Platform().files, "C:\\Lib\\Orvik\\A.dcu"), FileMark::Changed);
}

// Two reasons for having nothing to do, both a success: source and target are one folder under
// different spellings, or the source is missing, empty or holds only dot names. The first must be
// recognised before copying, or files would be copied onto themselves.
TEST(StepsCopyNothing, SameFolderMissingOrEmptySourceCopyNothingAndSucceed) {
    struct Case {
        const char* source;
        const char* target;
    };
    const Case cases[] = {
        {"D:\\Dist\\Units", "d:\\dist\\UNITS"},      // the same folder in another letter case
        {"D:\\Dist\\Units", "D:\\Dist\\\\Units\\"},  // doubled and trailing separators
        {"D:\\Dist\\Units", "d:/dist/units"},
        {"D:\\Dist\\Units", "D:\\DIST~1\\Units"},  // the short name of the distribution's folder
        {"D:\\Dist\\.\\Units", "D:\\Dist\\Sub\\..\\Units"},
        {"D:\\Dist\\Missing", "C:\\Lib"},
        {"D:\\Dist\\Empty", "C:\\Lib"},
        {"D:\\Dist\\DotsOnly", "C:\\Lib"},
    };
    for (const Case& c : cases) {
        StepsWorld world;
        world.fake.Files().AddFile("D:\\Dist\\Units\\A.dcu", "a");
        world.fake.Files().AddFolder("D:\\Dist\\Empty");
        world.fake.Files().AddFile("D:\\Dist\\DotsOnly\\.git\\HEAD", "ref");
        world.fake.Files().AddFolder("C:\\Lib");
        // The fake tree has to know the short name, or the DIST~1 row would point to a different
        // folder.
        world.fake.Files().SetShortName("D:\\Dist", "DIST~1");
        // Comparing the whole tree also catches a folder made by mistake, which the two counters
        // alone could miss if it was not logged.
        const std::string before = world.fake.Files().Export();
        EXPECT_TRUE(CopyFiles(*world.session, c.source, c.target)) << c.source;
        EXPECT_EQ(world.state.FileCount, 0) << c.source;
        EXPECT_EQ(world.state.DirCount, 0) << c.source;
        EXPECT_TRUE(world.LogNames().empty()) << c.source;
        EXPECT_EQ(world.fake.Files().Export(), before) << c.source;
    }
}

// Copying a tree into itself would copy what was just made until the path
// limit; copying it into a folder that holds it would mix it with its source.
TEST(StepsCopyNothing, ATargetInsideItsSourceOrHoldingItCopiesNothingAndFails) {
    // Two targets below the source and two above it. "Sub/Deeper" does not exist yet, and it mixes
    // letter case and doubled slashes, so the check must work on the path itself, before anything
    // is made.
    const char* const targets[] = {"D:\\Dist\\Units\\XE7", "d:/dist//units/Sub/Deeper", "D:\\Dist", "D:\\"};
    for (const char* target : targets) {
        StepsWorld world;
        world.fake.Files().AddFile("D:\\Dist\\Units\\A.dcu", "a");
        world.fake.Files().AddFile("D:\\Dist\\Units\\Sub\\B.dcu", "b");
        const std::string before = world.fake.Files().Export();
        // A source equal to its target succeeds with nothing to do, but an overlap is an error and
        // has to be reported as one.
        EXPECT_FALSE(CopyFiles(*world.session, "D:\\Dist\\Units", target)) << target;
        EXPECT_TRUE(world.LogNames().empty()) << target;
        EXPECT_EQ(world.fake.Files().Export(), before) << target;
    }
}

// Run with and without a folder for the bpl files. The other package binaries go to C:\Dcp both
// times, so only X.BPL changes its place.
TEST(StepsCopyPackages, PackageBinariesLandInTheOutputFoldersTheirSubfolderIsStillMade) {
    for (const bool dplKnown : {true, false}) {
        StepsWorld world;
        testing::FakeFileTree& files = world.fake.Files();
        for (const char* name : {"X.BPL", "X.bpi", "X.lib", "X.dcu"})
            files.AddFile(std::string("D:\\Dist\\Package\\Sub\\") + name, name);
        // The three folders exist beforehand, so none of them is logged as made by the copy and
        // Dir1 is the subfolder.
        files.AddFolder("C:\\Bpl");
        files.AddFolder("C:\\Dcp");
        files.AddFolder("C:\\Pkg");
        world.session->DplOutputDir = dplKnown ? "C:\\Bpl" : "";
        world.session->DcpOutputDir = "C:\\Dcp";
        EXPECT_TRUE(CopyFiles(*world.session, "D:\\Dist\\Package", "C:\\Pkg", PackageMode::On));
        // Without an output folder the file stays in the subfolder being walked, C:\Pkg\Sub, not
        // in the top of the package folder.
        const std::string bpl = dplKnown ? "C:\\Bpl\\X.BPL" : "C:\\Pkg\\Sub\\X.BPL";
        EXPECT_EQ(files.Content(bpl), "X.BPL");
        EXPECT_EQ(files.Content("C:\\Dcp\\X.bpi"), "X.bpi");
        EXPECT_EQ(files.Content("C:\\Dcp\\X.lib"), "X.lib");
        EXPECT_EQ(files.Content("C:\\Pkg\\Sub\\X.dcu"), "X.dcu");
        // The package folders are recorded as targets before their first file.
        EXPECT_EQ(world.LogNames(), (Strings{"Dir1", "Targets", "File1", "File2", "File3", "File4"}));
        // One value collects the output folders in order of first use, joined by a bar. X.bpi is
        // met before X.BPL, so C:\Dcp comes first; with no bpl folder known, it stands alone.
        EXPECT_EQ(world.LogText("Targets"), dplKnown ? "C:\\Dcp|C:\\Bpl" : "C:\\Dcp");
        // The subfolder is made and logged on entering it, before it is known which of its files
        // will go elsewhere.
        EXPECT_EQ(world.LogText("Dir1"), "C:\\Pkg\\Sub");
        // In the folder's listing order: X.bpi, X.BPL, X.dcu, X.lib.
        EXPECT_EQ(world.LogText("File1"), "C:\\Dcp\\X.bpi");
        EXPECT_EQ(world.LogText("File2"), bpl);
        EXPECT_EQ(world.LogText("File3"), "C:\\Pkg\\Sub\\X.dcu");
        EXPECT_EQ(world.LogText("File4"), "C:\\Dcp\\X.lib");
    }
}

}  // namespace
}  // namespace orvik::steptest
