// The real Setup.exe under Wine and the real registry's value types: a Win64
// library path stored as REG_MULTI_SZ is left byte for byte as it is and the
// run's log says why; a browsing path stored as REG_EXPAND_SZ keeps its type
// through the installation and the removal; a browsing path the installation
// created is deleted by the removal, not left empty.
#include "platform/win32/Win32Api.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/win32/Handles.h"
#include "win/SetupFixture.h"

namespace orvik::wintest {
namespace {

namespace pw = platform::win32;

const std::string kLibraryKey = std::string(kIdeKey) + "\\Library";
const std::string kLibrary64Key = std::string(kIdeKey) + "\\Library\\Win64";

struct Raw {
    bool found = false;
    DWORD type = REG_NONE;
    std::wstring data;
};

Raw Query(const std::string& key, const wchar_t* name) {
    Raw raw;
    pw::UniqueHKey handle;
    if (::RegOpenKeyExA(HKEY_CURRENT_USER, key.c_str(), 0, KEY_READ, handle.Receive()) != ERROR_SUCCESS) return raw;
    DWORD size = 0;
    if (::RegQueryValueExW(handle.Get(), name, nullptr, &raw.type, nullptr, &size) != ERROR_SUCCESS) return raw;
    raw.data.assign(size / sizeof(wchar_t), L'\0');
    if (::RegQueryValueExW(handle.Get(), name, nullptr, &raw.type, reinterpret_cast<BYTE*>(raw.data.data()), &size) !=
        ERROR_SUCCESS)
        return raw;
    raw.found = true;
    return raw;
}

void Set(const std::string& key, const wchar_t* name, DWORD type, const std::wstring& data) {
    pw::UniqueHKey handle;
    ASSERT_EQ(::RegOpenKeyExA(HKEY_CURRENT_USER, key.c_str(), 0, KEY_SET_VALUE, handle.Receive()), ERROR_SUCCESS);
    ASSERT_EQ(::RegSetValueExW(handle.Get(), name, 0, type, reinterpret_cast<const BYTE*>(data.data()),
                               static_cast<DWORD>(data.size() * sizeof(wchar_t))),
              ERROR_SUCCESS);
}

// The text of a value up to its first zero.
std::wstring Text(const Raw& raw) { return raw.data.substr(0, raw.data.find(L'\0')); }

class IdePathValuesSetup : public SeededIdeFixture {};

TEST_F(IdePathValuesSetup, AMultiTextPathIsLeftAsItIsAndAnExpandableOneKeepsItsType) {
    RememberChoices(TargetOf(1), false);
    const std::wstring multi(L"C:\\First64\0C:\\Second64\0\0", 25);
    Set(kLibrary64Key, L"Search Path", REG_MULTI_SZ, multi);
    const std::wstring expandable = std::wstring(L"%ORVIKSRC%\\rtl") + L'\0';
    Set(kLibraryKey, L"Browsing Path", REG_EXPAND_SZ, expandable);

    const std::string log = scratch_.Path() + "\\install.log";
    ASSERT_EQ(Run("/SILENT /LOG=\"" + log + "\""), kFixtureInstallExitCode) << ReadText(log);
    const Raw win64 = Query(kLibrary64Key, L"Search Path");
    EXPECT_EQ(win64.type, static_cast<DWORD>(REG_MULTI_SZ));
    EXPECT_EQ(win64.data, multi) << "every byte as it was";
    const std::string text = ReadText(log);
    EXPECT_NE(text.find("is stored as REG_MULTI_SZ, not as text"), std::string::npos) << text;
    const Raw browsing = Query(kLibraryKey, L"Browsing Path");
    EXPECT_EQ(browsing.type, static_cast<DWORD>(REG_EXPAND_SZ));
    EXPECT_NE(Text(browsing).find(L"%ORVIKSRC%\\rtl;"), std::wstring::npos) << "the entry added behind the user's";

    ASSERT_EQ(Run("/REMOVE /SILENT"), 0);
    EXPECT_EQ(Query(kLibrary64Key, L"Search Path").data, multi);
    const Raw after = Query(kLibraryKey, L"Browsing Path");
    EXPECT_EQ(after.type, static_cast<DWORD>(REG_EXPAND_SZ));
    EXPECT_EQ(Text(after), L"%ORVIKSRC%\\rtl");
}

TEST_F(IdePathValuesSetup, ABrowsingPathTheInstallationCreatedIsDeletedByTheRemoval) {
    RememberChoices(TargetOf(1), false);
    {
        pw::UniqueHKey handle;
        ASSERT_EQ(::RegOpenKeyExA(HKEY_CURRENT_USER, kLibraryKey.c_str(), 0, KEY_SET_VALUE, handle.Receive()),
                  ERROR_SUCCESS);
        ASSERT_EQ(::RegDeleteValueA(handle.Get(), "Browsing Path"), ERROR_SUCCESS);
    }
    ASSERT_EQ(Run("/SILENT"), kFixtureInstallExitCode);
    ASSERT_TRUE(Query(kLibraryKey, L"Browsing Path").found) << "made by the installation";
    ASSERT_EQ(Run("/REMOVE /SILENT"), 0);
    EXPECT_FALSE(Query(kLibraryKey, L"Browsing Path").found) << "deleted, not emptied";
}

}  // namespace
}  // namespace orvik::wintest
