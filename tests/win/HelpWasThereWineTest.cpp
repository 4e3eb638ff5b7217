// Help lines that were there before the installation, on the real system: a
// Delphi 7's OpenHelp files in a scratch folder, the install log in the real
// registry with each such line recorded behind its entry's zero, in the system
// code page (Windows-1252 in the test prefix). The installation and its
// removal leave the user's lines and the help file they name as they were.
#include "platform/win32/Win32Api.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

#include "platform/win32/Handles.h"
#include "steps/InstallLog.h"
#include "steps/Registration.h"
#include "steps/Removal.h"
#include "win/Sandbox.h"
#include "win/StepsSession.h"

namespace orvik {
namespace {

namespace pw = platform::win32;

std::string ReadBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return "<missing>";
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A REG_SZ value's UTF-16 units as stored, every zero included.
std::wstring StoredText(const std::string& path, const std::string& name) {
    pw::UniqueHKey key;
    if (::RegOpenKeyExA(HKEY_CURRENT_USER, path.c_str(), 0, KEY_READ, key.Receive()) != ERROR_SUCCESS) return L"<none>";
    const std::wstring wideName(name.begin(), name.end());
    DWORD type = 0;
    DWORD size = 0;
    if (::RegQueryValueExW(key.Get(), wideName.c_str(), nullptr, &type, nullptr, &size) != ERROR_SUCCESS)
        return L"<none>";
    std::wstring text(size / sizeof(wchar_t), L'\0');
    if (::RegQueryValueExW(key.Get(), wideName.c_str(), nullptr, &type, reinterpret_cast<BYTE*>(text.data()), &size) !=
            ERROR_SUCCESS ||
        type != REG_SZ)
        return L"<unreadable>";
    if (!text.empty() && text.back() == L'\0') text.pop_back();
    return text;
}

class HelpWasThereWine : public ::testing::Test, protected wintest::StepsSession {
protected:
    HelpWasThereWine() : scratch("OrvikHelp") {}

    wintest::ScratchFolder scratch;
};

TEST_F(HelpWasThereWine, TheUsersHelpLinesAndTheHelpFileOutliveTheInstallationAndItsRemoval) {
    ASSERT_TRUE(sandbox.Ready());
    ASSERT_EQ(::GetACP(), 1252u) << "the user's index line is Windows-1252 text";
    const std::string root = scratch.Path() + "\\D7";
    const std::string help = root + "\\Help\\";
    ASSERT_TRUE(::CreateDirectoryA(root.c_str(), nullptr));
    ASSERT_TRUE(::CreateDirectoryA(help.c_str(), nullptr));
    wintest::SeedString(HKEY_LOCAL_MACHINE, "SOFTWARE\\Borland\\Delphi\\7.0", "RootDir", root);
    platform::RegKey uninstall;  // present on every Windows; the sandbox starts empty
    ASSERT_EQ(platform.Get().registryA.CreateKey(platform::RootKey::LocalMachine,
                                                 "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall", uninstall),
              platform::kErrorSuccess);
    // The user registered an older Orvik help himself: its link line, and an
    // index line whose title (with an A umlaut) is not the one Setup writes.
    const std::string ohl = ":Link d7.hlp\r\n;Third-Party Help\r\n:Link orvik.hlp\r\n:Link acme.hlp\r\n";
    const std::string ohi = ";Third-Party Help\r\n:Index Orvik \xC4lter=orvik.hlp\r\n:Index Acme=acme.hlp";
    ASSERT_TRUE(wintest::WriteBytes(help + "d7.ohl", ohl));
    ASSERT_TRUE(wintest::WriteBytes(help + "d7.ohi", ohi));
    ASSERT_TRUE(wintest::WriteBytes(help + "orvik.hlp", "the user's help"));

    for (const char* line : {"[SETUP]", "Language=Delphi 7", "Component=Orvik Library", "[REGISTER]", "HELP=orvik.hlp"})
        config.Add(line);
    OpenSession("Delphi", 7, "Delphi 7", "Orvik Library for Delphi 7", scratch.Path() + "\\Dist\\", false);
    ASSERT_EQ(install->RootDir, root);
    session->HelpFolder = root + "\\Help";
    log->ResetCounters();
    ASSERT_TRUE(RegisterListed(*session));
    log->WriteCounts(session->SetupDir);

    // Setup's own index line went below the heading; both of the user's lines
    // are recorded as they stand, the umlaut kept through the wide registry.
    EXPECT_EQ(ReadBytes(help + "d7.ohi"),
              ";Third-Party Help\r\n:Index Orvik Library=orvik.hlp\r\n:Index Orvik "
              "\xC4lter=orvik.hlp\r\n:Index Acme=acme.hlp");
    EXPECT_EQ(ReadBytes(help + "d7.ohl"), ohl);
    const std::string logKey = log->LogKeyPath();
    const std::wstring ohlPath(help.begin(), help.end());
    EXPECT_EQ(StoredText(logKey, "HelpWas1"),
              L"orvik.hlp" + std::wstring(1, L'\0') + ohlPath + L"d7.ohl|:Link orvik.hlp");
    EXPECT_EQ(StoredText(logKey, "HelpWas2"),
              L"orvik.hlp" + std::wstring(1, L'\0') + ohlPath + L"d7.ohi|:Index Orvik \u00C4lter=orvik.hlp");
    EXPECT_EQ(StoredText(logKey, "Help1"), L"orvik.hlp");

    EXPECT_TRUE(RemoveInstalled(*session));
    EXPECT_EQ(ReadBytes(help + "d7.ohl"), ohl);
    EXPECT_EQ(ReadBytes(help + "d7.ohi"), ohi);
    EXPECT_EQ(ReadBytes(help + "orvik.hlp"), "the user's help");
    EXPECT_EQ(log->ReadLog().Entries.size(), 0u);
}

}  // namespace
}  // namespace orvik
