// Texts the IDE keeps for the user with characters outside the system code page
// (Windows-1252 in the in-memory Windows): Cyrillic folder names in the library,
// include and browsing paths, in EnvOptions.proj, in Known Packages and on the
// palette. An installation and its removal leave them exactly as they were, and
// what the installation adds from its own code-page folders (with letters
// beyond ASCII) is stored as the right characters and found again by the removal.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "SetupFormWorld.h"
#include "StepsTestWorld.h"
#include "ide/IdeText.h"
#include "steps/PathRegistration.h"
#include "steps/Registration.h"
#include "steps/Removal.h"
#include "support/CodePage1252.h"
#include "unit/RadStudioEnvOptions.h"

namespace orvik::steptest {
namespace {

namespace cp1252 = testing::cp1252;

// C:\Proekty\Lib in Cyrillic letters, none of them in Windows-1252.
const std::u16string kProjects = u"C:\\\u041F\u0440\u043E\u0435\u043A\u0442\u044B\\Lib";
const char kProjectsUtf8[] = "C:\\\xD0\x9F\xD1\x80\xD0\xBE\xD0\xB5\xD0\xBA\xD1\x82\xD1\x8B\\Lib";
// The installation's own folders: Windows-1252 text with an e grave (U+00E8).
const char kUnits[] = "C:\\Biblioth\xE8que\\Units";
const std::u16string kUnitsText = u"C:\\Biblioth\u00E8que\\Units";
const char kSource[] = "C:\\Biblioth\xE8que\\Source";
const std::u16string kSourceText = u"C:\\Biblioth\u00E8que\\Source";

std::wstring Wide(std::u16string_view text) { return cp1252::ToWide(text); }

// The IDE's values as the wide view sees them: seeded as the IDE writes them
// (UTF-16 with a terminating zero), read as their stored text.
class WideValues {
public:
    // The values below the IDE's base key BaseKey in HKEY_CURRENT_USER.
    WideValues(testing::FakePlatform& fake, std::string baseKey) : fake_(fake), baseKey_(std::move(baseKey)) {}
    explicit WideValues(StepsWorld& world) : WideValues(world.fake, world.Key("")) {}

