// The settings store and the install log against the real registry: a round
// trip of every value kind with the raw data checked through the Win32 API,
// clearing a section, and the Programs and Features entry, both in a sandboxed
// HKEY_LOCAL_MACHINE and in the real 32-bit view of it.
#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/win32/Handles.h"
#include "platform/win32/Win32Platform.h"
#include "settings/EasyRegistry.h"
#include "steps/InstallLog.h"
#include "win/Sandbox.h"

namespace orvik {
namespace {

namespace pw = platform::win32;

// Relative to whichever root and view the caller passes, so the same path serves the redirected
// machine key and the real one.
const wchar_t* const kUninstallW = L"Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall";
// The key that the fixture's company, product and section names lead to: "software", "Marrowind",
// "Orvik\Install" and "DelphiDelphi XE7" joined by backslashes. The tests look here directly, so a
// change to those names in the SettingsWine constructor must be made here as well.
const wchar_t* const kSectionW = L"software\\Marrowind\\Orvik\\Install\\DelphiDelphi XE7";

// Message boxes would stop the test run; this one records them instead.
class RecordingUi final : public platform::UserInterface {
public:
    // Keeps the text and answers Ok at once. Tests then check that the list is empty to prove that
    // the store reported nothing to the user.
    platform::MessageAnswer ShowMessage(const std::string& text, const std::string&, platform::MessageIcon,
                                        platform::MessageButtons) override {
        messages.push_back(text);
        return platform::MessageAnswer::Ok;
    }
    std::optional<std::string> BrowseForFolder(const std::string&) override { return std::nullopt; }
    std::vector<std::string> messages;
};

// A value as the registry holds it, with no conversion: the data of a text includes its
// terminating zero.
struct RawValue {
    bool found = false;
    DWORD type = REG_NONE;
    std::string data;
};

// Reads past the store, so a mistake made in both its writing and its reading cannot cancel out. A
// view of 0 means the default view of the process. A missing key or value gives empty data, which
// still differs from a stored empty text, because that has two bytes.
RawValue QueryRaw(HKEY root, const std::wstring& path, const std::wstring& name, REGSAM view = 0) {
    RawValue result;
    pw::UniqueHKey key;
    if (::RegOpenKeyExW(root, path.c_str(), 0, KEY_READ | view, key.Receive()) != ERROR_SUCCESS) return result;
    DWORD size = 0;
    // The first call passes no buffer and only asks for the size; the second one fetches the
    // bytes.
    if (::RegQueryValueExW(key.Get(), name.c_str(), nullptr, &result.type, nullptr, &size) != ERROR_SUCCESS) {
        return result;
    }
    result.data.resize(size);
    if (::RegQueryValueExW(key.Get(), name.c_str(), nullptr, &result.type, reinterpret_cast<BYTE*>(result.data.data()),
                           &size) != ERROR_SUCCESS) {
        return result;
    }
    result.data.resize(size);
    // Set last, so found is true only when the type and the complete data have been read.
    result.found = true;
    return result;
}

bool KeyExists(HKEY root, const std::wstring& path, REGSAM view = 0) {
    pw::UniqueHKey key;
    return ::RegOpenKeyExW(root, path.c_str(), 0, KEY_READ | view, key.Receive()) == ERROR_SUCCESS;
}

// A missing key gives an empty list, just like a key without subkeys, so a test that cares about
// the difference must also call KeyExists.
std::vector<std::wstring> SubKeys(HKEY root, const std::wstring& path) {
    std::vector<std::wstring> names;
    pw::UniqueHKey key;
    if (::RegOpenKeyExW(root, path.c_str(), 0, KEY_READ, key.Receive()) != ERROR_SUCCESS) return names;
    wchar_t name[256];
    for (DWORD i = 0;; ++i) {
        // The length goes in as the buffer size and comes back as the name's length, so it needs
        // resetting on each round. Key names have at most 255 characters, which leaves room for
        // the zero.
        DWORD length = 256;
        if (::RegEnumKeyExW(key.Get(), i, name, &length, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) break;
        names.emplace_back(name, length);
    }
    return names;
}

// Counts only the values directly in the key, not those of its subkeys. A missing key also gives
// 0.
DWORD ValueCount(HKEY root, const std::wstring& path) {
    pw::UniqueHKey key;
    DWORD values = 0;
    if (::RegOpenKeyExW(root, path.c_str(), 0, KEY_READ, key.Receive()) != ERROR_SUCCESS) return 0;
    ::RegQueryInfoKeyW(key.Get(), nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &values, nullptr, nullptr,
                       nullptr, nullptr);
    return values;
}

// Missing parent keys are created along the way, and an existing key is left with its content.
void CreateKey(HKEY root, const std::wstring& path, REGSAM view = 0) {
    pw::UniqueHKey key;
    ::RegCreateKeyExW(root, path.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS | view, nullptr, key.Receive(), nullptr);
}

// Stores the bytes exactly as given under any type, which lets a test plant data the store itself
// would not write, such as a text without its terminator.
void SetRaw(HKEY root, const std::wstring& path, const std::wstring& name, DWORD type, const std::string& data) {
    pw::UniqueHKey key;
    ::RegCreateKeyExW(root, path.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, key.Receive(), nullptr);
    ::RegSetValueExW(key.Get(), name.c_str(), 0, type, reinterpret_cast<const BYTE*>(data.data()),
                     static_cast<DWORD>(data.size()));
}

// The UTF-16 bytes with the terminating zero: L"ab" gives six bytes and an empty text gives two.
std::string Sz(const std::wstring& text) {
    std::string bytes(reinterpret_cast<const char*>(text.c_str()), (text.size() + 1) * sizeof(wchar_t));
    return bytes;
}

// The four bytes in memory order, low byte first on Windows: 5 becomes 05 00 00 00.
std::string Dword(std::uint32_t value) { return std::string(reinterpret_cast<const char*>(&value), 4); }

// The eight bytes of the double unchanged, so comparisons are exact and involve no rounding.
std::string DoubleBytes(double value) {
    const auto bits = std::bit_cast<std::uint64_t>(value);
    return std::string(reinterpret_cast<const char*>(&bits), 8);
}

// The real registry services with a recording user interface.
class SettingsWine : public ::testing::Test {
protected:
    // The bundle is put together from win and ui, and reg from the bundle. Members are initialised
    // in the order they are declared, so the declarations below must keep that order.
    SettingsWine() : bundle{win.AnsiRegistry(), win.WideRegistry(), win.Files(), win.ShellServices(), ui}, reg(bundle) {
        reg.SetCompanyName("Marrowind");
        reg.SetProductName("Orvik\\Install");
        reg.SetSection("DelphiDelphi XE7");
    }
    // A fatal failure in SetUp keeps the test body from running. Without this check, a failed
    // sandbox would let the tests write to the real registry.
    void SetUp() override { ASSERT_TRUE(sandbox.Ready()) << "registry sandbox could not be set up"; }

    // The roots are redirected before the registry services exist, and they stay redirected until
    // reg and win have been destroyed.
    wintest::RegistrySandbox sandbox;  // first made, last gone
    pw::Win32Platform win;
    RecordingUi ui;
    platform::Platform bundle;
    TRegistry reg;
};

TEST_F(SettingsWine, EveryValueKindRoundTripsWithItsRegistryType) {
    // One row for each kind: what is written, the default passed to the read, the value expected
    // back, and the raw type and bytes. In each row the default differs from the written value, so
    // a read that merely fell back to it would fail.
    struct Case {
        const char* name;
        TValue written;
        TValue readDefault;
        TValue readBack;
        DWORD type;
        std::string data;
    };
    // Whole numbers of any width end up as 32 bits and come back as a signed Integer: -2 is stored
    // as FFFFFFFE, and LongWord 0x80000000 returns as INT32_MIN. The floating kinds share an
    // eight-byte form, so the default's kind decides the result: DateTime returns as DateTime,
    // while Single and Currency return as Double.
    const Case cases[] = {
        {"SmallInt", TValue::SmallInt(-2), TValue::SmallInt(0), TValue::Integer(-2), REG_DWORD, Dword(0xFFFFFFFEu)},
        {"Integer", TValue::Integer(2000000000), TValue::Integer(0), TValue::Integer(2000000000), REG_DWORD,
         Dword(2000000000)},
        {"ShortInt", TValue::ShortInt(-5), TValue::ShortInt(0), TValue::Integer(-5), REG_DWORD, Dword(0xFFFFFFFBu)},
        {"Byte", TValue::Byte(255), TValue::Byte(0), TValue::Integer(255), REG_DWORD, Dword(255)},
        {"Word", TValue::Word(65535), TValue::Word(0), TValue::Integer(65535), REG_DWORD, Dword(65535)},
        {"LongWord", TValue::LongWord(0x80000000u), TValue::LongWord(0), TValue::Integer(INT32_MIN), REG_DWORD,
         Dword(0x80000000u)},
        {"Int64", TValue::Int64(-1), TValue::Int64(0), TValue::Integer(-1), REG_DWORD, Dword(0xFFFFFFFFu)},
        {"Single", TValue::Single(0.5f), TValue::Single(0), TValue::Double(0.5), REG_BINARY, DoubleBytes(0.5)},
        {"Double", TValue::Double(3.141592653589793), TValue::Double(0), TValue::Double(3.141592653589793), REG_BINARY,
         DoubleBytes(3.141592653589793)},
        {"Currency", TValue::Currency(1234.5678), TValue::Currency(0), TValue::Double(1234.5678), REG_BINARY,
         DoubleBytes(1234.5678)},
        {"DateTime", TValue::DateTime(45667.604166666664), TValue::DateTime(0), TValue::DateTime(45667.604166666664),
         REG_BINARY, DoubleBytes(45667.604166666664)},
        {"Text", TValue::Text("C:\\Program Files\\Orvik"), TValue::Text(""),
         TValue::WideText(L"C:\\Program Files\\Orvik"), REG_SZ, Sz(L"C:\\Program Files\\Orvik")},
        {"EmptyText", TValue::Text(""), TValue::Text("dflt"), TValue::WideText(L""), REG_SZ, Sz(L"")},
        {"WideText", TValue::WideText(L"\x3042\x20AC\x00DF"), TValue::WideText(L""),
         TValue::WideText(L"\x3042\x20AC\x00DF"), REG_SZ, Sz(L"\x3042\x20AC\x00DF")},
        {"True", TValue::Boolean(true), TValue::Boolean(false), TValue::Boolean(true), REG_DWORD, Dword(1)},
        {"False", TValue::Boolean(false), TValue::Boolean(true), TValue::Boolean(false), REG_DWORD, Dword(0)},
    };
    // All values are written before the first is read, so a write that damaged an earlier value
    // would show up.
    for (const Case& c : cases) reg.WriteValue(c.name, c.written);
    for (const Case& c : cases) {
        // Widening character by character is enough because the names are plain ASCII.
        const std::wstring wideName(c.name, c.name + std::char_traits<char>::length(c.name));
        const RawValue raw = QueryRaw(HKEY_CURRENT_USER, kSectionW, wideName);
        ASSERT_TRUE(raw.found) << c.name;
        EXPECT_EQ(raw.type, c.type) << c.name;
        EXPECT_EQ(raw.data, c.data) << c.name;
        EXPECT_EQ(reg.ReadValue(c.name, c.readDefault), c.readBack) << c.name;
    }
    // Empty and null values write nothing.
    reg.WriteValue("Nothing", TValue());
    EXPECT_FALSE(QueryRaw(HKEY_CURRENT_USER, kSectionW, L"Nothing").found);
    // A write that fails without an exception could still have put up a message, so the list is
    // checked too.
    EXPECT_TRUE(ui.messages.empty());
}

TEST_F(SettingsWine, EightBitTextsGoThroughTheSystemCodePage) {
    // The expected characters hold for code page 1252 only, where byte FC is U+00FC and byte 80 is
    // U+20AC. Under another code page the same bytes mean something else, so the test is skipped.
    if (::GetACP() != 1252) GTEST_SKIP() << "code page " << ::GetACP();
    reg.WriteValue("Name", TValue::Text("M\xFCller \x80"));
    EXPECT_EQ(QueryRaw(HKEY_CURRENT_USER, kSectionW, L"Name").data, Sz(L"M\x00FCller \x20AC"));
    EXPECT_EQ(reg.ReadString("Name", ""), "M\xFCller \x80");
}

TEST_F(SettingsWine, ReadingFollowsTheStoredDataAndTypes) {
    SetRaw(HKEY_CURRENT_USER, kSectionW, L"Five", REG_DWORD, Dword(5));
    SetRaw(HKEY_CURRENT_USER, kSectionW, L"Expand", REG_EXPAND_SZ, Sz(L"%WINDIR%\\x"));
    // The length is given because the data contains zeros: the four bytes are the UTF-16
    // characters "a" and "b" with no terminator after them.
    SetRaw(HKEY_CURRENT_USER, kSectionW, L"NoTerminator", REG_SZ, std::string("a\0b\0", 4));
    // Four bytes are half of a double, so the read further down has to throw rather than make a
    // number from incomplete data.
    SetRaw(HKEY_CURRENT_USER, kSectionW, L"Short", REG_BINARY, std::string(4, '\0'));
    // Any number other than zero reads as true, not just the 1 that the store writes itself.
    EXPECT_TRUE(reg.ReadBool("Five", false));
    // The variable stays unexpanded: the caller gets the text as stored.
    EXPECT_EQ(reg.ReadString("Expand", ""), "%WINDIR%\\x");
    EXPECT_EQ(reg.ReadString("NoTerminator", ""), "ab");
    EXPECT_THROW(reg.ReadValue("Short", TValue::Double(0)), ERegistryException);
    try {
        reg.ReadValue("Expand", TValue::Integer(0));
        // Reached only when the read did not throw; the handler then checks that the message names
        // the value.
        ADD_FAILURE() << "no error raised";
    } catch (const ERegistryException& e) {
        EXPECT_STREQ(e.what(), "Invalid data type for 'Expand'");
    }
}

TEST_F(SettingsWine, AMissingSectionReadsAsTheDefaultAndIsNotCreated) {
    EXPECT_EQ(reg.ReadValue("SetupPalette", TValue::Text("x")), TValue::Text("x"));
    // Not even the company key may appear, so reading must open keys without creating them.
    EXPECT_FALSE(KeyExists(HKEY_CURRENT_USER, L"software\\Marrowind"));
}

TEST_F(SettingsWine, ClearSectionEmptiesTheKeyWithItsSubkeys) {
    // The log key gets a value, a nested subkey and an empty subkey, while its parent section gets
    // a value of its own that has to survive.
    const std::wstring log = std::wstring(kSectionW) + L"\\Log";
    SetRaw(HKEY_CURRENT_USER, log, L"Dir1", REG_SZ, Sz(L"C:\\A"));
    SetRaw(HKEY_CURRENT_USER, log + L"\\Sub\\Deeper", L"x", REG_SZ, Sz(L"y"));
    CreateKey(HKEY_CURRENT_USER, log + L"\\Other");
    SetRaw(HKEY_CURRENT_USER, kSectionW, L"SetupPalette", REG_SZ, Sz(L"Orvik"));
    reg.WriteValue("Open", TValue::Integer(1));  // a key of the store is open meanwhile

    reg.ClearSection("DelphiDelphi XE7\\Log");

    // The key itself must remain and only its content goes. KeyExists is needed here because the
    // two checks after it would also pass for a missing key.
    EXPECT_TRUE(KeyExists(HKEY_CURRENT_USER, log));
    EXPECT_EQ(ValueCount(HKEY_CURRENT_USER, log), 0u);
    EXPECT_TRUE(SubKeys(HKEY_CURRENT_USER, log).empty());
    // Clearing must not reach up into the section above the log.
    EXPECT_EQ(QueryRaw(HKEY_CURRENT_USER, kSectionW, L"SetupPalette").data, Sz(L"Orvik"));
    // The section stays set to the cleared key: writes land there.
    reg.WriteValue("Dir1", TValue::Text("C:\\B"));
    EXPECT_EQ(QueryRaw(HKEY_CURRENT_USER, log, L"Dir1").data, Sz(L"C:\\B"));
}

// The store keeps its section's key open between writes. When something else
// deletes that key meanwhile, the real registry answers the next write with
// ERROR_KEY_DELETED; the store makes the key again and the value lands.
TEST_F(SettingsWine, AKeyDeletedWhileHeldOpenIsMadeAgainForTheNextWrite) {
    reg.WriteValue("File1", TValue::Text("C:\\a.dcu"));
    // Confirms that the store really holds the key open; otherwise the write below would open it
    // afresh and prove nothing.
    ASSERT_TRUE(reg.Reg().HasCurrentKey());
    // Deletes the key itself along with its content, behind the store's back.
    ASSERT_EQ(::RegDeleteTreeW(HKEY_CURRENT_USER, kSectionW), ERROR_SUCCESS);
    ASSERT_FALSE(KeyExists(HKEY_CURRENT_USER, kSectionW));
    reg.WriteValue("File2", TValue::Text("C:\\b.dcu"));
    EXPECT_EQ(QueryRaw(HKEY_CURRENT_USER, kSectionW, L"File2").data, Sz(L"C:\\b.dcu"));
    // The first value stays lost: the key is new and empty, and the store does not replay earlier
    // writes.
    EXPECT_FALSE(QueryRaw(HKEY_CURRENT_USER, kSectionW, L"File1").found);
    EXPECT_TRUE(ui.messages.empty());
}

TEST_F(SettingsWine, TheUninstallEntryInTheSandboxedMachineKey) {
    // The redirected machine root starts out empty, and the entry is written only below an
    // Uninstall key that already exists, as the next test but one shows.
    CreateKey(HKEY_LOCAL_MACHINE, kUninstallW);
    const std::wstring entry = std::wstring(kUninstallW) + L"\\Orvik for Delphi XE7";
    EXPECT_TRUE(reg.WriteUninstallEntry("Orvik for Delphi XE7", "C:\\dist\\Setup.exe /Remove", ""));
    EXPECT_EQ(QueryRaw(HKEY_LOCAL_MACHINE, entry, L"DisplayName").data, Sz(L"Orvik for Delphi XE7"));
    EXPECT_EQ(QueryRaw(HKEY_LOCAL_MACHINE, entry, L"UninstallString").data, Sz(L"C:\\dist\\Setup.exe /Remove"));
    EXPECT_EQ(QueryRaw(HKEY_LOCAL_MACHINE, entry, L"UninstallString").type, static_cast<DWORD>(REG_SZ));
    // The empty version passed above leaves the value out altogether instead of storing an empty
    // text.
    EXPECT_FALSE(QueryRaw(HKEY_LOCAL_MACHINE, entry, L"DisplayVersion").found);
    // The values must land in the entry's own key and not in the shared Uninstall key above it.
    EXPECT_EQ(ValueCount(HKEY_LOCAL_MACHINE, kUninstallW), 0u);
    // Writing the entry moves the store to the machine root for a while; it has to return, or
    // later settings would go to the wrong root.
    EXPECT_EQ(reg.Root(), TRootOption::hkCurrentUser);

    // Back in the user's section afterwards.
    reg.WriteValue("After", TValue::Integer(7));
    EXPECT_EQ(QueryRaw(HKEY_CURRENT_USER, kSectionW, L"After").data, Dword(7));

    // A subkey makes the deletion harder, because a plain RegDeleteKey refuses a key that has
    // subkeys.
    CreateKey(HKEY_LOCAL_MACHINE, entry + L"\\Setup");
    reg.DeleteUninstallEntry("Orvik for Delphi XE7");
    EXPECT_FALSE(KeyExists(HKEY_LOCAL_MACHINE, entry));
    // Only the product's own entry may go, since other programs share the parent key.
    EXPECT_TRUE(KeyExists(HKEY_LOCAL_MACHINE, kUninstallW));
    EXPECT_EQ(reg.Root(), TRootOption::hkCurrentUser);
}

TEST_F(SettingsWine, NoUninstallKeyMeansFalseAndNothingWritten) {
    EXPECT_FALSE(reg.WriteUninstallEntry("Orvik", "cmd", "1.0"));
    // Checks a level higher up, so that a half-built path would be noticed as well.
    EXPECT_FALSE(KeyExists(HKEY_LOCAL_MACHINE, L"Software\\Microsoft"));
    EXPECT_EQ(reg.Root(), TRootOption::hkCurrentUser);
}

TEST_F(SettingsWine, TheInstallLogIsReadBackFromTheEntriesPresent) {
    // Wine lists values by name (Dir10 before Dir2); the reading orders by number.
    SetupState state;
    InstallLog log(reg, state, win.Files(), "DelphiDelphi XE7");
    // Eleven entries bring in two-digit numbers. In order of name, Dir10 and Dir11 come before
    // Dir2, so a reading that kept that order would fail.
    for (int i = 1; i <= 11; ++i) log.LogItem(LogEntry::Dir, "C:\\O\\d" + std::to_string(i));
    // No counts: as a run that stopped early leaves the log.
    std::vector<std::string> expected;
    // The latest entry is expected first: d11, d10 and so on down to d1.
    for (int i = 11; i >= 1; --i) expected.push_back("C:\\O\\d" + std::to_string(i));
    EXPECT_EQ(log.ReadLogEntries(LogEntry::Dir), expected);
    log.WriteCounts("C:\\dist\\");
    // Puts a huge number in place of the count. The result must still be the eleven entries, so
    // the reading has to depend on what is present and not on DirCount.
    SetRaw(HKEY_CURRENT_USER, std::wstring(kSectionW) + L"\\Log", L"DirCount", REG_DWORD, Dword(0x7FFFFFFF));
    EXPECT_EQ(log.ReadLogEntries(LogEntry::Dir), expected);
    log.ClearLog();
    EXPECT_TRUE(log.ReadLogEntries(LogEntry::Dir).empty());
    // Clearing empties the log but keeps its key.
    EXPECT_TRUE(KeyExists(HKEY_CURRENT_USER, std::wstring(kSectionW) + L"\\Log"));
}

// The real HKEY_LOCAL_MACHINE of the test prefix: a 32-bit program's entry lands
// in the 32-bit view, where Programs and Features looks for 32-bit programs.
class UninstallEntryMachineView : public ::testing::Test {
protected:
    // No sandbox here: these writes reach the real machine key. If the rights to create the
    // Uninstall key are lacking, the test finds it missing and skips itself.
    UninstallEntryMachineView()
        : bundle{win.AnsiRegistry(), win.WideRegistry(), win.Files(), win.ShellServices(), ui}, reg(bundle) {
        // Windows always has it; a fresh Wine prefix has it in the 64-bit view only.
        if (!KeyExists(HKEY_LOCAL_MACHINE, kUninstallW, KEY_WOW64_32KEY)) {
            CreateKey(HKEY_LOCAL_MACHINE, kUninstallW, KEY_WOW64_32KEY);
            createdUninstallKey_ = true;
        }
    }
    // Runs after a failed or skipped test too, so it cleans up what a stopped run left behind.
    // RegDeleteKeyExW does not remove a key with subkeys, hence the order from the inside out.
    ~UninstallEntryMachineView() override {
        const std::wstring entry = std::wstring(kUninstallW) + L"\\" + kEntryW;
        ::RegDeleteKeyExW(HKEY_LOCAL_MACHINE, (entry + L"\\Setup").c_str(), KEY_WOW64_32KEY, 0);
        ::RegDeleteKeyExW(HKEY_LOCAL_MACHINE, entry.c_str(), KEY_WOW64_32KEY, 0);
        // A key that was there before the test is left alone.
        if (createdUninstallKey_) ::RegDeleteKeyExW(HKEY_LOCAL_MACHINE, kUninstallW, KEY_WOW64_32KEY, 0);
    }
    bool createdUninstallKey_ = false;
    // The store takes the narrow name and the raw checks take the wide one, so the two must be
    // spelled the same.
    static constexpr const char* kEntry = "Orvik Settings Test Entry";
    static constexpr const wchar_t* kEntryW = L"Orvik Settings Test Entry";

    pw::Win32Platform win;
    RecordingUi ui;
    platform::Platform bundle;
    TRegistry reg;
};

TEST_F(UninstallEntryMachineView, IsWrittenAndDeletedInThe32BitView) {
    if (!KeyExists(HKEY_LOCAL_MACHINE, kUninstallW, KEY_WOW64_32KEY))
        GTEST_SKIP() << "no Uninstall key in the 32-bit view";
    const std::wstring entry = std::wstring(kUninstallW) + L"\\" + kEntryW;
    // Outside Wine an account without administrator rights may be refused, which says nothing
    // about the store, so that case is skipped and not failed.
    if (!reg.WriteUninstallEntry(kEntry, "C:\\dist\\Setup.exe /Remove", "3.0")) {
        // Wine's prefix always lets its user write there: a failure is the store's.
        ASSERT_FALSE(wintest::RunningUnderWine()) << "the entry was not written";
        GTEST_SKIP() << "no right to write below HKEY_LOCAL_MACHINE";
    }
    EXPECT_EQ(QueryRaw(HKEY_LOCAL_MACHINE, entry, L"DisplayName", KEY_WOW64_32KEY).data, Sz(kEntryW));
    EXPECT_EQ(QueryRaw(HKEY_LOCAL_MACHINE, entry, L"UninstallString", KEY_WOW64_32KEY).data,
              Sz(L"C:\\dist\\Setup.exe /Remove"));
    EXPECT_EQ(QueryRaw(HKEY_LOCAL_MACHINE, entry, L"DisplayVersion", KEY_WOW64_32KEY).data, Sz(L"3.0"));
    // True for a 64-bit process and for a 32-bit one on 64-bit Windows. On a 32-bit system there
    // is only one view, so the checks inside would not make sense.
    BOOL wow64 = FALSE;
    if (sizeof(void*) == 8 || (::IsWow64Process(::GetCurrentProcess(), &wow64) && wow64)) {
        // On a 64-bit system the 32-bit view is Wow6432Node: the 64-bit view has no such entry.
        EXPECT_FALSE(KeyExists(HKEY_LOCAL_MACHINE, entry, KEY_WOW64_64KEY));
        // The same entry seen through the 64-bit view under its actual path, which shows where the
        // 32-bit view put it.
        EXPECT_TRUE(
            KeyExists(HKEY_LOCAL_MACHINE,
                      std::wstring(L"Software\\Wow6432Node\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\") + kEntryW,
                      KEY_WOW64_64KEY));
    }
    EXPECT_EQ(reg.Root(), TRootOption::hkCurrentUser);

    // Gives the entry a subkey in the same view, so the deletion must handle the subkey and the
    // view together.
    CreateKey(HKEY_LOCAL_MACHINE, entry + L"\\Setup", KEY_WOW64_32KEY);
    reg.DeleteUninstallEntry(kEntry);
    EXPECT_FALSE(KeyExists(HKEY_LOCAL_MACHINE, entry, KEY_WOW64_32KEY));
    // The shared parent has to outlive the entry in this view as well.
    EXPECT_TRUE(KeyExists(HKEY_LOCAL_MACHINE, kUninstallW, KEY_WOW64_32KEY));
    EXPECT_TRUE(ui.messages.empty());
}

}  // namespace
}  // namespace orvik
