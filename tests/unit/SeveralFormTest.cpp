// The setup window's logic for a distribution for several IDEs: the list of
// IDEs before anything changes, each installed IDE's own groups and
// remembered choices, and "Install" into every ticked IDE in turn with one
// finish page, against a machine with 11 and 12 (13 is not installed).
#include <gtest/gtest.h>

#include <algorithm>

#include "SeveralIdesWorld.h"
#include "setup/SeveralForm.h"

namespace orvik {
namespace {

using namespace severaltest;

// The state is declared before the form because members are built in declaration order and the
// form is constructed from the state. Swapping the two would hand the form a state that does not
// exist yet.
struct FormRun {
    explicit FormRun(SeveralIdesWorld& world, SetupFormHooks hooks = {})
        : state(world.NewState()),
          form(world.fake.Platform(), state,
               FindProgramDistribution(world.fake.Platform().files, world.fake.Shell().programPath), std::move(hooks)) {
        // FormCreate runs inside the constructor, so a test gets a form that has already finished
        // its start-up. Files, registry values and arguments meant to influence that start-up must
        // be in the world before a FormRun is made.
        form.FormCreate();
    }
    SetupState state;
    TSeveralForm form;
};

TEST(SeveralForm, ListsEveryIdeOfTheDistributionBeforeAnythingChanges) {
    SeveralIdesWorld world;
    world.fake.Files().AddFile("C:\\Dist\\license.rtf", "{\\rtf1 licence}");
    std::vector<std::string> licences;
    SetupFormHooks hooks;
    hooks.ShowLicenseDialog = [&](const std::string& path, const std::string&) {
        licences.push_back(path);
        return true;
    };
    // The snapshot has to be taken before FormRun, whose constructor already runs FormCreate.
    // Taken afterwards, it would contain whatever the start-up had changed and the comparison
    // below would prove nothing.
    const std::string before = world.Machine();
    FormRun run(world, hooks);
    TSeveralForm& form = run.form;
    EXPECT_EQ(world.Machine(), before);
    EXPECT_FALSE(form.Terminated);
    EXPECT_EQ(licences, (std::vector<std::string>{"C:\\Dist\\license.rtf"}));  // once, for all of them
    // A fatal check, because the lines below index the list up to 2. The IDE that is not installed
    // still gets an entry, so three are expected with two installed.
    ASSERT_EQ(form.Ides.size(), 3u);
    EXPECT_EQ(form.Ides[0].Caption, "Delphi 11 Alexandria: installed, Orvik not installed there");
    EXPECT_EQ(form.Ides[2].Caption, "Delphi 13 Florence: not installed on this computer");
    EXPECT_TRUE(form.Ides[0].Checked && form.Ides[0].Enabled);
    EXPECT_TRUE(form.Ides[1].Checked && form.Ides[1].Enabled);
    EXPECT_FALSE(form.Ides[2].Checked || form.Ides[2].Enabled);
    form.CheckIde(2, true);  // cannot be ticked
    EXPECT_FALSE(form.Ides[2].Checked);
    form.SelectIde(2);  // has nothing to show
    // The selection stays on the first IDE, 11, which the form chose when it opened: a refused
    // SelectIde leaves the old index in place.
    EXPECT_EQ(form.Selected, 0);
    EXPECT_EQ(form.Caption, "Orvik 4.0 - Setup");
}

TEST(SeveralForm, EachIdeShowsItsOwnProposalsAndRememberedChoices) {
    SeveralIdesWorld world;
    // 12 remembers a folder of its own from an earlier run.
    world.fake.Registry().SetString(RootKey::CurrentUser, "Software\\Marrowind\\Orvik\\Install\\DelphiDelphi 12 Athens",
                                    "SetupUnitPath", "D:\\Units12");
    FormRun run(world);
    TSeveralForm& form = run.form;
    // Shown() is a pointer and is dereferenced from here on, so the test stops if there is no IDE
    // to show.
    ASSERT_NE(form.Shown(), nullptr);
    EXPECT_EQ(form.Shown()->UnitGroup().Edit.Text, "$(BDSCOMMONDIR)\\Orvik");
    EXPECT_EQ(form.Shown()->DemoGroup().Edit.Text, "$(BDSPROJECTSDIR)\\Orvik Demos for Delphi 11 Alexandria");
    form.SelectIde(1);
    EXPECT_EQ(form.Selected, 1);
    // Only the unit folder was stored for 12, so it replaces the proposal, while the demo folder
    // below still comes from the default with 12's own name in it.
    EXPECT_EQ(form.Shown()->UnitGroup().Edit.Text, "D:\\Units12");
    EXPECT_EQ(form.Shown()->DemoGroup().Edit.Text, "$(BDSPROJECTSDIR)\\Orvik Demos for Delphi 12 Athens");
}

TEST(SeveralForm, InstallGoesIntoEveryTickedIdeInTurnWithOneFinishPage) {
    SeveralIdesWorld world;
    {
        // The inner block destroys the first form and its state before the second start below,
        // which therefore can learn of the installations only from the machine.
        FormRun run(world);
        TSeveralForm& form = run.form;
        // The edit has to follow the selection, since Shown() gives the groups of the selected
        // IDE. Without this line the new folder would go to 11, which is selected when the form
        // opens.
        form.SelectIde(1);
        form.Shown()->UnitGroup().Edit.Text = "C:\\Mine12";  // changed for 12 only
        form.OKBtnClick();
        EXPECT_EQ(form.Page, TSetupPage::Finish);
        EXPECT_EQ(form.ExitCode, TExitCode::Success);
        const size_t first = form.FinishText.find("Installing Orvik for Delphi 11 Alexandria");
        const size_t second = form.FinishText.find("Installing Orvik for Delphi 12 Athens");
        ASSERT_NE(first, std::string::npos) << form.FinishText;
        ASSERT_NE(second, std::string::npos) << form.FinishText;
        // The positions in the one finish text show the order of the work: 11's part has to begin
        // before 12's.
        EXPECT_LT(first, second);
        EXPECT_EQ(form.FinishText.find("Florence"), std::string::npos);
    }
    const auto& files = world.fake.Files();
    // The two IDEs ship units with different content, so "dcu 280" here and "dcu 290" in C:\Mine12
    // show that each got its own build and that neither overwrote the other.
    EXPECT_EQ(files.Content(CommonOf(kIdes[0]) + "\\Orvik\\Orvik.Grid.dcu").value_or(""), "dcu 280");
    EXPECT_EQ(files.Content("C:\\Mine12\\Orvik.Grid.dcu").value_or(""), "dcu 290");
    // The folder typed in replaces the proposal for 12 and is not an additional target, so the
    // default folder must have stayed without the unit.
    EXPECT_FALSE(files.Exists(CommonOf(kIdes[1]) + "\\Orvik\\Orvik.Grid.dcu"));
    for (size_t i = 0; i < 2; ++i) EXPECT_TRUE(world.fake.Registry().HasKey(RootKey::LocalMachine, EntryKey(kIdes[i])));

    // The next start sees both installations.
    FormRun again(world);
    EXPECT_EQ(again.form.Ides[1].Caption, "Delphi 12 Athens: installed, Orvik 4.0 installed there");
}

TEST(SeveralForm, AnUntickedIdeIsLeftAndAFailureInOneLetsTheOthersGoOn) {
    SeveralIdesWorld world;
    // One free byte on D: is too little for the unit files. Only 11 is pointed at that drive
    // below, so 12 keeps its proposed folder and can succeed in the same run.
    world.fake.Files().SetFreeBytes("D:", 1);
    world.fake.Files().AddFolder("D:\\Other");  // the drive is there, nearly full
    {
        FormRun run(world);
        TSeveralForm& form = run.form;
        form.Shown()->UnitGroup().Edit.Text = "D:\\Units11";  // no room there
        form.OKBtnClick();
        // The run's code is that of the IDE that failed, although 12 succeeded after it. The
        // separate outcomes stay readable in Results().
        EXPECT_EQ(form.ExitCode, TExitCode::NotEnoughSpace);
        EXPECT_EQ(form.Page, TSetupPage::Finish);
        EXPECT_NE(form.FinishText.find("Nothing has been installed into Delphi 11 Alexandria: not enough free space."),
                  std::string::npos)
            << form.FinishText;
        EXPECT_NE(form.FinishText.find("Installing Orvik for Delphi 12 Athens\r\n\r\nAll files copied successfully"),
                  std::string::npos)
            << form.FinishText;
        // The failed IDE keeps its place in the results, so index 1 is 12. The check is fatal
        // because that index is read next.
        ASSERT_EQ(form.Results().size(), 2u);
        EXPECT_EQ(form.Results()[1].Code, TExitCode::Success);
    }
    EXPECT_FALSE(world.fake.Registry().HasKey(RootKey::LocalMachine, EntryKey(kIdes[0])));
    EXPECT_TRUE(world.fake.Registry().HasKey(RootKey::LocalMachine, EntryKey(kIdes[1])));

    // D: still has its single free byte, so the success expected here also requires that the
    // folder typed in the failed run does not come back as 11's choice.
    FormRun only11(world);
    // 12 is installed already from the run above. Unticked, it must not appear in the finish text
    // at all, not even as skipped.
    only11.form.CheckIde(1, false);
    only11.form.OKBtnClick();
    EXPECT_EQ(only11.form.ExitCode, TExitCode::Success);
    EXPECT_EQ(only11.form.FinishText.find("Delphi 12 Athens"), std::string::npos) << only11.form.FinishText;
    EXPECT_TRUE(world.fake.Registry().HasKey(RootKey::LocalMachine, EntryKey(kIdes[0])));
}

// The add-on of the top folder, whose script copies its DLL.
void ShipAddOn(SeveralIdesWorld& world) {
    auto& files = world.fake.Files();
    files.AddFile("C:\\Dist\\tessel\\tessel.dll", "dll");
    // The ONSUCCESS text is what the tests later look for in the finish page or the log, and the
    // file named by COPYFILE lies beside the script. A test that needs a failing add-on overwrites
    // this file after calling ShipAddOn.
    files.AddFile("C:\\Dist\\tessel\\Setup.dat",
                  "PLUGIN=Tessel 1.0\r\nONSUCCESS=Tessel was installed.\r\nCOPYFILE=tessel.dll\r\n# end\r\n");
}

// Counts the question by its exact text among the messages the fake window system has kept. The
// count therefore adds up over several runs in one world, and it starts again when a test clears
// the messages.
int Offers(const SeveralIdesWorld& world) {
    int offers = 0;
    for (const auto& shown : world.fake.Ui().messages)
        if (shown.text == "Do you want to install a new version of the Tessel?") ++offers;
    return offers;
}

// "Install" into every installed IDE, through the window or with "/SILENT": the run's exit code.
TExitCode InstallIntoEveryIde(SeveralIdesWorld& world, bool unattended) {
    if (unattended) {
        SetupState state = world.NewState();
        return RunSeveral(world.fake.Platform(), state,
                          FindProgramDistribution(world.fake.Platform().files, world.fake.Shell().programPath),
                          ParseCommandLine({"/SILENT"}));
    }
    FormRun run(world);
    run.form.OKBtnClick();
    // The window has to reach the finish page after failures as well: the callers use this with
    // runs that are undone or that fail to register.
    EXPECT_EQ(run.form.Page, TSetupPage::Finish);
    return run.form.ExitCode;
}

TEST(SeveralForm, OneStatusLineOverAllIdesAndTheAddOnOfferedOnceAtTheEnd) {
    SeveralIdesWorld world;
    ShipAddOn(world);
    std::vector<std::string> lines;
    // Stays null while FormRun is being constructed, because the Changed hook could be called
    // before there is a form to point to. The hook ignores such calls.
    TSeveralForm* seen = nullptr;
    SetupFormHooks hooks;
    hooks.Changed = [&] {
        // A line is stored only when it differs from the last one stored, so repeated progress
        // calls with the same text leave a single entry.
        if (seen && (lines.empty() || lines.back() != seen->StatusLine())) lines.push_back(seen->StatusLine());
    };
    FormRun run(world, hooks);
    seen = &run.form;
    run.form.OKBtnClick();
    // The total counts the IDEs being installed into, not those of the distribution: 13 is not on
    // this machine, so it reads "of 2" and not "of 3".
    for (const char* line : {"(1 of 2) Delphi 11 Alexandria: Copying files...",
                             "(2 of 2) Delphi 12 Athens: Registering packages and components..."})
        EXPECT_NE(std::find(lines.begin(), lines.end(), line), lines.end()) << line;
    EXPECT_EQ(Offers(world), 1);
    // After both IDEs' parts.
    const std::string& text = run.form.FinishText;
    EXPECT_LT(text.find("Installing Orvik for Delphi 12 Athens"), text.find("Tessel was installed."));
    EXPECT_EQ(run.form.ExitCode, TExitCode::Success);
}

TEST(SeveralForm, TheUnattendedRunOffersTheAddOnOnceToo) {
    SeveralIdesWorld world;
    ShipAddOn(world);
    world.fake.Shell().arguments = {"/SILENT"};
    SetupState state = world.NewState();
    const DistributionLayout layout =
        FindProgramDistribution(world.fake.Platform().files, world.fake.Shell().programPath);
    EXPECT_EQ(RunSeveral(world.fake.Platform(), state, layout, ParseCommandLine({"/SILENT"})), TExitCode::Success);
    EXPECT_EQ(Offers(world), 1);
    // There is no form whose finish text could be read here, so the add-on's success message is
    // looked for in the log.
    EXPECT_NE(world.LogText().find("finish: Tessel 1.0 Installation\r\rTessel was installed."), std::string::npos)
        << world.LogText();
}

TEST(SeveralForm, NoAddOnSwitchKeepsTheOfferAwayInTheWindowAndUnattended) {
    SeveralIdesWorld world;
    ShipAddOn(world);
    // The form is given no parsed command line, so the switch can reach it only through the
    // shell's arguments. They must be set before FormRun is built.
    world.fake.Shell().arguments = {"/NOADDON"};
    FormRun run(world);
    run.form.OKBtnClick();
    EXPECT_EQ(run.form.Page, TSetupPage::Finish);
    EXPECT_EQ(Offers(world), 0);
    EXPECT_TRUE(world.Logged("add-on: not offered: /NOADDON")) << world.LogText();

    world.fake.Shell().arguments = {"/SILENT", "/NOADDON"};
    SetupState state = world.NewState();
    const DistributionLayout layout =
        FindProgramDistribution(world.fake.Platform().files, world.fake.Shell().programPath);
    EXPECT_EQ(RunSeveral(world.fake.Platform(), state, layout, ParseCommandLine({"/SILENT", "/NOADDON"})),
              TExitCode::Success);
    // The messages were not cleared after the window's run, so zero here covers both runs
    // together.
    EXPECT_EQ(Offers(world), 0);
    EXPECT_TRUE(world.Logged("add-on: not offered: /NOADDON")) << world.LogText();
}

// The machine with 13 installed as well, and the library installed into the first IDEs only.
std::string MachineWithTheFirst(size_t count) {
    // Builds the expected end state in a world of its own, through an ordinary installation. The
    // extra IDE and the add-on files match those of the cancel test, as the two snapshots are
    // compared whole.
    SeveralIdesWorld world;
    world.SeedIde(kIdes[2]);
    ShipAddOn(world);
    // With no IDE to install into, the untouched machine is the answer. No form is opened, so
    // nothing a start-up might leave behind can enter the snapshot.
    if (count == 0) return world.Machine();
    // The add-on is kept out because the cancelled run it is compared with offers none; its
    // installed DLL would make the snapshots differ.
    world.fake.Shell().arguments = {"/NOADDON"};
    FormRun run(world);
    // Unticks the IDEs from index count upwards: with count 1 these are 12 and 13, which leaves 11
    // alone to be installed.
    for (size_t i = count; i < 3; ++i) run.form.CheckIde(static_cast<int>(i), false);
    run.form.OKBtnClick();
    EXPECT_EQ(run.form.ExitCode, TExitCode::Success);
    return world.Machine();
}

// Cancel clicked once the copy into one IDE is half-way (its first package
// is in, its units not yet), and the question answered.
class CancelInCopy {
public:
    CancelInCopy(SeveralIdesWorld& world, size_t ide, platform::MessageAnswer answer)
        : world_(world), ide_(ide), answer_(answer) {
        world.fake.Clock().fileMillis = 150;  // the window is shown the progress after every file
    }
    SetupFormHooks Hooks() {
        SetupFormHooks hooks;
        // The hook holds a pointer to this object, so the object has to outlive the form. The
        // tests declare it before their FormRun, which is then destroyed first.
        hooks.Changed = [this] { Changed(); };
        return hooks;
    }
    // "Install" on the form, whose hooks these are.
    void Run(TSeveralForm& form) {
        EXPECT_FALSE(form.CanCancel()) << "nothing to cancel before the work";
        // The form is known only while OKBtnClick runs. Hook calls from the form's construction,
        // or from after the work, find null and do nothing.
        form_ = &form;
        form.OKBtnClick();
        form_ = nullptr;
        // A fatal failure leaves only this function, not the test that called it. That is why the
        // callers ask HasFatalFailure() right after Run.
        ASSERT_TRUE(asked_) << "the copy was never seen";
        EXPECT_FALSE(form.CanCancel()) << "after the work there is nothing to cancel";
    }

private:
    void Changed() {
        const SeededIde& ide = kIdes[ide_];
        auto& files = world_.fake.Files();
        // The null test must come first, as the later conditions use the form. Together they wait
        // for one moment: this IDE is selected and copying, and its package file already exists.
        // For index 1 that is 12's package, so 11 is finished by then.
        if (!form_ || asked_ || !form_->Running() || form_->Selected != static_cast<int>(ide_) ||
            form_->Shown()->StatusText != "Copying files..." ||
            !files.Exists(CommonOf(ide) + "\\Bpl\\OrvikD" + std::string(ide.suffix) + ".bpl"))
            return;
        // Set before the click, so that a Changed call made while the question is handled cannot
        // click Cancel a second time.
        asked_ = true;
        EXPECT_FALSE(files.Exists(CommonOf(ide) + "\\Orvik\\Orvik.Grid.dcu")) << "not in the middle of the copy";
        EXPECT_TRUE(form_->CanCancel());
        auto& ui = world_.fake.Ui();
        // Clearing the messages makes the expected count of one refer to this click alone. The
        // answer is queued before the click because the question is asked and answered within that
        // call.
        ui.messages.clear();
        ui.answers.push_back(answer_);
        form_->CancelBtnClick();
        ASSERT_EQ(ui.messages.size(), 1u);
        EXPECT_EQ(ui.messages[0].text, "Cancel the installation? Everything it has changed so far will be undone.");
        EXPECT_EQ(ui.messages[0].caption, "Confirm");
        EXPECT_EQ(ui.messages[0].buttons, platform::MessageButtons::YesNo);
        // After Yes the form must no longer allow a cancel, although the work is still being
        // undone; after No it must allow another one.
        EXPECT_EQ(form_->CanCancel(), answer_ == platform::MessageAnswer::No) << "asked again after Yes";
    }

