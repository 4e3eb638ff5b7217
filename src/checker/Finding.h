// One thing the distribution checker found: where (a file of the distribution,
// relative to its folder, and a 1-based line, 0 for the whole file), how bad,
// and what it means for the customer's installation.
#pragma once

#include <string>
#include <vector>

namespace orvik::checker {

enum class Severity { Note, Warning, Error };

struct Finding {
    std::string File;
    int Line = 0;
    Severity Level = Severity::Note;
    std::string Text;
};

// Collects findings in the order the checks make them.
class Findings {
public:
    void Add(const std::string& file, int line, Severity level, const std::string& text) {
        items_.push_back({file, line, level, text});
    }
    const std::vector<Finding>& Items() const { return items_; }
    // File by file, in the order each file was first named; by line within a
    // file (0, the whole file, first); findings of one line keep their order.
    void SortByLine();
    int Count(Severity level) const;

private:
    std::vector<Finding> items_;
};

const char* SeverityName(Severity level);

}  // namespace orvik::checker
