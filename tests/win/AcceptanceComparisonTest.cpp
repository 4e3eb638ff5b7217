// The tools the acceptance tests judge with, checked on their own: the registry
// dump against the real registry (a sandboxed HKEY_CURRENT_USER) and the
// comparison of a state after removal with the state before, so a green
// acceptance test cannot come from a blind comparison.
#include <gtest/gtest.h>

#include <algorithm>

#include "win/RegistrySnapshot.h"
#include "win/Sandbox.h"
#include "win/SetupFixture.h"

namespace orvik::wintest {
namespace {

namespace pw = platform::win32;

// Checks the acceptance tests' judging tools against cases whose answer is known beforehand. The
// registry tests write raw values into a sandboxed hive, dump them with SnapshotKey and compare
// the text line by line. The removal tests touch no registry: CleanRemoval builds a before and an
// after state by hand, and UnexpectedAfterRemoval must find nothing in that pair. Each entry of
// kFaults then spoils the after state in one way, and the report must contain the text which that
// entry expects.
constexpr const char* kKey = "Software\\DumpTest";

// Writes exactly these bytes: a non-zero guard follows them, because Wine (as
// Windows NT) counts a zero that directly follows string data into the value.
void SetRaw(const std::string& path, const wchar_t* name, DWORD type, const std::string& bytes) {
    // A failed ASSERT here leaves this helper and marks the test as failed, but the calling test
    // runs on with its next line.
    pw::UniqueHKey key;
    ASSERT_EQ(::RegCreateKeyExA(HKEY_CURRENT_USER, path.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, key.Receive(),
                                nullptr),
              ERROR_SUCCESS);
    // The size passed on below is that of bytes, so the guard is not part of the value. A caller
    // that wants a terminating zero stored must put it into bytes.
    const std::string guarded = bytes + "\x7f\x7f";
    ASSERT_EQ(::RegSetValueExW(key.Get(), name, 0, type, reinterpret_cast<const BYTE*>(guarded.data()),
                               static_cast<DWORD>(bytes.size())),
              ERROR_SUCCESS);
}

std::string Utf16(const std::wstring& text) {
    // Copies the text's memory as it is, without adding a terminator. With the two-byte wchar_t of
    // Windows, L"with zero" plus its zero is 10 characters and gives 20 bytes; without the zero it
    // would give 18.
    return std::string(reinterpret_cast<const char*>(text.data()), text.size() * sizeof(wchar_t));
}

TEST(RegistrySnapshot, DumpsEveryValueWithItsStoredLengthSortedWhateverTheCreationOrder) {
    RegistrySandbox sandbox;
    ASSERT_TRUE(sandbox.Ready());
    const std::string sub = std::string(kKey) + "\\Sub Key";
    // Created in reverse name order; string values with and without their terminating zero.
    SetRaw(kKey, L"Zeta", REG_SZ, Utf16(std::wstring(L"with zero") + L'\0'));
    SetRaw(kKey, L"Alpha", REG_SZ, Utf16(L"$(BDS)\\include"));
    // The length is spelled out because a std::string made from the bare literal would end at the
    // first zero byte. The bytes 2a 00 00 00 are little-endian and are expected in the dump as
    // 0x0000002a.
    SetRaw(kKey, L"Count", REG_DWORD, std::string("\x2a\x00\x00\x00", 4));
    SetRaw(kKey, L"Blob", REG_BINARY, std::string("\x01\xff", 2));
    // Covers the escaping in both places: quotes in the name gain a backslash, the character e9
    // comes out as the UTF-8 bytes c3 a9, and the tab in the data becomes \x09.
    SetRaw(kKey, L"Quote \"\xe9\"", REG_SZ, Utf16(L"tab\there"));
    SetRaw(sub, L"", REG_SZ, Utf16(L"default"));

    const std::vector<std::string> dump = SnapshotKey(HKEY_CURRENT_USER, "HKCU", kKey);
    // In byte order a key's own line comes first as the shorter prefix, then its values, then its
    // subkeys, since the blank of " : " sorts before the backslash of "\Sub Key".
    const std::vector<std::string> expected = {
        "HKCU\\Software\\DumpTest",
        "HKCU\\Software\\DumpTest : \"Alpha\" = REG_SZ \"$(BDS)\\\\include\"",
        "HKCU\\Software\\DumpTest : \"Blob\" = REG_BINARY hex:01,ff",
        "HKCU\\Software\\DumpTest : \"Count\" = REG_DWORD 0x0000002a",
        "HKCU\\Software\\DumpTest : \"Quote \\\"\xc3\xa9\\\"\" = REG_SZ \"tab\\x09here\"",
        "HKCU\\Software\\DumpTest : \"Zeta\" = REG_SZ \"with zero\"",
        "HKCU\\Software\\DumpTest\\Sub Key",
        "HKCU\\Software\\DumpTest\\Sub Key : \"\" = REG_SZ \"default\"",
    };
    EXPECT_EQ(dump, expected) << JoinLines(dump);
    EXPECT_TRUE(std::is_sorted(dump.begin(), dump.end()));
    EXPECT_TRUE(SnapshotKey(HKEY_CURRENT_USER, "HKCU", "Software\\NoSuchKey").empty());

    // A changed last character is seen (reg.exe's export would hide it for an unterminated value).
    SetRaw(kKey, L"Alpha", REG_SZ, Utf16(L"$(BDS)\\includX"));
    const std::vector<std::string> changed = SnapshotKey(HKEY_CURRENT_USER, "HKCU", kKey);
    // Overwriting Alpha alters one line, so the old dump has exactly the old Alpha line (index 1)
    // that the new one lacks, and the new dump has one line in return.
    EXPECT_EQ(LinesNotIn(dump, changed), std::vector<std::string>{expected[1]});
    EXPECT_EQ(LinesNotIn(changed, dump).size(), 1u);
}

TEST(RegistrySnapshot, KeyNamesOfBothRootsAndNothingElse) {
    HKEY root = nullptr;
    std::string rootName;
    std::string path;
    EXPECT_TRUE(ParseKeyName("HKEY_LOCAL_MACHINE\\SOFTWARE\\Embarcadero", root, rootName, path));
    EXPECT_EQ(root, HKEY_LOCAL_MACHINE);
    EXPECT_EQ(rootName, "HKLM");
    EXPECT_EQ(path, "SOFTWARE\\Embarcadero");
    // The root is recognised in its short form and in lower case too. Another root, or a root
    // without a path behind it, is refused below.
    EXPECT_TRUE(ParseKeyName("hkcu\\Software", root, rootName, path));
    EXPECT_EQ(root, HKEY_CURRENT_USER);
    EXPECT_FALSE(ParseKeyName("HKCR\\.txt", root, rootName, path));
    EXPECT_FALSE(ParseKeyName("HKCU", root, rootName, path));
}

// A state before the first installation and the same state after a removal
// that did exactly what it should.
struct States {
    IdeState before;
    IdeState after;
};

const std::string kIde = std::string("HKCU\\") + kIdeKey;
const std::string kChoices = std::string("HKCU\\") + kChoicesKey;

States CleanRemoval() {
    States s;
    s.before.registry = {kIde + "\\Known Packages",
                         kIde + "\\Known Packages : \"$(BDS)\\\\bin\\\\dclstd210.bpl\" = REG_SZ \"Standard\"",
                         kIde + "\\Known Packages : \"$(BDSCOMMONDIR)\\\\Bpl\\\\OrvikOld150.bpl\" = REG_SZ \"Old\"",
                         kIde + "\\Library\\Win32 : \"Search Path\" = REG_SZ \"$(BDS)\\\\lib\""};
    s.before.envOptions = "<DelphiLibraryPath>$(BDS)\\lib</DelphiLibraryPath>";
    s.before.files = {"BDSCOMMONDIR\\Bpl\\", "BDSCOMMONDIR\\Bpl\\IdeTools210.bpl|18"};
    s.after = s.before;
    s.after.registry.erase(s.after.registry.begin() + 2);  // the old package, on purpose
    // What a proper removal may leave behind: the choices key itself, an emptied InstalledDocPath,
    // the remembered SetupUnitPath and a Log key without values. The comparison has to accept
    // these four lines.
    for (const char* line :
         {"", " : \"InstalledDocPath\" = REG_SZ \"\"", " : \"SetupUnitPath\" = REG_SZ \"C:\\\\X\"", "\\Log"}) {
        s.after.registry.push_back(kChoices + line);
    }
    // The new lines were appended at the end, while a real dump comes sorted.
    std::sort(s.after.registry.begin(), s.after.registry.end());
    return s;
}

struct Fault {
    const char* name;
    // A plain function pointer suffices because the lambdas in the table capture nothing; kChoices
    // is a namespace constant and needs no capture.
    void (*apply)(States&);
    const char* reported;  // a piece of the report that names it
};

const Fault kFaults[] = {
    {"IdePackageGone", [](States& s) { s.after.registry.erase(s.after.registry.begin() + 1); }, "gone: "},
    {"PathEntryLeft",
     [](States& s) {
         for (std::string& line : s.after.registry) {
             // Inserting before the last character keeps the closing quote at the end:
             // "$(BDS)\\lib" becomes "$(BDS)\\lib;C:\\Orvik", with the backslashes doubled as in a
             // dump.
             if (line.find("Search Path") != std::string::npos) line.insert(line.size() - 1, ";C:\\\\Orvik");
         }
     },
     "new: "},
    {"LogValueLeft", [](States& s) { s.after.registry.push_back(kChoices + "\\Log : \"File1\" = REG_SZ \"x\""); },
     "File1"},
    {"LogKeyMissing", [](States& s) { std::erase(s.after.registry, kChoices + "\\Log"); },
     "missing: the emptied log key"},
    {"InstalledFolderKept",
     [](States& s) {
         for (std::string& line : s.after.registry) {
             if (line.find("InstalledDocPath") != std::string::npos)
                 line = kChoices + " : \"InstalledDocPath\" = REG_SZ \"C:\\\\Doc\"";
         }
     },
     "InstalledDocPath"},
    {"UninstallEntryLeft", [](States& s) { s.after.registry.push_back(std::string("HKLM\\") + kUninstallKey); },
     "Uninstall"},
    {"EnvOptionsChanged", [](States& s) { s.after.envOptions += "\r\n"; }, "EnvOptions.proj differs"},
    {"IdeFileDeleted", [](States& s) { s.after.files.pop_back(); }, "file gone: BDSCOMMONDIR\\Bpl\\IdeTools210.bpl"},
    {"FolderLeft", [](States& s) { s.after.files.insert(s.after.files.begin(), "Installed\\Units\\"); },
     "file new: Installed\\Units\\"},
};

class RemovalComparisonFault : public ::testing::TestWithParam<Fault> {};

TEST(RemovalComparison, WhatIsChangedOnPurposeIsNoDifference) {
    const States s = CleanRemoval();
    const std::vector<std::string> unexpected = UnexpectedAfterRemoval(s.before, s.after);
    EXPECT_TRUE(unexpected.empty()) << JoinLines(unexpected);
}

TEST_P(RemovalComparisonFault, AnyOtherDifferenceIsReported) {
    States s = CleanRemoval();
    GetParam().apply(s);
    // Several faults append a line or change one, so the sorted order is restored before the
    // comparison.
    std::sort(s.after.registry.begin(), s.after.registry.end());
    const std::string report = JoinLines(UnexpectedAfterRemoval(s.before, s.after));
    // Looks for a piece of the report, not the whole of it, so a fault may cause further lines
    // without failing the test.
    EXPECT_NE(report.find(GetParam().reported), std::string::npos) << report;
}

INSTANTIATE_TEST_SUITE_P(Faults, RemovalComparisonFault, ::testing::ValuesIn(kFaults),
                         [](const ::testing::TestParamInfo<Fault>& testCase) {
                             return std::string(testCase.param.name);
                         });

TEST(RemovalComparison, EntriesAreCountedPerListWithoutRegardToCase) {
    EXPECT_EQ(MaxOccurrences("\"a;B;c;b\"", "b"), 2);
    // The result is the highest count within a single list, not the sum: b stands once in X and
    // once in Y, which gives 1.
    EXPECT_EQ(MaxOccurrences("<X>a;b</X><Y>b</Y>", "b"), 1);  // two lists
    // An entry has to match whole; a longer path that merely begins with the searched one does not
    // count. The next line shows that blanks around an entry are ignored.
    EXPECT_EQ(MaxOccurrences("\"C:\\\\Orvik\\\\Units\\\\Win64\"", "C:\\\\Orvik\\\\Units"), 0);
    EXPECT_EQ(MaxOccurrences(" C:\\Orvik ; c:\\orvik ", "C:\\Orvik"), 2);
    EXPECT_EQ(Escaped("C:\\a \"b\""), "C:\\\\a \\\"b\\\"");
}

}  // namespace
}  // namespace orvik::wintest
