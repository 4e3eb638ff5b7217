// Progress during the install run: the bar and the counts while files are
// copied and while the previous installation is removed, their pace (by the
// platform's clock), the window kept alive between files, the run's log, and
// a click that gets in meanwhile.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "setup/SetupForm.h"
#include "SetupFormWorld.h"

namespace orvik {
namespace {

using namespace formtest;

// What the window would show each time the form lets it answer its messages.
struct Seen {
    std::string statusLine;
    bool barVisible;
    int barPosition;
};

struct ProgressWorld {
    explicit ProgressWorld(std::uint64_t fileMillis) {
        world.fake.Clock().fileMillis = fileMillis;
        hooks.KeepAlive = [this] {
            ++keptAlive;
            seen.push_back({form->StatusLine(), form->ProgressBar.Visible, form->ProgressBar.Position});
            if (onKeepAlive) onKeepAlive();
        };
        world.state.Trace = [this](const std::string& kind, const std::string& text) {
            traces.push_back(kind + ": " + text);
        };
        form = std::make_unique<TSetupForm>(world.fake.Platform(), world.state, hooks);
        form->FormCreate();
    }
    std::vector<std::string> Traces(const std::string& kind) const {
        std::vector<std::string> found;
        for (const std::string& line : traces)
            if (line.rfind(kind + ": ", 0) == 0) found.push_back(line.substr(kind.size() + 2));
        return found;
    }
    bool SawLine(const std::string& line) const {
        for (const Seen& s : seen)
            if (s.statusLine == line) return true;
        return false;
    }

