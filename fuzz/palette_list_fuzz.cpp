// A palette page list with a class taken off (RemoveFromList): only entries
// naming the class go, each with one ";", the rest stays byte for byte, and a
// second removal finds nothing.
//
// Input: class name and page list, separated by the byte 0x01.
#include <string>
#include <vector>

#include "FuzzSupport.h"
#include "common/StringList.h"
#include "common/Text.h"
#include "ide/Palette.h"
#include "steps/Removal.h"

namespace {

using orvik::fuzz::Show;

// The entry's class name: the part after its last "." (unit names may hold
// dots: Vendor.Grids.TGrid), upper-cased.
std::string ClassPart(const std::string& entry) {
    const std::string upper = orvik::UpperAscii(entry);
    const std::size_t dot = upper.rfind('.');
    return dot == std::string::npos ? upper : upper.substr(dot + 1);
}

bool Names(const std::string& entry, const std::string& className) {
    return ClassPart(entry) == orvik::UpperAscii(className) || orvik::SameTextAscii(entry, className);
}

// The list cut at every ";" as it stands (no trimming); a final ";" ends the
// last entry and makes no empty one.
std::vector<std::string> RawEntries(const std::string& list) {
    std::vector<std::string> entries;
    std::size_t start = 0;
    for (std::size_t end; (end = list.find(';', start)) != std::string::npos; start = end + 1)
        entries.push_back(list.substr(start, end - start));
    if (start < list.size()) entries.push_back(list.substr(start));
    return entries;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::vector<std::string> fields = orvik::fuzz::Fields(data, size, 2);
    const std::string className = orvik::Trim(fields[0]);
    const std::string before = fields[1];
    if (className.empty()) return 0;  // a "[DELETE]" COMPONENT value is never empty

    std::string list = before;
    const bool found = orvik::RemoveFromList(list, className);
    const orvik::StringList entriesBefore = orvik::SplitList(before);
    const orvik::StringList entriesAfter = orvik::SplitList(list);

    if (!found) {
        for (const std::string& entry : entriesBefore.Lines())
            if (className.find('.') == std::string::npos)
                FUZZ_CHECK(entry.empty() || ClassPart(entry) != orvik::UpperAscii(className),
                           "entry naming the class not found: " + Show(entry));
        return 0;
    }

    // The entries that stay, each as it was, with the list's own end.
    std::string rest;
    std::size_t kept = 0;
    for (const std::string& entry : RawEntries(before)) {
        if (!orvik::Trim(entry).empty() && Names(orvik::Trim(entry), className)) continue;
        rest += (kept++ == 0 ? "" : ";") + entry;
    }
    if (kept > 0 && !before.empty() && before.back() == ';') rest += ";";
    FUZZ_CHECK(list == rest, "the rest not kept byte for byte: " + Show(before) + " became " + Show(list));
    FUZZ_CHECK(!orvik::PaletteListHolds(list, className), "class still on the page: " + Show(list));
    // Every remaining entry is an entry of before, in order; every dropped one named the class.
    // The empty entries stay too: they are left out on both sides here.
    std::vector<std::string> remaining;
    for (const std::string& entry : entriesAfter.Lines())
        if (!entry.empty()) remaining.push_back(entry);
    std::size_t at = 0;
    for (const std::string& entry : entriesBefore.Lines()) {
        if (entry.empty()) continue;
        if (at < remaining.size() && remaining[at] == entry) {
            ++at;
            continue;
        }
        FUZZ_CHECK(Names(entry, className), "dropped an entry not naming the class: " + Show(entry));
    }
    FUZZ_CHECK(at == remaining.size(), "entries added or reordered: " + Show(list));

    std::string again = list;
    FUZZ_CHECK(!orvik::RemoveFromList(again, className), "second removal found the class again in " + Show(list));
    return 0;
}
