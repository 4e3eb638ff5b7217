// The real Setup.exe in a distribution folder of its own under Wine: the
// sample files of the end-to-end fixtures laid out in a scratch folder whose
// name has a blank, Setup.exe copied beside them, and the simulated Delphi XE7
// seeded into the prefix's registry for the test and deleted afterwards.
// Shared by the tests that drive the program from outside.
#pragma once

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "platform/win32/Handles.h"
#include "win/Sandbox.h"
#include "win/SetupDriver.h"

#ifndef ORVIK_SETUP_EXE
#define ORVIK_SETUP_EXE "Setup.exe"
#endif

namespace orvik::wintest {

inline constexpr const char* kMainCaption = "Orvik 3.2 - Setup";
inline constexpr const char* kLicenceCaption = "License Agreement";
inline constexpr const char* kIdeKey = "Software\\Embarcadero\\BDS\\15.0";
inline constexpr const char* kIdeMachineKey = "SOFTWARE\\Embarcadero\\BDS\\15.0";
inline constexpr const char* kChoicesKey = "Software\\Marrowind\\Orvik\\Install\\DelphiDelphi XE7";
inline constexpr const char* kUninstallKey =
    "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Orvik for Delphi XE7";
// The fixture's Setup.ini names Orvik.hlp in [REGISTER] and its Help group ships
// none (only a version-control folder): every installation of it reports that
// failed HELP line with exit code 8, however complete the rest was.
inline constexpr long kFixtureInstallExitCode = 8;
// Marks the IDE keys as a test's own, so a leftover of an aborted run is
// cleared while a real installation's keys are never touched.
inline constexpr const char* kSeedMarker = "OrvikWindowTestSeed";
inline constexpr const char* kGroupFolders[7] = {"Package", "Units", "Include", "Source", "Demos", "Help", "Doc"};

// The folder of the running test program, with a trailing backslash.
std::string ProgramFolder();
bool Exists(const std::string& path);
// Creates a folder with every missing parent.
void MakeFolders(const std::string& path);
std::string ReadText(const std::string& path);
// LF line ends turned into CR LF (CR LF kept).
std::string WithCrLf(const std::string& text);
// Every folder and file below folder appended to lines as "<tag>\relative|size"
// (folders "<tag>\relative\"); nothing when the folder does not exist.
void ListTree(const std::string& folder, const std::string& tag, std::vector<std::string>& lines);
// A variable of this process's environment; empty when unset.
std::string EnvironmentValue(const char* name);
// tests\e2e\fixtures of the source tree (the build folder lies below it); empty when not found.
std::string FixturesFolder();

// Registry helpers for the keys the program reads and writes; HKLM in the 32-bit view.
bool KeyExists(HKEY root, const std::string& path);
std::string ReadValue(HKEY root, const std::string& path, const std::string& name);
void DeleteTree(HKEY root, const std::string& path);
void SetValue(HKEY root, const std::string& path, const std::string& name, const std::string& value);
// A .reg file's keys and text values ("name"="value", \\ and \" escaped); RootDir takes rootDir.
void ImportRegFile(const std::string& text, const std::string& rootDir);

// The sample distribution in dist: this Setup.ini (CR LF line ends), the fixtures'
// Setup.txt, Setup.exe and a few files in each group's folder, the packages named
// with this suffix (210 for XE7). A failure fails the running test.
void LayOutDistribution(const std::string& dist, const std::string& fixtures, const std::string& setupIni,
                        const std::string& packageSuffix);
// Where the installations keep their uninstallers: below the 32-bit Program
// Files (with an administrator's rights, as under Wine) and below LOCALAPPDATA.
std::vector<std::string> UninstallerRoots();
// Makes the Programs and Features key in the 32-bit view when it is missing.
void ExpectProgramsAndFeaturesKey();

// A distribution folder with the sample files of the fixtures, Setup.exe beside
// them, and the simulated IDE in the registry.
class SetupFixture : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    static void ClearRegistry();

    std::string Licence(const char* name, const std::string& bytes);
    void FixtureLicence();

