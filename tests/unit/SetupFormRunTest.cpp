// The install run's texts: the status bar through the run, the finish page's
// paragraphs exactly, the copy report's outcomes, the recycle-bin note,
// and groups that take no part.
#include <gtest/gtest.h>

#include <functional>

#include "setup/SetupForm.h"
#include "SetupFormWorld.h"
#include "common/Text.h"

namespace orvik {
namespace {

using namespace formtest;

const char* const kUninstallNote =
    "NOTE:\r\nYou can uninstall the components via 'Programs and Features' in the Control Panel";

// The finish text as its paragraphs; every paragraph is followed by one blank line.
std::vector<std::string> Paragraphs(const std::string& finish) {
    std::vector<std::string> paragraphs;
    size_t at = 0;
    while (at < finish.size()) {
        const size_t end = finish.find("\r\n\r\n", at);
        if (end == std::string::npos) {
            paragraphs.push_back("<no blank line after> " + finish.substr(at));
            break;
        }
        paragraphs.push_back(finish.substr(at, end - at));
        at = end + 4;
    }
    return paragraphs;
}

TEST(SetupFormRun, StatusTextsAndEveryParagraphInOrder) {
    SetupFormWorld world;  // "Message" and "Message2" given, "Message1" and "Message3" not
    std::vector<std::string> statuses;
    SetupFormHooks hooks;
    TSetupForm* seen = nullptr;
    hooks.Changed = [&] {
        if (seen && (statuses.empty() || statuses.back() != seen->StatusText)) statuses.push_back(seen->StatusText);
    };
    TSetupForm form(world.fake.Platform(), world.state, hooks);
    form.FormCreate();
    seen = &form;
    form.OKBtnClick();

    EXPECT_EQ(statuses, (std::vector<std::string>{"Removing previous version...", "Copying files...",
                                                  "Registering packages and components...", "Done"}));
    EXPECT_EQ(Paragraphs(form.FinishText),
              (std::vector<std::string>{"Installing Orvik for Delphi XE7", "All files copied successfully",
                                        "Package OrvikD.bpl Installed", "No Help installed", "Thanks", "Second",
                                        kUninstallNote}));
}

// ("No files copied !!" cannot come: every file is logged, and so counted,
// before its copy is tried, so a failed copy has always counted one.)
TEST(SetupFormRun, CopyReportTellsEachOutcome) {
    struct Case {
        const char* expected;
        std::function<void(SetupFormWorld&, TSetupForm&)> arrange;
        TExitCode exitCode;
    };
    const auto failCopyOf = [](const char* name) {
        return [name](SetupFormWorld& world, TSetupForm&) {
            world.fake.Faults().FailWhen([name](const std::string& op, const std::string& subject) {
                return op == "CopyFile" && subject.find(name) != std::string::npos;
            });
        };
    };
    const Case cases[] = {
        {"All files copied successfully", [](SetupFormWorld&, TSetupForm&) {}, TExitCode::Success},
        // Nothing copied, so the PACKAGE line finds no package: that line failed.
        {"No files copied",
         [](SetupFormWorld&, TSetupForm& form) {
             for (TTargetGroup& group : form.Groups) group.Check.Checked = false;
         },
         TExitCode::RegistrationFailed},
        {"Not all files copied !!", failCopyOf("B.dcu"), TExitCode::FilesNotCopied},
    };
    for (const Case& c : cases) {
        SetupFormWorld world;
        TSetupForm& form = world.Form();
        c.arrange(world, form);
        form.OKBtnClick();
        const std::vector<std::string> paragraphs = Paragraphs(form.FinishText);
        ASSERT_GE(paragraphs.size(), 2u) << c.expected;
        EXPECT_EQ(paragraphs[1], c.expected);
        EXPECT_EQ(form.ExitCode, c.exitCode) << c.expected;
    }
}

// A reinstallation sends a source file the user changed since to the recycle
// bin, and the finish page says so in its last paragraph.
TEST(SetupFormRun, RecycledSourcesAreReportedLast) {
    SetupFormWorld world;
    world.Form().OKBtnClick();
    const std::string source = "C:\\Orvik\\Source\\A.pas";
    ASSERT_TRUE(world.fake.Files().Exists(source));
    world.fake.Files().SetDosTime(source, 0x5A2B7400);  // edited: no longer the 00:00:00 mark

    auto again = world.NewRun();
    again->OKBtnClick();
    // It goes to the bin once the run is complete, by its name, from where the
    // run had set it aside (the new version's file is at its place by then).
    ASSERT_EQ(world.fake.Shell().recycledFiles.size(), 1u);
    EXPECT_EQ(ExtractFileName(world.fake.Shell().recycledFiles.front()), "A.pas");
    EXPECT_EQ(world.fake.Files().Content(source), "unit A;");
    const std::vector<std::string> paragraphs = Paragraphs(again->FinishText);
    ASSERT_GE(paragraphs.size(), 2u);
    EXPECT_EQ(paragraphs[paragraphs.size() - 2], kUninstallNote);
    EXPECT_EQ(paragraphs.back(), "Some old files that might have been modified are copied to your recycle bin");
}

// A group whose folder text is empty is skipped completely: no folder, no path
// registration, no installed-path value. One that is unticked likewise.
TEST(SetupFormRun, GroupsThatTakeNoPartLeaveNoTrace) {
    SetupFormWorld world;
    TSetupForm& form = world.Form();
    form.UnitGroup().Edit.Text = "";
    form.SourceGroup().Check.Checked = false;
    form.DocGroup().Edit.Text = "";
    form.OKBtnClick();
    EXPECT_EQ(form.ExitCode, TExitCode::Success);
    auto& reg = world.fake.Registry();
    EXPECT_FALSE(reg.HasValue(RootKey::CurrentUser, kLog, "SearchPath"));
    EXPECT_FALSE(reg.HasValue(RootKey::CurrentUser, kLog, "BrowsePath"));
    EXPECT_EQ(reg.GetString(RootKey::CurrentUser, std::string(kXe7Key) + "\\Library\\Win32", "Search Path"),
              "$(BDSLIB)\\$(Platform)\\release;$(BDS)\\Imports");
    EXPECT_EQ(reg.GetString(RootKey::CurrentUser, std::string(kXe7Key) + "\\Library", "Browsing Path"),
              "$(BDS)\\source\\rtl");
    EXPECT_EQ(world.Choice("InstalledDocPath"), "");
    EXPECT_FALSE(world.fake.Files().Exists("C:\\Orvik\\Source"));
    EXPECT_FALSE(world.fake.Files().Exists("C:\\Orvik\\Doc"));
    EXPECT_TRUE(world.fake.Files().Exists("C:\\Users\\Public\\Documents\\Embarcadero\\Studio\\15.0\\Bpl\\OrvikD.bpl"));
}

}  // namespace
}  // namespace orvik

namespace orvik {
namespace {

using namespace formtest;

TEST(SetupFormRun, TheProgramsAndFeaturesEntryIsThereBeforeTheFirstChange) {
    SetupFormWorld world;
    TSetupForm& form = world.Form();
    ASSERT_FALSE(form.Terminated);
    const std::string entryKey = std::string(kUninstall) + "\\" + form.InstallName;
    // Looked at as the run logs its first folder and makes its first folder and copy.
    std::vector<std::string> missingAt;
    world.fake.Faults().FailWhen([&](const std::string& op, const std::string& subject) {
        const bool change = (op == "RegSetValue" && subject == "Dir1") || op == "CreateFolder" || op == "CopyFile";
        if (change && !world.fake.Registry().HasKey(RootKey::LocalMachine, entryKey))
            missingAt.push_back(op + " " + subject);
        return false;
    });
    form.RunInstall();
    world.fake.Faults().Clear();
    EXPECT_TRUE(missingAt.empty()) << ::testing::PrintToString(missingAt);
    EXPECT_TRUE(world.fake.Registry().HasKey(RootKey::LocalMachine, entryKey));
    EXPECT_EQ(form.Page, TSetupPage::Finish);
}

}  // namespace
}  // namespace orvik
