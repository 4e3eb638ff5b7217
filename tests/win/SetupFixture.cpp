/*
 * Builds an IDE and a Setup distribution for a test and judges what a run did to them.
 * SetupFixture::SetUp lays out folders in a scratch folder and imports the IDE's registry keys
 * with a marker of its own; SeededIdeFixture adds the environment file and package folders. A test
 * takes a Capture before and after a run and hands it to ExpectOneInstallation or
 * ExpectIdeAsBefore. Registry keys and uninstaller folders lie outside the scratch folder, so
 * ClearRegistry empties them before seeding and at teardown, but not before the marker check has
 * passed.
 */
#include "win/SetupFixture.h"

#include <algorithm>
#include <fstream>
#include <sstream>

#include "app/ControlIds.h"
#include "common/StringList.h"
#include "common/Text.h"
#include "platform/win32/Win32Platform.h"
#include "settings/EasyRegistry.h"
#include "steps/Transaction.h"
#include "win/RegistrySnapshot.h"

namespace orvik::wintest {
namespace {

namespace pw = platform::win32;
namespace ids = app::ids;

// Takes the long root names of a .reg file; any name other than HKEY_LOCAL_MACHINE gives the
// current user's root.
HKEY Root(const std::string& name) { return name == "HKEY_LOCAL_MACHINE" ? HKEY_LOCAL_MACHINE : HKEY_CURRENT_USER; }
// The product reads and writes HKLM\SOFTWARE in the 32-bit view.
REGSAM View(HKEY root) { return root == HKEY_LOCAL_MACHINE ? KEY_WOW64_32KEY : 0; }

// Goes down recursively and adds bare names in upper case, without their folders. The multiset
// keeps duplicates: Orvik.Grid.dcu lies in Units and in Units\Win64 and has to count twice.
void CollectFileNames(const std::string& folder, std::multiset<std::string>& names) {
    WIN32_FIND_DATAA data{};
    pw::UniqueFindHandle find(::FindFirstFileA((folder + "\\*").c_str(), &data));
    if (!find) return;
    do {
        const std::string name = data.cFileName;
        // Besides version-control folders this drops "." and "..", without which the recursion
        // would never end.
        if (name.empty() || name.front() == '.') continue;  // never copied
        if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
            CollectFileNames(folder + "\\" + name, names);
        } else {
            names.insert(UpperAscii(name));
        }
    } while (::FindNextFileA(find.Get(), &data));
}

std::vector<std::string> TextLines(const std::string& text) {
    StringList lines;
    lines.SetText(text);
    return std::move(lines).Lines();
}

}  // namespace

// Writes paths below tag instead of the real folder, so that lines do not depend on where the
// scratch folder is. With tag IDE, a folder gives "IDE\bin\" and a file of 12 bytes
// "IDE\a.txt|12". A folder that does not exist adds no lines.
void ListTree(const std::string& folder, const std::string& tag, std::vector<std::string>& lines) {
    WIN32_FIND_DATAA data{};
    pw::UniqueFindHandle find(::FindFirstFileA((folder + "\\*").c_str(), &data));
    if (!find) return;
    do {
        const std::string name = data.cFileName;
        if (name == "." || name == "..") continue;
        if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
            lines.push_back(tag + "\\" + name + "\\");
            ListTree(folder + "\\" + name, tag + "\\" + name, lines);
        } else {
            lines.push_back(tag + "\\" + name + "|" + std::to_string(data.nFileSizeLow));
        }
    } while (::FindNextFileA(find.Get(), &data));
}

std::string EnvironmentValue(const char* name) {
    char buffer[MAX_PATH * 4] = {};
    const DWORD length = ::GetEnvironmentVariableA(name, buffer, sizeof buffer);
    // When the buffer is too small the call returns the size it needs, which is not below sizeof
    // buffer, so a value that does not fit reads as empty, like a missing one.
    return length > 0 && length < sizeof buffer ? std::string(buffer, length) : std::string();
}

std::string ProgramFolder() {
    pw::Win32Shell shell;
    return ExtractFilePath(shell.ProgramPath());
}

bool Exists(const std::string& path) { return ::GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

void MakeFolders(const std::string& path) {
    // The search starts at 3 to step over a drive such as "C:\". For "C:\a\b" the loop creates
    // "C:\a" and the call after it "C:\a\b". Results are ignored because a folder that exists
    // already makes the call fail.
    for (size_t slash = path.find('\\', 3); slash != std::string::npos; slash = path.find('\\', slash + 1)) {
        ::CreateDirectoryA(path.substr(0, slash).c_str(), nullptr);
    }
    ::CreateDirectoryA(path.c_str(), nullptr);
}

std::string ReadText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream all;
    all << in.rdbuf();
    return all.str();
}

