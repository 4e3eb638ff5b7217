// Bad registry values: the wrong type where the IDE model reads a text and
// where the settings store reads a boolean, empty values, megabytes of library
// path, and folder names outside ASCII in the system code page (Windows-1252).
#include <gtest/gtest.h>

#include <string>

#include "StepsTestWorld.h"
#include "ide/LibraryInstall.h"
#include "settings/EasyRegistry.h"
#include "settings/WideRegistry.h"
#include "setup/SetupForm.h"
#include "steps/PathRegistration.h"
#include "steps/Removal.h"
#include "support/CodePage1252.h"
#include "support/FakePlatform.h"

namespace orvik::steptest {
namespace {

using namespace std::string_literals;
namespace cp1252 = testing::cp1252;

// The stored bytes of a UTF-16 text as Windows keeps a REG_SZ, with its terminator.
std::string Utf16Data(std::u16string_view text) { return cp1252::ToLittleEndian(std::u16string(text) + u'\0'); }

// A library path of about Bytes bytes: clean, distinct entries.
std::string LongLibraryPath(std::size_t bytes) {
    std::string path;
    for (int i = 0; path.size() < bytes; ++i)
        path += (path.empty() ? "" : ";") + ("C:\\Lib\\Folder" + std::to_string(i));
    return path;
}

TEST(BadInputRegistry, TheIdeModelReadsAnyTypeUpToItsFirstZeroByte) {
    struct Case {
        const char* name;
        std::uint32_t type;
        std::string data;  // as stored
        std::string expected;
    };
    const Case cases[] = {
        {"DWORD where a text is read", platform::kRegDword, "ICD\0"s, "ICD"},
        {"DWORD 0", platform::kRegDword, "\0\0\0\0"s, ""},
        {"DWORD 15", platform::kRegDword, "\x0F\0\0\0"s, "\x0F"},
        {"binary with a zero inside", platform::kRegBinary, "abc\0def"s, "abc"},
        {"expandable text, not expanded", platform::kRegExpandSz, Utf16Data(u"%BDS%\\lib"), "%BDS%\\lib"},
        {"multi-string: its first text", platform::kRegMultiSz, Utf16Data(u"C:\\A\0C:\\B\0"s), "C:\\A"},
        {"text without its terminator", platform::kRegSz, cp1252::ToLittleEndian(u"C:\\Lib"), "C:\\Lib"},
        {"empty text, no bytes at all", platform::kRegSz, "", ""},
        {"no type", platform::kRegNone, "x", "x"},
    };
    for (const Case& c : cases) {
        StepsWorld world(Ide::Delphi7);
        world.fake.Registry().SetValue(RootKey::CurrentUser, world.Key("\\Library"), "Value", c.type, c.data);
        EXPECT_EQ(world.install->ReadString(RootKey::CurrentUser, "\\Library", "Value"), c.expected) << c.name;
    }
}

TEST(BadInputRegistry, ARootFolderStoredAsDwordGivesItsBytesAndAZeroDwordNoInstallation) {
    for (const auto& [data, rootDir] : {std::pair{"D:\\\0"s, "D:\\"s}, std::pair{"\0\0\0\0"s, ""s}}) {
        testing::FakePlatform fake;
        fake.Registry().SetValue(RootKey::LocalMachine, "SOFTWARE\\Borland\\Delphi\\7.0", "RootDir",
                                 platform::kRegDword, data);
        SetupState state;
        TComponentInstall install(fake.Platform(), state, "Delphi", 7, "Delphi 7", false);
        EXPECT_EQ(install.RootDir, rootDir);
        EXPECT_EQ(install.IsInstalled, !rootDir.empty());
    }
}

TEST(BadInputRegistry, TheSettingsStoreRefusesATextWhereItReadsABooleanOrInteger) {
    StepsWorld world;
    world.registry->SetSection("Choices");
    world.registry->WriteString("SetupUnit", "yes");
    world.registry->WriteInteger("SetupPalette", 7);
    try {
        world.registry->ReadBool("SetupUnit", true);
        ADD_FAILURE() << "no error for a text read as a boolean";
    } catch (const ERegistryException& error) {
        EXPECT_STREQ(error.what(), "Invalid data type for 'SetupUnit'");
    }
    EXPECT_THROW(world.registry->ReadInteger("SetupUnit", 0), ERegistryException);
    EXPECT_THROW(world.registry->ReadString("SetupPalette", "x"), ERegistryException);
    // The stored value is left as it was.
    EXPECT_EQ(world.registry->ReadString("SetupUnit", ""), "yes");
}

TEST(BadInputRegistry, EmptyValuesReadAsEmptyNotAsTheDefault) {
    StepsWorld world;
    world.registry->SetSection("Choices");
    const std::string key = "software\\Marrowind\\Orvik\\Install\\Choices";
    world.fake.Registry().SetValue(RootKey::CurrentUser, key, "NoBytes", platform::kRegSz, "");
    world.fake.Registry().SetValue(RootKey::CurrentUser, key, "JustTheEnd", platform::kRegSz, "\0\0"s);
    world.fake.Registry().SetValue(RootKey::CurrentUser, key, "ShortDword", platform::kRegDword, "");
    EXPECT_EQ(world.registry->ReadString("NoBytes", "default"), "");
    EXPECT_EQ(world.registry->ReadString("JustTheEnd", "default"), "");
    EXPECT_FALSE(world.registry->ReadBool("ShortDword", true));  // no bytes: zero
}

// The window's start-up over remembered choices and a log of the wrong types:
// each bad value counts as not remembered, the rest are restored.
TEST(BadInputRegistry, StartUpTakesRememberedValuesOfTheWrongTypeAsNotRemembered) {
    const std::string choices = "software\\Marrowind\\Orvik\\Install\\DelphiDelphi 7";
    auto start = [&](testing::FakePlatform& fake) {
        fake.Files().AddFile("C:\\Dist\\Setup.ini",
                             "Language=Delphi 7\r\nComponent=Orvik\r\nPrimaryDirectory=C:\\Orvik\r\n"
                             "RegistrySection=Orvik\\Install\r\n");
        fake.Files().AddFile("C:\\Dist\\Units\\a.dcu", "u");
        fake.Files().AddFile("C:\\Dist\\Source\\a.pas", "s");
        fake.Files().AddFolder("C:\\D7");
        fake.Registry().SetString(RootKey::LocalMachine, "SOFTWARE\\Borland\\Delphi\\7.0", "RootDir", "C:\\D7");
    };
    testing::FakePlatform plain;
    start(plain);
    SetupState plainState;
    TSetupForm baseline(plain.Platform(), plainState);
    baseline.FormCreate();

    testing::FakePlatform fake;
    start(fake);
    testing::FakeRegistryStore& reg = fake.Registry();
    reg.SetString(RootKey::CurrentUser, choices, "SetupUnit", "no");              // text for a boolean
    reg.SetDword(RootKey::CurrentUser, choices, "SetupUnitPath", 5);              // number for a folder
    reg.SetDword(RootKey::CurrentUser, choices, "SetupSource", 0);                // right type: unticked
    reg.SetString(RootKey::CurrentUser, choices, "SetupSourcePath", "C:\\Mine");  // right type: restored
    reg.SetValue(RootKey::CurrentUser, choices, "SetupPalette", platform::kRegBinary, "\x01\x02");
    reg.SetDword(RootKey::CurrentUser, choices + "\\Log", "SourceDir", 1);
    SetupState state;
    TSetupForm form(fake.Platform(), state);
    form.FormCreate();

    EXPECT_FALSE(form.Terminated);
    EXPECT_EQ(form.UnitGroup().Check.Checked, baseline.UnitGroup().Check.Checked);
    EXPECT_EQ(form.UnitGroup().Edit.Text, baseline.UnitGroup().Edit.Text);
    EXPECT_FALSE(form.SourceGroup().Check.Checked);
    EXPECT_EQ(form.SourceGroup().Edit.Text, "C:\\Mine");
    EXPECT_EQ(form.PaletteEdit.Text, baseline.PaletteEdit.Text);
    EXPECT_EQ(form.SourceDir, "");
    // Nothing was rewritten by reading.
    EXPECT_EQ(reg.GetString(RootKey::CurrentUser, choices, "SetupUnit"), "no");
    EXPECT_EQ(reg.GetValue(RootKey::CurrentUser, choices, "SetupPalette")->data, "\x01\x02");
}

TEST(BadInputRegistry, AnEmptyLibraryPathGetsTheFolderAloneAndLosesItAgainOnRemoval) {
    StepsWorld world(Ide::Delphi7);
    world.fake.Registry().SetValue(RootKey::CurrentUser, world.Key("\\Library"), "Search Path", platform::kRegSz, "");
    AddSearchPath(*world.session, "C:\\Orvik\\Units\\");
    EXPECT_EQ(world.Text("\\Library", "Search Path"), "C:\\Orvik\\Units");
    RemoveInstalled(*world.session);
    EXPECT_EQ(world.Text("\\Library", "Search Path"), "");
    EXPECT_TRUE(world.fake.Registry().HasValue(RootKey::CurrentUser, world.Key("\\Library"), "Search Path"));
}

TEST(BadInputRegistry, AThreeMegabyteLibraryPathIsReadWholeAndWrittenBackWhole) {
    StepsWorld world(Ide::Delphi7);
    const std::string path = LongLibraryPath(3u << 20);
    world.SetText("\\Library", "Search Path", path);
    EXPECT_EQ(world.install->ReadString(RootKey::CurrentUser, "\\Library", "Search Path").size(), path.size());

    EXPECT_FALSE(AddSearchPath(*world.session, "C:\\Orvik\\Units"));
    EXPECT_EQ(world.Text("\\Library", "Search Path"), path + ";C:\\Orvik\\Units");
    EXPECT_EQ(world.LogText("SearchPath"), "C:\\Orvik\\Units");
    // The removal restores the value exactly.
    RemoveInstalled(*world.session);
    EXPECT_EQ(world.Text("\\Library", "Search Path"), path);
}

TEST(BadInputRegistry, ACodePageFolderNameRoundTripsThroughTheEightBitView) {
    StepsWorld world(Ide::Delphi7);
    const std::string folder = "C:\\Biblioth\xE8que\\Units";  // Windows-1252 e grave
    ASSERT_TRUE(world.install->WriteString(RootKey::CurrentUser, "\\Library", "Test", folder));
    // Stored as UTF-16: e grave is U+00E8.
    EXPECT_EQ(world.fake.Registry().GetValue(RootKey::CurrentUser, world.Key("\\Library"), "Test")->data,
              cp1252::ToLittleEndian(u"C:\\Biblioth\u00E8que\\Units"));
    EXPECT_EQ(world.install->ReadString(RootKey::CurrentUser, "\\Library", "Test"), folder);

    // The whole path registration: IDE value (8-bit view), log (wide view), removal.
    AddSearchPath(*world.session, folder);
    EXPECT_EQ(world.Text("\\Library", "Search Path"), "$(DELPHI)\\Lib;$(DELPHI)\\Bin;" + folder);
    EXPECT_EQ(world.LogText("SearchPath"), folder);
    world.log->WriteCounts("D:\\Biblioth\xE8que\\");
    EXPECT_EQ(world.log->ReadSourceDir(), "D:\\Biblioth\xE8que\\");
    RemoveInstalled(*world.session);
    EXPECT_EQ(world.Text("\\Library", "Search Path"), "$(DELPHI)\\Lib;$(DELPHI)\\Bin");
}

// An entry the IDE stored with a character outside the system code page
// survives the installation and the removal: read through the 8-bit view it
// would come back as "C:\?\Lib" and be written back so.
TEST(BadInputRegistry, AFolderNameOutsideTheCodePageInTheLibraryPathSurvivesAnInstallation) {
    // The IDE writes its paths in UTF-16; Cyrillic Zhe has no byte in Windows-1252.
    StepsWorld world(Ide::Delphi7);
    world.fake.Registry().SetValue(RootKey::CurrentUser, world.Key("\\Library"), "Search Path", platform::kRegSz,
                                   Utf16Data(u"$(DELPHI)\\Lib;C:\\\u0416\\Lib"));
    AddSearchPath(*world.session, "C:\\Orvik\\Units");
    const std::optional<platform::RegValue> stored =
        world.fake.Registry().GetValue(RootKey::CurrentUser, world.Key("\\Library"), "Search Path");
    ASSERT_TRUE(stored);
    EXPECT_NE(cp1252::FromLittleEndian(stored->data).find(u"C:\\\u0416\\Lib"), std::u16string::npos)
        << "the entry came back as " << world.Text("\\Library", "Search Path");

    RemoveInstalled(*world.session);
    const std::optional<platform::RegValue> restored =
        world.fake.Registry().GetValue(RootKey::CurrentUser, world.Key("\\Library"), "Search Path");
    ASSERT_TRUE(restored);
    EXPECT_EQ(cp1252::FromLittleEndian(restored->data), u"$(DELPHI)\\Lib;C:\\\u0416\\Lib");
}

}  // namespace
}  // namespace orvik::steptest
