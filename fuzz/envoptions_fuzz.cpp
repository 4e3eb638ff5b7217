// The EnvOptions.proj library path editor: the file's lines, the path list
// edit (adding and removing entries) and the whole update through the
// in-memory file system. Applied a second time the edit must change nothing.
//
// Input: element name, platform, paths, remove paths and the file's bytes,
// separated by the byte 0x01.
#include <cctype>
#include <string>

#include "FuzzSupport.h"
#include "common/StringList.h"
#include "common/Text.h"
#include "ide/EnvOptions.h"
#include "ide/SafeSave.h"
#include "support/FakePlatform.h"

namespace {

using orvik::fuzz::Show;

// Paths come from folder names, which hold no control characters.
std::string FolderText(std::string text) {
    std::erase_if(text, [](char c) { return static_cast<unsigned char>(c) < 32 && c != ' '; });
    return text;
}

// An "&" that starts no reference ("&amp;", "&#38;"): the IDE writes well-formed
// XML, and in text that is not, a ";" appended after "&name" would close a
// reference that was never there.
bool HasBareAmpersand(const std::string& text) {
    for (std::size_t at = text.find('&'); at != std::string::npos; at = text.find('&', at + 1)) {
        std::size_t end = at + 1;
        if (end < text.size() && text[end] == '#') ++end;
        const std::size_t nameStart = end;
        while (end < text.size() && (std::isalnum(static_cast<unsigned char>(text[end])) || text[end] == '_')) ++end;
        if (end == nameStart || end >= text.size() || text[end] != ';') return true;
    }
    return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::vector<std::string> fields = orvik::fuzz::Fields(data, size, 5);
    orvik::EnvOptionsEdit edit;
    edit.ElementName = fields[0].empty() ? "DelphiLibraryPath" : fields[0];
    edit.Platform = fields[1];
    edit.Paths = FolderText(fields[2]);
    edit.RemovePaths = FolderText(fields[3]);
    const std::string& bytes = fields[4];

    // Untouched lines go back byte for byte.
    const orvik::TextFileLines original(bytes);
    FUZZ_CHECK(original.Bytes() == bytes, "lines do not give the file back");

    // The list edit on its own: a second pass changes nothing.
    const orvik::StringList add = orvik::SplitList(edit.Paths);
    const orvik::StringList remove = orvik::SplitList(edit.RemovePaths);
    for (const std::string& line : original.Lines()) {
        if (HasBareAmpersand(line)) continue;
        const std::string once = orvik::EditPathListText(line, add, remove);
        const std::string twice = orvik::EditPathListText(once, add, remove);
        FUZZ_CHECK(twice == once,
                   "list edit not idempotent: " + Show(line) + " -> " + Show(once) + " -> " + Show(twice));
    }

    // The line edit: same number of lines, only lines with the element touched,
    // and nothing more to do afterwards.
    std::vector<std::string> lines = original.Lines();
    const bool changed = orvik::EditEnvOptionsLines(lines, edit);
    FUZZ_CHECK(lines.size() == original.Lines().size(), "line count changed");
    FUZZ_CHECK(changed == (lines != original.Lines()), "changed flag wrong");
    const std::string openTag = "<" + edit.ElementName + ">";
    for (std::size_t i = 0; i < lines.size(); ++i)
        if (original.Lines()[i].find(openTag) == std::string::npos)
            FUZZ_CHECK(lines[i] == original.Lines()[i], "a line without the element changed: " + Show(lines[i]));
    const bool wellFormed = !HasBareAmpersand(bytes);
    std::vector<std::string> again = lines;
    FUZZ_CHECK(!wellFormed || (!orvik::EditEnvOptionsLines(again, edit) && again == lines),
               "second edit changed lines (first result kept in the crash input)");

    // The whole update on a file: the paths come in UTF-8 (as the IDE model
    // carries the IDE's paths) and go into the file as they are; saved at most
    // once, then left alone.
    orvik::testing::FakePlatform fake;
    fake.Shell().environment["APPDATA"] = "C:\\Users\\me\\AppData\\Roaming";
    const std::string path = orvik::EnvOptionsFileName("C:\\Users\\me\\AppData\\Roaming", "Embarcadero", "15.0");
    fake.Files().AddFile(path, bytes);
    std::vector<std::string> fileLines = original.Lines();
    const bool fileChanged = orvik::EditEnvOptionsLines(fileLines, edit);
    const bool saved =
        orvik::UpdateEnvOptions(fake.Platform().files, fake.Platform().shell, "Embarcadero", "15.0", edit);
    FUZZ_CHECK(saved == fileChanged, "saved without a change, or a change not saved");
    const std::string afterFirst = fake.Files().Content(path).value_or("<missing>");
    FUZZ_CHECK(orvik::TextFileLines(afterFirst).Lines() == fileLines, "saved file does not read back as edited");
    FUZZ_CHECK(!wellFormed ||
                   !orvik::UpdateEnvOptions(fake.Platform().files, fake.Platform().shell, "Embarcadero", "15.0", edit),
               "second update saved again");
    FUZZ_CHECK(!wellFormed || fake.Files().Content(path) == afterFirst, "second update changed the file");
    FUZZ_CHECK(!fake.Files().Exists(path + ".orvik-new"), "temporary file left behind");
    return 0;
}