std::string WithCrLf(const std::string& text) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        // A line feed that already follows a carriage return is left alone, so "a\nb\r\n" becomes
        // "a\r\nb\r\n" and a second pass changes nothing.
        if (text[i] == '\n' && (i == 0 || text[i - 1] != '\r')) out += '\r';
        out += text[i];
    }
    return out;
}

// Climbs from the test program's folder to the first parent that holds the fixtures. From
// "C:\build\bin" it tries that folder, then "C:\build", and stops at "C:", so the drive's root is
// not tried. Empty when nothing was found, which SetUp turns into a failure.
std::string FixturesFolder() {
    std::string folder = RemoveBackslash(ProgramFolder());
    while (folder.size() > 3) {
        const std::string candidate = folder + "\\tests\\e2e\\fixtures";
        if (Exists(candidate + "\\Setup.ini")) return candidate;
        folder = folder.substr(0, folder.find_last_of('\\'));
    }
    return {};
}

bool KeyExists(HKEY root, const std::string& path) {
    pw::UniqueHKey key;
    return ::RegOpenKeyExA(root, path.c_str(), 0, KEY_READ | View(root), key.Receive()) == ERROR_SUCCESS;
}

// A missing key, a missing value, a type other than REG_SZ and a text too long for the buffer all
// give an empty string; a caller cannot tell them from a value that is empty.
std::string ReadValue(HKEY root, const std::string& path, const std::string& name) {
    pw::UniqueHKey key;
    if (::RegOpenKeyExA(root, path.c_str(), 0, KEY_READ | View(root), key.Receive()) != ERROR_SUCCESS) return {};
    char data[2048] = {};
    // One byte stays back, so the zeroed buffer is terminated even when the stored text has no
    // terminator of its own.
    DWORD size = sizeof data - 1;
    DWORD type = 0;
    if (::RegQueryValueExA(key.Get(), name.c_str(), nullptr, &type, reinterpret_cast<BYTE*>(data), &size) !=
            ERROR_SUCCESS ||
        type != REG_SZ) {
        return {};
    }
    return std::string(data, ::strnlen(data, size));
}

// The path needs a backslash: what stands before the last one is opened as the parent, and the
// last part is deleted from it with all its subkeys. A parent that cannot be opened ends the call
// quietly, so deleting a key that was never made is no error.
void DeleteTree(HKEY root, const std::string& path) {
    const size_t slash = path.find_last_of('\\');
    pw::UniqueHKey parent;
    if (::RegOpenKeyExA(root, path.substr(0, slash).c_str(), 0, KEY_ALL_ACCESS | View(root), parent.Receive()) !=
        ERROR_SUCCESS) {
        return;
    }
    ::RegDeleteTreeA(parent.Get(), path.substr(slash + 1).c_str());
    ::RegDeleteKeyExA(parent.Get(), path.substr(slash + 1).c_str(), View(root), 0);
}

// Creates the key and any missing parents. The size counts the terminating zero, as REG_SZ
// requires. Failures are not reported here; SetUp reads RootDir back to notice them.
void SetValue(HKEY root, const std::string& path, const std::string& name, const std::string& value) {
    pw::UniqueHKey key;
    if (::RegCreateKeyExA(root, path.c_str(), 0, nullptr, 0, KEY_WRITE | View(root), nullptr, key.Receive(), nullptr) ==
        ERROR_SUCCESS) {
        ::RegSetValueExA(key.Get(), name.c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                         static_cast<DWORD>(value.size() + 1));
    }
}

