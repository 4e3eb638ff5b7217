#include "common/Text.h"

#include <climits>
#include <type_traits>

namespace orvik {

namespace {
char UpperChar(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }
char LowerChar(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }
// The cast keeps bytes from 0x80 up from turning negative where char is signed, which would make
// Trim cut off accented letters.
bool IsBlankOrControl(char c) { return static_cast<unsigned char>(c) <= 32; }
bool IsHexDigit(char c) { return (c >= '0' && c <= '9') || (UpperChar(c) >= 'A' && UpperChar(c) <= 'F'); }
// Valid only for characters IsHexDigit accepts; others give a meaningless number.
int HexValue(char c) { return (c >= '0' && c <= '9') ? c - '0' : UpperChar(c) - 'A' + 10; }
}  // namespace

std::string UpperAscii(std::string_view text) {
    std::string result(text);
    for (char& c : result) c = UpperChar(c);
    return result;
}

std::string LowerAscii(std::string_view text) {
    std::string result(text);
    for (char& c : result) c = LowerChar(c);
    return result;
}

bool SameTextAscii(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (UpperChar(a[i]) != UpperChar(b[i])) return false;
    return true;
}

// The size test comes first, so a text shorter than the prefix simply fails. An empty prefix
// matches any text.
bool StartsWithText(std::string_view text, std::string_view prefix) {
    return text.size() >= prefix.size() && SameTextAscii(text.substr(0, prefix.size()), prefix);
}

std::string Trim(std::string_view text) {
    size_t first = 0;
    size_t last = text.size();
    while (first < last && IsBlankOrControl(text[first])) ++first;
    while (last > first && IsBlankOrControl(text[last - 1])) --last;
    return std::string(text.substr(first, last - first));
}

// Without the separator the text comes back whole and untrimmed; with it, the part before is
// trimmed: "a = b" cut at "=" gives "a".
std::string TextBefore(const std::string& text, const std::string& separator) {
    const size_t at = text.find(separator);
    if (separator.empty() || at == std::string::npos) return text;
    return Trim(std::string_view(text).substr(0, at));
}

// Without the separator the result is empty, the opposite of TextBefore. At most 1000 bytes after
// the separator are taken, and trimming follows that cut.
std::string TextAfter(const std::string& text, const std::string& separator) {
    const size_t at = text.find(separator);
    if (separator.empty() || at == std::string::npos) return {};
    return Trim(std::string_view(text).substr(at + separator.size(), 1000));
}

// Empty stays empty, since a lone backslash would mean the root of the current drive.
std::string AddBackslash(const std::string& text) {
    if (text.empty() || text.back() == '\\') return text;
    return text + '\\';
}

// Removes one backslash at most, and also from a root: "C:\" becomes "C:".
std::string RemoveBackslash(const std::string& text) {
    if (!text.empty() && text.back() == '\\') return text.substr(0, text.size() - 1);
    return text;
}

// Keeps the last separator, so path and name add up to the whole: "C:\a\b.txt" gives "C:\a\" and
// "b.txt". A forward slash does not count as a separator here.
std::string ExtractFilePath(const std::string& path) {
    const size_t at = path.find_last_of("\\:");
    return at == std::string::npos ? std::string() : path.substr(0, at + 1);
}

std::string ExtractFileName(const std::string& path) {
    const size_t at = path.find_last_of("\\:");
    return at == std::string::npos ? path : path.substr(at + 1);
}

std::string ExtractFileExt(const std::string& path) {
    // Searching for the separators too keeps a dot in a folder name from counting: "C:\a.b\c" has
    // no extension.
    const size_t at = path.find_last_of(".\\:");
    if (at == std::string::npos || path[at] != '.') return {};
    return path.substr(at);
}

std::string ChangeFileExt(const std::string& path, const std::string& extension) {
    const size_t at = path.find_last_of(".\\:");
    if (at == std::string::npos || path[at] != '.') return path + extension;
    return path.substr(0, at) + extension;
}

// Accepts leading spaces, one sign, then decimal or hexadecimal digits to the very end, so a
// trailing blank fails. On failure value is left as it was.
bool TryStrToInt(const std::string& text, int& value) {
    size_t i = 0;
    while (i < text.size() && text[i] == ' ') ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    bool hex = false;
    // "$1F", "x1F" and "0x1F" all give 31.
    if (i < text.size() && (text[i] == '$' || UpperChar(text[i]) == 'X')) {
        hex = true;
        ++i;
    } else if (i + 1 < text.size() && text[i] == '0' && UpperChar(text[i + 1]) == 'X') {
        hex = true;
        i += 2;
    }
    if (i >= text.size()) return false;
    // Decimal values must fit a signed 32-bit integer; hexadecimal ones wrap from 32 bits.
    long long accumulated = 0;
    for (; i < text.size(); ++i) {
        const char c = text[i];
        if (hex) {
            if (!IsHexDigit(c)) return false;
            accumulated = accumulated * 16 + HexValue(c);
            // Testing after each digit keeps the running number far below the limit of long long,
            // however long the text is.
            if (accumulated > 0xFFFFFFFFLL) return false;
        } else {
            if (c < '0' || c > '9') return false;
            accumulated = accumulated * 10 + (c - '0');
            // Lets 2147483648 through, one more than INT_MAX, because "-2147483648" is valid;
            // without a minus sign it is refused after the loop.
            if (accumulated > static_cast<long long>(INT_MAX) + 1) return false;
        }
    }
    if (hex) {
        const auto bits = static_cast<unsigned int>(accumulated);
        int signedValue = static_cast<int>(bits);
        // "$FFFFFFFF" gives -1. The negation is done unsigned, where it wraps; negating the
        // smallest int as signed would overflow.
        value = negative ? static_cast<int>(0u - bits) : signedValue;
        return true;
    }
    if (!negative && accumulated > INT_MAX) return false;
    value = negative ? static_cast<int>(-accumulated) : static_cast<int>(accumulated);
    return true;
}

std::string Utf16ToUtf8(const std::wstring& text) {
    constexpr std::uint32_t kReplacement = 0xFFFD;
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        // A wchar_t of 32 bits (not Windows) may hold a whole code point.
        std::uint32_t code = static_cast<std::uint32_t>(text[i]) & 0x1FFFFFu;
        if (code >= 0xD800 && code <= 0xDBFF && i + 1 < text.size()) {
            const auto low = static_cast<std::uint32_t>(static_cast<std::make_unsigned_t<wchar_t>>(text[i + 1]));
            if (low >= 0xDC00 && low <= 0xDFFF) {
                code = 0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00);
                ++i;
            }
        }
        if ((code >= 0xD800 && code <= 0xDFFF) || code > 0x10FFFF) code = kReplacement;
        if (code < 0x80) {
            out += static_cast<char>(code);
        } else if (code < 0x800) {
            out += static_cast<char>(0xC0 | (code >> 6));
            out += static_cast<char>(0x80 | (code & 0x3F));
        } else if (code < 0x10000) {
            out += static_cast<char>(0xE0 | (code >> 12));
            out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (code & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | (code >> 18));
            out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (code & 0x3F));
        }
    }
    return out;
}

