#include "common/TextEncoding.h"

#include <cstdint>
#include <type_traits>

namespace orvik {

namespace {

void AppendUnit(std::string& bytes, std::uint32_t unit) {
    bytes.push_back(static_cast<char>(unit & 0xFFu));
    bytes.push_back(static_cast<char>((unit >> 8) & 0xFFu));
}

}  // namespace

std::string ToRegSzBytes(const std::wstring& text) {
    std::string bytes;
    bytes.reserve(text.size() * 2 + 2);
    for (wchar_t c : text) {
        auto code = static_cast<std::uint32_t>(static_cast<std::make_unsigned_t<wchar_t>>(c));
        if constexpr (sizeof(wchar_t) > 2) {
            // Wide texts of the seam hold UTF-16 units already; a wider character
            // (only possible where wchar_t is 32 bits) is split into its pair.
            if (code > 0x10FFFFu) code = 0xFFFDu;
            if (code > 0xFFFFu) {
                code -= 0x10000u;
                AppendUnit(bytes, 0xD800u + (code >> 10));
                AppendUnit(bytes, 0xDC00u + (code & 0x3FFu));
                continue;
            }
        }
        AppendUnit(bytes, code & 0xFFFFu);
    }
    AppendUnit(bytes, 0);
    return bytes;
}

std::wstring FromRegSzBytes(const std::string& bytes) {
    std::wstring text;
    const size_t units = bytes.size() / 2;
    for (size_t i = 0; i < units; ++i) {
        // Without the casts to unsigned char, a byte from 0x80 up could be sign-extended and spoil
        // the whole unit.
        const std::uint32_t unit = static_cast<unsigned char>(bytes[2 * i]) |
                                   (static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[2 * i + 1])) << 8);
        if (unit == 0) break;
        text.push_back(static_cast<wchar_t>(unit));
    }
    return text;
}

}  // namespace orvik
