// The distribution checker on a table of broken distributions: each row breaks
// one thing in an otherwise clean distribution and names the one finding that
// must come of it (file, line, severity and a telling part of the text).
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "checker/CheckCommand.h"
#include "checker/Checker.h"
#include "checker/Report.h"
#include "support/FakePlatform.h"

namespace orvik::checker {
namespace {

using platform::RootKey;

// Besides being the folder to check, this is the file name expected in findings that concern the
// distribution as a whole, such as the missing licence.
const char* const kFolder = "C:\\Dist";

// A distribution Setup.exe installs without a fault.
const char* const kCleanIni =
    "Language=Delphi XE7\r\n"
    "LanguageVersion=15\r\n"
    "Component=Orvik\r\n"
    "ComponentVersion=3.2\r\n"
    "PrimaryDirectory=$(BDSCOMMONDIR)\\Orvik\r\n"
    "RegistrySection=Orvik\\Install\r\n"
    "[DELETE]\r\n"
    "FILE=OrvikOld*.dcu\r\n"
    "PACKAGE=OrvikOld\r\n"
    "HELP=OrvikOld.hlp\r\n"
    "[REGISTER]\r\n"
    "COMPONENT=TOrvikGrid\r\n"
    "PACKAGE=OrvikD210.bpl Orvik Design-time Components\r\n"
    "HELP=Orvik.hlp\r\n";

// Packages built for the IDE of Suffix (210: XE7); the ini's names follow.
void LayOut(testing::FakePlatform& fake, std::string ini, const std::string& suffix = "210") {
    // The ini is taken by value because its package names are rewritten before it is stored. A
    // caller that names no suffix keeps the packages of XE7 even when its ini names another IDE;
    // the rows on packages built for another release rely on that.
    auto& files = fake.Files();
    // "OrvikD" has six letters, so at + 6 is where the three digits start: with the suffix 70,
    // "OrvikD210.bpl" becomes "OrvikD70.bpl". The search goes on at at + 1 because with the
    // default suffix the replacement puts the same text back, and a search from at would find it
    // for ever.
    for (size_t at = ini.find("OrvikD210"); at != std::string::npos; at = ini.find("OrvikD210", at + 1))
        ini.replace(at + 6, 3, suffix);
    files.AddFile("C:\\Dist\\Setup.ini", ini);
    files.AddFile("C:\\Dist\\Package\\OrvikD" + suffix + ".bpl", "MZ");
    files.AddFile("C:\\Dist\\Package\\OrvikD" + suffix + ".dcp", "dcp");
    // No line of the ini registers this second package. It gives the rows a file that is copied
    // but not named, for name collisions and for a wrong suffix outside [REGISTER].
    files.AddFile("C:\\Dist\\Package\\OrvikR" + suffix + ".bpl", "MZ");
    files.AddFile("C:\\Dist\\Units\\Orvik.Grid.dcu", "dcu");
    files.AddFile("C:\\Dist\\Help\\Orvik.hlp", "help");
    // The opening "{\rtf" matters: a license.rtf with other content is an error, as the row with
    // the plain text shows.
    files.AddFile("C:\\Dist\\license.rtf", "{\\rtf1 Licence}");
}

// The clean file with one line replaced (Line, 1-based) or inserted before it.
std::string WithLine(int line, const std::string& text, bool insert = false) {
    // The line has to exist in kCleanIni, which has 14 lines; an insertion may also name 15, which
    // appends. Beyond that the search returns npos and the offsets no longer mean a line.
    std::string ini = kCleanIni;
    size_t start = 0;
    for (int i = 1; i < line; ++i) start = ini.find("\r\n", start) + 2;
    // The end is the position of the line break itself, so a replaced line keeps its break and the
    // lines after it keep their numbers.
    const size_t end = ini.find("\r\n", start);
    if (insert) return ini.substr(0, start) + text + "\r\n" + ini.substr(start);
    return ini.substr(0, start) + text + ini.substr(end);
}

// The clean file with one text replaced.
std::string Replaced(const std::string& from, const std::string& to) {
    std::string ini = kCleanIni;
    return ini.replace(ini.find(from), from.size(), to);
}

// Leaves the registry pointers unset, so the result rests on the distribution alone. An empty
// previous asks for no comparison with an earlier release.
Findings Check(testing::FakePlatform& fake, const std::string& previous = {}) {
    CheckOptions options;
    options.Folder = kFolder;
    options.PreviousConfig = previous;
    return CheckDistribution(fake.Platform().files, options);
}

// The add-on beside the distribution: its DLL, its remover and this script
// (a sound one ends in a comment line and installs the remover).
std::function<void(testing::FakeFileTree&)> AddOn(const std::string& script) {
    // The script is captured by value because the function is kept in the table and runs long
    // after the argument is gone. What is returned fits the breakFiles column and can also be
    // called at once with a file tree.
    return [script](testing::FakeFileTree& files) {
        files.AddFile("C:\\Dist\\tessel\\tessel.dll", "MZ");
        files.AddFile("C:\\Dist\\tessel\\voRuzedi.exe", "MZ");
        files.AddFile("C:\\Dist\\tessel\\Setup.dat", script);
    };
}

std::string Listing(const Findings& findings) { return FormatText(findings); }

TEST(Checker, CleanDistributionHasNoErrorOrWarning) {
    testing::FakePlatform fake;
    LayOut(fake, kCleanIni);
    const Findings findings = Check(fake);
    EXPECT_EQ(findings.Count(Severity::Error), 0) << Listing(findings);
    EXPECT_EQ(findings.Count(Severity::Warning), 0) << Listing(findings);
    // A clean run still has notes in its findings, so this also shows that notes do not affect the
    // exit code.
    EXPECT_EQ(CheckExitCode(findings), 0);
    // What the IDE texts resolve to is always said.
    EXPECT_NE(Listing(findings).find(
                  "Setup.ini:2: note: the IDE: RAD Studio XE7, BDS 15, registry key SOFTWARE\\Embarcadero\\BDS\\15.0"),
              std::string::npos)
        << Listing(findings);
}

// One row of the table. All of file, line, level and text must be met by one finding, while
// further findings are allowed.
struct BrokenCase {
    const char* name;
    // Given to LayOut as it is, so a damage done in the text needs no breakFiles.
    std::string ini;                                         // Setup.ini
    // Runs after LayOut, on files that are already there; nullptr means that the damage lies in
    // the ini.
    std::function<void(testing::FakeFileTree&)> breakFiles;  // further damage, or none
    // Relative to the distribution folder, or that folder itself for a finding about the
    // distribution as a whole.
    const char* file;
    // Counted from 1 in the damaged file, not in kCleanIni; 0 stands for a finding about no
    // particular line.
    int line;
    Severity level;
    const char* text;  // part of the finding's text
};

TEST(Checker, EachBrokenDistributionGivesItsFinding) {
    // The three bytes of the UTF-8 mark. Put before the ini they stand directly in front of
    // "Language", so the first key is no longer the one Setup looks for.
    const std::string bom = "\xEF\xBB\xBF";
    const BrokenCase cases[] = {
        {"byte-order mark on a key line", bom + kCleanIni, nullptr, "Setup.ini", 1, Severity::Error,
         "byte-order mark at the start of the file: it becomes part of the first line"},
        {"UTF-16 file", "\xFF\xFE" + std::string(kCleanIni), nullptr, "Setup.ini", 1, Severity::Error,
         "saved as UTF-16"},
        {"blank before =", WithLine(3, "Component =Orvik"), nullptr, "Setup.ini", 3, Severity::Error,
         "blank before \"=\": \"Component \" is not the key Component"},
        {"key no one reads", WithLine(4, "Version=3.2", true), nullptr, "Setup.ini", 4, Severity::Warning,
         "\"Version\" is not a key Setup reads"},
        {"duplicate key", WithLine(5, "Component=Other", true), nullptr, "Setup.ini", 5, Severity::Warning,
         "Component is given again: line 3 wins with \"Orvik\""},
        {"global key after a section line of its name",
         Replaced("Component=Orvik\r\n", "") + "[X]\r\nComponent=Orvik\r\n", nullptr, "Setup.ini", 15, Severity::Error,
         "Component is never read from here: the section line 11 comes first and gives it the value \"TOrvikGrid\""},
        {"Component only in a section", Replaced("Component=Orvik\r\n", ""), nullptr, "Setup.ini", 11,
         Severity::Warning, "Setup reads the key Component from this section line: its value is \"TOrvikGrid\""},
        {"global key after a header", WithLine(11, "[Notes]\r\nDocType=PDF", true), nullptr, "Setup.ini", 12,
         Severity::Warning, "DocType stands after the section header of line 7"},
        {"unknown [REGISTER] word", WithLine(13, "PACKAGES=OrvikD210.bpl"), nullptr, "Setup.ini", 13, Severity::Warning,
         "unknown [REGISTER] word \"PACKAGES\""},
        {"[DELETE] word in [REGISTER]", WithLine(12, "FILE=Old.dcu"), nullptr, "Setup.ini", 12, Severity::Warning,
         "it belongs in [DELETE]"},
        {"unknown [DELETE] word", WithLine(8, "FOLDER=Old"), nullptr, "Setup.ini", 8, Severity::Warning,
         "unknown [DELETE] word \"FOLDER\""},
        {"header with blanks", WithLine(11, "[ REGISTER ]"), nullptr, "Setup.ini", 11, Severity::Error,
         "header \"[ REGISTER ]\" opens no section"},
        {"unknown section", std::string(kCleanIni) + "[Files]\r\n", nullptr, "Setup.ini", 15, Severity::Warning,
         "section [Files] is not read by Setup"},
        {"line twice", std::string(kCleanIni) + "COMPONENT=TOrvikGrid\r\n", nullptr, "Setup.ini", 15, Severity::Warning,
         "the same line as line 12: it is carried out twice"},
        {"line without =", WithLine(12, "TOrvikGrid"), nullptr, "Setup.ini", 12, Severity::Warning,
         "line without \"=\" in [REGISTER]"},
        {"PACKAGE without value", WithLine(13, "PACKAGE="), nullptr, "Setup.ini", 13, Severity::Error,
         "PACKAGE without a value: the line fails"},
        {"LanguageVersion with a trailing blank", WithLine(2, "LanguageVersion=15 "), nullptr, "Setup.ini", 2,
         Severity::Error, "LanguageVersion \"15 \" is not a whole number"},
        {"Language that decodes to nothing",
         Replaced("Language=Delphi XE7\r\nLanguageVersion=15\r\n", "Language=Delphi 12 Athens\r\n"), nullptr,
         "Setup.ini", 1, Severity::Error, "Language \"Delphi 12 Athens\" decodes to no IDE version (0)"},
        {"marketing version that decodes to an older IDE",
         Replaced("Language=Delphi XE7\r\nLanguageVersion=15\r\n", "Language=Delphi 12\r\n"), nullptr, "Setup.ini", 1,
         Severity::Warning,
         "\"Delphi 12\" reads like RAD Studio 12 Athens, but it decodes to RAD Studio 10.2 Tokyo "
         "(SOFTWARE\\Embarcadero\\BDS\\19.0); for RAD Studio 12 Athens write LanguageVersion=23"},
        {"LanguageVersion naming another IDE than the text", WithLine(2, "LanguageVersion=23"), nullptr, "Setup.ini", 2,
         Severity::Warning,
         "\"Delphi XE7\" reads like RAD Studio XE7, but LanguageVersion makes it RAD Studio 12 Athens"},
        {"marketing name with its city",
         Replaced("Language=Delphi XE7\r\nLanguageVersion=15\r\n", "Language=Delphi 12 Athens\r\n"), nullptr,
         "Setup.ini", 1, Severity::Error, "reads like RAD Studio 12 Athens: to name it, write LanguageVersion=23"},
        {"point release", Replaced("Language=Delphi XE7\r\nLanguageVersion=15\r\n", "Language=C++Builder 10.4\r\n"),
         nullptr, "Setup.ini", 1, Severity::Error,
         "reads like RAD Studio 10.4 Sydney: to name it, write LanguageVersion=21"},
        {"version text in the wrong letter case",
         Replaced("Language=Delphi XE7\r\nLanguageVersion=15\r\n", "Language=Delphi xe7\r\n"), nullptr, "Setup.ini", 1,
         Severity::Error,
         "reads like RAD Studio XE7: to name it, write LanguageVersion=15 (or the version text \"XE7\", letter case "
         "exact)"},
        {"version for an IDE before BDS", WithLine(1, "Language=Delphi 7"), nullptr, "Setup.ini", 2, Severity::Error,
         "LanguageVersion given for \"Delphi 7\", an IDE before BDS"},
        {"BDS version never released", WithLine(2, "LanguageVersion=13"), nullptr, "Setup.ini", 2, Severity::Error,
         "BDS version 13 was never released"},
        {"no Language", WithLine(1, "Title=Delphi XE7"), nullptr, "Setup.ini", 0, Severity::Error, "no Language value"},
        {"no Component", "Language=Delphi XE7\r\n[REGISTER]\r\nHELP=Orvik.hlp\r\n", nullptr, "Setup.ini", 0,
         Severity::Error, "no Component value"},
        {"BDS macro for an IDE before BDS",
         Replaced("Language=Delphi XE7\r\nLanguageVersion=15\r\n", "Language=Delphi 7\r\n"), nullptr, "Setup.ini", 4,
         Severity::Error, "PrimaryDirectory uses a BDS macro, but Delphi 7 is an IDE before BDS"},
        {"pre-BDS macro for a BDS IDE", WithLine(5, "PrimaryDirectory=$(DELPHI)\\Orvik"), nullptr, "Setup.ini", 5,
         Severity::Error, "macros of IDEs before BDS"},
        {"macro Setup does not know", WithLine(5, "PrimaryDirectory=$(ORVIK)\\Lib"), nullptr, "Setup.ini", 5,
         Severity::Warning, "a macro Setup does not expand"},
        {"PACKAGE file missing", kCleanIni,
         [](testing::FakeFileTree& files) { files.Remove("C:\\Dist\\Package\\OrvikD210.bpl"); }, "Setup.ini", 13,
         Severity::Error, "PACKAGE OrvikD210.bpl is not in the distribution's Package folder"},
        {"PACKAGE file only in a sub-folder", kCleanIni,
         [](testing::FakeFileTree& files) {
             // The package is moved, not lost. A file found in a sub-folder makes the finding a
             // warning, whereas the row before it, where the file is gone altogether, expects an
             // error.
             files.Remove("C:\\Dist\\Package\\OrvikD210.bpl");
             files.AddFile("C:\\Dist\\Package\\Win32\\OrvikD210.bpl", "MZ");
         },
         "Setup.ini", 13, Severity::Warning, "is only in Package\\Win32\\"},
        {"PACKAGE with a folder", WithLine(13, "PACKAGE=Win32\\OrvikD210.bpl Orvik"), nullptr, "Setup.ini", 13,
         Severity::Error, "holds a folder"},
        {"HELP file missing", kCleanIni,
         [](testing::FakeFileTree& files) { files.Remove("C:\\Dist\\Help\\Orvik.hlp"); }, "Setup.ini", 14,
         Severity::Error, "HELP Orvik.hlp is not in the distribution's Help folder"},
        {"two packages of one name", kCleanIni,
         [](testing::FakeFileTree& files) { files.AddFile("C:\\Dist\\Package\\Win32\\OrvikR210.bpl", "MZ"); },
         "Package\\OrvikR210.bpl", 0, Severity::Error, "land in one folder (the IDE's package output folder)"},
        {"two DCP files of one name", kCleanIni,
         [](testing::FakeFileTree& files) { files.AddFile("C:\\Dist\\Package\\Lib\\ORVIKD210.DCP", "dcp"); },
         "Package\\Lib\\ORVIKD210.DCP", 0, Severity::Error, "(the IDE's DCP output folder)"},
        {"two Win64 packages of one name", kCleanIni,
         [](testing::FakeFileTree& files) {
             // The two files collide with each other. OrvikR210.bpl directly under Package has the
             // same name but is no part of it, because Win32 packages go to another output folder.
             files.AddFile("C:\\Dist\\Package\\Win64\\OrvikR210.bpl", "MZ");
             files.AddFile("C:\\Dist\\Package\\Win64\\Release\\OrvikR210.bpl", "MZ");
         },
         "Package\\Win64\\OrvikR210.bpl", 0, Severity::Error, "(the IDE's Win64 package output folder)"},
        {"PACKAGE64 file missing", WithLine(13, "PACKAGE64=OrvikD210.bpl Orvik", true), nullptr, "Setup.ini", 13,
         Severity::Error,
         "PACKAGE64 OrvikD210.bpl is not in the distribution's Package\\Win64 folder (only in Package\\)"},
        {"PACKAGE64 with a folder", WithLine(13, "PACKAGE64=Win64\\OrvikD210.bpl Orvik", true), nullptr, "Setup.ini",
         13, Severity::Error, "PACKAGE64 \"Win64\\OrvikD210.bpl\" holds a folder"},
        {"PACKAGE naming the Win64 package", kCleanIni,
         [](testing::FakeFileTree& files) {
             // The same move as in the Win32 row, but into Win64. This one has to be an error,
             // since the file found there is for the other IDE and the line needs a different
             // word.
             files.Remove("C:\\Dist\\Package\\OrvikD210.bpl");
             files.AddFile("C:\\Dist\\Package\\Win64\\OrvikD210.bpl", "MZ");
         },
         "Setup.ini", 13, Severity::Error, "that is a Win64 package for the 64-bit IDE; register it with PACKAGE64"},
        {"nothing to install", kCleanIni,
         [](testing::FakeFileTree& files) {
             // Takes away the three folders with something to install and leaves Setup.ini and the
             // licence, so the configuration can still be read. The finding then names the
             // distribution folder, as no single file is at fault.
             for (const char* folder : {"Package", "Units", "Help"}) files.Remove(std::string("C:\\Dist\\") + folder);
         },
         "C:\\Dist", 0, Severity::Error, "there is nothing to install"},
        {"FILE mask refused", WithLine(8, "FILE=..\\Old*.dcu"), nullptr, "Setup.ini", 8, Severity::Error,
         "is refused: a mask may not hold"},
        {"FILE mask too broad", WithLine(8, "FILE=*.bpl"), nullptr, "Setup.ini", 8, Severity::Error,
         "FILE \"*.bpl\" is too broad"},
        {"PACKAGE text too short", WithLine(9, "PACKAGE=dcl"), nullptr, "Setup.ini", 9, Severity::Error,
         "PACKAGE \"dcl\" matches far more than this library's packages"},
        {"PACKAGE text of another vendor", WithLine(9, "PACKAGE=dclstd"), nullptr, "Setup.ini", 9, Severity::Warning,
         "PACKAGE \"dclstd\" shares no name stem with this library's packages"},
        {"HELP removal with a folder", WithLine(10, "HELP=Help\\OrvikOld.hlp"), nullptr, "Setup.ini", 10,
         Severity::Error, "the removal looks only in the IDE's Help folder"},
        {"licence not RTF", kCleanIni,
         [](testing::FakeFileTree& files) { files.AddFile("C:\\Dist\\license.rtf", "Plain licence text"); },
         "license.rtf", 0, Severity::Error, "is not RTF"},
        {"licence in UTF-16", kCleanIni,
         [](testing::FakeFileTree& files) {
             // The RTF licence goes first, so that the text file is the one licence the
             // distribution has.
             files.Remove("C:\\Dist\\license.rtf");
             // The length 6 is needed because the text holds NUL bytes: built from the pointer
             // alone, the string would stop after three bytes, before the first NUL. The bytes are
             // the UTF-16 mark followed by "L" and "i", two bytes each.
             files.AddFile("C:\\Dist\\license.txt", std::string("\xFF\xFEL\0i\0", 6));
         },
         "license.txt", 0, Severity::Error, "holds NUL bytes"},
        {"licence empty", kCleanIni, [](testing::FakeFileTree& files) { files.AddFile("C:\\Dist\\license.rtf", ""); },
         "license.rtf", 0, Severity::Error, "is empty"},
        {"add-on: last line is a command", kCleanIni,
         AddOn("PLUGIN=Tessel\r\nCOPYFILE=voRuzedi.exe\r\nCOPYFILE=tessel.dll"), "tessel\\Setup.dat", 3,
         Severity::Error, "the last line of the script is never carried out"},
        {"add-on: copy from outside its folder", kCleanIni,
         AddOn("COPYFILE=voRuzedi.exe\r\nCOPYFILE=..\\Setup.ini\r\n# end\r\n"), "tessel\\Setup.dat", 2, Severity::Error,
         "\"COPYFILE=..\\Setup.ini\" is refused by the installer (a file pattern lies inside the tessel folder"},
        {"add-on: copy that matches nothing", kCleanIni, AddOn("COPYFILE=voRuzedi.exe\r\nCOPYFILE=*.chm\r\n# end\r\n"),
         "tessel\\Setup.dat", 2, Severity::Error, "matches no file of the tessel folder"},
        {"add-on: link out of its Start-menu folder", kCleanIni,
         AddOn("COPYFILE=voRuzedi.exe\r\nCOPYFILE=tessel.dll\r\nLINKAS=..\\Startup\\Tessel\r\n# end\r\n"),
         "tessel\\Setup.dat", 3, Severity::Error,
         "\"LINKAS=..\\Startup\\Tessel\" is refused by the installer (a shortcut name is a plain file name"},
        {"add-on: link named like a device", kCleanIni,
         AddOn("COPYFILE=voRuzedi.exe\r\nCOPYFILE=tessel.dll\r\nLINKAS=con\r\n# end\r\n"), "tessel\\Setup.dat", 3,
         Severity::Error, "\"LINKAS=con\" is refused by the installer (the shortcut name is a device name"},
        {"add-on: misspelt word", kCleanIni, AddOn("COPYFILE=voRuzedi.exe\r\nCOPYFILES=tessel.dll\r\n# end\r\n"),
         "tessel\\Setup.dat", 2, Severity::Warning, "\"COPYFILES\" is not a command (COPYFILE?)"},
        {"add-on: byte-order mark on a command", kCleanIni,
         AddOn("\xEF\xBB\xBFPLUGIN=Tessel\r\nCOPYFILE=voRuzedi.exe\r\n# end\r\n"), "tessel\\Setup.dat", 1,
         Severity::Error, "byte-order mark at the start"},
        {"add-on: script missing", kCleanIni,
         [](testing::FakeFileTree& files) { files.AddFile("C:\\Dist\\tessel\\tessel.dll", "MZ"); }, "tessel\\Setup.dat",
         0, Severity::Error, "the add-on is offered and fails"},
        {"add-on: no remover", kCleanIni, AddOn("COPYFILE=tessel.dll\r\n# end\r\n"), "tessel\\Setup.dat", 0,
         Severity::Warning, "no COPYFILE=voRuzedi.exe"},
        {"add-on: DLL by wildcard", kCleanIni, AddOn("COPYFILE=voRuzedi.exe\r\nCOPYFILE=*.dll\r\n# end\r\n"),
         "tessel\\Setup.dat", 2, Severity::Warning, "the add-on is offered on every installation"},
        {"no Setup.ini", kCleanIni, [](testing::FakeFileTree& files) { files.Remove("C:\\Dist\\Setup.ini"); },
         "Setup.ini", 0, Severity::Error, "exit code 2"},
        {"BDS Language naming no product",
         Replaced("Language=Delphi XE7\r\nLanguageVersion=15", "Language=RAD Studio 12\r\nLanguageVersion=23"), nullptr,
         "Setup.ini", 1, Severity::Error,
         "the first word of Language, \"RAD\", is neither Delphi nor C++Builder: Setup installs for C++Builder"},
        {"package built for another release",
         Replaced("Language=Delphi XE7\r\nLanguageVersion=15", "Language=Delphi 12\r\nLanguageVersion=23"), nullptr,
         "Setup.ini", 13, Severity::Warning,
         "OrvikD210.bpl carries the package suffix 210 of RAD Studio XE7, but RAD Studio 12 Athens takes 290"},
        {"unregistered package built for another release",
         Replaced("Language=Delphi XE7\r\nLanguageVersion=15", "Language=Delphi 12\r\nLanguageVersion=23"), nullptr,
         "Package\\OrvikR210.bpl", 0, Severity::Warning, "OrvikR210.bpl carries the package suffix 210"},
        {"no licence", kCleanIni, [](testing::FakeFileTree& files) { files.Remove("C:\\Dist\\license.rtf"); }, kFolder,
         0, Severity::Note, "no license.rtf or license.txt"},
        {"link that is no address", WithLine(7, "URLInfoAbout=www.marrowind.example", true), nullptr, "Setup.ini", 7,
         Severity::Warning, "URLInfoAbout \"www.marrowind.example\" is not a web or mail address"},
    };
    // Each row has its own fake, so files added or removed for one row are back to the clean state
    // for the next.
    for (const BrokenCase& row : cases) {
        SCOPED_TRACE(row.name);
        testing::FakePlatform fake;
        LayOut(fake, row.ini);
        if (row.breakFiles) row.breakFiles(fake.Files());
        const Findings findings = Check(fake);
        bool found = false;
        for (const Finding& item : findings.Items()) {
            // The four conditions are tested on one finding at a time. A right text on a wrong
            // line, or with a wrong severity, does not pass.
            if (item.File == row.file && item.Line == row.line && item.Level == row.level &&
                item.Text.find(row.text) != std::string::npos)
                found = true;
        }
        EXPECT_TRUE(found) << Listing(findings);
        // Ties the exit code to the findings in the same run: 1 as soon as there is an error, 0
        // when there are at most warnings and notes. Rows that expect a warning may still end with
        // 1 if the damage causes an error elsewhere.
        EXPECT_EQ(CheckExitCode(findings), findings.Count(Severity::Error) > 0 ? 1 : 0);
    }
}

// Texts that mean what they say give the note and nothing else.
TEST(Checker, LanguageTextsThatMeanWhatTheySayGiveOnlyTheNote) {
    // The language text holds whole lines with their breaks, because it takes the place of both
    // Language and LanguageVersion. Rows with a single line leave the version to be decoded from
    // the text.
    const struct {
        const char* language;
        const char* note;
        // The packages have to carry the suffix of the IDE named, or the checker would warn that
        // they were built for another release and the row would fail.
        const char* suffix;  // of the packages built for it
    } rows[] = {
        {"Language=Delphi 7\r\n",
         "the IDE: Delphi 7, before BDS, version 7, registry key SOFTWARE\\Borland\\Delphi\\7.0", "70"},
        {"Language=C++Builder 6\r\n",
         "the IDE: C++Builder 6, before BDS, version 6, registry key SOFTWARE\\Borland\\C++Builder\\6.0", "60"},
        {"Language=Delphi 2009\r\n", "the IDE: RAD Studio 2009, BDS 6, registry key SOFTWARE\\CodeGear\\BDS\\6.0",
         "120"},
        {"Language=Delphi XE7\r\n", "the IDE: RAD Studio XE7, BDS 15", "210"},
        {"Language=Delphi 12\r\nLanguageVersion=23\r\n", "the IDE: RAD Studio 12 Athens, BDS 23", "290"},
        {"Language=Delphi 13\r\nLanguageVersion=37\r\n", "BDS 37, registry key SOFTWARE\\Embarcadero\\BDS\\37.0",
         "370"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.language);
        testing::FakePlatform fake;
        // Enough for the BDS rows, whose PrimaryDirectory may keep its BDS macro.
        const std::string ini = Replaced("Language=Delphi XE7\r\nLanguageVersion=15\r\n", row.language);
        // The two IDEs before BDS are told by their text: "Delphi 7" occurs in neither "Delphi
        // XE7" nor "Delphi 2009", so those rows stay on the other path.
        const bool classic = std::string(row.language).find("Builder 6") != std::string::npos ||
                             std::string(row.language).find("Delphi 7") != std::string::npos;
        // For an IDE before BDS the first five lines are replaced together, since $(BDSCOMMONDIR)
        // would be an error there. The fixed folder C:\Orvik takes its place, and the rest of the
        // file stays as it is.
        LayOut(fake,
               classic ? Replaced("Language=Delphi "
                                  "XE7\r\nLanguageVersion=15\r\nComponent=Orvik\r\nComponentVersion=3."
                                  "2\r\nPrimaryDirectory=$(BDSCOMMONDIR)\\Orvik\r\n",
                                  std::string(row.language) +
                                      "Component=Orvik\r\nComponentVersion=3.2\r\nPrimaryDirectory=C:\\Orvik\r\n")
                       : ini,
               row.suffix);
        const Findings findings = Check(fake);
        // Errors and warnings are added up so that either kind fails the row; the note is then
        // looked for on its own.
        EXPECT_EQ(findings.Count(Severity::Error) + findings.Count(Severity::Warning), 0) << Listing(findings);
        EXPECT_NE(Listing(findings).find(row.note), std::string::npos) << Listing(findings);
    }
}

// Win64 twins of the Win32 packages go to the IDE's Win64 output folders: no
// collision, and PACKAGE64 finds them where the copy puts them.
TEST(Checker, Win64TwinsWithPackage64LinesGiveNoFinding) {
    testing::FakePlatform fake;
    LayOut(fake, WithLine(14, "PACKAGE64=OrvikD210.bpl Orvik Design-time Components", true));
    // Package and DCP are both doubled, as they go to separate output folders and each kind has a
    // collision check of its own.
    fake.Files().AddFile("C:\\Dist\\Package\\Win64\\OrvikD210.bpl", "MZ");
    fake.Files().AddFile("C:\\Dist\\Package\\Win64\\OrvikR210.bpl", "MZ");
    fake.Files().AddFile("C:\\Dist\\Package\\Win64\\OrvikD210.dcp", "dcp");
    const Findings findings = Check(fake);
    EXPECT_EQ(findings.Count(Severity::Error), 0) << Listing(findings);
    EXPECT_EQ(findings.Count(Severity::Warning), 0) << Listing(findings);
}

// The two links of the Programs and Features entry are keys Setup reads.
TEST(Checker, LinksOfTheEntryAreKnownKeys) {
    testing::FakePlatform fake;
    LayOut(fake,
           WithLine(7, "URLInfoAbout=https://marrowind.example/orvik\r\nHelpLink=mailto:help@marrowind.example", true));
    const Findings findings = Check(fake);
    EXPECT_EQ(findings.Count(Severity::Error) + findings.Count(Severity::Warning), 0) << Listing(findings);
}

// On the machine (Setup.exe /CHECK): a missing IDE is the error it makes of the
// run (exit code 7); a PACKAGE64 line fails where the 64-bit IDE has not made
// its package list yet.
TEST(Checker, OnTheMachineTheIdeAndItsPackageListsAreLookedAt) {
    const std::string ini = WithLine(14, "PACKAGE64=OrvikD210.bpl Orvik Design-time Components", true);
    // Lays the distribution out on a machine the caller has seeded beforehand, so each block
    // decides which IDE is there. It may run again on the same fake: the files are written anew
    // with the same content and the registry keeps what was set.
    const auto check = [&](testing::FakePlatform& fake) {
        LayOut(fake, ini);
        fake.Files().AddFile("C:\\Dist\\Package\\Win64\\OrvikD210.bpl", "MZ");
        CheckOptions options;
        options.Folder = kFolder;
        // This pointer is what makes the checker look at the machine. Without it the Check helper
        // above gets no word about a missing IDE.
        options.Registry = &fake.Platform().registryA;
        return CheckDistribution(fake.Platform().files, options);
    };
    // The file is not compared, because the lines asked for here, 2 and 14, are those of
    // Setup.ini.
    const auto has = [](const Findings& findings, int line, Severity level, const std::string& text) {
        for (const Finding& item : findings.Items())
            if (item.Line == line && item.Level == level && item.Text.find(text) != std::string::npos) return true;
        return false;
    };
    const char* const kKey = "SOFTWARE\\Embarcadero\\BDS\\15.0";
    const char* const kMissingList = "its \"Known Packages x64\" key is not there yet";
    {
        // Nothing is seeded, neither RootDir nor a program, so the IDE counts as not installed.
        // The finding is put on the LanguageVersion line, which decides the IDE.
        testing::FakePlatform missing;
        const Findings findings = check(missing);
        EXPECT_TRUE(has(findings, 2, Severity::Error, "not installed on this machine")) << Listing(findings);
        EXPECT_TRUE(has(findings, 2, Severity::Error, "Setup ends with exit code 7")) << Listing(findings);
        EXPECT_EQ(CheckExitCode(findings), 1);
    }
    {
        // With bin\bds.exe alone there is no 64-bit IDE whose list could be missing, so the
        // PACKAGE64 line on 14 must stay without a warning.
        testing::FakePlatform only32;  // installed, without the 64-bit IDE: nothing to say about PACKAGE64
        only32.Registry().SetString(RootKey::LocalMachine, kKey, "RootDir", "C:\\IDE\\");
        only32.Files().AddFile("C:\\IDE\\bin\\bds.exe", "MZ");
        const Findings findings = check(only32);
        EXPECT_EQ(findings.Count(Severity::Error) + findings.Count(Severity::Warning), 0) << Listing(findings);
    }
    // Declared outside a block because the same machine is checked twice, before and after its
    // 64-bit package list appears.
    testing::FakePlatform both;
    both.Registry().SetString(RootKey::LocalMachine, kKey, "RootDir", "C:\\IDE\\");
    both.Files().AddFile("C:\\IDE\\bin\\bds.exe", "MZ");
    // The one difference from the machine before: this program is what shows that the 64-bit IDE
    // is installed, and from then on its package list is expected.
    both.Files().AddFile("C:\\IDE\\bin64\\bds.exe", "MZ");
    Findings findings = check(both);
    EXPECT_TRUE(has(findings, 14, Severity::Warning, kMissingList)) << Listing(findings);
    // A warning alone leaves the exit code at 0; the second argument, strict, makes the same
    // findings give 1.
    EXPECT_EQ(CheckExitCode(findings), 0);
    EXPECT_EQ(CheckExitCode(findings, true), 1) << "strict: the warning counts";
    // Once the 64-bit IDE has started, its list is there and the line works.
    both.Registry().CreateKey(RootKey::CurrentUser, std::string(kKey) + "\\Known Packages x64");
    // The key was created without a value, so an empty list is enough for the warning to go.
    findings = check(both);
    EXPECT_FALSE(has(findings, 14, Severity::Warning, kMissingList)) << Listing(findings);
}

TEST(Checker, SoundAddOnScriptGivesNoFinding) {
    testing::FakePlatform fake;
    LayOut(fake, kCleanIni);
    // AddOn returns a function, which is called at once with the file tree. The script starts and
    // ends with comment lines: the last line is never carried out, so a command there would be an
    // error. It also names the DLL in full and copies the remover, as the rows on a wildcard and a
    // missing remover warn otherwise.
    AddOn(
        "# Tessel\r\nPLUGIN=Tessel 1.0\r\nCOPYFILE=tessel.dll\r\nLINKAS=Tessel\r\nCOPYFILE=voRuzedi.exe\r\n# end\r\n")(
        fake.Files());
    const Findings findings = Check(fake);
    // Looks at the file name and not at the severity, so even a note about the script fails the
    // test.
    for (const Finding& item : findings.Items()) EXPECT_NE(item.File, "tessel\\Setup.dat") << Listing(findings);
}

TEST(Checker, RenamedKeysAgainstThePreviousReleaseAreWarnedOf) {
    testing::FakePlatform fake;
    LayOut(fake, kCleanIni);
    // The previous release lies outside the distribution folder and is passed by its full path. It
    // differs from the current file in one value, so exactly one warning is due.
    fake.Files().AddFile("C:\\Old\\Setup.ini", Replaced("RegistrySection=Orvik\\Install", "RegistrySection=Orvik"));
    const Findings renamed = Check(fake, "C:\\Old\\Setup.ini");
    // ASSERT ends the test here when the count is off, before the text of the warning is looked
    // at.
    ASSERT_EQ(renamed.Count(Severity::Warning), 1) << Listing(renamed);
    EXPECT_NE(
        Listing(renamed).find("Setup.ini:6: warning: RegistrySection was \"Orvik\" in the previous release and is "
                              "now \"Orvik\\Install\""),
        std::string::npos)
        << Listing(renamed);

    // Writes over the old file with the current text: equal values must give no warning, which
    // shows that the one above came from the difference.
    fake.Files().AddFile("C:\\Old\\Setup.ini", kCleanIni);
    EXPECT_EQ(Check(fake, "C:\\Old\\Setup.ini").Count(Severity::Warning), 0);
}

TEST(CheckerReport, TextLinesSummaryJsonAndExitCode) {
    // Two findings are enough for the cases of both formats: one with a line and quotes, one
    // without a line and with a byte above 127.
    Findings findings;
    findings.Add("Setup.ini", 3, Severity::Error, "a \"quoted\" text");
    findings.Add("license.rtf", 0, Severity::Warning, "caf\xE9");
    EXPECT_EQ(FormatText(findings),
              "Setup.ini:3: error: a \"quoted\" text\n"
              "license.rtf: warning: caf\xE9\n"
              "2 findings: 1 error, 1 warning, 0 notes\n");
    EXPECT_EQ(FormatJson(findings),
              "{\"findings\":[\n"
              "{\"file\":\"Setup.ini\",\"line\":3,\"severity\":\"error\",\"text\":\"a \\\"quoted\\\" text\"},\n"
              "{\"file\":\"license.rtf\",\"line\":0,\"severity\":\"warning\",\"text\":\"caf\\u00e9\"}],\n"
              "\"errors\":1,\"warnings\":1,\"notes\":0}\n");
    EXPECT_EQ(CheckExitCode(findings), 1);
    // Strictness changes the result for warnings, from 0 to 1, but not for notes, which give 0
    // even then.
    Findings warningsOnly;
    warningsOnly.Add("Setup.ini", 1, Severity::Warning, "w");
    EXPECT_EQ(CheckExitCode(warningsOnly), 0);
    EXPECT_EQ(CheckExitCode(warningsOnly, true), 1);
    Findings notesOnly;
    notesOnly.Add("Setup.ini", 1, Severity::Note, "n");
    EXPECT_EQ(CheckExitCode(notesOnly, true), 0);
}

// File by file in the order first named, by line within each; one line's findings keep their order.
TEST(CheckerReport, FindingsAreSortedByLine) {
    Findings findings;
    findings.Add("Setup.ini", 12, Severity::Warning, "a");
    findings.Add("tessel\\Setup.dat", 3, Severity::Error, "b");
    findings.Add("Setup.ini", 2, Severity::Note, "c");
    findings.Add("Setup.ini", 0, Severity::Error, "d");
    findings.Add("tessel\\Setup.dat", 1, Severity::Warning, "e");
    findings.Add("Setup.ini", 2, Severity::Error, "f");
    findings.SortByLine();
    std::string order;
    for (const Finding& item : findings.Items()) order += item.Text;
    EXPECT_EQ(order, "dcfaeb");
}

// The checks run in several passes; their findings come out in line order.
TEST(CheckerCommand, TheReportIsInLineOrder) {
    testing::FakePlatform fake;
    // A duplicate key (line 4, found by the line pass) before the IDE's note (line 2,
    // the IDE pass) and an unknown [REGISTER] file (line 16, the files pass).
    LayOut(fake, WithLine(4, "Component=Again", true) + "PACKAGE=Missing.bpl\r\n");
    // No folder is among the arguments, so the command takes kFolder, where LayOut has put the
    // files.
    CheckCommand command = ParseCheckArguments({"--strict"}, kFolder);
    ASSERT_TRUE(command.Strict);
    const CheckOutput output = RunCheckCommand(fake.Platform().files, command);
    int last = 0;
    // Walks over each "Setup.ini:" in the text in the order of output; starting again at at + 1
    // finds the next one.
    for (size_t at = output.Text.find("Setup.ini:"); at != std::string::npos;
         at = output.Text.find("Setup.ini:", at + 1)) {
        // "Setup.ini:" has ten characters, so the number starts at at + 10, and stoi stops at the
        // colon behind it. A finding without a line would have no number there and stoi would
        // throw, so this distribution must not give one for Setup.ini.
        const int line = std::stoi(output.Text.substr(at + 10));
        // Equal numbers are allowed, since one line can have several findings.
        EXPECT_GE(line, last) << output.Text;
        last = line;
    }
    // The clean file's 14 lines, one inserted and one appended make 16. Reaching it also proves
    // that the loop ran and that the finding for the missing package came last.
    EXPECT_EQ(last, 16) << output.Text;
    EXPECT_EQ(output.ExitCode, 1);
}

TEST(CheckerCommand, ArgumentsAndUsageErrors) {
    // Without arguments the second parameter is the folder to check.
    const CheckCommand plain = ParseCheckArguments({}, "C:\\Dist");
    EXPECT_EQ(plain.Options.Folder, "C:\\Dist");
    EXPECT_FALSE(plain.Json);
    // Each of the two options takes the argument after it as its value, so "Orvik.ini" and
    // "old.ini" are not mistaken for the folder. The free-standing "D:\x" is, and it replaces the
    // default ".".
    const CheckCommand full =
        ParseCheckArguments({"--json", "--ini", "Orvik.ini", "--previous", "old.ini", "D:\\x"}, ".");
    EXPECT_TRUE(full.Error.empty());
    EXPECT_TRUE(full.Json);
    EXPECT_EQ(full.Options.ConfigName, "Orvik.ini");
    EXPECT_EQ(full.Options.PreviousConfig, "old.ini");
    EXPECT_EQ(full.Options.Folder, "D:\\x");
    EXPECT_FALSE(full.Strict);
    // An option may also follow the folder; the order of the two does not matter.
    EXPECT_TRUE(ParseCheckArguments({"D:\\x", "--strict"}, ".").Strict);
    // The four ways to go wrong are an option without its value, twice, an unknown option and a
    // second folder. The first entry spells out its type because bare braces give the compiler
    // nothing to deduce the list's type from.
    for (const std::vector<std::string>& bad :
         {std::vector<std::string>{"--ini"}, {"--what"}, {"a", "b"}, {"--previous"}}) {
        // The parser reports a wrong command line through Error instead of throwing, so a caller
        // has to look at it before using the command.
        EXPECT_FALSE(ParseCheckArguments(bad, ".").Error.empty()) << bad.front();
    }
}

}  // namespace
}  // namespace orvik::checker