    SetupFormWorld world;
    SetupFormHooks hooks;
    std::unique_ptr<TSetupForm> form;
    int keptAlive = 0;
    std::vector<Seen> seen;
    std::vector<std::string> traces;
    std::function<void()> onKeepAlive;
};

// The distribution copies 6 files: 2 packages, 2 units, 1 source, 1 document.
TEST(SetupFormProgress, SlowCopyShowsTheBarAndTheCountsOfEveryGroup) {
    ProgressWorld run(150);  // each file takes longer than the window's pace
    run.form->OKBtnClick();

    for (const char* line : {"Copying files... 0 of 6", "Copying files... 1 of 6 (Packages)",
                             "Copying files... 2 of 6 (Packages)", "Copying files... 3 of 6 (Unit & Libraries)",
                             "Copying files... 5 of 6 (Source files)", "Copying files... 6 of 6 (Documentation)"})
        EXPECT_TRUE(run.SawLine(line)) << line;
    // The bar grows with the bytes and ends full; it is shown only while files are handled.
    int last = -1;
    for (const Seen& s : run.seen) {
        if (s.statusLine.rfind("Copying files...", 0) != 0) continue;
        if (!s.barVisible) continue;
        EXPECT_GE(s.barPosition, last) << s.statusLine;
        last = s.barPosition;
    }
    EXPECT_EQ(last, TProgressBar::kMax);
    EXPECT_FALSE(run.form->ProgressBar.Visible);
    EXPECT_EQ(run.form->StatusLine(), "Done");
    EXPECT_EQ(run.form->ExitCode, TExitCode::Success);
}

TEST(SetupFormProgress, TheWindowIsKeptAliveAtThePaceOfTheClockOnly) {
    struct Case {
        std::uint64_t fileMillis;
        int atLeast;
        int atMost;
    };
    // The edges of the work: the removal's start, its count of logged files and
    // its end, the copy's start and end; then every one of the 6 files of a slow
    // disk, none when the clock stands still.
    const std::vector<Case> cases = {{150, 5 + 6, 5 + 6}, {0, 5, 5}, {50, 5 + 3, 5 + 3}};
    for (const Case& c : cases) {
        ProgressWorld run(c.fileMillis);
        run.form->OKBtnClick();
        EXPECT_GE(run.keptAlive, c.atLeast) << c.fileMillis;
        EXPECT_LE(run.keptAlive, c.atMost) << c.fileMillis;
    }
}

TEST(SetupFormProgress, TheRunsTextsAndOrderStayAsTheyWere) {
    ProgressWorld slow(1000);
    slow.form->OKBtnClick();
    ProgressWorld fast(0);
    fast.form->OKBtnClick();
    EXPECT_EQ(slow.Traces("status"), fast.Traces("status"));
    EXPECT_EQ(slow.Traces("finish"), fast.Traces("finish"));
    EXPECT_EQ(slow.form->FinishText, fast.form->FinishText);
    EXPECT_EQ(slow.form->ExitCode, fast.form->ExitCode);
    EXPECT_EQ(slow.world.fake.Files().Export(), fast.world.fake.Files().Export());
}

TEST(SetupFormProgress, TheLogGetsALineEveryFewSecondsNeverOnePerFile) {
    struct Case {
        std::uint64_t fileMillis;
        std::vector<std::string> lines;
    };
    const std::vector<Case> cases = {
        {0, {}},  // a quick run writes no progress at all
        {1000, {"Copying files... 3 of 6 (Unit & Libraries)", "Copying files... 6 of 6 (Documentation)"}},
    };
    for (const Case& c : cases) {
        ProgressWorld run(c.fileMillis);
        run.form->OKBtnClick();
        EXPECT_EQ(run.Traces("progress"), c.lines) << c.fileMillis;
    }
}

// One file of a megabyte on a slow disk takes 16 parts of 50 ms: the window is
// kept alive through it and the bar moves while the count stays at that file.
TEST(SetupFormProgress, ALargeFileKeepsTheWindowAliveAndMovesTheBarWhileItIsCopied) {
    ProgressWorld run(50);
    run.world.fake.Files().AddFile("C:\\Dist\\Doc\\Large.chm", std::string(1024 * 1024, 'h'));
    run.form->OKBtnClick();
    ASSERT_EQ(run.form->ExitCode, TExitCode::Success);

    std::vector<int> positions;  // the bar while the count stood before the large file
    for (const Seen& s : run.seen)
        if (s.statusLine == "Copying files... 5 of 7 (Documentation)" && s.barVisible)
            positions.push_back(s.barPosition);
    ASSERT_GE(positions.size(), 6u);
    EXPECT_TRUE(std::is_sorted(positions.begin(), positions.end()));
    EXPECT_GT(positions.back(), positions.front() + TProgressBar::kMax / 2);
}

TEST(SetupFormProgress, RemovingThePreviousInstallationCountsItsFiles) {
    ProgressWorld run(0);
    run.form->OKBtnClick();
    ASSERT_EQ(run.form->ExitCode, TExitCode::Success);

    // A second program start in the same world removes what the first installed:
    // on a slow disk, where each file the removal sets aside (a rename) takes 150 ms.
    testing::FakeClock& clock = run.world.fake.Clock();
    run.world.fake.Faults().FailWhen([&clock](const std::string& operation, const std::string&) {
        if (operation == "MoveFile") clock.now += 150;
        return false;
    });
    run.seen.clear();
    run.form.reset();
    run.world.state = SetupState();
    run.form = std::make_unique<TSetupForm>(run.world.fake.Platform(), run.world.state, run.hooks);
    run.form->FormCreate();
    run.form->OKBtnClick();
    for (const char* line : {"Removing previous version... 0 of 6", "Removing previous version... 3 of 6",
                             "Removing previous version... 6 of 6", "Copying files... 6 of 6 (Documentation)"})
        EXPECT_TRUE(run.SawLine(line)) << line;
    EXPECT_EQ(run.form->ExitCode, TExitCode::Success);
}

TEST(SetupFormProgress, AClickThatGetsInDuringTheRunStartsNoSecondRun) {
    ProgressWorld run(150);
    int clicks = 0;
    run.onKeepAlive = [&] {
        ++clicks;
        run.form->OKBtnClick();  // what a pumped click on "Install" would do
    };
    run.form->OKBtnClick();
    EXPECT_GT(clicks, 0);
    EXPECT_EQ(run.form->FinishText.find("Installing "), run.form->FinishText.rfind("Installing "));
    ProgressWorld single(150);
    single.form->OKBtnClick();
    EXPECT_EQ(run.Traces("status"), single.Traces("status"));
    EXPECT_EQ(run.form->FinishText, single.form->FinishText);
    // The run is over: the page it ends on takes no second run either, and nothing stays locked.
    EXPECT_EQ(run.form->Page, TSetupPage::Finish);
}

}  // namespace
}  // namespace orvik
