// Shared bits of the fuzz targets: property checks that stop the run with a
// readable reason, and cutting one input into a few text fields.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

namespace orvik::fuzz {

[[noreturn]] inline void PropertyFailed(const char* condition, const char* file, int line, const std::string& detail) {
    std::fprintf(stderr, "\nPROPERTY FAILED at %s:%d: %s\n", file, line, condition);
    if (!detail.empty()) std::fprintf(stderr, "  %s\n", detail.c_str());
    std::abort();  // libFuzzer saves the input as a crash
}

// A readable form of a text for failure messages: control and non-ASCII bytes as \xHH.
inline std::string Show(std::string_view text, std::size_t limit = 200) {
    std::string shown = "\"";
    for (std::size_t i = 0; i < text.size() && i < limit; ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c >= 32 && c < 127 && c != '\\' && c != '"') {
            shown += static_cast<char>(c);
        } else {
            char buffer[8];
            std::snprintf(buffer, sizeof buffer, "\\x%02X", c);
            shown += buffer;
        }
    }
    if (text.size() > limit) shown += "...";
    return shown + "\"";
}

// The input as Count texts: the first Count - 1 end at the separator byte 0x01,
// the last takes the rest (so seeds stay readable: "name\x01value\x01file text").
// Missing fields are empty.
inline std::vector<std::string> Fields(const std::uint8_t* data, std::size_t size, std::size_t count) {
    std::vector<std::string> fields;
    std::string_view rest(reinterpret_cast<const char*>(data), size);
    while (fields.size() + 1 < count) {
        const std::size_t at = rest.find('\x01');
        if (at == std::string_view::npos) break;
        fields.emplace_back(rest.substr(0, at));
        rest.remove_prefix(at + 1);
    }
    fields.emplace_back(rest);
    fields.resize(count);
    return fields;
}

inline std::string AsText(const std::uint8_t* data, std::size_t size) {
    return std::string(reinterpret_cast<const char*>(data), size);
}

}  // namespace orvik::fuzz

#define FUZZ_CHECK(condition, detail)                                                              \
    do {                                                                                           \
        if (!(condition)) ::orvik::fuzz::PropertyFailed(#condition, __FILE__, __LINE__, (detail)); \
    } while (false)
