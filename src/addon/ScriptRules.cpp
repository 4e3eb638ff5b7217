#include "addon/ScriptRules.h"

#include <algorithm>
#include <string_view>

#include "addon/AddOnPaths.h"
#include "common/Text.h"

namespace orvik::addon {

namespace {

bool HoldsControlCharacter(std::string_view text) {
    for (const char c : text)
        if (static_cast<unsigned char>(c) < 32) return true;
    return false;
}

std::string LinkNameRefusal(const std::string& name) {
    if (name.empty()) return "the shortcut has no name";
    if (name.find_first_of("\\/") != std::string::npos)
        return "a shortcut name is a plain file name, without \"\\\" or \"/\"";
    if (name.find(':') != std::string::npos) return "a shortcut name may not name a drive or a stream (\":\")";
    if (name.find_first_of("*?\"<>|") != std::string::npos || HoldsControlCharacter(name))
        return "a shortcut name may not hold * ? \" < > | or control characters";
    if (IsDeviceName(name)) return "the shortcut name is a device name (CON, PRN, AUX, NUL, COM1-9, LPT1-9)";
    return {};
}

std::string PatternRefusal(const std::string& pattern) {
    if (!pattern.empty() && (pattern[0] == '\\' || pattern[0] == '/'))
        return "a file pattern lies inside the tessel folder: it may not begin with \"\\\" or \"/\"";
    if (pattern.find(':') != std::string::npos)
        return "a file pattern lies inside the tessel folder: it may not name a drive or a stream (\":\")";
    if (HasDotPart(pattern))
        return "a file pattern lies inside the tessel folder: it may not hold \".\" or \"..\" parts";
    if (HoldsControlCharacter(pattern)) return "a file pattern may not hold control characters";
    // Each part between separators is tested alone. "a\CON" gives "a" (0 to 1), then "CON" (2 to
    // 5); start becomes 6, past the size of 5, and the loop ends. std::min turns npos into the
    // size for the last part.
    size_t start = 0;
    while (start <= pattern.size()) {
        const size_t end = std::min(pattern.find_first_of("\\/", start), pattern.size());
        if (IsDeviceName(std::string_view(pattern).substr(start, end - start)))
            return "a file pattern may not name a device (CON, PRN, AUX, NUL, COM1-9, LPT1-9)";
        start = end + 1;
    }
    return {};
}

}  // namespace

std::string LineRefusal(const ScriptCommand& command) {
    switch (command.code) {
        case TCommand::LinkAs: return LinkNameRefusal(command.argument);
        case TCommand::CopyFile: return PatternRefusal(command.argument);
        default: return {};
    }
}

std::string LinkFileName(const std::string& name) {
    const std::string ending = ".lnk";
    // The length is tested first, as the subtraction would wrap around for a name shorter than
    // ".lnk".
    if (name.size() >= ending.size() && LowerAscii(name.substr(name.size() - ending.size())) == ending) return name;
    return name + ending;
}

std::vector<RefusedLine> RefusedLines(const std::string& scriptBytes) {
    const AddOnScript script(scriptBytes);
    std::vector<RefusedLine> refused;
    for (int number = 1; number <= script.CommandLineCount(); ++number) {
        const std::string& text = script.Line(number);
        std::string reason = LineRefusal(ParseCommand(text));
        if (!reason.empty()) refused.push_back({number, text, std::move(reason)});
    }
    return refused;
}

std::string RefusalMessage(const RefusedLine& line) {
    return "Setup.dat line " + std::to_string(line.number) + " refused: " + Trim(line.text) + ": " + line.reason;
}

}  // namespace orvik::addon