    void Set(const std::string& sub, std::u16string_view name, std::u16string_view text) {
        platform::RegKey key;
        ASSERT_EQ(registry().CreateKey(RootKey::CurrentUser, KeyOf(sub), key), platform::kErrorSuccess);
        ASSERT_EQ(registry().SetValue(*key, Wide(name), platform::kRegSz,
                                      cp1252::ToLittleEndian(std::u16string(text) + u'\0')),
                  platform::kErrorSuccess);
    }
    // The stored text up to its first zero; nothing when the value is missing.
    std::optional<std::u16string> Text(const std::string& sub, std::u16string_view name) {
        platform::RegKey key;
        if (registry().OpenKey(RootKey::CurrentUser, KeyOf(sub), platform::KeyAccess::Read, key) !=
            platform::kErrorSuccess)
            return std::nullopt;
        platform::RegValue value;
        if (registry().QueryValue(*key, Wide(name), value) != platform::kErrorSuccess) return std::nullopt;
        const std::u16string text = cp1252::FromLittleEndian(value.data);
        return text.substr(0, text.find(u'\0'));
    }
    // Every value of the key in enumeration order: name, type and bytes.
    std::vector<platform::RegNamedValue<wchar_t>> All(const std::string& sub) {
        std::vector<platform::RegNamedValue<wchar_t>> values;
        platform::RegKey key;
        if (registry().OpenKey(RootKey::CurrentUser, KeyOf(sub), platform::KeyAccess::Read, key) !=
            platform::kErrorSuccess)
            return values;
        platform::RegNamedValue<wchar_t> value;
        for (std::uint32_t index = 0; registry().EnumValue(*key, index, value) == platform::kErrorSuccess; ++index)
            values.push_back(value);
        return values;
    }

private:
    platform::RegistryW& registry() { return fake_.Platform().registryW; }
    std::wstring KeyOf(const std::string& sub) const { return Wide(cp1252::Decode(baseKey_ + sub)); }
    testing::FakePlatform& fake_;
    std::string baseKey_;
};

// One path value of the IDE, the user's entry outside the code page added to
// what the IDE keeps there, and the entry the installation adds to it.
struct PathValue {
    const char* sub;
    std::u16string name;
    std::u16string added;
};

TEST(OutsideCodePage, PathEntriesSurviveAnInstallationAndItsRemoval) {
    struct Case {
        const char* what;
        Ide ide;
        std::vector<PathValue> values;
    };
    const std::u16string units64 = kUnitsText + u"\\Win64";
    const std::vector<Case> cases = {
        {"Delphi 7",
         Ide::Delphi7,
         {{"\\Library", u"Search Path", kUnitsText}, {"\\Library", u"Browsing Path", kSourceText}}},
        {"Delphi XE7",
         Ide::DelphiXE7,
         {{"\\Library\\Win32", u"Search Path", kUnitsText},
          {"\\Library\\Win64", u"Search Path", units64},
          {"\\Library", u"Browsing Path", kSourceText}}},
        {"C++Builder XE7",
         Ide::CppBuilderXE7,
         {{"\\C++\\Paths\\Win32", u"LibraryPath", kUnitsText},
          {"\\C++\\Paths\\Win64", u"LibraryPath", units64},
          {"\\C++\\Paths\\Win64", u"IncludePath", units64},
          {"\\Library", u"Browsing Path", kSourceText}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        StepsWorld world(c.ide);
        WideValues values(world);
        std::vector<std::u16string> originals;
        for (const PathValue& value : c.values) {
            const std::optional<std::u16string> own = values.Text(value.sub, value.name);
            ASSERT_TRUE(own);
            originals.push_back(*own + u";" + kProjects);
            values.Set(value.sub, value.name, originals.back());
        }

        EXPECT_FALSE(AddSearchPath(*world.session, kUnits));
        EXPECT_FALSE(AddBrowsingPath(*world.session, kSource));
        for (size_t i = 0; i < c.values.size(); ++i)
            EXPECT_EQ(values.Text(c.values[i].sub, c.values[i].name), originals[i] + u";" + c.values[i].added)
                << c.values[i].sub;
        // The log holds the folders as the window gave them.
        EXPECT_EQ(world.LogText("SearchPath"), kUnits);
        EXPECT_EQ(world.LogText("BrowsePath"), kSource);

        // Installed again: each folder is found, nothing is added twice.
        EXPECT_TRUE(AddSearchPath(*world.session, kUnits));
        EXPECT_TRUE(AddBrowsingPath(*world.session, kSource));

        RemoveInstalled(*world.session);
        for (size_t i = 0; i < c.values.size(); ++i)
            EXPECT_EQ(values.Text(c.values[i].sub, c.values[i].name), originals[i]) << c.values[i].sub;
    }
}

TEST(OutsideCodePage, EnvOptionsKeepsItsEntryAndGainsNoQuestionMarks) {
    StepsWorld world(Ide::DelphiXE7);
    const std::string appData = "C:\\Users\\Tester\\AppData\\Roaming";
    world.fake.Shell().environment["APPDATA"] = appData;
    const std::string file = appData + "\\Embarcadero\\BDS\\15.0\\EnvOptions.proj";
    // The IDE keeps the entry in its registry value and in the file alike.
    const std::string original =
        "\xEF\xBB\xBF" + testing::RadStudioFile({{"D:Win32", std::string(";") + kProjectsUtf8}});
    world.fake.Files().AddFile(file, original);
    WideValues values(world);
    values.Set("\\Library\\Win32", u"Search Path", *values.Text("\\Library\\Win32", u"Search Path") + u";" + kProjects);

    AddSearchPath(*world.session, kUnits);
    const std::string unitsUtf8 = "C:\\Biblioth\xC3\xA8que\\Units";
    EXPECT_EQ(*world.fake.Files().Content(file),
              "\xEF\xBB\xBF" + testing::RadStudioFile({{"D:Win32", std::string(";") + kProjectsUtf8 + ";" + unitsUtf8},
                                                       {"D:Win64", ";" + unitsUtf8 + "\\Win64"}}));

    RemoveInstalled(*world.session);
    EXPECT_EQ(*world.fake.Files().Content(file), original);
}

TEST(OutsideCodePage, KnownPackagesOfOtherFoldersStayAndOursIsRemovedAgain) {
    StepsWorld world(Ide::DelphiXE7);
    WideValues values(world);
    const std::u16string userPackage = u"C:\\\u041F\u0440\u043E\u0435\u043A\u0442\u044B\\Bpl\\User.bpl";
    const std::u16string userDescription = u"\u041A\u043E\u043C\u043F\u043E\u043D\u0435\u043D\u0442\u044B";
    values.Set("\\Known Packages", userPackage, userDescription);
    const std::vector<platform::RegNamedValue<wchar_t>> before = values.All("\\Known Packages");

    world.session->DplOutputDir = "C:\\Biblioth\xE8que\\Bpl";
    world.fake.Files().AddFile("C:\\Biblioth\xE8que\\Bpl\\Orvik.bpl", "bpl");
    world.SetSections({"[REGISTER]", "PACKAGE=Orvik.bpl Orvik Comp\xF6nents"});
    RegisterListed(*world.session);

    const std::u16string ours = u"C:\\Biblioth\u00E8que\\Bpl\\Orvik.bpl";
    EXPECT_EQ(values.Text("\\Known Packages", ours), u"Orvik Comp\u00F6nents");
    EXPECT_EQ(values.Text("\\Known Packages", userPackage), userDescription);
    EXPECT_EQ(world.LogText("Package1"), "C:\\Biblioth\xE8que\\Bpl\\Orvik.bpl");

    RemoveInstalled(*world.session);
    EXPECT_FALSE(values.Text("\\Known Packages", ours));
    const std::vector<platform::RegNamedValue<wchar_t>> after = values.All("\\Known Packages");
    ASSERT_EQ(after.size(), before.size());
    for (size_t i = 0; i < after.size(); ++i) {
        EXPECT_EQ(after[i].name, before[i].name);
        EXPECT_EQ(after[i].value.data, before[i].value.data);
    }
}

// The palette move sets values again: a page named in Cyrillic keeps its name,
// type and bytes, and the removal takes our class out of a Cyrillic page too.
TEST(OutsideCodePage, PalettePagesKeepTheirNamesAndTexts) {
    StepsWorld world(Ide::DelphiXE7);
    WideValues values(world);
    const std::u16string page = u"\u041A\u043E\u043C\u043F\u043E\u043D\u0435\u043D\u0442\u044B";
    const std::u16string classes = u"\u041C\u043E\u0438.TMyButton;";
    const std::u16string shared = u"\u041C\u043E\u0438";  // a page that also got our class by hand
    values.Set("\\Palette", page, classes);
    values.Set("\\Palette", shared, u"\u041C\u043E\u0438.TMyEdit;Quarry.TQuarryAlpha;");
    const std::vector<platform::RegNamedValue<wchar_t>> seeded = values.All("\\Palette");

    world.session->PaletteText = "Quarry";
    world.SetSections({"[REGISTER]", "COMPONENT=TQuarryAlpha"});
    RegisterListed(*world.session);

    // Moved behind "Data Controls": everything after it was set again.
    const std::vector<platform::RegNamedValue<wchar_t>> moved = values.All("\\Palette");
    std::vector<std::wstring> order;
    for (const auto& value : moved) order.push_back(value.name);
    EXPECT_EQ(order, (std::vector<std::wstring>{L"Standard", L"Data Controls", L"Quarry", L"Win32", Wide(page),
                                                Wide(shared)}));
    for (const auto& value : seeded) {
        bool kept = false;
        for (const auto& now : moved)
            kept = kept ||
                   (now.name == value.name && now.value.type == value.value.type && now.value.data == value.value.data);
        EXPECT_TRUE(kept) << cp1252::Encode(cp1252::FromWide(value.name));
    }
    EXPECT_EQ(values.Text("\\Palette", u"Quarry"), u"Quarry.TQuarryAlpha;");

    RemoveInstalled(*world.session);
    EXPECT_EQ(values.Text("\\Palette", page), classes);
    // The class was on the user's page before: it stays there; the page the installation made goes.
    EXPECT_EQ(values.Text("\\Palette", shared), u"\u041C\u043E\u0438.TMyEdit;Quarry.TQuarryAlpha;");
    EXPECT_EQ(values.Text("\\Palette", u"Quarry"), std::nullopt);
}

// The window offers the IDE's folders and pages it can show: those with a form
// in the code page, converted to it; the others cannot be shown or reached.
TEST(OutsideCodePage, TheWindowOffersWhatTheCodePageCanShow) {
    formtest::SetupFormWorld world(seeded::Ide::Delphi7);
    WideValues values(world.fake, formtest::kD7Key);
    values.Set("\\Library", u"Search Path", u"$(DELPHI)\\Lib;" + kProjects + u";" + kUnitsText);
    values.Set("\\Palette", u"Donn\u00E9es", u"TDataView;");
    values.Set("\\Palette", u"\u041C\u043E\u0438", u"TMine;");
    TSetupForm& form = world.Form();
    EXPECT_EQ(form.UnitGroup().Edit.Items, (std::vector<std::string>{"C:\\Orvik", "$(DELPHI)\\Lib", kUnits}));
    EXPECT_EQ(form.PaletteEdit.Items, (std::vector<std::string>{"", "Standard",
                                                                "Donn\xE9"
                                                                "es"}));
}

// Code page and UTF-8 through the (Windows-1252) shell: a text comes back in
// the code page only when every character has a form there.
TEST(OutsideCodePage, CodePageAndUtf8Conversions) {
    testing::FakePlatform fake;
    platform::Shell& shell = fake.Platform().shell;
    EXPECT_EQ(CodePageToUtf8(shell, "C:\\Jos\xE9 \x80"), "C:\\Jos\xC3\xA9 \xE2\x82\xAC");
    EXPECT_EQ(Utf8ToCodePage(shell, "C:\\Jos\xC3\xA9 \xE2\x82\xAC"), "C:\\Jos\xE9 \x80");
    EXPECT_EQ(Utf8ToCodePage(shell, kProjectsUtf8), std::nullopt);
    EXPECT_EQ(Utf8ToCodePage(shell, "C:\\\xD0\x96"), std::nullopt);
    EXPECT_EQ(Utf8ToCodePage(shell, "$(BDS)\\Lib"), "$(BDS)\\Lib");
    fake.Faults().FailWhen([](const std::string& op, const std::string&) { return op == "ToWide"; });
    EXPECT_EQ(CodePageToUtf8(shell, "Jos\xE9"), std::nullopt);
    EXPECT_EQ(CodePageToUtf8(shell, "Plain"), "Plain");  // ASCII needs no conversion
}

// A folder the code page cannot read is added nowhere and recorded nowhere.
TEST(OutsideCodePage, AFolderThatCannotBeConvertedChangesNothing) {
    StepsWorld world(Ide::Delphi7);
    const std::string before = world.IdeDump();
    world.fake.Faults().FailWhen([](const std::string& op, const std::string&) { return op == "ToWide"; });
    EXPECT_FALSE(AddSearchPath(*world.session, kUnits));
    EXPECT_FALSE(AddBrowsingPath(*world.session, kSource));
    EXPECT_EQ(world.IdeDump(), before);
    EXPECT_TRUE(world.LogNames().empty());
}

}  // namespace
}  // namespace orvik::steptest