// Reads the small part of the .reg format the fixture needs: key headers in brackets and lines
// with a quoted name and a quoted value. A value of another kind has no second quoted text and
// would be stored as an empty string.
void ImportRegFile(const std::string& text, const std::string& rootDir) {
    std::istringstream lines(text);
    std::string line;
    HKEY root = nullptr;
    std::string path;
    while (std::getline(lines, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.size() > 2 && line.front() == '[' && line.back() == ']') {
            std::string full = line.substr(1, line.size() - 2);
            root = Root(TextBefore(full, "\\"));
            path = TextAfter(full, "\\");
            const std::string wow = "SOFTWARE\\Wow6432Node\\";
            // SetValue already picks the 32-bit view for the machine root, so the redirected
            // folder has to go from the path: "SOFTWARE\Wow6432Node\X" becomes "SOFTWARE\X".
            if (path.rfind(wow, 0) == 0) path = "SOFTWARE\\" + path.substr(wow.size());
            continue;
        }
        // Leaves out the file's heading, which comes before any key, as well as blank lines and
        // default values, which start with "@". Five characters is the shortest possible entry, a
        // pair of quotes on each side of the equals sign.
        if (root == nullptr || line.size() < 5 || line.front() != '"') continue;
        std::string parsed[2];
        size_t at = 0;
        // The first pass takes the name and the second the value, each between its quotes. A
        // backslash makes the next character literal, so "Dir"="C:\\A" gives Dir and C:\A.
        for (std::string& part : parsed) {
            while (at < line.size() && line[at] != '"') ++at;
            for (++at; at < line.size() && line[at] != '"'; ++at) {
                if (line[at] == '\\' && at + 1 < line.size()) ++at;
                part += line[at];
            }
            ++at;
        }
        // The fixture's own RootDir cannot be right on this machine; the IDE folder of this test
        // takes its place.
        if (parsed[0] == "RootDir") parsed[1] = rootDir;
        SetValue(root, path, parsed[0], parsed[1]);
    }
}

// The ASSERT macros leave only this function, so a caller has to look at HasFatalFailure before it
// goes on. The suffix becomes part of the package names: "210" gives OrvikR210.bpl.
void LayOutDistribution(const std::string& dist, const std::string& fixtures, const std::string& setupIni,
                        const std::string& packageSuffix) {
    MakeFolders(dist);
    ASSERT_TRUE(WriteBytes(dist + "\\Setup.ini", WithCrLf(setupIni)));
    ASSERT_TRUE(WriteBytes(dist + "\\Setup.txt", WithCrLf(ReadText(fixtures + "\\Setup.txt"))));
    ASSERT_TRUE(::CopyFileA((ProgramFolder() + ORVIK_SETUP_EXE).c_str(), (dist + "\\Setup.exe").c_str(), FALSE));
    // The groups' files; the Help group ships nothing but a version-control folder.
    const std::vector<std::pair<std::string, std::string>> files = {
        {"Package\\OrvikR" + packageSuffix + ".bpl", "MZ runtime"},
        {"Package\\OrvikD" + packageSuffix + ".bpl", "MZ design"},
        {"Units\\Orvik.Grid.dcu", "dcu"},
        {"Units\\Win64\\Orvik.Grid.dcu", "dcu64"},
        {"Include\\Orvik.Grid.hpp", "// hpp"},
        {"Source\\Orvik.Grid.pas", "unit Orvik.Grid;"},
        {"Demos\\GridDemo\\GridDemo.dpr", "program GridDemo;"},
        {"Help\\.svn\\entries", "not shipped"},
        {"Doc\\ReadMe.txt", "See Orvik.pdf."}};
    for (const auto& [name, bytes] : files) {
        const std::string path = dist + "\\" + name;
        MakeFolders(path.substr(0, path.find_last_of('\\')));
        ASSERT_TRUE(WriteBytes(path, bytes + "\r\n"));
    }
}

void ExpectProgramsAndFeaturesKey() {
    // Windows always has the Programs and Features key; a prefix made by Wine's 64-bit loader
    // alone lacks its 32-bit view, where the program writes its entry.
    pw::UniqueHKey uninstall;
    // Creating a key that exists just opens it, so this changes nothing where the key is already
    // there.
    ASSERT_EQ(::RegCreateKeyExA(HKEY_LOCAL_MACHINE, "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall", 0,
                                nullptr, 0, KEY_WRITE | KEY_WOW64_32KEY, nullptr, uninstall.Receive(), nullptr),
              ERROR_SUCCESS);
}

void SetupFixture::SetUp() {
    fixtures_ = FixturesFolder();
    ASSERT_FALSE(fixtures_.empty()) << "tests\\e2e\\fixtures not found above " << ProgramFolder();
    // An IDE key without the marker was not made by these tests. The skip has to come before
    // ClearRegistry, which would delete that IDE's settings.
    if (KeyExists(HKEY_CURRENT_USER, kIdeKey) && ReadValue(HKEY_CURRENT_USER, kIdeKey, kSeedMarker).empty()) {
        GTEST_SKIP() << "this Wine prefix holds a Delphi XE7 of its own; run the tests in a fresh prefix";
    }
    // A run that was broken off leaves its keys behind, marker included; they go before the new
    // ones are written.
    ClearRegistry();
    // From here on dist_ is not empty, which tells TearDown that the registry is this test's to
    // clear.
    dist_ = scratch_.Path() + "\\Orvik Dist";
    ide_ = scratch_.Path() + "\\IDE";
    target_ = scratch_.Path() + "\\Installed";
    for (const char* sub : {"bin", "lib\\win32\\release", "include", "source\\rtl"}) MakeFolders(ide_ + "\\" + sub);
    LayOutDistribution(dist_, fixtures_, ReadText(fixtures_ + "\\Setup.ini"), "210");
    if (HasFatalFailure()) return;
    ExpectProgramsAndFeaturesKey();
    std::string reg = ReadText(fixtures_ + "\\ide-xe7.reg");
    ASSERT_FALSE(reg.empty());
    ImportRegFile(reg, AddBackslash(ide_));
    // Written below the IDE key itself, so it disappears together with it and the next SetUp can
    // tell a leftover from a real IDE.
    SetValue(HKEY_CURRENT_USER, kIdeKey, kSeedMarker, "1");
    // Proves in one step that the import ran, that it reached the 32-bit view and that RootDir was
    // replaced.
    ASSERT_EQ(ReadValue(HKEY_LOCAL_MACHINE, kIdeMachineKey, "RootDir"), AddBackslash(ide_));
}

