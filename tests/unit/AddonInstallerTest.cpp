// The add-on's uninstall bookkeeping against the in-memory platform.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "addon/Installer.h"
#include "support/FakePlatform.h"

namespace orvik::addon {
namespace {

using platform::RootKey;
using testing::FakePlatform;
using testing::SimulatedStop;

const std::string kUninstall = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall";
// The bare title, with no trailing blank; the DisplayName that WriteAddOnEntry stores does end in
// one.
const std::string kTitle = "Tessel Add-On";
const std::string kFolder = "C:\\Program Files\\Marrowind\\Tessel";
// FolderTag of the upper-cased kFolder.
const std::string kKeyName = "Tessel Add-On [00C8CACE]";
// Nearly every test reads this key, so a change in how KeyNameFor builds names shows up throughout
// the file.
const std::string kEntry = kUninstall + "\\" + kKeyName;
// The numbered Dir, File and Library values live in this subkey, apart from the values that
// describe the entry itself.
const std::string kSetup = kEntry + "\\Setup";

std::vector<std::string> Lines(const StringList& list) { return list.Lines(); }

// The numbered values of one prefix, read until the first missing number.
std::vector<std::string> Numbered(FakePlatform& fake, const std::string& prefix) {
    std::vector<std::string> entries;
    // Counting from 1 and stopping at a gap means a comparison with the full expected list also
    // proves that the saved numbers are contiguous.
    for (int n = 1; fake.Registry().HasValue(RootKey::LocalMachine, kSetup, prefix + std::to_string(n)); ++n)
        entries.push_back(fake.Registry().GetString(RootKey::LocalMachine, kSetup, prefix + std::to_string(n)));
    return entries;
}

// The tag is eight upper-case hexadecimal digits, padded with zeros. It becomes part of the
// registry key name, so a different result for the same folder would make an installer miss the
// entry written earlier.
TEST(AddonInstallerText, FolderTagSumsAndRotates) {
    struct Case {
        std::string text;
        std::string tag;
    };
    const Case cases[] = {
        {"ABC", "0000044C"},
        {"", "00000000"},
        {"C:\\PROGRAM FILES\\MARROWIND\\TESSEL", "00C8CACE"},
        {"D:\\\xE9t\xE9", "000017EA"},       // bytes above 127 count unsigned
        {std::string(40, 'X'), "FFFF9E2F"},  // the rotation wraps the top bit round
    };
    for (const Case& c : cases) EXPECT_EQ(FolderTag(c.text), c.tag) << c.text;
}

// All spellings of one folder must lead to one key, or a repeated installation would register a
// second entry. An empty location has no tag, and the title stands alone.
TEST(AddonInstallerText, KeyNameIgnoresCaseAndOneTrailingBackslash) {
    struct Case {
        std::string location;
        std::string keyName;
    };
    const Case cases[] = {
        {kFolder, kKeyName},
        {"c:\\program files\\marrowind\\tessel\\", kKeyName},
        {"C:\\PROGRAM FILES\\MARROWIND\\TESSEL\\", kKeyName},
        {"", kTitle},
        {"ABC", kTitle + " [0000044C]"},
        {"ABC\\\\", kTitle + " [" + FolderTag("ABC\\") + "]"},  // only one backslash is dropped
    };
    for (const Case& c : cases) EXPECT_EQ(KeyNameFor(kTitle, c.location), c.keyName) << c.location;
}

// The split is at the first blank followed by an opening bracket, so "a [b [c]" gives "b [c" and
// "a", while "a[1]" has no bracket part. A closing bracket is dropped only as the very last
// character, which is why "[2] " leaves "2] ".
TEST(AddonInstallerText, BracketTextAndEntryPath) {
    struct Case {
        std::string text;
        std::string bracket;
        std::string before;
    };
    const Case cases[] = {
        {"Tessel Add-On ", "", "Tessel Add-On "},
        {"Tessel Add-On [2]", "2", "Tessel Add-On"},
        {"Tessel Add-On [2] ", "2] ", "Tessel Add-On"},  // the blank this program writes after the bracket
        {"C:\\a.dll [123]", "123", "C:\\a.dll"},
        {"C:\\a.dll [-1]", "-1", "C:\\a.dll"},
        {"a [b [c]", "b [c", "a"},
        {"a [", "", "a"},
        {"a[1]", "", "a[1]"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(BracketText(c.text), c.bracket) << c.text;
        EXPECT_EQ(TextBeforeBracket(c.text), c.before) << c.text;
    }
}

// Two entries are the same when the text before the bracket matches without regard to case; the
// stamp plays no part. The third call therefore removes "a.dll [1]" from the front and appends its
// own spelling and stamp after b.dll.
TEST(AddonInstallerText, AddUniqueKeepsTheNewestEntryOfAPathAtTheEnd) {
    StringList list;
    AddUnique(list, "C:\\T\\a.dll [1]");
    AddUnique(list, "C:\\T\\b.dll [2]");
    AddUnique(list, "c:\\t\\A.DLL [3]");
    AddUnique(list, "C:\\T\\c.dll");
    EXPECT_EQ(Lines(list), (std::vector<std::string>{"C:\\T\\b.dll [2]", "c:\\t\\A.DLL [3]", "C:\\T\\c.dll"}));

    // Duplicates already in the list all go.
    StringList doubled(std::vector<std::string>{"X [1]", "y", "x [2]"});
    AddUnique(doubled, "X");
    EXPECT_EQ(Lines(doubled), (std::vector<std::string>{"y", "X"}));
}

class AddonInstallerTest : public ::testing::Test {
protected:
    // Writes straight into the store, which creates the keys on the way and takes no part in the
    // simulated faults.
    void SeedDisplayName(const std::string& keyName, const std::string& displayName) {
        fake.Registry().SetString(RootKey::LocalMachine, kUninstall + "\\" + keyName, "DisplayName", displayName);
    }

    // Declared in the fixture, so it outlives the installers local to a test, whose destructors
    // may still write to it.
    FakePlatform fake;
};

// The suffix is one above the highest number found among other entries of the same title, and
// empty when nothing counts. A name without a bracket counts 1, so the next is [2]; "[5]" gives
// [6], and "[$10]" is 16 and gives [17].
TEST_F(AddonInstallerTest, InstanceSuffixNumbersOtherInstallations) {
    struct Case {
        const char* name;
        std::map<std::string, std::string> others;  // key name -> DisplayName
        std::string suffix;
    };
    // In the third case "[2] " yields the bracket text "2] ", which is no number and counts 0, so
    // the plain name's 1 decides and the suffix is [2] again. The limit cases keep the sum within
    // 32 bits: 2147483646 may still be raised by one, 2147483647 may not.
    const Case cases[] = {
        {"none registered", {}, ""},
        {"one without bracket", {{"Tessel Add-On [11111111]", "Tessel Add-On "}}, " [2]"},
        {"second counts 0 for its trailing blank",
         {{"Tessel Add-On [11111111]", "Tessel Add-On "}, {"Tessel Add-On [22222222]", "Tessel Add-On [2] "}},
         " [2]"},
        {"a number in brackets", {{"K", "Tessel Add-On [5]"}}, " [6]"},
        {"hexadecimal counts as a number", {{"K", "Tessel Add-On [$10]"}}, " [17]"},
        {"not a number", {{"K", "Tessel Add-On [x]"}}, ""},
        {"other product", {{"K", "Something Else"}}, ""},
        {"title compared with case", {{"K", "tessel add-on "}}, ""},
        {"own key never counts", {{kKeyName, "Tessel Add-On "}}, ""},
        {"a number that leaves no room is skipped", {{"K", "Tessel Add-On [2147483647]"}}, ""},
        {"... also in hexadecimal, beside one that counts",
         {{"K", "Tessel Add-On [$7FFFFFFF]"}, {"L", "Tessel Add-On [4]"}},
         " [5]"},
        {"the largest number that leaves room", {{"K", "Tessel Add-On [2147483646]"}}, " [2147483647]"},
        {"negative numbers count nothing", {{"K", "Tessel Add-On [-3]"}}, ""},
        {"own key skipped, other counted",
         {{kKeyName, "Tessel Add-On "}, {"Tessel Add-On", "Tessel Add-On [3]"}},
         " [4]"},
    };
    for (const Case& c : cases) {
        // The cases share one store, so entries of the previous case must go or their numbers
        // would count too. The empty key is put back so that the case with no entries differs from
        // a missing Uninstall key.
        fake.Registry().DeleteTree(RootKey::LocalMachine, kUninstall);
        fake.Registry().CreateKey(RootKey::LocalMachine, kUninstall);
        for (const auto& [keyName, displayName] : c.others) SeedDisplayName(keyName, displayName);
        TInstaller installer(fake.Platform(), kTitle, kFolder);
        EXPECT_EQ(installer.InstanceSuffix(), c.suffix) << c.name;
    }
}

// One unreadable entry must not end the search. Entry A counts 7 and gives [8]; had the locked one
// been read, its 40 would have given [41].
TEST_F(AddonInstallerTest, InstanceSuffixSkipsEntriesItCannotRead) {
    SeedDisplayName("A", "Tessel Add-On [7]");
    // A key without a DisplayName, and below it one whose DisplayName is a number instead of text.
    fake.Registry().CreateKey(RootKey::LocalMachine, kUninstall + "\\NoName");
    fake.Registry().SetDword(RootKey::LocalMachine, kUninstall + "\\Dword", "DisplayName", 9);
    SeedDisplayName("Locked", "Tessel Add-On [40]");
    fake.Faults().FailWhen([](const std::string& operation, const std::string& subject) {
        return operation.find("Open") != std::string::npos && subject.find("Locked") != std::string::npos;
    });
    TInstaller installer(fake.Platform(), kTitle, kFolder);
    EXPECT_EQ(installer.InstanceSuffix(), " [8]");
}

// On a machine where nothing is registered the constructor must cope with the absent key, and the
// names are still worked out from title and folder alone.
TEST_F(AddonInstallerTest, MissingUninstallKeyGivesNoSuffixAndEmptyLists) {
    TInstaller installer(fake.Platform(), kTitle, kFolder);
    EXPECT_EQ(installer.KeyName(), kKeyName);
    EXPECT_EQ(installer.EntryKey(), kEntry);
    EXPECT_EQ(installer.InstanceSuffix(), "");
    // Counts are not negative, so a sum of zero means all three lists are empty.
    EXPECT_EQ(installer.Files().Count() + installer.Dirs().Count() + installer.Libraries().Count(), 0);
    EXPECT_FALSE(installer.Dirty());
}

// Reading merges repeats in memory only. That alone does not make the installer dirty, so its
// destruction leaves the registry exactly as it was, repeats and gap included.
TEST_F(AddonInstallerTest, EarlierListsAreReadBackMergedAndLeftAloneWhenNothingIsRecorded) {
    auto& reg = fake.Registry();
    reg.SetString(RootKey::LocalMachine, kSetup, "Dir1", "C:\\Program Files\\Marrowind\\Tessel");
    reg.SetString(RootKey::LocalMachine, kSetup, "File1", "C:\\PF\\a.dll [100]");
    reg.SetString(RootKey::LocalMachine, kSetup, "File2", "C:\\PF\\b.txt [200]");
    reg.SetString(RootKey::LocalMachine, kSetup, "File3", "c:\\pf\\A.DLL [300]");  // the same file again
    reg.SetString(RootKey::LocalMachine, kSetup, "File5", "C:\\PF\\after-gap [1]");
    reg.SetString(RootKey::LocalMachine, kSetup, "Library1", "C:\\PF\\lib.bpl");
    // The dump covers names, types, data and order, so comparing it later catches any rewrite,
    // even one that stores equal texts in another order.
    const std::string before = reg.Export(RootKey::LocalMachine, kUninstall);
    {
        // Another letter case and a trailing backslash name the same folder.
        TInstaller installer(fake.Platform(), kTitle, "c:\\program files\\marrowind\\tessel\\");
        EXPECT_EQ(installer.EntryKey(), kEntry);
        // Every numbered value present is read, also past a gap.
        EXPECT_EQ(Lines(installer.Files()),
                  (std::vector<std::string>{"C:\\PF\\b.txt [200]", "c:\\pf\\A.DLL [300]", "C:\\PF\\after-gap [1]"}));
        EXPECT_EQ(Lines(installer.Dirs()), (std::vector<std::string>{"C:\\Program Files\\Marrowind\\Tessel"}));
        EXPECT_EQ(Lines(installer.Libraries()), (std::vector<std::string>{"C:\\PF\\lib.bpl"}));
        EXPECT_FALSE(installer.Dirty());
    }
    EXPECT_EQ(reg.Export(RootKey::LocalMachine, kUninstall), before);
}

// Recording changes only the lists in memory; the values reach the registry when the installer is
// destroyed at the end of the block.
TEST_F(AddonInstallerTest, RecordingAddsStampedEntriesAndDestructionSavesInListOrder) {
    auto& reg = fake.Registry();
    reg.SetString(RootKey::LocalMachine, kSetup, "File1", "C:\\PF\\old.txt [5]");
    reg.SetString(RootKey::LocalMachine, kSetup, "Library1", "C:\\PF\\lib.bpl");
    fake.Files().AddFile("C:\\PF\\new.dll", "x", platform::kAttrArchive, 0x5A2B7400);
    {
        TInstaller installer(fake.Platform(), kTitle, kFolder);
        installer.RecordDir("C:\\PF");
        installer.RecordFile("C:\\PF\\new.dll");
        // This file does not exist, so its stamp is -1. It is recorded all the same.
        installer.RecordFile("C:\\PF\\gone.txt");
        installer.RecordDir("c:\\pf");  // same folder: one entry, the newer spelling
        EXPECT_TRUE(installer.Dirty());
    }
    EXPECT_EQ(Numbered(fake, "Dir"), (std::vector<std::string>{"c:\\pf"}));
    EXPECT_EQ(Numbered(fake, "File"),
              (std::vector<std::string>{"C:\\PF\\old.txt [5]", "C:\\PF\\new.dll [" + std::to_string(0x5A2B7400) + "]",
                                        "C:\\PF\\gone.txt [-1]"}));
    EXPECT_EQ(Numbered(fake, "Library"), (std::vector<std::string>{"C:\\PF\\lib.bpl"}));
    // Written as the window toolkit writes texts: REG_SZ with its terminating zero.
    const auto raw = reg.GetValue(RootKey::LocalMachine, kSetup, "Dir1");
    ASSERT_TRUE(raw.has_value());
    EXPECT_EQ(raw->type, platform::kRegSz);
    // Two bytes per character plus the terminator: five characters make 12 bytes.
    EXPECT_EQ(raw->data.size(), 2 * (std::string("c:\\pf").size() + 1));
    // Values already there keep their places; new ones follow in Dir, File, Library order.
    EXPECT_EQ(reg.ValueNames(RootKey::LocalMachine, kSetup),
              (std::vector<std::string>{"File1", "Library1", "Dir1", "File2", "File3"}));
}

// The stamp is printed as a signed 32-bit number, so 0xB0210000 appears as -1340014592 and not as
// 2954952704. The text must stay the same for one file time, since it is stored and read back.
TEST_F(AddonInstallerTest, StampIsSignedForLateDates) {
    fake.Files().AddFile("C:\\PF\\late.dll", "x", platform::kAttrArchive, 0xB0210000u);  // year 2068
    TInstaller installer(fake.Platform(), kTitle, kFolder);
    installer.RecordFile("C:\\PF\\late.dll");
    EXPECT_EQ(installer.Files().Get(0),
              "C:\\PF\\late.dll [" + std::to_string(static_cast<std::int32_t>(0xB0210000u)) + "]");
}

TEST_F(AddonInstallerTest, SaveListsWritesInPlaceAndDeletesOnlyReadNumbersPastTheNewEnd) {
    auto& reg = fake.Registry();
    // Five File values of which two repeat a path: the list read back has three.
    reg.SetString(RootKey::LocalMachine, kSetup, "File1", "C:\\A [1]");
    reg.SetString(RootKey::LocalMachine, kSetup, "File2", "C:\\B [1]");
    reg.SetString(RootKey::LocalMachine, kSetup, "File3", "C:\\a [2]");
    reg.SetString(RootKey::LocalMachine, kSetup, "File4", "C:\\C [1]");
    reg.SetString(RootKey::LocalMachine, kSetup, "File5", "C:\\b [2]");
    reg.SetString(RootKey::LocalMachine, kSetup, "Dir1", "C:\\D1");
    reg.SetString(RootKey::LocalMachine, kSetup, "Dir2", "C:\\D1");
    reg.SetString(RootKey::LocalMachine, kSetup, "Dir9", "C:\\beyond a gap");
    reg.SetString(RootKey::LocalMachine, kSetup, "File007", "not one of ours");
    reg.SetString(RootKey::LocalMachine, kSetup, "Note", "kept");
    reg.SetDword(RootKey::LocalMachine, kSetup, "File8", 8);  // no text: never read, so never deleted
    TInstaller installer(fake.Platform(), kTitle, kFolder);
    // Reading in number order leaves a [2], C [1], b [2], because File3 replaces File1 and File5
    // replaces File2.
    ASSERT_EQ(installer.Files().Count(), 3);
    // Recording a folder already listed moves it behind the entry from Dir9 and marks the lists
    // dirty.
    installer.RecordDir("C:\\D1");
    ASSERT_TRUE(installer.SaveLists());
    EXPECT_FALSE(installer.Dirty());

    EXPECT_EQ(Numbered(fake, "File"), (std::vector<std::string>{"C:\\a [2]", "C:\\C [1]", "C:\\b [2]"}));
    // The entry past the gap was read, so it keeps its place in the list, renumbered.
    EXPECT_EQ(Numbered(fake, "Dir"), (std::vector<std::string>{"C:\\beyond a gap", "C:\\D1"}));
    // The three files fill File1 to File3 and the two folders Dir1 and Dir2, so the higher numbers
    // that were read are left over. If they stayed, the next reading would bring their old entries
    // back.
    for (const char* gone : {"File4", "File5", "Dir9"})
        EXPECT_FALSE(reg.HasValue(RootKey::LocalMachine, kSetup, gone)) << gone;
    EXPECT_TRUE(reg.HasValue(RootKey::LocalMachine, kSetup, "File007"));
    EXPECT_TRUE(reg.HasValue(RootKey::LocalMachine, kSetup, "File8"));
    EXPECT_EQ(reg.GetString(RootKey::LocalMachine, kSetup, "Note"), "kept");
    // In place: the surviving values keep their places in the key.
    const std::vector<std::string> names = reg.ValueNames(RootKey::LocalMachine, kSetup);
    // Deleting and re-adding would have moved these names behind the other values; their place at
    // the front shows that they were overwritten.
    EXPECT_EQ(std::vector<std::string>(names.begin(), names.begin() + 3),
              (std::vector<std::string>{"File1", "File2", "File3"}));
}

// Repeats the same save, broken off one platform call later each time, and checks after each break
// that a new installer still finds every earlier entry. This pins the order of writes and deletes
// inside SaveLists.
TEST_F(AddonInstallerTest, AStopWhileSavingNeverLosesTheEarlierRecord) {
    auto& reg = fake.Registry();
    const std::vector<std::string> earlier = {"C:\\PF\\a.dll [1]", "C:\\PF\\b.txt [2]", "C:\\PF\\c.chm [3]"};
    for (size_t i = 0; i < earlier.size(); ++i)
        reg.SetString(RootKey::LocalMachine, kSetup, "File" + std::to_string(i + 1), earlier[i]);
    reg.SetString(RootKey::LocalMachine, kSetup, "Dir1", "C:\\PF");
    const std::string before = reg.Export(RootKey::LocalMachine, kUninstall);

    bool completed = false;
    // The loop ends with the first save that finishes before its stop is reached. The bound of 100
    // only keeps a save that never succeeds from looping forever.
    for (std::uint64_t stop = 1; !completed && stop < 100; ++stop) {
        // Each round starts from the same state, as the previous one may have left a half-written
        // list; the assertion against the first dump confirms it.
        reg.DeleteTree(RootKey::LocalMachine, kUninstall);
        fake.Faults().Clear();
        for (size_t i = 0; i < earlier.size(); ++i)
            reg.SetString(RootKey::LocalMachine, kSetup, "File" + std::to_string(i + 1), earlier[i]);
        reg.SetString(RootKey::LocalMachine, kSetup, "Dir1", "C:\\PF");
        ASSERT_EQ(reg.Export(RootKey::LocalMachine, kUninstall), before);
        {
            TInstaller installer(fake.Platform(), kTitle, kFolder);
            installer.RecordFile("C:\\PF\\d.dll");
            // The stop is set relative to the calls made so far, so the reads in the constructor
            // and the stamp lookup do not count and only calls of the save are hit.
            fake.Faults().StopAtCall(fake.Faults().Calls() + stop);
            try {
                // Stays false when the stop is thrown, since the assignment is then never reached.
                completed = installer.SaveLists();
            } catch (const SimulatedStop&) {
                // The process died here; its destructor must not get a second chance.
                fake.Faults().FailWhen([](const std::string&, const std::string&) { return true; });
            }
        }
        // The faults must be lifted before reading again, or the fail-everything rule would make
        // the lists look lost.
        fake.Faults().Clear();
        TInstaller reread(fake.Platform(), kTitle, kFolder);
        for (const std::string& entry : earlier)
            EXPECT_NE(reread.Files().IndexOf(entry), -1) << "stop at call " << stop << " lost " << entry;
        EXPECT_EQ(reread.Dirs().IndexOf("C:\\PF"), 0) << "stop at call " << stop;
    }
    // Without this check the loop could run out at its bound with no save ever having completed.
    EXPECT_TRUE(completed);
}

// A refused write is reported by the return value and not by an exception. The lists stay dirty,
// so the destructor may try once more, and that attempt has to fail just as quietly.
TEST_F(AddonInstallerTest, SaveListsFailsQuietlyWithoutRights) {
    fake.Faults().FailWhen([](const std::string& operation, const std::string&) {
        return operation.find("CreateKey") != std::string::npos;
    });
    {
        TInstaller installer(fake.Platform(), kTitle, kFolder);
        installer.RecordDir("C:\\PF");
        EXPECT_FALSE(installer.SaveLists());
        EXPECT_TRUE(installer.Dirty());
        EXPECT_FALSE(installer.WriteAddOnEntry());
    }
    // Checked after the block, so that the destructor's own attempt is covered too.
    EXPECT_FALSE(fake.Registry().HasKey(RootKey::LocalMachine, kEntry));
}

// The second installation has another folder and so another key, while the first entry's title
// raises its displayed number to [2].
TEST_F(AddonInstallerTest, EntryValuesForFirstAndSecondInstallation) {
    auto& reg = fake.Registry();
    {
        TInstaller first(fake.Platform(), kTitle, kFolder);
        ASSERT_TRUE(first.WriteAddOnEntry());
    }
    EXPECT_EQ(reg.ValueNames(RootKey::LocalMachine, kEntry),
              (std::vector<std::string>{"DisplayName", "InstallLocation", "UninstallString", "Publisher",
                                        "DisplayVersion", "QuietUninstallString", "DisplayIcon", "EstimatedSize"}));
    // The remover shows nothing: the quiet command is the same; its program is the icon.
    EXPECT_EQ(reg.GetString(RootKey::LocalMachine, kEntry, "QuietUninstallString"),
              "\"C:\\Windows\\voRuzedi.exe\" \"" + kKeyName + "\"");
    EXPECT_EQ(reg.GetString(RootKey::LocalMachine, kEntry, "DisplayIcon"), "C:\\Windows\\voRuzedi.exe");
    // No files are recorded yet, so the size is a DWORD of zero.
    EXPECT_EQ(reg.GetValue(RootKey::LocalMachine, kEntry, "EstimatedSize")->data, std::string(4, '\0'));
    EXPECT_EQ(reg.GetString(RootKey::LocalMachine, kEntry, "DisplayName"), "Tessel Add-On ");
    EXPECT_EQ(reg.GetString(RootKey::LocalMachine, kEntry, "InstallLocation"), kFolder);
    EXPECT_EQ(reg.GetString(RootKey::LocalMachine, kEntry, "UninstallString"),
              "\"C:\\Windows\\voRuzedi.exe\" \"" + kKeyName + "\"");
    EXPECT_EQ(reg.GetString(RootKey::LocalMachine, kEntry, "Publisher"), "Marrowind");
    // GetString gives an empty text for a missing value as well, so presence is tested separately.
    EXPECT_TRUE(reg.HasValue(RootKey::LocalMachine, kEntry, "DisplayVersion"));
    EXPECT_EQ(reg.GetString(RootKey::LocalMachine, kEntry, "DisplayVersion"), "");
    // Nothing recorded: no "Setup" subkey.
    EXPECT_FALSE(reg.HasKey(RootKey::LocalMachine, kSetup));

    TInstaller second(fake.Platform(), kTitle, "D:\\Other\\");
    ASSERT_TRUE(second.WriteAddOnEntry());
    const std::string secondEntry = kUninstall + "\\" + KeyNameFor(kTitle, "D:\\Other");
    // Asked after the second entry was written: its own key is passed over, so the answer stays
    // [2] and does not climb to [3].
    EXPECT_EQ(second.InstanceSuffix(), " [2]");
    EXPECT_EQ(reg.GetString(RootKey::LocalMachine, secondEntry, "DisplayName"), "Tessel Add-On [2] ");
    // The location is stored as given, with its backslash, although the key name is built without
    // it.
    EXPECT_EQ(reg.GetString(RootKey::LocalMachine, secondEntry, "InstallLocation"), "D:\\Other\\");
}

// The size counts the files recorded when the lists are saved, rounded up to
// whole kilobytes; a recorded file that is gone counts nothing.
TEST_F(AddonInstallerTest, EstimatedSizeFollowsTheRecordedFiles) {
    fake.Files().AddFile(kFolder + "\\tessel.dll", std::string(3000, 'd'));
    fake.Files().AddFile(kFolder + "\\tessel.chm", std::string(1000, 'h'));
    {
        TInstaller installer(fake.Platform(), kTitle, kFolder);
        // At this point nothing is recorded and the stored size is 0; the later SaveLists has to
        // bring it up to date.
        ASSERT_TRUE(installer.WriteAddOnEntry());  // as the remover's COPYFILE does: before the rest
        installer.RecordFile(kFolder + "\\tessel.dll");
        installer.RecordFile(kFolder + "\\tessel.chm");
        installer.RecordFile(kFolder + "\\gone.txt");
        ASSERT_TRUE(installer.SaveLists());
    }
    // 3000 and 1000 bytes make 4000, about 3.9 kilobytes of 1024, which rounds up to 4. The
    // explicit length keeps the zero bytes in the expected string.
    EXPECT_EQ(fake.Registry().GetValue(RootKey::LocalMachine, kEntry, "EstimatedSize")->data,
              std::string("\x04\0\0\0", 4));  // 4000 bytes
    // Saving lists without an entry writes no entry.
    fake.Registry().DeleteTree(RootKey::LocalMachine, kEntry);
    {
        TInstaller installer(fake.Platform(), kTitle, kFolder);
        installer.RecordFile(kFolder + "\\tessel.dll");
        ASSERT_TRUE(installer.SaveLists());
    }
    // The Setup subkey lies below the entry's key, so saving brings that key back into being. The
    // test therefore asks for the value and not for the key.
    EXPECT_FALSE(fake.Registry().HasValue(RootKey::LocalMachine, kEntry, "EstimatedSize"));
}

// With no folder there is no tag, so the key is the bare title and the uninstall command passes
// that same bare name.
TEST_F(AddonInstallerTest, EmptyLocationUsesTheBareTitle) {
    TInstaller installer(fake.Platform(), kTitle, "");
    EXPECT_EQ(installer.KeyName(), kTitle);
    EXPECT_EQ(installer.EntryKey(), kUninstall + "\\" + kTitle);
    ASSERT_TRUE(installer.WriteAddOnEntry());
    EXPECT_EQ(fake.Registry().GetString(RootKey::LocalMachine, kUninstall + "\\" + kTitle, "UninstallString"),
              "\"C:\\Windows\\voRuzedi.exe\" \"Tessel Add-On\"");
}

// The remover is recognised by the last part of the path, in any letter case. It is copied only
// when the file in the Windows folder is missing or older, but the entry is written even when the
// present copy is kept.
TEST_F(AddonInstallerTest, InstallRemoverCopiesOnlyANewerRemoverAndWritesTheEntry) {
    const std::uint32_t older = 0x50000000;
    const std::uint32_t newer = 0x58000000;
    struct Case {
        const char* name;
        std::string path;
        bool hasTarget;
        std::uint32_t targetTime;
        RemoverStep step;
        bool copied;
    };
    const std::string source = "D:\\Dist\\tessel\\";
    const Case cases[] = {
        {"no copy yet", source + "voRuzedi.exe", false, 0, RemoverStep::Installed, true},
        {"any letter case", source + "VORUZEDI.EXE", false, 0, RemoverStep::Installed, true},
        {"older copy replaced", source + "voruzedi.exe", true, older, RemoverStep::Installed, true},
        {"same age kept", source + "voRuzedi.exe", true, newer, RemoverStep::Installed, false},
        {"newer copy kept", source + "voRuzedi.exe", true, newer + 1, RemoverStep::Installed, false},
        {"another file", source + "voRuzedi.dll", false, 0, RemoverStep::NotRemover, false},
        {"name only in the folder", "D:\\voRuzedi.exe\\other.exe", false, 0, RemoverStep::NotRemover, false},
    };
    for (const Case& c : cases) {
        // A fresh platform for each case, since a copied remover or a written entry would
        // otherwise carry over. It is declared before the installer and so is destroyed after it.
        FakePlatform world;
        world.Files().AddFolder("C:\\Windows");
        world.Files().AddFile(c.path, "remover", platform::kAttrArchive, newer);
        if (c.hasTarget)
            world.Files().AddFile("C:\\Windows\\voRuzedi.exe", "old", platform::kAttrArchive, c.targetTime);
        TInstaller installer(world.Platform(), kTitle, kFolder);
        EXPECT_EQ(installer.InstallRemover(c.path), c.step) << c.name;
        const auto content = world.Files().Content("C:\\Windows\\voRuzedi.exe");
        // The two files differ in content, \"remover\" against \"old\", so the content shows which
        // one is there. With no file at all the result counts as not copied.
        EXPECT_EQ(content.has_value() && *content == "remover", c.copied) << c.name;
        EXPECT_EQ(world.Registry().HasKey(RootKey::LocalMachine, kEntry), c.step == RemoverStep::Installed) << c.name;
        // Writing the entry is not recording: the lists stay untouched and nothing is left to
        // save.
        EXPECT_FALSE(installer.Dirty()) << c.name;
    }
}

// The folder name has 3 + 150 + 1 + 100 = 254 characters, and the 13 of "\voRuzedi.exe" bring the
// target to 267, beyond the classic Windows path limit of 260.
TEST_F(AddonInstallerTest, RemoverGoesIntoAWindowsFolderOfAnyLength) {
    const std::string windows = "C:\\" + std::string(150, 'W') + "\\" + std::string(100, 'x');
    fake.Shell().windowsDir = windows;
    fake.Files().AddFolder(windows);
    fake.Files().AddFile("D:\\Dist\\tessel\\voRuzedi.exe", "remover");
    TInstaller installer(fake.Platform(), kTitle, kFolder);
    ASSERT_EQ(installer.InstallRemover("D:\\Dist\\tessel\\voRuzedi.exe"), RemoverStep::Installed);
    EXPECT_EQ(fake.Files().Content(windows + "\\voRuzedi.exe"), std::optional<std::string>("remover"));
}

// The entry's uninstall command starts the program in the Windows folder, so no entry may be
// written without one there. A failed copy counts as failure even over an older remover, whereas
// with nothing to copy an earlier one is good enough.
TEST_F(AddonInstallerTest, NoEntryWithoutARemoverInTheWindowsFolder) {
    struct Case {
        const char* name;
        bool shipped;      // the distribution holds the remover
        bool earlierCopy;  // an older copy already lies in the Windows folder
        bool copyFails;
        std::string windowsDir;
        RemoverStep step;
    };
    const Case cases[] = {
        {"copied", true, false, false, "C:\\Windows", RemoverStep::Installed},
        {"copy fails, none there", true, false, true, "C:\\Windows", RemoverStep::Failed},
        {"copy fails over an older one", true, true, true, "C:\\Windows", RemoverStep::Failed},
        {"none shipped, none there", false, false, false, "C:\\Windows", RemoverStep::Failed},
        {"none shipped, one from before", false, true, false, "C:\\Windows", RemoverStep::Installed},
        {"no Windows folder reported", true, false, false, "", RemoverStep::Failed},
        {"a relative Windows folder", true, false, false, "Windows", RemoverStep::Failed},
    };
    for (const Case& c : cases) {
        FakePlatform world;
        world.Shell().windowsDir = c.windowsDir;
        // This folder exists in all cases, so the last two fail because of the folder name
        // reported and not because the usual one is absent.
        world.Files().AddFolder("C:\\Windows");
        if (c.shipped)
            world.Files().AddFile("D:\\Dist\\tessel\\voRuzedi.exe", "remover", platform::kAttrArchive, 0x58000000);
        if (c.earlierCopy)
            world.Files().AddFile("C:\\Windows\\voRuzedi.exe", "old", platform::kAttrArchive, 0x50000000);
        if (c.copyFails)
            world.Faults().FailWhen(
                [](const std::string& operation, const std::string&) { return operation == "CopyFile"; });
        TInstaller installer(world.Platform(), kTitle, kFolder);
        EXPECT_EQ(installer.InstallRemover("D:\\Dist\\tessel\\voRuzedi.exe"), c.step) << c.name;
        EXPECT_EQ(world.Registry().HasKey(RootKey::LocalMachine, kEntry), c.step == RemoverStep::Installed) << c.name;
    }
}

// An installer remembers which numbers it has read or written, and a save removes none but those.
// Values that others add in the meantime survive, even when their number lies past the new end of
// the list.
TEST_F(AddonInstallerTest, ASaveDeletesOnlyWhatItReadOrWrote) {
    auto& reg = fake.Registry();
    reg.SetString(RootKey::LocalMachine, kSetup, "File1", "C:\\PF\\a.dll [1]");
    reg.SetString(RootKey::LocalMachine, kSetup, "File3", "C:\\PF\\a.dll [2]");  // past a gap, same file
    TInstaller installer(fake.Platform(), kTitle, kFolder);
    // Both values name one file, so the list holds one entry while numbers 1 and 3 are both known
    // as read.
    ASSERT_EQ(Lines(installer.Files()), (std::vector<std::string>{"C:\\PF\\a.dll [2]"}));
    // Another program (or a newer Setup) adds a value while this one runs.
    reg.SetString(RootKey::LocalMachine, kSetup, "File4", "C:\\PF\\later.dll [9]");
    installer.RecordDir("C:\\PF");
    ASSERT_TRUE(installer.SaveLists());
    // The single entry goes to File1, which leaves File3 as a surplus to delete. File4 appeared
    // after the reading and stays.
    EXPECT_EQ(reg.GetString(RootKey::LocalMachine, kSetup, "File1"), "C:\\PF\\a.dll [2]");
    EXPECT_FALSE(reg.HasValue(RootKey::LocalMachine, kSetup, "File3"));
    EXPECT_EQ(reg.GetString(RootKey::LocalMachine, kSetup, "File4"), "C:\\PF\\later.dll [9]");

    // A second save writes over its own values in place.
    installer.RecordDir("C:\\PF\\Sub");
    ASSERT_TRUE(installer.SaveLists());
    EXPECT_EQ(Numbered(fake, "Dir"), (std::vector<std::string>{"C:\\PF", "C:\\PF\\Sub"}));
}

}  // namespace
}  // namespace orvik::addon
