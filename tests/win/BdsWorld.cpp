/*
 * Builds a fake IDE installation in the registry and on disk, and the test fixture that runs
 * Setup.exe beside it. Prepare() drives the order: it refuses a prefix with a real installation,
 * clears the program's keys, seeds the world, then lays out a distribution matching that IDE.
 * Tests may then extend the world or the distribution, run Setup, and compare State() from before
 * and after. Version key and package suffix shape both the registry text and Setup.ini, so the two
 * sides agree. Teardown goes through the same objects, each guarded by a flag set only once
 * seeding is allowed.
 */
#include "win/BdsWorld.h"

#include <algorithm>

#include "common/StringList.h"
#include "common/Text.h"
#include "win/RegistrySnapshot.h"
#include "win/SetupDriver.h"
#include "win/SetupFixture.h"

namespace orvik::wintest {
namespace {

// Read under both roots: HKLM gives the common documents folder, HKCU the user's own.
const char kShellFolders[] = "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders";

// The search resumes behind the inserted text, so replacing "15.0" by "15.0" ends instead of
// finding the same place again. The text in from must not be empty, since that would match at
// every position.
std::string ReplacedAll(std::string text, const std::string& from, const std::string& to) {
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}

}  // namespace

BdsWorld::BdsWorld(std::string versionKey, std::string packageSuffix, std::string rootDir)
    : versionKey_(std::move(versionKey)), packageSuffix_(std::move(packageSuffix)), rootDir_(std::move(rootDir)) {}

BdsWorld::~BdsWorld() {
    // A world that was refused never had Seed() called, so destroying it leaves the real
    // installation's keys alone.
    if (seeded_) {
        DeleteTree(HKEY_CURRENT_USER, UserKey());
        DeleteTree(HKEY_LOCAL_MACHINE, MachineKey());
    }
    files_.clear();                                 // before the folders they lie in
    while (!folders_.empty()) folders_.pop_back();  // innermost (made last) first
}

// Keys carrying the seed marker are leftovers of a run that did not clean up, so they count as
// free and Seed() may clear them.
bool BdsWorld::PrefixIsFree() const {
    return !KeyExists(HKEY_CURRENT_USER, UserKey()) || !ReadValue(HKEY_CURRENT_USER, UserKey(), kSeedMarker).empty();
}

void BdsWorld::Seed(const std::string& fixtures) {
    // Set before the first change, so that a Seed() stopped halfway by an ASSERT is still cleaned
    // up by the destructor.
    seeded_ = true;
    DeleteTree(HKEY_CURRENT_USER, UserKey());
    DeleteTree(HKEY_LOCAL_MACHINE, MachineKey());
    folders_.push_back(std::make_unique<ScopedFolder>(rootDir_));
    for (const char* sub : {"bin", "lib\\win32\\release", "include\\windows\\vcl", "source\\rtl"})
        MakeFolders(rootDir_ + "\\" + sub);
    ASSERT_TRUE(WriteBytes(rootDir_ + "\\bin\\bds.exe", "MZ stand-in for the IDE\r\n"));
    // The VCL's C++ headers, where the Include group is proposed.
    ASSERT_TRUE(WriteBytes(rootDir_ + "\\include\\windows\\vcl\\vcl.h", "// VCL header of the IDE\r\n"));

    // The XE7 keys of the fixtures, moved to this version and its package names.
    std::string reg = ReadText(fixtures + "\\ide-xe7.reg");
    ASSERT_FALSE(reg.empty());
    reg = ReplacedAll(reg, "15.0", versionKey_);
    // The extension is part of the search, so other occurrences of 210 stay. With suffix "280", a
    // name ending in 210.bpl then ends in 280.bpl.
    reg = ReplacedAll(reg, "210.bpl", packageSuffix_ + ".bpl");
    ImportRegFile(reg, RootDir());
    SetValue(HKEY_CURRENT_USER, UserKey(), kSeedMarker, "1");
    ASSERT_EQ(ReadValue(HKEY_LOCAL_MACHINE, MachineKey(), "RootDir"), RootDir());

    // XE6 and later keep their documents below Embarcadero\Studio.
    commonDocuments_ = ReadValue(HKEY_LOCAL_MACHINE, kShellFolders, "Common Documents");
    userDocuments_ = ReadValue(HKEY_CURRENT_USER, kShellFolders, "Personal");
    ASSERT_FALSE(commonDocuments_.empty());
    ASSERT_FALSE(userDocuments_.empty());
    commonDir_ = AddBackslash(commonDocuments_) + "Embarcadero\\Studio\\" + versionKey_;
    // Unlike the common folder, the projects folder carries no version.
    projectsDir_ = AddBackslash(userDocuments_) + "Embarcadero\\Studio\\Projects";
    AddPackageFolders(commonDir_);
    folders_.push_back(std::make_unique<ScopedFolder>(projectsDir_));

    // RAD Studio's EnvOptions.proj: UTF-8 with a byte-order mark and CR LF line ends.
    const std::string appData = EnvironmentValue("APPDATA");
    ASSERT_FALSE(appData.empty());
    const std::string envOptions = appData + "\\Embarcadero\\BDS\\" + versionKey_ + "\\EnvOptions.proj";
    files_.push_back(std::make_unique<ScopedFile>(envOptions));
    ASSERT_TRUE(WriteBytes(envOptions, "\xEF\xBB\xBF" + WithCrLf(ReadText(fixtures + "\\EnvOptions.proj"))));
}

void BdsWorld::AddPackageFolders(const std::string& folder) {
    folders_.push_back(std::make_unique<ScopedFolder>(folder));
    // Remembered for State(), which finds the common folder only through this list.
    packageFolders_.push_back(folder);
    for (const char* sub : {"\\Bpl\\Win64", "\\Dcp\\Win64"}) MakeFolders(folder + sub);
    for (const std::string& file :
         {"\\Bpl\\IdeTools" + packageSuffix_ + ".bpl", "\\Dcp\\IdeTools" + packageSuffix_ + ".dcp"}) {
        files_.push_back(std::make_unique<ScopedFile>(folder + file));
        ASSERT_TRUE(WriteBytes(folder + file, "MZ the IDE's own\r\n"));
    }
}

void BdsWorld::SetIdeVariable(const std::string& name, const std::string& value) const {
    SetValue(HKEY_CURRENT_USER, UserKey() + "\\Environment Variables", name, value);
}

void BdsWorld::Add64BitIde() const {
    MakeFolders(RootDir() + "bin64");
    ASSERT_TRUE(WriteBytes(RootDir() + "bin64\\bds.exe", "MZ stand-in for the 64-bit IDE\r\n"));
    // $(BDS) is stored literally, not expanded to the root folder.
    SetValue(HKEY_CURRENT_USER, UserKey() + "\\Known Packages x64", "$(BDS)\\bin64\\dclstd" + packageSuffix_ + ".bpl",
             "Embarcadero Standard Components");
}

std::string BdsWorld::RootDir() const { return AddBackslash(rootDir_); }

std::vector<std::string> BdsWorld::State() const {
    std::vector<std::string> lines = SnapshotKey(HKEY_CURRENT_USER, "HKCU", UserKey());
    const std::vector<std::string> machine = SnapshotKey(HKEY_LOCAL_MACHINE, "HKLM", MachineKey());
    lines.insert(lines.end(), machine.begin(), machine.end());
    ListTree(rootDir_, "BDS", lines);
    ListTree(projectsDir_, "BDSPROJECTSDIR", lines);
    for (const std::string& folder : packageFolders_) ListTree(folder, folder, lines);
    // Sorted, so that two states compare equal whatever order the keys and files were enumerated
    // in.
    std::sort(lines.begin(), lines.end());
    return lines;
}

// The grid must go first: TOrvikOldGrid itself contains ORVIKOLD, so a palette line still naming
// it would be dropped whole, along with its other components.
std::vector<std::string> WithoutOldPackage(std::vector<std::string> lines) {
    // [DELETE] COMPONENT=TOrvikOldGrid takes the old grid off the palette too.
    for (std::string& line : lines) line = WithoutOldGrid(line);
    std::erase_if(lines,
                  [](const std::string& line) { return UpperAscii(line).find("ORVIKOLD") != std::string::npos; });
    return lines;
}

std::string WithIniValue(const std::string& ini, const std::string& key, const std::string& value) {
    StringList lines;
    lines.SetText(ini);
    std::vector<std::string> out;
    bool replaced = false;
    for (const std::string& line : lines.Lines()) {
        // The whole text before "=" is compared, so "Language" does not hit "LanguageVersion=15".
        // Sections are ignored, and only the first match is replaced; later ones stay as they are.
        if (SameTextAscii(TextBefore(line, "="), key) && !replaced) {
            replaced = true;
            if (!value.empty()) out.push_back(key + "=" + value);
        } else {
            out.push_back(line);
        }
    }
    // A missing key goes to the very top, ahead of any section header. An empty value for a
    // missing key adds nothing.
    if (!replaced && !value.empty()) out.insert(out.begin(), key + "=" + value);
    return StringList(std::move(out)).Text();
}

std::string FixtureIniFor(const std::string& fixtures, const std::string& language, const std::string& languageVersion,
                          const std::string& packageSuffix) {
    std::string ini = ReadText(fixtures + "\\Setup.ini");
    ini = WithIniValue(ini, "Language", language);
    ini = WithIniValue(ini, "LanguageVersion", languageVersion);
    return ReplacedAll(ini, "OrvikD210", "OrvikD" + packageSuffix);
}

void BdsWorldSetup::Prepare(const std::string& versionKey, const std::string& packageSuffix,
                            const std::string& language, const std::string& languageVersion) {
    fixtures_ = FixturesFolder();
    ASSERT_FALSE(fixtures_.empty()) << "tests\\e2e\\fixtures not found above " << ProgramFolder();
    world_ =
        std::make_unique<BdsWorld>(versionKey, packageSuffix, scratch_.Path() + "\\Embarcadero\\Studio\\" + versionKey);
    if (!world_->PrefixIsFree()) {
        // language_ is still empty here, which keeps TearDown() from clearing the program's keys.
        world_.reset();
        GTEST_SKIP() << "this Wine prefix holds a BDS " << versionKey << " of its own; run the tests in a fresh prefix";
    }
    // Only now: the program's keys of a real installation are never cleared.
    language_ = language;
    ClearProgramKeys();
    world_->Seed(fixtures_);
    // A failed ASSERT returns only from Seed() itself, so Prepare() has to stop on its own.
    if (HasFatalFailure()) return;
    ExpectProgramsAndFeaturesKey();
    dist_ = scratch_.Path() + "\\Orvik Dist";
    LayOutDistribution(dist_, fixtures_, FixtureIniFor(fixtures_, language, languageVersion, packageSuffix),
                       packageSuffix);
}

void BdsWorldSetup::TearDown() {
    if (!language_.empty()) ClearProgramKeys();
    world_.reset();
}

// Needs language_ set: with it empty, ChoicesKey() would end at the Install key itself, above the
// entries of single IDEs.
void BdsWorldSetup::ClearProgramKeys() const {
    DeleteTree(HKEY_CURRENT_USER, ChoicesKey());
    DeleteTree(HKEY_LOCAL_MACHINE, UninstallKey());
}

void BdsWorldSetup::AddRegisterLine(const std::string& line) const {
    std::string ini = ReadText(dist_ + "\\Setup.ini");
    const std::string section = "[REGISTER]\r\n";
    const size_t at = ini.find(section);
    // Checked before the insert, because npos plus the header's length would wrap round to a
    // small, wrong position.
    ASSERT_NE(at, std::string::npos);
    ini.insert(at + section.size(), line + "\r\n");
    ASSERT_TRUE(WriteBytes(dist_ + "\\Setup.ini", ini));
}

void BdsWorldSetup::AddWin64Packages(const std::vector<std::string>& names) const {
    MakeFolders(dist_ + "\\Package\\Win64");
    for (const std::string& name : names)
        ASSERT_TRUE(WriteBytes(dist_ + "\\Package\\Win64\\" + name, "Win64 " + name + "\r\n"));
}

long BdsWorldSetup::Run(const std::string& arguments) const {
    SetupProcess setup(dist_ + "\\Setup.exe", arguments, dist_);
    return setup.WaitForExit(120000);
}

}  // namespace orvik::wintest
