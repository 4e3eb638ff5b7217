#include "common/VersionText.h"

#include <algorithm>

namespace orvik {

std::vector<unsigned long> VersionNumbers(std::string_view text) {
    std::vector<unsigned long> numbers;
    size_t at = 0;
    while (at < text.size() && text[at] >= '0' && text[at] <= '9') {
        unsigned long number = 0;
        while (at < text.size() && text[at] >= '0' && text[at] <= '9') {
            // A number past what a DWORD holds stays at its largest value.
            const unsigned long long next =
                static_cast<unsigned long long>(number) * 10 + static_cast<unsigned long long>(text[at] - '0');
            number = static_cast<unsigned long>(std::min<unsigned long long>(next, 0xFFFFFFFFull));
            ++at;
        }
        numbers.push_back(number);
        while (at < text.size() && text[at] != '.') ++at;  // the rest of the part ("1 beta")
        if (at < text.size()) ++at;
    }
    return numbers;
}

std::optional<MajorMinor> VersionMajorMinor(std::string_view text) {
    const std::vector<unsigned long> numbers = VersionNumbers(text);
    if (numbers.empty()) return std::nullopt;
    return MajorMinor{numbers[0], numbers.size() > 1 ? numbers[1] : 0};
}

std::optional<int> CompareVersions(std::string_view a, std::string_view b) {
    const std::vector<unsigned long> left = VersionNumbers(a), right = VersionNumbers(b);
    if (left.empty() || right.empty()) return std::nullopt;
    for (size_t i = 0; i < std::max(left.size(), right.size()); ++i) {
        const unsigned long x = i < left.size() ? left[i] : 0, y = i < right.size() ? right[i] : 0;
        if (x != y) return x < y ? -1 : 1;
    }
    return 0;
}

}  // namespace orvik
