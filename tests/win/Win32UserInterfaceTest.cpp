// Message boxes and the folder dialog, answered from a second thread the way a
// person would click them (needs a display: the tests run under Xvfb).
#include <gtest/gtest.h>

#include "common/Text.h"
#include "platform/win32/Win32Platform.h"
#include "win/DialogDriver.h"
#include "win/Sandbox.h"

namespace orvik::wintest {
namespace {

using platform::MessageAnswer;
using platform::MessageButtons;
using platform::MessageIcon;
namespace pw = platform::win32;

// The tree control tells the folder dialog from a message box, which has none; the steps below use
// this to pass over other windows.
bool IsFolderDialog(HWND dialog) { return FindChild(dialog, "SysTreeView32") != nullptr; }

// The text of the folder tree's selected item (same process: plain messages do).
std::string SelectedItemText(HWND dialog) {
    // If the tree is missing the handle is null, the message returns 0, and the result is an empty
    // string, just as when nothing is selected.
    HWND tree = FindChild(dialog, "SysTreeView32");
    const auto item = reinterpret_cast<HTREEITEM>(::SendMessageA(tree, TVM_GETNEXTITEM, TVGN_CARET, 0));
    if (item == nullptr) return {};
    char text[MAX_PATH] = {};
    TVITEMA query{};
    // The mask tells the control which fields to fill; the text goes into the buffer above, cut to
    // MAX_PATH characters including the zero.
    query.mask = TVIF_TEXT;
    query.hItem = item;
    query.pszText = text;
    query.cchTextMax = MAX_PATH;
    return ::SendMessageA(tree, TVM_GETITEMA, 0, reinterpret_cast<LPARAM>(&query)) ? std::string(text) : std::string();
}

// Wine's folder dialog returns the selection on OK whatever the edit box says
// and never reports a typed folder, so typing is driven on Windows only; the
// handling of a typed folder is tested directly below.
bool DialogTakesTypedFolders() { return !RunningUnderWine(); }

TEST(Win32Messages, EveryButtonSetAnswersWithTheButtonPressed) {
    struct Case {
        MessageButtons buttons;
        MessageIcon icon;
        int press;
        MessageAnswer expected;
    };
    const Case cases[] = {
        {MessageButtons::Ok, MessageIcon::Information, IDOK, MessageAnswer::Ok},
        {MessageButtons::OkCancel, MessageIcon::Warning, IDCANCEL, MessageAnswer::Cancel},
        {MessageButtons::OkCancel, MessageIcon::None, IDOK, MessageAnswer::Ok},
        {MessageButtons::YesNo, MessageIcon::Question, IDYES, MessageAnswer::Yes},
        {MessageButtons::YesNo, MessageIcon::Question, IDNO, MessageAnswer::No},
        {MessageButtons::YesNoCancel, MessageIcon::Error, IDCANCEL, MessageAnswer::Cancel},
        {MessageButtons::YesNoCancel, MessageIcon::Error, IDNO, MessageAnswer::No},
    };
    pw::Win32Platform platform;
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(n);
        // A new number per box keeps a driver from answering the box of another round.
        const std::string caption = "Orvik question " + std::to_string(n++);
        std::string seenText;
        bool hadAllButtons = false;
        // Must exist before ShowMessage, which does not return until its box is answered. The step
        // writes to the locals above by reference; they are declared earlier and so outlive the
        // driver.
        DialogDriver driver({[&](HWND box) {
            if (WindowText(box) != caption) return false;
            // The text is read before the press, because the box closes with it.
            seenText = WindowText(::GetDlgItem(box, 0xFFFF));  // the message text's control
            hadAllButtons = ::GetDlgItem(box, c.press) != nullptr;
            PressButton(box, c.press);
            return true;
        }});
        const MessageAnswer answer = platform.Get().ui.ShowMessage("Remove the library?", caption, c.icon, c.buttons);
        // A count of 1 means the step ran to its end, so the values it recorded can be compared;
        // otherwise they would still hold their initial values.
        ASSERT_EQ(driver.Done(), 1) << "the box was not seen";
        EXPECT_EQ(answer, c.expected);
        EXPECT_EQ(seenText, "Remove the library?");
        EXPECT_TRUE(hadAllButtons);
    }
}

class Win32FolderDialog : public ::testing::Test {
protected:
    // Runs after the members are built, so the scratch folder is already there and one level is
    // enough to create.
    void SetUp() override { ASSERT_TRUE(::CreateDirectoryA(start_.c_str(), nullptr)); }

