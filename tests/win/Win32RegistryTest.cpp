// What the Win32 registry layer does beyond the shared contract: the 32-bit
// view, string data stored exactly as given although RegSetValueEx would add a
// terminator, keys shared between the two views, and handles it did not make.
#include <gtest/gtest.h>

#include "platform/win32/Win32Platform.h"
#include "win/Sandbox.h"

namespace orvik::wintest {
namespace {

using platform::KeyAccess;
using platform::RegKey;
using platform::RegValue;
using platform::RootKey;
namespace pw = platform::win32;

class Win32Registry : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(sandbox_.Ready()); }

    platform::RegistryA& A() { return platform_.Get().registryA; }
    platform::RegistryW& W() { return platform_.Get().registryW; }

    RegistrySandbox sandbox_;
    pw::Win32Platform platform_;
};

// The fact the layer works around: RegSetValueEx counts a zero that directly
// follows the data of a string value, though the count leaves it out.
TEST_F(Win32Registry, RawSetValueCountsAFollowingZeroButTheLayerStoresExactBytes) {
    pw::UniqueHKey raw;
    ASSERT_EQ(::RegCreateKeyExA(HKEY_CURRENT_USER, "Software\\OrvikWin\\Raw", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                                raw.Receive(), nullptr),
              ERROR_SUCCESS);
    const char text[] = "C:\\Lib";  // a zero follows the six counted bytes
    ASSERT_EQ(::RegSetValueExA(raw.Get(), "Raw", 0, REG_SZ, reinterpret_cast<const BYTE*>(text), 6), ERROR_SUCCESS);
    DWORD size = 0;
    ASSERT_EQ(::RegQueryValueExW(raw.Get(), L"Raw", nullptr, nullptr, nullptr, &size), ERROR_SUCCESS);
    EXPECT_EQ(size, 14u) << "RegSetValueExA no longer adds the terminator itself";

    struct Case {
        const char* label;
        std::uint32_t type;
        std::string data;
        size_t wideBytes;
    };
    const Case cases[] = {
        {"REG_SZ", platform::kRegSz, "C:\\Lib", 12},
        {"REG_EXPAND_SZ", platform::kRegExpandSz, "%X%", 6},
        {"REG_MULTI_SZ without final zeros", platform::kRegMultiSz, std::string("a\0b", 3), 6},
        {"one character", platform::kRegSz, "x", 2},
    };
    RegKey key;
    ASSERT_EQ(A().CreateKey(RootKey::CurrentUser, "Software\\OrvikWin\\Exact", key), 0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        ASSERT_EQ(A().SetValue(*key, "A", c.type, c.data), 0);
        RegValue value;
        ASSERT_EQ(W().QueryValue(*key, L"A", value), 0);
        EXPECT_EQ(value.data.size(), c.wideBytes);
        ASSERT_EQ(A().QueryValue(*key, "A", value), 0);
        EXPECT_EQ(value.data, c.data);

        // The same through the wide view: UTF-16 bytes in, the same bytes out.
        std::string wide;
        for (char ch : c.data) wide += std::string{ch, '\0'};
        ASSERT_EQ(W().SetValue(*key, L"W", c.type, wide), 0);
        ASSERT_EQ(W().QueryValue(*key, L"W", value), 0);
        EXPECT_EQ(value.data, wide);
    }
}

TEST_F(Win32Registry, KeysOfOneViewServeTheOther) {
    RegKey narrow;
    ASSERT_EQ(A().CreateKey(RootKey::CurrentUser, "Software\\OrvikWin\\Shared", narrow), 0);
    ASSERT_EQ(W().SetValue(*narrow, L"Wide", platform::kRegDword, std::string("\x2A\0\0\0", 4)), 0);
    RegValue value;
    ASSERT_EQ(A().QueryValue(*narrow, "Wide", value), 0);
    EXPECT_EQ(value.type, platform::kRegDword);
    EXPECT_EQ(value.data, std::string("\x2A\0\0\0", 4));

    RegKey child;
    ASSERT_EQ(W().CreateSubKey(*narrow, L"Child", child), 0);
    std::string name;
    ASSERT_EQ(A().EnumKey(*narrow, 0, name), 0);
    EXPECT_EQ(name, "Child");
    child.reset();
    EXPECT_EQ(W().DeleteSubKey(*narrow, L"Child"), 0);
    EXPECT_EQ(A().EnumKey(*narrow, 0, name), platform::kErrorNoMoreItems);
}

