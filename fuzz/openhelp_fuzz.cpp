// The OpenHelp line editors: the link, index and heading editors of the
// registration and, once the removal is built, the line remover. Each editor
// applied twice changes nothing the second time; a removal after the
// registration leaves every other line of the file.
//
// Input: help file name, help title and the OpenHelp file's bytes, separated
// by the byte 0x01.
#include <string>

#include "FuzzSupport.h"
#include "common/Text.h"
#include "ide/LegacyHelp.h"
#include "ide/SafeSave.h"
#include "support/FakePlatform.h"
#if ORVIK_FUZZ_HAVE_REMOVAL
#include "steps/Removal.h"
#endif

namespace {

using orvik::fuzz::Show;

// The help file comes from a trimmed "[REGISTER]" value and the title from a
// configuration line: neither holds a line end.
std::string LineText(std::string text) {
    std::erase_if(text, [](char c) { return c == '\r' || c == '\n'; });
    return text;
}

// The non-blank lines other than the ones the editors write for the file.
std::vector<std::string> OtherLines(const std::vector<std::string>& lines, const std::string& helpFile,
                                    const std::string& helpTitle) {
    const std::string added[] = {orvik::HelpLinkLine(helpFile), orvik::HelpIndexLine(helpFile, helpTitle),
                                 orvik::HeadingLinkLine(helpFile), orvik::HeadingIndexLine(helpFile, helpTitle)};
    std::vector<std::string> kept;
    for (const std::string& line : lines) {
        const std::string trimmed = orvik::Trim(line);
        if (trimmed.empty()) continue;
        bool ours = false;
        for (const std::string& text : added) ours = ours || orvik::SameTextAscii(trimmed, orvik::Trim(text));
        if (!ours) kept.push_back(line);
    }
    return kept;
}

#if ORVIK_FUZZ_HAVE_REMOVAL
// The non-blank lines that do not name the file.
std::vector<std::string> LinesNotNaming(const std::vector<std::string>& lines, const std::string& helpFile) {
    std::vector<std::string> kept;
    for (const std::string& line : lines)
        if (!orvik::Trim(line).empty() && !orvik::LineNamesHelpFile(line, helpFile)) kept.push_back(line);
    return kept;
}
#endif

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::vector<std::string> fields = orvik::fuzz::Fields(data, size, 3);
    const std::string helpFile = orvik::Trim(LineText(fields[0]));
    const std::string helpTitle = LineText(fields[1]);
    const std::string& bytes = fields[2];
    if (helpFile.empty()) return 0;  // the registration skips an empty name

    const orvik::TextFileLines original(bytes);

    orvik::TextFileLines link = original;
    orvik::AddHelpLinkLines(link, helpFile);
    FUZZ_CHECK(!orvik::AddHelpLinkLines(link, helpFile), "link line added twice for " + Show(helpFile));

    orvik::TextFileLines index = original;
    orvik::AddHelpIndexLines(index, helpFile, helpTitle);
    const orvik::TextFileLines indexOnce = index;
    FUZZ_CHECK(!orvik::AddHelpIndexLines(index, helpFile, helpTitle), "index line added twice for " + Show(helpFile));
    FUZZ_CHECK(index.Bytes() == indexOnce.Bytes(), "unchanged index edit changed bytes");

    orvik::TextFileLines contents = original;
    const int inserted =
        orvik::AddHelpContentsLines(contents, orvik::kThirdPartyHeading, orvik::HeadingLinkLine(helpFile));
    FUZZ_CHECK(contents.Count() == original.Count() + inserted, "contents editor line count");
    FUZZ_CHECK(orvik::AddHelpContentsLines(contents, orvik::kThirdPartyHeading, orvik::HeadingLinkLine(helpFile)) == 0,
               "heading line inserted twice");

    // Lines the editors do not add or drop stay byte for byte.
    FUZZ_CHECK(OtherLines(link.Lines(), helpFile, helpTitle) == OtherLines(original.Lines(), helpFile, helpTitle),
               "link edit lost lines");
    FUZZ_CHECK(OtherLines(index.Lines(), helpFile, helpTitle) == OtherLines(original.Lines(), helpFile, helpTitle),
               "index edit lost lines");
    FUZZ_CHECK(OtherLines(contents.Lines(), helpFile, helpTitle) == OtherLines(original.Lines(), helpFile, helpTitle),
               "contents edit lost lines");

    // The file versions through the in-memory file system.
    orvik::testing::FakePlatform fake;
    const std::string path = "C:\\D7\\Help\\d7.ohl";
    fake.Files().AddFile(path, bytes);
    orvik::platform::FileSystem& files = fake.Platform().files;
    FUZZ_CHECK(orvik::AddHelpLinkFile(files, path, helpFile), "link file edit failed");
    orvik::AddHelpIndexFile(files, path, helpFile, helpTitle);
    orvik::AddHelpContentsFile(files, path, orvik::kThirdPartyHeading, orvik::HeadingIndexLine(helpFile, helpTitle));
    const std::string registered = fake.Files().Content(path).value_or("");
    FUZZ_CHECK(orvik::AddHelpLinkFile(files, path, helpFile) && fake.Files().Content(path) == registered,
               "second link edit changed the file");

#if ORVIK_FUZZ_HAVE_REMOVAL
    // The removal takes every line naming the file and nothing else.
    orvik::RemoveHelpLines(files, path, helpFile);
    const std::string removed = fake.Files().Content(path).value_or("");
    const orvik::TextFileLines after(removed);
    for (const std::string& line : after.Lines())
        FUZZ_CHECK(!orvik::LineNamesHelpFile(line, helpFile), "a line still names the file: " + Show(line));
    // A line beginning with the mark's bytes that the removal made the first
    // one reads as the file's mark: its bytes are all there.
    std::vector<std::string> afterLines = after.Lines();
    if (original.ByteOrderMark().empty() && !after.ByteOrderMark().empty() && !afterLines.empty())
        afterLines.front() = after.ByteOrderMark() + afterLines.front();
    FUZZ_CHECK(LinesNotNaming(afterLines, helpFile) == LinesNotNaming(original.Lines(), helpFile),
               "registration and removal lost lines");
    FUZZ_CHECK(!orvik::RemoveHelpLines(files, path, helpFile) && fake.Files().Content(path) == removed,
               "second removal changed the file");
#endif
    return 0;
}