    // The driver starts first because BrowseForFolder blocks until the dialog closes. The step
    // count is checked as well as the result, since a dialog closed too early could still return a
    // plausible one. EXPECT is required here: a failing ASSERT returns no value and would not
    // compile in this function.
    std::optional<std::string> Browse(std::vector<DialogStep> steps, int expectedSteps) {
        DialogDriver driver(std::move(steps));
        std::optional<std::string> result = platform_.Get().ui.BrowseForFolder(start_);
        EXPECT_EQ(driver.Done(), expectedSteps);
        return result;
    }

    // Types a folder into the dialog's edit box and presses OK.
    static DialogStep TypeAndConfirm(const std::string& folder) {
        // Copies the folder's name, because the step runs after this function has returned and the
        // caller's string may be gone by then.
        return [folder](HWND dialog) {
            if (!IsFolderDialog(dialog)) return false;
            HWND edit = FindChild(dialog, "Edit");
            if (edit == nullptr) return false;
            ::SetWindowTextA(edit, folder.c_str());
            PressButton(dialog, IDOK);
            return true;
        };
    }
    static DialogStep Press(int id) {
        return [id](HWND dialog) {
            if (!IsFolderDialog(dialog)) return false;
            PressButton(dialog, id);
            return true;
        };
    }
    // The question before a typed folder is created.
    static DialogStep AnswerCreate(int id, std::string* text) {
        // The string is written through a pointer while the dialog is open, so the caller must
        // keep it alive until Browse returns. The title "Confirm" tells this box from the folder
        // dialog beneath it.
        return [id, text](HWND box) {
            if (WindowText(box) != "Confirm") return false;
            *text = WindowText(::GetDlgItem(box, 0xFFFF));
            PressButton(box, id);
            return true;
        };
    }

    // Outside the user's profile: Wine's dialog reaches folders below the profile
    // through the desktop's profile item and now and then stops there.
    ScratchFolder scratch_{"OrvikBrowse", "C:\\"};
    // Built from scratch_, so it must stay declared after it: members are initialised in order of
    // declaration.
    std::string start_ = scratch_.Path() + "\\Start Here";
    pw::Win32Platform platform_;
};

// The dialog shows the start folder selected; OK returns it.
TEST_F(Win32FolderDialog, StartsAtTheGivenFolder) {
    std::string selected;
    const auto chosen = Browse({[&selected](HWND dialog) {
                                   if (!IsFolderDialog(dialog)) return false;
                                   selected = SelectedItemText(dialog);
                                   // The tree may not have reached the start folder when the
                                   // dialog is first seen. Returning false leaves the dialog
                                   // unanswered for now, and the last selection seen is kept for
                                   // the failure message.
                                   if (selected != "Start Here") return false;
                                   PressButton(dialog, IDOK);
                                   return true;
                               }},
                               1);
    ASSERT_TRUE(chosen.has_value()) << "selected: " << selected;
    EXPECT_TRUE(SameTextAscii(*chosen, start_)) << *chosen;
}

TEST_F(Win32FolderDialog, CancelChoosesNothing) { EXPECT_FALSE(Browse({Press(IDCANCEL)}, 1).has_value()); }

TEST_F(Win32FolderDialog, TypedMissingFolderIsCreatedAfterAsking) {
    if (!DialogTakesTypedFolders()) GTEST_SKIP() << "Wine's folder dialog ignores typed folders";
    // Neither "New" nor "Deeper" exists, so accepting the path has to create two levels.
    const std::string typed = scratch_.Path() + "\\New\\Deeper";
    std::string question;
    const auto chosen = Browse({TypeAndConfirm(typed), AnswerCreate(IDYES, &question)}, 2);
    ASSERT_TRUE(chosen.has_value());
    EXPECT_EQ(*chosen, typed);
    EXPECT_EQ(question, "The specified directory does not exist. Create it?");
    // INVALID_FILE_ATTRIBUTES has all bits set, so the directory bit alone would also seem present
    // for a missing path; both conditions are needed.
    const DWORD attributes = ::GetFileAttributesA(typed.c_str());
    EXPECT_TRUE(attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY));
}

