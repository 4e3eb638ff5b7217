// The fault sweep: a whole installation and a whole removal are run again and
// again, with platform call k failing, or with the program stopped at call k as
// if killed, for every k the clean pair makes. After each, what the user would
// do next must give back the world as it was before the installation (every
// key and value, file and folder, EnvOptions.proj among them): the removal alone (remove mode, silent), or
// the next version's installation, whose package is renamed, and its removal.
// Only the program's own remembered choices may stay. And two runs at once: a
// second Setup started at each call of the first's run is refused and changes
// nothing, and the first ends exactly as it ends alone.
#include <gtest/gtest.h>

#include <algorithm>
#include <iostream>
#include <sstream>

#include "ComparableExport.h"
#include "NextVersion.h"
#include "SetupFormWorld.h"

namespace orvik {
namespace {

using namespace formtest;

// How a program ended: what its caller and its user see.
struct Ended {
    TExitCode code = TExitCode::Success;
    std::string finishText;
    bool operator==(const Ended& other) const { return code == other.code && finishText == other.finishText; }
};

Ended StartProgram(SetupFormWorld& world, std::vector<std::string> arguments, bool install) {
    world.fake.Shell().arguments = std::move(arguments);
    SetupState state;
    TSetupForm form(world.fake.Platform(), state);
    form.FormCreate();
    if (install && !form.Terminated) form.RunInstall();
    return {form.ExitCode, form.FinishText};
}

void InstallAndRemove(SetupFormWorld& world) {
    StartProgram(world, {"/SILENT"}, true);
    StartProgram(world, {"/REMOVE", "/SILENT"}, false);
}

// The IDE's EnvOptions.proj, which the library paths are kept in step with: a
// part of the world the removal must give back too.
constexpr const char* kEnvOptions = "C:\\Users\\me\\AppData\\Roaming\\Embarcadero\\BDS\\15.0\\EnvOptions.proj";

// The seeded Delphi XE7 of the form tests, with its EnvOptions.proj.
struct SweepWorld : SetupFormWorld {
    SweepWorld() {
        fake.Shell().environment["APPDATA"] = "C:\\Users\\me\\AppData\\Roaming";
        fake.Files().AddFile(
            kEnvOptions,
            "<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n"
            "<Project xmlns=\"http://schemas.microsoft.com/developer/msbuild/2003\">\r\n"
            "  <PropertyGroup Condition=\"'$(Platform)'=='Win32'\">\r\n"
            "    <DelphiLibraryPath>$(BDSLIB)\\$(Platform)\\release;$(BDS)\\Imports</DelphiLibraryPath>\r\n"
            "  </PropertyGroup>\r\n"
            "  <PropertyGroup Condition=\"'$(Platform)'=='Win64'\">\r\n"
            "    <DelphiLibraryPath>$(BDSLIB)\\$(Platform)\\release</DelphiLibraryPath>\r\n"
            "  </PropertyGroup>\r\n"
            "</Project>\r\n");
    }
};

// A Delphi 7, whose palette the installation reorders: its page "Orvik" is
// made and moved behind "Data Controls", which sets every later page again.
struct Delphi7SweepWorld : SetupFormWorld {
    Delphi7SweepWorld() : SetupFormWorld(Ide::Delphi7) {
        auto& reg = fake.Registry();
        const std::string palette = std::string(kD7Key) + "\\Palette";
        reg.SetString(RootKey::CurrentUser, palette, "Data Controls", "TDBGrid;TDBNavigator;");
        reg.SetString(RootKey::CurrentUser, palette, "Win32", "TTabControl;TPageControl;");
        reg.SetString(RootKey::CurrentUser, palette, "Mine", "TMyGrid;");  // a page of the user's
        config.push_back("DefaultPalette=Orvik");
        config.push_back("[REGISTER]");
        config.push_back("COMPONENT=TOrvikGrid");
        config.push_back("COMPONENT=TOrvikEdit");
        fake.Files().AddFile("C:\\Dist\\Setup.ini", Join(config));
    }
};

enum class Recovery { RemovalAlone, NextVersionRenamedPackage };

void Recover(SetupFormWorld& world, Recovery recovery) {
    if (recovery == Recovery::RemovalAlone) {
        StartProgram(world, {"/REMOVE", "/SILENT"}, false);
        return;
    }
    RenamePackage(world);
    InstallAndRemove(world);
}

// The state that must come back: every key and value, file and folder. A text
// value means the same with or without its terminating zero (the IDE model
// writes none). The program's own keys may stay, emptied: the remembered
// choices (Setup...) are the user's, kept on purpose, and the installed
// folders are remembered as empty; nothing else of them may stay.
std::string Snapshot(const SetupFormWorld& world) {
    std::string result;
    bool inOwnKey = false;
    std::istringstream lines(world.fake.Registry().Export(RootKey::CurrentUser, "") +
                             world.fake.Registry().Export(RootKey::LocalMachine, ""));
    for (std::string line; std::getline(lines, line);) {
        if (line.size() > 3 && line.compare(line.size() - 3, 3, "\\0\"") == 0) line.erase(line.size() - 3, 2);
        if (!line.empty() && line.front() == '[') {
            inOwnKey = line.find("\\Marrowind") != std::string::npos;
            if (!inOwnKey) result += line + "\n";
        } else if (inOwnKey) {
            const bool emptiedFolder =
                line.rfind("\"Installed", 0) == 0 && line.find("=REG_SZ:\"\"") != std::string::npos;
            if (line.rfind("\"Setup", 0) != 0 && !emptiedFolder) result += "own: " + line + "\n";
        } else {
            result += line + "\n";
        }
    }
    return result + world.fake.Files().Export();
}

enum class Fault { Fail, Stop };

struct SweepResult {
    std::uint64_t calls = 0;
    int leftSomething = 0;
    // The first few calls that left something, with the platform operation and its subject.
    std::vector<std::string> examples;
};

// How many of the calls that went wrong a sweep names.
constexpr size_t kExamplesShown = 8;

// Call k of a clean run, as the fault log recorded it: its number, platform operation and subject.
std::string CallText(std::uint64_t k, const std::vector<std::string>& operations,
                     const std::vector<std::string>& subjects) {
    const size_t i = static_cast<size_t>(k - 1);
    return std::to_string(k) + " " + (i < operations.size() ? operations[i] : "?") + " " +
           (i < subjects.size() ? subjects[i] : "");
}

template <class World>
SweepResult Sweep(Fault fault, Recovery recovery) {
    SweepResult result;
    World clean;
    clean.fake.Faults().RecordLog(true);
    StartProgram(clean, {"/SILENT"}, true);
    const std::string installedEnvOptions = clean.fake.Files().Content(kEnvOptions).value_or("");
    StartProgram(clean, {"/REMOVE", "/SILENT"}, false);
    if (clean.fake.Files().Exists(kEnvOptions)) {
        EXPECT_NE(installedEnvOptions.find("C:\\Orvik"), std::string::npos)
            << "the installation keeps EnvOptions.proj in step";
    }
    result.calls = clean.fake.Faults().Calls();
    const std::vector<std::string> operations = clean.fake.Faults().Log();
    const std::vector<std::string> subjects = clean.fake.Faults().Subjects();
    EXPECT_EQ(Snapshot(clean), Snapshot(World())) << "a clean installation and removal give the world back";
    // The world before the installation, with the distribution as the recovery leaves it.
    const std::string before = [recovery] {
        World world;
        if (recovery == Recovery::NextVersionRenamedPackage) RenamePackage(world);
        return Snapshot(world);
    }();
    for (std::uint64_t k = 1; k <= result.calls; ++k) {
        World world;
        if (fault == Fault::Fail)
            world.fake.Faults().FailCall(k);
        else
            world.fake.Faults().StopAtCall(k);
        try {
            InstallAndRemove(world);
        } catch (const testing::SimulatedStop&) {
            // killed: nothing of that program runs any more
        }
        world.fake.Faults().Clear();
        world.fake.Ui().messages.clear();
        Recover(world, recovery);
        if (Snapshot(world) != before) {
            ++result.leftSomething;
            if (result.examples.size() < kExamplesShown) result.examples.push_back(CallText(k, operations, subjects));
        }
    }
    return result;
}

template <class World = SweepWorld>
void ExpectNothingLeft(Fault fault, Recovery recovery, const char* label) {
    const SweepResult result = Sweep<World>(fault, recovery);
    std::cout << "fault sweep (" << label << "): " << result.calls << " calls swept, " << result.leftSomething
              << " left anything behind\n";
    EXPECT_GT(result.calls, 100u);
    EXPECT_EQ(result.leftSomething, 0) << "first calls: " << ::testing::PrintToString(result.examples);
}

// The upgrade: the previous version installed, the next one (NextVersion) run
// with platform call k failing, or stopped there as if killed, for every k of
// its run. Then the next start of Setup alone (its window opened and closed)
// must leave the previous version exactly as it was, or the next version
// whole: exactly as its clean run installs it, or (a failed read before the
// run changed what it chose, a folder it could not learn) so that its removal
// gives the machine back. Never a mix.
struct UpgradeSweepResult {
    std::uint64_t calls = 0;
    int givenBack = 0, completed = 0, completedOtherwise = 0, leftSomething = 0;
    std::vector<std::string> examples;
};

UpgradeSweepResult UpgradeSweep(Fault fault) {
    const auto prepared = [] {
        auto world = std::make_unique<SweepWorld>();
        StartProgram(*world, {"/SILENT"}, true);
        NextVersion(*world);
        world->fake.Faults().Clear();
        return world;
    };
    const auto comparable = [](const SetupFormWorld& world) { return testing::ComparableExport(Snapshot(world)); };
    UpgradeSweepResult result;
    std::string previous, next, nothingInstalled;
    {
        SweepWorld world;
        NextVersion(world);
        nothingInstalled = Snapshot(world);
    }
    std::vector<std::string> operations, subjects;
    {
        auto world = prepared();
        previous = comparable(*world);
        world->fake.Faults().RecordLog(true);
        StartProgram(*world, {"/SILENT"}, true);
        result.calls = world->fake.Faults().Calls();
        operations = world->fake.Faults().Log();
        subjects = world->fake.Faults().Subjects();
        next = comparable(*world);
    }
    EXPECT_NE(previous, next);
    for (std::uint64_t k = 1; k <= result.calls; ++k) {
        auto world = prepared();
        if (fault == Fault::Fail)
            world->fake.Faults().FailCall(k);
        else
            world->fake.Faults().StopAtCall(k);
        try {
            StartProgram(*world, {"/SILENT"}, true);
        } catch (const testing::SimulatedStop&) {
            // killed: the journal stays open
        }
        world->fake.Faults().Clear();
        StartProgram(*world, {}, false);
        const std::string after = comparable(*world);
        if (after == previous) {
            ++result.givenBack;
        } else if (after == next) {
            ++result.completed;
        } else if (StartProgram(*world, {"/REMOVE", "/SILENT"}, false), Snapshot(*world) == nothingInstalled) {
            ++result.completedOtherwise;
        } else {
            ++result.leftSomething;
            if (result.examples.size() < kExamplesShown) result.examples.push_back(CallText(k, operations, subjects));
        }
    }
    return result;
}

void ExpectUpgradeWhole(Fault fault, const char* label) {
    const UpgradeSweepResult result = UpgradeSweep(fault);
    std::cout << "fault sweep (" << label << "): " << result.calls << " calls swept, " << result.givenBack
              << " gave the previous version back, " << result.completed << " completed, " << result.completedOtherwise
              << " completed otherwise, " << result.leftSomething << " left anything else\n";
    EXPECT_GT(result.calls, 100u);
    EXPECT_GT(result.givenBack, 0);
    EXPECT_EQ(result.leftSomething, 0) << "first calls: " << ::testing::PrintToString(result.examples);
}

// Two runs at once: the first Setup installs unattended, then removes; at call k
// of either, while it holds the run, a second Setup starts in each mode (a
// program of its own: its own state and command line, the same Windows). Each
// second one must end with AlreadyRunning, say "Setup is already running." and
// change nothing; the first must end as it ends alone: the same exit codes,
// finish texts, messages and world after each of its programs.
const struct SecondMode {
    const char* name;
    std::vector<std::string> arguments;
    bool clickInstall;  // the window's Install button (unattended, it clicks itself)
} kSecondModes[] = {
    {"install in the window", {}, true},
    {"unattended install", {"/SILENT"}, true},
    {"removal in the window", {"/REMOVE"}, false},  // its question answered Yes
    {"unattended removal", {"/REMOVE", "/SILENT"}, false},
};

std::string WholeWorld(const SetupFormWorld& world) {
    return world.fake.Registry().Export(RootKey::CurrentUser, "") +
           world.fake.Registry().Export(RootKey::LocalMachine, "") + world.fake.Files().Export();
}

// What one second Setup did wrong, empty when it was refused and changed nothing.
std::string StartSecond(SetupFormWorld& world, const SecondMode& mode) {
    const std::string before = WholeWorld(world);
    const std::vector<std::string> firstsArguments = world.fake.Shell().arguments;
    const size_t shown = world.fake.Ui().messages.size();
    TExitCode code = TExitCode::Success;
    {
        world.fake.Shell().arguments = mode.arguments;
        SetupState state;
        TSetupForm second(world.fake.Platform(), state);
        second.FormCreate();
        if (mode.clickInstall && !second.Terminated) second.OKBtnClick();
        code = second.ExitCode;
    }
    world.fake.Shell().arguments = firstsArguments;
    // Its messages are its own: the first's list goes on as if it had run alone.
    std::vector<std::string> said;
    for (size_t i = shown; i < world.fake.Ui().messages.size(); ++i) said.push_back(world.fake.Ui().messages[i].text);
    world.fake.Ui().messages.resize(shown);
    std::string fault;
    if (code != TExitCode::AlreadyRunning) fault += " exit code " + std::to_string(static_cast<int>(code));
    if (said != std::vector<std::string>{"Setup is already running."})
        fault += " said " + ::testing::PrintToString(said);
    if (WholeWorld(world) != before) fault += " changed the world";
    return fault.empty() ? fault : std::string(mode.name) + ":" + fault;
}

struct TwoRunsResult {
    std::uint64_t calls = 0;  // of the first's two programs
    std::uint64_t swept = 0;  // of them while it held the run
    int secondsWrong = 0;     // second Setups not refused, or that changed something
    int firstsDifferent = 0;  // first runs that ended otherwise than alone
    std::vector<std::string> examples;
};

TwoRunsResult TwoRunsSweep() {
    struct Alone {
        Ended ended;
        std::string world;
        std::vector<std::string> messages;
    };
    const auto runFirst = [](SweepWorld& world) {
        std::vector<Alone> alone;
        for (const bool install : {true, false}) {
            Alone program;
            program.ended = StartProgram(
                world, install ? std::vector<std::string>{"/SILENT"} : std::vector<std::string>{"/REMOVE", "/SILENT"},
                install);
            program.world = WholeWorld(world);
            for (const testing::ShownMessage& message : world.fake.Ui().messages)
                program.messages.push_back(message.text);
            alone.push_back(std::move(program));
        }
        return alone;
    };
    TwoRunsResult result;
    std::vector<bool> held;  // by call of the first, whether it held the run
    std::vector<Alone> clean;
    {
        SweepWorld world;
        world.fake.Faults().BeforeEachCall(
            [&](std::uint64_t) { held.push_back(world.fake.Shell().userClaims.count(kRunClaimName) != 0); });
        clean = runFirst(world);
        result.calls = world.fake.Faults().Calls();
    }
    EXPECT_EQ(clean[0].ended.code, TExitCode::Success);
    EXPECT_EQ(clean[1].ended.code, TExitCode::Success);
    for (std::uint64_t k = 1; k <= result.calls; ++k) {
        if (!held[static_cast<size_t>(k - 1)]) continue;
        ++result.swept;
        SweepWorld world;
        std::string wrong;
        world.fake.Faults().BeforeEachCall([&](std::uint64_t call) {
            if (call != k) return;
            for (const SecondMode& mode : kSecondModes)
                if (const std::string fault = StartSecond(world, mode); !fault.empty()) wrong += " " + fault;
        });
        const std::vector<Alone> first = runFirst(world);
        bool same = true;
        for (size_t p = 0; p < clean.size(); ++p)
            same = same && first[p].ended == clean[p].ended && first[p].world == clean[p].world &&
                   first[p].messages == clean[p].messages;
        if (!wrong.empty()) ++result.secondsWrong;
        if (!same) ++result.firstsDifferent;
        if ((!wrong.empty() || !same) && result.examples.size() < kExamplesShown)
            result.examples.push_back(std::to_string(k) + wrong + (same ? "" : " the first ended otherwise"));
    }
    return result;
}

TEST(FaultSweep, ASecondSetupStartedAtAnyCallOfARunIsRefusedAndTheFirstEndsAsAlone) {
    const TwoRunsResult result = TwoRunsSweep();
    std::cout << "fault sweep (two runs at once, " << std::size(kSecondModes)
              << " modes of the second): " << result.calls << " calls, " << result.swept
              << " swept while the first held the run, " << result.secondsWrong
              << " with a second Setup not refused or changing something, " << result.firstsDifferent
              << " with the first ending otherwise than alone\n";
    EXPECT_GT(result.swept, 100u);
    EXPECT_EQ(result.secondsWrong, 0) << "first calls: " << ::testing::PrintToString(result.examples);
    EXPECT_EQ(result.firstsDifferent, 0) << "first calls: " << ::testing::PrintToString(result.examples);
}

// The removal stopped at each of its calls, as if killed: the IDE, started
// then, must load no package of the installation whose file is gone (it would
// greet the user with an error for each). The registrations go first.
TEST(FaultSweep, ARemovalStoppedAtAnyCallLeavesNoPackageRegisteredWithoutItsFile) {
    const std::string knownPackages = std::string(kXe7Key) + "\\Known Packages";
    const auto installed = [] {
        auto world = std::make_unique<SweepWorld>();
        StartProgram(*world, {"/SILENT"}, true);
        return world;
    };
    const auto registered = [&](const SweepWorld& world) {
        std::vector<std::string> own;
        for (const std::string& name : world.fake.Registry().ValueNames(RootKey::CurrentUser, knownPackages))
            if (name.find("$(") == std::string::npos) own.push_back(name);  // the IDE's own are macros
        return own;
    };
    std::uint64_t removalCalls = 0;
    {
        auto clean = installed();
        ASSERT_FALSE(registered(*clean).empty()) << "the installation registers a package";
        const std::uint64_t before = clean->fake.Faults().Calls();
        StartProgram(*clean, {"/REMOVE", "/SILENT"}, false);
        removalCalls = clean->fake.Faults().Calls() - before;
        EXPECT_TRUE(registered(*clean).empty()) << "the removal unregisters it";
    }
    int orphans = 0;
    std::vector<std::string> examples;
    for (std::uint64_t k = 1; k <= removalCalls; ++k) {
        auto world = installed();
        world->fake.Faults().StopAtCall(world->fake.Faults().Calls() + k);
        try {
            StartProgram(*world, {"/REMOVE", "/SILENT"}, false);
        } catch (const testing::SimulatedStop&) {
            // killed: the IDE may be started now
        }
        world->fake.Faults().Clear();
        for (const std::string& package : registered(*world)) {
            if (world->fake.Files().Exists(package)) continue;
            ++orphans;
            if (examples.size() < kExamplesShown) examples.push_back(std::to_string(k) + " " + package);
        }
    }
    std::cout << "fault sweep (removal stopped, packages): " << removalCalls << " calls swept, " << orphans
              << " left a package registered without its file\n";
    EXPECT_GT(removalCalls, 20u);
    EXPECT_EQ(orphans, 0) << "first calls: " << ::testing::PrintToString(examples);
}

TEST(FaultSweep, EveryFailedCallOfAnUpgradeGivesThePreviousVersionBackOrCompletes) {
    ExpectUpgradeWhole(Fault::Fail, "upgrade, failing call, next start alone");
}

TEST(FaultSweep, EveryStopOfAnUpgradeIsUndoneByTheNextStartAlone) {
    ExpectUpgradeWhole(Fault::Stop, "upgrade, program stopped, next start alone");
}

TEST(FaultSweep, EveryFailedCallIsUndoneByTheRemovalAlone) {
    ExpectNothingLeft(Fault::Fail, Recovery::RemovalAlone, "failing call, removal alone");
}

TEST(FaultSweep, EveryStopIsUndoneByTheRemovalAlone) {
    ExpectNothingLeft(Fault::Stop, Recovery::RemovalAlone, "program stopped, removal alone");
}

TEST(FaultSweep, EveryFailedCallIsUndoneByTheNextVersionWithARenamedPackage) {
    ExpectNothingLeft(Fault::Fail, Recovery::NextVersionRenamedPackage, "failing call, next version");
}

TEST(FaultSweep, EveryStopIsUndoneByTheNextVersionWithARenamedPackage) {
    ExpectNothingLeft(Fault::Stop, Recovery::NextVersionRenamedPackage, "program stopped, next version");
}

TEST(FaultSweep, EveryFailedCallInADelphi7PaletteMoveIsUndoneByTheRemovalAlone) {
    ExpectNothingLeft<Delphi7SweepWorld>(Fault::Fail, Recovery::RemovalAlone, "Delphi 7, failing call, removal alone");
}

TEST(FaultSweep, EveryStopInADelphi7PaletteMoveIsUndoneByTheRemovalAlone) {
    ExpectNothingLeft<Delphi7SweepWorld>(Fault::Stop, Recovery::RemovalAlone,
                                         "Delphi 7, program stopped, removal alone");
}

}  // namespace
}  // namespace orvik
