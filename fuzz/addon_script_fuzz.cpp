// The add-on script: ParseCommand on every line, AddOnScript over the bytes,
// and two whole add-on runs of the script against the in-memory Windows (the
// second finds the add-on's folder through the "dll" value the first wrote).
// Property of the runs: every file or link created, overwritten or recorded
// lies below the add-on folder or the add-on's Programs folder (the remover's
// copy in the Windows folder aside), and nothing else changes.
#include <map>
#include <string>

#include "FuzzSupport.h"
#include "addon/AddOnPaths.h"
#include "addon/Installer.h"
#include "addon/ScriptRules.h"
#include "addon/TesselSetup.h"
#include "common/StringList.h"
#include "common/Text.h"
#include "support/FakePlatform.h"

namespace {

using orvik::addon::ScriptCommand;
using orvik::addon::TCommand;
using orvik::fuzz::Show;
using orvik::platform::RootKey;
using orvik::testing::FakePlatform;

// Both runs must end up with this folder, and the checks measure paths against it. Its parent also
// holds a planted file, so a path that climbs one level already counts as outside.
const std::string kAddOnFolder = "C:\\Program Files\\Marrowind\\Tessel";
const std::string kPrograms = "C:\\Users\\me\\Start Menu\\Programs";
const std::string kLinkFolder = kPrograms + "\\Tessel";
// The single path outside both folders that CheckConfined lets a run write. It is compared as a
// whole, ignoring ASCII case, so another file in the Windows folder still fails.
const std::string kRemover = "C:\\Windows\\voRuzedi.exe";
const std::string kUninstall = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall";

// The order is tied to TCommand: the word at index i must have the enum value i + 1, so PLUGIN is
// 1 and COPYFILE is 8. A new word needs its place here and a larger loop bound in CheckParsed.
const char* const kWords[] = {"PLUGIN", "TITLE", "LINKAS", "ONERROR", "ONSUCCESS", "MESSAGE", "DELETE", "COPYFILE"};

// Works out the expected command from the raw line on its own and compares it with what the parser
// returned, so a change to the parsing rules has to be made here too.
void CheckParsed(const std::string& line, const ScriptCommand& command) {
    FUZZ_CHECK(command.argument.size() <= 1000, "argument longer than 1000: " + Show(line));
    FUZZ_CHECK(command.argument == orvik::Trim(command.argument), "argument not trimmed: " + Show(line));
    const std::size_t equals = line.find('=');
    // Trimming applies just to a word in front of '='. " plugin =x" is expected to decode as
    // PLUGIN, but " plugin" without '=' keeps its blank, matches no word and must come out as
    // Unknown.
    const std::string word =
        orvik::UpperAscii(equals == std::string::npos ? line : orvik::Trim(line.substr(0, equals)));
    TCommand expected = TCommand::Unknown;
    for (int i = 0; i < 8; ++i)
        if (word == kWords[i]) expected = static_cast<TCommand>(i + 1);
    FUZZ_CHECK(command.code == expected, "word " + Show(word) + " decoded wrongly");
    if (equals == std::string::npos) FUZZ_CHECK(command.argument.empty(), "argument without '=': " + Show(line));
}

// Every file of the tree with what identifies its state.
std::map<std::string, std::string> FileStates(const FakePlatform& fake) {
    // Content, time and attributes are joined into one string, so rewriting a file with the same
    // bytes but another time still shows up as a change. Folders are skipped, so a newly created
    // folder goes unnoticed here.
    std::map<std::string, std::string> states;
    for (const std::string& path : fake.Files().AllPaths()) {
        if (fake.Files().IsFolder(path)) continue;
        states[path] = fake.Files().Content(path).value_or("") + '\x01' + std::to_string(fake.Files().DosTime(path)) +
                       '\x01' + std::to_string(fake.Files().Attributes(path));
    }
    return states;
}

bool InTheAddOnsFolders(const std::string& path) {
    return orvik::addon::LiesBelow(path, kAddOnFolder) || orvik::addon::LiesBelow(path, kLinkFolder);
}

// The snapshot dates from before the first run, so after the second run this judges the combined
// effect of both.
void CheckConfined(const FakePlatform& fake, const std::map<std::string, std::string>& before) {
    const std::map<std::string, std::string> after = FileStates(fake);
    for (const auto& [path, state] : after) {
        const auto earlier = before.find(path);
        // A file that is new or differs in any part of its state goes on to the path check; an
        // untouched one may lie anywhere.
        if (earlier != before.end() && earlier->second == state) continue;
        FUZZ_CHECK(InTheAddOnsFolders(path) || orvik::SameTextAscii(path, kRemover),
                   "file written outside the add-on's folders: " + Show(path));
    }
    for (const auto& [path, state] : before)
        FUZZ_CHECK(after.count(path) == 1, "file removed by an install: " + Show(path));
    // Stricter than for files: a link inside the add-on folder fails as well.
    for (const orvik::platform::ShortcutSpec& link : fake.Shell().shortcuts)
        FUZZ_CHECK(orvik::addon::LiesBelow(link.linkPath, kLinkFolder),
                   "link outside Programs\\Tessel: " + Show(link.linkPath));

    // Goes through every uninstall entry rather than one expected name, so a script that
    // influences the entry's name cannot hide its records from the check.
    for (const std::string& entry : fake.Registry().SubKeyNames(RootKey::LocalMachine, kUninstall)) {
        const std::string setup = kUninstall + "\\" + entry + "\\Setup";
        for (const std::string& name : fake.Registry().ValueNames(RootKey::LocalMachine, setup)) {
            const std::string recorded =
                orvik::addon::TextBeforeBracket(fake.Registry().GetString(RootKey::LocalMachine, setup, name));
            if (orvik::StartsWithText(name, "File")) {
                FUZZ_CHECK(InTheAddOnsFolders(recorded),
                           "file recorded outside the add-on's folders: " + Show(recorded));
            } else if (orvik::StartsWithText(name, "Dir")) {
                // Unlike a recorded file, a recorded folder may be the add-on folder or the link
                // folder itself, hence LiesInOrBelow.
                FUZZ_CHECK(orvik::addon::LiesInOrBelow(recorded, kAddOnFolder) ||
                               orvik::addon::LiesInOrBelow(recorded, kLinkFolder),
                           "folder recorded outside the add-on's folders: " + Show(recorded));
            }
        }
    }
}

}  // namespace

