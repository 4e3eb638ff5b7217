/*
 * Splits a script into lines once, then hands them out one at a time as a command code and its
 * argument. ReadCommand moves next_ forward and leaves the parsing to ParseCommand. BreakLines and
 * VersionInTitle are separate helpers that work on a text alone.
 */
#include "addon/AddOnScript.h"

#include "common/StringList.h"
#include "common/Text.h"

namespace orvik::addon {

namespace {

// The order must match TCommand, because ParseCommand makes the code from the position: "LINKAS"
// at index 2 gives 3.
const char* const kCommandWords[] = {"PLUGIN",    "TITLE",   "LINKAS", "ONERROR",
                                     "ONSUCCESS", "MESSAGE", "DELETE", "COPYFILE"};

}  // namespace

ScriptCommand ParseCommand(const std::string& line) {
    ScriptCommand command;
    const std::string word = UpperAscii(TextBefore(line, "="));
    command.argument = TextAfter(line, "=");
    for (int index = 0; index < 8; ++index)
        if (word == kCommandWords[index]) command.code = static_cast<TCommand>(index + 1);
    return command;
}

AddOnScript::AddOnScript(const std::string& bytes) {
    StringList lines;
    lines.SetText(bytes);
    lines_ = std::move(lines.Lines());
}

// Adding 1 to next_ instead of taking 1 from size() keeps an empty script from wrapping around.
bool AddOnScript::ReadCommand(ScriptCommand& command) {
    // The line that ends the file is read and dropped, as the script's authors expect.
    if (next_ + 1 >= lines_.size()) {
        next_ = lines_.size();
        return false;
    }
    command = ParseCommand(lines_[next_++]);
    return true;
}

std::string BreakLines(std::string text) {
    for (char& c : text)
        if (c == '#') c = '\r';
    return text;
}

std::string VersionInTitle(const std::string& title) {
    const std::string trimmed = Trim(title);
    const size_t blank = trimmed.find_last_of(" \t");
    if (blank == std::string::npos) return {};  // a title that is only a version names nothing
    std::string word = trimmed.substr(blank + 1);
    if (!word.empty() && (word.front() == 'v' || word.front() == 'V')) word.erase(0, 1);
    const auto isDigit = [](char c) { return c >= '0' && c <= '9'; };
    if (word.empty() || !isDigit(word.front()) || !isDigit(word.back())) return {};
    for (size_t i = 0; i < word.size(); ++i) {
        if (isDigit(word[i])) continue;
        // The last character is known to be a digit, so word[i + 1] exists after any dot; "2..1"
        // is refused here.
        if (word[i] != '.' || word[i + 1] == '.') return {};
    }
    return word;
}

}  // namespace orvik::addon
