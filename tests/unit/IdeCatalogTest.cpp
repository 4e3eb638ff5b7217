// The table of known IDE releases and the scan of the ones installed here.
#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <sstream>
#include <string>

#include "common/SetupState.h"
#include "ide/IdeCatalog.h"
#include "ide/LibraryInstall.h"
#include "config/Config.h"
#include "support/FakePlatform.h"

namespace orvik {
namespace {

using platform::RootKey;

// What the configuration the table suggests for each BDS release decodes to must
// be that release's key: the table and the decoding cannot drift apart.
TEST(IdeCatalog, SuggestedConfigurationFindsEachRelease) {
    // Each row takes the way start-up takes: configuration lines, then ReadIdeSelection, then the
    // model's constructor. No registry data is seeded, since key, version and layout are worked
    // out from the arguments alone.
    for (const IdeRelease& release : IdeReleases()) {
        SCOPED_TRACE(DisplayName(release));
        StringList config;
        // The flag asks for the Delphi name except on the C++Builder line, where a Delphi text
        // would lead to a key of another product.
        config.Add("Language=" + SuggestedLanguage(release, release.Line != IdeLine::CppBuilder));
        // A release without a LanguageVersion gets no such line, so its language text alone must
        // lead to the key.
        if (!release.LanguageVersion.empty()) config.Add("LanguageVersion=" + std::string(release.LanguageVersion));
        const IdeSelection selection = ReadIdeSelection(config);
        testing::FakePlatform fake;
        SetupState state;
        const TComponentInstall ide(fake.Platform(), state, selection.LanguageName, selection.VersionCode,
                                    selection.LanguageText, selection.VersionGiven);
        // The state keeps its default vendor folder, so from version 8 on this holds only while
        // that default agrees with the name passed here.
        EXPECT_EQ(ide.RegKey, ReleaseRegKey(release, "Embarcadero"));
        EXPECT_EQ(ide.Version, release.Version);
        EXPECT_EQ(ide.IsBDS, release.Line == IdeLine::Bds);
    }
}

// The version text of each release, without "LanguageVersion", decodes to it too,
// except where the table maps no text (13 Florence).
TEST(IdeCatalog, VersionTextsDecodeToTheirRelease) {
    for (const IdeRelease& release : IdeReleases()) {
        // The classic lines are left out because their numbers belong to Delphi and C++Builder
        // keys, not to BDS versions.
        if (release.Line != IdeLine::Bds || release.VersionText.empty()) continue;
        SCOPED_TRACE(DisplayName(release));
        // The empty first argument stands for a missing LanguageVersion. The result is a code and
        // not yet a BDS version, so the model gets it with the last argument false and decodes it
        // once more, as 2087 becomes 15.
        const int code = DecodeVersionNumber("", std::string(release.VersionText));
        testing::FakePlatform fake;
        SetupState state;
        const TComponentInstall ide(fake.Platform(), state, "Delphi", code, "", false);
        EXPECT_EQ(ide.Version, release.Version);
    }
}

TEST(IdeCatalog, LookupAndNames) {
    struct Row {
        int bds;
        const char* display;
        const char* language;
    };
    const Row rows[] = {
        {3, "RAD Studio 2005", "Delphi 2005"},
        {15, "RAD Studio XE7", "Delphi XE7"},
        {19, "RAD Studio 10.2 Tokyo", "Delphi 12"},
        {23, "RAD Studio 12 Athens", "Delphi 16"},
        {37, "RAD Studio 13 Florence", "Delphi 13 Florence"},
    };
    for (const Row& row : rows) {
        const IdeRelease* release = FindBdsRelease(row.bds);
        ASSERT_NE(release, nullptr) << row.bds;
        EXPECT_EQ(DisplayName(*release), row.display);
        EXPECT_EQ(SuggestedLanguage(*release, true), row.language);
    }
    for (int missing : {0, 2, 13, 24, 36, 38}) EXPECT_EQ(FindBdsRelease(missing), nullptr) << missing;
    ASSERT_NE(FindClassicRelease(IdeLine::Delphi, 7), nullptr);
    EXPECT_EQ(FindClassicRelease(IdeLine::CppBuilder, 7), nullptr);
    EXPECT_EQ(ReleaseRegKey(*FindBdsRelease(6), "Embarcadero"), "SOFTWARE\\CodeGear\\BDS\\6.0");
    EXPECT_EQ(ReleaseRegKey(*FindBdsRelease(22), "Acme"), "SOFTWARE\\Acme\\BDS\\22.0");
}

// Versions 12 and 14 are the two sides of the change, as there is no release 13; 3 and 37 are the
// ends of the table.
TEST(IdeCatalog, DocumentsFolderMovedWithXE6) {
    EXPECT_EQ(BdsDocumentsFolder(3), "RAD Studio");
    EXPECT_EQ(BdsDocumentsFolder(12), "RAD Studio");
    EXPECT_EQ(BdsDocumentsFolder(14), "Embarcadero\\Studio");
    EXPECT_EQ(BdsDocumentsFolder(37), "Embarcadero\\Studio");
}

TEST(IdeCatalog, FindsInstalledIdesWithARootDir) {
    testing::FakePlatform fake;
    auto& reg = fake.Registry();
    reg.SetString(RootKey::LocalMachine, "SOFTWARE\\Embarcadero\\BDS\\23.0", "RootDir", "C:\\Studio\\23.0\\");
    reg.SetString(RootKey::LocalMachine, "SOFTWARE\\Embarcadero\\BDS\\15.0", "RootDir", "C:\\Studio\\15.0\\");
    reg.SetString(RootKey::LocalMachine, "SOFTWARE\\Borland\\Delphi\\7.0", "RootDir", "C:\\D7");
    reg.SetString(RootKey::LocalMachine, "SOFTWARE\\CodeGear\\BDS\\6.0", "RootDir", "C:\\RS2009\\");
    // Left behind by an uninstaller: a key without RootDir is no installed IDE.
    reg.SetString(RootKey::LocalMachine, "SOFTWARE\\Embarcadero\\BDS\\19.0", "Edition", "Pro");
    // A version the table does not know must still be found. It has no product name, so it is
    // listed as "BDS 99.0".
    reg.SetString(RootKey::LocalMachine, "SOFTWARE\\Embarcadero\\BDS\\99.0", "RootDir", "C:\\Future\\");
    // This key is found only through the vendor name passed to the scan, which adds a place to
    // look and does not replace the Embarcadero one.
    reg.SetString(RootKey::LocalMachine, "SOFTWARE\\Acme\\BDS\\22.0", "RootDir", "C:\\Acme\\");

    const std::vector<InstalledIde> found = FindInstalledIdes(fake.Platform().registryA, "Acme");
    std::vector<std::string> keys, names;
    for (const InstalledIde& ide : found) {
        keys.push_back(ide.RegKey);
        names.push_back(ide.Name);
    }
    // The order is part of the result: classic IDEs first, then BDS by version, the extra vendor
    // last. Version 23 was seeded before 15, so seeding order does not decide it.
    EXPECT_EQ(keys, (std::vector<std::string>{"SOFTWARE\\Borland\\Delphi\\7.0", "SOFTWARE\\CodeGear\\BDS\\6.0",
                                              "SOFTWARE\\Embarcadero\\BDS\\15.0", "SOFTWARE\\Embarcadero\\BDS\\23.0",
                                              "SOFTWARE\\Embarcadero\\BDS\\99.0", "SOFTWARE\\Acme\\BDS\\22.0"}));
    EXPECT_EQ(names, (std::vector<std::string>{"Delphi 7", "RAD Studio 2009", "RAD Studio XE7", "RAD Studio 12 Athens",
                                               "BDS 99.0", "RAD Studio 11 Alexandria"}));
    // The folder is handed on as stored, with no backslash added.
    EXPECT_EQ(found[0].RootDir, "C:\\D7");
    // An empty registry gives an empty list. The temporary platform lives until the end of the
    // full expression, which is long enough for the scan.
    EXPECT_TRUE(FindInstalledIdes(testing::FakePlatform().Platform().registryA, "Embarcadero").empty());
}

// The vendor docs' table of IDE names is this table: a release added here and
// not there (or a typo there) fails. On failure the expected block is printed.
TEST(IdeCatalog, VendorDocsTableIsTheCatalogue) {
    std::string expected =
        "| IDE | BDS version | Registry key (HKLM and HKCU) | `Language` | `LanguageVersion` | `$(BDSCOMMONDIR)` |\n"
        "|---|---|---|---|---|---|\n";
    for (const IdeRelease& release : IdeReleases()) {
        const bool bds = release.Line == IdeLine::Bds;
        const std::string version = std::to_string(release.Version) + ".0";
        // One row has six cells in the order of the header. Classic IDEs have no BDS version and
        // no common folder, so those cells hold a dash and the LanguageVersion cell says (none).
        expected += "| " + DisplayName(release) + " | " + (bds ? version : std::string("-")) + " | `" +
                    ReleaseRegKey(release, "Embarcadero") + "` | `" + SuggestedLanguage(release, true) + "` | " +
                    (bds ? "`" + std::string(release.LanguageVersion) + "`" : std::string("(none)")) + " | " +
                    (bds ? "`<Common Documents>\\" + BdsDocumentsFolder(release.Version) + "\\" + version + "`"
                         : std::string("-")) +
                    " |\n";
    }
    // Binary mode keeps the line ends as they are in the file; the expected text uses bare line
    // feeds, so a copy with carriage returns does not match.
    std::ifstream file(ORVIK_DOCS_DIR "/vendor/setup-ini.md", std::ios::binary);
    ASSERT_TRUE(file) << ORVIK_DOCS_DIR;
    std::stringstream bytes;
    bytes << file.rdbuf();
    const std::string doc = bytes.str();
    // The marker includes its line feed, so the compared block starts right at the table's header
    // row and ends with the last row's line feed.
    const std::string begin = "<!-- ide-table: generated from src/ide/IdeCatalog.cpp -->\n";
    const size_t from = doc.find(begin);
    const size_t to = doc.find("<!-- /ide-table -->");
    ASSERT_NE(from, std::string::npos);
    ASSERT_NE(to, std::string::npos);
    EXPECT_EQ(doc.substr(from + begin.size(), to - from - begin.size()), expected) << expected;
}

}  // namespace
}  // namespace orvik