// A broken property aborts the process inside FUZZ_CHECK, so reaching the return means that every
// check passed for this input.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string bytes = orvik::fuzz::AsText(data, size);

    orvik::StringList lines;
    lines.SetText(bytes);
    for (const std::string& line : lines.Lines()) CheckParsed(line, orvik::addon::ParseCommand(line));

    // Every line but the one that ends the file, in order, then the end for good.
    orvik::addon::AddOnScript script(bytes);
    ScriptCommand command;
    int read = 0;
    while (script.ReadCommand(command)) {
        // The last line must never be handed out: with three lines, reads 0 and 1 pass and a third
        // fails on 3 < 3. Checking before Get also keeps the index in range.
        FUZZ_CHECK(read + 1 < lines.Count(), "read past the last line");
        const ScriptCommand expected = orvik::addon::ParseCommand(lines.Get(read));
        FUZZ_CHECK(command.code == expected.code && command.argument == expected.argument, "line out of order");
        ++read;
    }
    // An empty script has no lines, and the count expected is then 0 rather than -1.
    FUZZ_CHECK(read == (lines.Count() > 0 ? lines.Count() - 1 : 0), "lines skipped");
    FUZZ_CHECK(!script.ReadCommand(command), "script went on after its end");

    // The whole run: every message box answered with its first button, so
    // PLUGIN never cancels and the run never asks to end the program. Files a
    // stray line could reach lie around the add-on's folders.
    FakePlatform fake;
    fake.Files().AddFile("C:\\Dist\\tessel\\Setup.dat", bytes);
    fake.Files().AddFile("C:\\Dist\\tessel\\tessel.dll", "dll");
    fake.Files().AddFile("C:\\Dist\\tessel\\readme.txt", "text");
    fake.Files().AddFile("C:\\Dist\\tessel\\voRuzedi.exe", "remover");
    fake.Files().AddFile("C:\\Dist\\tessel\\sub\\tessel.dll", "dll in a sub-folder");
    fake.Files().AddFile("C:\\Dist\\Setup.exe", "setup");
    fake.Files().AddFile("C:\\Windows\\win.ini", "system");
    fake.Files().AddFile("C:\\Program Files\\Marrowind\\Orvik.bpl", "library");
    fake.Files().AddFile(kPrograms + "\\Startup\\Tessel.lnk", "the user's link");
    fake.Files().AddFile("C:\\Users\\me\\Desktop\\readme.txt", "the user's file");
    // The same kPrograms that kLinkFolder is built from; if the two differed, the link checks
    // would measure against the wrong folder.
    fake.Registry().SetString(RootKey::CurrentUser,
                              "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders", "Programs",
                              kPrograms);
    // Taken after the last planted file and before the first run; a file added later would be
    // reported as written by the install.
    const std::map<std::string, std::string> before = FileStates(fake);
    const bool refused = !orvik::addon::RefusedLines(bytes).empty();
    // The fake platform outlives both rounds while the state and the setup object are new in each,
    // so what the second run knows of the first comes from the files and registry left behind.
    for (int run = 1; run <= 2; ++run) {
        orvik::SetupState state;
        std::vector<std::string> paragraphs;
        state.MessageHook = [&paragraphs](const std::string& text) { paragraphs.push_back(text); };
        orvik::addon::TesselSetup setup(fake.Platform(), state);
        const orvik::addon::AddOnResult result = setup.InstallAddOn();
        FUZZ_CHECK(result != orvik::addon::AddOnResult::EndProgram, "ended the program without a Cancel");
        FUZZ_CHECK(!paragraphs.empty(), "no closing paragraph");
        FUZZ_CHECK(fake.Files().Content("C:\\Dist\\tessel\\Setup.dat") == bytes, "the script was changed");
        // A trailing backslash and ASCII case do not matter, but both runs must settle on the same
        // folder.
        FUZZ_CHECK(orvik::SameTextAscii(orvik::RemoveBackslash(setup.AddOnDir()), kAddOnFolder),
                   "run " + std::to_string(run) + " took " + Show(setup.AddOnDir()) + " for the add-on folder");
        // A refused script must fail and leave every file as it was, in the second run too. For an
        // accepted script no particular success is demanded, because copying may still fail; it
        // just has to stay confined.
        if (refused) {
            FUZZ_CHECK(result == orvik::addon::AddOnResult::Failed, "a refused script succeeded");
            FUZZ_CHECK(FileStates(fake) == before, "a refused script wrote a file");
        }
        CheckConfined(fake, before);
    }
    return 0;
}