std::wstring Utf8ToUtf16(std::string_view text) {
    constexpr std::uint32_t kReplacement = 0xFFFD;
    std::wstring out;
    out.reserve(text.size());
    const auto byteAt = [&](size_t i) { return static_cast<std::uint32_t>(static_cast<unsigned char>(text[i])); };
    for (size_t i = 0; i < text.size();) {
        const std::uint32_t lead = byteAt(i);
        size_t length = lead < 0x80 ? 1 : (lead >> 5) == 0x6 ? 2 : (lead >> 4) == 0xE ? 3 : (lead >> 3) == 0x1E ? 4 : 0;
        std::uint32_t code = length == 1   ? lead
                             : length == 2 ? (lead & 0x1F)
                             : length == 3 ? (lead & 0x0F)
                                           : (lead & 0x07);
        bool wellFormed = length != 0 && i + length <= text.size();
        for (size_t k = 1; wellFormed && k < length; ++k) {
            const std::uint32_t next = byteAt(i + k);
            wellFormed = (next & 0xC0) == 0x80;
            code = (code << 6) | (next & 0x3F);
        }
        // Overlong forms, surrogates and values past U+10FFFF are no characters.
        static const std::uint32_t kSmallest[] = {0, 0, 0x80, 0x800, 0x10000};
        if (wellFormed && (code < kSmallest[length] || (code >= 0xD800 && code <= 0xDFFF) || code > 0x10FFFF))
            wellFormed = false;
        if (!wellFormed) {
            out.push_back(static_cast<wchar_t>(kReplacement));
            ++i;
            continue;
        }
        if (code >= 0x10000) {
            code -= 0x10000;
            out.push_back(static_cast<wchar_t>(0xD800 + (code >> 10)));
            out.push_back(static_cast<wchar_t>(0xDC00 + (code & 0x3FF)));
        } else {
            out.push_back(static_cast<wchar_t>(code));
        }
        i += length;
    }
    return out;
}

