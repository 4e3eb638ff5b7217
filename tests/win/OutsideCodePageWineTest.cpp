// Folder and page names outside the system code page (Windows-1252 in the test
// prefix) on the real registry: a Delphi XE7 whose library and browsing paths,
// Known Packages, palette and EnvOptions.proj hold Cyrillic names gets the
// library installed into folders with letters beyond ASCII and removed again,
// and every one of the user's entries is as it was.
#include "platform/win32/Win32Api.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <optional>
#include <string>

#include "common/Text.h"
#include "ide/LibraryInstall.h"
#include "platform/win32/Win32Text.h"
#include "steps/PathRegistration.h"
#include "steps/Registration.h"
#include "steps/Removal.h"
#include "unit/RadStudioEnvOptions.h"
#include "win/Sandbox.h"
#include "win/StepsSession.h"

namespace orvik {
namespace {

namespace pw = platform::win32;

const std::wstring kIdeKey = L"Software\\Embarcadero\\BDS\\15.0";
// The user's own folder, C:\Proekty in Cyrillic letters.
const std::wstring kProjects = L"C:\\\u041F\u0440\u043E\u0435\u043A\u0442\u044B";
const std::wstring kPage = L"\u041A\u043E\u043C\u043F\u043E\u043D\u0435\u043D\u0442\u044B";

// A REG_SZ value as the IDE writes it (UTF-16, terminating zero), in the 32-bit view.
void SeedWide(const std::wstring& path, const std::wstring& name, const std::wstring& text) {
    pw::UniqueHKey key;
    ASSERT_EQ(::RegCreateKeyExW(HKEY_CURRENT_USER, path.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS | KEY_WOW64_32KEY,
                                nullptr, key.Receive(), nullptr),
              ERROR_SUCCESS);
    ASSERT_EQ(::RegSetValueExW(key.Get(), name.c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                               static_cast<DWORD>((text.size() + 1) * sizeof(wchar_t))),
              ERROR_SUCCESS);
}

// A value's text through RegQueryValueExW, up to its first zero; nothing when missing.
std::optional<std::wstring> QueryWide(const std::wstring& path, const std::wstring& name) {
    pw::UniqueHKey key;
    if (::RegOpenKeyExW(HKEY_CURRENT_USER, path.c_str(), 0, KEY_READ | KEY_WOW64_32KEY, key.Receive()) != ERROR_SUCCESS)
        return std::nullopt;
    DWORD type = 0;
    DWORD size = 0;
    if (::RegQueryValueExW(key.Get(), name.c_str(), nullptr, &type, nullptr, &size) != ERROR_SUCCESS)
        return std::nullopt;
    std::wstring text(size / sizeof(wchar_t) + 1, L'\0');
    if (::RegQueryValueExW(key.Get(), name.c_str(), nullptr, &type, reinterpret_cast<BYTE*>(text.data()), &size) !=
        ERROR_SUCCESS)
        return std::nullopt;
    return text.substr(0, text.find(L'\0'));
}

std::string ReadBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return "<missing>";
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

class OutsideCodePageWine : public ::testing::Test, protected wintest::StepsSession {
protected:
    OutsideCodePageWine() : scratch("OrvikWide") {}
    wintest::ScratchFolder scratch;
};

TEST_F(OutsideCodePageWine, TheUsersEntriesSurviveAnInstallationAndItsRemoval) {
    ASSERT_TRUE(sandbox.Ready());
    ASSERT_EQ(::GetACP(), 1252u) << "the test's folders are Windows-1252 text";
    struct Value {
        std::wstring key;
        std::wstring name;
        std::wstring original;
        std::wstring installed;  // after the installation
    };
    // The installation's own folders: Windows-1252 text with an e grave.
    const std::string units = "C:\\Biblioth\xE8que\\Units";
    const std::string source = "C:\\Biblioth\xE8que\\Source";
    const std::wstring unitsText = L"C:\\Biblioth\u00E8que\\Units";
    const std::wstring sourceText = L"C:\\Biblioth\u00E8que\\Source";
    const std::wstring release = L"$(BDSLIB)\\$(Platform)\\release";
    const std::wstring win32 = release + L";" + kProjects + L"\\Lib";
    const std::wstring win64 = release + L";" + kProjects + L"\\Lib\\Win64";
    const std::wstring browsing = L"$(BDS)\\source\\rtl\\common;" + kProjects + L"\\Source";
    const std::wstring userPackage = kProjects + L"\\Bpl\\User.bpl";
    const std::wstring myClasses = L"\u041C\u043E\u0438.TMyButton;";
    const std::vector<Value> values = {
        {kIdeKey + L"\\Library\\Win32", L"Search Path", win32, win32 + L";" + unitsText},
        {kIdeKey + L"\\Library\\Win64", L"Search Path", win64, win64 + L";" + unitsText + L"\\Win64"},
        {kIdeKey + L"\\Library", L"Browsing Path", browsing, browsing + L";" + sourceText},
        {kIdeKey + L"\\Known Packages", userPackage, kPage, kPage},
        {kIdeKey + L"\\Palette", L"Standard", L"TMainMenu;", L"TMainMenu;"},
        {kIdeKey + L"\\Palette", L"Data Controls", L"TDBGrid;", L"TDBGrid;"},
        {kIdeKey + L"\\Palette", kPage, myClasses, myClasses},
    };
    for (const Value& value : values) SeedWide(value.key, value.name, value.original);

    // EnvOptions.proj holds the user's folders as well (the IDE keeps it in step
    // with the registry), in UTF-8.
    const std::string appData = platform.Get().shell.GetEnv("APPDATA");
    ASSERT_FALSE(appData.empty());
    const std::string file = AddBackslash(appData) + "Embarcadero\\BDS\\15.0\\EnvOptions.proj";
    wintest::ScopedFile guard(file);
    const std::string projectsLib = Utf16ToUtf8(kProjects) + "\\Lib";
    const std::string originalFile =
        "\xEF\xBB\xBF" +
        testing::RadStudioFile({{"D:Win32", ";" + projectsLib}, {"D:Win64", ";" + projectsLib + "\\Win64"}});
    ASSERT_TRUE(wintest::WriteBytes(file, originalFile));

    // A package in a folder with an e grave.
    const std::string bpl = scratch.Path() + "\\Biblioth\xE8que";
    ASSERT_TRUE(::CreateDirectoryA(bpl.c_str(), nullptr));
    ASSERT_TRUE(wintest::WriteBytes(bpl + "\\Orvik.bpl", "package"));
    config.Add("[SETUP]");
    config.Add("Language=Delphi XE7");
    config.Add("Component=Orvik Library");
    config.Add("[REGISTER]");
    config.Add("COMPONENT=TQuarryAlpha");
    config.Add("PACKAGE=Orvik.bpl Orvik Comp\xF6nents");
    OpenSession("Delphi", 15, "Delphi XE7", "Orvik Library for Delphi XE7", scratch.Path() + "\\Dist\\");
    session->DplOutputDir = bpl;
    session->PaletteText = "Quarry";

    AddSearchPath(*session, units);
    AddBrowsingPath(*session, source);
    RegisterListed(*session);

    for (const Value& value : values)
        EXPECT_EQ(QueryWide(value.key, value.name), value.installed) << Utf16ToUtf8(value.name);
    const std::wstring ourPackage = pw::AnsiToWide(bpl) + L"\\Orvik.bpl";
    EXPECT_EQ(QueryWide(kIdeKey + L"\\Known Packages", ourPackage), L"Orvik Comp\u00F6nents");
    EXPECT_EQ(QueryWide(kIdeKey + L"\\Palette", L"Quarry"), L"Quarry.TQuarryAlpha;");
    const std::string unitsUtf8 = Utf16ToUtf8(unitsText);
    EXPECT_EQ(
        ReadBytes(file),
        "\xEF\xBB\xBF" + testing::RadStudioFile({{"D:Win32", ";" + projectsLib + ";" + unitsUtf8},
                                                 {"D:Win64", ";" + projectsLib + "\\Win64;" + unitsUtf8 + "\\Win64"}}));

    RemoveInstalled(*session);
    for (const Value& value : values)
        EXPECT_EQ(QueryWide(value.key, value.name), value.original) << Utf16ToUtf8(value.name);
    EXPECT_EQ(QueryWide(kIdeKey + L"\\Known Packages", ourPackage), std::nullopt);
    EXPECT_EQ(ReadBytes(file), originalFile);
}

}  // namespace
}  // namespace orvik
