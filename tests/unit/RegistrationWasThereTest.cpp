// A registration that was there before the installation is the user's (or
// another program's): recorded as such, not undone by the removal, and a
// text the installation changed gets its earlier text back. A palette page
// the installation made goes once its removal has emptied it.
#include <gtest/gtest.h>

#include <map>

#include "StepsTestWorld.h"
#include "steps/Registration.h"
#include "steps/Removal.h"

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

    // TOrvikGrid came off the page it was put on, not off the user's page
    // "Mine". (A page the removal rewrites loses its final ";".)
    std::map<std::string, std::string> expected = before;
    expected["Data Access"] = "TDataSource;Orvik.TOrvikDataSet";
    EXPECT_EQ(Pages(world), expected);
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
        {"a page of the user's", "TMine;", nullptr, "TMine"},
        {"a new page the user put a class on", nullptr, "TMine;", "TMine"},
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

}  // namespace
}  // namespace orvik::steptest