bool IsAscii(std::string_view text) {
    for (const char c : text)
        if (static_cast<unsigned char>(c) >= 0x80) return false;
    return true;
}

// Accepts a drive letter with a separator, or a network path with server and share; "C:x" and "\x"
// depend on the current folder or drive and fail.
bool IsAbsolutePath(std::string_view path) {
    const auto separator = [](char c) { return c == '\\' || c == '/'; };
    const auto letter = [](char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); };
    if (path.size() >= 3 && letter(path[0]) && path[1] == ':' && separator(path[2])) return true;
    if (path.size() < 2 || !separator(path[0]) || !separator(path[1])) return false;
    std::string_view rest = path.substr(2);
    // Behind a "\\?\" or "\\.\" prefix the rest is judged by itself: "\\?\C:\x" is tested as
    // "C:\x", while after "UNC\" a server and share must follow.
    if (rest.size() >= 2 && (rest[0] == '?' || rest[0] == '.') && separator(rest[1])) {
        rest = rest.substr(2);
        if (rest.size() >= 4 && UpperAscii(rest.substr(0, 3)) == "UNC" && separator(rest[3]))
            rest = rest.substr(4);
        else
            return IsAbsolutePath(rest);
    }
    // \\server\share: both parts present.
    size_t cut = 0;
    while (cut < rest.size() && !separator(rest[cut])) ++cut;
    if (cut == 0 || cut + 1 >= rest.size()) return false;
    return !separator(rest[cut + 1]);
}

// Gives the root with a closing backslash, or nothing for a relative path: "C:/x" gives "C:\", and
// "\\server\share\dir" gives "\\server\share\".
std::string VolumeRoot(std::string_view path) {
    const auto separator = [](char c) { return c == '\\' || c == '/'; };
    if (!IsAbsolutePath(path)) return {};
    if (!separator(path[0])) return std::string(path.substr(0, 2)) + "\\";
    // "\\server\share": up to the separator after the share's name.
    size_t at = 2;
    for (int part = 0; part < 2; ++part) {
        while (at < path.size() && !separator(path[at])) ++at;
        // Steps over the separator between server and share only, so the second pass stops right
        // behind the share's name.
        if (part == 0) ++at;
    }
    return std::string(path.substr(0, at)) + "\\";
}

// Builds a form for comparing paths: backslashes only, repeated and trailing ones dropped, ASCII
// upper case. "c:/Dir//a/" becomes "C:\DIR\A". "." and ".." are not resolved, so two spellings of
// one place can still differ.
std::string PathKey(std::string_view path) {
    std::string key;
    key.reserve(path.size());
    for (size_t i = 0; i < path.size(); ++i) {
        const char c = path[i] == '/' ? '\\' : path[i];
        // Keep the two separators that open a network path.
        if (c == '\\' && !key.empty() && key.back() == '\\' && i > 1) continue;
        key += c;
    }
    while (key.size() > 1 && key.back() == '\\' && !(key.size() == 2 && key[0] == '\\')) key.pop_back();
    return UpperAscii(key);
}

bool SamePath(std::string_view a, std::string_view b) { return PathKey(a) == PathKey(b); }

}  // namespace orvik
