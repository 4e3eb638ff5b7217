// A palette page list with a class taken off (RemoveFromList): only entries
// naming the class go, the rest stay in order, and a second removal finds nothing.
//
// Input: class name and page list, separated by the byte 0x01.
#include <string>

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

    FUZZ_CHECK(list == orvik::JoinList(entriesAfter), "list not written back clean: " + Show(list));
    FUZZ_CHECK(!orvik::PaletteListHolds(list, className), "class still on the page: " + Show(list));
    // Every remaining entry is an entry of before, in order; every dropped one named the class.
    std::size_t at = 0;
    for (const std::string& entry : entriesBefore.Lines()) {
        if (entry.empty()) continue;
        if (at < entriesAfter.Lines().size() && entriesAfter.Lines()[at] == entry) {
            ++at;
            continue;
        }
        FUZZ_CHECK(Names(entry, className), "dropped an entry not naming the class: " + Show(entry));
    }
    FUZZ_CHECK(at == entriesAfter.Lines().size() || list.empty(), "entries added or reordered: " + Show(list));

    std::string again = list;
    FUZZ_CHECK(!orvik::RemoveFromList(again, className), "second removal found the class again in " + Show(list));
    return 0;
}
