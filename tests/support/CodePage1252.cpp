/*
 * Converts between 8-bit text, UTF-16 units, little-endian bytes and wchar_t strings, and folds
 * names to upper case for comparison without case. Text goes through the single-character
 * functions one element at a time, so its length in characters is unchanged, apart from 32-bit
 * wchar_t characters that split into a surrogate pair. FoldedKey joins decoding and folding, and
 * gives keys under which two spellings of a name are equal. The functions keep no state.
 */
#include "support/CodePage1252.h"

#include <cstdint>

namespace orvik::testing::cp1252 {

namespace {

// 0x80-0x9F; undefined bytes keep their own value.
constexpr char16_t kHigh[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,  // 80-87
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,  // 88-8F
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,  // 90-97
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,  // 98-9F
};

}  // namespace

// Outside the table, byte and character have the same number: 0xE9 is U+00E9.
char16_t ToUnicode(unsigned char byte) {
    if (byte >= 0x80 && byte <= 0x9F) return kHigh[byte - 0x80];
    return byte;
}

char FromUnicode(char16_t unit) {
    // U+0080 to U+009F are left to the table search: U+0081 is found there and keeps its value,
    // but U+0080 is not, because byte 0x80 stands for U+20AC, so it becomes '?'.
    if (unit < 0x80 || (unit >= 0xA0 && unit <= 0xFF)) return static_cast<char>(unit);
    for (int i = 0; i < 32; ++i)
        if (kHigh[i] == unit) return static_cast<char>(0x80 + i);
    return '?';
}

std::u16string Decode(std::string_view bytes) {
    std::u16string result;
    result.reserve(bytes.size());
    for (char c : bytes) result.push_back(ToUnicode(static_cast<unsigned char>(c)));
    return result;
}

std::string Encode(std::u16string_view text) {
    std::string result;
    result.reserve(text.size());
    for (char16_t u : text) result.push_back(FromUnicode(u));
    return result;
}

std::string ToLittleEndian(std::u16string_view text) {
    std::string result;
    result.reserve(text.size() * 2);
    for (char16_t u : text) {
        result.push_back(static_cast<char>(u & 0xFF));
        result.push_back(static_cast<char>(u >> 8));
    }
    return result;
}

std::u16string FromLittleEndian(std::string_view bytes) {
    std::u16string result;
    result.reserve(bytes.size() / 2);
    // Testing i + 1 drops an odd last byte and also copes with empty input, where size() - 1 would
    // wrap around.
    for (size_t i = 0; i + 1 < bytes.size(); i += 2) {
        const auto lo = static_cast<unsigned char>(bytes[i]);
        const auto hi = static_cast<unsigned char>(bytes[i + 1]);
        result.push_back(static_cast<char16_t>(lo | (hi << 8)));
    }
    return result;
}

char16_t FoldCase(char16_t u) {
    if (u >= u'a' && u <= u'z') return static_cast<char16_t>(u - 0x20);
    // 0xF7 is the division sign; folding it would turn it into the multiplication sign 0xD7.
    if (u >= 0xE0 && u <= 0xFE && u != 0xF7) return static_cast<char16_t>(u - 0x20);
    switch (u) {
        // Subtracting 0x20 would give 0xDF, the sharp s, so this letter needs its own case.
        case 0x00FF: return 0x0178;
        case 0x0161: return 0x0160;
        case 0x0153: return 0x0152;
        case 0x017E: return 0x017D;
        default: return u;
    }
}

std::u16string Fold(std::u16string_view text) {
    std::u16string result(text);
    for (char16_t& u : result) u = FoldCase(u);
    return result;
}

std::u16string FoldedKey(std::string_view bytes) { return Fold(Decode(bytes)); }

std::u16string FromWide(std::wstring_view text) {
    std::u16string result;
    result.reserve(text.size());
    for (wchar_t w : text) {
        const auto c = static_cast<std::uint32_t>(w);
        if (c > 0xFFFF && c <= 0x10FFFF) {  // only where wchar_t is 32 bits wide
            // U+1F600 leaves 0xF600, which gives the pair D83D DE00.
            const std::uint32_t v = c - 0x10000;
            result.push_back(static_cast<char16_t>(0xD800 + (v >> 10)));
            result.push_back(static_cast<char16_t>(0xDC00 + (v & 0x3FF)));
        } else {
            result.push_back(static_cast<char16_t>(c));
        }
    }
    return result;
}

std::wstring ToWide(std::u16string_view text) {
    std::wstring result;
    result.reserve(text.size());
    for (char16_t u : text) result.push_back(static_cast<wchar_t>(u));
    return result;
}

}  // namespace orvik::testing::cp1252