TEST_F(Win32FolderDialog, DecliningToCreateKeepsTheDialogOpen) {
    if (!DialogTakesTypedFolders()) GTEST_SKIP() << "Wine's folder dialog ignores typed folders";
    const std::string typed = scratch_.Path() + "\\Declined";
    std::string question;
    // Cancel is the third step and needs a folder dialog to press it in, so a count of 3 shows
    // that the dialog survived the refusal. Had it closed on No, the count would stop at 2.
    const auto chosen = Browse({TypeAndConfirm(typed), AnswerCreate(IDNO, &question), Press(IDCANCEL)}, 3);
    EXPECT_FALSE(chosen.has_value());
    EXPECT_FALSE(question.empty());
    EXPECT_EQ(::GetFileAttributesA(typed.c_str()), INVALID_FILE_ATTRIBUTES);
}

// What the dialog does with a typed folder it does not list.
TEST(Win32TypedFolder, CompletesAsksAndCreates) {
    ScratchFolder scratch("OrvikTyped");
    // The file serves the last row, where a folder is asked for below it and cannot be created.
    WriteBytes(scratch.Path() + "\\file.txt", "x");
    struct Case {
        const char* label;
        std::string typed;
        std::string current;
        bool answerYes;
        pw::TypedFolder::Outcome outcome;
        std::string folder;  // expected, relative to the scratch folder ("" when none)
        bool asked;
    };
    const std::string root = scratch.Path();
    // The order of the rows matters, as they share one folder on disk: the second creates "New",
    // which the fourth then uses as its selection, so "Child" becomes "\New\Child". The first row
    // also shows that a trailing backslash is dropped from the result and that an existing folder
    // raises no question.
    const Case cases[] = {
        {"existing folder, no question", root + "\\", "", false, pw::TypedFolder::Accept, "", false},
        {"missing, confirmed", root + "\\New\\Deeper", "", true, pw::TypedFolder::Accept, "\\New\\Deeper", true},
        {"missing, declined", root + "\\Declined", "", false, pw::TypedFolder::KeepOpen, "\\Declined", true},
        {"relative to the selection", "Child", root + "\\New", true, pw::TypedFolder::Accept, "\\New\\Child", true},
        {"relative without a selection", "Child", "", true, pw::TypedFolder::KeepOpen, "", false},
        {"empty", "", root, true, pw::TypedFolder::KeepOpen, "", false},
        {"below a file", root + "\\file.txt\\Sub", "", true, pw::TypedFolder::CreateFailed, "\\file.txt\\Sub", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        bool asked = false;
        // Stands in for the message box: it records that the question was put and gives the row's
        // answer, so no window is needed.
        const pw::TypedFolder result = pw::AcceptTypedFolder(c.typed, c.current, [&] {
            asked = true;
            return c.answerYes;
        });
        EXPECT_EQ(result.outcome, c.outcome);
        EXPECT_EQ(asked, c.asked);
        // An empty expected folder has two meanings. With Accept it is the scratch folder itself
        // and is compared; otherwise the row expects none and the comparison is skipped.
        if (!c.folder.empty() || result.outcome == pw::TypedFolder::Accept) {
            EXPECT_EQ(result.folder, root + c.folder);
        }
        const DWORD attributes = ::GetFileAttributesA(result.folder.c_str());
        const bool exists = attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
        if (!result.folder.empty()) {
            // The disk has to agree with the outcome: the folder is there after Accept, and is
            // missing after a refusal or a failed creation.
            EXPECT_EQ(exists, result.outcome == pw::TypedFolder::Accept) << result.folder;
        }
    }
}

}  // namespace
}  // namespace orvik::wintest
