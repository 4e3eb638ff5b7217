// What two installations of the program both record is kept by the removal
// of either and taken by the last: each kind of shared thing, in both orders,
// and which other logs count (any RegistrySection; the registrations only for
// the same IDE).
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "StepsTestWorld.h"
#include "common/DosTime.h"
#include "common/Text.h"
#include "ide/IdeKeys.h"
#include "steps/DisabledPackages.h"
#include "steps/FileOwnership.h"
#include "steps/IdePath.h"
#include "steps/Registration.h"
#include "steps/Removal.h"
#include "steps/SharedRecords.h"

namespace orvik::steptest {
namespace {

// The same stamp goes on the seeded files and into their log records, so the removal sees them as
// unchanged since the installation. The 3 beside it in StampText matches the three bytes of "abc"
// and "bpl"; change a content's length and its record has to follow.
const std::uint32_t kMidnight = PackDosTime({2024, 3, 5, 0, 0, 0});
constexpr const char* kOtherName = "Orvik Pro for Delphi XE7";

// The other installation: its own settings store section, log and session
// over the same machine and IDE.
struct OtherInstallation {
    // The section is named before the log is made over the registry, and the log exists before the
    // session that refers to it, which is why both are created in the body and held by pointer.
    // Machine, IDE and configuration come from the given world, so that world must outlive this
    // object.
    OtherInstallation(StepsWorld& world, const std::string& registrySection, const std::string& choices)
        : registry(world.fake.Platform()) {
        registry.SetCompanyName("Marrowind");
        registry.SetProductName(registrySection);
        log = std::make_unique<InstallLog>(registry, state, world.fake.Platform().files, choices);
        session =
            std::make_unique<SetupSession>(world.fake.Platform(), state, *world.install, registry, *log, world.config);
        session->SetupDir = world.session->SetupDir;
        session->InstallName = kOtherName;
    }
    // Members are destroyed in reverse order: session, log, registry, then state. Keep the
    // declarations in this order, so that what the log and session were built on is still there
    // when they go.
    SetupState state;
    TRegistry registry;
    std::unique_ptr<InstallLog> log;
    std::unique_ptr<SetupSession> session;
};

// One kind of thing both installations installed: how it is on the machine,
// how a log records it, and whether it is there as the installations left it.
struct Kind {
    const char* name;
    Ide ide;
    // Called once for each world, because the shared thing is on the machine once however many
    // installations list it.
    std::function<void(StepsWorld&)> seed;
    // Called once for each log, so both installations claim the same thing in the same words.
    std::function<void(InstallLog&)> record;
    // Tells only whether the shared thing itself is there. Neighbouring entries that the seed
    // adds, such as TDataSource, are not looked at.
    std::function<bool(const StepsWorld&)> installed;
};

// Compares whole entries without regard to ASCII letter case. A plain substring search would also
// find "C:\Lib\Units" inside "C:\Lib\Units\Sub"; here "TDataSource;TOrvikGrid;" holds TOrvikGrid
// but not Grid.
bool ListHolds(const std::string& list, const std::string& entry) {
    const StringList entries = SplitList(list);
    return std::any_of(entries.Lines().begin(), entries.Lines().end(),
                       [&](const std::string& item) { return SameTextAscii(item, entry); });
}

const Kind kKinds[] = {
    {"a file", Ide::DelphiXE7,
     [](StepsWorld& w) { w.fake.Files().AddFile("C:\\Lib\\Units\\a.dcu", "abc", platform::kAttrArchive, kMidnight); },
     [](InstallLog& log) {
         // The folder is recorded as a target ahead of the file in it, the way an install run
         // writes its log.
         log.LogTarget("C:\\Lib\\Units");
         log.LogItem(LogEntry::File, "C:\\Lib\\Units\\a.dcu", StampText({3, kMidnight}));
     },
     [](const StepsWorld& w) { return w.fake.Files().Exists("C:\\Lib\\Units\\a.dcu"); }},
    {"a folder", Ide::DelphiXE7, [](StepsWorld& w) { w.fake.Files().AddFolder("C:\\Lib\\Units\\Sub"); },
     [](InstallLog& log) {
         log.LogTarget("C:\\Lib\\Units");
         // The parent is logged before its subfolder. Entries are read back last first, so a
         // removal meets Sub before the folder that holds it.
         log.LogItem(LogEntry::Dir, "C:\\Lib\\Units");
         log.LogItem(LogEntry::Dir, "C:\\Lib\\Units\\Sub");
     },
     [](const StepsWorld& w) { return w.fake.Files().IsFolder("C:\\Lib\\Units\\Sub"); }},
    {"a Known Packages value", Ide::DelphiXE7,
     [](StepsWorld& w) { w.SetText(kKnownPackagesKey, "C:\\Lib\\Bpl\\dclOrvik.bpl", "Orvik"); },
     [](InstallLog& log) { log.LogItem(LogEntry::Package, "C:\\Lib\\Bpl\\dclOrvik.bpl"); },
     [](const StepsWorld& w) {
         // Only the presence of the value counts. Its name is the package's path, and its text
         // "Orvik" is not compared.
         return w.fake.Registry().HasValue(RootKey::CurrentUser, w.Key(kKnownPackagesKey),
                                           "C:\\Lib\\Bpl\\dclOrvik.bpl");
     }},
    {"a Known Packages x64 value", Ide::DelphiXE7,
     [](StepsWorld& w) { w.SetText(kKnownPackages64Key, "C:\\Lib\\Bpl\\Win64\\dclOrvik.bpl", "Orvik"); },
     [](InstallLog& log) { log.LogItem(LogEntry::Win64Package, "C:\\Lib\\Bpl\\Win64\\dclOrvik.bpl"); },
     [](const StepsWorld& w) {
         return w.fake.Registry().HasValue(RootKey::CurrentUser, w.Key(kKnownPackages64Key),
                                           "C:\\Lib\\Bpl\\Win64\\dclOrvik.bpl");
     }},
    {"a palette entry", Ide::DelphiXE7,
     [](StepsWorld& w) { w.SetText(kPaletteKey, "Data Access", "TDataSource;TOrvikGrid;"); },
     [](InstallLog& log) { log.LogItem(LogEntry::Component, "TOrvikGrid", "Data Access"); },
     [](const StepsWorld& w) { return ListHolds(w.Text(kPaletteKey, "Data Access"), "TOrvikGrid"); }},
    {"a library path entry", Ide::DelphiXE7,
     [](StepsWorld& w) {
         w.SetText("\\Library\\Win32", "Search Path", "$(BDSLIB)\\$(Platform)\\release;C:\\Lib\\Units");
     },
     [](InstallLog& log) {
         // Path entries are recorded as a named text in the log, not as a numbered item like files
         // and packages.
         log.WriteLogText(kSearchPathValue, "C:\\Lib\\Units");
         // The seed fills only the Win32 path, so the 64-bit record is written without a folder.
         log.WriteLogText(kSearchPath64Value, "");
     },
     [](const StepsWorld& w) { return ListHolds(w.Text("\\Library\\Win32", "Search Path"), "C:\\Lib\\Units"); }},
    {"a browsing path entry", Ide::DelphiXE7,
     [](StepsWorld& w) { w.SetText("\\Library", "Browsing Path", "$(BDS)\\source\\rtl\\common;C:\\Lib\\Source"); },
     [](InstallLog& log) { log.WriteLogText(kBrowsePathValue, "C:\\Lib\\Source"); },
     [](const StepsWorld& w) { return ListHolds(w.Text("\\Library", "Browsing Path"), "C:\\Lib\\Source"); }},
    {"an entry on the IDE's PATH", Ide::DelphiXE7,
     [](StepsWorld& w) { w.SetText(kIdeVariablesKey, kIdePathValue, "C:\\Lib\\Bpl;$(PATH)"); },
     [](InstallLog& log) {
         // The record carries two things: the folder that was added and what the IDE's PATH value
         // was before, here no value at all. The check asks only whether the folder is still in
         // the list.
         log.LogItem(LogEntry::IdePath, FormatIdePathRecord({IdePathBefore::NoValue, "C:\\Lib\\Bpl"}));
     },
     [](const StepsWorld& w) { return ListHolds(w.Text(kIdeVariablesKey, kIdePathValue), "C:\\Lib\\Bpl"); }},
    {"a package taken out of Disabled Packages", Ide::DelphiXE7,
     [](StepsWorld& w) { w.SetText(kKnownPackagesKey, "C:\\Lib\\Bpl\\dclOrvik.bpl", "Orvik"); },
     [](InstallLog& log) {
         // Two records belong to this case: that the package was taken out of Disabled Packages,
         // with its path and text, and that it was registered. The seed shows the state after
         // both, so it writes only the Known Packages value.
         log.LogItem(LogEntry::DisabledPackage, FormatDisabledRecord({"C:\\Lib\\Bpl\\dclOrvik.bpl", "Orvik"}));
         log.LogItem(LogEntry::Package, "C:\\Lib\\Bpl\\dclOrvik.bpl");
     },
     // Registered and not switched off again.
     [](const StepsWorld& w) {
         // Both halves matter after the first removal, which could harm the other installation by
         // dropping the registration or by switching the package off again. After the last removal
         // either change is enough to make this false.
         return w.fake.Registry().HasValue(RootKey::CurrentUser, w.Key(kKnownPackagesKey),
                                           "C:\\Lib\\Bpl\\dclOrvik.bpl") &&
                !w.fake.Registry().HasValue(RootKey::CurrentUser, w.Key(kDisabledPackagesKey),
                                            "C:\\Lib\\Bpl\\dclOrvik.bpl");
     }},
    {"a help file's OpenHelp line", Ide::Delphi7,
     [](StepsWorld& w) {
         // The line for other.hlp belongs to neither installation; it makes the file one that also
         // holds foreign lines.
         w.fake.Files().AddFile("C:\\D7\\Help\\d7.ohl", ";Third-Party Help\r\n:Link other.hlp\r\n:Link Orvik.hlp\r\n");
     },
     [](InstallLog& log) { log.LogItem(LogEntry::Help, "Orvik.hlp"); },
     [](const StepsWorld& w) {
         // A missing file reads as empty text and so counts as not installed, instead of failing
         // on an empty optional.
         return w.fake.Files().Content("C:\\D7\\Help\\d7.ohl").value_or("").find(":Link Orvik.hlp") !=
                std::string::npos;
     }},
};

// rfind with position 0 can match only at the very start, so this is a prefix test. The end of a
// trace line is left open because it differs from kind to kind.
bool AnyStartsWith(const std::vector<std::string>& lines, const std::string& start) {
    return std::any_of(lines.begin(), lines.end(), [&](const std::string& line) { return line.rfind(start, 0) == 0; });
}

// Each kind runs twice in a fresh world, once for each order of removal. Whichever installation
// goes first must leave the thing and name the one it is kept for; the second must take it.
TEST(SharedRecords, EachSharedThingStaysUntilTheLastRemovalInEitherOrder) {
    for (const Kind& kind : kKinds) {
        for (const bool ownFirst : {true, false}) {
            SCOPED_TRACE(std::string(kind.name) + (ownFirst ? ", this one removed first" : ", the other first"));
            StepsWorld world(kind.ide);
            // The other log has its own RegistrySection but the same choices section, so the two
            // differ by product and not by IDE.
            OtherInstallation other(world, "OrvikPro", world.log->ChoicesSection());
            kind.seed(world);
            kind.record(*world.log);
            kind.record(*other.log);
            // Only the other log gets a name, which lets the two orders cover both ways of naming
            // the keeper: by its recorded name, or by its registry section when none is recorded.
            other.log->WriteLogText(kInstallNameValue, kOtherName);
            other.log->WriteLogText(kIdeKeyValue, world.install->UserKey);
            std::vector<std::string> traces;
            // Both installations report into this one list, so the check below need not know which
            // of them was removed first. The callbacks hold a reference to it, so no removal may
            // run after the list is gone.
            const auto trace = [&](const std::string& what, const std::string& text) {
                traces.push_back(what + ": " + text);
            };
            world.state.Trace = trace;
            other.state.Trace = trace;
            SetupSession& first = ownFirst ? *world.session : *other.session;
            SetupSession& last = ownFirst ? *other.session : *world.session;

            // Leaving a thing for the other installation is a success, not an incomplete removal.
            EXPECT_TRUE(RemoveInstalled(first));

            EXPECT_TRUE(kind.installed(world)) << "kept for the other";
            // A log that does not name its installation is named by its section.
            const std::string keeper = ownFirst ? kOtherName : "Orvik\\Install\\" + world.log->ChoicesSection();
            // With this installation removed first, the line begins "kept: also installed by Orvik
            // Pro for Delphi XE7: ".
            EXPECT_TRUE(AnyStartsWith(traces, "kept: also installed by " + keeper + ": "))
                << ::testing::PrintToString(traces);

            EXPECT_TRUE(RemoveInstalled(last));

            EXPECT_FALSE(kind.installed(world)) << "the last removal takes it";
        }
    }
}

// Which other logs count, with a Known Packages value both record.
TEST(SharedRecords, RegistrationsAreSharedWithLogsOfTheSameIdeInAnyRegistrySection) {
    // A recorded IDE key decides before the choices section does: the C++Builder row has another
    // section but the same BDS\15.0 key and shares the value, while the Lab profile has a key of
    // its own and does not. Without a recorded key the choices section decides, as the last two
    // rows show.
    const struct {
        const char* name;
        const char* registrySection;
        const char* choices;  // empty: this log's
        const char* ideKey;   // empty: not recorded (a log of today's readers)
        // Whether the Known Packages value survives. The package file has no column, since it
        // stays in each row.
        bool kept;
    } rows[] = {
        {"another RegistrySection, same IDE", "OrvikPro", "", "SOFTWARE\\Embarcadero\\BDS\\15.0", true},
        {"an empty RegistrySection", "", "", "SOFTWARE\\Embarcadero\\BDS\\15.0", true},
        {"a RegistrySection of three parts", "Vendor\\Orvik\\Pro", "", "SOFTWARE\\Embarcadero\\BDS\\15.0", true},
        {"the other personality of the same RAD Studio", "Orvik\\Install", "C++BuilderC++Builder XE7",
         "SOFTWARE\\Embarcadero\\BDS\\15.0", true},
        {"a profile of the same RAD Studio", "Orvik\\Install", "DelphiDelphi XE7 (profile Lab)",
         "SOFTWARE\\Embarcadero\\Lab\\15.0", false},
        {"another IDE", "OrvikPro", "DelphiDelphi 11", "SOFTWARE\\Embarcadero\\BDS\\22.0", false},
        {"a log without its IDE, same choices section", "OrvikPro", "", "", true},
        {"a log without its IDE, another choices section", "OrvikPro", "DelphiDelphi 11", "", false},
    };
    const std::string package = "C:\\Lib\\Bpl\\dclOrvik.bpl";
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        StepsWorld world;
        // In the rows that use "Orvik\Install", this world's own RegistrySection, only the choices
        // section keeps the two logs apart.
        OtherInstallation other(world, row.registrySection, *row.choices ? row.choices : world.log->ChoicesSection());
        world.SetText(kKnownPackagesKey, package, "Orvik");
        world.fake.Files().AddFile("C:\\Lib\\Bpl\\dclOrvik.bpl", "bpl", platform::kAttrArchive, kMidnight);
        // Both logs get identical records, so the outcome of a row depends only on the other log's
        // section and IDE key.
        for (InstallLog* log : {world.log, other.log.get()}) {
            log->LogTarget("C:\\Lib\\Bpl");
            log->LogItem(LogEntry::File, package, StampText({3, kMidnight}));
            log->LogItem(LogEntry::Package, package);
        }
        // The value is left out altogether when the row has no key, since a log without the record
        // is the case meant.
        if (*row.ideKey) other.log->WriteLogText(kIdeKeyValue, row.ideKey);

        EXPECT_TRUE(RemoveInstalled(*world.session));

        EXPECT_EQ(world.fake.Registry().HasValue(RootKey::CurrentUser, world.Key(kKnownPackagesKey), package),
                  row.kept);
        EXPECT_TRUE(world.fake.Files().Exists(package)) << "a file is shared whatever IDE the other log is for";
    }
}

// Without the other's log the removal cannot tell which things are shared, so it has to give up
// before its first change, not halfway through.
TEST(SharedRecords, NotKnowingWhatTheOthersRecordTheRemovalChangesNothing) {
    StepsWorld world;
    OtherInstallation other(world, "OrvikPro", world.log->ChoicesSection());
    world.SetText(kKnownPackagesKey, "C:\\Lib\\Bpl\\dclOrvik.bpl", "Orvik");
    world.log->LogItem(LogEntry::Package, "C:\\Lib\\Bpl\\dclOrvik.bpl");
    other.log->LogItem(LogEntry::Package, "C:\\Lib\\Bpl\\dclOrvik.bpl");
    // The other's log cannot be opened.
    world.fake.Faults().FailWhen([](const std::string& operation, const std::string& subject) {
        // Matches any operation whose name begins with RegOpenKey, but only on keys of the other
        // installation; this one's own log still opens.
        return operation.rfind("RegOpenKey", 0) == 0 && subject.find("OrvikPro") != std::string::npos;
    });
    // The export covers the whole user hive, logs included, so it also shows that this
    // installation's own records were not emptied.
    const std::string before = world.fake.Registry().Export(RootKey::CurrentUser, "");

    EXPECT_FALSE(RemoveInstalled(*world.session));

    EXPECT_EQ(world.fake.Registry().Export(RootKey::CurrentUser, ""), before);
}

// A help file's OpenHelp line another installation put there is that one's
// and this one's, not the user's; one both found there stays the user's.
TEST(SharedRecords, AHelpLineAnotherInstallationAddedIsSharedNotTheUsers) {
    // A Help record alone means the installation added the line; a HelpWas record beside it means
    // the line was already there. The second installation finds the line in both runs, and the
    // other's log must tell it whose line that is.
    constexpr char kOhl[] = "C:\\D7\\Help\\d7.ohl";
    for (const bool userLine : {false, true}) {
        SCOPED_TRACE(userLine ? "the other found the line there" : "the other added the line");
        StepsWorld world(Ide::Delphi7);
        OtherInstallation other(world, "OrvikPro", world.log->ChoicesSection());
        testing::FakeFileTree& files = world.fake.Files();
        files.AddFile(kOhl, ";Third-Party Help\r\n:Link other.hlp\r\n:Link ORVIK.HLP\r\n");
        files.AddFile("C:\\D7\\Help\\ORVIK.HLP", "help");
        other.log->LogItem(LogEntry::Help, "ORVIK.HLP");
        // The text joins the OpenHelp file and the line found in it with a bar.
        if (userLine) other.log->LogItem(LogEntry::HelpWas, "ORVIK.HLP", "C:\\D7\\Help\\d7.ohl|:Link ORVIK.HLP");
        world.session->HelpFolder = "$(DELPHI)\\Help";
        world.SetSections({"[REGISTER]", "HELP=ORVIK.HLP"});

        // The line exists before this call, so the registration has to consult the other log
        // before taking it for the user's.
        RegisterListed(*world.session);

        // HelpWas is passed on only when the other installation had itself found the line there.
        EXPECT_EQ(world.log->ReadLogEntries(LogEntry::HelpWas).empty(), !userLine);
        EXPECT_TRUE(RemoveInstalled(*world.session));
        EXPECT_NE(files.Content(kOhl)->find(":Link ORVIK.HLP"), std::string::npos) << "kept for the other";
        // The second removal is run only where the line came from the installations, since only
        // then may it disappear.
        if (!userLine) {
            EXPECT_TRUE(RemoveInstalled(*other.session));
            EXPECT_EQ(files.Content(kOhl)->find("ORVIK.HLP"), std::string::npos) << "the last removal takes it";
        }
    }
}

}  // namespace
}  // namespace orvik::steptest
