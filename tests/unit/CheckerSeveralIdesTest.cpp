// The distribution checker on a distribution for several IDE versions: every
// IDE's subfolder is checked with the shared folders it takes from the top,
// each finding names the subfolder, and two subfolders naming one IDE are an
// error. Each row breaks one thing in an otherwise clean distribution.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "checker/Checker.h"
#include "checker/Report.h"
#include "support/FakePlatform.h"
#include "unit/SeveralIdesWorld.h"

namespace orvik::checker {
namespace {

using severaltest::kIdes;
using severaltest::SeededIde;

// The world's configuration with a help file, which the top folder ships for every IDE.
std::string IniOf(const SeededIde& ide) { return severaltest::SeveralIdesWorld::ConfigOf(ide) + "HELP=Orvik.hlp\r\n"; }

// Each IDE's packages and units in its subfolder; help and licence once at the top.
void LayOut(testing::FakeFileTree& files) {
    // Each subfolder is complete in what belongs to one IDE. The package's file name carries that
    // IDE's suffix and has to agree with the PACKAGE line in its configuration, or the clean
    // distribution would already have an error.
    for (const SeededIde& ide : kIdes) {
        const std::string folder = std::string("C:\\Dist\\") + ide.subfolder;
        files.AddFile(folder + "\\Setup.ini", IniOf(ide));
        files.AddFile(folder + "\\Package\\OrvikD" + ide.suffix + ".bpl", "MZ");
        files.AddFile(folder + "\\Units\\Orvik.Grid.dcu", "dcu");
    }
    // These stand once at the top, and the HELP line of each subfolder's configuration must be
    // satisfied from here. Rows below break that sharing by giving one subfolder a Help folder or
    // a licence of its own.
    files.AddFile("C:\\Dist\\Help\\Orvik.hlp", "help");
    files.AddFile("C:\\Dist\\Source\\Orvik.Grid.pas", "unit Orvik.Grid;");
    files.AddFile("C:\\Dist\\license.rtf", "{\\rtf1 Licence}");
}

// No registry is handed over, so the findings come from the files alone and not from the state of
// a machine.
Findings Check(testing::FakePlatform& fake) {
    CheckOptions options;
    options.Folder = "C:\\Dist";
    return CheckDistribution(fake.Platform().files, options);
}

TEST(CheckerSeveralIdes, CleanDistributionHasNoErrorOrWarningAndEachIdeIsNamed) {
    testing::FakePlatform fake;
    LayOut(fake.Files());
    const Findings findings = Check(fake);
    const std::string listing = FormatText(findings);
    EXPECT_EQ(findings.Count(Severity::Error), 0) << listing;
    EXPECT_EQ(findings.Count(Severity::Warning), 0) << listing;
    for (const char* note : {"11\\Setup.ini:2: note: the IDE: RAD Studio 11 Alexandria, BDS 22",
                             "12\\Setup.ini:2: note: the IDE: RAD Studio 12 Athens, BDS 23",
                             "13\\Setup.ini:2: note: the IDE: RAD Studio 13 Florence, BDS 37"})
        EXPECT_NE(listing.find(note), std::string::npos) << note << "\n" << listing;
}

// There is no line number here: a finding is recognised by its file, its severity and a part of
// its text.
struct BrokenCase {
    const char* name;
    // Runs on the tree after LayOut and changes it in place. It is called without a check, so each
    // row must supply a function; an empty one would throw.
    std::function<void(testing::FakeFileTree&)> breakFiles;
    const char* file;
    Severity level;
    const char* text;  // part of the finding's text
};

TEST(CheckerSeveralIdes, EachBrokenDistributionGivesItsFindingNamingTheSubfolder) {
    const BrokenCase cases[] = {
        {"two subfolders for one IDE",
         [](testing::FakeFileTree& files) {
             // Writes over the configuration of subfolder 12 with one that names version 22.0, the
             // IDE of subfolder 11. The finding is expected at the later subfolder and names the
             // earlier one.
             files.AddFile("C:\\Dist\\12\\Setup.ini", IniOf({"12", "Delphi 11 Alexandria", "22.0", "290", true}));
         },
         "12\\Setup.ini", Severity::Error, "names the same IDE as 11\\Setup.ini (SOFTWARE\\EMBARCADERO\\BDS\\22.0)"},
        {"two subfolders with one Language",
         [](testing::FakeFileTree& files) {
             // Here the version stays 23.0, so the two subfolders mean different IDEs and only the
             // Language text is the same. That alone must be an error, as the uninstall entry and
             // the log would be shared.
             files.AddFile("C:\\Dist\\12\\Setup.ini", IniOf({"12", "Delphi 11 Alexandria", "23.0", "290", true}));
         },
         "12\\Setup.ini", Severity::Error, "share one Programs and Features entry and one install log"},
        {"one fixed folder for two IDEs",
         [](testing::FakeFileTree& files) {
             // Both files have to be changed, since one fixed folder collides with nothing while
             // the other subfolders keep the macro.
             for (const char* part : {"11", "13"}) {
                 const std::string path = std::string("C:\\Dist\\") + part + "\\Setup.ini";
                 std::string ini = *files.Content(path);
                 // The 21 characters are the whole of "$(BDSCOMMONDIR)\Orvik": 15 for the macro, 1
                 // for the backslash and 5 for the name. The text has to be there, because replace
                 // throws when find returns npos. The new folder ends in a backslash and the
                 // finding quotes it without one, so the checker must trim it before reporting.
                 ini.replace(ini.find("$(BDSCOMMONDIR)\\Orvik"), 21, "C:\\Orvik\\");
                 files.AddFile(path, ini);
             }
         },
         "13\\Setup.ini", Severity::Warning, "PrimaryDirectory \"C:\\Orvik\" is also 11\\Setup.ini's"},
        {"a package one IDE lacks",
         [](testing::FakeFileTree& files) { files.Remove("C:\\Dist\\13\\Package\\OrvikD370.bpl"); }, "13\\Setup.ini",
         Severity::Error, "PACKAGE OrvikD370.bpl is not in the distribution's Package folder"},
        {"own help without the file",
         [](testing::FakeFileTree& files) { files.AddFile("C:\\Dist\\12\\Help\\Other.hlp", "help"); }, "12\\Setup.ini",
         Severity::Error, "HELP Orvik.hlp is not in the distribution's Help folder"},
        {"packages in the top folder",
         [](testing::FakeFileTree& files) { files.AddFile("C:\\Dist\\Package\\OrvikD280.bpl", "MZ"); }, "Package",
         Severity::Warning, "not used: every IDE takes its packages"},
        {"colliding packages of one IDE",
         [](testing::FakeFileTree& files) { files.AddFile("C:\\Dist\\11\\Package\\Old\\OrvikD280.bpl", "MZ"); },
         "11\\Package\\Old\\OrvikD280.bpl", Severity::Error, "land in one folder"},
        {"an IDE's own licence that is no RTF",
         [](testing::FakeFileTree& files) { files.AddFile("C:\\Dist\\12\\license.rtf", "plain"); }, "12\\license.rtf",
         Severity::Error, "is not RTF"},
        {"the shared licence that is empty",
         [](testing::FakeFileTree& files) { files.AddFile("C:\\Dist\\license.rtf", ""); }, "license.rtf",
         Severity::Error, "is empty"},
        {"the shared add-on without its script",
         [](testing::FakeFileTree& files) { files.AddFile("C:\\Dist\\tessel\\tessel.dll", "MZ"); }, "tessel\\Setup.dat",
         Severity::Error, "missing, but tessel\\tessel.dll is shipped"},
        {"an IDE's own add-on without its script",
         [](testing::FakeFileTree& files) { files.AddFile("C:\\Dist\\11\\tessel\\tessel.dll", "MZ"); },
         "11\\tessel\\Setup.dat", Severity::Error, "missing, but tessel\\tessel.dll is shipped"},
        {"an unreadable configuration",
         [](testing::FakeFileTree& files) { files.SetLocked("C:\\Dist\\13\\Setup.ini", true); }, "13\\Setup.ini",
         Severity::Error, "missing or unreadable"},
    };
    // Each row starts from a fresh clean distribution, so its damage cannot add to that of the row
    // before. The limit of two errors and warnings at the end leaves room for one side effect of
    // the damage but catches a fault that spreads to the other subfolders.
    for (const BrokenCase& c : cases) {
        testing::FakePlatform fake;
        LayOut(fake.Files());
        c.breakFiles(fake.Files());
        const Findings findings = Check(fake);
        bool found = false;
        // File, severity and text must agree within the same finding; three findings that each fit
        // in one respect do not count.
        for (const Finding& item : findings.Items())
            found =
                found || (item.File == c.file && item.Level == c.level && item.Text.find(c.text) != std::string::npos);
        EXPECT_TRUE(found) << c.name << "\n" << FormatText(findings);
        // The others stay clean: each finding is about what was broken.
        EXPECT_LE(findings.Count(Severity::Error) + findings.Count(Severity::Warning), 2) << c.name << "\n"
                                                                                          << FormatText(findings);
    }
}

}  // namespace
}  // namespace orvik::checker
