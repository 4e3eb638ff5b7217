// Semicolon lists: SplitList cuts at every ";" and trims; JoinList drops empty
// entries. Writing a list back through both is a fixed point after one round.
#include <algorithm>
#include <string>

#include "FuzzSupport.h"
#include "common/StringList.h"
#include "common/Text.h"

namespace {

using orvik::fuzz::Show;

bool IsTrimmed(const std::string& entry) {
    return entry.empty() ||
           (static_cast<unsigned char>(entry.front()) > 32 && static_cast<unsigned char>(entry.back()) > 32);
}

// The bytes trimming never takes (above 32), ";" left out.
std::string Kept(const std::string& text) {
    std::string kept;
    for (const char c : text)
        if (static_cast<unsigned char>(c) > 32 && c != ';') kept += c;
    return kept;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text = orvik::fuzz::AsText(data, size);
    const orvik::StringList split = orvik::SplitList(text);
    FUZZ_CHECK(split.Count() == std::count(text.begin(), text.end(), ';') + 1, "entry count for " + Show(text));
    std::vector<std::string> nonEmpty;
    for (const std::string& entry : split.Lines()) {
        FUZZ_CHECK(IsTrimmed(entry), "entry not trimmed: " + Show(entry));
        FUZZ_CHECK(entry.find(';') == std::string::npos, "entry holds ';': " + Show(entry));
        if (!entry.empty()) nonEmpty.push_back(entry);
    }

    const std::string joined = orvik::JoinList(split);
    FUZZ_CHECK(joined.find(";;") == std::string::npos, "empty entry joined: " + Show(joined));
    FUZZ_CHECK(joined.empty() || (joined.front() != ';' && joined.back() != ';'), "list ends in ';': " + Show(joined));
    FUZZ_CHECK(Kept(joined) == Kept(text), "bytes lost or added: " + Show(text) + " -> " + Show(joined));

    // One round trims and drops the empty entries; the next changes nothing.
    const orvik::StringList again = orvik::SplitList(joined);
    if (nonEmpty.empty())
        FUZZ_CHECK(again.Count() == 1 && again.Get(0).empty(), "empty list did not split to one empty entry");
    else
        FUZZ_CHECK(again.Lines() == nonEmpty, "second split differs for " + Show(text));
    FUZZ_CHECK(orvik::JoinList(again) == joined, "not a fixed point: " + Show(text));

    // Joining any list: its entries are kept in order when they hold no ";" and are trimmed.
    if (!nonEmpty.empty()) {
        const orvik::StringList raw(nonEmpty);
        FUZZ_CHECK(orvik::SplitList(orvik::JoinList(raw)).Lines() == nonEmpty, "join and split of clean entries");
    }
    return 0;
}
