// A distribution for several IDE versions: how its layout is found, which IDEs
// a run takes, and the unattended runs over them (install into every installed
// one, "/IDES=", removal per IDE and of all), against a machine with 11 and 12.
#include <gtest/gtest.h>

#include "SeveralIdesWorld.h"
#include "config/MultiDistribution.h"
#include "setup/MultiSetup.h"

namespace orvik {
namespace {

using namespace severaltest;

// Stands for one program start. The arguments go both to the fake shell and to the parser, and the
// layout is looked up again from the program path. The registry and the files live on in world, so
// calls in a row act on the same machine. NewState empties the log, so Logged sees the last run
// only and has to be asked before the next call. The message boxes are not emptied here: a test
// that counts them clears them itself.
TExitCode RunSetup(SeveralIdesWorld& world, std::vector<std::string> arguments) {
    world.fake.Shell().arguments = arguments;
    SetupState state = world.NewState();
    platform::Platform& platform = world.fake.Platform();
    const DistributionLayout layout = FindProgramDistribution(platform.files, world.fake.Shell().programPath);
    return RunSeveral(platform, state, layout, ParseCommandLine(arguments));
}

// Keeps the order of Parts, so a comparison with a list checks the sorting as well as the names.
std::vector<std::string> PartNames(const DistributionLayout& layout) {
    std::vector<std::string> names;
    for (const IdePart& part : layout.Parts) names.push_back(part.Name);
    return names;
}

TEST(SeveralIdesLayout, SubfoldersWithAConfigurationAreTheIdesInNameOrder) {
    SeveralIdesWorld world;
    auto& files = world.fake.Files();
    files.AddFolder("C:\\Dist\\.git\\Setup.ini");  // a folder of that name is no configuration
    // A real file with a readable language, unlike the one above: only the leading dot of its
    // folder sets it apart from 10.4, and that is enough to leave it out.
    files.AddFile("C:\\Dist\\.hidden\\Setup.ini", "Language=Delphi 7");
    files.AddFile("C:\\Dist\\10.4\\Setup.ini", "Language=Delphi 10.4");
    const DistributionLayout layout = FindDistribution(world.fake.Platform().files, "C:\\Dist", "Setup.ini");
    EXPECT_TRUE(layout.ForSeveralIdes());
    // 10.4 was added last and still comes first, so the order is that of the names and not of
    // creation. The indexes below rest on it: Parts[1] is 11 here, while in the tests without 10.4
    // it is 12.
    EXPECT_EQ(PartNames(layout), (std::vector<std::string>{"10.4", "11", "12", "13"}));
    EXPECT_EQ(layout.Parts[1].Folder, "C:\\Dist\\11\\");
    EXPECT_EQ(layout.Parts[1].ConfigFile, "C:\\Dist\\11\\Setup.ini");
    // The configuration goes by the program's name.
    EXPECT_FALSE(FindDistribution(world.fake.Platform().files, "C:\\Dist", "Orvik.ini").ForSeveralIdes());
}

// The subfolders 11, 12 and 13 with their configurations are still there; the one file beside
// Setup.exe outweighs them. TopFolder is filled in for this kind of layout too, with its closing
// backslash.
TEST(SeveralIdesLayout, AConfigurationBesideTheProgramKeepsOneIde) {
    SeveralIdesWorld world;
    world.fake.Files().AddFile("C:\\Dist\\Setup.ini", SeveralIdesWorld::ConfigOf(kIdes[0]));
    const DistributionLayout layout = FindProgramDistribution(world.fake.Platform().files, "C:\\Dist\\Setup.exe");
    EXPECT_FALSE(layout.ForSeveralIdes());
    EXPECT_EQ(layout.TopFolder, "C:\\Dist\\");
}

// Two lookups with different answers for something missing: PartItemPath still gives a path inside
// the part, as for "Include", which neither 13 nor the top has, while PartFile gives an empty
// string.
TEST(SeveralIdesLayout, SharedItemsComeFromTheTopUnlessThePartHasItsOwn) {
    SeveralIdesWorld world;
    auto& files = world.fake.Files();
    files.AddFile("C:\\Dist\\Package\\Stray.bpl", "built for no IDE in particular");
    files.AddFile("C:\\Dist\\license.txt", "top licence");
    files.AddFile("C:\\Dist\\12\\license.rtf", "{\\rtf 12}");
    files.AddFile("C:\\Dist\\tessel\\tessel.dll", "add-on");
    platform::FileSystem& fs = world.fake.Platform().files;
    const DistributionLayout layout = FindDistribution(fs, "C:\\Dist", "Setup.ini");
    // References into layout.Parts, in name order, so they hold only as long as layout does. The
    // cases below point to them in turn.
    const IdePart& p11 = layout.Parts[0];
    const IdePart& p12 = layout.Parts[1];
    const IdePart& p13 = layout.Parts[2];
    struct Case {
        const IdePart* part;
        const char* item;
        const char* expected;
    };
    // "source" is asked for in lower case although the seeded folder is "Source": the lookup finds
    // it all the same, and the path keeps the spelling of the request. "Doc" shows both sides of
    // the rule: 11 has none and gets the top one, 13 has its own and gets that.
    const Case cases[] = {
        {&p11, "Doc", "C:\\Dist\\Doc"},
        {&p13, "Doc", "C:\\Dist\\13\\Doc"},
        {&p11, "source", "C:\\Dist\\source"},
        {&p12, "Demos", "C:\\Dist\\Demos"},
        {&p11, "Package", "C:\\Dist\\11\\Package"},  // never shared, even when the top has one
        {&p11, "Units", "C:\\Dist\\11\\Units"},
        {&p13, "Include", "C:\\Dist\\13\\Include"},
        {&p12, "tessel", "C:\\Dist\\tessel"},
    };
    for (const Case& c : cases) EXPECT_EQ(PartItemPath(fs, layout, *c.part, c.item), c.expected) << c.item;
    // The names a licence may have. 11 has neither, so the search reaches license.txt in the top
    // folder; 12 has its own license.rtf, which wins over the top file.
    const std::vector<std::string> licence = {"license.rtf", "license.txt"};
    EXPECT_EQ(PartFile(fs, layout, p11, licence), "C:\\Dist\\license.txt");
    EXPECT_EQ(PartFile(fs, layout, p12, licence), "C:\\Dist\\12\\license.rtf");
    EXPECT_EQ(PartFile(fs, layout, p11, {"nothing.txt"}), "");
}

TEST(SeveralIdesChoice, WhichIdesARunTakes) {
    SeveralIdesWorld world;
    platform::Platform& platform = world.fake.Platform();
    const DistributionLayout layout = FindDistribution(platform.files, "C:\\Dist", "Setup.ini");
    std::vector<PartInfo> parts = ReadParts(platform, layout);
    ASSERT_EQ(parts.size(), 3u);
    EXPECT_EQ(parts[0].Language, "Delphi 11 Alexandria");
    // The configuration's LanguageVersion, the first two characters of the key "37.0". The
    // subfolder is called 13, so the two numbers of one IDE differ and a list may use either.
    EXPECT_EQ(parts[2].Version, 37);
    EXPECT_TRUE(parts[0].IdeInstalled);
    EXPECT_TRUE(parts[1].IdeInstalled);
    EXPECT_FALSE(parts[2].IdeInstalled);
    // Set by hand so that the removal rows need no real installation. The install rows still
    // choose 12: having the library already is no reason to pass an IDE over.
    parts[1].LibraryInstalled = true;  // as if Orvik were in 12 only

    // chosen holds indexes into parts, not versions or subfolder names: 0 is 11, 1 is 12 and 2 is
    // 13.
    struct Case {
        const char* ides;
        bool removal;
        std::vector<size_t> chosen;
        bool error;
    };
    // One bad name spoils the whole list: "22,99" chooses nothing, although 22 alone would give
    // index 0. Order and spacing do not count, so " 12 ; 11" gives {0, 1} and not {1, 0}. An IDE
    // that is not on the machine is an error only when it is named; with an empty list it is
    // passed over.
    const Case cases[] = {
        {"", false, {0, 1}, false},          // every installed IDE
        {"22,23", false, {0, 1}, false},     // BDS versions
        {"23.0", false, {1}, false},         // with ".0"
        {" 12 ; 11", false, {0, 1}, false},  // subfolder names, in distribution order
        {"37", false, {}, true},             // in the distribution, not on the machine
        {"13", false, {}, true},
        {"22,99", false, {}, true},  // not in the distribution: nothing at all
        {"Florence", false, {}, true},
        {"", true, {1}, false},    // removal: where the library is installed
        {"13", true, {2}, false},  // a named removal needs no IDE
    };
    for (const Case& c : cases) {
        // An empty Error means the choice can be used. Both fields are compared, so that a refused
        // list cannot leave a partial choice behind.
        const PartChoice choice = ChooseParts(parts, c.ides, c.removal);
        EXPECT_EQ(choice.Chosen, c.chosen) << c.ides;
        EXPECT_EQ(!choice.Error.empty(), c.error) << c.ides << ": " << choice.Error;
    }
    const PartChoice all = ChooseParts(parts, "", false);
    ASSERT_EQ(all.Skipped.size(), 1u);
    EXPECT_EQ(all.Skipped[0], "Delphi 13 Florence (subfolder 13): the IDE is not installed on this computer");
}

TEST(SeveralIdesUnattended, InstallsIntoEveryInstalledIdeEachItsOwnInstallation) {
    SeveralIdesWorld world;
    ASSERT_EQ(RunSetup(world, {"/SILENT"}), TExitCode::Success) << world.LogText();
    const auto& files = world.fake.Files();
    const auto& reg = world.fake.Registry();
    // 13 stays in the loop on purpose: comparing with ide.installed also proves that nothing was
    // written for the IDE that is missing.
    for (const SeededIde& ide : kIdes) {
        const std::string common = CommonOf(ide);
        const std::string suffix = ide.suffix;
        EXPECT_EQ(files.Exists(common + "\\Bpl\\OrvikD" + suffix + ".bpl"), ide.installed) << ide.language;
        EXPECT_EQ(files.Exists(common + "\\Orvik\\Orvik.Grid.dcu"), ide.installed);
        // The shared groups reach every IDE.
        EXPECT_EQ(files.Exists(common + "\\Orvik\\Source\\Orvik.Grid.pas"), ide.installed);
        EXPECT_EQ(files.Exists(common + "\\Orvik\\Doc\\Orvik.pdf"), ide.installed);
        // The projects folder is every IDE's: each has its demos in a folder of its own there.
        EXPECT_EQ(files.Exists(DemoOf(ide)), ide.installed);
        // Each IDE gets its own packages.
        if (ide.installed) {
            // The unit has the same file name for each IDE, so its existence cannot show a mix-up.
            // The seeded text can: "dcu 280" belongs to 11 and "dcu 290" to 12.
            EXPECT_EQ(files.Content(common + "\\Orvik\\Orvik.Grid.dcu").value_or(""), "dcu " + suffix);
        }
        EXPECT_EQ(reg.HasKey(RootKey::LocalMachine, EntryKey(ide)), ide.installed);
        if (!ide.installed) continue;
        // The command names the IDE and the log it removes.
        const std::string command = std::string("\"C:\\Dist\\Setup.exe\" /Remove /SECTION=\"Orvik\\Install\\Delphi") +
                                    ide.language + "\" \"/IDES=" + ide.subfolder + "\"";
        // The list names the subfolder, so for 11 the command ends in "/IDES=11" with the quotes
        // around the whole argument.
        EXPECT_EQ(reg.GetString(RootKey::LocalMachine, EntryKey(ide), "UninstallString"), command);
        EXPECT_EQ(reg.GetString(RootKey::LocalMachine, EntryKey(ide), "QuietUninstallString"), command + " /SILENT");
        EXPECT_EQ(reg.GetString(RootKey::LocalMachine, EntryKey(ide), "DisplayVersion"), "4.0");
        // The value's name is the full path of the installed package and its data the description,
        // both from the configuration's line "PACKAGE=OrvikD280.bpl Orvik design" in the case of
        // 11.
        EXPECT_EQ(reg.GetString(RootKey::CurrentUser, IdeKey(ide) + "\\Known Packages",
                                common + "\\Bpl\\OrvikD" + suffix + ".bpl"),
                  "Orvik design");
    }
    EXPECT_TRUE(world.Logged("skipped: Delphi 13 Florence (subfolder 13): the IDE is not installed on this computer"))
        << world.LogText();
    EXPECT_TRUE(world.Logged("result: Delphi 11 Alexandria (subfolder 11): exit code 0 (done)"));
    EXPECT_TRUE(world.Logged("result: Delphi 12 Athens (subfolder 12): exit code 0 (done)"));
    EXPECT_TRUE(world.Logged("finish: Installing Orvik for Delphi 11 Alexandria"));
    EXPECT_TRUE(world.Logged("finish: Installing Orvik for Delphi 12 Athens"));
}

TEST(SeveralIdesUnattended, IdesListTakesOnlyThoseAndOneNotInstalledChangesNothing) {
    SeveralIdesWorld world;
    ASSERT_EQ(RunSetup(world, {"/SILENT", "/IDES=23"}), TExitCode::Success) << world.LogText();
    EXPECT_FALSE(world.fake.Registry().HasKey(RootKey::LocalMachine, EntryKey(kIdes[0])));
    EXPECT_TRUE(world.fake.Registry().HasKey(RootKey::LocalMachine, EntryKey(kIdes[1])));
    EXPECT_TRUE(world.Logged("skipped: Delphi 11 Alexandria (subfolder 11): not named by \"/IDES=\""));

    // Each list pairs an IDE that could be installed with one that cannot: 37 is in the
    // distribution but not on the machine, Florence is no name the list knows. The machine must
    // stay as it is, so the whole list is checked before work on the good one starts.
    for (const char* list : {"/IDES=22,37", "/IDES=11,Florence"}) {
        const std::string before = world.Machine();
        // Boxes pile up over the runs; without this the count of one would fail on the second
        // list. The refusal is shown even under "/SILENT".
        world.fake.Ui().messages.clear();
        EXPECT_EQ(RunSetup(world, {"/SILENT", list}), TExitCode::IdeNotInstalled) << list;
        EXPECT_EQ(world.Machine(), before) << list;
        ASSERT_EQ(world.fake.Ui().messages.size(), 1u) << list;
        EXPECT_NE(world.fake.Ui().messages[0].text.find("Nothing has been changed."), std::string::npos);
    }
}

TEST(SeveralIdesUnattended, NoInstalledIdeIsExitCodeSeven) {
    SeveralIdesWorld world;
    // Two ways of not being installed: 11 loses its registry key, 12 keeps its key but the folder
    // its RootDir names is gone. Either one is enough to rule an IDE out.
    world.fake.Registry().DeleteTree(RootKey::LocalMachine, IdeKey(kIdes[0]));
    world.fake.Files().Remove(RootOf(kIdes[1]));  // removed, its keys left behind
    const std::string before = world.Machine();
    EXPECT_EQ(RunSetup(world, {"/SILENT"}), TExitCode::IdeNotInstalled);
    EXPECT_EQ(world.Machine(), before);
}

TEST(SeveralIdesUnattended, AFailureInOneLeavesItAndTheOthersGoOn) {
    SeveralIdesWorld world;
    // 11's folders on a drive without room: that installation stops before it changes anything.
    world.fake.Files().SetFreeBytes("D:", 1);
    // Moves only 11's common folder to the full drive. 12 keeps its own on C:, otherwise the lack
    // of space would stop both.
    world.fake.Registry().SetString(RootKey::CurrentUser, "Software\\Embarcadero\\BDS\\22.0\\Environment Variables",
                                    "BDSCOMMONDIR", "D:\\Common22");
    world.fake.Files().AddFolder("D:\\Common22\\Bpl");
    // Taken after the variable was changed, so the later comparison shows only what the setup did.
    const std::string before11 = world.fake.Registry().Export(RootKey::CurrentUser, "Software\\Embarcadero\\BDS\\22.0");
    // The run as a whole reports 11's failure, even though 12 came after it and succeeded.
    EXPECT_EQ(RunSetup(world, {"/SILENT"}), TExitCode::NotEnoughSpace) << world.LogText();
    EXPECT_TRUE(world.Logged("result: Delphi 11 Alexandria (subfolder 11): exit code 9 (not enough free space)"))
        << world.LogText();
    EXPECT_TRUE(world.Logged("result: Delphi 12 Athens (subfolder 12): exit code 0 (done)"));
    EXPECT_FALSE(world.fake.Registry().HasKey(RootKey::LocalMachine, EntryKey(kIdes[0])));
    EXPECT_EQ(world.fake.Registry().Export(RootKey::CurrentUser, "Software\\Embarcadero\\BDS\\22.0"), before11);
    EXPECT_TRUE(world.fake.Registry().HasKey(RootKey::LocalMachine, EntryKey(kIdes[1])));
}

TEST(SeveralIdesUnattended, ACopyThatFailsInOneIdeRollsThatOneBackAndTheOthersGoOn) {
    SeveralIdesWorld world;
    const std::string before = world.Machine();
    // 11's compiled unit cannot be read for its copy (the fake names a copy by its source): that
    // installation fails half way, after its packages went in.
    world.fake.Faults().FailWhen([](const std::string& operation, const std::string& subject) {
        // Matches the source path, so 12's copies and the shared groups pass, as do 11's packages
        // from its Package folder.
        return operation == "CopyFile" && subject.find("\\Dist\\11\\Units\\") != std::string::npos;
    });
    const TExitCode code = RunSetup(world, {"/SILENT"});
    // The fault must be gone before the removal below, which is to run on a file system that
    // works.
    world.fake.Faults().FailWhen(nullptr);
    EXPECT_NE(code, TExitCode::Success) << world.LogText();
    EXPECT_TRUE(world.Logged("result: Delphi 12 Athens (subfolder 12): exit code 0 (done)")) << world.LogText();
    // 11 as before the run; 12 installed whole.
    EXPECT_FALSE(world.fake.Registry().HasKey(RootKey::LocalMachine, EntryKey(kIdes[0])));
    EXPECT_FALSE(world.fake.Files().Exists(CommonOf(kIdes[0]) + "\\Orvik"));
    EXPECT_FALSE(world.fake.Files().Exists(CommonOf(kIdes[0]) + "\\Bpl\\OrvikD280.bpl"));
    EXPECT_TRUE(world.fake.Registry().HasKey(RootKey::LocalMachine, EntryKey(kIdes[1])));
    // With 12 removed again, the whole machine can be compared with its state before the first
    // run; a leftover of 11's rollback in the dump would show up here.
    ASSERT_EQ(RunSetup(world, {"/Remove", "/IDES=12", "/SILENT"}), TExitCode::Success);
    EXPECT_EQ(world.Machine(), before);
}

TEST(SeveralIdesUnattended, EachEntryRemovesItsOwnIdeAndBothRemovalsGiveTheMachineBack) {
    SeveralIdesWorld world;
    const std::string before = world.Machine();
    ASSERT_EQ(RunSetup(world, {"/SILENT"}), TExitCode::Success) << world.LogText();
    // 12's user settings with both IDEs installed: its Known Packages and path lists must come
    // through 11's removal unchanged, to the letter.
    const std::string with12 = world.fake.Registry().Export(RootKey::CurrentUser, IdeKey(kIdes[1]));
    const std::string files12 = CommonOf(kIdes[1]) + "\\Orvik\\Orvik.Grid.dcu";

    // The entry's own command: 11 goes, 12 stays whole.
    ASSERT_EQ(RunSetup(world, {"/Remove", "/IDES=11", "/SILENT"}), TExitCode::Success) << world.LogText();
    EXPECT_FALSE(world.fake.Registry().HasKey(RootKey::LocalMachine, EntryKey(kIdes[0])));
    EXPECT_FALSE(world.fake.Files().Exists(CommonOf(kIdes[0]) + "\\Orvik"));
    EXPECT_TRUE(world.fake.Registry().HasKey(RootKey::LocalMachine, EntryKey(kIdes[1])));
    EXPECT_EQ(world.fake.Registry().Export(RootKey::CurrentUser, IdeKey(kIdes[1])), with12);
    EXPECT_TRUE(world.fake.Files().Exists(files12));
    EXPECT_TRUE(world.fake.Files().Exists(DemoOf(kIdes[1])));
    EXPECT_FALSE(world.fake.Files().Exists(DemoOf(kIdes[0])));

    // "/REMOVE" without a list: every IDE the library is in (12 now).
    ASSERT_EQ(RunSetup(world, {"/REMOVE", "/SILENT"}), TExitCode::Success) << world.LogText();
    EXPECT_TRUE(
        world.Logged("skipped: Delphi 11 Alexandria (subfolder 11): Orvik for Delphi 11 Alexandria is not "
                     "installed"))
        << world.LogText();
    // The two removals together leave no trace in the dump, whichever way each was asked for: by
    // name, then without a list.
    EXPECT_EQ(world.Machine(), before);
}

TEST(SeveralIdesRemoval, TheEntrysRemovalAsksForItsOwnIdeAndNoKeepsIt) {
    SeveralIdesWorld world;
    ASSERT_EQ(RunSetup(world, {"/SILENT"}), TExitCode::Success);
    const std::string installed = world.Machine();
    auto& ui = world.fake.Ui();
    ui.messages.clear();
    // The single answer for the one question of this run. No ends it with Cancelled before
    // anything is removed, so the dump equals the one taken after the installation.
    ui.answers = {platform::MessageAnswer::No};
    EXPECT_EQ(RunSetup(world, {"/Remove", "/IDES=12"}), TExitCode::Cancelled);
    EXPECT_EQ(world.Machine(), installed);
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].caption, "Confirm");
    EXPECT_NE(ui.messages[0].text.find("Remove all Delphi 12 Athens Orvik components"), std::string::npos);

