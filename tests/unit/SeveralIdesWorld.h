// A seeded in-memory Windows with a distribution for several IDE versions in
// C:\Dist (Setup.exe without a Setup.ini of its own): subfolders "11" (Delphi
// 11 Alexandria, BDS 22), "12" (Delphi 12 Athens, BDS 23) and "13" (Delphi 13
// Florence, BDS 37), the sources and the documentation once in the top folder,
// "13" with documentation of its own. The machine has 11 and 12 installed, not 13.
#pragma once

#include <string>
#include <vector>

#include "common/SetupState.h"
#include "support/FakePlatform.h"
#include "unit/SetupFormWorld.h"

namespace orvik::severaltest {

using platform::RootKey;

struct SeededIde {
    const char* subfolder;
    const char* language;
    const char* versionKey;  // BDS registry version
    const char* suffix;      // package suffix
    bool installed;
};

inline const SeededIde kIdes[] = {
    {"11", "Delphi 11 Alexandria", "22.0", "280", true},
    {"12", "Delphi 12 Athens", "23.0", "290", true},
    {"13", "Delphi 13 Florence", "37.0", "370", false},
};

inline std::string IdeKey(const SeededIde& ide) { return std::string("SOFTWARE\\Embarcadero\\BDS\\") + ide.versionKey; }
inline std::string RootOf(const SeededIde& ide) { return std::string("C:\\Studio\\") + ide.versionKey; }
inline std::string CommonOf(const SeededIde& ide) {
    return std::string("C:\\Users\\Public\\Documents\\Embarcadero\\Studio\\") + ide.versionKey;
}
// $(BDSPROJECTSDIR), one folder for every IDE since XE6.
inline const char* const kProjects = "C:\\Users\\me\\Documents\\Embarcadero\\Studio\\Projects";
inline std::string DemoOf(const SeededIde& ide) {
    return std::string(kProjects) + "\\Orvik Demos for " + ide.language + "\\GridDemo\\GridDemo.dpr";
}
inline std::string EntryKey(const SeededIde& ide) {
    return std::string("Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Orvik for ") + ide.language;
}

class SeveralIdesWorld {
public:
    SeveralIdesWorld() {
        auto& files = fake.Files();
        formtest::SeedWindowsKeys(fake.Registry());
        files.AddFolder(kProjects);  // made by the first start of any of the IDEs
        for (const SeededIde& ide : kIdes) {
            if (ide.installed) SeedIde(ide);
            const std::string part = std::string("C:\\Dist\\") + ide.subfolder;
            const std::string suffix = ide.suffix;
            files.AddFile(part + "\\Setup.ini", ConfigOf(ide));
            files.AddFile(part + "\\Package\\OrvikD" + suffix + ".bpl", "bpl " + suffix);
            files.AddFile(part + "\\Units\\Orvik.Grid.dcu", "dcu " + suffix);
        }
        files.AddFile("C:\\Dist\\Setup.txt", "read me");
        files.AddFile("C:\\Dist\\Source\\Orvik.Grid.pas", "unit Orvik.Grid;");
        files.AddFile("C:\\Dist\\Doc\\Orvik.pdf", "pdf");
        files.AddFile("C:\\Dist\\Demos\\GridDemo\\GridDemo.dpr", "program GridDemo;");
        files.AddFile("C:\\Dist\\13\\Doc\\Florence.pdf", "pdf 13");
    }

    static std::string ConfigOf(const SeededIde& ide) {
        const std::string version = std::string(ide.versionKey).substr(0, 2);
        return std::string("Language=") + ide.language + "\r\nLanguageVersion=" + version +
               "\r\nComponent=Orvik\r\nComponentVersion=4.0\r\nPrimaryDirectory=$(BDSCOMMONDIR)\\Orvik\r\n"
               "RegistrySection=Orvik\\Install\r\n[REGISTER]\r\nPACKAGE=OrvikD" +
               ide.suffix + ".bpl Orvik design\r\n";
    }

    void SeedIde(const SeededIde& ide) {
        auto& reg = fake.Registry();
        const std::string key = IdeKey(ide);
        reg.SetString(RootKey::LocalMachine, key, "RootDir", RootOf(ide) + "\\");
        reg.SetString(RootKey::CurrentUser, key + "\\Library\\Win32", "Search Path", "$(BDSLIB)\\$(Platform)\\release");
        reg.SetString(RootKey::CurrentUser, key + "\\Library\\Win32", "Package DPL Output", "$(BDSCOMMONDIR)\\Bpl");
        reg.SetString(RootKey::CurrentUser, key + "\\Library\\Win32", "Package DCP Output", "$(BDSCOMMONDIR)\\Dcp");
        reg.SetString(RootKey::CurrentUser, key + "\\Library", "Browsing Path", "$(BDS)\\source\\rtl");
        reg.SetString(RootKey::CurrentUser, key + "\\Known Packages", "$(BDS)\\bin\\dclstd.bpl", "Standard");
        reg.SetString(RootKey::CurrentUser, key + "\\Palette", "Standard", "TButton");
        fake.Files().AddFolder(RootOf(ide) + "\\bin");
        fake.Files().AddFile(CommonOf(ide) + "\\Bpl\\IdeOwn.bpl", "the IDE's own");
        fake.Files().AddFile(CommonOf(ide) + "\\Dcp\\IdeOwn.dcp", "the IDE's own");
    }

    // Everything an installation and its removal touch, except the program's own
    // settings key (the remembered choices stay there on purpose). A path list
    // written back loses the terminating zero the IDE stored (the setup writes
    // REG_SZ without one): the same text, so the dump leaves the zero out.
    std::string Machine() const {
        const auto& reg = fake.Registry();
        std::string dump = reg.Export(RootKey::LocalMachine, "SOFTWARE\\Embarcadero") +
                           reg.Export(RootKey::CurrentUser, "Software\\Embarcadero") +
                           reg.Export(RootKey::LocalMachine, "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall");
        for (size_t at = dump.find("\\0\"\n"); at != std::string::npos; at = dump.find("\\0\"\n", at))
            dump.erase(at, 2);
        return dump + fake.Files().Export();
    }

    // A fresh program start with these arguments; the run log's lines in log.
    SetupState NewState() {
        log.clear();
        SetupState state;
        state.Trace = [this](const std::string& kind, const std::string& text) { log.push_back(kind + ": " + text); };
        return state;
    }
    bool Logged(const std::string& line) const {
        for (const std::string& each : log)
            if (each == line) return true;
        return false;
    }
    std::string LogText() const {
        std::string text;
        for (const std::string& line : log) text += line + "\n";
        return text;
    }

    testing::FakePlatform fake;
    std::vector<std::string> log;
};

}  // namespace orvik::severaltest
