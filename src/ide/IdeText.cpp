#include "ide/IdeText.h"

#include "common/Text.h"

namespace orvik {

std::optional<std::string> CodePageToUtf8(platform::Shell& shell, const std::string& text) {
    if (IsAscii(text)) return text;
    const std::wstring wide = shell.ToWide(text);
    if (wide.empty()) return std::nullopt;
    return Utf16ToUtf8(wide);
}

std::optional<std::string> Utf8ToCodePage(platform::Shell& shell, const std::string& text) {
    if (IsAscii(text)) return text;
    const std::wstring wide = Utf8ToUtf16(text);
    std::string converted = shell.ToAnsi(wide);
    // Only a text that comes back as it went is the same text.
    if (converted.empty() || shell.ToWide(converted) != wide) return std::nullopt;
    return converted;
}

}  // namespace orvik
