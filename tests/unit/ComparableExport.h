// A registry export in the form two equal states share: each key's values
// sorted (a value put back after its deletion is listed last, as Windows lists
// it; its order is all that may change), and a text value the same with or
// without its terminating zero (the IDE model writes none).
#pragma once

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

namespace orvik::testing {

inline std::string ComparableExport(const std::string& exported) {
    std::string result;
    std::vector<std::string> values;
    const auto flush = [&] {
        std::sort(values.begin(), values.end());
        for (const std::string& value : values) result += value + "\n";
        values.clear();
    };
    std::istringstream lines(exported);
    for (std::string line; std::getline(lines, line);) {
        if (line.size() > 3 && line.compare(line.size() - 3, 3, "\\0\"") == 0) line.erase(line.size() - 3, 2);
        if (!line.empty() && line.front() == '[') {
            flush();
            result += line + "\n";
        } else {
            values.push_back(line);
        }
    }
    flush();
    return result;
}

}  // namespace orvik::testing