void SetupFixture::TearDown() {
    // TearDown also runs after SetUp has skipped or failed. An empty dist_ then means that the
    // marker check was not passed, and clearing would delete the settings of a real IDE.
    if (!dist_.empty()) ClearRegistry();
}

// Deletes real keys and real folders outside the scratch folder, so it may run only after the
// marker check in SetUp.
void SetupFixture::ClearRegistry() {
    DeleteTree(HKEY_CURRENT_USER, kIdeKey);
    DeleteTree(HKEY_LOCAL_MACHINE, kIdeMachineKey);
    DeleteTree(HKEY_CURRENT_USER, kChoicesKey);
    DeleteTree(HKEY_LOCAL_MACHINE, kUninstallKey);
    // A journal a failed test's run left open would keep every later run from starting its work.
    DeleteTree(HKEY_CURRENT_USER, kJournalKey);
    // The uninstallers the installations kept (for either rights).
    for (const std::string& root : UninstallerRoots()) RemoveTree(root);
}

std::vector<std::string> UninstallerRoots() {
    std::vector<std::string> roots;
    std::string programFiles = EnvironmentValue("ProgramFiles(x86)");
    // A 32-bit Windows has no "ProgramFiles(x86)"; there the plain variable names the same folder.
    if (programFiles.empty()) programFiles = EnvironmentValue("ProgramFiles");
    for (const std::string& base : {programFiles, EnvironmentValue("LOCALAPPDATA")})
        if (!base.empty()) roots.push_back(base + "\\Marrowind\\Uninstall");
    return roots;
}

std::string SetupFixture::Licence(const char* name, const std::string& bytes) {
    const std::string path = dist_ + "\\" + name;
    // EXPECT and not ASSERT, because a function that returns a value cannot use the ASSERT macros.
    EXPECT_TRUE(WriteBytes(path, bytes));
    return path;
}
void SetupFixture::FixtureLicence() { Licence("license.rtf", ReadText(fixtures_ + "\\license.rtf")); }

// Stores choices as if an earlier installation had made them: each group gets a switch such as
// SetupUnit and a folder such as SetupUnitPath. Group 1 takes units as its folder, the others
// their usual target, and only group 4 can be switched off, through demos.
void SetupFixture::RememberChoices(const std::string& units, bool demos) const {
    pw::Win32Platform real;
    TRegistry settings(real.Get());
    settings.SetCompanyName("Marrowind");
    settings.SetProductName("Orvik\\Install");
    settings.SetSection("DelphiDelphi XE7");
    const char* names[7] = {"Package", "Unit", "Header", "Source", "Demo", "Help", "Doc"};
    for (int group = 0; group < 7; ++group) {
        settings.WriteBool(std::string("Setup") + names[group], group != 4 || demos);
        settings.WriteString(std::string("Setup") + names[group] + "Path", group == 1 ? units : TargetOf(group));
    }
}

// Returns null after a recorded failure instead of stopping the test, so the caller has to check
// the handle before it uses it.
HWND SetupFixture::AgreeAndGetWindow(SetupProcess& setup) {
    HWND licence = setup.WaitForWindow(kLicenceCaption, "#32770");
    // Whether Setup ended (and how) tells a start-up failure from a slow start.
    EXPECT_NE(licence, nullptr) << "no licence dialog; Setup "
                                << (setup.Running() ? std::string("still runs")
                                                    : "ended with exit code " + std::to_string(setup.WaitForExit(0)));
    if (licence == nullptr) return nullptr;
    Click(::GetDlgItem(licence, IDOK));
    HWND window = setup.WaitForWindow(kMainCaption);
    EXPECT_NE(window, nullptr) << "no main window after I Agree";
    return window;
}

