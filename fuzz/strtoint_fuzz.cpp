// TryStrToInt against a plain reference of the documented grammar: leading
// blanks, an optional sign, decimal digits that fit 32 bits signed, or hex
// digits after "$", "x" or "0x" that fit 32 bits (and wrap); nothing after.
#include <climits>
#include <cstdint>
#include <optional>
#include <string>

#include "FuzzSupport.h"
#include "common/Text.h"

namespace {

// Gives -1 for a character outside the chosen base, which makes Reference reject the whole text:
// "1a" fails as decimal, "$1a" gives 26.
int Digit(char c, bool hex) {
    if (c >= '0' && c <= '9') return c - '0';
    if (hex && c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (hex && c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

std::optional<int> Reference(const std::string& text) {
    // Only spaces are skipped, so a leading tab reaches Digit and fails.
    std::size_t i = text.find_first_not_of(' ');
    if (i == std::string::npos) return std::nullopt;
    bool negative = false;
    if (text[i] == '+' || text[i] == '-') negative = text[i++] == '-';
    bool hex = false;
    // After a lone sign, i equals the text's size; compare still accepts that position and finds
    // no prefix.
    if (text.compare(i, 1, "$") == 0 || text.compare(i, 1, "x") == 0 || text.compare(i, 1, "X") == 0) {
        hex = true;
        i += 1;
    } else if (text.compare(i, 2, "0x") == 0 || text.compare(i, 2, "0X") == 0) {
        hex = true;
        i += 2;
    }
    // A sign or prefix without digits, such as "-", "$" or "0x", is no number.
    if (i >= text.size()) return std::nullopt;
    std::uint64_t magnitude = 0;
    for (; i < text.size(); ++i) {
        const int digit = Digit(text[i], hex);
        if (digit < 0) return std::nullopt;
        magnitude = magnitude * (hex ? 16 : 10) + static_cast<unsigned>(digit);
        // Checked after every digit, so the 64-bit product cannot overflow however long the text
        // is.
        if (magnitude > 0xFFFFFFFFull) return std::nullopt;
    }
    if (hex) {
        const auto bits = static_cast<std::uint32_t>(magnitude);
        // Unsigned arithmetic wraps: "$FFFFFFFF" gives -1 and "-$FFFFFFFF" gives 1.
        return static_cast<int>(negative ? 0u - bits : bits);
    }
    if (negative) {
        // The negative range reaches one further than INT_MAX; negating in 64 bits keeps
        // -2147483648 representable.
        if (magnitude > 2147483648ull) return std::nullopt;
        return static_cast<int>(-static_cast<std::int64_t>(magnitude));
    }
    if (magnitude > static_cast<std::uint64_t>(INT_MAX)) return std::nullopt;
    return static_cast<int>(magnitude);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text = orvik::fuzz::AsText(data, size);
    // Preset so that a write to the output on a failed conversion shows up below.
    constexpr int kUntouched = 0x5EED;
    int value = kUntouched;
    const bool converted = orvik::TryStrToInt(text, value);
    const std::optional<int> expected = Reference(text);
    FUZZ_CHECK(converted == expected.has_value(), "conversion outcome differs for " + orvik::fuzz::Show(text));
    if (converted) {
        FUZZ_CHECK(value == *expected, "value " + std::to_string(value) + " for " + orvik::fuzz::Show(text));
        int back = 0;
        // A wrapped hex value must also survive as signed decimal: "$FFFFFFFF" goes back in as
        // "-1".
        FUZZ_CHECK(orvik::TryStrToInt(std::to_string(value), back) && back == value, "decimal text of the value");
    } else {
        FUZZ_CHECK(value == kUntouched, "value changed on failure for " + orvik::fuzz::Show(text));
    }
    return 0;
}
