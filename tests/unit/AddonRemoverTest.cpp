// The add-on's remover against the in-memory platform: which entries it
// accepts, which recorded files it deletes, recycles or leaves alone, and
// which folders it removes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "addon/Installer.h"
#include "support/FakePlatform.h"
#include "voruzedi/Remover.h"

namespace voruzedi {
namespace {

using orvik::platform::RootKey;
using orvik::testing::FakePlatform;

const std::string kUninstall = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall";
const std::string kFolder = "C:\\Program Files\\Marrowind\\Tessel";
const std::string kPrograms = "C:\\Users\\Ann\\Start Menu\\Programs\\Tessel";
const std::uint32_t kInstalled = 0x5A2B7400;

std::string KeyName() { return orvik::addon::KeyNameFor(kProductTitle, kFolder); }
// Builds a record as the Setup lists hold it: path, blank, stamp in brackets, so kInstalled reads
// [1512797184]. The cast to a signed number matters once the top bit is set: 0xFFFFFFFF is written
// as [-1].
std::string Stamped(const std::string& path, std::uint32_t stamp) {
    return path + " [" + std::to_string(static_cast<std::int32_t>(stamp)) + "]";
}

class AddonRemoverTest : public ::testing::Test {
protected:
    // An installation as the setup leaves it: the DLL, a help file and a link,
    // the two folders it made, and the entry naming its folder.
    void Install(const std::string& keyName) {
        fake.Files().AddFile(kFolder + "\\tessel.dll", "dll", orvik::platform::kAttrArchive, kInstalled);
        fake.Files().AddFile(kFolder + "\\Tessel.chm", "help", orvik::platform::kAttrReadOnly, kInstalled);
        fake.Files().AddFile(kPrograms + "\\Tessel.lnk", "link", orvik::platform::kAttrArchive, kInstalled);
        const std::string entry = kUninstall + "\\" + keyName;
        fake.Registry().SetString(RootKey::LocalMachine, entry, "DisplayName", "Tessel Add-On ");
        fake.Registry().SetString(RootKey::LocalMachine, entry, "InstallLocation", kFolder);
        // Record is called with its default key here, so the lists and the entry share one key
        // only while keyName equals KeyName(), which is what the tests pass.
        Record("Dir1", kFolder);
        Record("Dir2", kPrograms);
        Record("File1", Stamped(kFolder + "\\tessel.dll", kInstalled));
        Record("File2", Stamped(kFolder + "\\Tessel.chm", kInstalled));
        Record("File3", Stamped(kPrograms + "\\Tessel.lnk", kInstalled));
    }
    // Writes one value into the entry's Setup key. A name used twice replaces the earlier value,
    // so further records need a number that Install has not taken.
    void Record(const std::string& name, const std::string& text, const std::string& keyName = KeyName()) {
        fake.Registry().SetString(RootKey::LocalMachine, kUninstall + "\\" + keyName + "\\Setup", name, text);
    }
    bool EntryExists(const std::string& keyName = KeyName()) const {
        return fake.Registry().HasKey(RootKey::LocalMachine, kUninstall + "\\" + keyName);
    }