// A key handle from another implementation is refused, never dereferenced.
TEST_F(Win32Registry, ForeignHandleIsRefused) {
    class Foreign : public platform::RegKeyHandle {};
    Foreign foreign;
    RegKey out;
    RegValue value;
    platform::RegNamedValue<char> named;
    std::string name;
    const long results[] = {
        A().OpenSubKey(foreign, "X", KeyAccess::Read, out),
        A().CreateSubKey(foreign, "X", out),
        A().QueryValue(foreign, "X", value),
        A().EnumValue(foreign, 0, named),
        A().EnumKey(foreign, 0, name),
        A().SetValue(foreign, "X", platform::kRegSz, "x"),
        A().DeleteValue(foreign, "X"),
        A().DeleteSubKey(foreign, "X"),
        W().DeleteSubKey(foreign, L"X"),
    };
    for (long result : results) EXPECT_EQ(result, platform::kErrorInvalidHandle);
    EXPECT_FALSE(out);
}

// Values far larger than the first buffer, and a value that grows between two
// enumerations of the same key, read whole.
TEST_F(Win32Registry, LargeValuesReadWholeThroughBothViews) {
    RegKey key;
    ASSERT_EQ(A().CreateKey(RootKey::CurrentUser, "Software\\OrvikWin\\Large", key), 0);
    std::string big(300000, 'x');
    for (size_t i = 0; i < big.size(); i += 7) big[i] = static_cast<char>('a' + i % 26);
    ASSERT_EQ(A().SetValue(*key, "Big", platform::kRegSz, big), 0);
    RegValue value;
    ASSERT_EQ(A().QueryValue(*key, "Big", value), 0);
    EXPECT_EQ(value.data, big);
    platform::RegNamedValue<wchar_t> wide;
    ASSERT_EQ(W().EnumValue(*key, 0, wide), 0);
    EXPECT_EQ(wide.value.data.size(), big.size() * 2);

    big += big;
    ASSERT_EQ(A().SetValue(*key, "Big", platform::kRegBinary, big), 0);
    platform::RegNamedValue<char> narrow;
    ASSERT_EQ(A().EnumValue(*key, 0, narrow), 0);
    EXPECT_EQ(narrow.name, "Big");
    EXPECT_EQ(narrow.value.type, platform::kRegBinary);
    EXPECT_EQ(narrow.value.data, big);
}

