// Version texts such as "3.2" or "3.10.1 beta": their numbers, and which of two is newer.
#pragma once

#include <optional>
#include <string_view>
#include <vector>

namespace orvik {

// The leading digits of each part between dots, up to the first part that does
// not begin with a digit: "3.10.1 beta" gives 3, 10, 1; "v3" gives nothing.
std::vector<unsigned long> VersionNumbers(std::string_view text);
// The first two numbers (a missing minor number is 0); none when there is no major one.
struct MajorMinor {
    unsigned long Major = 0;
    unsigned long Minor = 0;
};
std::optional<MajorMinor> VersionMajorMinor(std::string_view text);
// -1, 0 or 1 as a is older than, the same as or newer than b, number by number
// (a missing number counts as 0); none when either has no number.
std::optional<int> CompareVersions(std::string_view a, std::string_view b);

}  // namespace orvik