    FakePlatform fake;
};

TEST_F(AddonRemoverTest, AWholeInstallationGoesAway) {
    Install(KeyName());
    const Outcome outcome = RemoveAddOn(fake.Platform(), KeyName());
    EXPECT_EQ(outcome.exitCode, kRemoved);
    // The DLL, the help file and the link. Each stamp equals the file's time, so they are deleted
    // outright, the read-only help file included, and the recycle list checked below stays empty.
    EXPECT_EQ(outcome.filesDeleted, 3);
    EXPECT_EQ(outcome.foldersRemoved, 2);
    EXPECT_FALSE(fake.Files().Exists(kFolder));
    EXPECT_FALSE(fake.Files().Exists(kPrograms));
    EXPECT_TRUE(fake.Files().IsFolder("C:\\Program Files\\Marrowind"));  // not recorded: stays
    EXPECT_FALSE(EntryExists());
    EXPECT_TRUE(fake.Shell().recycledFiles.empty());
}

// Each row seeds one entry, asks for one name and expects an exit code. An empty name gives
// kUsage, a well-formed name without an entry kNoEntry, and a name or entry unlike the add-on's
// kNotAddOn. The row with a path expects kNotAddOn although nothing was seeded under that name, so
// the form of the name counts before the lookup.
TEST_F(AddonRemoverTest, OnlyEntriesOfTheAddOnsOwnFormAreTouched) {
    struct Case {
        const char* name;
        std::string seeded;    // the entry seeded as an installation
        std::string asked;     // the key name on the command line
        bool withSetup;        // the entry keeps its "Setup" lists
        std::string location;  // its InstallLocation
        int exitCode;
    };
    const Case cases[] = {
        {"the add-on's entry", KeyName(), KeyName(), true, kFolder, kRemoved},
        {"folder given with a trailing backslash", KeyName(), KeyName(), true, kFolder + "\\", kRemoved},
        // No folder named or recorded: the entry goes, the file (in no add-on folder) stays.
        {"the bare title (empty folder)", "Tessel Add-On", "Tessel Add-On", true, "", kRemoved},
        {"another product", "Other Product", "Other Product", true, kFolder, kNotAddOn},
        {"title in another case", "tessel add-on [00C8CACE]", "tessel add-on [00C8CACE]", true, kFolder, kNotAddOn},
        {"tag in lower case", "Tessel Add-On [00c8cace]", "Tessel Add-On [00c8cace]", true, kFolder, kNotAddOn},
        {"tag too short", "Tessel Add-On [C8CACE]", "Tessel Add-On [C8CACE]", true, kFolder, kNotAddOn},
        {"something after the tag", KeyName() + " x", KeyName() + " x", true, kFolder, kNotAddOn},
        {"no Setup lists", KeyName(), KeyName(), false, kFolder, kNotAddOn},
        {"the entry names another folder", KeyName(), KeyName(), true, "C:\\Windows", kNotAddOn},
        {"no such entry", KeyName(), "Tessel Add-On [00000000]", true, kFolder, kNoEntry},
        {"no name", KeyName(), "", true, kFolder, kUsage},
        {"a path for a name", KeyName(), "..\\" + KeyName(), true, kFolder, kNotAddOn},
    };
    for (const Case& c : cases) {
        FakePlatform world;
        const std::string entry = kUninstall + "\\" + c.seeded;
        world.Files().AddFile(kFolder + "\\tessel.dll", "dll", orvik::platform::kAttrArchive, kInstalled);
        world.Registry().SetString(RootKey::LocalMachine, entry, "InstallLocation", c.location);
        if (c.withSetup)
            world.Registry().SetString(RootKey::LocalMachine, entry + "\\Setup", "File1",
                                       Stamped(kFolder + "\\tessel.dll", kInstalled));
        const std::string before = world.Files().Export();
        EXPECT_EQ(RemoveAddOn(world.Platform(), c.asked).exitCode, c.exitCode) << c.name;
        if (c.exitCode == kRemoved) {
            // The file is expected to survive exactly when the location is empty. No Dir value is
            // seeded, so InstallLocation is the one source for the add-on's folder: with kFolder,
            // File1 lies inside it and goes; with an empty location it lies in no known folder and
            // stays.
            EXPECT_EQ(world.Files().Exists(kFolder + "\\tessel.dll"), c.location.empty()) << c.name;
            EXPECT_FALSE(world.Registry().HasKey(RootKey::LocalMachine, entry)) << c.name;
        } else {
            // A refusal has to come before the first deletion, hence the comparison of the whole
            // file tree with the snapshot taken before the call.
            EXPECT_EQ(world.Files().Export(), before) << c.name;
            EXPECT_TRUE(world.Registry().HasKey(RootKey::LocalMachine, entry)) << c.name;
        }
    }
}

// The recorded stamp decides how the file goes. Equal to the file's time it means DeleteFile;
// another number, [-1], no stamp or an unreadable one means RecycleFile, so content the setup may
// not have written can still be got back. The file is the same in each row; only the record and
// the failing call vary.
TEST_F(AddonRemoverTest, AFileChangedSinceInstallationGoesToTheRecycleBin) {
    struct Case {
        const char* name;
        std::string recorded;  // the recorded entry of C:\...\Tessel\tessel.dll
        bool recycleFails;
        bool deleteFails;
        bool deleted;
        bool recycled;
        int exitCode;
    };
    const std::string dll = kFolder + "\\tessel.dll";
    // kInstalled - 0x10000 is 1512731648 against 1512797184 on the file, so that stamp can be read
    // but differs. In the last two rows the chosen call fails, and the remover must not fall back
    // to the other one: both counts stay 0 and the file stays.
    const Case cases[] = {
        {"stamp matches", Stamped(dll, kInstalled), false, false, true, false, kRemoved},
        {"stamp differs", Stamped(dll, kInstalled - 0x10000), false, false, false, true, kRemoved},
        {"recorded as missing", dll + " [-1]", false, false, false, true, kRemoved},
        {"no stamp", dll, false, false, false, true, kRemoved},
        {"stamp no number", dll + " [x]", false, false, false, true, kRemoved},
        {"changed and cannot be recycled", Stamped(dll, 7), true, false, false, false, kFilesRemain},
        {"unchanged and cannot be deleted", Stamped(dll, kInstalled), false, true, false, false, kFilesRemain},
    };
    for (const Case& c : cases) {
        FakePlatform world;
        world.Files().AddFile(dll, "dll", orvik::platform::kAttrArchive, kInstalled);
        const std::string entry = kUninstall + "\\" + KeyName();
        world.Registry().SetString(RootKey::LocalMachine, entry, "InstallLocation", kFolder);
        world.Registry().SetString(RootKey::LocalMachine, entry + "\\Setup", "File1", c.recorded);
        // Only the operation name is looked at, so the fault hits whichever file is involved.
        // Capturing c by reference works because the row outlives world, which lasts for one
        // iteration.
        world.Faults().FailWhen([&c](const std::string& operation, const std::string&) {
            return (c.recycleFails && operation == "RecycleFile") || (c.deleteFails && operation == "DeleteFile");
        });
        const Outcome outcome = RemoveAddOn(world.Platform(), KeyName());
        EXPECT_EQ(outcome.exitCode, c.exitCode) << c.name;
        EXPECT_EQ(outcome.filesDeleted, c.deleted ? 1 : 0) << c.name;
        EXPECT_EQ(outcome.filesRecycled, c.recycled ? 1 : 0) << c.name;
        EXPECT_EQ(world.Shell().recycledFiles, c.recycled ? std::vector<std::string>{dll} : std::vector<std::string>{})
            << c.name;
        EXPECT_EQ(world.Files().Exists(dll), !c.deleted && !c.recycled) << c.name;
        // An entry with files left stays for another try.
        EXPECT_EQ(world.Registry().HasKey(RootKey::LocalMachine, entry), c.exitCode == kFilesRemain) << c.name;
    }
}

TEST_F(AddonRemoverTest, NeverAFileOutsideTheRecordedAddOnFolders) {
    Install(KeyName());
    // The outside files have kInstalled as their time and their records name the same stamp, so
    // only the folder check can keep them, not a stamp that differs.
    fake.Files().AddFile("C:\\Windows\\win.ini", "system", orvik::platform::kAttrArchive, kInstalled);
    fake.Files().AddFile("C:\\Program Files\\Marrowind\\Orvik.bpl", "library", orvik::platform::kAttrArchive,
                         kInstalled);
    fake.Files().AddFile("C:\\Users\\Ann\\Start Menu\\Programs\\Startup\\Tessel.lnk", "the user's",
                         orvik::platform::kAttrArchive, kInstalled);
    // Two of these paths begin with the text of an add-on folder and leave it again through "..":
    // the one below kFolder ends at C:\Program Files\Marrowind\Orvik.bpl. A plain comparison of
    // beginnings would take them for the add-on's own.
    const std::vector<std::string> outside = {
        "C:\\Windows\\win.ini",
        kFolder + "\\..\\Orvik.bpl",
        "C:\\Program Files\\Marrowind\\Orvik.bpl",
        kPrograms + "\\..\\Startup\\Tessel.lnk",
        "tessel.dll",
        "\\Windows\\win.ini",
        kFolder,  // the folder itself is no file of it
    };
    // Install has written File1 to File3, so the seven outside paths become File4 to File10 and
    // number is left at 11 for the last record. Starting lower would overwrite Install's records
    // and spoil the count of three deletions.
    int number = 4;
    for (const std::string& path : outside) Record("File" + std::to_string(number++), Stamped(path, kInstalled));
    Record("Dir3", "Windows");  // a relative folder never widens the add-on's folders
    Record("File" + std::to_string(number), Stamped("Windows\\win.ini", kInstalled));

    const std::string before = fake.Files().Export();
    const Outcome outcome = RemoveAddOn(fake.Platform(), KeyName());
    EXPECT_EQ(outcome.exitCode, kRemoved);
    EXPECT_EQ(outcome.filesDeleted, 3);
    // Seven paths from the list and the one below the relative Dir3 make eight. They are counted
    // and passed over, and the run still ends with kRemoved.
    EXPECT_EQ(outcome.filesOutside, static_cast<int>(outside.size()) + 1);
    EXPECT_TRUE(fake.Files().Exists("C:\\Windows\\win.ini"));
    EXPECT_TRUE(fake.Files().Exists("C:\\Program Files\\Marrowind\\Orvik.bpl"));
    EXPECT_TRUE(fake.Files().Exists("C:\\Users\\Ann\\Start Menu\\Programs\\Startup\\Tessel.lnk"));
    EXPECT_TRUE(fake.Shell().recycledFiles.empty());
}

TEST_F(AddonRemoverTest, EveryNumberedRecordIsTakenAlsoPastAGapAndFoldersKeepOthersFiles) {
    Install(KeyName());
    // A gap in the numbers and a value of another type: the later record still counts.
    fake.Registry().DeleteValue(RootKey::LocalMachine, kUninstall + "\\" + KeyName() + "\\Setup", "File2");
    // File4 is a number instead of text and names no file. With File2 gone, File1, File3 and File5
    // are left to act on; a reader that stopped at the first absent number would leave the link
    // and the help file behind.
    fake.Registry().SetDword(RootKey::LocalMachine, kUninstall + "\\" + KeyName() + "\\Setup", "File4", 4);
    Record("File5", Stamped(kFolder + "\\Tessel.chm", kInstalled));
    fake.Files().AddFile(kPrograms + "\\mine.txt", "the user's own");
    const Outcome outcome = RemoveAddOn(fake.Platform(), KeyName());
    EXPECT_EQ(outcome.exitCode, kRemoved);
    EXPECT_EQ(outcome.filesDeleted, 3);
    EXPECT_FALSE(fake.Files().Exists(kFolder + "\\Tessel.chm"));  // read-only, unchanged: deleted
    EXPECT_FALSE(fake.Files().Exists(kFolder));
    // kFolder is empty by now and goes, while kPrograms still holds mine.txt and stays. A folder
    // that stays does not hold up the removal: the exit code is kRemoved and the entry is gone.
    EXPECT_EQ(outcome.foldersRemoved, 1);
    EXPECT_TRUE(fake.Files().Exists(kPrograms + "\\mine.txt"));
    EXPECT_FALSE(EntryExists());
}

// The key name contains blanks. Given without quotes it arrives as three arguments, which are
// joined again with single blanks. Without arguments the result is empty, the name that
// RemoveAddOn answers with kUsage.
TEST(AddonRemoverArguments, TheKeyNameFromTheCommandLine) {
    EXPECT_EQ(KeyNameFromArguments({}), "");
    EXPECT_EQ(KeyNameFromArguments({"Tessel Add-On [00C8CACE]"}), "Tessel Add-On [00C8CACE]");
    EXPECT_EQ(KeyNameFromArguments({"Tessel", "Add-On", "[00C8CACE]"}), "Tessel Add-On [00C8CACE]");
}

}  // namespace
}  // namespace voruzedi
