/*
 * Walks the text with one cursor that either jumps past a resolved variable or copies a single
 * character and moves on.
 */
#include "ide/MacroText.h"

namespace orvik {

std::string ExpandVariables(const std::string& text,
                            const std::function<std::optional<std::string>(const std::string&)>& lookup) {
    std::string result;
    size_t at = 0;
    while (at < text.size()) {
        size_t nameStart = std::string::npos, end = std::string::npos;
        if (text.compare(at, 2, "$(") == 0) {
            nameStart = at + 2;
            end = text.find(')', nameStart);
        } else if (text[at] == '%') {
            nameStart = at + 1;
            end = text.find('%', nameStart);
        }
        // In "5% of %TMP%" the first % pairs with the second and " of " is looked up; if unknown,
        // only that % is copied, so %TMP% still gets its turn.
        if (end != std::string::npos && end > nameStart) {
            if (const std::optional<std::string> value = lookup(text.substr(nameStart, end - nameStart))) {
                result += *value;
                at = end + 1;
                continue;
            }
        }
        result += text[at++];
    }
    return result;
}

}  // namespace orvik
