// A seeded in-memory Windows for the installation steps: one IDE of a chosen
// kind (registry keys, root folder, OpenHelp files), the program's settings
// store with its install log, a configuration, and the session the steps take.
#pragma once

#include <algorithm>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "common/SetupState.h"
#include "common/StringList.h"
#include "ide/LibraryInstall.h"
#include "settings/EasyRegistry.h"
#include "steps/InstallLog.h"
#include "steps/RunObjects.h"
#include "steps/SetupSession.h"
#include "support/FakePlatform.h"
#include "unit/SeededIde.h"

namespace orvik::steptest {

using platform::RootKey;
using Strings = std::vector<std::string>;

using seeded::FactsOf;
using seeded::Ide;
using seeded::IdeFacts;

// A dump's lines, sorted.
inline Strings SortedLines(const std::string& text) {
    // getline yields no extra empty line for a final newline, and repeated lines are all kept, so
    // two sorted dumps are equal exactly when they hold the same lines the same number of times,
    // whatever their order.
    Strings lines;
    std::istringstream stream(text);
    for (std::string line; std::getline(stream, line);) lines.push_back(line);
    std::sort(lines.begin(), lines.end());
    return lines;
}

// Relative to HKEY_LOCAL_MACHINE, unlike the keys that Key() builds.
inline constexpr char kMachinePathKey[] = "SYSTEM\\CurrentControlSet\\Control\\Session Manager\\Environment";

// The message hook captures this, so a world has to stay at the address where it was built; create
// it in place and pass it by reference.
class StepsWorld {
public:
    // Seed() needs only facts, kind and fake, so it can run before objects exists, and RunObjects
    // is then built over a registry and files that are already filled.
    explicit StepsWorld(Ide ide = Ide::DelphiXE7) : facts(FactsOf(ide)), kind(ide) {
        Seed();
        objects = std::make_unique<RunObjects>(
            fake.Platform(), state,
            IdeSelection{facts.firstWord, facts.versionCode, facts.language, facts.versionGiven}, config);
        // The four raw pointers point into what objects owns; replacing or resetting objects
        // leaves them dangling until they are taken again.
        install = objects->Install.get();
        registry = &objects->ComponentRegistry;
        log = objects->Log.get();
        session = &objects->Session;
        // SetSections keeps exactly these three lines, so adding or dropping one here means
        // changing its count of 3 as well.
        config.Add("[SETUP]");
        config.Add(std::string("Language=") + facts.language);
        config.Add("Component=Orvik Library");
        session->SetupDir = "D:\\Dist\\";
        session->InstallName = std::string("Orvik Library for ") + facts.language;
        state.MessageHook = [this](const std::string& text) { paragraphs.push_back(text); };
    }

    // Keys below the IDE's base key in HKEY_CURRENT_USER.
    std::string Key(const std::string& sub) const { return std::string(facts.regKey) + sub; }
    std::string Text(const std::string& sub, const std::string& name) const {
        return fake.Registry().GetString(RootKey::CurrentUser, Key(sub), name);
    }
    void SetText(const std::string& sub, const std::string& name, const std::string& text) {
        fake.Registry().SetString(RootKey::CurrentUser, Key(sub), name, text);
    }
    // The IDE's keys below Sub as texts: the IDE model writes REG_SZ without a
    // terminating zero, the seeding with one, so that difference is left out.
    std::string IdeDump(const std::string& sub = "") const {
        std::string dump = fake.Registry().Export(RootKey::CurrentUser, Key(sub));
        // The dump spells a terminator as \0 before the closing quote, so X\0" becomes X". Only
        // the two characters before the quote go, and the search resumes at the same offset
        // because the rest has moved left. At most one terminator is taken from each text.
        for (size_t at = dump.find("\\0\""); at != std::string::npos; at = dump.find("\\0\"", at)) dump.erase(at, 2);
        return dump;
    }
    // Language and version are joined without a separator and read from install on each call, so
    // the key follows the selected IDE.
    std::string LogKey() const {
        return "software\\Marrowind\\Orvik\\Install\\" + install->LanguageName + install->VersionName + "\\Log";
    }
    // The parent of LogKey(), built from the same parts; change both together.
    std::string ChoicesKey() const {
        return "software\\Marrowind\\Orvik\\Install\\" + install->LanguageName + install->VersionName;
    }
    // Comparing with an empty text does not show that a record exists; tests that depend on an
    // empty record being present ask HasValue too.
    std::string LogText(const std::string& name) const {
        return fake.Registry().GetString(RootKey::CurrentUser, LogKey(), name);
    }
    Strings LogNames() const { return fake.Registry().ValueNames(RootKey::CurrentUser, LogKey()); }
    std::string HelpDir() const {
        return std::string(facts.rootDir) + (std::string(facts.rootDir).back() == '\\' ? "" : "\\") + "Help\\";
    }

