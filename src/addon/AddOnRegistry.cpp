#include "addon/AddOnRegistry.h"

#include <algorithm>

#include "common/Text.h"

namespace orvik::addon {

using platform::kErrorSuccess;

std::optional<std::string> QueryText(platform::RegistryA& registry, platform::RegKeyHandle& key,
                                     const std::string& name) {
    platform::RegValue value;
    if (registry.QueryValue(key, name, value) != kErrorSuccess) return std::nullopt;
    if (value.type != platform::kRegSz && value.type != platform::kRegExpandSz) return std::nullopt;
    // Stored data may lack the closing zero or go on after it; "ab", a zero and "cd" are read as
    // "ab".
    const size_t zero = value.data.find('\0');
    if (zero != std::string::npos) value.data.resize(zero);
    return value.data;
}

bool SetText(platform::RegistryA& registry, platform::RegKeyHandle& key, const std::string& name,
             const std::string& text) {
    // The added zero counts in the string's length, so even an empty text is written with its
    // terminator.
    return registry.SetValue(key, name, platform::kRegSz, text + '\0') == kErrorSuccess;
}

bool SetDword(platform::RegistryA& registry, platform::RegKeyHandle& key, const std::string& name,
              std::uint32_t number) {
    std::string data(4, '\0');
    for (size_t i = 0; i < 4; ++i) data[i] = static_cast<char>((number >> (8 * i)) & 0xFF);
    return registry.SetValue(key, name, platform::kRegDword, data) == kErrorSuccess;
}

std::vector<std::string> SubKeyNames(platform::RegistryA& registry, platform::RegKeyHandle& key) {
    std::vector<std::string> names;
    std::string name;
    // Any result but success ends the list, so a failed call leaves the names found so far.
    for (std::uint32_t index = 0; registry.EnumKey(key, index, name) == kErrorSuccess; ++index) names.push_back(name);
    return names;
}

std::vector<std::string> ValueNames(platform::RegistryA& registry, platform::RegKeyHandle& key) {
    std::vector<std::string> names;
    platform::RegNamedValue<char> value;
    for (std::uint32_t index = 0; registry.EnumValue(key, index, value) == kErrorSuccess; ++index)
        names.push_back(value.name);
    return names;
}

unsigned long NumberAfter(const std::string& name, const std::string& prefix) {
    if (name.size() <= prefix.size() || !StartsWithText(name, prefix)) return 0;
    const std::string digits = name.substr(prefix.size());
    // The size check above leaves at least one digit for front(). Nine digits keep the number
    // within 32 bits, and refusing a leading zero stops "File01" from sharing number 1 with
    // "File1".
    if (digits.size() > 9 || digits.front() == '0') return 0;
    unsigned long number = 0;
    for (char c : digits) {
        if (c < '0' || c > '9') return 0;
        number = number * 10 + static_cast<unsigned long>(c - '0');
    }
    return number;
}

std::vector<NumberedText> ReadNumbered(platform::RegistryA& registry, platform::RegKeyHandle& key,
                                       const std::string& prefix) {
    std::vector<NumberedText> entries;
    for (const std::string& name : ValueNames(registry, key)) {
        const unsigned long number = NumberAfter(name, prefix);
        if (number == 0) continue;
        if (std::optional<std::string> text = QueryText(registry, key, name))
            entries.push_back({number, name, std::move(*text)});
    }
    // Numbers are compared rather than names, so "File10" comes after "File2".
    std::sort(entries.begin(), entries.end(),
              [](const NumberedText& a, const NumberedText& b) { return a.number < b.number; });
    return entries;
}

std::string ReadRegString(platform::RegistryA& registry, platform::RootKey root, const std::string& key,
                          const std::string& name) {
    platform::RegKey handle;
    if (registry.OpenKey(root, key, platform::KeyAccess::Read, handle) != kErrorSuccess || !handle) return {};
    // A missing value and an empty text look the same to the caller.
    return QueryText(registry, *handle, name).value_or(std::string());
}

bool WriteRegString(platform::RegistryA& registry, platform::RootKey root, const std::string& key,
                    const std::string& name, const std::string& text) {
    platform::RegKey handle;
    if (registry.CreateKey(root, key, handle) != kErrorSuccess || !handle) return false;
    return SetText(registry, *handle, name, text);
}

}  // namespace orvik::addon