    SeveralIdesWorld& world_;
    size_t ide_;
    platform::MessageAnswer answer_;
    TSeveralForm* form_ = nullptr;
    bool asked_ = false;
};

// Cancel in the middle of an IDE's copy, with all three IDEs on the machine:
// the one-IDE window's question. Yes undoes that IDE, keeps the ones before it
// installed and begins none after it; No lets the work go on.
TEST(SeveralForm, CancelDuringAnIdesCopyUndoesThatIdeAndBeginsNoOther) {
    using platform::MessageAnswer;
    struct Case {
        const char* name;
        size_t cancelIn;  // the IDE whose copy is under way
        MessageAnswer answer;
        TExitCode code;
        const char* first;  // the finish page's first paragraph after a cancel
    };
    const Case cases[] = {
        {"Yes during 12's copy", 1, MessageAnswer::Yes, TExitCode::Cancelled,
         "The installation was cancelled while it installed into Delphi 12 Athens: everything it had changed there "
         "has been undone.\r\nInstalled before the cancel, and kept: Delphi 11 Alexandria.\r\nNot begun: Delphi 13 "
         "Florence.\r\n\r\n"},
        {"Yes during 11's copy", 0, MessageAnswer::Yes, TExitCode::Cancelled,
         "The installation was cancelled while it installed into Delphi 11 Alexandria: everything it had changed "
         "there has been undone.\r\nNot begun: Delphi 12 Athens, Delphi 13 Florence.\r\n\r\n"},
        {"No during 12's copy", 1, MessageAnswer::No, TExitCode::Success, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const bool yes = c.answer == MessageAnswer::Yes;
        SeveralIdesWorld world;
        world.SeedIde(kIdes[2]);
        ShipAddOn(world);
        const SeededIde& cancelled = kIdes[c.cancelIn];
        CancelInCopy cancel(world, c.cancelIn, c.answer);
        FormRun run(world, cancel.Hooks());
        TSeveralForm& form = run.form;
        // The third IDE was added to the machine above and has to be ticked. Otherwise "not begun"
        // would hold for it without the cancel having any effect.
        ASSERT_TRUE(form.Ides[2].Checked);
        cancel.Run(form);
        if (HasFatalFailure()) return;
        EXPECT_EQ(form.ExitCode, c.code);
        EXPECT_EQ(form.Page, TSetupPage::Finish);
        EXPECT_FALSE(form.Terminated) << "the finish page says what happened";
        EXPECT_EQ(Offers(world), yes ? 0 : 1) << "the add-on after a cancel";
        // Entries are expected for the IDEs before the cancelled one, or for all of them after No.
        // With a Yes during 12's copy that means 11 has one, while 12 and 13 have none.
        for (size_t i = 0; i < 3; ++i)
            EXPECT_EQ(world.fake.Registry().HasKey(RootKey::LocalMachine, EntryKey(kIdes[i])), i < c.cancelIn || !yes)
                << i;
        const std::string& text = form.FinishText;
        if (!yes) {
            EXPECT_EQ(form.Results().size(), 3u);
            EXPECT_EQ(text.find("cancelled"), std::string::npos) << text;
            continue;
        }
        // Position 0 means that the account of the cancel opens the finish text, ahead of the
        // parts of the single IDEs.
        EXPECT_EQ(text.find(c.first), 0u) << text;
        std::vector<std::string> parts = {"Nothing has been changed: everything the installation had done is undone."};
        for (size_t i = 0; i < 3; ++i) {
            const std::string installing = std::string("Installing Orvik for ") + kIdes[i].language + "\r\n\r\n";
            // For a cancel in 12, index 0 adds the successful part of 11 and index 2 the "before
            // it began" part of 13. Index 1 adds nothing here, as the undone IDE's sentence is
            // already the first entry of the list.
            if (i < c.cancelIn) parts.push_back(installing + "All files copied successfully");
            if (i > c.cancelIn)
                parts.push_back(installing + "Nothing has been installed into " + kIdes[i].language +
                                ": the installation was cancelled before it began there.");
        }
        for (const std::string& part : parts) EXPECT_NE(text.find(part), std::string::npos) << part << "\n" << text;
        // The cancelled IDE has a result of its own and those after it have none: two results for
        // a cancel in 12, one for a cancel in 11.
        ASSERT_EQ(form.Results().size(), c.cancelIn + 1) << "the IDEs after it did not run";
        EXPECT_EQ(form.Results().back().Code, TExitCode::Cancelled);
        std::vector<std::string> lines = {std::string("result: ") + cancelled.language + " (subfolder " +
                                          cancelled.subfolder + "): exit code 3 (cancelled)"};
        // Offered only where something was installed.
        if (c.cancelIn > 0) lines.push_back("add-on: not offered: the installation was cancelled");
        for (size_t i = c.cancelIn + 1; i < 3; ++i)
            lines.push_back(std::string("skipped: ") + kIdes[i].language + " (subfolder " + kIdes[i].subfolder +
                            "): not begun, the installation was cancelled");
        for (const std::string& line : lines) EXPECT_TRUE(world.Logged(line)) << line << "\n" << world.LogText();
        // The strictest check of the undoing: the whole machine must equal one where only the
        // earlier IDEs were installed. A package left over from the half-finished copy would show
        // up here.
        EXPECT_EQ(world.Machine(), MachineWithTheFirst(c.cancelIn)) << "not as before the cancelled IDE's run";
    }
}

// The first thing that went wrong gives the exit code, a cancel after it too:
// 11 found no room, 12 was cancelled half-way, 13 was not begun.
TEST(SeveralForm, ACancelAfterAFailedIdeKeepsThatIdesExitCode) {
    SeveralIdesWorld world;
    world.SeedIde(kIdes[2]);
    world.fake.Files().SetFreeBytes("D:", 1);
    world.fake.Files().AddFolder("D:\\Other");
    CancelInCopy cancel(world, 1, platform::MessageAnswer::Yes);
    FormRun run(world, cancel.Hooks());
    // 11 is selected when the form opens, so this changes its folder only; 12 can start its copy
    // and reach the point where the cancel is clicked.
    run.form.Shown()->UnitGroup().Edit.Text = "D:\\Units11";  // no room there
    cancel.Run(run.form);
    if (HasFatalFailure()) return;
    EXPECT_EQ(run.form.ExitCode, TExitCode::NotEnoughSpace);
    // The paragraph has no "Installed before the cancel" sentence, because 11, the one IDE before
    // it, got nothing installed.
    EXPECT_EQ(run.form.FinishText.find("The installation was cancelled while it installed into Delphi 12 Athens: "
                                       "everything it had changed there has been undone.\r\nNot begun: Delphi 13 "
                                       "Florence.\r\n\r\n"),
              0u)
        << run.form.FinishText;
    for (const SeededIde& ide : kIdes) EXPECT_FALSE(world.fake.Registry().HasKey(RootKey::LocalMachine, EntryKey(ide)));
}

// An IDE whose run was rolled back shows its finish part, but nothing of the
// library is there: the add-on is not offered for it, in the window or unattended.
TEST(SeveralForm, AnIdeWhoseRunWasUndoneIsNotTakenAsInstalled) {
    for (const bool unattended : {false, true}) {
        SCOPED_TRACE(unattended ? "unattended" : "in the window");
        SeveralIdesWorld world;
        ShipAddOn(world);
        // Every IDE's unit cannot be copied: each run fails there and is undone.
        world.fake.Faults().FailWhen([](const std::string& op, const std::string& subject) {
            // The unit's name is matched anywhere in the subject, so the copy fails in each IDE's
            // folder alike. Packages are copied before units, so there is already something to
            // undo.
            return op == "CopyFile" && subject.find("Orvik.Grid.dcu") != std::string::npos;
        });
        EXPECT_EQ(InstallIntoEveryIde(world, unattended), TExitCode::FilesNotCopied);
        EXPECT_EQ(Offers(world), 0);
        for (size_t i = 0; i < 2; ++i)
            EXPECT_FALSE(world.fake.Registry().HasKey(RootKey::LocalMachine, EntryKey(kIdes[i])));
    }
}

TEST(SeveralForm, NoInstalledIdeEndsWithExitCodeSeven) {
    SeveralIdesWorld world;
    // Removes 11 and 12 from the machine; 13 was never on it, so no IDE of the distribution is
    // left.
    for (size_t i = 0; i < 2; ++i) world.fake.Registry().DeleteTree(RootKey::LocalMachine, IdeKey(kIdes[i]));
    FormRun run(world);
    // The form ends itself during FormCreate, without OK being clicked, and shows a single
    // message.
    EXPECT_TRUE(run.form.Terminated);
    EXPECT_EQ(run.form.ExitCode, TExitCode::IdeNotInstalled);
    ASSERT_EQ(world.fake.Ui().messages.size(), 1u);
    EXPECT_NE(world.fake.Ui().messages[0].text.find("None of the IDEs"), std::string::npos);
}

// The IDEs' outcomes and the add-on's combine as in one IDE's run: the first
// thing that went wrong gives the code, a failed add-on only turns success into 6.
TEST(SeveralForm, TheFirstThingThatWentWrongGivesTheExitCode) {
    struct Case {
        const char* name;
        bool failedHelpLine;  // Delphi 11's Setup.ini registers a help file that is not there
        bool failedAddOn;     // the add-on's copy finds no file
        TExitCode code;
    };
    const Case cases[] = {
        {"a failed add-on after a registration failure", true, true, TExitCode::RegistrationFailed},
        {"a failed add-on alone", false, true, TExitCode::AddOnFailed},
        {"a registration failure alone", true, false, TExitCode::RegistrationFailed},
    };
    for (const bool unattended : {false, true}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (unattended ? ", unattended" : ", in the window"));
            SeveralIdesWorld world;
            auto& files = world.fake.Files();
            if (c.failedHelpLine)
                files.AddFile("C:\\Dist\\11\\Setup.ini", world.ConfigOf(kIdes[0]) + "HELP=Missing.hlp\r\n");
            // Keeps 11's normal configuration and appends one line for a missing help file, so the
            // files are still copied and only the registration fails.
            ShipAddOn(world);
            if (c.failedAddOn)
                files.AddFile("C:\\Dist\\tessel\\Setup.dat",
                              "PLUGIN=Tessel 1.0\r\nONERROR=Tessel could not be installed.\r\nCOPYFILE=missing.dll\r\n"
                              "# end\r\n");
            const TExitCode code = InstallIntoEveryIde(world, unattended);
            // The offer is made even after the registration failure: unlike in a run that was
            // undone, the library is there.
            EXPECT_EQ(Offers(world), 1);
            EXPECT_EQ(code, c.code);
        }
    }
}

}  // namespace
}  // namespace orvik
