// A seeded in-memory Windows for the setup window's logic: a Delphi XE7 (BDS)
// or a Delphi 7 (seeded::Ide), a distribution in C:\\Dist beside the program, and the program's
// state, ready for FormCreate.
#pragma once

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "setup/SetupForm.h"
#include "support/FakePlatform.h"
#include "unit/SeededIde.h"

namespace orvik::formtest {

using platform::MessageAnswer;
using platform::RootKey;

using seeded::FactsOf;
using seeded::Ide;

// Paths carry no root. The same IDE path is used under LocalMachine for RootDir and under
// CurrentUser for the IDE's settings.
inline const char* const kXe7Key = FactsOf(Ide::DelphiXE7).regKey;
inline const char* const kD7Key = FactsOf(Ide::Delphi7).regKey;
// This path and the log key below it contain the RegistrySection text of the seeded Setup.ini and
// the name of the XE7 IDE, so they fit the XE7 world and not the Delphi 7 one.
inline const char* const kChoices = "software\\Marrowind\\Orvik\\Install\\DelphiDelphi XE7";
inline const char* const kLog = "software\\Marrowind\\Orvik\\Install\\DelphiDelphi XE7\\Log";
inline const char* const kUninstall = "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall";

// Every line is terminated, the last one too: {"a", "b"} gives "a\r\nb\r\n", and an empty list
// gives an empty string.
inline std::string Join(const std::vector<std::string>& lines) {
    std::string text;
    for (const auto& line : lines) text += line + "\r\n";
    return text;
}

// What Windows itself has: the documents folders and the Programs and Features key.
inline void SeedWindowsKeys(testing::FakeRegistryStore& reg) {
    // $(BDSCOMMONDIR) is expected to expand to a folder below this one,
    // C:\Users\Public\Documents\Embarcadero\Studio\15.0, so the paths seeded in this header must
    // keep the same prefix.
    reg.SetString(RootKey::LocalMachine, "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders",
                  "Common Documents", "C:\\Users\\Public\\Documents");
    reg.SetString(RootKey::CurrentUser, "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders",
                  "Personal", "C:\\Users\\me\\Documents");
    // The key exists without values from the start, so it is part of any snapshot taken before a
    // run.
    reg.CreateKey(RootKey::LocalMachine, kUninstall);
}

// One fake machine outlives the forms that run on it. The constructor seeds it, Form() gives the
// first window, and NewRun() stands for a later start of the program that finds the registry and
// files as the earlier run left them. Tests change the seeding between construction and the first
// Form() or NewRun().
class SetupFormWorld {
public:
    // The window's world knows two shapes of IDE: a BDS one and one before BDS.
    explicit SetupFormWorld(Ide ide = Ide::DelphiXE7) {
        // The check comes before any seeding, because the else branch below would otherwise set up
        // any other IDE as a Delphi 7.
        if (ide != Ide::DelphiXE7 && ide != Ide::Delphi7) throw std::invalid_argument("no form world for this IDE");
        auto& reg = fake.Registry();
        auto& files = fake.Files();
        SeedWindowsKeys(reg);
        reg.SetString(RootKey::LocalMachine, FactsOf(ide).regKey, "RootDir", FactsOf(ide).rootDir);
        if (ide == Ide::DelphiXE7) {
            reg.SetString(RootKey::CurrentUser, std::string(kXe7Key) + "\\Library\\Win32", "Search Path",
                          "$(BDSLIB)\\$(Platform)\\release;$(BDS)\\Imports");
            reg.SetString(RootKey::CurrentUser, std::string(kXe7Key) + "\\Library\\Win64", "Search Path",
                          "$(BDSLIB)\\$(Platform)\\release");
            // Only the Win32 output folders are set here. The Win64 ones are left out, and
            // SeedWin64Ide adds them for tests that need them.
            reg.SetString(RootKey::CurrentUser, std::string(kXe7Key) + "\\Library\\Win32", "Package DPL Output",
                          "$(BDSCOMMONDIR)\\Bpl");
            reg.SetString(RootKey::CurrentUser, std::string(kXe7Key) + "\\Library\\Win32", "Package DCP Output",
                          "$(BDSCOMMONDIR)\\Dcp");
            reg.SetString(RootKey::CurrentUser, std::string(kXe7Key) + "\\Library", "Browsing Path",
                          "$(BDS)\\source\\rtl");
            reg.SetString(RootKey::CurrentUser, std::string(kXe7Key) + "\\Known Packages", "$(BDS)\\bin\\dclstd210.bpl",
                          "Standard");
            reg.SetString(RootKey::CurrentUser, std::string(kXe7Key) + "\\Palette", "Standard", "TButton;TEdit");
            reg.SetString(RootKey::CurrentUser, std::string(kXe7Key) + "\\Palette", ".Hidden", "TX");
            reg.SetString(RootKey::CurrentUser, std::string(kXe7Key) + "\\Palette", "Data Access", "TDataSource");
            files.AddFolder("C:\\IDE\\bin");
            // The IDE's installer puts its bin and Bpl folders on the machine's PATH.
            reg.SetString(
                RootKey::LocalMachine, "SYSTEM\\CurrentControlSet\\Control\\Session Manager\\Environment", "Path",
                "%SystemRoot%\\system32;C:\\IDE\\bin;C:\\Users\\Public\\Documents\\Embarcadero\\Studio\\15.0\\Bpl");
            // The IDE's own output folders are never empty: it keeps its packages there.
            files.AddFile("C:\\Users\\Public\\Documents\\Embarcadero\\Studio\\15.0\\Bpl\\dclOther.bpl", "other");
            files.AddFile("C:\\Users\\Public\\Documents\\Embarcadero\\Studio\\15.0\\Dcp\\dclOther.dcp", "other");
            // The lines stay in a member so that a test can insert or change some. The primary
            // directory ends in a backslash here and has none in the Delphi 7 list, so both
            // spellings are used.
            config = {std::string("Language=") + FactsOf(ide).language,
                      "LanguageVersion=15",
                      "Component=Orvik",
                      "ComponentVersion=3.2",
                      "PrimaryDirectory=C:\\Orvik\\",
                      "DocType=PDF",
                      "AdditionalPalette=Orvik;Extra",
                      "RegistrySection=Orvik\\Install",
                      "Message=Thanks",
                      "Message2=Second",
                      "[REGISTER]",
                      "COMPONENT=Orvik.TOrvikGrid",
                      "PACKAGE=OrvikD.bpl Orvik design",
                      "[DELETE]",
                      "PACKAGE=OrvikOld"};
        } else {
            // This shape has no Known Packages key, no package output values and no [REGISTER] or
            // [DELETE] section.
            reg.SetString(RootKey::CurrentUser, std::string(kD7Key) + "\\Library", "Search Path", "$(DELPHI)\\Lib");
            reg.SetString(RootKey::CurrentUser, std::string(kD7Key) + "\\Palette", "Standard", "TButton");
            reg.SetString(RootKey::CurrentUser, std::string(kD7Key) + "\\Palette", "X", "TShort");
            files.AddFolder("C:\\D7\\Lib");
            config = {std::string("Language=") + FactsOf(ide).language, "Component=Orvik", "ComponentVersion=3.2",
                      "PrimaryDirectory=C:\\Orvik", "RegistrySection=Orvik\\Install"};
        }
        // The file is a snapshot of config at this moment. A later change to the vector has no
        // effect until the test writes the file again with Join.
        files.AddFile("C:\\Dist\\Setup.ini", Join(config));
        // The contents are short and differ from file to file, so a test can tell by content which
        // source a copied file came from.
        files.AddFile("C:\\Dist\\Package\\OrvikD.bpl", "bpl");
        files.AddFile("C:\\Dist\\Package\\OrvikD.dcp", "dcp");
        files.AddFile("C:\\Dist\\Units\\A.dcu", "a");
        // The nested folder makes the install create a subfolder too: this file ends up at
        // C:\Orvik\Sub\B.dcu.
        files.AddFile("C:\\Dist\\Units\\Sub\\B.dcu", "b");
        files.AddFile("C:\\Dist\\Source\\A.pas", "unit A;");
        files.AddFolder("C:\\Dist\\Demos\\.git");  // only dot entries: the group is disabled
        files.AddFile("C:\\Dist\\Doc\\Orvik.pdf", "pdf");
    }

