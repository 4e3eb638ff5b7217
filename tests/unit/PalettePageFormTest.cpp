// A palette page keeps its form through an installation and its removal: the
// class lists of the palette are the user's text, given back byte for byte,
// a final ";" or its absence, blanks and empty entries included. Only the
// entries the installation put there go, wherever the user moved them since.
#include <gtest/gtest.h>

#include <optional>

#include "StepsTestWorld.h"
#include "steps/Registration.h"
#include "steps/Removal.h"

namespace orvik::steptest {
namespace {

std::optional<std::string> Page(const StepsWorld& world, const std::string& name) {
    if (!world.fake.Registry().HasValue(RootKey::CurrentUser, world.Key("\\Palette"), name)) return std::nullopt;
    return world.Text("\\Palette", name);
}

TEST(PalettePageForm, InstallAndRemovalGiveThePageBackByteForByte) {
    const struct {
        const char* name;
        const char* before;  // the page before the installation, or nullptr for none
        const char* during;  // after the installation
    } table[] = {
        {"with a final \";\"", "TDataSource;TTable;", "TDataSource;TTable;TOrvikGrid;TOrvikEdit;"},
        {"without a final \";\"", "TDataSource;TTable", "TDataSource;TTable;TOrvikGrid;TOrvikEdit;"},
        {"one entry without a final \";\"", "TDataSource", "TDataSource;TOrvikGrid;TOrvikEdit;"},
        {"an empty page", "", "TOrvikGrid;TOrvikEdit;"},
        {"blanks and empty entries", " TDataSource ;;TTable ", " TDataSource ;;TTable ;TOrvikGrid;TOrvikEdit;"},
        {"a class of the run there already", "TOrvikEdit;TTable", "TOrvikEdit;TTable;TOrvikGrid;"},
        {"no page yet", nullptr, "TOrvikGrid;TOrvikEdit;"},
    };
    for (const Ide ide : {Ide::Delphi7, Ide::DelphiXE7}) {
        for (const auto& row : table) {
            SCOPED_TRACE(std::string(row.name) + (ide == Ide::Delphi7 ? ", Delphi 7" : ", XE7"));
            StepsWorld world(ide);
            if (row.before) world.SetText("\\Palette", "Orvik", row.before);
            world.session->PaletteText = "Orvik";
            world.SetSections({"[REGISTER]", "COMPONENT=TOrvikGrid", "COMPONENT=TOrvikEdit"});
            const Strings others = SortedLines(world.IdeDump());

            world.log->ResetCounters();
            RegisterListed(*world.session);
            world.log->WriteCounts(world.session->SetupDir);
            EXPECT_EQ(Page(world, "Orvik"), std::string(row.during));
            EXPECT_TRUE(RemoveInstalled(*world.session));

            EXPECT_EQ(Page(world, "Orvik"), row.before ? std::optional<std::string>(row.before) : std::nullopt);
            // The page itself moved behind "Data Controls"; no value changed otherwise.
            EXPECT_EQ(SortedLines(world.IdeDump()), others);
            EXPECT_TRUE(world.LogNames().empty());
        }
    }
}

// The user moved or added classes on the page after the installation: the
// installation's classes go from wherever they stand, the rest is his.
TEST(PalettePageForm, TheUsersChangesSinceTheInstallationStay) {
    const struct {
        const char* name;
        const char* before;  // the page before the installation
        const char* edited;  // the page as the user left it after the installation
        const char* after;   // after the removal
    } table[] = {
        {"the class moved first", "TA;TB;", "TOrvikGrid;TA;TB;", "TA;TB;"},
        {"the class moved between", "TA;TB;", "TA;TOrvikGrid;TB;", "TA;TB;"},
        {"the class last without a final \";\"", "TA;TB;", "TA;TB;TOrvikGrid", "TA;TB"},
        {"the class alone without a \";\"", "", "TOrvikGrid", ""},
        {"a class of the user's after it", "TA;TB", "TA;TB;TOrvikGrid;TMine;", "TA;TB;TMine;"},
        {"a class of the user's after it, no final \";\"", "TA;TB", "TA;TB;TOrvikGrid;TMine", "TA;TB;TMine"},
        // Only the ";" the installation added goes back: the rest is as he made it.
        {"the class moved first on a page without a final \";\"", "TA;TB", "TOrvikGrid;TA;TB;", "TA;TB"},
        {"the user's blank before the end", "TA;TB", "TA;TB;TOrvikGrid; ", "TA;TB; "},
    };
    for (const auto& row : table) {
        SCOPED_TRACE(row.name);
        StepsWorld world(Ide::Delphi7);
        world.SetText("\\Palette", "Orvik", row.before);
        world.session->PaletteText = "Orvik";
        world.SetSections({"[REGISTER]", "COMPONENT=TOrvikGrid"});
        world.log->ResetCounters();
        RegisterListed(*world.session);
        world.log->WriteCounts(world.session->SetupDir);
        world.SetText("\\Palette", "Orvik", row.edited);

        EXPECT_TRUE(RemoveInstalled(*world.session));
        EXPECT_EQ(Page(world, "Orvik"), std::string(row.after));
    }
}

TEST(PalettePageForm, AnEntryGoesWithItsOwnSemicolonOrTheOneBeforeIt) {
    const struct {
        const char* list;
        const char* after;
    } table[] = {
        {"TX;TA;TB;", "TA;TB;"},
        {"TA;TX;TB;", "TA;TB;"},
        {"TA;TB;TX;", "TA;TB;"},
        {"TX;TA;TB", "TA;TB"},
        {"TA;TX;TB", "TA;TB"},
        {"TA;TB;TX", "TA;TB"},
        {"TX;", ""},
        {"TX", ""},
        {" TX ;TA", "TA"},
        {"TA; TX ", "TA"},
        {"TA;;TX", "TA;"},
        {";TX", ""},
        {"TX;;", ";"},
        {"TX;TX;TA", "TA"},
        {"TA;U.TX;TB", "TA;TB"},
        {"TA ; TB ;TX;", "TA ; TB ;"},
    };
    for (const auto& row : table) {
        std::string list = row.list;
        EXPECT_TRUE(RemoveFromList(list, "TX")) << row.list;
        EXPECT_EQ(list, row.after) << row.list;
    }
}

}  // namespace
}  // namespace orvik::steptest
