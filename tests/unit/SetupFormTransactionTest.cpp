// The install run as a whole: it completes, or the machine is as it was, the
// previous version installed and registered. Cancelled, failed or killed, and
// what the next start of Setup does with a run that never ended.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <map>

#include "ComparableExport.h"
#include "common/DosTime.h"
#include "common/Text.h"
#include "NextVersion.h"
#include "SetupFormWorld.h"
#include "steps/Transaction.h"

namespace orvik {
namespace {

using namespace formtest;

const char* const kCancelQuestion = "Cancel the installation? Everything it has changed so far will be undone.";

// Every key and value, file and folder.
std::string World(const SetupFormWorld& world) {
    return testing::ComparableExport(world.fake.Registry().Export(RootKey::CurrentUser, "") +
                                     world.fake.Registry().Export(RootKey::LocalMachine, "")) +
           world.fake.Files().Export();
}

// The previous version installed, and the next one in the distribution.
struct UpgradeWorld : SetupFormWorld {
    UpgradeWorld() {
        Form().OKBtnClick();
        EXPECT_EQ(form->ExitCode, TExitCode::Success);
        installed = World(*this);
        NextVersion(*this);
        previousVersion = World(*this);
    }
    std::string installed;
    std::string previousVersion;  // installed, with the next version's distribution
};

TEST(SetupFormTransaction, CancelAsksAndYesGivesThePreviousVersionBack) {
    struct Case {
        MessageAnswer answer;
        TExitCode exitCode;
        bool previousVersionBack;
    };
    for (const Case c :
         {Case{MessageAnswer::Yes, TExitCode::Cancelled, true}, Case{MessageAnswer::No, TExitCode::Success, false}}) {
        UpgradeWorld world;
        TSetupForm* run = nullptr;
        bool asked = false;
        SetupFormHooks hooks;
        hooks.Changed = [&] {
            if (!run || asked || run->StatusText != "Copying files...") return;
            asked = true;
            EXPECT_TRUE(run->CanCancel());
            world.fake.Ui().messages.clear();
            world.fake.Ui().answers.push_back(c.answer);
            run->CancelBtnClick();
            ASSERT_EQ(world.fake.Ui().messages.size(), 1u);
            EXPECT_EQ(world.fake.Ui().messages[0].text, kCancelQuestion);
            EXPECT_EQ(world.fake.Ui().messages[0].caption, "Confirm");
            EXPECT_EQ(world.fake.Ui().messages[0].buttons, platform::MessageButtons::YesNo);
        };
        world.state = SetupState();
        TSetupForm form(world.fake.Platform(), world.state, hooks);
        form.FormCreate();
        run = &form;
        form.OKBtnClick();
        EXPECT_TRUE(asked);
        EXPECT_EQ(form.ExitCode, c.exitCode);
        EXPECT_FALSE(form.Terminated) << "the finish page says what happened";
        EXPECT_EQ(World(world) == world.previousVersion, c.previousVersionBack);
        if (c.previousVersionBack)
            EXPECT_NE(form.FinishText.find("Nothing has been changed"), std::string::npos) << form.FinishText;
        else
            EXPECT_EQ(world.fake.Files().Content("C:\\Orvik\\C.dcu"), "c");
        EXPECT_FALSE(form.CanCancel()) << "after the run there is nothing to cancel";
    }
}

TEST(SetupFormTransaction, AFailedUpgradeGivesThePreviousVersionBack) {
    struct Case {
        const char* label;
        std::function<void(SetupFormWorld&)> arrange;
        TExitCode exitCode;
        const char* said;  // what the finish page names as the failure
    };
    const Case cases[] = {
        // Another program holds a file of the previous version open: it cannot be set aside.
        {"held file", [](SetupFormWorld& w) { w.fake.Files().SetLocked("C:\\Orvik\\Sub\\B.dcu", true); },
         TExitCode::FilesNotCopied,
         "could not be removed completely: a file of it may be in use.\r\n\r\nNot removed: C:\\Orvik\\Sub\\B.dcu\r\n"},
        {"copy fails",
         [](SetupFormWorld& w) {
             w.fake.Faults().FailWhen([](const std::string& op, const std::string& subject) {
                 return op == "CopyFile" && subject.find("C.dcu") != std::string::npos;
             });
         },
         TExitCode::FilesNotCopied, "C.dcu: Access is denied."},
        {"disk full",
         [](SetupFormWorld& w) {
             w.fake.Faults().SetFailureError(platform::kErrorDiskFull);
             w.fake.Faults().FailWhen([](const std::string& op, const std::string& subject) {
                 return op == "CopyFile" && subject.find("Orvik.pdf") != std::string::npos;
             });
         },
         TExitCode::FilesNotCopied, "Orvik.pdf: There is not enough space on the disk."},
        // The previous version's records that cannot be cleared, or its entry
        // that cannot be taken off the IDE's library path, would stay beside
        // the new version's: its removal is not complete.
        {"previous log not cleared",
         [](SetupFormWorld& w) {
             w.fake.Faults().FailWhen([failed = false](const std::string& op, const std::string& subject) mutable {
                 if (failed || op != "RegDeleteKey" || subject.find("XE7\\Log") == std::string::npos) return false;
                 return failed = true;
             });
         },
         TExitCode::FilesNotCopied, "could not be removed completely"},
        {"previous path entry not taken out",
         [](SetupFormWorld& w) {
             w.fake.Faults().FailWhen([failed = false](const std::string& op, const std::string& subject) mutable {
                 if (failed || op != "RegSetValue" || subject != "Search Path") return false;
                 return failed = true;
             });
         },
         TExitCode::FilesNotCopied,
         "could not be removed completely: a file of it may be in use.\r\n\r\nNot removed: C:\\Orvik on the IDE's "
         "path"},
        // The settings store raises an error at the last of the run's writes.
        {"registry refuses the remembered choices",
         [](SetupFormWorld& w) {
             // Once: the rollback's own write of it goes through.
             w.fake.Faults().FailWhen([failed = false](const std::string& op, const std::string& subject) mutable {
                 if (failed || op != "RegSetValue" || subject != "SetupPalette") return false;
                 return failed = true;
             });
         },
         TExitCode::Failed, "Nothing has been changed"},
        // The commit cannot mark its start in the journal (the first "State" is
        // the one Begin writes): the run is rolled back instead of settled.
        {"commit's mark refused",
         [](SetupFormWorld& w) {
             w.fake.Faults().FailWhen([written = 0](const std::string& op, const std::string& subject) mutable {
                 return op == "RegSetValue" && subject == "State" && ++written == 2;
             });
         },
         TExitCode::Failed, "could not mark the start of its commit"},
    };
    for (const Case& c : cases) {
        UpgradeWorld world;
        auto run = world.NewRun();
        c.arrange(world);
        run->OKBtnClick();
        world.fake.Faults().Clear();
        if (world.fake.Files().IsLocked("C:\\Orvik\\Sub\\B.dcu"))
            world.fake.Files().SetLocked("C:\\Orvik\\Sub\\B.dcu", false);
        EXPECT_EQ(run->ExitCode, c.exitCode) << c.label;
        EXPECT_EQ(run->Page, TSetupPage::Finish) << c.label;
        EXPECT_NE(run->FinishText.find("Nothing has been changed"), std::string::npos) << c.label << run->FinishText;
        EXPECT_NE(run->FinishText.find(c.said), std::string::npos) << c.label << run->FinishText;
        EXPECT_EQ(World(world), world.previousVersion) << c.label;
    }
}

// Each journal record of the previous version's removal refused in turn: the
// change it was for is not made, and the run must not go on without it (the
// old log would stay, and the new entries be added to it). It ends as failed,
// with the previous version back, whatever the removal made of the refusal.
TEST(SetupFormTransaction, AJournalRecordRefusedInTheRemovalEndsTheRunAsFailed) {
    constexpr const char* kRemoving = "Removing previous version...";
    const auto journalWrite = [](const std::string& op, const std::string& subject) {
        return op == "RegSetValue" && subject.rfind("Step", 0) == 0;
    };
    int records = 0;
    {
        UpgradeWorld clean;
        auto run = clean.NewRun();
        clean.fake.Faults().FailWhen([&, form = run.get()](const std::string& op, const std::string& subject) {
            if (journalWrite(op, subject) && form->StatusText == kRemoving) ++records;
            return false;
        });
        run->OKBtnClick();
        ASSERT_EQ(run->ExitCode, TExitCode::Success);
    }
    ASSERT_GT(records, 10) << "the removal records its files, values and keys";
    for (int refused = 1; refused <= records; ++refused) {
        UpgradeWorld world;
        auto run = world.NewRun();
        world.fake.Faults().FailWhen(
            [&, form = run.get(), seen = 0](const std::string& op, const std::string& subject) mutable {
                return journalWrite(op, subject) && form->StatusText == kRemoving && ++seen == refused;
            });
        run->OKBtnClick();
        world.fake.Faults().Clear();
        EXPECT_EQ(run->ExitCode, TExitCode::Failed) << "record " << refused << "\n" << run->FinishText;
        EXPECT_NE(run->FinishText.find("Nothing has been changed"), std::string::npos) << refused << run->FinishText;
        EXPECT_EQ(World(world), world.previousVersion) << "record " << refused;
        EXPECT_FALSE(world.fake.Registry().HasKey(RootKey::CurrentUser, kJournalKey)) << refused;
    }
}

// A folder of the distribution that cannot be listed (access denied, a share
// gone) is not an empty one: copying what was listed would remove the previous
// version's files for nothing. The run ends before it changes anything, and
// says which folder it could not read.
TEST(SetupFormTransaction, AnUnreadableDistributionFolderEndsTheRunBeforeAnythingChanges) {
    struct Case {
        const char* pattern;  // the listing that fails
        long error;
        const char* folder;  // as the finish page names it
    };
    const Case cases[] = {
        {"C:\\Dist\\Units\\*.*", platform::kErrorAccessDenied, "C:\\Dist\\Units"},
        {"C:\\Dist\\Units\\Sub\\*.*", platform::kErrorAccessDenied, "C:\\Dist\\Units\\Sub"},
        {"C:\\Dist\\Source\\*.*", platform::kErrorNotEnoughMemory, "C:\\Dist\\Source"},
        {"C:\\Dist\\Doc\\*.*", platform::kErrorAccessDenied, "C:\\Dist\\Doc"},
    };
    for (const Case& c : cases) {
        UpgradeWorld world;
        auto run = world.NewRun({"/SILENT"});
        std::vector<std::string> log;
        world.state.Trace = [&](const std::string& kind, const std::string& text) {
            if (kind == "finish") log.push_back(text);
        };
        world.fake.Faults().SetFailureError(c.error);
        world.fake.Faults().FailWhen([&](const std::string& op, const std::string& subject) {
            return op == "FindFiles" && subject == c.pattern;
        });
        run->RunInstall();
        world.fake.Faults().Clear();
        EXPECT_EQ(run->ExitCode, TExitCode::FilesNotCopied) << c.pattern;
        EXPECT_EQ(World(world), world.previousVersion) << c.pattern;
        const std::string said = "The folder \"" + std::string(c.folder) + "\" of the distribution could not be read";
        EXPECT_NE(run->FinishText.find(said), std::string::npos) << c.pattern << run->FinishText;
        EXPECT_NE(run->FinishText.find("Nothing has been changed."), std::string::npos) << run->FinishText;
        EXPECT_EQ(run->FinishText.find("copied successfully"), std::string::npos) << run->FinishText;
        EXPECT_TRUE(std::any_of(log.begin(), log.end(), [&](const std::string& p) { return p.find(said) == 0; }))
            << "the run log says it too: " << ::testing::PrintToString(log);
    }
}

// An IDE path entry the registry refuses to read or write is not made: the run
// must not record it and say it is done. It ends, undone, with exit code 4.
TEST(SetupFormTransaction, AnIdePathEntryThatCannotBeMadeEndsTheRunUndone) {
    struct Case {
        const char* operation;  // the first such call with this subject fails
        const char* subject;
        const char* said;
    };
    const Case cases[] = {
        {"RegSetValue", "Search Path", "could not be added to the IDE's library path"},
        {"RegSetValue", "Browsing Path", "could not be added to the IDE's browsing path"},
        {"RegQueryValue", "Browsing Path", "could not be added to the IDE's browsing path"},
        // Its record in the log: the settings store says so.
        {"RegSetValue", "SearchPath", "Failed to set data for 'SearchPath'"},
        {"RegSetValue", "BrowsePath", "Failed to set data for 'BrowsePath'"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.operation) + " " + c.subject);
        SetupFormWorld world;
        const std::string before = World(world);
        auto run = world.NewRun({"/SILENT"});
        world.fake.Faults().FailWhen([&, failed = false](const std::string& op, const std::string& subject) mutable {
            if (failed || op != c.operation || subject != c.subject) return false;
            return failed = true;
        });
        run->RunInstall();
        world.fake.Faults().Clear();
        EXPECT_EQ(run->ExitCode, TExitCode::Failed);
        EXPECT_NE(run->FinishText.find(c.said), std::string::npos) << run->FinishText;
        EXPECT_NE(run->FinishText.find("Nothing has been changed"), std::string::npos) << run->FinishText;
        run.reset();
        world.fake.Registry().DeleteTree(RootKey::CurrentUser, "software\\Marrowind");  // the remembered choices
        EXPECT_EQ(World(world), before);
    }
}

// Killed at a point of the copy: the next start, in any mode, gives the
// previous version back before anything else, and says so.
TEST(SetupFormTransaction, TheNextStartUndoesAKilledUpgradeFirst) {
    struct Case {
        std::vector<std::string> arguments;
        bool removal;
    };
    for (const Case& c : {Case{{}, false}, Case{{"/SILENT"}, false}, Case{{"/REMOVE", "/SILENT"}, true}}) {
        UpgradeWorld world;
        {
            auto run = world.NewRun();
            world.fake.Faults().FailWhen([](const std::string& op, const std::string& subject) {
                if (op == "CopyFile" && subject.find("C.dcu") != std::string::npos) throw testing::SimulatedStop();
                return false;
            });
            EXPECT_THROW(run->OKBtnClick(), testing::SimulatedStop);
            world.fake.Faults().Clear();
        }
        ASSERT_TRUE(world.fake.Registry().HasKey(RootKey::CurrentUser, kJournalKey)) << "the journal stays open";
        EXPECT_NE(World(world), world.previousVersion);
        std::vector<std::string> log;
        world.state = SetupState();
        world.fake.Shell().arguments = c.arguments;
        TSetupForm next(world.fake.Platform(), world.state);
        world.state.Trace = [&](const std::string&, const std::string& text) { log.push_back(text); };
        next.FormCreate();
        EXPECT_NE(next.FinishText.find("Setup has undone what it had changed"), std::string::npos) << next.FinishText;
        EXPECT_FALSE(world.fake.Registry().HasKey(RootKey::CurrentUser, kJournalKey));
        if (c.removal) {
            EXPECT_EQ(next.ExitCode, TExitCode::Success);
            EXPECT_FALSE(world.fake.Files().Exists("C:\\Orvik\\A.dcu")) << "then the old version is removed";
        } else {
            EXPECT_EQ(World(world), world.previousVersion);
        }
    }
}

// A file of the user's at a target path is kept aside, and the removal puts
// it back: install and remove give the machine back byte for byte.
TEST(SetupFormTransaction, AUsersFileAtATargetPathIsKeptAndPutBack) {
    SetupFormWorld world;
    world.fake.Files().AddFile("C:\\Orvik\\A.dcu", "the user's own", platform::kAttrReadOnly);
    const std::string before = World(world);
    world.Form().OKBtnClick();
    EXPECT_EQ(world.form->ExitCode, TExitCode::Success);
    EXPECT_EQ(world.fake.Files().Content("C:\\Orvik\\A.dcu"), "a");
    EXPECT_EQ(world.fake.Files().Content("C:\\Orvik\\Files replaced by Setup\\A.dcu"), "the user's own");
    world.form.reset();
    EXPECT_EQ(world.NewRun({"/REMOVE", "/SILENT"})->ExitCode, TExitCode::Success);
    EXPECT_EQ(world.fake.Files().Content("C:\\Orvik\\A.dcu"), "the user's own");
    // The program's remembered choices stay; all else is as before.
    world.fake.Registry().DeleteTree(RootKey::CurrentUser, "software\\Marrowind");
    EXPECT_EQ(World(world), before);
}

// A file of the user's at a target path that cannot be set aside (another
// program holds it open, or the rename is refused): the run fails there, and
// neither its rollback nor the next start takes that file for the run's copy,
// whose log entry names its place; not even when it has the copy's size and
// time (the copy is "b", of the seeded date at 00:00:00), which the run's own
// process does not need to compare: it knows the places it took.
TEST(SetupFormTransaction, AUsersFileThatCannotBeSetAsideOutlivesTheRollback) {
    const std::string mine = "C:\\Orvik\\Sub\\B.dcu";
    struct Case {
        const char* label;
        std::function<void(SetupFormWorld&)> arrange;
    };
    const Case cases[] = {
        {"held open", [&](SetupFormWorld& w) { w.fake.Files().SetLocked(mine, true); }},
        {"rename refused",
         [&](SetupFormWorld& w) {
             w.fake.Faults().FailWhen([&](const std::string& op, const std::string& subject) {
                 return op == "MoveFile" && SameTextAscii(subject, mine);
             });
         }},
    };
    for (const Case& c : cases) {
        for (const std::string content : {"the user's own", "x"}) {
            SetupFormWorld world;
            world.fake.Files().AddFile(mine, content, platform::kAttrArchive, DosClearTimeOfDay(0x5A2B7400));
            const std::string before = World(world);
            c.arrange(world);
            world.Form().OKBtnClick();
            world.fake.Faults().Clear();
            EXPECT_EQ(world.form->ExitCode, TExitCode::FilesNotCopied) << c.label << ", " << content;
            if (world.fake.Files().IsLocked(mine)) world.fake.Files().SetLocked(mine, false);
            EXPECT_EQ(world.fake.Files().Content(mine), content) << c.label;
            // The copy failure names the file; nothing is named as not undone.
            EXPECT_NE(world.form->FinishText.find("Nothing has been changed: everything the installation had done is "
                                                  "undone."),
                      std::string::npos)
                << c.label << ", " << content << "\n"
                << world.form->FinishText;
            EXPECT_FALSE(world.fake.Registry().HasKey(RootKey::CurrentUser, kJournalKey))
                << c.label << ", " << content << ": the rollback is complete";
            world.form.reset();
            world.NewRun();  // the next start
            EXPECT_EQ(World(world), before) << c.label << ", " << content;
        }
    }
}

// A removal that could not finish keeps its records; the next installation
// numbers its own after them, and its removal takes both.
TEST(SetupFormTransaction, AReinstallationAfterAnIncompleteRemovalKeepsTheKeptRecords) {
    SetupFormWorld world;
    world.Form().OKBtnClick();
    world.form.reset();
    const std::string held = "C:\\Orvik\\A.dcu";
    world.fake.Files().SetLocked(held, true);
    EXPECT_EQ(world.NewRun({"/REMOVE", "/SILENT"})->ExitCode, TExitCode::Failed);
    // Every numbered entry the removal kept (File1, Dir2, ...), with its text.
    std::map<std::string, std::string> kept;
    for (const std::string& name : world.fake.Registry().ValueNames(RootKey::CurrentUser, kLog))
        if (!name.empty() && std::isdigit(static_cast<unsigned char>(name.back())) != 0)
            kept[name] = world.fake.Registry().GetString(RootKey::CurrentUser, kLog, name);
    ASSERT_EQ(kept, (std::map<std::string, std::string>{{"Dir1", "C:\\Orvik"}, {"File3", held}}))
        << "the held file and its folder stay recorded";
    world.fake.Files().SetLocked(held, false);
    auto again = world.NewRun();
    again->OKBtnClick();
    EXPECT_EQ(again->ExitCode, TExitCode::Success);
    for (const auto& [name, text] : kept)
        EXPECT_EQ(world.fake.Registry().GetString(RootKey::CurrentUser, kLog, name), text) << name << " overwritten";
    // The reinstallation's own entries are there besides them.
    EXPECT_GT(world.fake.Registry().ValueNames(RootKey::CurrentUser, kLog).size(), kept.size());
    again.reset();
    EXPECT_EQ(world.NewRun({"/REMOVE", "/SILENT"})->ExitCode, TExitCode::Success);
    EXPECT_FALSE(world.fake.Files().Exists(held));
    EXPECT_FALSE(world.fake.Files().Exists("C:\\Orvik"));
}

}  // namespace
}  // namespace orvik
