// The setup configuration file: load (through the in-memory file system), the
// global lookups, both section scans, the version decoding and the IDE model
// built from it.
#include <string>

#include "FuzzSupport.h"
#include "common/StringList.h"
#include "common/Text.h"
#include "ide/LibraryInstall.h"
#include "config/Config.h"
#include "support/FakePlatform.h"

namespace {

using orvik::fuzz::Show;

// Each of these is looked up in every input; the comparison ignores ASCII case, so a line
// "language=x" answers for "Language".
const char* const kKeys[] = {"Language",        "Component",        "ComponentVersion", "Registry",
                             "LanguageVersion", "PrimaryDirectory", "DocType",          "AdditionalPalette",
                             "DefaultPalette",  "RegistrySection",  "Message",          "Message3"};

// Checks one section scan against the list it came from. Starting previous at -1 lets index 0
// pass, and the strict comparison rejects a line reported twice as well as one out of order.
void CheckSection(const orvik::StringList& config, std::string_view header) {
    int previous = -1;
    for (const orvik::SectionLine& line : orvik::SectionLines(config, header)) {
        FUZZ_CHECK(line.Index > previous && line.Index < config.Count(), "index out of order or range");
        previous = line.Index;
        FUZZ_CHECK(line.Key == orvik::UpperAscii(orvik::Trim(line.Key)), "key not trimmed/upper: " + Show(line.Key));
        FUZZ_CHECK(line.Value == orvik::Trim(line.Value), "value not trimmed: " + Show(line.Value));
        // Holds only if the line is split at its first '='. For "A=B=C" a split at the last one
        // would give the key "A=B" and fail here.
        FUZZ_CHECK(line.Key.find('=') == std::string::npos, "key holds '=': " + Show(line.Key));
        // Index counts lines of the whole configuration, not of the section, so it can be used on
        // config directly.
        const std::string& source = config.Get(line.Index);
        FUZZ_CHECK(source.find('=') != std::string::npos, "section line without '=': " + Show(source));
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string bytes = orvik::fuzz::AsText(data, size);
    orvik::testing::FakePlatform fake;
    // The same path goes to AddFile and LoadConfig, so the file exists for any input, an empty one
    // included, and a failed load is an error.
    const std::string path = orvik::ConfigFilePath(fake.Shell().programPath);
    fake.Files().AddFile(path, bytes);

    orvik::StringList config;
    const orvik::ConfigLoadResult loaded =
        orvik::LoadConfig(fake.Platform().files, fake.Platform().shell, path, config);
    FUZZ_CHECK(loaded.ok, "loading an existing file failed: " + loaded.message);

    // Lines hold no line ends, lose no byte but the ends, and survive a save and reload.
    std::size_t kept = 0;
    for (const std::string& line : config.Lines()) {
        FUZZ_CHECK(line.find_first_of("\r\n") == std::string::npos, "line holds a line end: " + Show(line));
        kept += line.size();
    }
    // An upper bound, since line ends are not counted: "a\r\nb" has 4 bytes and keeps 2.
    FUZZ_CHECK(kept <= bytes.size(), "lines hold more than the file");
    orvik::StringList reloaded;
    reloaded.SetText(config.Text());
    FUZZ_CHECK(reloaded.Lines() == config.Lines(), "save and reload changed the lines");

    // Global lookups: a value found comes from the first line naming the key.
    for (const char* key : kKeys) {
        const std::string value = config.Value(key);
        for (const std::string& line : config.Lines()) {
            const std::size_t equals = line.find('=');
            // The text before '=' is compared untrimmed, so "Language =x" does not name
            // "Language". Lines of all sections take part. If none matches, nothing is compared
            // for that key.
            if (equals == std::string::npos || !orvik::SameTextAscii(line.substr(0, equals), key)) continue;
            FUZZ_CHECK(value == line.substr(equals + 1), std::string("lookup of ") + key + " gave " + Show(value));
            break;
        }
    }

    CheckSection(config, orvik::kRegisterSection);
    CheckSection(config, orvik::kDeleteSection);

    const orvik::IdeSelection selection = orvik::ReadIdeSelection(config);
    // A line "LanguageVersion=" with nothing after it counts as no version given.
    FUZZ_CHECK(selection.VersionGiven == !config.Value("LanguageVersion").empty(), "VersionGiven");
    int tableNumber = 0;
    const orvik::LanguageParts parts = orvik::SplitLanguage(selection.LanguageText);
    // tableNumber is read only after VersionTextNumber succeeded, and only when no explicit
    // version could take precedence over the table.
    if (!selection.VersionGiven && orvik::VersionTextNumber(parts.VersionText, tableNumber))
        FUZZ_CHECK(selection.VersionCode == tableNumber, "table version not taken");

    orvik::SetupState state;
    const std::string vendor = config.Value("Registry");
    // Without a vendor in the file, the default in SetupState stays.
    if (!vendor.empty()) state.RegistryVendor = vendor;
    orvik::TComponentInstall install(fake.Platform(), state, selection.LanguageName, selection.VersionCode,
                                     selection.LanguageText, selection.VersionGiven);
    FUZZ_CHECK(!install.RegKey.empty(), "no registry key");
    // Version 7, for example, must give "7.0".
    FUZZ_CHECK(install.VersionKey == std::to_string(install.Version) + ".0",
               "VersionKey " + install.VersionKey + " for Version " + std::to_string(install.Version));
    FUZZ_CHECK(!install.DplOutput32.empty(), "DplOutput32 empty");
    // Nothing above puts an IDE into the fake registry, so no input may make one look installed.
    FUZZ_CHECK(!install.IsInstalled, "installed in an empty registry");
    return 0;
}