std::string SetupFixture::InstallThroughWindow(HWND window) {
    for (int group = 0; group < ids::kGroupCount; ++group) {
        SetTextOf(::GetDlgItem(window, ids::GroupEdit(group)), TargetOf(group));
    }
    // A click toggles, so this relies on the box being checked when the window opens. The click is
    // only posted; Install must wait until the box reads unchecked, or it could start with the
    // demos still chosen.
    Click(::GetDlgItem(window, ids::GroupCheck(4)));
    EXPECT_TRUE(WaitUntil([&] { return !IsChecked(::GetDlgItem(window, ids::GroupCheck(4))); }));
    Click(::GetDlgItem(window, ids::kInstall));
    HWND finish = ::GetDlgItem(window, ids::kFinishLabel);
    EXPECT_TRUE(WaitUntil([&] { return ::IsWindowVisible(finish) != FALSE; }, 60000)) << "no finish page";
    return TextOf(finish);
}

// Takes the values of exactly this key: the " : " must follow the key at once, so lines of its
// subkeys do not match. The 3 skips that separator.
std::vector<std::string> ValuesOf(const std::vector<std::string>& dump, const std::string& key) {
    std::vector<std::string> values;
    for (const std::string& line : dump) {
        if (line.rfind(key + " : ", 0) == 0) values.push_back(line.substr(key.size() + 3));
    }
    return values;
}

// Brings a plain path into the form of the snapshot lines, where backslashes and quotes are
// escaped: C:\A becomes C:\\A.
std::string Escaped(const std::string& text) {
    std::string out;
    for (const char c : text) {
        if (c == '\\' || c == '"') out += '\\';
        out += c;
    }
    return out;
}

// Finds how often entry stands in one semicolon list, taking the highest count over all lists in
// text. Quotes, angle brackets and line ends close a list, so registry lines and XML both work.
// For "C:\A;C:\B;C:\A" in quotes and the entry C:\A the count reaches 2 at the closing quote and
// then starts again at 0. Whole entries are compared, so C:\A\Win64 is not a hit for C:\A.
int MaxOccurrences(const std::string& text, const std::string& entry) {
    std::string piece;
    int inList = 0;
    int most = 0;
    // The added line end closes the last piece, which would otherwise not be counted.
    for (const char c : text + "\n") {
        const bool listEnds = c == '\n' || c == '"' || c == '<' || c == '>';
        if (c == ';' || listEnds) {
            if (SameTextAscii(Trim(piece), entry)) most = std::max(most, ++inList);
            piece.clear();
            if (listEnds) inList = 0;
        } else {
            piece += c;
        }
    }
    return most;
}

void SeededIdeFixture::SetUp() {
    SetupFixture::SetUp();
    // A skip or a fatal failure in the base SetUp only returns from it; without this check the
    // seeding would go on with empty paths.
    if (IsSkipped() || HasFatalFailure()) return;
    // RAD Studio's EnvOptions.proj: UTF-8 with a byte-order mark and CR LF line ends.
    const std::string appData = EnvironmentValue("APPDATA");
    ASSERT_FALSE(appData.empty());
    envOptions_ = appData + "\\Embarcadero\\BDS\\15.0\\EnvOptions.proj";
    seeded_.push_back(std::make_unique<ScopedFile>(envOptions_));
    ASSERT_TRUE(WriteBytes(envOptions_, "\xEF\xBB\xBF" + WithCrLf(ReadText(fixtures_ + "\\EnvOptions.proj"))));
    // $(BDSCOMMONDIR) comes from the 32-bit Shell Folders, seeded with the IDE's keys.
    const std::string documents =
        ReadValue(HKEY_LOCAL_MACHINE, "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders",
                  "Common Documents");
    ASSERT_FALSE(documents.empty());
    // XE7 keeps it below Embarcadero\Studio (XE5 and before: RAD Studio).
    commonDir_ = AddBackslash(documents) + "Embarcadero\\Studio\\15.0";
    commonFolder_ = std::make_unique<ScopedFolder>(commonDir_);
    // The package output folders exist (so packages go there) and hold the IDE's own files.
    for (const char* file : {"\\Bpl\\IdeTools210.bpl", "\\Dcp\\IdeTools210.dcp"}) {
        seeded_.push_back(std::make_unique<ScopedFile>(commonDir_ + file));
        ASSERT_TRUE(WriteBytes(commonDir_ + file, "MZ the IDE's own\r\n"));
    }
    // Compiled packages of the distribution that belong in the Dcp folder.
    for (const char* file : {"Package\\OrvikR210.dcp", "Package\\OrvikD210.bpi"}) {
        ASSERT_TRUE(WriteBytes(dist_ + "\\" + file, "package data\r\n"));
    }
}

