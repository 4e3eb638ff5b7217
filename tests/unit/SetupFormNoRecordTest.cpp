// A removal that finds no record of the installation removes nothing, keeps
// the Programs and Features entry and says where it looked (exit code 11);
// the uninstall command names the log it removes, so a Setup.ini changed
// after the installation cannot point it at another log or at none.
#include <gtest/gtest.h>

#include "SetupFormWorld.h"
#include "steps/InstallRecord.h"

namespace orvik {
namespace {

using namespace formtest;

// Seeds a fake registry and file tree, starts the setup form with command-line arguments and
// checks what the run leaves behind. The first two tests drive whole runs: one compares the state
// around a refused removal, the other installs, edits Setup.ini and removes with the section from
// the stored uninstall command. The last test calls the parser and builder of that section
// argument directly, without a form.
const std::string kEntry = std::string(kUninstall) + "\\Orvik for Delphi XE7";

TEST(SetupFormNoRecord, ARemovalWithoutALogRemovesNothingKeepsTheEntryAndSaysWhere) {
    const struct {
        const char* name;
        bool emptyKey;  // the log key is there but holds nothing
        std::vector<std::string> arguments;
    } table[] = {
        {"no log key, in the window", false, {"/REMOVE"}},
        {"no log key, unattended", false, {"/REMOVE", "/SILENT"}},
        {"an empty log key", true, {"/REMOVE", "/SILENT"}},
        {"an empty log key named by the command", true, {"/Remove", "/SECTION=\"Orvik\\Install\\DelphiDelphi XE7\""}},
    };
    for (const auto& row : table) {
        SCOPED_TRACE(row.name);
        // A fresh world per row keeps messages and registry keys of one run out of the next; the
        // count of exactly one message below depends on it.
        SetupFormWorld world;
        auto& reg = world.fake.Registry();
        reg.SetString(RootKey::LocalMachine, kEntry, "DisplayName", "Orvik for Delphi XE7");
        // This palette value stands for IDE settings that a removal without a log must leave
        // alone; it is part of the compared text.
        reg.SetString(RootKey::CurrentUser, std::string(kXe7Key) + "\\Palette", "Orvik", "Orvik.TOrvikGrid;");
        if (row.emptyKey) reg.CreateKey(RootKey::CurrentUser, kLog);
        // Taken after the seeding and before the run, so the later comparison covers both registry
        // roots and the files, not just the entry.
        const std::string before =
            reg.Export(RootKey::CurrentUser, "") + reg.Export(RootKey::LocalMachine, "") + world.fake.Files().Export();

        auto removal = world.NewRun(row.arguments);

        EXPECT_TRUE(removal->Terminated);
        EXPECT_EQ(removal->ExitCode, TExitCode::NoInstallRecord);
        // Pins the number itself, since callers of the program see 11 and not the enumerator's
        // name.
        EXPECT_EQ(static_cast<int>(TExitCode::NoInstallRecord), 11);
        EXPECT_EQ(
            reg.Export(RootKey::CurrentUser, "") + reg.Export(RootKey::LocalMachine, "") + world.fake.Files().Export(),
            before)
            << "nothing removed, the entry kept";
        // Stops the test here on another count, because the next lines index the first message.
        ASSERT_EQ(world.fake.Ui().messages.size(), 1u) << "no remove question";
        EXPECT_EQ(world.fake.Ui().messages[0].caption, "Info");
        EXPECT_EQ(world.fake.Ui().messages[0].text,
                  "Setup found no record of the installation of Orvik for Delphi XE7 for this Windows user.\r\n"
                  "It looks for the record in HKEY_CURRENT_USER\\software\\Marrowind\\Orvik\\Install\\DelphiDelphi "
                  "XE7\\Log. Nothing has been removed.");
    }
}

TEST(SetupFormNoRecord, TheUninstallCommandRemovesTheLogItNamesWhateverSetupIniSaysNow) {
    SetupFormWorld world;
    world.Form().UnitGroup().Edit.Text = "C:\\Orvik\\Units";
    world.Form().OKBtnClick();
    ASSERT_TRUE(world.fake.Files().Exists("C:\\Orvik\\Units\\A.dcu"));
    const std::string command = world.fake.Registry().GetString(RootKey::LocalMachine, kEntry, "UninstallString");
    // The removal below spells this section out by hand; this check ties it to what the
    // installation really registered.
    ASSERT_EQ(command, "\"C:\\Dist\\Setup.exe\" /Remove /SECTION=\"Orvik\\Install\\DelphiDelphi XE7\"");

    // The vendor ships a Setup.ini with another RegistrySection beside the same program.
    testing::FakeFileTree& files = world.fake.Files();
    std::string ini = files.Content("C:\\Dist\\Setup.ini").value_or("");
    const std::string old = "RegistrySection=Orvik\\Install";
    // Without a match, replace would get npos as its position and throw; a missing file, read as
    // empty text, stops here too.
    ASSERT_NE(ini.find(old), std::string::npos);
    ini.replace(ini.find(old), old.size(), "RegistrySection=Orvik 4");
    files.AddFile("C:\\Dist\\Setup.ini", ini);

    auto removal = world.NewRun({"/Remove", "/SECTION=\"Orvik\\Install\\DelphiDelphi XE7\"", "/SILENT"});
    EXPECT_EQ(removal->ExitCode, TExitCode::Success);
    EXPECT_FALSE(files.Exists("C:\\Orvik\\Units\\A.dcu"));
    EXPECT_TRUE(world.fake.Registry().ValueNames(RootKey::CurrentUser, kLog).empty());
    EXPECT_FALSE(world.fake.Registry().HasKey(RootKey::LocalMachine, kEntry));
}

TEST(SetupFormNoRecord, ASectionArgumentNamesOneKeyBelowTheProgramsOwn) {
    const struct {
        const char* value;
        bool valid;
        const char* registrySection;
        const char* choicesSection;
    } table[] = {
        {"Orvik\\Install\\DelphiDelphi XE7", true, "Orvik\\Install", "DelphiDelphi XE7"},
        {"DelphiDelphi 7", true, "", "DelphiDelphi 7"},
        {"", false, "", ""},
        {"\\Orvik\\DelphiDelphi 7", false, "", ""},
        {"Orvik\\..\\..\\Microsoft\\X", false, "", ""},
        {"Orvik\\\\X", false, "", ""},
        {"Orvik\\X\\", false, "", ""},
    };
    for (const auto& row : table) {
        SCOPED_TRACE(row.value);
        // The split falls at the last backslash: "Orvik\Install\DelphiDelphi XE7" gives
        // "Orvik\Install" and "DelphiDelphi XE7", while a name without a backslash leaves the
        // registry section empty. Empty text, empty parts and ".." steps give no value.
        const std::optional<NamedSection> named = ParseSectionArgument(row.value);
        ASSERT_EQ(named.has_value(), row.valid);
        // A rejected row has no parts to compare, and the optional must not be dereferenced.
        if (!named) continue;
        EXPECT_EQ(named->RegistrySection, row.registrySection);
        EXPECT_EQ(named->ChoicesSection, row.choicesSection);
        // The way back must rebuild the same text, so an empty registry section may not add a
        // leading backslash, which the parser rejects.
        EXPECT_EQ(SectionArgument(row.registrySection, row.choicesSection),
                  std::string("/SECTION=\"") + row.value + "\"");
    }
}

}  // namespace
}  // namespace orvik
