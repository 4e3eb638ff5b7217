// The real Setup.exe under Wine: the removal removes only the files it can
// show are its own. Entries another process of the user added to the install
// log (it needs no rights to write there) name a document outside every
// target and a relative name; the removal leaves both and names them in the
// run log. Each copied file's entry carries its size and time behind the
// path's terminating zero, where a reader of the text (RegQueryValueExA)
// does not see it.
#include "platform/win32/Win32Api.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/win32/Handles.h"
#include "win/SetupFixture.h"

namespace orvik::wintest {
namespace {

namespace pw = platform::win32;

const std::string kLogKey = std::string(kChoicesKey) + "\\Log";

// The raw UTF-16 data of a log value, terminating zeros included.
std::wstring RawLogText(const std::string& name) {
    pw::UniqueHKey key;
    if (::RegOpenKeyExA(HKEY_CURRENT_USER, kLogKey.c_str(), 0, KEY_READ, key.Receive()) != ERROR_SUCCESS) return {};
    const std::wstring wide(name.begin(), name.end());
    DWORD type = 0;
    DWORD size = 0;
    if (::RegQueryValueExW(key.Get(), wide.c_str(), nullptr, &type, nullptr, &size) != ERROR_SUCCESS) return {};
    std::wstring data(size / sizeof(wchar_t), L'\0');
    if (::RegQueryValueExW(key.Get(), wide.c_str(), nullptr, &type, reinterpret_cast<BYTE*>(data.data()), &size) !=
        ERROR_SUCCESS)
        return {};
    return data;
}

void WriteFileText(const std::string& path, const std::string& text) {
    MakeFolders(path.substr(0, path.rfind('\\')));
    pw::UniqueFile file(::CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr));
    ASSERT_TRUE(file);
    DWORD written = 0;
    ASSERT_TRUE(::WriteFile(file.Get(), text.data(), static_cast<DWORD>(text.size()), &written, nullptr));
}

class RemovalOwnership : public SeededIdeFixture {};

TEST_F(RemovalOwnership, FilesTheLogNamesOutsideTheInstallationAreLeftAndNamed) {
    RememberChoices(TargetOf(1), false);
    ASSERT_EQ(Run("/SILENT"), kFixtureInstallExitCode);
    const std::string installed = TargetOf(1) + "\\Orvik.Grid.dcu";
    ASSERT_TRUE(Exists(installed));

    // The first file entry: the path as every reader of the text sees it, and its stamp behind it.
    const std::string first = ReadValue(HKEY_CURRENT_USER, kLogKey, "File1");
    ASSERT_FALSE(first.empty());
    const std::wstring raw = RawLogText("File1");
    const size_t zero = raw.find(L'\0');
    ASSERT_EQ(zero, first.size());
    const std::wstring stamp = raw.substr(zero + 1, raw.find(L'\0', zero + 1) - zero - 1);
    EXPECT_EQ(stamp.size() >= 10 ? stamp[stamp.size() - 9] : L'?', L' ') << "size, blank, 8 hex digits";

    // What another process of the user adds to the log.
    const std::string thesis = scratch_.Path() + "\\Documents\\Thesis\\thesis.txt";
    const std::string victim = scratch_.Path() + "\\victim.txt";  // ..\victim.txt from the distribution
    WriteFileText(thesis, "three years of work");
    WriteFileText(victim, "not Setup's");
    SetValue(HKEY_CURRENT_USER, kLogKey, "File900", thesis);
    SetValue(HKEY_CURRENT_USER, kLogKey, "File901", "..\\victim.txt");

    const std::string log = scratch_.Path() + "\\remove.log";
    EXPECT_EQ(Run("/REMOVE /SILENT /LOG=\"" + log + "\""), 0) << ReadText(log);
    EXPECT_FALSE(Exists(installed));
    EXPECT_EQ(ReadText(thesis), "three years of work");
    EXPECT_EQ(ReadText(victim), "not Setup's");
    const std::string text = ReadText(log);
    EXPECT_NE(text.find("not removed: not installed by Setup: " + thesis), std::string::npos) << text;
    EXPECT_NE(text.find("not removed: not installed by Setup: ..\\victim.txt"), std::string::npos) << text;
    EXPECT_FALSE(KeyExists(HKEY_LOCAL_MACHINE, kUninstallKey));
}

TEST_F(RemovalOwnership, WithoutARecordTheRemovalKeepsTheEntryAndEndsWith11) {
    ExpectProgramsAndFeaturesKey();
    SetValue(HKEY_LOCAL_MACHINE, kUninstallKey, "DisplayName", "Orvik for Delphi XE7");
    const std::string log = scratch_.Path() + "\\remove.log";
    EXPECT_EQ(Run("/REMOVE /SILENT /LOG=\"" + log + "\""), 11) << ReadText(log);
    EXPECT_TRUE(KeyExists(HKEY_LOCAL_MACHINE, kUninstallKey));
    const std::string text = ReadText(log);
    EXPECT_NE(text.find("Setup found no record of the installation of Orvik for Delphi XE7 for this Windows user."),
              std::string::npos)
        << text;
    EXPECT_NE(text.find("HKEY_CURRENT_USER\\software\\Marrowind\\Orvik\\Install\\DelphiDelphi XE7\\Log."),
              std::string::npos)
        << "where it looked: " << text;
    DeleteTree(HKEY_LOCAL_MACHINE, kUninstallKey);
}

}  // namespace
}  // namespace orvik::wintest