void SeededIdeFixture::TearDown() {
    // Whatever a failed run left in the IDE's common folder goes with the folder this test made.
    commonFolder_.reset();
    SetupFixture::TearDown();
}

// Takes everything an installation may touch as lines of text: four registry keys, the environment
// file and three folder trees. A key or folder that is not there yet should show up as a
// difference later, not as an error now.
IdeState SeededIdeFixture::Capture() const {
    IdeState state;
    const std::pair<HKEY, const char*> keys[] = {{HKEY_CURRENT_USER, kIdeKey},
                                                 {HKEY_LOCAL_MACHINE, kIdeMachineKey},
                                                 {HKEY_CURRENT_USER, kChoicesKey},
                                                 {HKEY_LOCAL_MACHINE, kUninstallKey}};
    for (const auto& [root, path] : keys) {
        const auto lines = SnapshotKey(root, root == HKEY_CURRENT_USER ? "HKCU" : "HKLM", path);
        state.registry.insert(state.registry.end(), lines.begin(), lines.end());
    }
    // Sorted, so that the order in which keys and files are enumerated makes no difference between
    // two captures.
    std::sort(state.registry.begin(), state.registry.end());
    state.envOptions = ReadText(envOptions_);
    ListTree(ide_, "IDE", state.files);
    ListTree(commonDir_, "BDSCOMMONDIR", state.files);
    ListTree(target_, "Installed", state.files);
    std::sort(state.files.begin(), state.files.end());
    return state;
}

// Removes the old grid from a palette line and returns any other line unchanged. The list
// "Old.TOrvikOldGrid;Orvik.TGrid" becomes "Orvik.TGrid", since only the part after the last dot is
// compared.
std::string WithoutOldGrid(const std::string& line) {
    const size_t open = line.find("= REG_SZ \"");
    if (line.rfind("HKCU\\", 0) != 0 || line.find("\\Palette : ") == std::string::npos || open == std::string::npos ||
        line.back() != '"')
        return line;
    // The marker text found at open is 10 characters long, so start is the first character of the
    // list; the closing quote is cut off and put back at the end.
    const size_t start = open + 10;
    const std::string list = line.substr(start, line.size() - start - 1);
    std::string kept;
    size_t from = 0;
    // With "<=" an empty entry after a final semicolon is visited too, so "A;" stays "A;" and the
    // line still equals the one in the other capture.
    while (from <= list.size()) {
        size_t end = list.find(';', from);
        if (end == std::string::npos) end = list.size();
        const std::string entry = list.substr(from, end - from);
        const size_t dot = entry.rfind('.');
        if (UpperAscii(dot == std::string::npos ? entry : entry.substr(dot + 1)) != "TORVIKOLDGRID")
            kept += (kept.empty() ? "" : ";") + entry;
        from = end + 1;
    }
    return line.substr(0, start) + kept + "\"";
}

// Compares both captures in both directions and returns a line for each difference that a removal
// does not explain; an empty result means the IDE is as it was. The allowed differences are the
// old grid, the old packages and the remembered choices.
std::vector<std::string> UnexpectedAfterRemoval(const IdeState& original, const IdeState& after) {
    std::vector<std::string> unexpected;
    // [DELETE] COMPONENT=TOrvikOldGrid takes the old grid off the palette, whatever its unit.
    IdeState before = original;
    for (std::string& line : before.registry) line = WithoutOldGrid(line);
    const std::string knownPackages = std::string("HKCU\\") + kIdeKey + "\\Known Packages : ";
    const std::string choices = std::string("HKCU\\") + kChoicesKey;
    // The remembered choices are the last installation's: they may have changed, the log key stays empty.
    auto choice = [&](const std::string& line) {
        // Values directly in the Log key are not choices, so a log entry that survives the removal
        // is reported.
        return line.rfind(choices, 0) == 0 && line.rfind(choices + "\\Log :", 0) != 0;
    };
    for (const std::string& line : LinesNotIn(before.registry, after.registry)) {
        // [DELETE] PACKAGE=OrvikOld: every Known Packages value whose name holds it.
        const bool oldPackage =
            line.rfind(knownPackages, 0) == 0 &&
            UpperAscii(TextBefore(line.substr(knownPackages.size()), " = ")).find("ORVIKOLD") != std::string::npos;
        if (!oldPackage && !choice(line)) unexpected.push_back("gone: " + line);
    }
    for (const std::string& line : LinesNotIn(after.registry, before.registry)) {
        // The installed help and documentation folders are emptied.
        const bool emptied =
            line.find(" : \"Installed") == std::string::npos || line.find("= REG_SZ \"\"") != std::string::npos;
        if (!choice(line) || !emptied) unexpected.push_back("new: " + line);
    }
    if (std::find(after.registry.begin(), after.registry.end(), choices + "\\Log") == after.registry.end()) {
        unexpected.push_back("missing: the emptied log key " + choices + "\\Log");
    }
    if (after.envOptions != before.envOptions) unexpected.push_back("EnvOptions.proj differs:\n" + after.envOptions);
    // A file's size is part of its line, so a file that changed its length is reported twice, as
    // gone and as new.
    for (const std::string& line : LinesNotIn(before.files, after.files)) unexpected.push_back("file gone: " + line);
    for (const std::string& line : LinesNotIn(after.files, before.files)) unexpected.push_back("file new: " + line);
    return unexpected;
}

