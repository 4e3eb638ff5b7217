// A Delphi / RAD Studio of XE6 or later in the Wine prefix as its installer and
// first start leave it: install data in the 32-bit view of HKLM and user
// settings in HKCU (the keys of the fixtures' ide-xe7.reg, for this version),
// the root folder, the package output folders Bpl and Dcp holding packages of
// the IDE's own below <Common Documents>\Embarcadero\Studio\<version>, the
// projects folder <Documents>\Embarcadero\Studio\Projects and EnvOptions.proj
// in APPDATA. All of it goes again with the object.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "win/Sandbox.h"

namespace orvik::wintest {

class BdsWorld {
public:
    // versionKey "15.0", packageSuffix "210" (XE7); rootDir is made here.
    BdsWorld(std::string versionKey, std::string packageSuffix, std::string rootDir);
    ~BdsWorld();
    BdsWorld(const BdsWorld&) = delete;
    BdsWorld& operator=(const BdsWorld&) = delete;

    // False when the prefix holds this version as an installation of its own,
    // which a test must leave alone.
    bool PrefixIsFree() const;
    // Seeds everything; a failure fails the running test.
    void Seed(const std::string& fixtures);
    // Bpl and Dcp (and their Win64 folders) below folder, each with a package
    // of the IDE's own: the package folders of a user's own BDSCOMMONDIR.
    void AddPackageFolders(const std::string& folder);
    // A value of the IDE's Tools > Options > Environment Variables.
    void SetIdeVariable(const std::string& name, const std::string& value) const;
    // The 64-bit IDE (12.3 and later) as its installer and first start leave
    // it: bin64\bds.exe below the root folder, and its Known Packages x64 with
    // the IDE's own standard package. A failure fails the running test.
    void Add64BitIde() const;

    const std::string& VersionKey() const { return versionKey_; }
    // With its trailing backslash, as the IDE's installer writes it.
    std::string RootDir() const;
    // The system's documents folders (Shell Folders) the IDE's own are below.
    const std::string& CommonDocuments() const { return commonDocuments_; }
    const std::string& UserDocuments() const { return userDocuments_; }
    // The IDE's own $(BDSCOMMONDIR) and $(BDSPROJECTSDIR).
    const std::string& CommonDir() const { return commonDir_; }
    const std::string& ProjectsDir() const { return projectsDir_; }
    std::string UserKey() const { return "Software\\Embarcadero\\BDS\\" + versionKey_; }
    std::string MachineKey() const { return "SOFTWARE\\Embarcadero\\BDS\\" + versionKey_; }
    // The IDE's keys (RegistrySnapshot lines) and the files and folders below
    // its root, common and projects folders and the package folders added.
    std::vector<std::string> State() const;

private:
    std::string versionKey_;
    std::string packageSuffix_;
    std::string rootDir_;
    std::string commonDocuments_;
    std::string userDocuments_;
    std::string commonDir_;
    std::string projectsDir_;
    std::vector<std::string> packageFolders_;
    bool seeded_ = false;
    std::vector<std::unique_ptr<ScopedFolder>> folders_;
    std::vector<std::unique_ptr<ScopedFile>> files_;
};

// State lines without those of the old Orvik package, which the fixtures'
// [DELETE] PACKAGE=OrvikOld takes out of Known Packages on purpose.
std::vector<std::string> WithoutOldPackage(std::vector<std::string> lines);

// The configuration text with the line "key=..." replaced by "key=value"
// (added when missing; removed when value is empty).
std::string WithIniValue(const std::string& ini, const std::string& key, const std::string& value);

// The fixtures' Setup.ini for one IDE: its Language and LanguageVersion, and
// the package names with the IDE's suffix in place of XE7's 210.
std::string FixtureIniFor(const std::string& fixtures, const std::string& language, const std::string& languageVersion,
                          const std::string& packageSuffix);

// The real Setup.exe in a distribution of its own, beside one seeded BDS world.
class BdsWorldSetup : public ::testing::Test {
protected:
    // Seeds the world (skipping the test when the prefix has this IDE of its
    // own) and lays out a distribution whose Setup.ini names this IDE.
    void Prepare(const std::string& versionKey, const std::string& packageSuffix, const std::string& language,
                 const std::string& languageVersion);
    void TearDown() override;

    // Setup.exe with these arguments in the distribution folder, waited for;
    // its exit code (-1 when it did not end in time).
    long Run(const std::string& arguments) const;
    // A line put first into the distribution's Setup.ini section [REGISTER];
    // a failure fails the running test.
    void AddRegisterLine(const std::string& line) const;
    // Win64 builds of the distribution's packages (Package\Win64), each
    // holding "Win64 " and its name.
    void AddWin64Packages(const std::vector<std::string>& names) const;
    // What the program writes of its own for this IDE.
    std::string ChoicesKey() const { return "Software\\Marrowind\\Orvik\\Install\\" + TextBeforeBlank() + language_; }
    std::string UninstallKey() const {
        return "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Orvik for " + language_;
    }

    ScratchFolder scratch_{"OrvikWorld", "C:\\"};
    std::string fixtures_;
    std::string dist_;
    std::string language_;
    std::unique_ptr<BdsWorld> world_;

private:
    std::string TextBeforeBlank() const { return language_.substr(0, language_.find(' ')); }
    void ClearProgramKeys() const;
};

}  // namespace orvik::wintest
