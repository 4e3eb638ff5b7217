// What a start makes of the journal a run left behind, and what it tells: the
// notice for the finish page, and why the work does not go on when something
// of that run is left.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "setup/InterruptedRun.h"
#include "support/FakePlatform.h"

namespace orvik {
namespace {

using platform::RootKey;

const char* const kCopy = "C:\\Lib\\N.dcu";

struct World {
    World() {
        fake.Files().AddFile("C:\\Lib\\User.txt", "mine");
        fake.Files().AddFile("C:\\Dist\\New.dcu", "new");
    }
    testing::FakePlatform fake;
};

// A run that copies one file and one over the user's, then is killed (or, with Commit, commits).
void RunAndStop(World& world, bool commit) {
    Transaction tx(world.fake.Platform());
    ASSERT_TRUE(tx.Begin());
    auto& files = tx.Platform().files;
    files.CopyFileAs("C:\\Dist\\New.dcu", kCopy, platform::kAttrNormal, std::nullopt, {});
    files.CopyFileAs("C:\\Dist\\New.dcu", "C:\\Lib\\User.txt", platform::kAttrNormal, std::nullopt, {});
    if (commit) {
        EXPECT_FALSE(tx.Commit().complete) << "the fault keeps the commit from settling";
    }
}  // a killed program

bool Has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

TEST(InterruptedRun, EachKindOfLeftoverIsToldAndKeepsTheWorkFromGoingOnWhenNotWhole) {
    struct Case {
        const char* label;
        std::function<void(World&)> arrange;  // the fault or lock stays during the recovery
        bool found, whole, unreadable, finishing;
        const char* notice;   // part of the notice's first paragraph
        const char* refusal;  // part of NotWholeText; none when whole
    };
    const Case cases[] = {
        {"no journal", [](World&) {}, false, true, false, false, nullptr, nullptr},
        {"killed, all undone", [](World& w) { RunAndStop(w, false); }, true, true, false, false,
         "Setup has undone what it had changed", nullptr},
        {"killed, its copy held open",
         [](World& w) {
             RunAndStop(w, false);
             w.fake.Files().SetLocked(kCopy, true);
         },
         true, false, false, false, "Setup has undone what it could",
         "not undone completely, so the previous version is not whole yet. These could not be undone:\r\nfile "
         "C:\\Lib\\N.dcu"},
        {"stopped in its commit, the user's file cannot be kept",
         [](World& w) {
             w.fake.Faults().FailWhen([](const std::string& op, const std::string& subject) {
                 return op == "MoveFile" && Has(subject, "Orvik Setup");
             });
             RunAndStop(w, true);
         },
         true, false, false, true, "Setup has finished what it could", "These could not be finished:"},
        {"a record unreadable",
         [](World& w) {
             RunAndStop(w, false);
             const auto names = w.fake.Registry().ValueNames(RootKey::CurrentUser, kJournalKey);
             ASSERT_FALSE(names.empty());
             w.fake.Registry().SetValue(RootKey::CurrentUser, kJournalKey, names.back(), platform::kRegBinary, "?");
         },
         true, false, true, false, "could not be read. Setup has undone nothing of that run and keeps its journal",
         "the journal of an interrupted run (HKEY_CURRENT_USER\\Software\\Marrowind\\Orvik\\Install\\Setup journal) "
         "could not be read"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        World world;
        c.arrange(world);
        Transaction next(world.fake.Platform());
        const InterruptedRun run = UndoInterruptedRun(next);
        EXPECT_EQ(run.found, c.found);
        EXPECT_EQ(run.whole, c.whole);
        EXPECT_EQ(run.unreadable, c.unreadable);
        EXPECT_EQ(run.finishing, c.finishing);
        EXPECT_EQ(run.notice.empty(), !c.found);
        if (c.notice) {
            EXPECT_TRUE(!run.notice.empty() && Has(run.notice.front(), c.notice)) << NoticeText(run);
        }
        EXPECT_EQ(run.notDone.empty(), c.whole);
        // What is left stays recorded for the next start; nothing else does.
        EXPECT_EQ(world.fake.Registry().HasKey(RootKey::CurrentUser, kJournalKey), !c.whole);
        if (c.refusal) {
            const std::string refusal = NotWholeText(run, "Orvik is not removed:");
            EXPECT_EQ(refusal.rfind("Orvik is not removed: ", 0), 0u) << refusal;
            EXPECT_TRUE(Has(refusal, c.refusal)) << refusal;
            EXPECT_TRUE(Has(refusal, "start Setup again")) << refusal;
        }
    }
}

}  // namespace
}  // namespace orvik
