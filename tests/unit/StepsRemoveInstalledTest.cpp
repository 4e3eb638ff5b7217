// Installing with the steps and removing what the log records: the IDE comes
// back as it was, the user's changes are kept or recycled, an interrupted
// installation is undone too, and help registrations go with the files the
// registration edited.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>

#include "StepsTestWorld.h"
#include "common/DosTime.h"
#include "steps/FileCopy.h"
#include "steps/PathRegistration.h"
#include "steps/Registration.h"
#include "steps/Removal.h"

namespace orvik::steptest {
namespace {

// The distribution's files carry a real time of day. The first test below expects untouched
// installed files to be deleted and not recycled, so a copy must not keep this time. The seconds
// are even because DOS times are stored in steps of two seconds.
const std::uint32_t k1437 = PackDosTime({2024, 3, 5, 14, 37, 22});
const std::uint32_t k1015 = PackDosTime({2024, 3, 5, 10, 15, 0});
const std::uint32_t kMarked = PackDosTime({2024, 3, 5, 0, 0, 0});  // as installed, unchanged
// The name ends in the IDE's own name, so this entry belongs to the C++Builder XE7 worlds. Worlds
// with another IDE do not use it.
constexpr const char* kUninstallKey =
    "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Orvik Library for C++Builder XE7";

void SeedDistribution(StepsWorld& world) {
    testing::FakeFileTree& files = world.fake.Files();
    files.AddFile("D:\\Dist\\Package\\dclOrvik.bpl", "bpl", platform::kAttrArchive, k1437);
    files.AddFile("D:\\Dist\\Package\\Orvik.bpi", "bpi", platform::kAttrArchive, k1437);
    // A read-only file in the distribution. The tests expect C:\Lib\Units to be gone after a
    // removal, so this attribute must not end in an installed copy that cannot be deleted.
    files.AddFile("D:\\Dist\\Units\\Orvik.dcu", "dcu", platform::kAttrReadOnly, k1437);
    files.AddFile("D:\\Dist\\Units\\Sub\\OrvikSub.dcu", "dcu", platform::kAttrArchive, k1437);
    files.AddFile("D:\\Dist\\Source\\Orvik.pas", "pas", platform::kAttrArchive, k1437);
    files.AddFile("D:\\Dist\\Source\\OrvikForm.dfm", "dfm", platform::kAttrArchive, k1437);
    files.AddFile("D:\\Dist\\Source\\Sub\\Deep.pas", "pas", platform::kAttrArchive, k1437);
    // The two output folders exist before the installation. They are therefore not its own, and a
    // removal takes its files out of them but leaves the folders.
    files.AddFolder("C:\\IDE\\bin");
    files.AddFolder("C:\\Dcp");
    world.session->DplOutputDir = "C:\\IDE\\bin";
    world.session->DcpOutputDir = "C:\\Dcp";
    world.session->PackageFolder = "C:\\Lib\\Package";
    world.session->PaletteText = "Orvik";
    // One component and one package are enough to make the installation touch the palette and
    // Known Packages, the two places the later comparisons look at.
    world.SetSections({"[REGISTER]", "COMPONENT=TQuarryAlpha", "PACKAGE=dclOrvik.bpl Orvik Components"});
    world.fake.Registry().SetString(RootKey::LocalMachine, kUninstallKey, "DisplayName", "old entry");
}

// The groups of an install run, in the run's order, then registration and counts.
void Install(StepsWorld& world) {
    // For each group the target and the folder are logged before anything is copied into it. If
    // the order were turned round, a run that stops in between would leave files which no log
    // entry names, and the next removal could not find them.
    SetupSession& session = *world.session;
    world.log->ResetCounters();
    world.log->LogTarget("C:\\Lib\\Package");
    world.log->LogDir("C:\\Lib\\Package");
    // Package mode spreads this group over the IDE's folders: the tests find dclOrvik.bpl in
    // C:\IDE\bin and Orvik.bpi in C:\Dcp.
    CopyFiles(session, "D:\\Dist\\Package", "C:\\Lib\\Package", PackageMode::On);
    world.log->LogTarget("C:\\Lib\\Units");
    world.log->LogDir("C:\\Lib\\Units");
    AddSearchPath(session, "C:\\Lib\\Units");
    CopyFiles(session, "D:\\Dist\\Units", "C:\\Lib\\Units");
    world.log->LogTarget("C:\\Lib\\Source");
    world.log->LogDir("C:\\Lib\\Source");
    AddBrowsingPath(session, "C:\\Lib\\Source");
    CopyFiles(session, "D:\\Dist\\Source", "C:\\Lib\\Source");
    RegisterListed(session);
    // The counts come last, after all entries. A run that was cut short therefore has entries but
    // no FileCount, and the removal has to manage without it.
    world.log->WriteCounts(session.SetupDir);
}

// Reads the palette as a map from page name to component list. Comparing two such maps finds a
// changed list as well as a page that was added or lost.
std::map<std::string, std::string> Pages(StepsWorld& world) {
    std::map<std::string, std::string> pages;
    for (const std::string& name : world.fake.Registry().ValueNames(RootKey::CurrentUser, world.Key("\\Palette")))
        pages[name] = world.Text("\\Palette", name);
    return pages;
}

TEST(StepsRemoveInstalled, UndoesEverythingTheLogRecordsAndKeepsWhatTheUserMade) {
    StepsWorld world(Ide::CppBuilderXE7);
    SeedDistribution(world);
    testing::FakeRegistryStore& reg = world.fake.Registry();
    const std::string pathsBefore = world.IdeDump("\\C++");
    const std::string libraryBefore = world.IdeDump("\\Library");
    const std::string packagesBefore = world.IdeDump("\\Known Packages");
    std::map<std::string, std::string> pagesBefore = Pages(world);

    Install(world);
    // These checks make sure the installation really changed the IDE. Without them the comparisons
    // after the removal would also hold if nothing had ever been registered.
    ASSERT_NE(world.IdeDump("\\C++"), pathsBefore);
    ASSERT_NE(world.IdeDump("\\Library"), libraryBefore);
    ASSERT_EQ(world.Text("\\Known Packages", "$(BDS)\\bin\\dclOrvik.bpl"), "Orvik Components");
    ASSERT_EQ(world.LogText("IncludePath64"), "C:\\Lib\\Units\\Win64");
    ASSERT_EQ(world.fake.Files().Content("C:\\Dcp\\Orvik.bpi"), "bpi");

    // The user changes two sources, one of them read-only now, and adds a file of his own.
    testing::FakeFileTree& files = world.fake.Files();
    // Setting the time is all it takes to make a file count as changed; the content stays the same
    // here.
    files.SetDosTime("C:\\Lib\\Source\\Orvik.pas", k1015);
    files.SetDosTime("C:\\Lib\\Source\\Sub\\Deep.pas", k1015);
    files.SetDosTime("C:\\Lib\\Units\\Orvik.dcu", k1015);  // not a source: every installed file is checked
    // The log does not know this file, so the removal must neither delete it nor remove the folder
    // that holds it.
    files.AddFile("C:\\Lib\\Source\\Notes.txt", "mine");

    // The source folder has to be read from the log before the removal, because a complete removal
    // empties the log.
    world.session->SourceDir = world.log->ReadSourceDir();
    const RemovalResult removal = RemoveInstalled(*world.session);

    // The IDE is as it was; the palette page the installation made is gone too.
    EXPECT_EQ(world.IdeDump("\\C++"), pathsBefore);
    EXPECT_EQ(world.IdeDump("\\Library"), libraryBefore);
    EXPECT_EQ(world.IdeDump("\\Known Packages"), packagesBefore);
    EXPECT_EQ(Pages(world), pagesBefore);

    // Files: every installed one gone; changed sources in the recycle bin; the user's file keeps its folder.
    EXPECT_EQ(world.fake.Shell().recycledFiles,
              (Strings{"C:\\Lib\\Source\\Sub\\Deep.pas", "C:\\Lib\\Source\\Orvik.pas", "C:\\Lib\\Units\\Orvik.dcu"}));
    // Deep.pas, Orvik.pas and Orvik.dcu make three. The list above also shows the order of the
    // work: the files of Source, copied after those of Units, are taken back first.
    EXPECT_EQ(removal.Changed.Recycled, 3);
    EXPECT_TRUE(removal.Changed.Kept.empty());
    for (const char* gone : {"C:\\IDE\\bin\\dclOrvik.bpl", "C:\\Dcp\\Orvik.bpi", "C:\\Lib\\Package", "C:\\Lib\\Units",
                             "C:\\Lib\\Source\\OrvikForm.dfm", "C:\\Lib\\Source\\Sub"})
        EXPECT_FALSE(files.Exists(gone)) << gone;
    EXPECT_TRUE(files.Exists("C:\\Lib\\Source\\Notes.txt"));
    EXPECT_TRUE(files.Exists("C:\\IDE\\bin") && files.Exists("C:\\Dcp"));  // not ours
    for (const char* kept :
         {"D:\\Dist\\Package\\dclOrvik.bpl", "D:\\Dist\\Source\\Orvik.pas", "D:\\Dist\\Units\\Sub\\OrvikSub.dcu"})
        EXPECT_TRUE(files.Exists(kept)) << kept;

    // The log is empty, the installed paths cleared, the Programs and Features entry gone.
    EXPECT_TRUE(reg.HasKey(RootKey::CurrentUser, world.LogKey()));
    EXPECT_TRUE(world.LogNames().empty());
    EXPECT_EQ(reg.GetString(RootKey::CurrentUser, world.ChoicesKey(), "InstalledDocPath"), "");
    // The stored path is emptied, not deleted, so the value still exists. Asking for the text
    // alone would not show the difference if a missing value also read as empty.
    EXPECT_TRUE(reg.HasValue(RootKey::CurrentUser, world.ChoicesKey(), "InstalledHelpPath"));
    EXPECT_FALSE(reg.HasKey(RootKey::LocalMachine, kUninstallKey));
}

TEST(StepsRemoveInstalled, AnInstallationStoppedInTheMiddleOfACopyIsUndoneToo) {
    // Find the call that copies the second unit, then stop a fresh run right there.
    std::uint64_t stopAt = 0;
    {
        // A dry run in a world of its own, seeded in the same way as the real one. Both must make
        // the same platform calls up to the copy, or the number found here would stop the second
        // run somewhere else.
        StepsWorld dry(Ide::CppBuilderXE7);
        SeedDistribution(dry);
        dry.fake.Faults().RecordLog(true);
        const std::uint64_t before = dry.fake.Faults().Calls();
        Install(dry);
        const auto& ops = dry.fake.Faults().Log();
        const auto& subjects = dry.fake.Faults().Subjects();
        // The record starts at index 0 after the seeding, while the stop counts calls from the
        // beginning of the world. With 30 calls before the installation and the copy at index 11,
        // the stop is call 30 + 11 + 1 = 42.
        for (size_t i = 0; i < ops.size(); ++i)
            if (ops[i] == "CopyFile" && subjects[i] == "D:\\Dist\\Units\\Sub\\OrvikSub.dcu") stopAt = before + i + 1;
        ASSERT_NE(stopAt, 0u);
    }
    StepsWorld world(Ide::CppBuilderXE7);
    SeedDistribution(world);
    const std::string ideBefore = world.IdeDump();
    world.fake.Faults().StopAtCall(stopAt);
    EXPECT_THROW(Install(world), testing::SimulatedStop);
    // The stop has to be lifted first, since the removal below works on the same fake machine.
    world.fake.Faults().Clear();
    // No counts were written; the entries are there.
    EXPECT_FALSE(world.fake.Registry().HasValue(RootKey::CurrentUser, world.LogKey(), "FileCount"));
    // Two package files and Units\Orvik.dcu took the numbers 1 to 3, so the interrupted copy is
    // number 4. Its entry is already there although the copy did not finish: a file is logged
    // before it is copied.
    EXPECT_EQ(world.LogText("File4"), "C:\\Lib\\Units\\Sub\\OrvikSub.dcu");

    // The next start removes before installing: a new session on the same machine.
    SetupState state;
    // The registry, log and session objects are built anew on the same platform, so nothing
    // remembered by the stopped run can help. The company and product names must be set as before,
    // or the new log would look under another key.
    TRegistry registry(world.fake.Platform());
    registry.SetCompanyName("Marrowind");
    registry.SetProductName("Orvik\\Install");
    InstallLog log(registry, state, world.fake.Platform().files,
                   world.install->LanguageName + world.install->VersionName);
    SetupSession session(world.fake.Platform(), state, *world.install, registry, log, world.config);
    session.SetupDir = "D:\\Dist\\";
    RemoveInstalled(session);
    for (const char* gone : {"C:\\Lib\\Package", "C:\\Lib\\Units", "C:\\IDE\\bin\\dclOrvik.bpl", "C:\\Dcp\\Orvik.bpi"})
        EXPECT_FALSE(world.fake.Files().Exists(gone)) << gone;
    // The whole IDE dump is compared, which includes the search path entry added before the units
    // were copied.
    EXPECT_EQ(world.IdeDump(), ideBefore);
    EXPECT_TRUE(world.LogNames().empty());
}

TEST(StepsRemoveInstalled, FoldersThatWereThereBeforeTheInstallationStay) {
    struct Case {
        std::vector<std::string> existing;  // empty folders the user or the IDE had
        std::vector<std::string> gone;      // made by the installation
    };
    // In the first row Units existed, so it stays, but Sub inside it was made by the installation
    // and goes. In the second the two existing subfolders also hold their parents in place, which
    // leaves Package as the folder to go. In the third nothing existed, so even C:\Lib disappears.
    const Case cases[] = {
        {{"C:\\Lib\\Units"}, {"C:\\Lib\\Package", "C:\\Lib\\Source", "C:\\Lib\\Units\\Sub"}},
        {{"C:\\Lib\\Units\\Sub", "C:\\Lib\\Source\\Sub"}, {"C:\\Lib\\Package"}},
        {{}, {"C:\\Lib", "C:\\Lib\\Units", "C:\\Lib\\Units\\Sub"}},
    };
    for (const Case& c : cases) {
        StepsWorld world(Ide::CppBuilderXE7);
        SeedDistribution(world);
        // The folders must be there before Install runs, because that is when the log learns which
        // folders the installation makes.
        for (const std::string& folder : c.existing) world.fake.Files().AddFolder(folder);
        Install(world);
        RemoveInstalled(*world.session);
        for (const std::string& folder : c.existing) EXPECT_TRUE(world.fake.Files().IsFolder(folder)) << folder;
        for (const std::string& folder : c.gone) EXPECT_FALSE(world.fake.Files().Exists(folder)) << folder;
    }
}

TEST(StepsRemoveInstalled, ALogListingThatFailsPartWayKeepsTheLogAndTheEntryForTheNextRemoval) {
    StepsWorld world(Ide::CppBuilderXE7);
    SeedDistribution(world);
    Install(world);
    world.fake.Registry().SetString(RootKey::LocalMachine, kUninstallKey, "DisplayName", "Orvik");
    // The first listing of the log's values stops after a few names.
    int listed = 0;
    // The counter moves on for RegEnumValue calls alone, since && skips it for other operations.
    // Just the third one fails, so the listing breaks off after some names have been read.
    world.fake.Faults().FailWhen(
        [&](const std::string& op, const std::string&) { return op == "RegEnumValue" && ++listed == 3; });
    // A partial listing must not count as the whole log. If the log were cleared now, the entries
    // that were not read would be lost and their files would stay behind for good.
    EXPECT_FALSE(RemoveInstalled(*world.session));
    world.fake.Faults().Clear();
    EXPECT_FALSE(world.LogNames().empty());
    EXPECT_TRUE(world.fake.Registry().HasKey(RootKey::LocalMachine, kUninstallKey));
    // The next removal finishes the work.
    EXPECT_TRUE(RemoveInstalled(*world.session));
    EXPECT_TRUE(world.LogNames().empty());
    EXPECT_FALSE(world.fake.Registry().HasKey(RootKey::LocalMachine, kUninstallKey));
    for (const char* gone : {"C:\\Lib\\Package", "C:\\Lib\\Units", "C:\\Lib\\Source", "C:\\IDE\\bin\\dclOrvik.bpl"})
        EXPECT_FALSE(world.fake.Files().Exists(gone)) << gone;
}

// The log's entries (all kinds) as the removal would read them.
Strings LoggedValues(StepsWorld& world) {
    // Sorted, so that the comparison does not depend on the order in which the log lists its
    // entries.
    Strings values;
    for (const LoggedEntry& entry : world.log->ReadLog().Entries) values.push_back(entry.Value);
    std::sort(values.begin(), values.end());
    return values;
}

TEST(StepsRemoveInstalled, KeepsInTheLogJustWhatWasNotUndoneAndTheNextRemovalFinishesIt) {
    struct Case {
        const char* what;
        const char* operation;
        const char* subject;
        Strings kept;  // the entries left in the log, sorted
    };
    // An entry stays as long as its item does, and so do the folders above it: with OrvikSub.dcu
    // still on the disk, Sub, Units and C:\Lib cannot go either. The package and palette rows keep
    // one entry each, because no folder depends on them. In the last row "Orvik" is the name of
    // the palette page being written back.
    const Case cases[] = {
        {"a file that cannot be deleted, with the folder it keeps",
         "DeleteFile",
         "C:\\Lib\\Units\\Sub\\OrvikSub.dcu",
         {"C:\\Lib", "C:\\Lib\\Units", "C:\\Lib\\Units\\Sub", "C:\\Lib\\Units\\Sub\\OrvikSub.dcu"}},
        {"an empty folder that cannot be removed, with the folders that hold it",
         "RemoveFolder",
         "C:\\Lib\\Source\\Sub",
         {"C:\\Lib", "C:\\Lib\\Source", "C:\\Lib\\Source\\Sub"}},
        {"a package value that cannot be deleted",
         "RegDeleteValue",
         "$(BDS)\\bin\\dclOrvik.bpl",
         {"$(BDS)\\bin\\dclOrvik.bpl"}},
        {"a palette page that cannot be written back", "RegSetValue", "Orvik", {"TQuarryAlpha"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        StepsWorld world(Ide::CppBuilderXE7);
        SeedDistribution(world);
        const std::string packagesBefore = world.IdeDump("\\Known Packages");
        Install(world);
        world.fake.Registry().SetString(RootKey::LocalMachine, kUninstallKey, "DisplayName", "Orvik");
        const std::string operation = c.operation, subject = c.subject;
        // The fault is set after the installation, which must succeed in full. It matches the
        // operation and the subject together, so the removal meets exactly one obstacle and the
        // rest of its work can go on.
        world.fake.Faults().FailWhen(
            [&](const std::string& op, const std::string& what) { return op == operation && what == subject; });
        EXPECT_FALSE(RemoveInstalled(*world.session));
        world.fake.Faults().Clear();
        EXPECT_EQ(LoggedValues(world), c.kept);
        EXPECT_TRUE(world.fake.Registry().HasKey(RootKey::LocalMachine, kUninstallKey)) << "the way to finish it";
        // A file from another group than the obstacle: one failure must not end the removal early.
        EXPECT_FALSE(world.fake.Files().Exists("C:\\Lib\\Source\\Orvik.pas")) << "the rest is undone";

        // With the fault gone, the entries left in the log are enough to finish. The second
        // removal then clears the log and the Programs and Features entry, which the first one had
        // to leave.
        EXPECT_TRUE(RemoveInstalled(*world.session));
        EXPECT_TRUE(world.LogNames().empty());
        EXPECT_FALSE(world.fake.Registry().HasKey(RootKey::LocalMachine, kUninstallKey));
        for (const char* gone : {"C:\\Lib\\Package", "C:\\Lib\\Units", "C:\\Lib\\Source", "C:\\IDE\\bin\\dclOrvik.bpl"})
            EXPECT_FALSE(world.fake.Files().Exists(gone)) << gone;
        EXPECT_EQ(world.IdeDump("\\Known Packages"), packagesBefore);
        for (const auto& [page, list] : Pages(world)) EXPECT_EQ(list.find("TQuarryAlpha"), std::string::npos) << page;
    }
}

TEST(StepsRemoveInstalled, AFolderHoldingTheUsersFilesIsNoLongerTheInstallations) {
    StepsWorld world(Ide::CppBuilderXE7);
    SeedDistribution(world);
    Install(world);
    world.fake.Files().AddFile("C:\\Lib\\Source\\Mine.pas", "mine");
    // The folder stays here as well, but this time the removal counts as complete. Nothing of the
    // installation is left in it, so keeping its entry would make each later removal try again for
    // no gain.
    EXPECT_TRUE(RemoveInstalled(*world.session));
    EXPECT_TRUE(world.LogNames().empty());
    EXPECT_TRUE(world.fake.Files().Exists("C:\\Lib\\Source\\Mine.pas"));
}

// Registry calls of one removal of Count logged files, of which every
// KeepEvery-th (0: none) cannot be deleted and stays in the log.
std::size_t RegistryCallsOfRemoval(int count, int keepEvery) {
    StepsWorld world(Ide::DelphiXE7);
    world.log->LogDir("C:\\Lib\\Many");
    for (int i = 1; i <= count; ++i) {
        const std::string path = "C:\\Lib\\Many\\F" + std::to_string(i) + ".dcu";
        // The time marks the file as unchanged, so the removal uses DeleteFile, the operation the
        // fault below waits for. A changed file would be recycled instead and never meet it.
        world.fake.Files().AddFile(path, "dcu", platform::kAttrArchive, kMarked);
        world.log->LogItem(LogEntry::File, path);
    }
    world.log->WriteCounts(world.session->SetupDir);
    world.fake.Faults().FailWhen([keepEvery](const std::string& op, const std::string& subject) {
        // This test has to come first. Other operations have subjects without a file number, which
        // would make stoi throw, and keepEvery 0 would divide by zero in the remainder below.
        if (op != "DeleteFile" || keepEvery == 0) return false;
        // The number starts after the last capital F and stoi stops at the dot:
        // "C:\Lib\Many\F14.dcu" gives 14. With keepEvery 7 the remainder is 0, so that file cannot
        // be deleted.
        const int number = std::stoi(subject.substr(subject.rfind('F') + 1));
        return number % keepEvery == 0;
    });
    // Recording starts after the files were logged, so the calls that built the log are not
    // counted.
    world.fake.Faults().RecordLog(true);
    const bool whole = RemoveInstalled(*world.session).Done;
    EXPECT_EQ(whole, keepEvery == 0);
    const Strings& operations = world.fake.Faults().Log();
    // Finding "Reg" from position 0 with rfind tests how the name begins. File operations such as
    // DeleteFile are left out of the count.
    const auto calls = static_cast<std::size_t>(std::count_if(
        operations.begin(), operations.end(), [](const std::string& op) { return op.rfind("Reg", 0) == 0; }));
    world.fake.Faults().Clear();
    // The division rounds down, as it has to: of 20 files with keepEvery 7, F7 and F14 stay, and
    // 20 / 7 is 2. This listing makes registry calls of its own, so it comes after the count was
    // taken.
    EXPECT_EQ(world.log->ReadLogEntries(LogEntry::File).size(),
              keepEvery == 0 ? 0u : static_cast<std::size_t>(count / keepEvery));
    return calls;
}

TEST(StepsRemoveInstalled, CostsAtMostTwoRegistryCallsPerLoggedFile) {
    // What the removal does once (the IDE's paths, the entry, the settings)
    // drops out of the difference: each further file may cost its listing
    // and, when something else stays, the deletion of its log value.
    for (const int keepEvery : {0, 2, 7}) {
        SCOPED_TRACE(keepEvery);
        const std::size_t few = RegistryCallsOfRemoval(20, keepEvery);
        const std::size_t many = RegistryCallsOfRemoval(160, keepEvery);
        // 160 - 20 leaves 140 further files at two calls each, 280 in all. The difference is
        // unsigned: if the larger removal needed fewer calls, it would wrap to a huge number and
        // the check would fail.
        EXPECT_LE(many - few, 2u * 140u) << few << " calls for 20 files, " << many << " for 160";
    }
}

// The distributions a removal never touches are looked up once, not for every
// file: one in a folder with a short name (a temporary folder often has one)
// costs a file system call for each look.
TEST(StepsRemoveInstalled, LooksTheSparedDistributionsUpOncePerRemoval) {
    StepsWorld world(Ide::DelphiXE7);
    world.fake.Files().AddFolder("D:\\Temp Setup\\Dist");
    world.fake.Files().SetShortName("D:\\Temp Setup", "TEMPSE~1");
    // Both folders are given by the short name, so each must be resolved before paths can be
    // compared with it.
    world.session->SetupDir = "D:\\TEMPSE~1\\Dist\\";
    world.session->SourceDir = "D:\\TEMPSE~1\\Dist\\";
    world.log->LogDir("C:\\Lib\\Many");
    for (int i = 1; i <= 50; ++i) {
        const std::string path = "C:\\Lib\\Many\\F" + std::to_string(i) + ".dcu";
        world.fake.Files().AddFile(path, "dcu", platform::kAttrArchive, kMarked);
        world.log->LogItem(LogEntry::File, path);
    }
    int lookups = 0;
    // The predicate serves as a counter here. It sees each call's operation, notes the lookups and
    // returns false, so nothing fails.
    world.fake.Faults().FailWhen([&lookups](const std::string& op, const std::string&) {
        if (op == "GetLongPathName") ++lookups;
        return false;
    });
    EXPECT_TRUE(RemoveInstalled(*world.session));
    EXPECT_FALSE(world.fake.Files().Exists("C:\\Lib\\Many"));
    // One lookup each for SetupDir and SourceDir. Looking them up again for each file would cost
    // far more with 50 files.
    EXPECT_LE(lookups, 2);
}

TEST(StepsRemoveInstalled, AnInstallationWhoseLogCannotBeWrittenMakesNothingItCouldNotRecord) {
    StepsWorld world(Ide::CppBuilderXE7);
    SeedDistribution(world);
    const std::string ide = world.IdeDump();
    // Every log write is given up after its two messages.
    world.fake.Faults().FailWhen([](const std::string& op, const std::string& subject) {
        // Opening and creating the log's key both fail, so there is no way round to writing an
        // entry. Other keys keep working, which means the IDE could still be changed if a step
        // went on without its log.
        return (op == "RegCreateKey" || op == "RegOpenKey") && subject.find("\\Log") != std::string::npos;
    });
    Install(world);
    world.fake.Faults().Clear();
    // Even C:\Lib is missing: a step that cannot record a folder, file or registration leaves it
    // out, since no removal could find it later.
    EXPECT_FALSE(world.fake.Files().Exists("C:\\Lib")) << "no folder, no file";
    EXPECT_FALSE(world.fake.Files().Exists("C:\\IDE\\bin\\dclOrvik.bpl"));
    EXPECT_EQ(world.IdeDump(), ide) << "no path entry, package or component";
    // The user is told about the failure.
    EXPECT_FALSE(world.fake.Ui().messages.empty());
}

TEST(StepsRemoveInstalled, TakesTheRecordedEntriesOutOfEnvOptionsWhateverTheRegistryHolds) {
    // A run ended between the registry's write and EnvOptions.proj's leaves the
    // entry in the file alone; a save cut short leaves its temporary file.
    const std::string appData = "C:\\Users\\Ann\\AppData\\Roaming";
    const std::string file = appData + "\\Embarcadero\\BDS\\15.0\\EnvOptions.proj";
    // Builds the file text for both platforms from their two library paths. The text before and
    // after can then differ in the path entries alone, and the comparison below also covers the
    // line ends and the indentation.
    const auto envOptions = [](const std::string& win32, const std::string& win64) {
        return "<Project>\r\n  <PropertyGroup Condition=\"'$(Platform)'=='Win32'\">\r\n    <DelphiLibraryPath>" +
               win32 +
               "</DelphiLibraryPath>\r\n  </PropertyGroup>\r\n  <PropertyGroup "
               "Condition=\"'$(Platform)'=='Win64'\">\r\n"
               "    <DelphiLibraryPath>" +
               win64 + "</DelphiLibraryPath>\r\n  </PropertyGroup>\r\n</Project>\r\n";
    };
    StepsWorld world(Ide::DelphiXE7);
    world.fake.Shell().environment["APPDATA"] = appData;
    const std::string before = envOptions("$(BDSLIB)\\$(Platform)\\release", "$(BDSLIB)\\$(Platform)\\release");
    // The entries are put into the file and not into the registry, as after a run that ended
    // between the two writes.
    world.fake.Files().AddFile(file, envOptions("$(BDSLIB)\\$(Platform)\\release;C:\\Lib\\Orvik",
                                                "$(BDSLIB)\\$(Platform)\\release;C:\\Lib\\Orvik\\Win64"));
    world.fake.Files().AddFile(file + ".orvik-new", "half");
    const std::string ide = world.IdeDump();
    // The log holds just these two path entries, no files or folders. They have to be enough to
    // clean the file, each in the property group of its platform.
    world.log->WriteLogText("SearchPath", "C:\\Lib\\Orvik");
    world.log->WriteLogText("SearchPath64", "C:\\Lib\\Orvik\\Win64");
    EXPECT_TRUE(RemoveInstalled(*world.session));
    // A missing file reads as an empty text here, so a removal that deleted the project file would
    // fail this check and not crash the test.
    EXPECT_EQ(world.fake.Files().Content(file).value_or(""), before);
    EXPECT_FALSE(world.fake.Files().Exists(file + ".orvik-new"));
    EXPECT_EQ(world.IdeDump(), ide) << "the registry did not hold them";
    EXPECT_TRUE(world.LogNames().empty());
}

TEST(StepsRemoveInstalled, WithoutALogNothingIsRemovedButTheLogAndEntryAreSettled) {
    StepsWorld world(Ide::CppBuilderXE7);
    world.fake.Registry().SetString(RootKey::LocalMachine, kUninstallKey, "DisplayName", "Orvik");
    // This file lies where an installation would have put it, but no log entry names it. The
    // removal goes by the log and not by the place or the name.
    world.fake.Files().AddFile("C:\\Lib\\Units\\Orvik.dcu", "someone's");
    const std::string ide = world.IdeDump();
    RemoveInstalled(*world.session);
    EXPECT_TRUE(world.fake.Files().Exists("C:\\Lib\\Units\\Orvik.dcu"));
    EXPECT_EQ(world.IdeDump(), ide);
    // The key is there afterwards although no installation wrote it, and so are the two cleared
    // path values below.
    EXPECT_TRUE(world.fake.Registry().HasKey(RootKey::CurrentUser, world.LogKey()));
    EXPECT_TRUE(world.LogNames().empty());
    EXPECT_EQ(world.fake.Registry().ValueNames(RootKey::CurrentUser, world.ChoicesKey()),
              (Strings{"InstalledDocPath", "InstalledHelpPath"}));
    EXPECT_FALSE(world.fake.Registry().HasKey(RootKey::LocalMachine, kUninstallKey));
}

TEST(StepsRemoveInstalled, RecordedPathEntriesLeaveEveryPathAllOccurrencesAndOnlyThem) {
    StepsWorld world(Ide::CppBuilderXE7);
    // Case does not matter, so the first two spellings go. The one with a backslash at its end is
    // a different entry and stays, though it loses the blank before it when the list is written
    // back.
    world.SetText("\\C++\\Paths\\Win32", "LibraryPath", "X;C:\\Lib\\Orvik;c:\\lib\\orvik; C:\\Lib\\Orvik\\;Y");
    world.SetText("\\C++\\Paths\\Win64", "LibraryPath", "C:\\Lib\\Orvik\\Win64;Z;c:\\lib\\orvik\\win64");
    world.SetText("\\C++\\Paths\\Win64", "IncludePath", "I;C:\\Lib\\Orvik\\Win64;C:\\Lib\\Other\\Win64");
    world.SetText("\\Library", "Browsing Path", "B;C:\\Lib\\Orvik\\Source;c:\\LIB\\orvik\\source");
    world.log->WriteLogText("SearchPath", "C:\\Lib\\Orvik");
    // The log names this entry for the include path, and no SearchPath64 is recorded. Both
    // spellings still leave the Win64 library path, where just Z remains, because recorded entries
    // are taken out of all the IDE's paths.
    world.log->WriteLogText("IncludePath64", "C:\\Lib\\Orvik\\Win64");
    world.log->WriteLogText("BrowsePath", "C:\\Lib\\Orvik\\Source");
    RemoveInstalled(*world.session);
    EXPECT_EQ(world.Text("\\C++\\Paths\\Win32", "LibraryPath"), "X;C:\\Lib\\Orvik\\;Y");
    EXPECT_EQ(world.Text("\\C++\\Paths\\Win64", "LibraryPath"), "Z");
    EXPECT_EQ(world.Text("\\C++\\Paths\\Win64", "IncludePath"), "I;C:\\Lib\\Other\\Win64");
    EXPECT_EQ(world.Text("\\Library", "Browsing Path"), "B");
}

TEST(StepsRemoveInstalled, ALogValueOfAnotherTypeDoesNotStopTheRemoval) {
    StepsWorld world(Ide::CppBuilderXE7);
    // A number stands where the log normally holds text. The entry cannot be used as a path, but
    // the browsing path and the file recorded after it must still be undone.
    world.fake.Registry().SetDword(RootKey::CurrentUser, world.LogKey(), "SearchPath", 7);
    world.SetText("\\Library", "Browsing Path", "B;C:\\Src");
    world.log->WriteLogText("BrowsePath", "C:\\Src");
    world.fake.Files().AddFile("C:\\Lib\\a.dcu", "a");
    world.log->LogTarget("C:\\Lib");
    // The file entry is written by hand and no FileCount goes with it; the removal finds the file
    // through the entry itself.
    world.log->WriteLogText("File1", "C:\\Lib\\a.dcu");
    EXPECT_NO_THROW(RemoveInstalled(*world.session));
    EXPECT_FALSE(world.fake.Files().Exists("C:\\Lib\\a.dcu"));
    EXPECT_EQ(world.Text("\\Library", "Browsing Path"), "B");
}

// ---- help

TEST(StepsRemoveHelp, Delphi7RegistrationIsUndoneInTheFilesItEdited) {
    StepsWorld world(Ide::Delphi7);
    testing::FakeFileTree& files = world.fake.Files();
    // Copies of the two help files as the world made them. The removal has to bring them back to
    // this text exactly.
    const std::string ohl = *files.Content("C:\\D7\\Help\\d7.ohl");
    const std::string ohi = *files.Content("C:\\D7\\Help\\d7.ohi");
    files.AddFile("C:\\D7\\Help\\ORVIK.HLP", "help");
    files.AddFile("C:\\D7\\Help\\ORVIK.CNT", "contents");
    files.AddFile("C:\\D7\\Help\\XORVIK.HLP", "another product");
    // The folder is given with the IDE's macro, which stands for C:\D7 here, so registering has to
    // expand it to find the help file.
    world.session->HelpFolder = "$(DELPHI)\\Help";
    world.SetSections({"[REGISTER]", "HELP=ORVIK.HLP"});
    RegisterListed(*world.session);
    // The log holds the file name without its folder. The checks that follow need the registration
    // to have edited d7.ohl, or restoring it would prove nothing.
    ASSERT_EQ(world.LogText("Help1"), "ORVIK.HLP");
    ASSERT_NE(*files.Content("C:\\D7\\Help\\d7.ohl"), ohl);
    // The IDE rebuilds its caches; another product's lines name XORVIK.HLP.
    files.AddFile("C:\\D7\\Help\\d7.gid", "cache", platform::kAttrHidden);
    files.AddFile("C:\\D7\\Help\\ORVIK.GID", "cache");
    files.AddFile("C:\\D7\\Help\\other.ohl", ":LINK ORVIK.HLP\r\n");  // not an IDE file: untouched

    RemoveInstalled(*world.session);
    EXPECT_EQ(files.Content("C:\\D7\\Help\\d7.ohl"), ohl);
    EXPECT_EQ(files.Content("C:\\D7\\Help\\d7.ohi"), ohi);
    // The log names ORVIK.HLP alone. Its contents file and its cache share the base name and go
    // with it, and the IDE's own cache d7.gid goes too, although it is hidden.
    for (const char* gone :
         {"C:\\D7\\Help\\ORVIK.HLP", "C:\\D7\\Help\\ORVIK.CNT", "C:\\D7\\Help\\ORVIK.GID", "C:\\D7\\Help\\d7.gid"})
        EXPECT_FALSE(files.Exists(gone)) << gone;
    EXPECT_TRUE(files.Exists("C:\\D7\\Help\\XORVIK.HLP"));
    EXPECT_EQ(files.Content("C:\\D7\\Help\\other.ohl"), ":LINK ORVIK.HLP\r\n");
}

TEST(StepsRemoveHelp, CppBuilder1EditsBcbhelpCfgAndLeavesOtherProductsLines) {
    StepsWorld world(Ide::CppBuilder1);
    testing::FakeFileTree& files = world.fake.Files();
    // The last line names the file with a full path and still counts, while XORVIK.HLP merely ends
    // in the same letters and stays.
    files.AddFile("C:\\CB1\\Help\\bcbhelp.cfg", ":LINK bcb.hlp\r\n:LINK XORVIK.HLP\r\n:LINK D:\\LIB\\ORVIK.HLP\r\n");
    files.AddFile("C:\\CB1\\Help\\bcb.cnt", ":INDEX C++Builder=bcb.hlp\r\n:INDEX Orvik=D:\\LIB\\ORVIK.HLP\r\n");
    RemoveHelp(*world.session, "ORVIK.HLP");
    EXPECT_EQ(files.Content("C:\\CB1\\Help\\bcbhelp.cfg"), ":LINK bcb.hlp\r\n:LINK XORVIK.HLP\r\n");
    EXPECT_EQ(files.Content("C:\\CB1\\Help\\bcb.cnt"), ":INDEX C++Builder=bcb.hlp\r\n");
}

TEST(StepsRemoveHelp, WithoutTheIdesRootFolderNothingIsTouched) {
    StepsWorld world(Ide::Delphi7);
    // With the IDE's key gone, the model built next finds no root folder in the registry. The
    // ASSERT below makes sure the test really starts from that state.
    world.fake.Registry().DeleteTree(RootKey::LocalMachine, world.facts.regKey);
    // A model built without a root folder: every help name would be relative.
    TComponentInstall ide(world.fake.Platform(), world.state, "Delphi", 7, "Delphi 7", false);
    ASSERT_TRUE(ide.RootDir.empty());
    SetupSession session(world.fake.Platform(), world.state, ide, *world.registry, *world.log, world.config);
    // Recording starts once the objects are built, so their own registry reads do not appear in
    // it.
    world.fake.Faults().RecordLog(true);
    RemoveHelp(session, "ORVIK.HLP");
    // No call at all is expected, not even a look at whether a file exists: a relative name would
    // point into whatever folder is current at that moment.
    EXPECT_TRUE(world.fake.Faults().Log().empty());
}

TEST(StepsRegisterHelp, ALockedHelpCacheStillCountsAsRegisteredAndIsLogged) {
    StepsWorld world(Ide::Delphi7);
    world.fake.Files().AddFile("C:\\D7\\Help\\ORVIK.HLP", "help");
    world.fake.Files().AddFile("C:\\D7\\Help\\d7.gid", "cache");
    // The cache is locked, as it would be while the help is open, so it cannot be deleted during
    // the registration.
    world.fake.Files().SetLocked("C:\\D7\\Help\\d7.gid", true);
    world.session->HelpFolder = "C:\\D7\\Help";
    world.SetSections({"[REGISTER]", "HELP=ORVIK.HLP"});
    RegisterListed(*world.session);
    EXPECT_EQ(world.paragraphs, (Strings{"Helpfile ORVIK.HLP registered", "No Packages installed"}));
    // The entry must be written despite the locked cache, because the help files were edited and a
    // later removal needs it to undo that.
    EXPECT_EQ(world.LogText("Help1"), "ORVIK.HLP");
}

}  // namespace
}  // namespace orvik::steptest
