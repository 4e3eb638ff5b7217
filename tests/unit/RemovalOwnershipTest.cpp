// The removal removes a recorded file only when it can show the file is this
// installation's own: a full path below a recorded target (or an IDE folder
// for packages, headers and help), with the size and time the copy gave it
// where the log recorded them. Anything else the log names is left where it
// is and named in the run log; a relative name is never resolved.
#include <gtest/gtest.h>

#include <algorithm>

#include "StepsTestWorld.h"
#include "common/DosTime.h"
#include "steps/FileCopy.h"
#include "steps/FileOwnership.h"
#include "steps/Removal.h"

namespace orvik::steptest {
namespace {

const std::uint32_t kMidnight = PackDosTime({2024, 3, 5, 0, 0, 0});
const std::uint32_t kOtherMidnight = PackDosTime({2023, 1, 9, 0, 0, 0});
const std::uint32_t k1015 = PackDosTime({2024, 3, 5, 10, 15, 0});

enum class Outcome { Deleted, Recycled, LeftNamed };

struct Case {
    const char* name;
    const char* path;    // as the log records it
    const char* onDisk;  // where the file is (the path, unless it is relative)
    std::uint32_t dosTime;
    bool stamped;  // the entry carries the stamp of "abc" copied at kMidnight
    bool targets;  // the log records its targets (else: a log of today's readers)
    Outcome outcome;
};

const Case kCases[] = {
    {"a copied file as the copy left it", "C:\\Lib\\Units\\a.dcu", nullptr, kMidnight, true, true, Outcome::Deleted},
    {"a copied file saved again since", "C:\\Lib\\Units\\a.pas", nullptr, k1015, true, true, Outcome::Recycled},
    // Same time of day, another date: the stamp tells it is no longer the copy.
    {"a file of another date at midnight", "C:\\Lib\\Units\\b.dcu", nullptr, kOtherMidnight, true, true,
     Outcome::Recycled},
    {"a user's file outside every target", "C:\\Users\\me\\Documents\\Thesis\\thesis.txt", nullptr, kMidnight, false,
     true, Outcome::LeftNamed},
    {"a stamped file outside every target", "C:\\Users\\me\\Documents\\Thesis\\thesis.txt", nullptr, kMidnight, true,
     true, Outcome::LeftNamed},
    {"a path climbing out of a target", "C:\\Lib\\Units\\..\\..\\Windows\\System32\\drivers\\etc\\hosts",
     "C:\\Windows\\System32\\drivers\\etc\\hosts", kMidnight, false, true, Outcome::LeftNamed},
    {"a relative name", "victim.txt", "C:\\Lib\\Units\\victim.txt", kMidnight, false, true, Outcome::LeftNamed},
    {"a name with wildcards", "C:\\Lib\\Units\\*.dcu", "C:\\Lib\\Units\\c.dcu", kMidnight, false, true,
     Outcome::LeftNamed},
    {"a target folder itself", "C:\\Lib\\Units", "C:\\Lib\\Units\\d.dcu", kMidnight, false, true, Outcome::LeftNamed},
    {"an IDE package folder's file", "C:\\Public\\Bpl\\dclOrvik.bpl", nullptr, kMidnight, true, true, Outcome::Deleted},
    // Logs without stamps or targets: the time-of-day mark, and the folders the log made.
    {"an unstamped file at midnight", "C:\\Lib\\Units\\e.dcu", nullptr, kMidnight, false, true, Outcome::Deleted},
    {"an unstamped file changed", "C:\\Lib\\Units\\e.pas", nullptr, k1015, false, true, Outcome::Recycled},
    {"an old log's file in a folder it made", "C:\\Lib\\Units\\f.dcu", nullptr, kMidnight, false, false,
     Outcome::Deleted},
    {"an old log's file in a remembered group folder", "C:\\Lib\\Source\\f.pas", nullptr, kMidnight, false, false,
     Outcome::Deleted},
    {"an old log's file elsewhere", "C:\\Users\\me\\Documents\\f.txt", nullptr, kMidnight, false, false,
     Outcome::LeftNamed},
};

TEST(RemovalOwnership, OnlyFilesTheInstallationCanShowAreItsOwnAreRemoved) {
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        StepsWorld world;
        testing::FakeFileTree& files = world.fake.Files();
        const std::string onDisk = c.onDisk ? c.onDisk : c.path;
        files.AddFile(onDisk, "abc", platform::kAttrArchive, c.dosTime);
        files.AddFolder("C:\\Lib\\Source");
        world.session->DplOutputDir = "C:\\Public\\Bpl";
        std::vector<std::string> traces;
        world.state.Trace = [&](const std::string& kind, const std::string& text) {
            traces.push_back(kind + ": " + text);
        };
        if (c.targets) {
            world.log->LogTarget("C:\\Lib\\Units");
        } else {
            world.log->LogItem(LogEntry::Dir, "C:\\Lib\\Units");
            RememberedChoices choices;
            choices.groups[3].path = "C:\\Lib\\Source";
            world.log->WriteChoices(choices);
        }
        world.log->LogItem(LogEntry::File, c.path, c.stamped ? StampText({3, kMidnight}) : std::string());
        world.fake.Faults().RecordLog(true);

        RemoveInstalled(*world.session);

        const std::vector<std::string>& subjects = world.fake.Faults().Subjects();
        const std::vector<std::string>& operations = world.fake.Faults().Log();
        const bool touched = std::any_of(subjects.begin(), subjects.end(), [&](const std::string& subject) {
            const size_t i = static_cast<size_t>(&subject - subjects.data());
            return (operations[i] == "DeleteFile" || operations[i] == "RecycleFile") &&
                   (subject == c.path || subject == onDisk);
        });
        switch (c.outcome) {
            case Outcome::Deleted:
                EXPECT_FALSE(files.Exists(onDisk));
                EXPECT_TRUE(world.fake.Shell().recycledFiles.empty());
                break;
            case Outcome::Recycled: EXPECT_EQ(world.fake.Shell().recycledFiles, Strings{onDisk}); break;
            case Outcome::LeftNamed:
                EXPECT_TRUE(files.Exists(onDisk));
                EXPECT_EQ(files.DosTime(onDisk), c.dosTime);
                EXPECT_FALSE(touched) << "neither deleted nor recycled";
                EXPECT_NE(std::find(traces.begin(), traces.end(),
                                    std::string("not removed: not installed by Setup: ") + c.path),
                          traces.end());
                break;
        }
        // Whatever became of the file, its entry is settled: the log is done with it.
        EXPECT_TRUE(world.LogNames().empty());
    }
}

TEST(RemovalOwnership, TheCopyRecordsEachFilesStampBehindItsPathAndTheTargetsFirst) {
    StepsWorld world;
    testing::FakeFileTree& files = world.fake.Files();
    files.AddFile("D:\\Dist\\Units\\a.dcu", "abcd", platform::kAttrArchive, k1015);
    files.AddFolder("C:\\Lib\\Units");
    world.log->LogTarget("C:\\Lib\\Units\\");
    world.log->LogTarget("c:\\lib\\units");  // once per folder
    ASSERT_TRUE(CopyFiles(*world.session, "D:\\Dist\\Units", "C:\\Lib\\Units"));
    EXPECT_EQ(world.LogNames(), (Strings{"Targets", "File1"}));
    EXPECT_EQ(world.LogText("Targets"), "C:\\Lib\\Units");
    // Readers of the text see the path alone; the listing gives the stamp with it.
    EXPECT_EQ(world.LogText("File1"), "C:\\Lib\\Units\\a.dcu");
    EXPECT_EQ(world.log->ReadLogEntries(LogEntry::File), Strings{"C:\\Lib\\Units\\a.dcu"});
    const LogContents contents = world.log->ReadLog();
    ASSERT_EQ(contents.Entries.size(), 1u);
    EXPECT_EQ(ParseStamp(contents.Entries[0].After), (FileStamp{4, DosClearTimeOfDay(k1015)}));
}

TEST(RemovalOwnership, StampsAreReadOnlyInTheirOwnForm) {
    const struct {
        const char* text;
        std::optional<FileStamp> stamp;
    } table[] = {
        {"3 584E0000", FileStamp{3, 0x584E0000u}},
        {"18446744073709551615 FFFFFFFF", FileStamp{18446744073709551615ull, 0xFFFFFFFFu}},
        {"", std::nullopt},
        {"3", std::nullopt},
        {"3 584e0000", std::nullopt},
        {"x 584E0000", std::nullopt},
        {" 584E0000", std::nullopt},
        {"3 584E00001", std::nullopt},
    };
    for (const auto& row : table) {
        SCOPED_TRACE(row.text);
        EXPECT_EQ(ParseStamp(row.text), row.stamp);
        if (row.stamp) {
            EXPECT_EQ(StampText(*row.stamp), row.text);
        }
    }
}

}  // namespace
}  // namespace orvik::steptest
