// The add-on script: ParseCommand on every line, AddOnScript over the bytes,
// and a whole add-on run of the script against the in-memory Windows.
#include <string>

#include "FuzzSupport.h"
#include "addon/TesselSetup.h"
#include "common/StringList.h"
#include "common/Text.h"
#include "support/FakePlatform.h"

namespace {

using orvik::addon::ScriptCommand;
using orvik::addon::TCommand;
using orvik::fuzz::Show;

const char* const kWords[] = {"PLUGIN", "TITLE", "LINKAS", "ONERROR", "ONSUCCESS", "MESSAGE", "DELETE", "COPYFILE"};

void CheckParsed(const std::string& line, const ScriptCommand& command) {
    FUZZ_CHECK(command.argument.size() <= 1000, "argument longer than 1000: " + Show(line));
    FUZZ_CHECK(command.argument == orvik::Trim(command.argument), "argument not trimmed: " + Show(line));
    const std::size_t equals = line.find('=');
    const std::string word = orvik::UpperAscii(equals == std::string::npos ? line : orvik::Trim(line.substr(0, equals)));
    TCommand expected = TCommand::Unknown;
    for (int i = 0; i < 8; ++i)
        if (word == kWords[i]) expected = static_cast<TCommand>(i + 1);
    FUZZ_CHECK(command.code == expected, "word " + Show(word) + " decoded wrongly");
    if (equals == std::string::npos) FUZZ_CHECK(command.argument.empty(), "argument without '=': " + Show(line));
}

}  // namespace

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
        FUZZ_CHECK(read + 1 < lines.Count(), "read past the last line");
        const ScriptCommand expected = orvik::addon::ParseCommand(lines.Get(read));
        FUZZ_CHECK(command.code == expected.code && command.argument == expected.argument, "line out of order");
        ++read;
    }
    FUZZ_CHECK(read == (lines.Count() > 0 ? lines.Count() - 1 : 0), "lines skipped");
    FUZZ_CHECK(!script.ReadCommand(command), "script went on after its end");

    // The whole run: every message box answered with its first button, so
    // PLUGIN never cancels and the run never asks to end the program.
    orvik::testing::FakePlatform fake;
    fake.Files().AddFile("C:\\Dist\\tessel\\Setup.dat", bytes);
    fake.Files().AddFile("C:\\Dist\\tessel\\tessel.dll", "dll");
    fake.Files().AddFile("C:\\Dist\\tessel\\readme.txt", "text");
    fake.Files().AddFile("C:\\Dist\\tessel\\voRuzedi.exe", "remover");
    fake.Registry().SetString(orvik::platform::RootKey::CurrentUser,
                              "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders", "Programs",
                              "C:\\Users\\me\\Start Menu\\Programs");
    orvik::SetupState state;
    std::vector<std::string> paragraphs;
    state.MessageHook = [&paragraphs](const std::string& text) { paragraphs.push_back(text); };
    orvik::addon::TesselSetup setup(fake.Platform(), state);
    const orvik::addon::AddOnResult result = setup.InstallAddOn();
    FUZZ_CHECK(result != orvik::addon::AddOnResult::EndProgram, "ended the program without a Cancel");
    FUZZ_CHECK(!paragraphs.empty(), "no closing paragraph");
    FUZZ_CHECK(fake.Files().Content("C:\\Dist\\tessel\\Setup.dat") == bytes, "the script was changed");
    return 0;
}
