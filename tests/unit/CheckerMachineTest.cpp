// The checker beside an IDE (Setup.exe /CHECK): what the IDE on this machine
// would not load after the installation. Each row seeds one state of the IDE's
// settings and names the finding that must come of it, or that none may.
#include <gtest/gtest.h>

#include <string>

#include "checker/Checker.h"
#include "checker/Report.h"
#include "steps/Transaction.h"
#include "support/FakePlatform.h"

namespace orvik::checker {
namespace {

using platform::RootKey;

// The key of the IDE that LanguageVersion=15 in kIni names: version 15 gives the last part,
// "15.0". The tests seed RootDir under it for the machine and the other IDE settings for the user,
// so a change of the version in kIni has to be made here too.
const char* const kIde = "SOFTWARE\\Embarcadero\\BDS\\15.0";
const char* const kMachinePath = "SYSTEM\\CurrentControlSet\\Control\\Session Manager\\Environment";

const char* const kIni =
    "Language=Delphi XE7\r\n"
    "LanguageVersion=15\r\n"
    "Component=Orvik\r\n"
    "ComponentVersion=3.2\r\n"
    "[REGISTER]\r\n"
    "PACKAGE=OrvikD210.bpl Orvik Design-time Components\r\n"
    "PACKAGE64=OrvikD210.bpl Orvik Design-time Components (64-bit IDE)\r\n";

// The listing of Setup.exe /CHECK for C:\Dist on this (fake) machine.
std::string CheckHere(testing::FakePlatform& fake, const std::string& profile = {}) {
    // The registry and shell pointers reach into the fake's own bundle, so the fake has to live
    // through the call. The listing comes back as a string of its own and may outlast it.
    CheckOptions options;
    options.Profile = profile;
    options.Folder = "C:\\Dist";
    platform::Platform& bundle = fake.Platform();
    options.Registry = &bundle.registryA;
    options.WideRegistry = &bundle.registryW;
    options.Shell = &bundle.shell;
    return FormatText(CheckDistribution(bundle.files, options));
}

struct MachineCase {
    const char* name;
    const char* disabledKey;  // where the package stands disabled; nullptr: nowhere
    const char* machinePath;  // the machine's PATH
    bool variables64;         // the 64-bit IDE keeps Environment Variables x64
    // The line of kIni that the finding must name. It is left unread, like level, when text is
    // nullptr.
    int line;
    Severity level;
    const char* text;  // part of the finding's text; nullptr: no finding mentions "PATH" or "disabled"
};

// Builds a new fake machine for each row, so nothing seeded for one row reaches the next. The rows
// share a sound installation and differ in disabledKey, machinePath and variables64.
std::string Check(const MachineCase& c) {
    testing::FakePlatform fake;
    auto& reg = fake.Registry();
    fake.Files().AddFile("C:\\Dist\\Setup.ini", kIni);
    // Both packages are shipped because a PACKAGE or PACKAGE64 line without its file has a finding
    // of its own, which would blur what the row is about.
    fake.Files().AddFile("C:\\Dist\\Package\\OrvikD210.bpl", "MZ");
    fake.Files().AddFile("C:\\Dist\\Package\\Win64\\OrvikD210.bpl", "MZ");
    fake.Files().AddFolder("C:\\IDE");
    reg.SetString(RootKey::LocalMachine, kIde, "RootDir", "C:\\IDE\\");
    // These are the two folders looked for on the PATH. One is the start of the other, so the row
    // with the PATH "C:\Windows;C:\Bpl\Win64" also proves that entries are compared whole: the
    // text "C:\Bpl" occurs in it, and the finding that this folder is missing must still come.
    reg.SetString(RootKey::CurrentUser, std::string(kIde) + "\\Library\\Win32", "Package DPL Output", "C:\\Bpl");
    reg.SetString(RootKey::CurrentUser, std::string(kIde) + "\\Library\\Win64", "Package DPL Output", "C:\\Bpl\\Win64");
    reg.SetString(RootKey::LocalMachine, kMachinePath, "Path", c.machinePath);
    // The seeded entry has another folder and other letter case than the shipped OrvikD210.bpl, so
    // the match has to go by file name and ignore case. The check also keeps a nullptr from being
    // appended to the string.
    if (c.disabledKey)
        reg.SetString(RootKey::CurrentUser, std::string(kIde) + c.disabledKey, "C:\\Old\\ORVIKD210.bpl", "old");
    // The key stays empty: its being there is enough to turn the missing Win64 folder from a
    // warning into a note. The two rows with the PATH "C:\Windows;C:\Bpl" differ in nothing else
    // that is seeded.
    if (c.variables64) reg.CreateKey(RootKey::CurrentUser, std::string(kIde) + "\\Environment Variables x64");
    return CheckHere(fake);
}

TEST(CheckerOnThisMachine, WhatTheIdeWouldNotLoadIsSaidAtItsLine) {
    const char* const onPath = "C:\\Windows;C:\\Bpl;C:\\Bpl\\Win64";
    const MachineCase cases[] = {
        {"disabled in the 32-bit IDE", "\\Disabled Packages", onPath, true, 6, Severity::Note,
         "\"OrvikD210.bpl\" is disabled in the IDE on this machine (Disabled Packages: C:\\Old\\ORVIKD210.bpl)"},
        {"disabled in the 64-bit IDE", "\\Disabled Packages x64", onPath, true, 7, Severity::Note,
         "\"OrvikD210.bpl\" is disabled in the 64-bit IDE on this machine"},
        {"the Win32 folder off the PATH", nullptr, "C:\\Windows;C:\\Bpl\\Win64", true, 6, Severity::Note,
         "the package folder C:\\Bpl is not on the PATH the IDE gets on this machine"},
        {"the Win64 folder off the PATH, with the 64-bit IDE's override", nullptr, "C:\\Windows;C:\\Bpl", true, 7,
         Severity::Note, "the package folder C:\\Bpl\\Win64 is not on the PATH the 64-bit IDE gets"},
        {"the Win64 folder off the PATH, no override to add it to", nullptr, "C:\\Windows;C:\\Bpl", false, 7,
         Severity::Warning,
         "the 64-bit IDE's package folder C:\\Bpl\\Win64 is not on the PATH the 64-bit IDE gets, and it keeps no "
         "\"Environment Variables x64\""},
        {"nothing in the way", nullptr, onPath, true, 0, Severity::Note, nullptr},
    };
    for (const MachineCase& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string listing = Check(c);
        // The listing of a healthy machine need not be empty, as notes such as the one naming the
        // IDE may stand in it. So the row looks for the two telling phrases instead of an empty
        // text.
        if (c.text == nullptr) {
            EXPECT_EQ(listing.find("disabled"), std::string::npos) << listing;
            EXPECT_EQ(listing.find("not on the PATH"), std::string::npos) << listing;
            continue;
        }
        const std::string where = "Setup.ini:" + std::to_string(c.line) + ": " + SeverityName(c.level) + ": ";
        EXPECT_NE(listing.find(where + c.text), std::string::npos) << listing;
    }
}

// Win64x builds shipped for an IDE here without the platform: a warning on each folder.
TEST(CheckerOnThisMachine, Win64xBuildsWithoutTheIdesWin64xKeys) {
    for (const bool keys : {false, true}) {
        SCOPED_TRACE(keys ? "C++Builder 12 with Win64x" : "an IDE without Win64x");
        testing::FakePlatform fake;
        auto& reg = fake.Registry();
        // The version has to fit LanguageVersion=23 in the file below, or RootDir would be seeded
        // for an IDE the checker does not look for.
        const std::string ide = "SOFTWARE\\Embarcadero\\BDS\\23.0";
        fake.Files().AddFile("C:\\Dist\\Setup.ini",
                             "Language=C++Builder 12\r\nLanguageVersion=23\r\nComponent=Orvik\r\n");
        fake.Files().AddFile("C:\\Dist\\Package\\Win64x\\OrvikR290.bpl", "MZ");
        fake.Files().AddFile("C:\\Dist\\Units\\Win64x\\Orvik.a", "lib");
        fake.Files().AddFolder("C:\\IDE");
        reg.SetString(RootKey::LocalMachine, ide, "RootDir", "C:\\IDE\\");
        if (keys) reg.SetString(RootKey::CurrentUser, ide + "\\C++\\Paths\\Win64x", "LibraryPath", "$(BDSLIB)");
        const std::string listing = CheckHere(fake);
        // Comparing with !keys tests both directions: each folder has its warning when the keys
        // are missing and has none once they are there.
        for (const char* folder : {"Package\\Win64x: warning: Win64x builds", "Units\\Win64x: warning: Win64x builds"})
            EXPECT_EQ(listing.find(folder) != std::string::npos, !keys) << listing;
    }
}

// The /PROFILE= the installation will get: there or not on this machine.
TEST(CheckerOnThisMachine, AProfileTheIdeDoesNotHaveIsWarnedOf) {
    struct ProfileCase {
        const char* profile;
        Severity level;
        const char* text;
    };
    // "lab" must find the profile seeded as "Lab", so the name is compared without regard to
    // letter case, and the answer lists the IDE's own spelling.
    const ProfileCase cases[] = {
        {"lab", Severity::Note,
         "/PROFILE=lab: installs into that profile of the IDE; its profiles: BDS (the default), Lab"},
        {"BDS", Severity::Note, "/PROFILE=BDS: installs into that profile"},
        {"Nope", Severity::Warning,
         "/PROFILE=Nope: the IDE on this machine has no such profile; Setup would end with exit code 7. Its profiles: "
         "BDS (the default), Lab"},
    };
    for (const ProfileCase& c : cases) {
        SCOPED_TRACE(c.profile);
        testing::FakePlatform fake;
        fake.Files().AddFile("C:\\Dist\\Setup.ini", kIni);
        fake.Files().AddFolder("C:\\IDE");
        fake.Registry().SetString(RootKey::LocalMachine, kIde, "RootDir", "C:\\IDE\\");
        // This key is what makes Lab a profile: it takes the place of BDS in the path, with the
        // same version 15.0. No such key is seeded for BDS, which is listed as the default all the
        // same.
        fake.Registry().SetString(RootKey::CurrentUser, "Software\\Embarcadero\\Lab\\15.0\\Known Packages", "x", "y");
        const std::string listing = CheckHere(fake, c.profile);
        EXPECT_NE(listing.find(std::string("Setup.ini:1: ") + SeverityName(c.level) + ": " + c.text), std::string::npos)
            << listing;
    }
}

// A run that never ended left its journal: the checker, which changes
// nothing, says that the next Setup undoes it first.
TEST(CheckerOnThisMachine, AnInterruptedRunsJournalIsWarnedOf) {
    for (const bool open : {false, true}) {
        SCOPED_TRACE(open ? "journal open" : "no journal");
        testing::FakePlatform fake;
        fake.Files().AddFile("C:\\Dist\\Setup.ini", kIni);
        fake.Files().AddFolder("C:\\IDE");
        fake.Registry().SetString(RootKey::LocalMachine, kIde, "RootDir", "C:\\IDE\\");
        if (open) fake.Registry().SetString(RootKey::CurrentUser, kJournalKey, "State", "open");
        const std::string listing = CheckHere(fake);
        // No number follows "Setup.ini" because the finding concerns the whole run and not a line
        // of the file.
        const std::string warning = std::string("Setup.ini: ") + SeverityName(Severity::Warning) +
                                    ": a run of Setup on this machine never ended: its journal is still open "
                                    "(HKEY_CURRENT_USER\\" +
                                    kJournalKey + "). The next start of Setup, in any mode, first undoes";
        EXPECT_EQ(listing.find(warning) != std::string::npos, open) << listing;
    }
}

}  // namespace
}  // namespace orvik::checker