// A listing keeps its buffer sizes on the key's handle from one entry to the
// next: entries longer than anything the key held when the listing began (a
// name of 700 characters, 10,000 bytes of data) and the longest subkey name
// still come whole, through either view, and so do the short ones after them.
TEST_F(Win32Registry, ListingsOfOneHandleReadEntriesAddedLongerMeanwhile) {
    RegKey key;
    ASSERT_EQ(W().CreateKey(RootKey::CurrentUser, L"Software\\OrvikWin\\Listing", key), 0);
    ASSERT_EQ(W().SetValue(*key, L"A", platform::kRegSz, std::string("x\0", 2)), 0);
    RegKey child;
    ASSERT_EQ(W().CreateSubKey(*key, L"K", child), 0);
    platform::RegNamedValue<wchar_t> wide;
    ASSERT_EQ(W().EnumValue(*key, 0, wide), 0);  // the listing's sizes: a name and a key name of one character
    std::wstring keyName;
    ASSERT_EQ(W().EnumKey(*key, 0, keyName), 0);
    EXPECT_EQ(keyName, L"K");

    const std::wstring longName(700, L'n');
    std::string longData;
    for (int i = 0; i < 5000; ++i) longData += std::string{static_cast<char>('a' + i % 26), '\0'};
    ASSERT_EQ(W().SetValue(*key, longName, platform::kRegSz, longData), 0);
    ASSERT_EQ(W().SetValue(*key, L"Z", platform::kRegSz, std::string("z\0", 2)), 0);
    const std::wstring longKey(250, L'k');  // keys sort by name: "K" first, then this one
    ASSERT_EQ(W().CreateSubKey(*key, longKey, child), 0);

    const std::pair<std::wstring, std::string> expected[] = {
        {L"A", std::string("x\0", 2)}, {longName, longData}, {L"Z", std::string("z\0", 2)}};
    for (std::uint32_t index = 0; index < 3; ++index) {
        ASSERT_EQ(W().EnumValue(*key, index, wide), 0) << index;
        EXPECT_EQ(wide.name, expected[index].first) << index;
        EXPECT_EQ(wide.value.data, expected[index].second) << index;
    }
    EXPECT_EQ(W().EnumValue(*key, 3, wide), platform::kErrorNoMoreItems);
    platform::RegNamedValue<char> narrow;
    ASSERT_EQ(A().EnumValue(*key, 1, narrow), 0);
    EXPECT_EQ(narrow.name, std::string(700, 'n'));
    EXPECT_EQ(narrow.value.data.size(), 5000u);
    ASSERT_EQ(W().EnumKey(*key, 1, keyName), 0);
    EXPECT_EQ(keyName, longKey);
    std::string narrowKey;
    ASSERT_EQ(A().EnumKey(*key, 0, narrowKey), 0);
    EXPECT_EQ(narrowKey, "K");
}

// The product is 32-bit; either build writes HKLM\Software into Wow6432Node as
// seen from the 64-bit view. Outside the sandbox, so the key is removed here.
TEST(Win32RegistryView, MachineSoftwareLandsInThe32BitView) {
    pw::UniqueHKey node;
    if (::RegOpenKeyExA(HKEY_LOCAL_MACHINE, "Software\\Wow6432Node", 0, KEY_READ | KEY_WOW64_64KEY, node.Receive()) !=
        ERROR_SUCCESS) {
        GTEST_SKIP() << "a 32-bit system has no separate 32-bit view";
    }
    const std::string name = "OrvikViewProbe" + std::to_string(::GetCurrentProcessId());
    pw::Win32Platform platform;
    platform::RegistryA& registry = platform.Get().registryA;
    RegKey key;
    ASSERT_EQ(registry.CreateKey(RootKey::LocalMachine, "Software\\" + name, key), 0);
    ASSERT_EQ(registry.SetValue(*key, "V", platform::kRegSz, "32"), 0);
    key.reset();

    pw::UniqueHKey seen;
    EXPECT_EQ(::RegOpenKeyExA(HKEY_LOCAL_MACHINE, ("Software\\Wow6432Node\\" + name).c_str(), 0,
                              KEY_READ | KEY_WOW64_64KEY, seen.Receive()),
              ERROR_SUCCESS);
    pw::UniqueHKey native;
    EXPECT_EQ(::RegOpenKeyExA(HKEY_LOCAL_MACHINE, ("Software\\" + name).c_str(), 0, KEY_READ | KEY_WOW64_64KEY,
                              native.Receive()),
              ERROR_FILE_NOT_FOUND);

    EXPECT_EQ(registry.DeleteKey(RootKey::LocalMachine, "Software\\" + name), 0);
    EXPECT_EQ(registry.OpenKey(RootKey::LocalMachine, "Software\\" + name, KeyAccess::Read, key),
              platform::kErrorFileNotFound);
}

}  // namespace
}  // namespace orvik::wintest
