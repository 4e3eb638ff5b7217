// The real Setup.exe against a 12 Athens that would not load the packages it
// registers: the design package stands in both IDEs' Disabled Packages lists,
// and the IDE's Bpl folder the packages go to is not on the PATH the IDE's
// processes get (the prefix's PATH does not hold it; the user's override of the
// 32-bit IDE holds a folder of the user's own, the 64-bit IDE keeps an empty
// Environment Variables x64). The installation enables the package and puts
// the folder in front of each override; the removal gives every key back.
#include <gtest/gtest.h>

#include "common/Text.h"
#include "win/BdsWorld.h"
#include "win/RegistrySnapshot.h"
#include "win/Sandbox.h"
#include "win/SetupFixture.h"

namespace orvik::wintest {
namespace {

class IdeLoadSetup : public BdsWorldSetup {};

const char* const kMachineEnvironment = "SYSTEM\\CurrentControlSet\\Control\\Session Manager\\Environment";

// The PATH values of Windows itself, which the installation must not write.
std::vector<std::string> WindowsPaths() {
    std::vector<std::string> lines = SnapshotKey(HKEY_CURRENT_USER, "HKCU", "Environment");
    const std::vector<std::string> machine = SnapshotKey(HKEY_LOCAL_MACHINE, "HKLM", kMachineEnvironment);
    lines.insert(lines.end(), machine.begin(), machine.end());
    return lines;
}

TEST_F(IdeLoadSetup, EnablesTheDisabledPackageAndPutsItsFolderOnTheIdesPath) {
    Prepare("23.0", "290", "Delphi 12 Athens", "23");
    if (IsSkipped() || HasFatalFailure()) return;
    world_->Add64BitIde();
    if (HasFatalFailure()) return;
    const std::string bpl = world_->CommonDir() + "\\Bpl";
    const std::string user = world_->UserKey();
    // Turned off in both IDEs after a failed load, by the path an older installation used.
    SetValue(HKEY_CURRENT_USER, user + "\\Disabled Packages", "$(BDSCOMMONDIR)\\Bpl\\OrvikD290.bpl", "Orvik (old)");
    SetValue(HKEY_CURRENT_USER, user + "\\Disabled Packages", "C:\\Tools\\dclTools290.bpl", "the user's own");
    SetValue(HKEY_CURRENT_USER, user + "\\Disabled Packages x64", "$(BDSCOMMONDIR)\\Bpl\\Win64\\OrvikD290.bpl",
             "Orvik (old, 64-bit)");
    world_->SetIdeVariable("PATH", "C:\\UserTools;$(PATH)");
    SetValue(HKEY_CURRENT_USER, user + "\\Environment Variables x64", "BDSUSERDIR", world_->UserDocuments());
    AddWin64Packages({"OrvikD290.bpl"});
    AddRegisterLine("PACKAGE64=OrvikD290.bpl Orvik Design-time Components (64-bit IDE)");
    if (HasFatalFailure()) return;
    const std::vector<std::string> before = world_->State();
    const std::vector<std::string> windowsPaths = WindowsPaths();

    const std::string log = scratch_.Path() + "\\install.log";
    ASSERT_EQ(Run("/SILENT /LOG=\"" + log + "\""), kFixtureInstallExitCode) << ReadText(log);
    const std::string written = ReadText(log);
    EXPECT_EQ(ReadValue(HKEY_CURRENT_USER, user + "\\Disabled Packages", "$(BDSCOMMONDIR)\\Bpl\\OrvikD290.bpl"), "");
    EXPECT_EQ(ReadValue(HKEY_CURRENT_USER, user + "\\Disabled Packages", "C:\\Tools\\dclTools290.bpl"),
              "the user's own");
    EXPECT_EQ(
        ReadValue(HKEY_CURRENT_USER, user + "\\Disabled Packages x64", "$(BDSCOMMONDIR)\\Bpl\\Win64\\OrvikD290.bpl"),
        "");
    EXPECT_NE(written.find("OrvikD290.bpl had been disabled in the IDE"), std::string::npos) << written;
    EXPECT_TRUE(SameTextAscii(ReadValue(HKEY_CURRENT_USER, user + "\\Environment Variables", "PATH"),
                              bpl + ";C:\\UserTools;$(PATH)"))
        << ReadValue(HKEY_CURRENT_USER, user + "\\Environment Variables", "PATH");
    EXPECT_TRUE(SameTextAscii(ReadValue(HKEY_CURRENT_USER, user + "\\Environment Variables x64", "PATH"),
                              bpl + "\\Win64;$(PATH)"))
        << ReadValue(HKEY_CURRENT_USER, user + "\\Environment Variables x64", "PATH");
    EXPECT_EQ(JoinLines(WindowsPaths()), JoinLines(windowsPaths));

    ASSERT_EQ(Run("/REMOVE /SILENT"), 0);
    EXPECT_EQ(JoinLines(WindowsPaths()), JoinLines(windowsPaths));
    EXPECT_EQ(JoinLines(WithoutOldPackage(world_->State())), JoinLines(WithoutOldPackage(before)));
}

// The program's keys and the IDE's profile key go with the test, whatever its outcome.
class ScopedKeys {
public:
    explicit ScopedKeys(std::vector<std::pair<HKEY, std::string>> keys) : keys_(std::move(keys)) { Clear(); }
    ~ScopedKeys() { Clear(); }
    ScopedKeys(const ScopedKeys&) = delete;
    ScopedKeys& operator=(const ScopedKeys&) = delete;

private:
    void Clear() const {
        for (const auto& [root, path] : keys_) DeleteTree(root, path);
    }
    std::vector<std::pair<HKEY, std::string>> keys_;
};

// A second profile (bds -rLab) beside the default one: /PROFILE=Lab installs
// into it alone, and its removal gives it back; the default profile is never touched.
TEST_F(IdeLoadSetup, AProfileIsAnInstallationOfItsOwn) {
    Prepare("23.0", "290", "Delphi 12 Athens", "23");
    if (IsSkipped() || HasFatalFailure()) return;
    const std::string lab = "Software\\Embarcadero\\Lab\\23.0";
    const std::string entry = UninstallKey() + " (profile Lab)";
    const ScopedKeys cleanup(
        {{HKEY_CURRENT_USER, lab}, {HKEY_CURRENT_USER, ChoicesKey() + " (profile Lab)"}, {HKEY_LOCAL_MACHINE, entry}});
    SetValue(HKEY_CURRENT_USER, lab + "\\Library\\Win32", "Search Path", "$(BDSLIB)\\$(Platform)\\release");
    SetValue(HKEY_CURRENT_USER, lab + "\\Library\\Win32", "Package DPL Output", "$(BDSCOMMONDIR)\\Bpl");
    SetValue(HKEY_CURRENT_USER, lab + "\\Library", "Browsing Path", "$(BDS)\\source\\rtl\\common");
    SetValue(HKEY_CURRENT_USER, lab + "\\Known Packages", "$(BDS)\\bin\\dclstd290.bpl",
             "Embarcadero Standard Components");
    SetValue(HKEY_CURRENT_USER, lab + "\\Palette", "Standard", "TButton;TEdit");
    // As the IDE writes its pages: no ";" after the last class.
    SetValue(HKEY_CURRENT_USER, lab + "\\Palette", "Data Access", "TDataSource;TClientDataSet");
    const std::vector<std::string> before = world_->State();
    const std::vector<std::string> labBefore = SnapshotKey(HKEY_CURRENT_USER, "HKCU", lab);
    const std::vector<std::string> defaultBefore = SnapshotKey(HKEY_CURRENT_USER, "HKCU", world_->UserKey());

    const std::string log = scratch_.Path() + "\\install.log";
    ASSERT_EQ(Run("/SILENT /PROFILE=lab /LOG=\"" + log + "\""), kFixtureInstallExitCode) << ReadText(log);
    const std::vector<std::string> installed = SnapshotKey(HKEY_CURRENT_USER, "HKCU", lab + "\\Known Packages");
    EXPECT_NE(JoinLines(installed).find("OrvikD290.bpl"), std::string::npos) << JoinLines(installed);
    EXPECT_EQ(JoinLines(SnapshotKey(HKEY_CURRENT_USER, "HKCU", world_->UserKey())), JoinLines(defaultBefore));
    EXPECT_TRUE(KeyExists(HKEY_LOCAL_MACHINE, entry));
    EXPECT_FALSE(KeyExists(HKEY_LOCAL_MACHINE, UninstallKey()));

    ASSERT_EQ(Run("/REMOVE /SILENT /PROFILE=Lab"), 0);
    EXPECT_FALSE(KeyExists(HKEY_LOCAL_MACHINE, entry));
    EXPECT_EQ(JoinLines(WithoutOldPackage(SnapshotKey(HKEY_CURRENT_USER, "HKCU", lab))),
              JoinLines(WithoutOldPackage(labBefore)));
    EXPECT_EQ(JoinLines(WithoutOldPackage(world_->State())), JoinLines(WithoutOldPackage(before)));

    // A profile the IDE does not have changes nothing and names the one it has.
    EXPECT_EQ(Run("/SILENT /PROFILE=Nope /LOG=\"" + log + "\""), 7);
    EXPECT_NE(ReadText(log).find("Lab"), std::string::npos) << ReadText(log);
    EXPECT_EQ(JoinLines(world_->State()), JoinLines(before));
}

}  // namespace
}  // namespace orvik::wintest
