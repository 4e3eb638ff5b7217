// The journal on the real registry (Windows-1252 in the test prefix): values
// whose text or name lies outside the code page, changed through the 8-bit
// view, which reads them in their "?" form, come back from a rollback with
// their very bytes, since the journal keeps them as the UTF-16 view reads them.
#include "platform/win32/Win32Api.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "common/Text.h"
#include "platform/win32/Win32Platform.h"
#include "steps/Transaction.h"
#include "win/Sandbox.h"

namespace orvik::wintest {
namespace {

using platform::KeyAccess;
using platform::RegKey;
using platform::RootKey;
namespace pw = platform::win32;

constexpr const char* kKey = "Software\\OrvikWin\\Palette";
const std::wstring kWideKey = L"Software\\OrvikWin\\Palette";
// C:\Proekty\Lib and "Moi" in Cyrillic letters, none of them in Windows-1252.
const std::wstring kCyrillicText = L"C:\\\u041F\u0440\u043E\u0435\u043A\u0442\u044B\\Lib;TGrid";
const std::wstring kCyrillicName = L"\u041C\u043E\u0438";

std::string Utf16Bytes(const std::wstring& text) {
    std::string bytes;
    for (const wchar_t unit : text + L'\0') {
        bytes.push_back(static_cast<char>(unit & 0xFF));
        bytes.push_back(static_cast<char>((unit >> 8) & 0xFF));
    }
    return bytes;
}

class JournalOutsideCodePageWine : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(sandbox_.Ready());
        ASSERT_EQ(::GetACP(), 1252u) << "the test's texts lie outside Windows-1252";
        RegKey key;
        ASSERT_EQ(W().CreateKey(RootKey::CurrentUser, kWideKey, key), 0);
        ASSERT_EQ(W().SetValue(*key, L"Standard", platform::kRegSz, Utf16Bytes(L"TButton;")), 0);
        ASSERT_EQ(W().SetValue(*key, L"Search", platform::kRegSz, Utf16Bytes(kCyrillicText)), 0);
        ASSERT_EQ(W().SetValue(*key, L"List", platform::kRegMultiSz,
                               Utf16Bytes(kCyrillicText + L'\0' + kCyrillicName + L'\0')),
                  0);
        ASSERT_EQ(W().SetValue(*key, kCyrillicName, platform::kRegSz, Utf16Bytes(L"TMine;")), 0);
    }

    platform::RegistryA& A() { return platform_.Get().registryA; }
    platform::RegistryW& W() { return platform_.Get().registryW; }

    // Every value of the key as RegEnumValueW gives it: name, type and bytes, sorted by name
    // (Wine lists a key's values by name, Windows in the order they were made).
    std::vector<std::string> Values() {
        std::vector<std::string> values;
        RegKey key;
        if (W().OpenKey(RootKey::CurrentUser, kWideKey, KeyAccess::Read, key) != 0) return values;
        for (std::uint32_t index = 0;; ++index) {
            platform::RegNamedValue<wchar_t> value;
            if (W().EnumValue(*key, index, value) != 0) break;
            values.push_back(Utf16ToUtf8(value.name) + " " + std::to_string(value.value.type) + " " + value.value.data);
        }
        std::sort(values.begin(), values.end());
        return values;
    }

    RegistrySandbox sandbox_;
    pw::Win32Platform platform_;
};

TEST_F(JournalOutsideCodePageWine, ARollbackGivesBackTheirBytesThoughTheEightBitViewReadsThemAsQuestionMarks) {
    const std::vector<std::string> before = Values();
    ASSERT_EQ(before.size(), 4u);
    {
        // What the 8-bit view makes of such a text: the reason the journal does not read it there.
        RegKey key;
        ASSERT_EQ(A().OpenKey(RootKey::CurrentUser, kKey, KeyAccess::Read, key), 0);
        platform::RegValue value;
        ASSERT_EQ(A().QueryValue(*key, "Search", value), 0);
        EXPECT_NE(value.data.find("?"), std::string::npos) << value.data;
    }
    struct Case {
        const char* what;
        void (*change)(platform::RegistryA&);
    };
    const Case cases[] = {
        {"texts set over",
         [](platform::RegistryA& r) {
             RegKey key;
             if (r.OpenKey(RootKey::CurrentUser, kKey, KeyAccess::All, key) != 0) return;
             for (const char* name : {"Search", "List"})
                 r.SetValue(*key, name, platform::kRegSz, std::string("C:\\Orvik") + '\0');
         }},
        {"texts deleted",
         [](platform::RegistryA& r) {
             RegKey key;
             if (r.OpenKey(RootKey::CurrentUser, kKey, KeyAccess::All, key) != 0) return;
             for (const char* name : {"Search", "List"}) r.DeleteValue(*key, name);
         }},
        {"the key deleted", [](platform::RegistryA& r) { r.DeleteKey(RootKey::CurrentUser, kKey); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Transaction tx(platform_.Get());
        ASSERT_TRUE(tx.Begin());
        c.change(tx.Platform().registryA);
        ASSERT_NE(Values(), before);
        const Transaction::Outcome outcome = tx.Rollback();
        EXPECT_TRUE(outcome.complete) << ::testing::PrintToString(outcome.notUndone);
        EXPECT_EQ(Values(), before);
    }
}

}  // namespace
}  // namespace orvik::wintest
