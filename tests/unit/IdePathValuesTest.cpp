// The IDE path values keep their form: a value the installation created is
// deleted by its removal, not left empty; a value stored as anything but
// REG_SZ or REG_EXPAND_SZ is left exactly as it is, and the run says why; a
// REG_EXPAND_SZ value keeps its type.
#include <gtest/gtest.h>

#include <algorithm>

#include "StepsTestWorld.h"
#include "common/Text.h"
#include "common/TextEncoding.h"
#include "steps/PathRegistration.h"
#include "steps/Removal.h"

namespace orvik::steptest {
namespace {

struct CreatedCase {
    const char* name;
    Ide ide;
    const char* key;        // below the IDE's key
    const char* value;      // missing before the installation
    bool units;             // the Units group (else the Source group)
    const char* userEntry;  // added by the user after the installation, or nullptr
};

const CreatedCase kCreated[] = {
    {"browsing path", Ide::DelphiXE7, "\\Library", "Browsing Path", false, nullptr},
    {"Win64 library path", Ide::DelphiXE7, "\\Library\\Win64", "Search Path", true, nullptr},
    {"Win32 library path", Ide::DelphiXE7, "\\Library\\Win32", "Search Path", true, nullptr},
    {"C++ Win64 include path", Ide::CppBuilderXE7, "\\C++\\Paths\\Win64", "IncludePath", true, nullptr},
    {"Delphi 7 browsing path", Ide::Delphi7, "\\Library", "Browsing Path", false, nullptr},
    {"browsing path the user added to", Ide::DelphiXE7, "\\Library", "Browsing Path", false, "C:\\Mine"},
};

TEST(IdePathValues, AValueTheInstallationCreatedIsDeletedByItsRemoval) {
    for (const CreatedCase& c : kCreated) {
        SCOPED_TRACE(c.name);
        StepsWorld world(c.ide);
        testing::FakeRegistryStore& reg = world.fake.Registry();
        reg.DeleteValue(RootKey::CurrentUser, world.Key(c.key), c.value);
        const std::string before = world.IdeDump();
        if (c.units)
            AddSearchPath(*world.session, "C:\\Lib\\Units");
        else
            AddBrowsingPath(*world.session, "C:\\Lib\\Source");
        ASSERT_TRUE(reg.HasValue(RootKey::CurrentUser, world.Key(c.key), c.value)) << "created by the installation";
        if (c.userEntry) world.SetText(c.key, c.value, world.Text(c.key, c.value) + ";" + c.userEntry);

        EXPECT_TRUE(RemoveInstalled(*world.session));

        if (c.userEntry) {
            EXPECT_EQ(world.Text(c.key, c.value), c.userEntry) << "the user's entry keeps the value";
        } else {
            EXPECT_FALSE(reg.HasValue(RootKey::CurrentUser, world.Key(c.key), c.value)) << "deleted, not emptied";
            EXPECT_EQ(world.IdeDump(), before);
        }
        EXPECT_TRUE(world.LogNames().empty());
    }
}

TEST(IdePathValues, AValueThatWasThereStaysEvenWhenTheRemovalEmptiesIt) {
    StepsWorld world;
    world.SetText("\\Library", "Browsing Path", "");
    AddBrowsingPath(*world.session, "C:\\Lib\\Source");
    ASSERT_EQ(world.Text("\\Library", "Browsing Path"), "C:\\Lib\\Source");
    RemoveInstalled(*world.session);
    EXPECT_TRUE(world.fake.Registry().HasValue(RootKey::CurrentUser, world.Key("\\Library"), "Browsing Path"));
    EXPECT_EQ(world.Text("\\Library", "Browsing Path"), "");
}

// REG_MULTI_SZ "a", "b" as the registry holds it: UTF-16, each text ended by a zero, and one more.
std::string MultiSz(const std::vector<std::string>& texts) {
    std::string bytes;
    for (const std::string& text : texts) bytes += ToRegSzBytes(Utf8ToUtf16(text));
    return bytes + std::string(2, '\0');
}

struct TypeCase {
    const char* name;
    const char* key;
    const char* value;
    std::uint32_t type;
    std::string data;
    bool units;
    const char* typeName;
};

TEST(IdePathValues, APathStoredAsNoTextIsLeftExactlyAsItIsAndTheRunSaysWhy) {
    const TypeCase cases[] = {
        {"a Win32 library path of several texts", "\\Library\\Win32", "Search Path", platform::kRegMultiSz,
         MultiSz({"C:\\First", "C:\\Second"}), true, "REG_MULTI_SZ"},
        {"a Win64 library path of several texts", "\\Library\\Win64", "Search Path", platform::kRegMultiSz,
         MultiSz({"C:\\First64", "C:\\Second64"}), true, "REG_MULTI_SZ"},
        {"a browsing path of bytes", "\\Library", "Browsing Path", platform::kRegBinary,
         ToRegSzBytes(Utf8ToUtf16("C:\\Src")) + std::string("\x01\x02", 2), false, "REG_BINARY"},
    };
    for (const TypeCase& c : cases) {
        SCOPED_TRACE(c.name);
        StepsWorld world;
        testing::FakeRegistryStore& reg = world.fake.Registry();
        reg.SetValue(RootKey::CurrentUser, world.Key(c.key), c.value, c.type, c.data);
        const auto stored = [&] { return reg.GetValue(RootKey::CurrentUser, world.Key(c.key), c.value); };

        if (c.units)
            AddSearchPath(*world.session, "C:\\Lib\\Units");
        else
            AddBrowsingPath(*world.session, "C:\\Lib\\Source");
        ASSERT_TRUE(stored());
        EXPECT_EQ(stored()->type, c.type);
        EXPECT_EQ(stored()->data, c.data) << "every byte as it was";
        const std::string said = std::string("its value \"") + c.value + "\" in HKEY_CURRENT_USER\\" +
                                 world.Key(c.key) + " is stored as " + c.typeName;
        EXPECT_TRUE(std::any_of(world.paragraphs.begin(), world.paragraphs.end(), [&](const std::string& text) {
            return text.find(said) != std::string::npos;
        })) << ::testing::PrintToString(world.paragraphs);

        EXPECT_TRUE(RemoveInstalled(*world.session));
        EXPECT_EQ(stored()->type, c.type);
        EXPECT_EQ(stored()->data, c.data);
    }
}

TEST(IdePathValues, AnExpandablePathKeepsItsTypeThroughInstallationAndRemoval) {
    StepsWorld world;
    testing::FakeRegistryStore& reg = world.fake.Registry();
    const std::string key = world.Key("\\Library");
    reg.SetValue(RootKey::CurrentUser, key, "Browsing Path", platform::kRegExpandSz,
                 ToRegSzBytes(Utf8ToUtf16("%ORVIKSRC%\\rtl")));
    AddBrowsingPath(*world.session, "C:\\Lib\\Source");
    ASSERT_TRUE(reg.GetValue(RootKey::CurrentUser, key, "Browsing Path"));
    EXPECT_EQ(reg.GetValue(RootKey::CurrentUser, key, "Browsing Path")->type, platform::kRegExpandSz);
    EXPECT_EQ(world.Text("\\Library", "Browsing Path"), "%ORVIKSRC%\\rtl;C:\\Lib\\Source");
    RemoveInstalled(*world.session);
    EXPECT_EQ(reg.GetValue(RootKey::CurrentUser, key, "Browsing Path")->type, platform::kRegExpandSz);
    EXPECT_EQ(world.Text("\\Library", "Browsing Path"), "%ORVIKSRC%\\rtl");
}

}  // namespace
}  // namespace orvik::steptest
