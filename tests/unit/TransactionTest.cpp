// The transaction under the install run: every change made through its view
// between Begin and Commit can be undone, by Rollback or by the next start
// after a kill at any call, and nothing is destroyed before Commit.
#include <gtest/gtest.h>

#include <map>

#include "ComparableExport.h"
#include "steps/Transaction.h"
#include "support/FakePlatform.h"

namespace orvik {
namespace {

using platform::KeyAccess;
using platform::RegKey;
using platform::RootKey;

constexpr const char* kIdeKey = "Software\\Ide\\Library";
constexpr const char* kPackagesKey = "Software\\Ide\\Packages";

struct TransactionWorld {
    TransactionWorld() {
        auto& files = fake.Files();
        files.AddFile("C:\\Lib\\User.txt", "mine", platform::kAttrReadOnly | platform::kAttrArchive);
        files.AddFile("C:\\Lib\\Old.dcu", "old");
        files.AddFile("C:\\Lib\\Changed.pas", "changed by hand");
        files.AddFile("C:\\Lib\\Config.txt", "config 1");
        files.AddFile("C:\\Lib\\Plain.txt", "plain");
        files.AddFolder("C:\\Lib\\Empty");
        files.AddFile("C:\\Dist\\User.txt", "ours");
        files.AddFile("C:\\Dist\\New.dcu", "new");
        auto& reg = fake.Registry();
        // The program's remembered choices: a kill can leave the journal's parent keys, never more.
        reg.SetString(RootKey::CurrentUser, "Software\\Marrowind\\Orvik\\Install\\Delphi", "SetupPalette", "Orvik");
        reg.SetString(RootKey::CurrentUser, kIdeKey, "Search Path", "a;b");
        reg.SetString(RootKey::CurrentUser, kPackagesKey, "x.bpl", "X");
        reg.SetString(RootKey::CurrentUser, kPackagesKey, "y.bpl", "Y");
    }
    std::string Snapshot() const {
        std::string recycled;
        for (const std::string& path : fake.Shell().recycledFiles) recycled += "recycled " + path + "\n";
        return testing::ComparableExport(fake.Registry().Export(RootKey::CurrentUser, "")) + fake.Files().Export() +
               recycled;
    }
    testing::FakePlatform fake;
};

std::string Utf16(const std::string& ascii) {
    std::string bytes;
    for (char c : ascii) bytes += {c, '\0'};
    return bytes + std::string(2, '\0');
}

// One run's worth of every kind of change, through the view.
void Changes(platform::Platform& p) {
    p.files.CopyFileAs("C:\\Dist\\User.txt", "C:\\Lib\\User.txt", platform::kAttrNormal, 0x5A2B0000, {});
    p.files.CreateFolder("C:\\Lib\\New");
    p.files.CopyFileAs("C:\\Dist\\New.dcu", "C:\\Lib\\New\\New.dcu", platform::kAttrNormal, std::nullopt, {});
    p.files.DeleteFile("C:\\Lib\\Old.dcu");
    p.shell.RecycleFile("C:\\Lib\\Changed.pas");
    p.files.RemoveFolder("C:\\Lib\\Empty");
    p.files.WriteFile("C:\\Lib\\Config.txt.tmp", "config 2");
    p.files.ReplaceFile("C:\\Lib\\Config.txt.tmp", "C:\\Lib\\Config.txt");
    p.files.SetAttributes("C:\\Lib\\Plain.txt", platform::kAttrReadOnly);
    RegKey key;
    if (p.registryW.CreateKey(RootKey::CurrentUser, L"Software\\Ide\\Library", key) == 0)
        p.registryW.SetValue(*key, L"Search Path", platform::kRegSz, Utf16("a;b;c"));
    RegKey packages;
    if (p.registryA.OpenKey(RootKey::CurrentUser, kPackagesKey, KeyAccess::All, packages) == 0)
        p.registryA.DeleteValue(*packages, "x.bpl");
    RegKey deep;
    if (p.registryA.CreateKey(RootKey::CurrentUser, "Software\\Ide\\New\\Deep", deep) == 0)
        p.registryA.SetValue(*deep, "Made", platform::kRegSz, std::string("yes") + '\0');
    packages.reset();
    p.registryA.DeleteKey(RootKey::CurrentUser, kPackagesKey);
}

TEST(Transaction, RollbackGivesBackEveryKindOfChange) {
    TransactionWorld world;
    const std::string before = world.Snapshot();
    Transaction tx(world.fake.Platform());
    ASSERT_TRUE(tx.Begin());
    Changes(tx.Platform());
    EXPECT_EQ(world.fake.Files().Content("C:\\Lib\\User.txt"), "ours");
    EXPECT_FALSE(world.fake.Registry().HasKey(RootKey::CurrentUser, kPackagesKey));
    EXPECT_TRUE(world.fake.Shell().recycledFiles.empty()) << "nothing goes to the bin before the commit";
    const Transaction::Outcome outcome = tx.Rollback();
    EXPECT_TRUE(outcome.complete) << ::testing::PrintToString(outcome.notUndone);
    EXPECT_EQ(world.Snapshot(), before);
}

// Windows lists a key's values in the order they were made, and the IDE reads
// some keys that way (Delphi 7's palette pages, the load order of Known
// Packages): a rollback gives back the order too, not only the values. The
// in-memory registry lists as Windows does; Wine lists by name, where the
// order needs no repair.
TEST(Transaction, RollbackGivesBackTheOrderOfAKeysValues) {
    struct Case {
        const char* what;
        void (*change)(platform::RegistryA&, platform::RegKeyHandle&);
    };
    const Case cases[] = {
        {"a value deleted", [](platform::RegistryA& r, platform::RegKeyHandle& k) { r.DeleteValue(k, "First"); }},
        {"a value deleted and set again",
         [](platform::RegistryA& r, platform::RegKeyHandle& k) {
             r.DeleteValue(k, "Second");
             r.SetValue(k, "Second", platform::kRegSz, "two again");
         }},
        {"every value deleted, one added",
         [](platform::RegistryA& r, platform::RegKeyHandle& k) {
             for (const char* name : {"Third", "First", "Second"}) r.DeleteValue(k, name);
             r.SetValue(k, "Orvik", platform::kRegSz, "TOrvikGrid;");
         }},
    };
    for (const Case& c : cases) {
        TransactionWorld world;
        auto& reg = world.fake.Registry();
        for (const char* name : {"First", "Second", "Third"})
            reg.SetString(RootKey::CurrentUser, "Software\\Ide\\Palette", name, std::string(name) + ";");
        const std::string before = reg.Export(RootKey::CurrentUser, "Software\\Ide\\Palette");
        Transaction tx(world.fake.Platform());
        ASSERT_TRUE(tx.Begin());
        RegKey key;
        ASSERT_EQ(tx.Platform().registryA.OpenKey(RootKey::CurrentUser, "Software\\Ide\\Palette", KeyAccess::All, key),
                  0);
        c.change(tx.Platform().registryA, *key);
        key.reset();
        ASSERT_NE(reg.Export(RootKey::CurrentUser, "Software\\Ide\\Palette"), before) << c.what;
        const Transaction::Outcome outcome = tx.Rollback();
        EXPECT_TRUE(outcome.complete) << c.what;
        EXPECT_EQ(reg.Export(RootKey::CurrentUser, "Software\\Ide\\Palette"), before) << c.what;
    }
}

TEST(Transaction, CommitDeletesRecyclesAndKeepsWhatWasSetAside) {
    TransactionWorld world;
    Transaction tx(world.fake.Platform());
    std::vector<std::string> replaced;
    tx.OnReplaced = [&](const std::string& original, const std::string& keep) {
        replaced.push_back(original + " -> " + keep);
        return true;
    };
    ASSERT_TRUE(tx.Begin());
    Changes(tx.Platform());
    const Transaction::Outcome outcome = tx.Commit();
    const auto& files = world.fake.Files();
    EXPECT_EQ(outcome.recycled, 1);
    EXPECT_TRUE(outcome.kept.empty());
    ASSERT_EQ(world.fake.Shell().recycledFiles.size(), 1u);
    EXPECT_NE(world.fake.Shell().recycledFiles[0].find("Changed.pas"), std::string::npos)
        << "the bin shows the file by its own name";
    EXPECT_FALSE(files.Exists("C:\\Lib\\Old.dcu"));
    EXPECT_FALSE(files.Exists("C:\\Lib\\Changed.pas"));
    EXPECT_EQ(files.Content("C:\\Lib\\User.txt"), "ours");
    EXPECT_EQ(files.Content("C:\\Lib\\Files replaced by Setup\\User.txt"), "mine") << "the user's file is kept";
    EXPECT_EQ(replaced, std::vector<std::string>{"C:\\Lib\\User.txt -> C:\\Lib\\Files replaced by Setup\\User.txt"});
    EXPECT_EQ(files.Content("C:\\Lib\\New\\New.dcu"), "new");
    EXPECT_EQ(files.Content("C:\\Lib\\Config.txt"), "config 2");
    EXPECT_FALSE(files.Exists("C:\\Lib\\New\\New.dcu.setup~"));
    for (const std::string& path : files.AllPaths())
        EXPECT_EQ(path.find("Orvik Setup"), std::string::npos) << "aside folder left: " << path;
    EXPECT_FALSE(world.fake.Registry().HasKey(RootKey::CurrentUser, kJournalKey));
}

// An upgrade sets aside every file of the previous version: the places are
// spread over folders of a few hundred (Wine looks each new name up in its
// whole folder), and commit and rollback alike leave none of them behind,
// read-only or not.
TEST(Transaction, ManyFilesSetAsideAreSpreadOverFoldersAndLeaveNoTrace) {
    constexpr int kFiles = 450;
    for (const bool commit : {true, false}) {
        testing::FakePlatform fake;
        std::vector<std::string> paths;
        for (int i = 0; i < kFiles; ++i) {
            paths.push_back("C:\\Lib\\F" + std::to_string(i / 25) + "\\f" + std::to_string(i) + ".dcu");
            // Some read-only: the commit must clear that before it deletes them.
            fake.Files().AddFile(paths.back(), "old", i % 7 ? platform::kAttrArchive : platform::kAttrReadOnly);
        }
        const std::string before = fake.Files().Export();
        Transaction tx(fake.Platform());
        ASSERT_TRUE(tx.Begin());
        for (const std::string& path : paths) ASSERT_EQ(tx.Platform().files.DeleteFile(path), 0) << path;
        std::map<std::string, int> entries;  // aside folder -> how many files and folders it holds
        int aside = 0;
        for (const std::string& path : fake.Files().AllPaths()) {
            if (path.find("Orvik Setup") == std::string::npos) continue;
            ++aside;
            std::string parent = path.back() == '\\' ? path.substr(0, path.size() - 1) : path;
            ++entries[parent.substr(0, parent.rfind('\\'))];
        }
        EXPECT_GE(aside, kFiles) << "every file is aside";
        for (const auto& [folder, count] : entries) EXPECT_LE(count, 200) << folder;
        if (commit) {
            EXPECT_TRUE(tx.Commit().complete);
            for (const std::string& path : paths) EXPECT_FALSE(fake.Files().Exists(path)) << path;
        } else {
            EXPECT_TRUE(tx.Rollback().complete);
            EXPECT_EQ(fake.Files().Export(), before);
        }
        for (const std::string& path : fake.Files().AllPaths())
            EXPECT_EQ(path.find("Orvik Setup"), std::string::npos) << commit << ": aside folder left: " << path;
        EXPECT_FALSE(fake.Registry().HasKey(RootKey::CurrentUser, kJournalKey)) << commit;
    }
}

TEST(Transaction, OutsideATransactionCallsPassStraightThrough) {
    TransactionWorld world;
    Transaction tx(world.fake.Platform());
    tx.Platform().files.DeleteFile("C:\\Lib\\Old.dcu");
    EXPECT_FALSE(world.fake.Files().Exists("C:\\Lib\\Old.dcu"));
    EXPECT_FALSE(world.fake.Registry().HasKey(RootKey::CurrentUser, kJournalKey));
    EXPECT_EQ(tx.RecoverInterrupted().what, Transaction::Interrupted::None);
}

TEST(Transaction, AStopRefusesEveryFurtherChange) {
    TransactionWorld world;
    Transaction tx(world.fake.Platform());
    ASSERT_TRUE(tx.Begin());
    tx.RequestStop();
    EXPECT_EQ(tx.Platform().files.DeleteFile("C:\\Lib\\Old.dcu"), platform::kErrorCancelled);
    EXPECT_EQ(tx.Platform().files.CopyFileAs("C:\\Dist\\New.dcu", "C:\\Lib\\N.dcu", 0, std::nullopt, {}),
              platform::kErrorCancelled);
    EXPECT_TRUE(world.fake.Files().Exists("C:\\Lib\\Old.dcu"));
    EXPECT_FALSE(world.fake.Files().Exists("C:\\Lib\\N.dcu"));
    EXPECT_TRUE(tx.Rollback().complete);
}

TEST(Transaction, AJournalLeftBehindBlocksANewOneUntilRecovered) {
    TransactionWorld world;
    const std::string before = world.Snapshot();
    {
        Transaction killed(world.fake.Platform());
        ASSERT_TRUE(killed.Begin());
        Changes(killed.Platform());
    }  // ended without commit or rollback, as a killed program
    Transaction next(world.fake.Platform());
    EXPECT_FALSE(next.Begin());
    const Transaction::Recovery recovery = next.RecoverInterrupted();
    EXPECT_EQ(recovery.what, Transaction::Interrupted::RolledBack);
    EXPECT_TRUE(recovery.outcome.complete);
    EXPECT_EQ(world.Snapshot(), before);
    EXPECT_TRUE(next.Begin());
}

TEST(Transaction, AnItemThatCannotBeUndoneStaysRecordedAndIsNamed) {
    TransactionWorld world;
    Transaction tx(world.fake.Platform());
    ASSERT_TRUE(tx.Begin());
    tx.Platform().files.CopyFileAs("C:\\Dist\\New.dcu", "C:\\Lib\\N.dcu", platform::kAttrNormal, std::nullopt, {});
    world.fake.Files().SetLocked("C:\\Lib\\N.dcu", true);  // another program opened it meanwhile
    const Transaction::Outcome outcome = tx.Rollback();
    EXPECT_FALSE(outcome.complete);
    EXPECT_EQ(outcome.notUndone, std::vector<std::string>{"file C:\\Lib\\N.dcu"});
    ASSERT_TRUE(world.fake.Registry().HasKey(RootKey::CurrentUser, kJournalKey));
    world.fake.Files().SetLocked("C:\\Lib\\N.dcu", false);
    Transaction next(world.fake.Platform());
    EXPECT_TRUE(next.RecoverInterrupted().outcome.complete);
    EXPECT_FALSE(world.fake.Files().Exists("C:\\Lib\\N.dcu"));
    EXPECT_FALSE(world.fake.Registry().HasKey(RootKey::CurrentUser, kJournalKey));
}

// The commit cannot mark its start: it settles nothing, and the run rolls back
// instead. Killed at any call after the refused mark, the next start must not
// take a half commit for a run to roll back: the world before comes back.
TEST(Transaction, ACommitWhoseStartCannotBeMarkedSettlesNothing) {
    for (std::uint64_t stop = 1;; ++stop) {
        TransactionWorld world;
        const std::string before = world.Snapshot();
        Transaction tx(world.fake.Platform());
        ASSERT_TRUE(tx.Begin());
        Changes(tx.Platform());
        world.fake.Faults().FailWhen([](const std::string& op, const std::string& subject) {
            return op == "RegSetValue" && subject == "State";
        });
        world.fake.Faults().StopAtCall(world.fake.Faults().Calls() + stop);
        bool ended = false;
        try {
            const Transaction::Outcome outcome = tx.Commit();
            EXPECT_FALSE(outcome.begun);
            EXPECT_FALSE(outcome.complete);
            EXPECT_TRUE(world.fake.Shell().recycledFiles.empty()) << "nothing settled";
            EXPECT_TRUE(tx.Rollback().complete);
            ended = true;
        } catch (const testing::SimulatedStop&) {
        }
        world.fake.Faults().Clear();
        Transaction next(world.fake.Platform());
        next.RecoverInterrupted();
        EXPECT_EQ(world.Snapshot(), before) << "stopped at call " << stop << " after the refused mark";
        if (ended) {
            EXPECT_GT(stop, 5u) << "the rollback after the refused mark makes calls to stop at";
            break;
        }
    }
}

// A look that fails during the rollback (the file or folder taken for gone)
// must not drop a record whose change is still there: each undo acts first.
TEST(Transaction, ARollbackWhoseLooksFailGivesEverythingBack) {
    struct Case {
        const char* operation;
        const char* subject;  // part of it
    };
    const Case cases[] = {
        {"FileExists", "Orvik Setup"},    // a file set aside
        {"FileExists", "Plain.txt"},      // attributes changed
        {"FolderExists", "Lib\\Empty"},   // a folder removed
        {"FolderExists", "Lib\\New"},     // a folder made
        {"FolderExists", "Orvik Setup"},  // the aside folders
    };
    for (const Case& c : cases) {
        TransactionWorld world;
        const std::string before = world.Snapshot();
        Transaction tx(world.fake.Platform());
        ASSERT_TRUE(tx.Begin());
        Changes(tx.Platform());
        world.fake.Faults().FailWhen([&](const std::string& op, const std::string& subject) {
            return op == c.operation && subject.find(c.subject) != std::string::npos;
        });
        tx.Rollback();
        world.fake.Faults().Clear();
        Transaction next(world.fake.Platform());
        next.RecoverInterrupted();
        EXPECT_EQ(world.Snapshot(), before) << c.operation << " " << c.subject;
    }
}

// A commit that could not settle a file set aside keeps its record, and the
// next start finishes it: the user's file arrives where the run said it is
// kept, even when the folder for it could not be made at first.
TEST(Transaction, ACommitThatCouldNotSettleAFileIsFinishedByTheNextStart) {
    const std::string kept = "C:\\Lib\\Files replaced by Setup\\User.txt";
    struct Case {
        const char* operation;
        const char* subject;  // part of it
    };
    for (const Case& c : {Case{"CreateFolder", "Files replaced by Setup"}, Case{"MoveFile", "Orvik Setup"}}) {
        TransactionWorld world;
        Transaction tx(world.fake.Platform());
        ASSERT_TRUE(tx.Begin());
        Changes(tx.Platform());
        world.fake.Faults().FailWhen([&](const std::string& op, const std::string& subject) {
            return op == c.operation && subject.find(c.subject) != std::string::npos;
        });
        EXPECT_FALSE(tx.Commit().complete) << c.operation;
        world.fake.Faults().Clear();
        Transaction next(world.fake.Platform());
        const Transaction::Recovery recovery = next.RecoverInterrupted();
        EXPECT_EQ(recovery.what, Transaction::Interrupted::Committed) << c.operation;
        EXPECT_TRUE(recovery.outcome.complete) << c.operation;
        EXPECT_EQ(world.fake.Files().Content(kept), "mine") << c.operation;
        for (const std::string& path : world.fake.Files().AllPaths())
            EXPECT_EQ(path.find("Orvik Setup"), std::string::npos) << c.operation << ": left " << path;
    }
}

// A change whose record cannot be made is refused, and the transaction knows
// its journal failed: the run may not commit without that change. A stop
// refuses too, but is no failure of the journal.
TEST(Transaction, AChangeWhoseRecordCannotBeMadeFailsTheJournal) {
    const auto deleteKey = [](platform::Platform& p) {
        return p.registryA.DeleteKey(RootKey::CurrentUser, kPackagesKey);
    };
    const auto setValue = [](platform::Platform& p) {
        RegKey key;
        const long rc = p.registryA.OpenKey(RootKey::CurrentUser, kIdeKey, KeyAccess::All, key);
        return rc != 0 ? rc : p.registryA.SetValue(*key, "Search Path", platform::kRegSz, "c");
    };
    struct Case {
        const char* label;
        const char* failing;  // the platform operation that fails once the change begins
        long (*change)(platform::Platform&);
        bool journalFailed;
    };
    const Case cases[] = {
        {"a key's deletion, its record not written", "RegSetValue", deleteKey, true},
        {"a key's deletion, its values not listed", "RegEnumValue", deleteKey, true},
        {"a value set, its old data not read", "RegQueryValue", setValue, true},
        {"a value set, its key's order not listed", "RegEnumValue", setValue, true},
        {"a value set, its key not opened for the record", "RegOpenKey", setValue, true},
        {"a key's deletion, stopped", nullptr, deleteKey, false},
    };
    for (const Case& c : cases) {
        TransactionWorld world;
        const std::string before = world.Snapshot();
        Transaction tx(world.fake.Platform());
        ASSERT_TRUE(tx.Begin());
        // The view's own opening of the key goes through: the record's reads fail.
        int opened = 0;
        if (c.failing)
            world.fake.Faults().FailWhen(
                [&, failing = std::string(c.failing)](const std::string& op, const std::string&) {
                    return op == failing && (op != "RegOpenKey" || ++opened > 1);
                });
        else
            tx.RequestStop();
        EXPECT_NE(c.change(tx.Platform()), 0) << c.label << ": the change is refused";
        world.fake.Faults().Clear();
        EXPECT_EQ(tx.JournalFailed(), c.journalFailed) << c.label;
        EXPECT_TRUE(tx.Rollback().complete) << c.label;
        EXPECT_EQ(world.Snapshot(), before) << c.label;
    }
}

// The copy is written under its temporary name and renamed into place, never
// over a file: when that rename fails (a file there that the existence check
// missed, or the rename refused), the copy fails and the rollback removes the
// temporary copy and leaves what is at the place.
TEST(Transaction, ACopyThatCannotBeMovedIntoPlaceLeavesTheWorldAsBefore) {
    struct Case {
        const char* what;
        const char* to;
        const char* failing;  // the call that fails, with the path it is about
        std::string subject;
        long expected;
    };
    const Case cases[] = {
        {"the existence check fails over the user's file", "C:\\Lib\\User.txt", "FileExists", "C:\\Lib\\User.txt",
         platform::kErrorAlreadyExists},
        {"the rename into place is refused", "C:\\Lib\\New.dcu", "MoveFile",
         std::string("C:\\Lib\\New.dcu") + kTemporarySuffix, platform::kErrorAccessDenied},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TransactionWorld world;
        const std::string before = world.Snapshot();
        world.fake.Faults().FailWhen([&c](const std::string& operation, const std::string& subject) {
            return operation == c.failing && subject == c.subject;
        });
        Transaction tx(world.fake.Platform());
        ASSERT_TRUE(tx.Begin());
        EXPECT_EQ(tx.Platform().files.CopyFileAs("C:\\Dist\\User.txt", c.to, platform::kAttrNormal, std::nullopt, {}),
                  c.expected);
        EXPECT_TRUE(world.fake.Files().Exists(std::string(c.to) + kTemporarySuffix)) << "the whole copy stays";
        world.fake.Faults().Clear();
        EXPECT_TRUE(tx.Rollback().complete);
        EXPECT_EQ(world.Snapshot(), before);
    }
}

// Two faults at one copy: the existence check misses the user's file at the
// place, and the copy fails before it is moved there. The rollback in the
// run's own process knows that the copy never took the place: the user's file
// stays, whether the install log or the journal recorded the copy.
TEST(Transaction, ACopyThatFailedOverAFileTheCheckMissedLeavesThatFile) {
    for (const bool logged : {false, true}) {
        SCOPED_TRACE(logged ? "recorded by the install log" : "recorded by the journal");
        TransactionWorld world;
        const std::string place = "C:\\Lib\\User.txt";
        const std::string log = "Software\\Marrowind\\Orvik\\Install\\Delphi\\Log";
        if (logged) world.fake.Registry().CreateKey(RootKey::CurrentUser, log);
        const std::string before = world.Snapshot();
        Transaction tx(world.fake.Platform());
        ASSERT_TRUE(tx.Begin());
        if (logged) {
            ASSERT_TRUE(tx.LoggedFilesFrom(log, "File", 0));
            // As the installer logs each file before its copy.
            RegKey key;
            ASSERT_EQ(tx.Platform().registryA.OpenKey(RootKey::CurrentUser, log, KeyAccess::All, key), 0);
            tx.Platform().registryA.SetValue(*key, "File1", platform::kRegSz, place + '\0');
        }
        world.fake.Faults().FailWhen([&](const std::string& operation, const std::string& subject) {
            return (operation == "FileExists" && subject == place) ||
                   (operation == "CopyFile" && subject == "C:\\Dist\\User.txt");
        });
        EXPECT_NE(tx.Platform().files.CopyFileAs("C:\\Dist\\User.txt", place, platform::kAttrNormal, std::nullopt, {}),
                  0);
        world.fake.Faults().Clear();
        if (logged) tx.LoggedFilesEnd();
        EXPECT_TRUE(tx.Rollback().complete);
        EXPECT_EQ(world.fake.Files().Content(place).value_or("(gone)"), "mine");
        EXPECT_EQ(world.Snapshot(), before);
    }
}

// Every call of a run, failed or killed: the run's own rollback, or the next
// start, gives the world back.
enum class Fault { Fail, Stop };
enum class Phase { Changes, Commit, Rollback };  // where the fault falls
struct SweepCase {
    Fault fault;
    Phase phase;
};

class TransactionSweep : public ::testing::TestWithParam<SweepCase> {};

TEST_P(TransactionSweep, EveryCallEndsWithTheWorldAsBeforeOrCommitted) {
    const SweepCase sweep = GetParam();
    std::uint64_t first = 1, last = 0;
    std::string committed;
    for (const Phase end : {Phase::Commit, Phase::Rollback}) {
        TransactionWorld world;
        Transaction tx(world.fake.Platform());
        tx.Begin();
        Changes(tx.Platform());
        const std::uint64_t changed = world.fake.Faults().Calls();
        if (end == Phase::Commit)
            tx.Commit();
        else
            tx.Rollback();
        if (end == Phase::Commit) committed = world.Snapshot();
        if (sweep.phase == Phase::Changes) last = changed;
        if (sweep.phase == end) {
            first = changed + 1;
            last = world.fake.Faults().Calls();
        }
    }
    int wrong = 0;
    for (std::uint64_t k = first; k <= last; ++k) {
        TransactionWorld world;
        const std::string before = world.Snapshot();
        bool committing = false;
        if (sweep.fault == Fault::Fail)
            world.fake.Faults().FailCall(k);
        else
            world.fake.Faults().StopAtCall(k);
        try {
            Transaction tx(world.fake.Platform());
            if (tx.Begin()) {
                Changes(tx.Platform());
                committing = sweep.phase == Phase::Commit;
                // As the run does: a commit that could not begin is rolled back.
                if (!committing || !tx.Commit().begun) tx.Rollback();
            }
        } catch (const testing::SimulatedStop&) {
        }
        world.fake.Faults().Clear();
        Transaction next(world.fake.Platform());
        next.RecoverInterrupted();
        const std::string after = world.Snapshot();
        // A fault in the commit gives the committed world, or, before the commit
        // could mark its start, the world before: never a mix.
        const bool good = committing ? after == committed || after == before : after == before;
        if (!good) {
            ++wrong;
            ADD_FAILURE() << "call " << k << " left:\n"
                          << after << "\ninstead of:\n"
                          << (committing ? committed : before);
            break;
        }
    }
    EXPECT_EQ(wrong, 0);
    EXPECT_GT(last - first, 10u);
}

INSTANTIATE_TEST_SUITE_P(Calls, TransactionSweep,
                         ::testing::Values(SweepCase{Fault::Fail, Phase::Changes},
                                           SweepCase{Fault::Stop, Phase::Changes},
                                           SweepCase{Fault::Stop, Phase::Commit},
                                           SweepCase{Fault::Fail, Phase::Rollback},
                                           SweepCase{Fault::Stop, Phase::Rollback}));

TEST(JournalRecord, RoundTripsAndRefusesForeignBytes) {
    JournalRecord record;
    record.Kind = JournalKind::Value;
    record.Path = "Software\\Ide";
    record.Other = "Search Path";
    record.Data = std::string("a\0b", 3);
    record.Number = platform::kRegSz;
    record.Existed = true;
    record.Wide = true;
    record.Root = RootKey::LocalMachine;
    const std::optional<JournalRecord> back = DecodeRecord(EncodeRecord(record));
    ASSERT_TRUE(back);
    EXPECT_EQ(back->Kind, record.Kind);
    EXPECT_EQ(back->Path, record.Path);
    EXPECT_EQ(back->Other, record.Other);
    EXPECT_EQ(back->Data, record.Data);
    EXPECT_EQ(back->Number, record.Number);
    EXPECT_TRUE(back->Existed && back->Wide);
    EXPECT_EQ(back->Root, RootKey::LocalMachine);
    const std::string bytes = EncodeRecord(record);
    for (const std::string& garbage : {std::string(), std::string("x"), bytes.substr(0, bytes.size() - 1), bytes + "x",
                                       std::string(1, '\2') + bytes.substr(1)})
        EXPECT_FALSE(DecodeRecord(garbage)) << ::testing::PrintToString(garbage);
}

}  // namespace
}  // namespace orvik
