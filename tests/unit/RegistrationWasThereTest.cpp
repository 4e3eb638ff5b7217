// A registration that was there before the installation is the user's (or
// another program's): recorded as such, not undone by the removal, and a
// text the installation changed gets its earlier text back. A palette page
// the installation made goes once its removal has emptied it. A line of the
// IDE's OpenHelp files that named the help file before stays, and so does the
// help file it names.
#include <gtest/gtest.h>

#include <map>

#include "StepsTestWorld.h"
#include "steps/Registration.h"
#include "steps/Removal.h"
#include "steps/WasThere.h"

namespace orvik::steptest {
namespace {

std::map<std::string, std::string> Pages(StepsWorld& world) {
    std::map<std::string, std::string> pages;
    for (const std::string& name : world.fake.Registry().ValueNames(RootKey::CurrentUser, world.Key("\\Palette")))
        pages[name] = world.Text("\\Palette", name);
    return pages;
}

void InstallAndRemove(StepsWorld& world, const std::function<void()>& between = {}) {
    world.log->ResetCounters();
    RegisterListed(*world.session);
    world.log->WriteCounts(world.session->SetupDir);
    if (between) between();
    EXPECT_TRUE(RemoveInstalled(*world.session));
}

TEST(RegistrationWasThere, AKnownPackageThatWasThereStaysWithItsEarlierDescription) {
    const struct {
        const char* name;
        const char* before;  // the description before the installation, or nullptr for no value
        const char* after;   // after the installation and its removal, or nullptr for no value
    } table[] = {
        {"not there", nullptr, nullptr},
        {"there with another description", "Orvik 2 (the user's)", "Orvik 2 (the user's)"},
        {"there with the same description", "Orvik Components", "Orvik Components"},
        {"there with an empty description", "", ""},
    };
    for (const auto& row : table) {
        SCOPED_TRACE(row.name);
        StepsWorld world;
        world.fake.Files().AddFile("C:\\IDE\\bin\\dclOrvik.bpl", "bpl");
        world.session->PackageFolder = "C:\\IDE\\bin";
        world.SetSections({"[REGISTER]", "PACKAGE=dclOrvik.bpl Orvik Components"});
        const std::string value = "$(BDS)\\bin\\dclOrvik.bpl";
        if (row.before) world.SetText("\\Known Packages", value, row.before);

        InstallAndRemove(world,
                         [&] { EXPECT_EQ(world.Text("\\Known Packages", value), "Orvik Components") << "registered"; });

        testing::FakeRegistryStore& reg = world.fake.Registry();
        EXPECT_EQ(reg.HasValue(RootKey::CurrentUser, world.Key("\\Known Packages"), value), row.after != nullptr);
        if (row.after) {
            EXPECT_EQ(world.Text("\\Known Packages", value), row.after);
        }
        EXPECT_TRUE(world.LogNames().empty());
    }
}

TEST(RegistrationWasThere, AClassOnAPageBeforeStaysThereAfterTheRemoval) {
    // A BDS IDE puts components on "Data Access".
    StepsWorld world;
    world.SetText("\\Palette", "Data Access", "TDataSource;Orvik.TOrvikDataSet;");
    world.SetText("\\Palette", "Mine", "TOrvikGrid;");
    world.session->PaletteText = "Data Access";
    world.SetSections({"[REGISTER]", "COMPONENT=Orvik.TOrvikDataSet", "COMPONENT=TOrvikGrid", "COMPONENT=TOrvikNew"});
    const std::map<std::string, std::string> before = Pages(world);

    InstallAndRemove(world, [&] {
        EXPECT_EQ(world.Text("\\Palette", "Data Access"), "TDataSource;Orvik.TOrvikDataSet;TOrvikGrid;TOrvikNew;");
        EXPECT_EQ(world.LogText("Component1"), "TOrvikGrid") << "the class that was there is not the installation's";
    });

    // TOrvikGrid came off the page it was put on, not off the user's page "Mine".
    EXPECT_EQ(Pages(world), before);
}

TEST(RegistrationWasThere, APageTheInstallationMadeGoesOnceItsRemovalEmptiedIt) {
    const struct {
        const char* name;
        const char* before;    // the page before the installation, or nullptr
        const char* userAdds;  // a class the user puts on the page meanwhile, or nullptr
        const char* after;     // the page after the removal, or nullptr for gone
    } table[] = {
        {"a new page", nullptr, nullptr, nullptr},
        {"an empty page that was there", "", nullptr, ""},
        {"a page of the user's", "TMine;", nullptr, "TMine;"},
        {"a new page the user put a class on", nullptr, "TMine;", "TMine;"},
    };
    for (const auto& row : table) {
        SCOPED_TRACE(row.name);
        StepsWorld world(Ide::Delphi7);
        if (row.before) world.SetText("\\Palette", "Orvik", row.before);
        world.session->PaletteText = "Orvik";
        world.SetSections({"[REGISTER]", "COMPONENT=TQuarryAlpha"});

        InstallAndRemove(world, [&] {
            if (row.userAdds) world.SetText("\\Palette", "Orvik", world.Text("\\Palette", "Orvik") + row.userAdds);
        });

        const bool there = world.fake.Registry().HasValue(RootKey::CurrentUser, world.Key("\\Palette"), "Orvik");
        EXPECT_EQ(there, row.after != nullptr);
        if (row.after && there) {
            EXPECT_EQ(world.Text("\\Palette", "Orvik"), row.after);
        }
    }
}

// ---- help

constexpr char kOhl[] = "C:\\D7\\Help\\d7.ohl";
constexpr char kOhi[] = "C:\\D7\\Help\\d7.ohi";
constexpr char kStemOhl[] = "C:\\D7\\Help\\delphi7.ohl";  // the help stem's file, which older setups edited
constexpr char kHelpFile[] = "C:\\D7\\Help\\ORVIK.HLP";

TEST(RegistrationWasThere, HelpLinesThatWereThereStayAndSoDoesTheHelpFileTheyName) {
    const struct {
        const char* name;
        const char* ohl;      // d7.ohl before, or nullptr for the seeded one
        const char* ohi;      // d7.ohi before, or nullptr for the seeded one
        const char* stemOhl;  // delphi7.ohl, or nullptr for none
        bool helpStays;       // the help file is the IDE's already: not deleted by its name
    } table[] = {
        {"no line names it", nullptr, nullptr, nullptr, false},
        {"its link line under the heading", ";Third-Party Help\r\n:Link ORVIK.HLP\r\n:Link other.hlp\r\n", nullptr,
         nullptr, true},
        {"both its lines", ";Third-Party Help\r\n:Link ORVIK.HLP\r\n:Link other.hlp\r\n",
         ";Third-Party Help\r\n:Index Orvik Library=ORVIK.HLP\r\n:Index Other=other.hlp\r\n", nullptr, true},
        {"an index line of another title beside which the run adds its own", nullptr,
         ";Third-Party Help\r\n:Index Orvik 1.0=ORVIK.HLP\r\n:Index Other=other.hlp\r\n", nullptr, true},
        {"a link line naming it in another folder, without a final line end",
         ";Third-Party Help\r\n:Link other.hlp\r\n:LINK D:\\OLD\\ORVIK.HLP", nullptr, nullptr, true},
        {"a line in the help stem's file", nullptr, nullptr, ":LINK ORVIK.HLP\r\n:LINK other.hlp\r\n", true},
        {"the plain forms below the heading, blanks around them", " :LINK ORVIK.HLP \r\n;Third-Party Help\r\n",
         ":INDEX Mine=ORVIK.HLP\r\n;Third-Party Help\r\n", nullptr, true},
    };
    for (const auto& row : table) {
        SCOPED_TRACE(row.name);
        StepsWorld world(Ide::Delphi7);
        testing::FakeFileTree& files = world.fake.Files();
        if (row.ohl) files.AddFile(kOhl, row.ohl);
        if (row.ohi) files.AddFile(kOhi, row.ohi);
        if (row.stemOhl) files.AddFile(kStemOhl, row.stemOhl);
        files.AddFile(kHelpFile, "help");
        const std::string ohl = *files.Content(kOhl);
        const std::string ohi = *files.Content(kOhi);
        world.session->HelpFolder = "$(DELPHI)\\Help";
        world.SetSections({"[REGISTER]", "HELP=ORVIK.HLP"});

        InstallAndRemove(world, [&] {
            EXPECT_EQ(world.paragraphs.front(), "Helpfile ORVIK.HLP registered");
            for (const char* path : {kOhl, kOhi})
                EXPECT_NE(files.Content(path)->find("ORVIK.HLP"), std::string::npos) << path << " names it";
        });

        EXPECT_EQ(files.Content(kOhl), ohl);
        EXPECT_EQ(files.Content(kOhi), ohi);
        if (row.stemOhl) {
            EXPECT_EQ(files.Content(kStemOhl), std::string(row.stemOhl));
        }
        EXPECT_EQ(files.Exists(kHelpFile), row.helpStays);
        EXPECT_TRUE(world.LogNames().empty());
    }
}

TEST(RegistrationWasThere, TheLinesThatWereThereStayRecordedWhileTheirHelpEntryDoes) {
    const LoggedEntry help{LogEntry::Help, 1, "Help1", "ORVIK.HLP", ""};
    const LoggedEntry line{LogEntry::HelpWas, 1, "HelpWas1", "ORVIK.HLP", std::string(kOhl) + "|:Link ORVIK.HLP"};
    const LoggedEntry otherLine{LogEntry::HelpWas, 2, "HelpWas2", "OTHER.HLP", std::string(kOhl) + "|:Link OTHER.HLP"};
    const struct {
        const char* name;
        bool complete;  // the log was listed whole
        bool settled;   // the Help entry and its lines are settled
    } table[] = {
        {"a log listed whole", true, true},
        // A line that was there might be among the values not listed.
        {"a log listed in part", false, false},
    };
    for (const auto& row : table) {
        SCOPED_TRACE(row.name);
        StepsWorld world(Ide::Delphi7);
        world.fake.Files().AddFile(kOhl, ";Third-Party Help\r\n:Link ORVIK.HLP\r\n:Link OTHER.HLP\r\n");
        LogContents log;
        log.Complete = row.complete;
        log.Entries = {help, line, otherLine};
        std::vector<std::pair<std::string, bool>> settled;
        for (const auto& [entry, done] : RemoveLoggedHelp(*world.session, log)) settled.emplace_back(entry->Name, done);
        // A line of a help file without a Help entry is settled all the same.
        EXPECT_EQ(settled, (std::vector<std::pair<std::string, bool>>{
                               {"Help1", row.settled}, {"HelpWas1", row.settled}, {"HelpWas2", true}}));
        EXPECT_EQ(world.fake.Files().Content(kOhl), ";Third-Party Help\r\n:Link ORVIK.HLP\r\n:Link OTHER.HLP\r\n");
    }
}

TEST(RegistrationWasThere, AHelpLineRecordIsTheFileAndTheLineAsTheFileHoldsIt) {
    const OpenHelpLine line{kOhl, " :Link D:\\A|B\\ORVIK.HLP "};
    EXPECT_EQ(HelpLineRecord(line), std::string(kOhl) + "| :Link D:\\A|B\\ORVIK.HLP ");
    EXPECT_EQ(ParseHelpLineRecord(HelpLineRecord(line)), line);
    for (const char* notOne : {"", "no separator", "|no file"}) EXPECT_EQ(ParseHelpLineRecord(notOne), std::nullopt);
}

}  // namespace
}  // namespace orvik::steptest
