// The IDE's paths, palette and OpenHelp files against the real system: a
// RAD Studio EnvOptions.proj in the prefix's application data folder, a real
// palette key reordered, and OpenHelp files of Delphi 5, Delphi 7 and
// C++Builder 1 edited through the Win32 platform.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "common/SetupState.h"
#include "common/Text.h"
#include "ide/LibraryInstall.h"
#include "platform/win32/Win32Platform.h"
#include "unit/RadStudioEnvOptions.h"
#include "win/Sandbox.h"

namespace orvik {
namespace {

namespace pw = platform::win32;
using testing::Rad2009File;
using testing::RadStudioFile;

using wintest::SeedString;

void SeedRaw(HKEY root, const std::string& path, const std::string& name, DWORD type, const std::string& data) {
    pw::UniqueHKey key;
    ASSERT_EQ(::RegCreateKeyExA(root, path.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS | KEY_WOW64_32KEY, nullptr,
                                key.Receive(), nullptr),
              ERROR_SUCCESS);
    ASSERT_EQ(::RegSetValueExA(key.Get(), name.c_str(), 0, type, reinterpret_cast<const BYTE*>(data.data()),
                               static_cast<DWORD>(data.size())),
              ERROR_SUCCESS);
}

struct RawValue {
    std::string name;
    DWORD type = 0;
    std::string data;
    bool operator==(const RawValue& other) const {
        return name == other.name && type == other.type && data == other.data;
    }
};

// Every value of an open key in enumeration order, through the plain Win32 calls.
std::vector<RawValue> Enumerate(HKEY key) {
    std::vector<RawValue> values;
    for (DWORD index = 0;; ++index) {
        char name[16384];
        DWORD nameLength = sizeof name;
        DWORD type = 0;
        DWORD size = 0;
        if (::RegEnumValueA(key, index, name, &nameLength, nullptr, &type, nullptr, &size) != ERROR_SUCCESS) break;
        std::string data(size, '\0');
        nameLength = sizeof name;
        if (::RegEnumValueA(key, index, name, &nameLength, nullptr, &type, reinterpret_cast<BYTE*>(data.data()),
                            &size) != ERROR_SUCCESS)
            break;
        data.resize(size);
        values.push_back({std::string(name, nameLength), type, data});
    }
    return values;
}

std::string ReadBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return "<missing>";
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

bool FileExists(const std::string& path) { return ::GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

// A file below the real APPDATA for the length of a test.
using AppDataFile = wintest::ScopedFile;

class IdePathsWine : public ::testing::Test {
protected:
    void SetUp() override {
        appData_ = platform_.Get().shell.GetEnv("APPDATA");
        ASSERT_FALSE(appData_.empty());
        sandbox_ = std::make_unique<wintest::RegistrySandbox>();
        ASSERT_TRUE(sandbox_->Ready());
    }
    void TearDown() override { sandbox_.reset(); }

    pw::Win32Platform platform_;
    SetupState state_;
    std::string appData_;
    std::unique_ptr<wintest::RegistrySandbox> sandbox_;
};

// The path registration's install and the removal after it, twice over, on a
// RAD Studio file in APPDATA: only the Win32 and Win64 groups change (not the
// Win64x one, not the other platforms), a second install writes nothing, and
// the removal gives back the file byte for byte, byte-order mark included.
TEST_F(IdePathsWine, EnvOptionsInTheApplicationDataFolder) {
    struct Case {
        const char* what;
        const char* language;
        int version;
        const char* text;
        std::string win32Key;
        std::string win32Name;
        std::string win64Key;
        std::string win64Name;
        std::string own32;
        std::string own64;
        std::string win32Mark;  // placeholders of the edited elements
        std::string win64Mark;
    };
    const std::vector<Case> cases = {
        {"Delphi XE7", "Delphi", 15, "Delphi XE7", "\\Library\\Win32", "Search Path", "\\Library\\Win64", "Search Path",
         "$(BDSLIB)\\$(Platform)\\release;$(BDSUSERDIR)\\Imports", "$(BDSLIB)\\$(Platform)\\release", "D:Win32",
         "D:Win64"},
        {"C++Builder 10.3", "C++Builder", 20, "C++Builder 10.3", "\\C++\\Paths\\Win32", "LibraryPath_Clang32",
         "\\C++\\Paths\\Win64", "LibraryPath", "$(BDSLIB)\\$(Platform)\\release", "$(BDSLIB)\\$(Platform)\\release",
         "C:Win32", "C:Win64"},
    };
    const std::string lib = "C:\\Orvik\\Lib";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const TComponentInstall ide(platform_.Get(), state_, c.language, c.version, c.text, true);
        const std::string user = "Software\\Embarcadero\\BDS\\" + ide.VersionKey;
        SeedString(HKEY_CURRENT_USER, user + c.win32Key, c.win32Name, c.own32);
        SeedString(HKEY_CURRENT_USER, user + c.win64Key, c.win64Name, c.own64);
        const std::string file = AddBackslash(appData_) + "Embarcadero\\BDS\\" + ide.VersionKey + "\\EnvOptions.proj";
        AppDataFile guard(file);
        const std::string original = "\xEF\xBB\xBF" + RadStudioFile({});
        ASSERT_TRUE(wintest::WriteBytes(file, original));
        const std::string installed =
            "\xEF\xBB\xBF" + RadStudioFile({{c.win32Mark, ";" + lib}, {c.win64Mark, ";" + lib + "\\Win64"}});

        for (int cycle = 1; cycle <= 2; ++cycle) {
            const std::string with32 = ide.GetLibraryPath() + ";" + lib;
            const std::string with64 = ide.GetLibraryPath64() + ";" + lib + "\\Win64";
            ide.SetLibraryPath(platform_.Get(), with32, with64);
            EXPECT_EQ(ReadBytes(file), installed) << "cycle " << cycle;
            EXPECT_EQ(ide.GetLibraryPath(), with32);
            EXPECT_EQ(ide.GetLibraryPath64(), with64);
            EXPECT_FALSE(FileExists(file + ".orvik-new"));

            // The same lists again: the file is not rewritten (a read-only file proves it).
            ASSERT_TRUE(::SetFileAttributesA(file.c_str(), FILE_ATTRIBUTE_READONLY));
            ide.SetLibraryPath(platform_.Get(), with32, with64);
            EXPECT_EQ(ReadBytes(file), installed);
            ASSERT_TRUE(::SetFileAttributesA(file.c_str(), FILE_ATTRIBUTE_NORMAL));

            ide.SetLibraryPath(platform_.Get(), c.own32, c.own64);
            EXPECT_EQ(ReadBytes(file), original) << "cycle " << cycle;
            EXPECT_EQ(ide.GetLibraryPath(), c.own32);
        }
    }
}

// A folder outside ASCII, handed over in UTF-8 as the IDE model carries the
// IDE's paths: the registry keeps it as its characters (the 8-bit view shows
// it in the system code page, Windows-1252 in the test prefix), EnvOptions.proj
// gets it in UTF-8, and the removal finds it there again.
TEST_F(IdePathsWine, EnvOptionsGetsFoldersOutsideAsciiInUtf8) {
    const TComponentInstall ide(platform_.Get(), state_, "Delphi", 15, "Delphi XE7", true);
    const std::string user = "Software\\Embarcadero\\BDS\\" + ide.VersionKey;
    const std::string own = "$(BDSLIB)\\$(Platform)\\release";
    SeedString(HKEY_CURRENT_USER, user + "\\Library\\Win32", "Search Path", own);
    SeedString(HKEY_CURRENT_USER, user + "\\Library\\Win64", "Search Path", own);
    const std::string file = AddBackslash(appData_) + "Embarcadero\\BDS\\" + ide.VersionKey + "\\EnvOptions.proj";
    AppDataFile guard(file);
    const std::string original = "\xEF\xBB\xBF" + RadStudioFile({});
    ASSERT_TRUE(wintest::WriteBytes(file, original));

    const std::string utf8 = "C:\\Jos\xC3\xA9\\Orvik";
    ide.SetLibraryPath(platform_.Get(), own + ";" + utf8, own);
    EXPECT_EQ(ide.GetLibraryPath(), own + ";" + utf8);
    EXPECT_EQ(ide.ReadString(platform::RootKey::CurrentUser, "\\Library\\Win32", "Search Path"),
              own + ";C:\\Jos\xE9\\Orvik");
    EXPECT_EQ(ReadBytes(file), "\xEF\xBB\xBF" + RadStudioFile({{"D:Win32", ";" + utf8}}));
    ide.SetLibraryPath(platform_.Get(), own, own);
    EXPECT_EQ(ReadBytes(file), original);
}

// Delphi 7 has no EnvOptions.proj: the one of Delphi 2010 (CodeGear\BDS\7.0)
// is another IDE's and stays as it is; Delphi 2010 itself edits it.
TEST_F(IdePathsWine, EnvOptionsOfAnotherIdeIsLeftAlone) {
    const std::string file = AddBackslash(appData_) + "CodeGear\\BDS\\7.0\\EnvOptions.proj";
    AppDataFile guard(file);
    ASSERT_TRUE(wintest::WriteBytes(file, Rad2009File({})));
    SeedString(HKEY_CURRENT_USER, "Software\\Borland\\Delphi\\7.0\\Library", "Search Path", "$(DELPHI)\\Lib");
    SeedString(HKEY_CURRENT_USER, "Software\\CodeGear\\BDS\\7.0\\Library", "Search Path", "$(BDS)\\lib");

    const TComponentInstall delphi7(platform_.Get(), state_, "Delphi", 7, "", false);
    delphi7.SetLibraryPath(platform_.Get(), "$(DELPHI)\\Lib;C:\\Orvik\\Lib", "C:\\Orvik\\Lib\\Win64");
    EXPECT_EQ(delphi7.GetLibraryPath(), "$(DELPHI)\\Lib;C:\\Orvik\\Lib");
    EXPECT_EQ(ReadBytes(file), Rad2009File({}));

    const TComponentInstall delphi2010(platform_.Get(), state_, "Delphi", 2010, "", false);
    delphi2010.SetLibraryPath(platform_.Get(), "$(BDS)\\lib;C:\\Orvik\\Lib", "");
    EXPECT_EQ(ReadBytes(file), Rad2009File({{"W32", ";C:\\Orvik\\Lib"}}));
}

// The palette key is reordered value by value, never deleted: a handle opened
// before still works afterwards, and every value keeps its type and bytes.
// Windows lists values in creation order, so there the page ends up after
// "Data Controls"; Wine lists them sorted by name whatever their creation
// order, so under Wine the listing stays sorted and the test checks that the
// move lost nothing.
// The real registry's wide view (the one the palette is moved through), with
// every change it is asked for written down.
class WriteRecordingRegistry final : public platform::RegistryW {
public:
    explicit WriteRecordingRegistry(platform::RegistryW& real) : real_(real) {}
    std::vector<std::string> writes;  // "set <name>", "delete <name>", "delete key <path>", "create <path>"

