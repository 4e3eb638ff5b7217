// Changes made through the 8-bit registry view to values whose text or name
// lies outside the system code page (Cyrillic under Windows-1252 in the
// in-memory Windows): the journal keeps the old values as the UTF-16 view
// gives them, so that a rollback, or the next start after a kill, writes back
// the very bytes that were there, not their "?" form.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "steps/Transaction.h"
#include "support/CodePage1252.h"
#include "support/FakePlatform.h"

namespace orvik {
namespace {

namespace cp1252 = testing::cp1252;
using platform::KeyAccess;
using platform::RegKey;
using platform::RootKey;

constexpr const char* kKey = "Software\\Ide\\Palette";
// "Proekty" and "Moi" in Cyrillic letters, none of them in Windows-1252.
const std::u16string kCyrillicText = u"C:\\\u041F\u0440\u043E\u0435\u043A\u0442\u044B\\Lib;TGrid";
const std::u16string kCyrillicName = u"\u041C\u043E\u0438";

std::string Utf16Bytes(const std::u16string& text) { return cp1252::ToLittleEndian(text + u'\0'); }

struct World {
    World() {
        auto& reg = fake.Registry();
        reg.SetValue(RootKey::CurrentUser, kKey, "Standard", platform::kRegSz, Utf16Bytes(u"TButton;"));
        // Seeded through the wide view: the store's 8-bit seeding would pass through the code page.
        RegKey key;
        platform::RegistryW& wide = fake.Platform().registryW;
        if (wide.CreateKey(RootKey::CurrentUser, L"Software\\Ide\\Palette", key) != 0) return;
        wide.SetValue(*key, L"Search", platform::kRegSz, Utf16Bytes(kCyrillicText));
        wide.SetValue(*key, L"Expand", platform::kRegExpandSz, Utf16Bytes(kCyrillicText));
        wide.SetValue(*key, L"List", platform::kRegMultiSz,
                      cp1252::ToLittleEndian(kCyrillicText + u'\0' + kCyrillicName + u'\0' + u'\0'));
        wide.SetValue(*key, cp1252::ToWide(kCyrillicName), platform::kRegSz, Utf16Bytes(u"TMine;"));
        fake.Faults().Clear();
    }
    // Every value's name, type and stored bytes, in the order Windows lists them.
    std::string Key() const { return fake.Registry().Export(RootKey::CurrentUser, kKey); }
    testing::FakePlatform fake;
};

struct ChangeCase {
    const char* what;
    void (*change)(platform::RegistryA&);
};

void InKey(platform::RegistryA& registry, void (*change)(platform::RegistryA&, platform::RegKeyHandle&)) {
    RegKey key;
    if (registry.OpenKey(RootKey::CurrentUser, kKey, KeyAccess::All, key) == 0) change(registry, *key);
}

const ChangeCase kChanges[] = {
    {"texts set over",
     [](platform::RegistryA& r) {
         InKey(r, [](platform::RegistryA& a, platform::RegKeyHandle& k) {
             for (const char* name : {"Search", "Expand", "List"})
                 a.SetValue(k, name, platform::kRegSz, std::string("C:\\Orvik") + '\0');
         });
     }},
    {"texts deleted",
     [](platform::RegistryA& r) {
         InKey(r, [](platform::RegistryA& a, platform::RegKeyHandle& k) {
             for (const char* name : {"Search", "Expand", "List"}) a.DeleteValue(k, name);
         });
     }},
    // Every later value, the one with a name outside the code page among them, is set again in
    // its place by the rollback that puts the order back.
    {"the first value deleted and set again",
     [](platform::RegistryA& r) {
         InKey(r, [](platform::RegistryA& a, platform::RegKeyHandle& k) {
             a.DeleteValue(k, "Standard");
             a.SetValue(k, "Standard", platform::kRegSz, std::string("TButton;TOrvikGrid;") + '\0');
         });
     }},
    {"the key deleted", [](platform::RegistryA& r) { r.DeleteKey(RootKey::CurrentUser, kKey); }},
};

TEST(JournalOutsideCodePage, ARollbackGivesBackEveryValueByteForByte) {
    for (const ChangeCase& c : kChanges) {
        SCOPED_TRACE(c.what);
        World world;
        const std::string before = world.Key();
        const auto search = world.fake.Registry().GetValue(RootKey::CurrentUser, kKey, "Search");
        ASSERT_TRUE(search.has_value());
        ASSERT_EQ(search->data, Utf16Bytes(kCyrillicText));
        Transaction tx(world.fake.Platform());
        ASSERT_TRUE(tx.Begin());
        c.change(tx.Platform().registryA);
        ASSERT_NE(world.Key(), before);
        const Transaction::Outcome outcome = tx.Rollback();
        EXPECT_TRUE(outcome.complete) << ::testing::PrintToString(outcome.notUndone);
        EXPECT_EQ(world.Key(), before);
        const auto back = world.fake.Registry().GetValue(RootKey::CurrentUser, kKey, "Search");
        ASSERT_TRUE(back.has_value());
        EXPECT_EQ(back->type, platform::kRegSz);
        EXPECT_EQ(back->data, search->data);
    }
}

TEST(JournalOutsideCodePage, TheNextStartAfterAKillGivesThemBackToo) {
    for (const ChangeCase& c : kChanges) {
        SCOPED_TRACE(c.what);
        World world;
        const std::string before = world.Key();
        {
            Transaction killed(world.fake.Platform());
            ASSERT_TRUE(killed.Begin());
            c.change(killed.Platform().registryA);
        }  // ended without commit or rollback, as a killed program
        Transaction next(world.fake.Platform());
        const Transaction::Recovery recovery = next.RecoverInterrupted();
        EXPECT_EQ(recovery.what, Transaction::Interrupted::RolledBack);
        EXPECT_TRUE(recovery.outcome.complete);
        EXPECT_EQ(world.Key(), before);
    }
}

// Where the code page cannot convert a name, the change is not made: it could not be recorded.
TEST(JournalOutsideCodePage, ANameThatCannotBeConvertedIsNotChanged) {
    World world;
    const std::string before = world.Key();
    Transaction tx(world.fake.Platform());
    ASSERT_TRUE(tx.Begin());
    world.fake.Faults().FailWhen(
        [](const std::string& operation, const std::string&) { return operation == "ToWide"; });
    RegKey key;
    ASSERT_EQ(tx.Platform().registryA.OpenKey(RootKey::CurrentUser, kKey, KeyAccess::All, key), 0);
    EXPECT_NE(tx.Platform().registryA.SetValue(*key, "Search", platform::kRegSz, std::string("x") + '\0'), 0);
    EXPECT_NE(tx.Platform().registryA.DeleteValue(*key, "Standard"), 0);
    key.reset();
    EXPECT_NE(tx.Platform().registryA.DeleteKey(RootKey::CurrentUser, kKey), 0);
    EXPECT_EQ(world.Key(), before);
    world.fake.Faults().FailWhen(nullptr);
    EXPECT_TRUE(tx.Rollback().complete);
    EXPECT_EQ(world.Key(), before);
}

// What could not be undone is named on the finish page, which is in the code page: the
// journal's UTF-8 names are given in it again.
TEST(JournalOutsideCodePage, AValueThatCannotBeUndoneIsNamedInTheCodePage) {
    World world;
    const char* const key = "Software\\Biblioth\xE8que";  // e grave: in Windows-1252
    world.fake.Registry().SetString(RootKey::CurrentUser, key, "Search", "a;b");
    Transaction tx(world.fake.Platform());
    ASSERT_TRUE(tx.Begin());
    RegKey opened;
    ASSERT_EQ(tx.Platform().registryA.OpenKey(RootKey::CurrentUser, key, KeyAccess::All, opened), 0);
    ASSERT_EQ(tx.Platform().registryA.SetValue(*opened, "Search", platform::kRegSz, std::string("a;b;c") + '\0'), 0);
    opened.reset();
    world.fake.Faults().FailWhen([](const std::string& operation, const std::string& subject) {
        return operation == "RegSetValue" && subject == "Search";
    });
    const Transaction::Outcome outcome = tx.Rollback();
    EXPECT_FALSE(outcome.complete);
    EXPECT_EQ(outcome.notUndone,
              std::vector<std::string>{"registry value HKEY_CURRENT_USER\\Software\\Biblioth\xE8que\\Search"});
}

}  // namespace
}  // namespace orvik