long SeededIdeFixture::Run(const std::string& arguments, int milliseconds) const {
    // Setup is a local, so when the wait runs out with -1 its destructor ends the process before
    // the next step touches the same files.
    SetupProcess setup(SetupExe(), arguments, dist_);
    return setup.WaitForExit(milliseconds);
}

// Gives -1 when the log key or the value is missing or is not a number, so a log without counts
// differs from a count of 0. ExpectIdeAsBefore relies on this.
long SeededIdeFixture::LogCount(const std::string& name) {
    pw::UniqueHKey key;
    if (::RegOpenKeyExA(HKEY_CURRENT_USER, (std::string(kChoicesKey) + "\\Log").c_str(), 0, KEY_READ, key.Receive()) !=
        ERROR_SUCCESS) {
        return -1;
    }
    DWORD value = 0;
    DWORD size = sizeof value;
    DWORD type = 0;
    if (::RegQueryValueExA(key.Get(), name.c_str(), nullptr, &type, reinterpret_cast<BYTE*>(&value), &size) !=
            ERROR_SUCCESS ||
        type != REG_DWORD) {
        return -1;
    }
    return static_cast<long>(value);
}

// What the log should name after InstallThroughWindow: the files of all groups but group 4, which
// that method switches off, in upper case and with duplicates.
std::multiset<std::string> SeededIdeFixture::ShippedFileNames() const {
    std::multiset<std::string> names;
    for (int group = 0; group < 7; ++group) {
        if (group != 4) CollectFileNames(dist_ + "\\" + kGroupFolders[group], names);
    }
    // The uninstaller the installation keeps: the program and its configuration.
    names.insert("SETUP.EXE");
    names.insert("SETUP.INI");
    return names;
}

// Counts the lines of the [REGISTER] section by the upper-case word before the equals sign, so two
// Package lines give PACKAGE the count 2. The result is what the log's counts have to match.
std::map<std::string, long> SeededIdeFixture::RegisterLines() const {
    std::map<std::string, long> counts;
    StringList lines;
    lines.SetText(ReadText(dist_ + "\\Setup.ini"));
    bool inSection = false;
    for (const std::string& line : lines.Lines()) {
        if (!line.empty() && line.front() == '[') {
            inSection = SameTextAscii(Trim(line), "[REGISTER]");
            continue;
        }
        const std::string key = UpperAscii(TextBefore(line, "="));
        if (!inSection || key.empty()) continue;
        // A help line counts only when its file is in the distribution.
        if (key == "HELP" && !Exists(dist_ + "\\Help\\" + TextAfter(line, "="))) continue;
        ++counts[key];
    }
    return counts;
}

