/*
 * Splits text into lines and joins them again, and does the same for semicolon lists. Line ends
 * are not remembered: whatever SetText read, Text writes CR LF after each line, the last one
 * included.
 */
#include "common/StringList.h"

#include "common/Text.h"

namespace orvik {

void StringList::SetText(const std::string& bytes) {
    lines_.clear();
    size_t start = 0;
    size_t i = 0;
    while (i < bytes.size()) {
        const char c = bytes[i];
        if (c == '\r' || c == '\n') {
            lines_.push_back(bytes.substr(start, i - start));
            // CR LF is one line end; without this step it would add an empty line after each real
            // one.
            if (c == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') ++i;
            start = ++i;
        } else {
            ++i;
        }
    }
    // A final line end adds no empty line: "a\r\n" is one line, "a\r\n\r\n" is two.
    if (start < bytes.size()) lines_.push_back(bytes.substr(start));
}

std::string StringList::Text() const {
    std::string text;
    for (const std::string& line : lines_) {
        text += line;
        text += "\r\n";
    }
    return text;
}

int StringList::IndexOf(const std::string& text) const {
    for (size_t i = 0; i < lines_.size(); ++i)
        if (SameTextAscii(lines_[i], text)) return static_cast<int>(i);
    return -1;
}

std::string StringList::Value(const std::string& name) const {
    for (const std::string& line : lines_) {
        const size_t equals = line.find('=');
        if (equals == std::string::npos) continue;
        if (SameTextAscii(std::string_view(line).substr(0, equals), name)) return line.substr(equals + 1);
    }
    return {};
}

StringList SplitList(const std::string& text) {
    StringList list;
    // The added ";" closes the last piece, so the loop needs no special end. Empty text therefore
    // yields one empty entry, not an empty list.
    const std::string source = text + ';';
    size_t start = 0;
    for (size_t at = source.find(';'); at != std::string::npos; at = source.find(';', start)) {
        list.Add(Trim(std::string_view(source).substr(start, at - start)));
        start = at + 1;
    }
    return list;
}

std::string JoinList(const StringList& list) {
    std::string joined;
    for (const std::string& entry : list.Lines()) {
        // Splitting and joining again thus drops gaps: "a;;b" comes back as "a;b".
        if (entry.empty()) continue;
        if (!joined.empty()) joined += ';';
        joined += entry;
    }
    return joined;
}

}  // namespace orvik