    // The window is created on the first call and FormCreate runs just once for it, so later calls
    // return the same form with its results. After form.reset() the next call builds a new one,
    // but on the state as it stands, without the fresh start NewRun gives.
    TSetupForm& Form() {
        if (!form) {
            form = std::make_unique<TSetupForm>(fake.Platform(), state);
            form->FormCreate();
        }
        return *form;
    }
    // The caller owns the returned form, which must not outlive this world; it is not stored in
    // the form member. The fake machine is kept, so whatever an earlier run installed or left open
    // is what this one meets.
    std::unique_ptr<TSetupForm> NewRun(std::vector<std::string> arguments = {}) {
        // Arguments and state are set before FormCreate, which already acts on them. State is
        // overwritten in place, and forms refer to it rather than copy it, so a test sets its
        // Trace after this call, not before.
        fake.Shell().arguments = std::move(arguments);
        state = SetupState();
        auto fresh = std::make_unique<TSetupForm>(fake.Platform(), state);
        fresh->FormCreate();
        return fresh;
    }
    std::string Choice(const std::string& name) const {
        return fake.Registry().GetString(RootKey::CurrentUser, kChoices, name);
    }

    // Members are destroyed in reverse order, so form goes first, while the platform and state it
    // was built on still exist. Keep it declared after them.
    testing::FakePlatform fake;
    SetupState state;
    std::vector<std::string> config;
    std::unique_ptr<TSetupForm> form;
};

// The XE7 world's IDE with its 64-bit IDE installed and Win64 package output
// folders, and the distribution with Win64 package binaries.
inline void SeedWin64Ide(SetupFormWorld& world) {
    // Call this on an XE7 world before its first form is created. It adds to what the constructor
    // seeded and replaces none of it.
    const std::string docs = "C:\\Users\\Public\\Documents\\Embarcadero\\Studio\\15.0\\";
    auto& reg = world.fake.Registry();
    auto& files = world.fake.Files();
    reg.SetString(RootKey::CurrentUser, std::string(kXe7Key) + "\\Library\\Win64", "Package DPL Output",
                  "$(BDSCOMMONDIR)\\Bpl\\Win64");
    reg.SetString(RootKey::CurrentUser, std::string(kXe7Key) + "\\Library\\Win64", "Package DCP Output",
                  "$(BDSCOMMONDIR)\\Dcp\\Win64");
    files.AddFolder(docs + "Bpl\\Win64");
    files.AddFolder(docs + "Dcp\\Win64");
    files.AddFile("C:\\IDE\\bin64\\bds.exe", "MZ");
    // The names match the Win32 binaries one folder up and only the contents differ, so a mix-up
    // of the two platforms shows as "bpl" where "bpl64" is expected.
    files.AddFile("C:\\Dist\\Package\\Win64\\OrvikD.bpl", "bpl64");
    files.AddFile("C:\\Dist\\Package\\Win64\\OrvikD.dcp", "dcp64");
}

}  // namespace orvik::formtest