    // Replaces the configuration's lines after its first three.
    void SetSections(const Strings& lines) {
        while (config.Count() > 3) config.Delete(3);
        // Earlier sections are gone by now, so a second call replaces the first one's lines
        // instead of adding to them.
        for (const std::string& line : lines) config.Add(line);
    }

    IdeFacts facts;
    Ide kind;
    // Declared before objects, as are state and config, so these outlive the RunObjects built from
    // them.
    testing::FakePlatform fake;
    SetupState state;
    StringList config;
    // Built the way the program builds them; the names below are views of them.
    std::unique_ptr<RunObjects> objects;
    // Null only until the constructor has built objects.
    TComponentInstall* install = nullptr;
    TRegistry* registry = nullptr;
    InstallLog* log = nullptr;
    SetupSession* session = nullptr;
    // Message texts in the order the hook received them.
    Strings paragraphs;

private:
    void Seed() {
        testing::FakeRegistryStore& reg = fake.Registry();
        // The root folder goes to HKEY_LOCAL_MACHINE, so IdeDump, which exports HKEY_CURRENT_USER,
        // does not show it.
        reg.SetString(RootKey::LocalMachine, facts.regKey, "RootDir", facts.rootDir);
        auto set = [&](const std::string& sub, const std::string& name, const std::string& text) {
            reg.SetString(RootKey::CurrentUser, std::string(facts.regKey) + sub, name, text);
        };
        set("\\Known Packages", "$(BDS)\\bin\\dclstd.bpl", "Standard Components");
        // The IDE's installer puts its bin folder on the machine's PATH.
        std::string root = facts.rootDir;
        // Without this, a root ending in a backslash would put a doubled one before bin on the
        // PATH.
        if (root.back() == '\\') root.pop_back();
        reg.SetString(RootKey::LocalMachine, kMachinePathKey, "Path", "%SystemRoot%\\system32;" + root + "\\bin");
        set("\\Palette", "Standard", "TMainMenu;TPopupMenu;");
        set("\\Palette", "Data Controls", "TDBGrid;TDBNavigator;");
        set("\\Palette", "Win32", "TTabControl;");
        // The kinds differ in where their lists live: the XE7 and 12 kinds have one per platform,
        // while Delphi 7 and C++Builder 1 have a single Search Path and no Win64 list.
        switch (kind) {
            case Ide::DelphiXE7:
                set("\\Library\\Win32", "Search Path", "$(BDSLIB)\\$(Platform)\\release;$(BDSUSERDIR)\\Imports");
                set("\\Library\\Win64", "Search Path", "$(BDSLIB)\\$(Platform)\\release");
                set("\\Library", "Browsing Path", "$(BDS)\\source\\rtl\\common");
                break;
            case Ide::CppBuilderXE7:
            case Ide::CppBuilder12:
                // From 10.3 Rio on the Win32 list is the Clang compiler's.
                set("\\C++\\Paths\\Win32", kind == Ide::CppBuilder12 ? "LibraryPath_Clang32" : "LibraryPath",
                    "$(BDSLIB)\\$(PLATFORM)\\release");
                set("\\C++\\Paths\\Win64", "LibraryPath", "$(BDSLIB)\\$(PLATFORM)\\release");
                set("\\C++\\Paths\\Win64", "IncludePath", "$(BDSINCLUDE)\\windows\\rtl");
                set("\\Library", "Browsing Path", "$(BDS)\\source\\rtl\\common");
                break;
            case Ide::Delphi7:
                set("\\Library", "Search Path", "$(DELPHI)\\Lib;$(DELPHI)\\Bin");
                set("\\Library", "Browsing Path", "$(DELPHI)\\Source\\Vcl");
                // Each help file starts with an entry for another help file, giving the steps
                // foreign content to work around. The folder is written out here and must agree
                // with HelpDir() for this kind.
                fake.Files().AddFile("C:\\D7\\Help\\d7.ohl", ";Third-Party Help\r\n:Link other.hlp\r\n");
                fake.Files().AddFile("C:\\D7\\Help\\d7.ohi", ";Third-Party Help\r\n:Index Other=other.hlp\r\n");
                break;
            case Ide::CppBuilder1:
                set("\\Library", "Search Path", "$(BCB)\\Lib");
                // Here the link line sits in a .cfg and the index line in a .cnt, with the
                // keywords in capitals, unlike the Delphi 7 pair.
                fake.Files().AddFile("C:\\CB1\\Help\\bcbhelp.cfg", ":LINK bcb.hlp\r\n");
                fake.Files().AddFile("C:\\CB1\\Help\\bcb.cnt", ":INDEX C++Builder=bcb.hlp\r\n");
                break;
        }
    }
};

}  // namespace orvik::steptest