    long OpenKey(platform::RootKey root, const std::wstring& path, platform::KeyAccess access,
                 platform::RegKey& out) override {
        return real_.OpenKey(root, path, access, out);
    }
    long OpenSubKey(platform::RegKeyHandle& parent, const std::wstring& path, platform::KeyAccess access,
                    platform::RegKey& out) override {
        return real_.OpenSubKey(parent, path, access, out);
    }
    long CreateKey(platform::RootKey root, const std::wstring& path, platform::RegKey& out) override {
        writes.push_back("create " + Utf16ToUtf8(path));
        return real_.CreateKey(root, path, out);
    }
    long CreateSubKey(platform::RegKeyHandle& parent, const std::wstring& path, platform::RegKey& out) override {
        writes.push_back("create " + Utf16ToUtf8(path));
        return real_.CreateSubKey(parent, path, out);
    }
    long QueryValue(platform::RegKeyHandle& key, const std::wstring& name, platform::RegValue& out) override {
        return real_.QueryValue(key, name, out);
    }
    long EnumValue(platform::RegKeyHandle& key, std::uint32_t index, platform::RegNamedValue<wchar_t>& out) override {
        return real_.EnumValue(key, index, out);
    }
    long EnumKey(platform::RegKeyHandle& key, std::uint32_t index, std::wstring& out) override {
        return real_.EnumKey(key, index, out);
    }
    long SetValue(platform::RegKeyHandle& key, const std::wstring& name, std::uint32_t type,
                  const std::string& data) override {
        writes.push_back("set " + Utf16ToUtf8(name));
        return real_.SetValue(key, name, type, data);
    }
    long DeleteValue(platform::RegKeyHandle& key, const std::wstring& name) override {
        writes.push_back("delete " + Utf16ToUtf8(name));
        return real_.DeleteValue(key, name);
    }
    long DeleteKey(platform::RootKey root, const std::wstring& path) override {
        writes.push_back("delete key " + Utf16ToUtf8(path));
        return real_.DeleteKey(root, path);
    }
    long DeleteSubKey(platform::RegKeyHandle& parent, const std::wstring& name) override {
        writes.push_back("delete key " + Utf16ToUtf8(name));
        return real_.DeleteSubKey(parent, name);
    }

private:
    platform::RegistryW& real_;
};

TEST_F(IdePathsWine, PaletteKeyReorderedInPlace) {
    const std::string palette = "Software\\Embarcadero\\BDS\\15.0\\Palette";
    std::string longList;
    for (int i = 0; longList.size() < 9000; ++i) longList += "Quarry.TQuarryComponent" + std::to_string(i) + ";";
    SeedString(HKEY_CURRENT_USER, palette, "Standard", "StdCtrls.TButton;StdCtrls.TLabel;");
    SeedString(HKEY_CURRENT_USER, palette, "Additional", "Buttons.TBitBtn;");
    SeedString(HKEY_CURRENT_USER, palette, "Data Controls", "DBGrids.TDBGrid;");
    SeedRaw(HKEY_CURRENT_USER, palette, "Win32", REG_BINARY, std::string("\x01\x00\xFF\x7F", 4));
    SeedRaw(HKEY_CURRENT_USER, palette, "Zeta", REG_DWORD, std::string("\x2A\x00\x00\x00", 4));
    SeedRaw(HKEY_CURRENT_USER, palette, "Quarry", REG_SZ, longList);  // no terminating zero, longer than 4 KB

    pw::UniqueHKey before;
    ASSERT_EQ(::RegOpenKeyExA(HKEY_CURRENT_USER, palette.c_str(), 0, KEY_READ | KEY_WOW64_32KEY, before.Receive()),
              ERROR_SUCCESS);
    const std::vector<RawValue> seeded = Enumerate(before.Get());
    ASSERT_EQ(seeded.size(), 6u);

    platform::Platform& real = platform_.Get();
    WriteRecordingRegistry recording(real.registryW);
    platform::Platform recorded{real.registryA, recording, real.files, real.shell, real.ui};
    const TComponentInstall ide(recorded, state_, "Delphi", 15, "Delphi XE7", true);
    // A page whose name sorts before the anchor, so that Wine's sorted listing
    // also has values to move.
    ide.PlacePalettePage("Additional");

    // The values that move are saved first, in order, in a key of their own
    // with a mark that the list is whole; then each is deleted and set again
    // right after (so it goes to the end of Windows' creation order); then the
    // saved key goes. The palette key itself is never deleted or made anew.
    const std::vector<std::string>& writes = recording.writes;
    const auto endsWith = [](const std::string& text, const std::string& tail) {
        return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
    };
    ASSERT_GE(writes.size(), 6u) << "nothing moved";
    EXPECT_EQ(writes.front().rfind("create ", 0), 0u);
    EXPECT_TRUE(endsWith(writes.front(), "\\Palette\\Orvik page move")) << writes.front();
    std::vector<std::string> saved;
    size_t at = 1;
    for (; at < writes.size() && writes[at].rfind("set 0", 0) == 0; ++at) saved.push_back(writes[at].substr(9));
    ASSERT_FALSE(saved.empty());
    ASSERT_LT(at, writes.size());
    EXPECT_EQ(writes[at++], "set complete");
    for (const std::string& name : saved) {
        ASSERT_LT(at + 1, writes.size());
        EXPECT_EQ(writes[at++], "delete " + name);
        EXPECT_EQ(writes[at++], "set " + name);
    }
    ASSERT_EQ(at + 1, writes.size());
    EXPECT_EQ(writes[at].rfind("delete key ", 0), 0u);
    EXPECT_TRUE(endsWith(writes[at], "\\Palette\\Orvik page move")) << writes[at];

    // The old handle still sees the key: it was not deleted and created anew.
    const std::vector<RawValue> after = Enumerate(before.Get());
    ASSERT_EQ(after.size(), seeded.size());
    for (const RawValue& value : seeded) {
        bool found = false;
        for (const RawValue& now : after) found = found || now == value;
        EXPECT_TRUE(found) << value.name << " kept its type and bytes";
    }
    std::vector<std::string> order;
    for (const RawValue& value : after) order.push_back(value.name);
    if (wintest::RunningUnderWine()) {
        EXPECT_EQ(order,
                  (std::vector<std::string>{"Additional", "Data Controls", "Quarry", "Standard", "Win32", "Zeta"}))
            << "Wine lists values sorted by name";
    } else {
        EXPECT_EQ(order,
                  (std::vector<std::string>{"Standard", "Data Controls", "Additional", "Win32", "Zeta", "Quarry"}))
            << "Windows lists values in creation order";
    }
}

// Help registration in the OpenHelp files of three IDEs before BDS.
TEST_F(IdePathsWine, OpenHelpFilesOfDelphi5Delphi7AndCppBuilder1) {
    wintest::ScratchFolder scratch("orvik-help");
    struct Case {
        const char* what;
        const char* language;
        int version;
        const char* regKey;
        std::vector<std::pair<std::string, std::string>> before;  // Help\ file, content
        std::vector<std::pair<std::string, std::string>> after;
        std::vector<std::string> caches;
    };
    const std::vector<Case> cases = {
        {"Delphi 5",
         "Delphi",
         5,
         "SOFTWARE\\Borland\\Delphi\\5.0",
         {{"Delphi5.ohi", ":Index Delphi 5 Help=del5.hlp\r\n\r\n;Third-Party Help\r\n"},
          {"Delphi5.ohl", ":Link del5.hlp\r\n"}},
         {{"Delphi5.ohi", ":Index Delphi 5 Help=del5.hlp\r\n\r\n;Third-Party Help\r\n:Index Orvik=orvik.hlp\r\n"},
          {"Delphi5.ohl", ":Link del5.hlp\r\n:LINK orvik.hlp\r\n\r\n"}},
         {"Delphi5.gid", "Delphi5vcl.gid"}},
        {"Delphi 7",
         "Delphi",
         7,
         "SOFTWARE\\Borland\\Delphi\\7.0",
         {{"d7.ohi", ":Index Delphi Help=d7.hlp\n;Third-Party Help\n:Index Acme=acme.hlp\n"},
          {"d7.ohl", ":Link d7.hlp\n;Third-Party Help\n:Link acme.hlp\n"}},
         {{"d7.ohi", ":Index Delphi Help=d7.hlp\n;Third-Party Help\n:Index Orvik=orvik.hlp\n:Index Acme=acme.hlp\n"},
          {"d7.ohl", ":Link d7.hlp\n;Third-Party Help\n:Link orvik.hlp\n:Link acme.hlp\n"}},
         {"d7.gid", "d7vcl.gid"}},
        {"C++Builder 1",
         "C++Builder",
         1,
         "SOFTWARE\\Borland\\C++Builder\\1.0",
         {{"bcbhelp.cfg", ":LINK bcb.hlp\r\n\r\n"},
          {"bcb.cnt", ":Base bcb.hlp\r\n:Index C++Builder=bcb.hlp\r\n1 Contents\r\n"}},
         {{"bcbhelp.cfg", ":LINK bcb.hlp\r\n:LINK orvik.hlp\r\n\r\n"},
          {"bcb.cnt", ":Base bcb.hlp\r\n:Index C++Builder=bcb.hlp\r\n:INDEX Orvik=orvik.hlp\r\n1 Contents\r\n\r\n"}},
         {"bcb1.gid"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string root = scratch.Path() + "\\" + std::to_string(c.version) + c.language;
        const std::string help = root + "\\Help\\";
        ASSERT_TRUE(::CreateDirectoryA(root.c_str(), nullptr));
        ASSERT_TRUE(::CreateDirectoryA(help.c_str(), nullptr));
        SeedString(HKEY_LOCAL_MACHINE, c.regKey, "RootDir", root);
        for (const auto& [name, content] : c.before) ASSERT_TRUE(wintest::WriteBytes(help + name, content));
        for (const std::string& cache : c.caches) {
            ASSERT_TRUE(wintest::WriteBytes(help + cache, "cache"));
            ::SetFileAttributesA((help + cache).c_str(), FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN);
        }

        const TComponentInstall ide(platform_.Get(), state_, c.language, c.version, "", false);
        ASSERT_EQ(ide.RootDir, root);
        EXPECT_TRUE(ide.RegisterHelp(platform_.Get(), "orvik.hlp", "Orvik"));
        for (const auto& [name, content] : c.after) EXPECT_EQ(ReadBytes(help + name), content) << name;
        for (const std::string& cache : c.caches) EXPECT_FALSE(FileExists(help + cache)) << cache;

        // Once more: every entry is found, nothing changes.
        EXPECT_TRUE(ide.RegisterHelp(platform_.Get(), "orvik.hlp", "Orvik"));
        for (const auto& [name, content] : c.after) EXPECT_EQ(ReadBytes(help + name), content) << name;

        // A file that cannot be replaced stays whole and the result says so.
        const std::string link = help + c.before.front().first;
        ASSERT_TRUE(wintest::WriteBytes(link, c.before.front().second));
        ASSERT_TRUE(wintest::WriteBytes(help + c.before.back().first, c.before.back().second));
        ::SetFileAttributesA(link.c_str(), FILE_ATTRIBUTE_READONLY);
        ide.RegisterHelp(platform_.Get(), "orvik.hlp", "Orvik");
        EXPECT_EQ(ReadBytes(link), c.before.front().second);
        EXPECT_FALSE(FileExists(link + ".orvik-new"));
        ::SetFileAttributesA(link.c_str(), FILE_ATTRIBUTE_NORMAL);
    }
}

}  // namespace
}  // namespace orvik
