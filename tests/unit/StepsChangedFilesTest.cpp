// A file the user changed after the installation is never deleted for good:
// every installed file's mark is read from its directory entry, a changed one
// goes to the recycle bin, and one the bin does not take is kept and named.
#include <gtest/gtest.h>

#include "StepsTestWorld.h"
#include "common/DosTime.h"
#include "common/Text.h"
#include "steps/FileCopy.h"
#include "steps/Removal.h"

namespace orvik::steptest {
namespace {

const std::uint32_t kMidnight = PackDosTime({2024, 3, 5, 0, 0, 0});
const std::uint32_t k1437 = PackDosTime({2024, 3, 5, 14, 37, 22});
const std::string kKept = std::string("C:\\Lib\\") + kKeptFolderName + "\\";

enum class Outcome { Deleted, Recycled, KeptAside, KeptInPlace, Stays };

struct Case {
    const char* name;
    const char* path;
    std::uint32_t dosTime;
    std::uint32_t attributes;
    bool locked;
    bool noRecycleBin;
    Outcome outcome;
};

const Case kCases[] = {
    {"an unchanged unit", "C:\\Lib\\Orvik.dcu", kMidnight, platform::kAttrArchive, false, false, Outcome::Deleted},
    {"a changed header", "C:\\Lib\\Orvik.hpp", k1437, platform::kAttrArchive, false, false, Outcome::Recycled},
    {"a changed C++ source", "C:\\Lib\\Orvik.cpp", k1437, platform::kAttrArchive, false, false, Outcome::Recycled},
    {"a changed project", "C:\\Lib\\Demo.cbproj", k1437, platform::kAttrArchive, false, false, Outcome::Recycled},
    {"a changed package source", "C:\\Lib\\dclOrvik.dpk", k1437, platform::kAttrArchive, false, false,
     Outcome::Recycled},
    {"a changed Pascal source", "C:\\Lib\\Orvik.pas", k1437, platform::kAttrArchive, false, false, Outcome::Recycled},
    // Read from the directory entry: a read-only file reads like any other.
    {"a changed read-only file", "C:\\Lib\\Orvik.dfm", k1437, platform::kAttrReadOnly, false, false, Outcome::Recycled},
    {"an unchanged read-only file", "C:\\Lib\\Orvik.res", kMidnight, platform::kAttrReadOnly, false, false,
     Outcome::Stays},
    // Held open elsewhere: neither recycled nor copied aside; it stays where it is, named.
    {"a changed file held open", "C:\\Lib\\Open.pas", k1437, platform::kAttrArchive, true, false, Outcome::KeptInPlace},
    {"an unchanged file held open", "C:\\Lib\\Open.dcu", kMidnight, platform::kAttrArchive, true, false,
     Outcome::Stays},
    // No recycle bin on the volume: the shell deletes for good; the copy put aside keeps the changes.
    {"a changed file without a bin", "C:\\Lib\\Orvik.h", k1437, platform::kAttrArchive, false, true,
     Outcome::KeptAside},
    {"an unchanged file without a bin", "C:\\Lib\\Orvik.obj", kMidnight, platform::kAttrArchive, false, true,
     Outcome::Deleted},
};

TEST(StepsChangedFiles, EveryInstalledFileIsJudgedByItsMarkAndNoChangedOneIsLost) {
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        StepsWorld world;
        testing::FakeFileTree& files = world.fake.Files();
        files.AddFile(c.path, "the user's text", c.attributes, c.dosTime);
        files.SetLocked(c.path, c.locked);
        world.fake.Shell().recycleDeletesForGood = c.noRecycleBin;
        world.log->LogTarget("C:\\Lib");  // the group's folder, as the install run records it
        world.log->LogItem(LogEntry::File, c.path);

        const ChangedFiles changed = RemoveInstalled(*world.session).Changed;

        const std::string name = ExtractFileName(c.path);
        const bool recycled = c.outcome == Outcome::Recycled;
        EXPECT_EQ(world.fake.Shell().recycledFiles, recycled ? Strings{c.path} : Strings{});
        EXPECT_EQ(changed.Recycled, recycled ? 1 : 0);
        const bool inPlace = c.outcome == Outcome::KeptInPlace || c.outcome == Outcome::Stays;
        EXPECT_EQ(files.Exists(c.path), inPlace);
        switch (c.outcome) {
            case Outcome::KeptAside:
                EXPECT_EQ(files.Content(kKept + name), "the user's text");
                EXPECT_EQ(changed.Kept, Strings{kKept + name});
                break;
            case Outcome::KeptInPlace:
                EXPECT_EQ(changed.Kept, Strings{c.path});
                EXPECT_FALSE(files.Exists(kKept));
                break;
            default:
                EXPECT_TRUE(changed.Kept.empty());
                // The copy put aside for the recycling does not outlive it.
                EXPECT_FALSE(files.Exists(kKept));
                break;
        }
    }
}

TEST(StepsChangedFiles, AFileWhoseTimeCannotBeReadCountsAsChanged) {
    StepsWorld world;
    world.fake.Files().AddFile("C:\\Lib\\Orvik.dcu", "dcu", platform::kAttrArchive, kMidnight);
    world.fake.Files().SetDosTime("C:\\Lib\\Orvik.dcu", 0);
    EXPECT_EQ(ReadFileMark(world.fake.Platform().files, "C:\\Lib\\Orvik.dcu"), FileMark::Changed);
    EXPECT_EQ(ReadFileMark(world.fake.Platform().files, "C:\\Lib\\Missing.dcu"), FileMark::Missing);
    EXPECT_TRUE(RemoveFile(*world.session, "C:\\Lib\\Orvik.dcu"));
    EXPECT_EQ(world.fake.Shell().recycledFiles, Strings{"C:\\Lib\\Orvik.dcu"});
}

TEST(StepsChangedFiles, KeptCopiesTakeTheNextFreeName) {
    StepsWorld world;
    world.fake.Shell().recycleDeletesForGood = true;
    world.fake.Files().AddFile(kKept + "Orvik.pas", "kept before");
    world.fake.Files().AddFile(kKept + "Orvik (2).pas", "kept before");
    world.fake.Files().AddFile("C:\\Lib\\Orvik.pas", "changed again", platform::kAttrArchive, k1437);
    const RemovalResult removal = RemoveFile(*world.session, "C:\\Lib\\Orvik.pas");
    EXPECT_FALSE(removal.Done);
    EXPECT_EQ(world.fake.Files().Content(kKept + "Orvik (3).pas"), "changed again");
    EXPECT_EQ(world.fake.Files().Content(kKept + "Orvik.pas"), "kept before");
    EXPECT_EQ(removal.Changed.Kept, Strings{kKept + "Orvik (3).pas"});
}

}  // namespace
}  // namespace orvik::steptest
