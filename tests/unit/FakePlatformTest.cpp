// The in-memory platform's own behaviour: fault injection, state dumps, the
// code page, and the Windows details the contract suite cannot pin down on Wine.
#include <gtest/gtest.h>

#include <functional>

#include "common/DosTime.h"
#include "support/CodePage1252.h"
#include "support/FakePlatform.h"

namespace orvik::testing {
namespace {

using platform::KeyAccess;
using platform::MessageAnswer;
using platform::MessageButtons;
using platform::MessageIcon;
using platform::RegKey;
using platform::RegValue;
using platform::RootKey;

// Tests the in-memory Windows that other tests run against. P() gives the interface the program
// itself calls, and those calls are counted, logged and can be made to fail. The fake's own
// accessors seed and inspect the same state behind it without being counted. A test therefore
// seeds first, sets up its faults, calls through P() and then looks at the state from the fake's
// side. Find results, dumps and value lists are compared with their order, because the order is
// part of the behaviour promised.
class FakePlatformTest : public ::testing::Test {
protected:
    platform::Platform& P() { return fake.Platform(); }
    // Keeps the order in which Find returns the entries, since the tests check it. No match gives
    // an empty list.
    std::vector<std::string> Names(const std::string& pattern) {
        std::vector<std::string> names;
        for (const auto& e : P().files.Find(pattern)) names.push_back(e.name);
        return names;
    }
    // The test framework builds a new fixture for each test, so files, keys, counts and scripted
    // answers do not carry over.
    FakePlatform fake;
};

// ---- fault injection

TEST_F(FakePlatformTest, FailCallFailsExactlyThatCallWithTheNaturalError) {
    fake.Files().AddFile("C:\\Dist\\A.dcu", "a");
    fake.Files().AddFolder("C:\\Lib");
    auto& fs = P().files;
    // Calls are numbered from 1 and the seeding above is not counted, so the first copy is call 1
    // and this hits the second. The fault is spent after that: call 3 succeeds.
    fake.Faults().FailCall(2);
    EXPECT_EQ(fs.CopyFile("C:\\Dist\\A.dcu", "C:\\Lib\\A.dcu", false), platform::kErrorSuccess);
    EXPECT_EQ(fs.CopyFile("C:\\Dist\\A.dcu", "C:\\Lib\\B.dcu", false), platform::kErrorAccessDenied);
    EXPECT_FALSE(fake.Files().Exists("C:\\Lib\\B.dcu"));
    EXPECT_EQ(fs.CopyFile("C:\\Dist\\A.dcu", "C:\\Lib\\C.dcu", false), platform::kErrorSuccess);
    // The failed copy counts as well, which makes three.
    EXPECT_EQ(fake.Faults().Calls(), 3u);

    // Clearing also sets the count back to zero. Without it the next call would be number 4, and a
    // fault set for call 1 would not hit it.
    fake.Faults().Clear();
    // Replaces the access-denied error that the failing copy gave above.
    fake.Faults().SetFailureError(platform::kErrorDiskFull);
    fake.Faults().FailCall(1);
    EXPECT_EQ(fs.WriteFile("C:\\Lib\\D.txt", "d"), platform::kErrorDiskFull);
    EXPECT_FALSE(fake.Files().Exists("C:\\Lib\\D.txt"));
}

TEST_F(FakePlatformTest, StopAtCallThrowsBeforeTheCallDoesAnything) {
    fake.Files().AddFile("C:\\Dist\\A.dcu", "a");
    fake.Files().AddFolder("C:\\Lib");
    // A stop stands for a killed program: it throws instead of returning an error, so the code
    // under test cannot handle it as a failed call.
    fake.Faults().StopAtCall(2);
    EXPECT_EQ(P().files.CopyFile("C:\\Dist\\A.dcu", "C:\\Lib\\A.dcu", false), platform::kErrorSuccess);
    EXPECT_THROW(P().files.DeleteFile("C:\\Dist\\A.dcu"), SimulatedStop);
    EXPECT_TRUE(fake.Files().Exists("C:\\Dist\\A.dcu"));
    // The stopped call is counted although it did nothing.
    EXPECT_EQ(fake.Faults().Calls(), 2u);
}

TEST_F(FakePlatformTest, FailWhenTargetsOneOperationOnOneSubject) {
    fake.Files().AddFile("C:\\Dist\\Units\\A.dcu", "a");
    fake.Files().AddFile("C:\\Dist\\Units\\B.dcu", "b");
    fake.Files().AddFolder("C:\\Lib");
    // The condition is asked by operation and subject, not by number, so it holds wherever the
    // call comes in a run. The length is tested first because size() - 6 would wrap round for a
    // shorter subject, and substr would then throw.
    fake.Faults().FailWhen([](const std::string& op, const std::string& subject) {
        return op == "CopyFile" && subject.size() >= 6 && subject.substr(subject.size() - 6) == "\\B.dcu";
    });
    auto& fs = P().files;
    EXPECT_EQ(fs.CopyFile("C:\\Dist\\Units\\A.dcu", "C:\\Lib\\A.dcu", true), platform::kErrorSuccess);
    EXPECT_EQ(fs.CopyFile("C:\\Dist\\Units\\B.dcu", "C:\\Lib\\B.dcu", true), platform::kErrorAccessDenied);
    std::string bytes;
    EXPECT_EQ(fs.ReadFile("C:\\Dist\\Units\\B.dcu", bytes), platform::kErrorSuccess);  // other operations still work
    EXPECT_EQ(bytes, "b");
    // The failed copy left no B.dcu in C:\Lib. Adding a file also made its parent folders, so
    // C:\Dist is listed without having been added by itself.
    EXPECT_EQ(fake.Files().AllPaths(),
              (std::vector<std::string>{"C:\\Dist", "C:\\Dist\\Units", "C:\\Dist\\Units\\A.dcu",
                                        "C:\\Dist\\Units\\B.dcu", "C:\\Lib", "C:\\Lib\\A.dcu"}));
}

TEST_F(FakePlatformTest, LogNamesEveryCallWithItsSubjectAndSeedingDoesNotCount) {
    // Recording starts before the seeding, so the log compared below would show it if seeding were
    // logged.
    fake.Faults().RecordLog(true);
    fake.Registry().SetString(RootKey::CurrentUser, "Software\\X", "V", "1");
    fake.Files().AddFile("C:\\A.txt", "a");
    EXPECT_EQ(fake.Faults().Calls(), 0u);

    RegKey key;
    ASSERT_EQ(P().registryA.OpenKey(RootKey::CurrentUser, "Software\\X", KeyAccess::Read, key), 0);
    RegValue v;
    // A call through the wide interface is logged under the same operation name as an 8-bit one,
    // with its subject as an 8-bit string.
    P().registryW.QueryValue(*key, L"V", v);
    P().files.FileExists("C:\\A.txt");
    P().shell.GetEnv("APPDATA");
    // The subject logged for a message is its text, not its caption.
    P().ui.ShowMessage("Hello", "Info", MessageIcon::Information, MessageButtons::Ok);
    key.reset();  // closing does not count
    EXPECT_EQ(fake.Faults().Log(),
              (std::vector<std::string>{"RegOpenKey", "RegQueryValue", "FileExists", "GetEnv", "ShowMessage"}));
    EXPECT_EQ(fake.Faults().Subjects(),
              (std::vector<std::string>{"Software\\X", "V", "C:\\A.txt", "APPDATA", "Hello"}));
    EXPECT_EQ(fake.Faults().Calls(), 5u);
    fake.Faults().Clear();
    EXPECT_EQ(fake.Faults().Calls(), 0u);
    EXPECT_TRUE(fake.Faults().Log().empty());
}

// Every seam call, made to fail, gives its natural failure and changes nothing.
TEST_F(FakePlatformTest, EveryFailingCallFailsNaturallyAndChangesNothing) {
    // What is seeded here gives the calls below something to succeed on: a subkey to delete, an
    // empty folder to remove, a window to find, a folder to pick. A failure then comes from the
    // fault and not from a missing object.
    fake.Registry().SetString(RootKey::CurrentUser, "Software\\X", "V", "1");
    fake.Registry().CreateKey(RootKey::CurrentUser, "Software\\X\\Sub");
    fake.Files().AddFile("C:\\Dist\\A.txt", "a");
    fake.Files().AddFolder("C:\\Empty");
    fake.Shell().environment["APPDATA"] = "C:\\Users\\U\\AppData\\Roaming";
    fake.Shell().topWindows.push_back("Delphi XE7");
    fake.Ui().folderPicks.push_back(std::string("C:\\Picked"));
    RegKey all;
    // The handles are opened before the fault is set, since opening would fail too and the calls
    // that need a handle could not be tried.
    ASSERT_EQ(P().registryA.OpenKey(RootKey::CurrentUser, "Software\\X", KeyAccess::All, all), 0);
    RegKey allW;
    ASSERT_EQ(P().registryW.OpenKey(RootKey::CurrentUser, L"Software\\X", KeyAccess::All, allW), 0);
    long openError = 0;
    auto handle = P().files.OpenForUpdate("C:\\Dist\\A.txt", openError);
    ASSERT_TRUE(handle);
    // Both dumps are taken after the handles are opened, so the comparison at the end covers just
    // the failing calls.
    const std::string registryBefore = fake.Registry().Export(RootKey::CurrentUser, "");
    const std::string filesBefore = fake.Files().Export();

    // Drops the three opening calls from the count, which must equal the number of cases at the
    // end.
    fake.Faults().Clear();
    fake.Faults().FailWhen([](const std::string&, const std::string&) { return true; });
    auto& a = P().registryA;
    auto& w = P().registryW;
    auto& fs = P().files;
    auto& sh = P().shell;
    RegKey out;
    RegValue value;
    platform::RegNamedValue<char> named;
    platform::RegNamedValue<wchar_t> namedW;
    std::string name;
    std::wstring nameW;
    // Starts filled so that the ReadFile case can show that a failed read empties its output.
    std::string bytes = "x";
    const long denied = platform::kErrorAccessDenied;
    // A check returns true when the call failed in its own way: an error code, false, a null
    // handle or an empty result. Each must make exactly one platform call, or the count compared
    // after the loop is wrong.
    struct Case {
        const char* label;
        std::function<bool()> failedNaturally;
    };
    const Case cases[] = {
        {"OpenKey",
         [&] { return a.OpenKey(RootKey::CurrentUser, "Software\\X", KeyAccess::Read, out) == denied && !out; }},
        {"OpenSubKey", [&] { return a.OpenSubKey(*all, "Sub", KeyAccess::Read, out) == denied && !out; }},
        {"CreateKey", [&] { return a.CreateKey(RootKey::CurrentUser, "Software\\New", out) == denied && !out; }},
        {"CreateSubKey W", [&] { return w.CreateSubKey(*allW, L"New", out) == denied && !out; }},
        {"QueryValue", [&] { return a.QueryValue(*all, "V", value) == denied && value.data.empty(); }},
        {"EnumValue", [&] { return a.EnumValue(*all, 0, named) == denied && named.name.empty(); }},
        {"EnumValue W", [&] { return w.EnumValue(*allW, 0, namedW) == denied && namedW.name.empty(); }},
        {"EnumKey", [&] { return a.EnumKey(*all, 0, name) == denied && name.empty(); }},
        {"EnumKey W", [&] { return w.EnumKey(*allW, 0, nameW) == denied && nameW.empty(); }},
        {"SetValue", [&] { return a.SetValue(*all, "V", platform::kRegSz, "2") == denied; }},
        {"DeleteValue", [&] { return a.DeleteValue(*all, "V") == denied; }},
        {"DeleteKey", [&] { return a.DeleteKey(RootKey::CurrentUser, "Software\\X\\Sub") == denied; }},
        {"DeleteSubKey", [&] { return a.DeleteSubKey(*all, "Sub") == denied; }},
        {"Find", [&] { return fs.Find("C:\\Dist\\*.*").empty(); }},
        {"FileExists", [&] { return !fs.FileExists("C:\\Dist\\A.txt"); }},
        {"FolderExists", [&] { return !fs.FolderExists("C:\\Dist"); }},
        {"GetAttributes", [&] { return fs.GetAttributes("C:\\Dist\\A.txt") == platform::kInvalidAttributes; }},
        {"SetAttributes", [&] { return !fs.SetAttributes("C:\\Dist\\A.txt", platform::kAttrReadOnly); }},
        {"CopyFile", [&] { return fs.CopyFile("C:\\Dist\\A.txt", "C:\\Dist\\B.txt", true) == denied; }},
        {"DeleteFile", [&] { return fs.DeleteFile("C:\\Dist\\A.txt") == denied; }},
        {"ReplaceFile", [&] { return fs.ReplaceFile("C:\\Dist\\A.txt", "C:\\Dist\\C.txt") == denied; }},
        {"CreateFolder", [&] { return fs.CreateFolder("C:\\New") == denied; }},
        {"RemoveFolder", [&] { return fs.RemoveFolder("C:\\Empty") == denied; }},
        {"OpenForUpdate",
         [&] {
             // Starts at zero, the code for success, so the case passes only if the failed call
             // writes its error here.
             long error = 0;
             return !fs.OpenForUpdate("C:\\Dist\\A.txt", error) && error == denied;
         }},
        {"GetDosTime", [&] { return !handle->GetDosTime().has_value(); }},
        {"SetDosTime",
         [&] {
             // A date that exists, so the refusal comes from the fault and not from the date check
             // tested further down.
             return !handle->SetDosTime(PackDosTime({2020, 1, 1, 0, 0, 0}));
         }},
        {"ReadFile", [&] { return fs.ReadFile("C:\\Dist\\A.txt", bytes) == denied && bytes.empty(); }},
        {"WriteFile", [&] { return fs.WriteFile("C:\\Dist\\A.txt", "new") == denied; }},
        {"RecycleFile", [&] { return !sh.RecycleFile("C:\\Dist\\A.txt"); }},
        {"FindTopWindow", [&] { return !sh.FindTopWindow("Delphi XE7"); }},
        {"RunningProgramPaths", [&] { return sh.RunningProgramPaths().empty(); }},
        {"StartProgram", [&] { return !sh.StartProgram("notepad.exe x.txt"); }},
        {"CreateShortcut",
         [&] {
             // The folder C:\Dist exists, so a missing folder cannot be the reason for the
             // refusal.
             return !sh.CreateShortcut({"C:\\Dist\\L.lnk", "C:\\X.exe", "", "", ""});
         }},
        {"WindowsDir", [&] { return sh.WindowsDir().empty(); }},
        {"SystemDir", [&] { return sh.SystemDir().empty(); }},
        {"GetEnv", [&] { return sh.GetEnv("APPDATA").empty(); }},
        {"ProgramPath", [&] { return sh.ProgramPath().empty(); }},
        {"Arguments", [&] { return sh.Arguments().empty(); }},
        {"ToWide", [&] { return sh.ToWide("abc").empty(); }},
        {"ToAnsi", [&] { return sh.ToAnsi(L"abc").empty(); }},
        {"ErrorText", [&] { return sh.ErrorText(2).empty(); }},
        {"ShowMessage Ok",
         [&] { return P().ui.ShowMessage("t", "c", MessageIcon::None, MessageButtons::Ok) == MessageAnswer::Ok; }},
        {"ShowMessage OkCancel",
         [&] {
             // A message that cannot be shown answers with the button that declines, so a failure
             // is never taken for consent. Only a box with Ok alone answers Ok.
             return P().ui.ShowMessage("t", "c", MessageIcon::None, MessageButtons::OkCancel) == MessageAnswer::Cancel;
         }},
        {"ShowMessage YesNo",
         [&] { return P().ui.ShowMessage("t", "c", MessageIcon::None, MessageButtons::YesNo) == MessageAnswer::No; }},
        {"ShowMessage YesNoCancel",
         [&] {
             // With both No and Cancel on offer, the failure answers Cancel.
             return P().ui.ShowMessage("t", "c", MessageIcon::None, MessageButtons::YesNoCancel) ==
                    MessageAnswer::Cancel;
         }},
        {"BrowseForFolder", [&] { return !P().ui.BrowseForFolder("C:\\").has_value(); }},
    };
    for (const Case& c : cases) EXPECT_TRUE(c.failedNaturally()) << c.label;
    // Shows that each case reached the platform exactly once, and that the failed calls were
    // counted.
    EXPECT_EQ(fake.Faults().Calls(), std::size(cases));
    EXPECT_EQ(fake.Registry().Export(RootKey::CurrentUser, ""), registryBefore);
    EXPECT_EQ(fake.Files().Export(), filesBefore);
    EXPECT_TRUE(fake.Shell().startedPrograms.empty());
    EXPECT_TRUE(fake.Shell().recycledFiles.empty());
    EXPECT_TRUE(fake.Shell().shortcuts.empty());
    // A failed message is not recorded as shown, and below, the scripted folder is still waiting
    // because the failed browse did not use it up.
    EXPECT_TRUE(fake.Ui().messages.empty());
    EXPECT_TRUE(fake.Ui().browseStarts.empty());
    EXPECT_EQ(fake.Ui().folderPicks.size(), 1u);
}

// ---- state dumps

TEST_F(FakePlatformTest, RegistryExportShowsKeysValuesTypesAndData) {
    auto& reg = fake.Registry();
    // The empty name is the key's default value, which the dump writes as @.
    reg.SetString(RootKey::CurrentUser, "Software\\Orvik", "", "default");
    // Holds backslashes and quotes, so that the dump has to escape both.
    reg.SetString(RootKey::CurrentUser, "Software\\Orvik", "Path", "C:\\Lib\\\"q\"");
    reg.SetDword(RootKey::CurrentUser, "Software\\Orvik", "Count", 5);
    reg.SetValue(RootKey::CurrentUser, "Software\\Orvik", "Bin", platform::kRegBinary, "\x01\xFF");
    RegKey key;
    // Opened in lower case: key names are found whatever their case, while the dump keeps the case
    // they were created with.
    ASSERT_EQ(P().registryA.OpenKey(RootKey::CurrentUser, "software\\orvik", KeyAccess::Write, key), 0);
    // The byte 0x80 is the euro sign in Windows-1252. It is stored as given, so its line in the
    // dump ends without the \0 that SetString's values show.
    ASSERT_EQ(P().registryA.SetValue(*key, "Euro", platform::kRegSz, "\x80"), 0);  // no terminator
    // Created before A but listed after it: subkeys come out sorted, while values keep the order
    // in which they were written.
    reg.CreateKey(RootKey::CurrentUser, "Software\\Orvik\\b");
    reg.CreateKey(RootKey::CurrentUser, "Software\\Orvik\\A");
    EXPECT_EQ(reg.Export(RootKey::CurrentUser, "SOFTWARE\\ORVIK"),
              "[HKEY_CURRENT_USER\\Software\\Orvik]\n"
              "@=REG_SZ:\"default\\0\"\n"
              "\"Path\"=REG_SZ:\"C:\\\\Lib\\\\\\\"q\\\"\\0\"\n"
              "\"Count\"=REG_DWORD:0x00000005\n"
              "\"Bin\"=REG_BINARY:hex:01,ff\n"
              "\"Euro\"=REG_SZ:\"\\u{20ac}\"\n"
              "[HKEY_CURRENT_USER\\Software\\Orvik\\A]\n"
              "[HKEY_CURRENT_USER\\Software\\Orvik\\b]\n");
    // A missing key gives an empty dump, not an error.
    EXPECT_EQ(reg.Export(RootKey::CurrentUser, "Software\\Missing"), "");

    // Any change shows up, including a mere change of order.
    const std::string before = reg.Export(RootKey::CurrentUser, "");
    // Deleting the value and writing it again with the same data moves it from second place to
    // last.
    ASSERT_EQ(P().registryA.DeleteValue(*key, "Path"), 0);
    // The length is given because the data includes its terminating zero: ten characters and the
    // zero make 11. A plain literal would end before it.
    ASSERT_EQ(P().registryA.SetValue(*key, "Path", platform::kRegSz, std::string("C:\\Lib\\\"q\"\0", 11)), 0);
    EXPECT_EQ(reg.GetString(RootKey::CurrentUser, "Software\\Orvik", "Path"), "C:\\Lib\\\"q\"");
    // The text read back is the same, so the order of the values is the only difference the dump
    // can show.
    EXPECT_NE(reg.Export(RootKey::CurrentUser, ""), before);
    EXPECT_EQ(reg.ValueNames(RootKey::CurrentUser, "Software\\Orvik"),
              (std::vector<std::string>{"", "Count", "Bin", "Euro", "Path"}));
}

TEST_F(FakePlatformTest, FileExportShowsAttributesTimesAndContent) {
    auto& files = fake.Files();
    // Sets the fake's clock. The folder is added without a time of its own, so it takes this one,
    // as the first line of the dump shows.
    files.SetNow(PackDosTime({2024, 2, 29, 10, 20, 30}));
    files.AddFolder("C:\\Dist");
    files.AddFile("C:\\Dist\\b.txt", "line\r\n", platform::kAttrArchive | platform::kAttrReadOnly,
                  PackDosTime({2001, 1, 1, 0, 0, 0}));
    files.AddFile("C:\\Dist\\A.bin", std::string(100, 'x'), platform::kAttrHidden,
                  PackDosTime({2020, 12, 31, 23, 59, 58}));
    files.SetLocked("C:\\Dist\\A.bin", true);
    // A.bin comes before b.txt though it was added later. The 100 bytes appear as a length and a
    // hash, the short text in full with its line end escaped. The attribute columns show read-only
    // first, hidden second and archive last.
    EXPECT_EQ(
        files.Export(),
        "C:\\Dist\\  ----  2024-02-29 10:20:30\n"
        "C:\\Dist\\A.bin  -H--  2020-12-31 23:59:58  100 bytes  fnv:" +
            [] {
                // Works out the expected FNV-1a hash independently of the fake: exclusive-or with
                // the byte first, then multiply. The unsigned 32-bit type lets the product wrap,
                // which the hash relies on.
                std::uint32_t h = 2166136261u;
                for (int i = 0; i < 100; ++i) h = (h ^ 'x') * 16777619u;
                char buf[16];
                // Eight digits with leading zeros, so a small hash still has the width used in the
                // dump.
                std::snprintf(buf, sizeof buf, "%08x", static_cast<unsigned>(h));
                return std::string(buf);
            }() +
            "  locked\n"
            "C:\\Dist\\b.txt  R--A  2001-01-01 00:00:00  6 bytes  \"line\\x0d\\x0a\"\n");
    const std::string before = files.Export();
    // Two seconds is the smallest step a DOS time can hold, so this is the least change of time
    // the dump has to show.
    files.SetDosTime("C:\\Dist\\b.txt", PackDosTime({2001, 1, 1, 0, 0, 2}));
    EXPECT_NE(files.Export(), before);
}

// ---- registry details

TEST_F(FakePlatformTest, EightBitStringsAreStoredAsUtf16WithoutAddingATerminator) {
    RegKey key;
    ASSERT_EQ(P().registryA.CreateKey(RootKey::CurrentUser, "Software\\S", key), 0);
    ASSERT_EQ(P().registryA.SetValue(*key, "V\xE4", platform::kRegSz, "ab\x80"), 0);
    const auto raw =
        fake.Registry().GetValue(RootKey::CurrentUser, "Software\\S", "v\xC4");  // Latin-1 letters fold too
    ASSERT_TRUE(raw);
    // Each byte becomes one little-endian UTF-16 unit: a is 61 00, and 0x80 is U+20AC, stored as
    // AC 20. Three characters give six bytes, with no zero added. The length is given because the
    // literal contains zeros.
    EXPECT_EQ(raw->data, std::string("a\0b\0\xAC\x20", 6));
    // The value keeps the case it was written with, though it was found under the other one.
    EXPECT_EQ(fake.Registry().ValueNames(RootKey::CurrentUser, "Software\\S"), std::vector<std::string>{"V\xE4"});
    // A character without a byte in the code page comes out as '?'.
    RegKey wide;
    ASSERT_EQ(P().registryW.OpenKey(RootKey::CurrentUser, L"Software\\S", KeyAccess::All, wide), 0);
    // These bytes are U+03A9, the Greek capital omega, and a terminating zero. The wide interface
    // takes its data as raw UTF-16 bytes.
    ASSERT_EQ(P().registryW.SetValue(*wide, L"Greek", platform::kRegSz, std::string("\xA9\x03\0\0", 4)), 0);
    RegValue v;
    ASSERT_EQ(P().registryA.QueryValue(*key, "Greek", v), 0);
    // Two units come back as two bytes, so the terminator survives beside the replaced character.
    EXPECT_EQ(v.data, std::string("?\0", 2));
}

TEST_F(FakePlatformTest, DeletedKeyStaysDeadForItsHandlesEvenWhenCreatedAgain) {
    RegKey old;
    ASSERT_EQ(P().registryA.CreateKey(RootKey::CurrentUser, "Software\\K", old), 0);
    ASSERT_EQ(P().registryA.DeleteKey(RootKey::CurrentUser, "Software\\K"), 0);
    RegKey fresh;
    // This makes a different key at the same path. The old handle stays tied to the deleted one
    // and must not start to write into the new one.
    ASSERT_EQ(P().registryA.CreateKey(RootKey::CurrentUser, "Software\\K", fresh), 0);
    EXPECT_EQ(P().registryA.SetValue(*old, "V", platform::kRegSz, "x"), platform::kErrorKeyDeleted);
    EXPECT_EQ(P().registryA.CreateSubKey(*old, "Sub", fresh), platform::kErrorKeyDeleted);
    // An empty path names the root itself, which cannot be deleted.
    EXPECT_EQ(P().registryA.DeleteKey(RootKey::CurrentUser, ""), platform::kErrorAccessDenied);
    // Removes the key made the second time along with its parent, so opening the path now finds
    // nothing.
    fake.Registry().DeleteTree(RootKey::CurrentUser, "Software");
    RegKey reopened;
    EXPECT_EQ(P().registryA.OpenKey(RootKey::CurrentUser, "Software\\K", KeyAccess::Read, reopened),
              platform::kErrorFileNotFound);
}

// ---- files

TEST_F(FakePlatformTest, FindUsesWindowsWildcardsAndNtfsOrder) {
    // Added out of order, so the expected lists show the sorting done by Find and not the order of
    // creation.
    for (const char* name : {"b.txt", "A.TXT", "c", "x.dcu.bak", "x.dcu", "_u.txt", "a1.txt"})
        fake.Files().AddFile(std::string("C:\\F\\") + name, "");
    fake.Files().AddFolder("C:\\F\\Sub");
    struct Case {
        const char* mask;
        std::vector<std::string> names;
    };
    // Names are compared by their upper-case forms: A.TXT comes before a1.txt because a dot sorts
    // below a digit, and _u.txt comes last because the underscore sorts above the capitals. The
    // dot entries are matched like other names, so *. finds them and *.dcu does not.
    const Case cases[] = {
        {"*.*", {".", "..", "A.TXT", "a1.txt", "b.txt", "c", "Sub", "x.dcu", "x.dcu.bak", "_u.txt"}},
        {"*", {".", "..", "A.TXT", "a1.txt", "b.txt", "c", "Sub", "x.dcu", "x.dcu.bak", "_u.txt"}},
        {"*.dcu", {"x.dcu"}},
        {"*.", {".", "..", "c", "Sub"}},
        {"a?.txt", {"A.TXT", "a1.txt"}},  // "?" matches nothing before a dot
        {"?", {"c"}},
        {"x.*", {"x.dcu", "x.dcu.bak"}},
        {"c.*", {"c"}},  // ".*" also matches no extension
        {"*.TXT", {"A.TXT", "a1.txt", "b.txt", "_u.txt"}},
        {"*.dcu.*", {"x.dcu", "x.dcu.bak"}},
    };
    for (const Case& c : cases) EXPECT_EQ(Names(std::string("C:\\F\\") + c.mask), c.names) << c.mask;
    EXPECT_EQ(Names("C:\\*"), std::vector<std::string>{"F"});  // a drive root has no dot entries
    // Forward slashes and another case reach the same folder. An empty folder still has its two
    // dot entries.
    EXPECT_EQ(Names("C:/F/SUB/*.*"), (std::vector<std::string>{".", ".."}));
    // With nothing after the last backslash there is no name to match, so the folder is not
    // listed.
    EXPECT_TRUE(Names("C:\\F\\").empty());
    EXPECT_TRUE(Names("F\\*.*").empty());  // relative paths are not modelled
    EXPECT_TRUE(Names("D:\\*").empty());
}

TEST_F(FakePlatformTest, FileCallsFollowWindowsRules) {
    auto& files = fake.Files();
    auto& fs = P().files;
    files.SetNow(PackDosTime({2024, 6, 1, 8, 0, 0}));
    files.AddFile("C:\\Src\\a.dll", "dll", platform::kAttrReadOnly, PackDosTime({2010, 5, 5, 5, 5, 4}));

    ASSERT_EQ(fs.CopyFile("C:\\Src\\a.dll", "C:\\Src\\copy.dll", false), 0);
    // A copy takes over the source's attributes and gains the archive flag. It also keeps the
    // source's time, where a newly written file gets the clock's.
    EXPECT_EQ(files.Attributes("C:\\Src\\copy.dll"), platform::kAttrReadOnly | platform::kAttrArchive);
    EXPECT_EQ(files.DosTime("C:\\Src\\copy.dll"), PackDosTime({2010, 5, 5, 5, 5, 4}));
    // Source and target are one file in different case, so the copy is refused.
    EXPECT_EQ(fs.CopyFile("C:\\Src\\a.dll", "c:\\src\\A.DLL", true), platform::kErrorSharingViolation);

    ASSERT_EQ(fs.WriteFile("C:\\Src\\new.txt", "n"), 0);
    EXPECT_EQ(files.Attributes("C:\\Src\\new.txt"), platform::kAttrArchive);
    EXPECT_EQ(files.DosTime("C:\\Src\\new.txt"), files.Now());
    ASSERT_TRUE(fs.SetAttributes("C:\\Src\\new.txt", 0));
    // A file with no attributes reads back as normal, as on Windows, and not as zero.
    EXPECT_EQ(fs.GetAttributes("C:\\Src\\new.txt"), platform::kAttrNormal);
    ASSERT_TRUE(fs.SetAttributes("C:\\Src", platform::kAttrHidden));
    // The directory flag was not in the value set, yet it stays: setting attributes cannot turn a
    // folder into a file.
    EXPECT_EQ(fs.GetAttributes("C:\\Src"), platform::kAttrDirectory | platform::kAttrHidden);

    EXPECT_EQ(fs.RemoveFolder("C:\\Src\\new.txt"), 267);  // ERROR_DIRECTORY
    EXPECT_EQ(fs.CreateFolder("C:\\Src\\new.txt"), platform::kErrorAlreadyExists);
    // Nothing was added on drive Q:, so the parent of the new folder does not exist.
    EXPECT_EQ(fs.CreateFolder("Q:\\X"), platform::kErrorPathNotFound);
    ASSERT_EQ(fs.CreateFolder("C:\\Src\\Sub"), 0);
    EXPECT_EQ(files.DosTime("C:\\Src\\Sub"), files.Now());
    // The target lies inside the folder being moved, so the move is refused.
    EXPECT_EQ(fs.ReplaceFile("C:\\Src", "C:\\Src\\Sub\\Inner"), platform::kErrorSharingViolation);
    ASSERT_EQ(fs.ReplaceFile("C:\\Src\\new.txt", "C:\\Src\\Sub\\Moved.TXT"), 0);
    // A mask without wildcards finds the one file whatever its case, and returns the name given at
    // the move. If nothing were found, at(0) would throw and fail the test.
    EXPECT_EQ(fs.Find("C:\\Src\\Sub\\moved.txt").at(0).name, "Moved.TXT");
    // A drive root cannot be removed.
    EXPECT_EQ(fs.RemoveFolder("C:\\"), platform::kErrorAccessDenied);

    long error = 0;
    auto handle = fs.OpenForUpdate("C:\\Src\\Sub\\Moved.TXT", error);
    ASSERT_TRUE(handle);
    EXPECT_FALSE(handle->SetDosTime(PackDosTime({2023, 2, 29, 0, 0, 0})));  // no such day
    // A DOS date has four bits for the month, so 13 can be packed and has to be refused when it is
    // set.
    EXPECT_FALSE(handle->SetDosTime(PackDosTime({2023, 13, 1, 0, 0, 0})));
    // The same day of February is accepted here because 2024 is a leap year.
    EXPECT_TRUE(handle->SetDosTime(PackDosTime({2024, 2, 29, 23, 59, 58})));
    // The new time is visible while the handle is still open, and the two refused ones left no
    // trace.
    EXPECT_EQ(files.DosTime("C:\\Src\\Sub\\Moved.TXT"), PackDosTime({2024, 2, 29, 23, 59, 58}));
}

// ---- shell and user interface

TEST_F(FakePlatformTest, ShellRecordsWhatItDoes) {
    auto& sh = P().shell;
    fake.Files().AddFile("C:\\Lib\\old.dcu", "o");
    // The shortcut below needs this folder. C:\NoMenu is not added, and that is why the second
    // shortcut fails.
    fake.Files().AddFolder("C:\\Menu");
    fake.Shell().topWindows = {"Delphi XE7"};
    // Stored in mixed case and asked for in capitals at the end: variable names are found whatever
    // their case.
    fake.Shell().environment["AppData"] = "C:\\Roaming";

    EXPECT_TRUE(sh.RecycleFile("C:\\Lib\\old.dcu"));
    EXPECT_FALSE(fake.Files().Exists("C:\\Lib\\old.dcu"));
    EXPECT_EQ(fake.Shell().recycledFiles, std::vector<std::string>{"C:\\Lib\\old.dcu"});
    EXPECT_TRUE(sh.FindTopWindow("DELPHI xe7"));  // FindWindow ignores case
    // The whole title must match; the beginning of one is not enough.
    EXPECT_FALSE(sh.FindTopWindow("Delphi XE"));
    EXPECT_TRUE(sh.StartProgram("notepad.exe C:\\Dist\\Setup.txt"));
    // The command line is recorded whole, not split into program and arguments, so a test compares
    // the exact string.
    EXPECT_EQ(fake.Shell().startedPrograms, std::vector<std::string>{"notepad.exe C:\\Dist\\Setup.txt"});
    EXPECT_TRUE(sh.CreateShortcut({"C:\\Menu\\Tessel.lnk", "C:\\Tessel\\t.exe", "/x", "C:\\Tessel", "Tessel"}));
    EXPECT_FALSE(sh.CreateShortcut({"C:\\NoMenu\\Tessel.lnk", "C:\\Tessel\\t.exe", "", "", ""}));
    // The refused shortcut is not recorded. The assertion also protects the index used next.
    ASSERT_EQ(fake.Shell().shortcuts.size(), 1u);
    EXPECT_EQ(fake.Shell().shortcuts[0].target, "C:\\Tessel\\t.exe");
    // Creating a shortcut also adds the link itself as a file, so file checks and dumps see it.
    EXPECT_TRUE(fake.Files().Exists("C:\\Menu\\Tessel.lnk"));
    EXPECT_EQ(sh.GetEnv("APPDATA"), "C:\\Roaming");

    struct Text {
        long code;
        const char* text;
    };
    // The texts carry no line break at the end, unlike those Windows' FormatMessage returns. A
    // code the fake does not know gives an empty text.
    const Text texts[] = {
        {2, "The system cannot find the file specified."},
        {3, "The system cannot find the path specified."},
        {5, "Access is denied."},
        {32, "The process cannot access the file because it is being used by another process."},
        {145, "The directory is not empty."},
        {99999, ""},
    };
    for (const Text& t : texts) EXPECT_EQ(sh.ErrorText(t.code), t.text) << t.code;
}

TEST_F(FakePlatformTest, UserInterfaceAnswersFromTheScriptOrWithTheFirstButton) {
    auto& ui = P().ui;
    // Answers are used up in order, one for each message. The first box takes this No; the script
    // is then empty, so the next two get their first button, Yes and Ok.
    fake.Ui().answers = {MessageAnswer::No};
    EXPECT_EQ(ui.ShowMessage("Remove?", "Confirm", MessageIcon::Question, MessageButtons::YesNo), MessageAnswer::No);
    EXPECT_EQ(ui.ShowMessage("Remove?", "Confirm", MessageIcon::Question, MessageButtons::YesNo), MessageAnswer::Yes);
    EXPECT_EQ(ui.ShowMessage("Done", "Info", MessageIcon::Information, MessageButtons::OkCancel), MessageAnswer::Ok);
    // Messages are recorded whether their answer was scripted or not.
    ASSERT_EQ(fake.Ui().messages.size(), 3u);
    EXPECT_EQ(fake.Ui().messages[2].caption, "Info");
    EXPECT_EQ(fake.Ui().messages[2].icon, MessageIcon::Information);

    // An empty entry scripts a user who cancels. It uses up its place in the list, unlike the
    // third call, which finds the list empty.
    fake.Ui().folderPicks = {std::string("C:\\Target"), std::nullopt};
    EXPECT_EQ(ui.BrowseForFolder("C:\\Start"), std::optional<std::string>("C:\\Target"));
    EXPECT_EQ(ui.BrowseForFolder("C:\\Again"), std::nullopt);
    EXPECT_EQ(ui.BrowseForFolder("C:\\Third"), std::nullopt);  // nothing scripted: cancelled
    // The start folder is recorded for cancelled calls too.
    EXPECT_EQ(fake.Ui().browseStarts, (std::vector<std::string>{"C:\\Start", "C:\\Again", "C:\\Third"}));
}

// ---- code page

TEST(FakeCodePage, Windows1252BothWays) {
    struct Pair {
        unsigned char byte;
        char16_t unit;
    };
    // Windows-1252 differs from Latin-1 only in 0x80 to 0x9F, so most of the rows come from there.
    // 0x81 and 0x8D have no character assigned and stand for the control codes of the same number.
    // From 0xA0 on, byte and code point are equal.
    const Pair pairs[] = {
        {0x41, u'A'},   {0x80, 0x20AC}, {0x81, 0x0081}, {0x8A, 0x0160}, {0x8D, 0x008D}, {0x92, 0x2019},
        {0x9F, 0x0178}, {0xA0, 0x00A0}, {0xC4, 0x00C4}, {0xFF, 0x00FF}, {0x00, 0x0000},
    };
    for (const Pair& p : pairs) {
        EXPECT_EQ(cp1252::ToUnicode(p.byte), p.unit) << int(p.byte);
        // The cast is needed where char is signed: the byte 0x80 would otherwise be compared as
        // -128. The label is turned into an int so that it prints as a number and not as a
        // character.
        EXPECT_EQ(static_cast<unsigned char>(cp1252::FromUnicode(p.unit)), p.byte) << int(p.byte);
    }
    std::string all;
    // The counter is an int because an unsigned char would wrap to 0 after 255 and the loop would
    // not end.
    for (int b = 0; b < 256; ++b) all.push_back(static_cast<char>(b));
    // No two bytes may share a character, or one of them would come back changed. Zero is among
    // them, so neither direction may stop at it.
    EXPECT_EQ(cp1252::Encode(cp1252::Decode(all)), all);
    EXPECT_EQ(cp1252::FromUnicode(0x0391), '?');  // Greek Alpha has no byte
    EXPECT_EQ(cp1252::FromUnicode(0x0080), '?');  // the C1 control 0x80 is not the euro byte
    // Folding pairs letters that are far apart in the code page: 0xE4 with 0xC4, 0x9A with 0x8A,
    // and 0xFF with 0x9F. The literal is split because a, b and c are hex digits and would be read
    // as part of the escape before them.
    EXPECT_EQ(cp1252::FoldedKey("\xE4\x9A\xFF"
                                "abc"),
              cp1252::FoldedKey("\xC4\x8A\x9F"
                                "ABC"));
}

}  // namespace
}  // namespace orvik::testing