// Checks the state after an installation, and equally after a repeated one: paths must not pile up
// in any list, and the log must describe a single run. It uses EXPECT throughout, so one call
// reports all differences.
void SeededIdeFixture::ExpectOneInstallation(const IdeState& state, const char* phase, const std::string& units,
                                             const std::string& sources) const {
    SCOPED_TRACE(phase);
    const std::string units64 = AddBackslash(units) + "Win64";
    for (const std::string& entry : {units, units64, sources}) {
        // Registry lines hold escaped text and the environment file plain text, so only this
        // search escapes the entry.
        for (const std::string& line : state.registry) EXPECT_LE(MaxOccurrences(line, Escaped(entry)), 1) << line;
        for (const std::string& line : TextLines(state.envOptions)) {
            EXPECT_LE(MaxOccurrences(line, entry), 1) << line;
        }
    }
    // Where the IDE needs them: the library paths of both platforms and EnvOptions.proj.
    const std::string library = std::string("HKCU\\") + kIdeKey + "\\Library";
    // False also when the named value does not exist, so a path that was never registered fails
    // like one registered twice.
    auto holdsOnce = [&](const std::string& key, const std::string& name, const std::string& entry) {
        for (const std::string& value : ValuesOf(state.registry, key)) {
            if (value.rfind("\"" + name + "\" = ", 0) == 0) return MaxOccurrences(value, Escaped(entry)) == 1;
        }
        return false;
    };
    EXPECT_TRUE(holdsOnce(library + "\\Win32", "Search Path", units)) << JoinLines(state.registry);
    EXPECT_TRUE(holdsOnce(library + "\\Win64", "Search Path", units64)) << JoinLines(state.registry);
    EXPECT_TRUE(holdsOnce(library, "Browsing Path", sources)) << JoinLines(state.registry);
    int envEntries = 0;
    for (const std::string& line : TextLines(state.envOptions)) envEntries += MaxOccurrences(line, units);
    EXPECT_GE(envEntries, 1) << state.envOptions;
    int designPackages = 0;
    for (const std::string& value : ValuesOf(state.registry, std::string("HKCU\\") + kIdeKey + "\\Known Packages")) {
        if (UpperAscii(value).find("ORVIKD210.BPL") != std::string::npos) ++designPackages;
    }
    EXPECT_EQ(designPackages, 1);

    // The log: the counts of one run, every numbered entry up to them and none beyond, no entry
    // twice, every shipped file logged once and every logged file there.
    std::map<std::string, std::set<std::string>> entries;
    for (const char* prefix : {"Dir", "File", "Package", "Component", "Help"}) {
        const long count = LogCount(std::string(prefix) + "Count");
        EXPECT_GE(count, 0) << prefix;
        // Goes one number past the count to catch an entry left over from a longer earlier log. A
        // count of -1 has already failed above and gives no passes here.
        for (long n = 1; n <= count + 1; ++n) {
            const std::string value =
                ReadValue(HKEY_CURRENT_USER, std::string(kChoicesKey) + "\\Log", prefix + std::to_string(n));
            if (n > count) {
                EXPECT_TRUE(value.empty()) << prefix << n << " beyond the count: " << value;
            } else {
                EXPECT_FALSE(value.empty()) << prefix << n;
                // insert reports whether the text was new; upper case makes two spellings of one
                // path a duplicate.
                EXPECT_TRUE(entries[prefix].insert(UpperAscii(value)).second) << prefix << n << " twice: " << value;
            }
        }
    }
    std::multiset<std::string> loggedNames;
    for (const std::string& file : entries["File"]) {
        // The entries are in upper case already, as are the names from ShippedFileNames, so the
        // two multisets can be compared directly.
        loggedNames.insert(ExtractFileName(file));
        EXPECT_TRUE(Exists(file)) << file;
    }
    EXPECT_TRUE(loggedNames == ShippedFileNames())
        << loggedNames.size() << " files logged, " << ShippedFileNames().size() << " shipped";
    const std::map<std::string, long> registered = RegisterLines();
    for (const char* key : {"Package", "Component", "Help"}) {
        const auto found = registered.find(UpperAscii(key));
        // A kind with no line in the section must still have its count in the log, with the value
        // 0; a missing count reads as -1 and fails.
        EXPECT_EQ(LogCount(std::string(key) + "Count"), found == registered.end() ? 0 : found->second) << key;
    }
    EXPECT_TRUE(KeyExists(HKEY_LOCAL_MACHINE, kUninstallKey));
}

// Checks the state after a removal against the capture taken before the installation. The units
// folder is passed in because the remembered choice is that of the last installation, not of the
// capture.
void SeededIdeFixture::ExpectIdeAsBefore(const IdeState& before, const IdeState& after, const char* phase,
                                         const std::string& rememberedUnits) const {
    SCOPED_TRACE(phase);
    const std::vector<std::string> unexpected = UnexpectedAfterRemoval(before, after);
    EXPECT_TRUE(unexpected.empty()) << JoinLines(unexpected);
    // What is kept on purpose is there: the remembered choices and the emptied log key.
    EXPECT_EQ(ReadValue(HKEY_CURRENT_USER, kChoicesKey, "SetupUnitPath"), rememberedUnits);
    // UnexpectedAfterRemoval has made sure that the Log key itself is there, so -1 means here that
    // its counts are gone.
    EXPECT_EQ(LogCount("FileCount"), -1);
    EXPECT_FALSE(KeyExists(HKEY_LOCAL_MACHINE, kUninstallKey));
}

}  // namespace orvik::wintest