    std::string SetupExe() const { return dist_ + "\\Setup.exe"; }
    std::string TargetOf(int group) const { return target_ + "\\" + kGroupFolders[group]; }

    // The remembered choices an unattended run takes, as an earlier run in the window leaves them:
    // every group ticked (the demo projects as demos says) with its scratch folder, Units in units.
    void RememberChoices(const std::string& units, bool demos) const;

    // Agrees to the licence and returns the main window (null on failure, with the failure recorded).
    HWND AgreeAndGetWindow(SetupProcess& setup);
    // Types the scratch folders, unticks the demo projects, installs and waits for the finish page.
    std::string InstallThroughWindow(HWND window);

    std::string fixtures_;
    // On C:\ rather than in %TEMP%: Wine's folder dialog cannot open folders below its hidden Temp folder.
    ScratchFolder scratch_{"OrvikWindow", "C:\\"};
    std::string dist_;
    std::string ide_;
    std::string target_;
};

// What a removal must give back, captured whole: the IDE's keys and the
// program's own keys (RegistrySnapshot lines), the IDE's EnvOptions.proj and
// the files and folders below the IDE's folders and the target folder.
struct IdeState {
    std::vector<std::string> registry;
    std::string envOptions;
    std::vector<std::string> files;  // "<tag>\relative path|size", folders end in "\"
};

// The lines of a dump that are values of key (each the text after "key : ").
std::vector<std::string> ValuesOf(const std::vector<std::string>& dump, const std::string& key);
// A text as the dump writes it (backslashes and quotes escaped).
std::string Escaped(const std::string& text);
// How often entry stands in one list of text at most: the lists are a dump
// line's quoted texts cut at ";", or an EnvOptions.proj element's text.
int MaxOccurrences(const std::string& text, const std::string& entry);

// The differences of a state after a removal from the state before the first
// installation, except those made on purpose: the old package [DELETE] takes
// out of Known Packages, the remembered choices and the emptied log key. Empty
// when there are none.
std::vector<std::string> UnexpectedAfterRemoval(const IdeState& before, const IdeState& after);
// A palette line of a dump without the entries the fixture's [DELETE]
// COMPONENT=TOrvikOldGrid takes off: those whose class, after the entry's last
// dot, is TOrvikOldGrid.
std::string WithoutOldGrid(const std::string& line);

// SetupFixture with the whole simulated IDE: also the EnvOptions.proj RAD Studio
// keeps in APPDATA, the Windows value the IDE's common folder comes from, and
// the IDE's package output folders Bpl and Dcp holding a file of the IDE's own.
class SeededIdeFixture : public SetupFixture {
protected:
    void SetUp() override;
    void TearDown() override;

    IdeState Capture() const;
    // Setup.exe with these arguments, waited for; its exit code (-1 when it did not end in time).
    long Run(const std::string& arguments, int milliseconds = 120000) const;
    // A log count (REG_DWORD), -1 when missing.
    static long LogCount(const std::string& name);

    // An installation of every group but the demo projects, with the Units and
    // Source groups in these folders: each Orvik entry once in the IDE's lists
    // and EnvOptions.proj, and a log of exactly this one installation.
    void ExpectOneInstallation(const IdeState& state, const char* phase, const std::string& units,
                               const std::string& sources) const;
    // The IDE as before the first installation (UnexpectedAfterRemoval) and what
    // is kept on purpose there.
    void ExpectIdeAsBefore(const IdeState& before, const IdeState& after, const char* phase,
                           const std::string& rememberedUnits) const;
    // Names (upper case) of the files an installation of every group but the demo projects copies,
    // with its kept uninstaller's two.
    std::multiset<std::string> ShippedFileNames() const;
    // The lines of each key of the distribution's [REGISTER] section; HELP only for shipped help files.
    std::map<std::string, long> RegisterLines() const;

    std::string commonDir_;  // $(BDSCOMMONDIR): ...\Public\Documents\Embarcadero\Studio\15.0
    std::string envOptions_;
    std::vector<std::unique_ptr<ScopedFile>> seeded_;

private:
    std::unique_ptr<ScopedFolder> commonFolder_;
};

}  // namespace orvik::wintest
