// The install run's plan: from a seeded world to the ordered list of work
// items the run will carry out, one text row per item (kind, group and the
// item's fields), and the run carrying out exactly that list.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <set>

#include "NextVersion.h"
#include "SetupFormWorld.h"
#include "setup/PlanRunner.h"

namespace orvik::formtest {
namespace {

// Checks the install plan as plain text. A case seeds a fake world, asks a setup window for its
// plan, turns the items into rows and compares them with the rows it lists, so kind, order and
// fields are checked together; a filter may narrow the rows to those the case is about. Further
// tests check that planning leaves registry and files as they were, call the plan's builder
// directly, and go through the texts kept for the kinds. The last one takes a plan, lets the same
// window run, and holds the run's log against it.
const std::string kStudio = "C:\\Users\\Public\\Documents\\Embarcadero\\Studio\\15.0\\";
// Relies on the backslash that ends kStudio, and on kStudio standing above it: constants of one
// file are initialised in the order of their definition.
const std::string kBpl = kStudio + "Bpl";
const std::string kDcp = kStudio + "Dcp";

// An empty filter has to be tested before the call, since calling an empty std::function throws.
// One text instead of a list of items lets a failed comparison show the differing lines.
std::string Rows(const std::vector<WorkItem>& plan, const std::function<bool(const WorkItem&)>& shown) {
    std::string text;
    for (const WorkItem& item : plan)
        if (!shown || shown(item)) text += DescribeItem(item) + "\n";
    return text;
}

// Ends each row with a line break, the last one too, exactly as the overload for plans does;
// otherwise equal rows would compare as different texts.
std::string Rows(const std::vector<std::string>& rows) {
    std::string text;
    for (const std::string& row : rows) text += row + "\n";
    return text;
}

// The set is copied into the filter, because the filter is kept in the case table long after the
// argument is gone.
std::function<bool(const WorkItem&)> Kinds(std::set<WorkKind> kinds) {
    return [kinds](const WorkItem& item) { return kinds.count(item.Kind) > 0; };
}

// Puts the lines directly below the section's header, ahead of the lines already there. This
// decides the expected order: in the [DELETE] case the added lines come first and the world's own
// PACKAGE OrvikOld last.
void AddConfigLines(SetupFormWorld& world, const char* section, const std::vector<std::string>& lines) {
    auto at = std::find(world.config.begin(), world.config.end(), section);
    if (at == world.config.end()) {
        world.config.push_back(section);
        // push_back may move the list's storage, so the iterator is taken anew; it then points to
        // the header just added, and at + 1 is the end.
        at = world.config.end() - 1;
    }
    world.config.insert(at + 1, lines.begin(), lines.end());
    // Changing world.config alone would not reach the fake disk, so the setup file is written
    // again from the whole list.
    world.fake.Files().AddFile("C:\\Dist\\Setup.ini", Join(world.config));
}

struct PlanCase {
    const char* name;
    Ide ide;
    // Seeds the world before the window starts.
    std::function<void(SetupFormWorld&)> seed;
    // The window the plan is asked of: the world's first by default.
    std::function<TSetupForm&(SetupFormWorld&)> window;
    std::function<bool(const WorkItem&)> shown;  // all rows when empty
    // Expected rows in the plan's order; the filter drops rows but does not reorder them.
    std::vector<std::string> rows;
};

// Built on the first call and kept, so the reference stays valid for the whole test program.
const std::vector<PlanCase>& PlanCases() {
    static const std::vector<PlanCase> cases = {
        {"first installation into Delphi XE7: every kind in the run's order",
         Ide::DelphiXE7,
         {},
         {},
         {},
         {"DeleteListed PACKAGE OrvikOld",
          "RemovePrevious nothing recorded",
          "UninstallEntry",
          "CopyStart",
          "Target Package " + kBpl,
          "FileCopy Package C:\\Dist\\Package\\OrvikD.bpl -> " + kBpl + "\\OrvikD.bpl (target " + kBpl + ")",
          "FileCopy Package C:\\Dist\\Package\\OrvikD.dcp -> " + kDcp + "\\OrvikD.dcp (target " + kDcp + ")",
          "Target Units C:\\Orvik",
          "PathEntry Units library C:\\Orvik",
          "FileCopy Units C:\\Dist\\Units\\A.dcu -> C:\\Orvik\\A.dcu",
          "Folder Units C:\\Orvik\\Sub",
          "FileCopy Units C:\\Dist\\Units\\Sub\\B.dcu -> C:\\Orvik\\Sub\\B.dcu",
          "Target Source C:\\Orvik\\Source",
          "PathEntry Source browsing C:\\Orvik\\Source",
          "FileCopy Source C:\\Dist\\Source\\A.pas -> C:\\Orvik\\Source\\A.pas",
          "Target Doc C:\\Orvik\\Doc",
          "InstalledPath Doc InstalledDocPath C:\\Orvik\\Doc",
          "FileCopy Doc C:\\Dist\\Doc\\Orvik.pdf -> C:\\Orvik\\Doc\\Orvik.pdf",
          "CopyEnd",
          "Uninstaller",
          "Component Orvik.TOrvikGrid",
          "Package OrvikD.bpl Orvik design " + kBpl,
          "RegisterEnd",
          "Record",
          "FinalEntry"}},
        {"upgrade: the previous version's removal before anything of the new one",
         Ide::DelphiXE7,
         {},
         [](SetupFormWorld& world) -> TSetupForm& {
             // A real first run is needed, as the next plan takes what to remove from its records.
             // The 6 files expected in the RemovePrevious row agree with the six FileCopy rows of
             // the first case, and so do its one package and one component.
             world.Form().RunInstall();
             NextVersion(world);
             // The world owns the new window, so the reference returned below stays valid after
             // this function ends.
             world.form = world.NewRun();
             return *world.form;
         },
         Kinds({WorkKind::DeleteListed, WorkKind::RemovePrevious, WorkKind::UninstallEntry, WorkKind::CopyStart,
                WorkKind::Package, WorkKind::FileCopy}),
         {"DeleteListed PACKAGE OrvikOld",
          "RemovePrevious 6 files, 4 folders, 1 packages, 0 Win64 packages, 1 components, 0 help files",
          "UninstallEntry", "CopyStart",
          "FileCopy Package C:\\Dist\\Package\\OrvikD.dcp -> " + kDcp + "\\OrvikD.dcp (target " + kDcp + ")",
          "FileCopy Package C:\\Dist\\Package\\OrvikDesign.bpl -> " + kBpl + "\\OrvikDesign.bpl (target " + kBpl + ")",
          "FileCopy Units C:\\Dist\\Units\\A.dcu -> C:\\Orvik\\A.dcu",
          "FileCopy Units C:\\Dist\\Units\\C.dcu -> C:\\Orvik\\C.dcu",
          "FileCopy Source C:\\Dist\\Source\\A.pas -> C:\\Orvik\\Source\\A.pas",
          "FileCopy Doc C:\\Dist\\Doc\\Orvik.pdf -> C:\\Orvik\\Doc\\Orvik.pdf",
          "Package OrvikDesign.bpl Orvik design " + kBpl}},
        {"a reinstallation after a removal that kept records: those are the previous version, removed first",
         Ide::DelphiXE7,
         {},
         [](SetupFormWorld& world) -> TSetupForm& {
             world.Form().RunInstall();
             world.form.reset();
             // The lock keeps the silent removal from deleting A.dcu, so one file and one folder
             // stay recorded; these are the counts the RemovePrevious row expects. It is lifted
             // before the new window starts.
             world.fake.Files().SetLocked("C:\\Orvik\\A.dcu", true);
             world.NewRun({"/REMOVE", "/SILENT"});
             world.fake.Files().SetLocked("C:\\Orvik\\A.dcu", false);
             world.form = world.NewRun();
             return *world.form;
         },
         Kinds({WorkKind::DeleteListed, WorkKind::RemovePrevious, WorkKind::UninstallEntry}),
         {"DeleteListed PACKAGE OrvikOld",
          "RemovePrevious 1 files, 1 folders, 0 packages, 0 Win64 packages, 0 components, 0 help files",
          "UninstallEntry"}},
        {"[DELETE] lines in their order, before the removal; a key the section does not know is left out",
         Ide::DelphiXE7,
         [](SetupFormWorld& world) {
             // Five lines are added but only four give a row: OTHER is passed over without
             // disturbing the order of its neighbours.
             AddConfigLines(world, "[DELETE]",
                            {"FILE=OrvikOld*.dcu", "COMPONENT=TOrvikOldGrid", "OTHER=anything", "HELP=OrvikOld.hlp",
                             "PACKAGE64=OrvikOld64"});
         },
         {},
         Kinds({WorkKind::DeleteListed, WorkKind::RemovePrevious}),
         {"DeleteListed FILE OrvikOld*.dcu", "DeleteListed COMPONENT TOrvikOldGrid", "DeleteListed HELP OrvikOld.hlp",
          "DeleteListed PACKAGE64 OrvikOld64", "DeleteListed PACKAGE OrvikOld", "RemovePrevious nothing recorded"}},
        {"package mode: the Packages group's binaries go to the IDE's folders, nothing else does",
         Ide::DelphiXE7,
         [](SetupFormWorld& world) {
             // Each file tries one way of not going to the IDE's folders: a text file within the
             // group, a Win64 binary, and a .bpl that belongs to another group.
             auto& files = world.fake.Files();
             files.AddFile("C:\\Dist\\Package\\ReadMe.txt", "text");
             files.AddFile("C:\\Dist\\Package\\Win64\\OrvikD.bpl", "bpl64");  // no Win64 folder known
             files.AddFile("C:\\Dist\\Units\\OrvikR.bpl", "runtime");
         },
         [](SetupFormWorld& world) -> TSetupForm& {
             // A folder of its own for the group makes the two destinations tell apart: OrvikD.bpl
             // still goes to the IDE's Bpl folder, while ReadMe.txt follows this text.
             world.Form().PackageGroup().Edit.Text = "C:\\Orvik\\Packages";
             return world.Form();
         },
         [](const WorkItem& item) {
             // Copies of a .bpl are shown whatever their group, so that OrvikR.bpl of the Units
             // group appears and its row proves that it stays in C:\Orvik.
             return (item.Group == static_cast<int>(kPackageGroup) &&
                     (item.Kind == WorkKind::Folder || item.Kind == WorkKind::FileCopy)) ||
                    item.Kind == WorkKind::Package ||
                    (item.Kind == WorkKind::FileCopy && item.Path.find(".bpl") != std::string::npos);
         },
         {"FileCopy Package C:\\Dist\\Package\\OrvikD.bpl -> " + kBpl + "\\OrvikD.bpl (target " + kBpl + ")",
          "FileCopy Package C:\\Dist\\Package\\OrvikD.dcp -> " + kDcp + "\\OrvikD.dcp (target " + kDcp + ")",
          "FileCopy Package C:\\Dist\\Package\\ReadMe.txt -> C:\\Orvik\\Packages\\ReadMe.txt",
          "Folder Package C:\\Orvik\\Packages\\Win64",
          "FileCopy Package C:\\Dist\\Package\\Win64\\OrvikD.bpl -> C:\\Orvik\\Packages\\Win64\\OrvikD.bpl",
          "FileCopy Units C:\\Dist\\Units\\OrvikR.bpl -> C:\\Orvik\\OrvikR.bpl",
          "Package OrvikD.bpl Orvik design " + kBpl}},
        {"a group left out (unticked) has no item; the others keep theirs",
         Ide::DelphiXE7,
         {},
         [](SetupFormWorld& world) -> TSetupForm& {
             // Done on the window before the plan is asked for. The filter then shows items with a
             // group number of 0 or more, which leaves out those of the run as a whole, such as
             // CopyStart.
             world.Form().SourceGroup().Check.Checked = false;
             return world.Form();
         },
         [](const WorkItem& item) { return item.Group >= 0 && item.Kind != WorkKind::FileCopy; },
         {"Target Package " + kBpl, "Target Units C:\\Orvik", "PathEntry Units library C:\\Orvik",
          "Folder Units C:\\Orvik\\Sub", "Target Doc C:\\Orvik\\Doc",
          "InstalledPath Doc InstalledDocPath C:\\Orvik\\Doc"}},
        {"a Win64 IDE: Win64 binaries to its Win64 folders, PACKAGE64 registered from there",
         Ide::DelphiXE7,
         [](SetupFormWorld& world) {
             SeedWin64Ide(world);
             // Goes above the PACKAGE line the section already has, hence the Package64 row before
             // the Package row. Both name OrvikD.bpl and differ in the folder they are registered
             // from.
             AddConfigLines(world, "[REGISTER]", {"PACKAGE64=OrvikD.bpl Orvik design x64"});
         },
         {},
         [](const WorkItem& item) {
             return item.Group == static_cast<int>(kPackageGroup) || item.Kind == WorkKind::Package ||
                    item.Kind == WorkKind::Package64;
         },
         {"Target Package " + kBpl,
          "FileCopy Package C:\\Dist\\Package\\OrvikD.bpl -> " + kBpl + "\\OrvikD.bpl (target " + kBpl + ")",
          "FileCopy Package C:\\Dist\\Package\\OrvikD.dcp -> " + kDcp + "\\OrvikD.dcp (target " + kDcp + ")",
          "Folder Package " + kBpl + "\\Win64",
          "FileCopy Package C:\\Dist\\Package\\Win64\\OrvikD.bpl -> " + kBpl + "\\Win64\\OrvikD.bpl (target " + kBpl +
              "\\Win64)",
          "FileCopy Package C:\\Dist\\Package\\Win64\\OrvikD.dcp -> " + kDcp + "\\Win64\\OrvikD.dcp (target " + kDcp +
              "\\Win64)",
          "Package64 OrvikD.bpl Orvik design x64 " + kBpl + "\\Win64", "Package OrvikD.bpl Orvik design " + kBpl}},
        {"Delphi 7: no package folders, the help group's installed path, a HELP line",
         Ide::Delphi7,
         [](SetupFormWorld& world) {
             // The help file gives the Help group something to install. With no package folders in
             // this IDE, the Package group's target is C:\Orvik, and the Package row names the
             // same folder.
             world.fake.Files().AddFile("C:\\Dist\\Help\\Orvik.hlp", "help");
             AddConfigLines(world, "[REGISTER]", {"HELP=Orvik.hlp", "PACKAGE=OrvikD.bpl Orvik design"});
         },
         {},
         Kinds({WorkKind::Target, WorkKind::InstalledPath, WorkKind::Help, WorkKind::Package}),
         // The proposal "$(DELPHI)\\Help" expands with the root folder's own "\\": Windows takes both.
         {"Target Package C:\\Orvik", "Target Units C:\\Orvik", "Target Source C:\\Orvik\\Source",
          "Target Help C:\\D7\\\\Help", "InstalledPath Help InstalledHelpPath C:\\D7\\\\Help",
          "Target Doc C:\\Orvik\\Doc", "InstalledPath Doc InstalledDocPath C:\\Orvik\\Doc", "Help Orvik.hlp",
          "Package OrvikD.bpl Orvik design C:\\Orvik"}},
    };
    return cases;
}

TEST(InstallPlan, FromASeededWorldToItsRows) {
    for (const PlanCase& each : PlanCases()) {
        SCOPED_TRACE(each.name);
        // A new world for each case, since some cases carry out whole runs that would otherwise
        // show up in the next case's plan.
        SetupFormWorld world(each.ide);
        if (each.seed) each.seed(world);
        // Taken after the seeding and used at once: a case's window function may replace the
        // world's window, which would leave an earlier reference dangling.
        TSetupForm& form = each.window ? each.window(world) : world.Form();
        EXPECT_EQ(Rows(form.PlanInstall(), each.shown), Rows(each.rows));
    }
}

TEST(InstallPlan, PlanningChangesNothing) {
    SetupFormWorld world;
    TSetupForm& form = world.Form();
    // Both registry roots and the whole fake disk as one text, so a change anywhere in them makes
    // the comparison fail.
    const auto snapshot = [&] {
        return world.fake.Registry().Export(RootKey::CurrentUser, "") +
               world.fake.Registry().Export(RootKey::LocalMachine, "") + world.fake.Files().Export();
    };
    // Taken once the window exists, so that only what the planning itself does is measured.
    const std::string before = snapshot();
    // An empty plan would make the comparison below pass without proving anything.
    EXPECT_FALSE(form.PlanInstall().empty());
    EXPECT_EQ(snapshot(), before);
}

// The builder alone, from inputs a test lays out: where the target lies from its source.
TEST(InstallPlan, TargetBesideItsSource) {
    struct Case {
        const char* name;
        SourceTree::Placement where;
        std::vector<std::string> rows;
    };
    const std::vector<Case> cases = {
        {"apart: the listed files are copied",
         SourceTree::Placement::Apart,
         {"Target Units C:\\Lib", "PathEntry Units library C:\\Lib", "Folder Units C:\\Lib\\Sub",
          "FileCopy Units C:\\Dist\\Units\\Sub\\A.dcu -> C:\\Lib\\Sub\\A.dcu"}},
        {"the same folder: the files are there already",
         SourceTree::Placement::Same,
         {"Target Units C:\\Lib", "PathEntry Units library C:\\Lib"}},
        {"one holds the other: the copy is refused",
         SourceTree::Placement::Overlapping,
         {"Target Units C:\\Lib", "PathEntry Units library C:\\Lib", "CopyRefused Units C:\\Dist\\Units -> C:\\Lib"}},
    };
    for (const Case& each : cases) {
        SCOPED_TRACE(each.name);
        // Only the fields set here differ from a default group; no window, registry or disk takes
        // part.
        PlannedGroup group;
        group.Index = kUnitGroup;
        group.Text = "C:\\Lib";
        group.Target = "C:\\Lib";
        group.Source = "C:\\Dist\\Units";
        group.Files.Where = each.where;
        // The other two placements keep an empty list. The CopyRefused row therefore comes from
        // the placement alone and not from any listed file.
        if (each.where == SourceTree::Placement::Apart) {
            platform::FindEntry folder{"Sub", platform::kAttrDirectory, 0, 0};
            platform::FindEntry file{"A.dcu", platform::kAttrNormal, 3, 0x5A210000};
            // Names are relative to both ends: "Sub\\A.dcu" is read from C:\Dist\Units\Sub and
            // written to C:\Lib\Sub. The folder stands before the file in it, and so do their
            // rows, since a copy needs its folder first.
            group.Files.Entries = {{"Sub", folder, 0}, {"Sub\\A.dcu", file, 1}};
        }
        PlanInputs inputs;
        inputs.Groups.push_back(group);
        EXPECT_EQ(Rows(BuildInstallPlan(inputs), [](const WorkItem& item) { return item.Group >= 0; }),
                  Rows(each.rows));
    }
}

TEST(InstallPlan, EveryKindSaysHowItIsDoneRecordedAndUndone) {
    std::set<std::string> names;
    // Counting up to kWorkKindCount takes in a newly added kind without a change here, provided
    // the kinds are numbered from 0 without gaps.
    for (size_t i = 0; i < kWorkKindCount; ++i) {
        const auto kind = static_cast<WorkKind>(i);
        SCOPED_TRACE(WorkKindName(kind));
        // insert gives false in second when the name is already in the set.
        EXPECT_TRUE(names.insert(WorkKindName(kind)).second) << "two kinds of one name";
        EXPECT_STRNE(WorkKindRecorded(kind), "");
        EXPECT_STRNE(WorkKindUndone(kind), "");
    }
}

// The run carries out its plan: the files it records are the plan's copies,
// in the plan's order, and the free-space figures are the plan's.
TEST(InstallPlan, TheRunCopiesWhatThePlanSays) {
    SetupFormWorld world;
    TSetupForm& form = world.Form();
    // Taken before the run: afterwards the same question would find the new installation recorded
    // as a previous version.
    const std::vector<WorkItem> plan = form.PlanInstall();
    std::vector<std::string> planned;
    for (const WorkItem& item : plan)
        if (item.Kind == WorkKind::FileCopy) planned.push_back(item.Path);
    // The needs are worked out from the same list, so their file count must equal the number of
    // FileCopy items.
    EXPECT_EQ(CopyNeeds(plan).total.files, planned.size());

    form.RunInstall();
    ASSERT_EQ(form.ExitCode, TExitCode::Success) << form.FinishText;
    std::vector<std::string> logged = form.Log()->ReadLogEntries(LogEntry::File);
    std::reverse(logged.begin(), logged.end());  // read highest number first
    // Must hold before the resize below, which would otherwise fill a short list up with empty
    // paths.
    ASSERT_GE(logged.size(), planned.size());
    logged.resize(planned.size());  // the installation's own uninstaller comes after the copies
    EXPECT_EQ(logged, planned);
    // The log shows only what was recorded; this shows that the files are really there.
    for (const std::string& path : planned) EXPECT_TRUE(world.fake.Files().Exists(path)) << path;
}

}  // namespace
}  // namespace orvik::formtest