    ui.messages.clear();
    ui.answers = {platform::MessageAnswer::Yes};
    // Without "/SILENT" the same command asks again, and Yes takes 12 only.
    EXPECT_EQ(RunSetup(world, {"/Remove", "/IDES=12"}), TExitCode::Success);
    EXPECT_FALSE(world.fake.Registry().HasKey(RootKey::LocalMachine, EntryKey(kIdes[1])));
    EXPECT_TRUE(world.fake.Registry().HasKey(RootKey::LocalMachine, EntryKey(kIdes[0])));
    ASSERT_EQ(ui.messages.size(), 2u);  // the question, then "Orvik is removed"
    EXPECT_EQ(ui.messages[1].text, "Orvik is removed");
}

// Both IDEs go in a single run here, each with its own result line, where the test of the entries
// takes them one at a time.
TEST(SeveralIdesUnattended, RemoveWithoutAListTakesEveryInstallation) {
    SeveralIdesWorld world;
    const std::string before = world.Machine();
    ASSERT_EQ(RunSetup(world, {"/SILENT"}), TExitCode::Success);
    ASSERT_EQ(RunSetup(world, {"/REMOVE", "/SILENT"}), TExitCode::Success) << world.LogText();
    EXPECT_TRUE(world.Logged("result: Delphi 11 Alexandria (subfolder 11): exit code 0 (done)"));
    EXPECT_TRUE(world.Logged("result: Delphi 12 Athens (subfolder 12): exit code 0 (done)"));
    EXPECT_EQ(world.Machine(), before);
}

}  // namespace
}  // namespace orvik
