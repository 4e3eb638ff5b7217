// Registry access for the add-on installer, in the manner of the window
// toolkit's 8-bit registry class: keys opened with full access, texts written
// as REG_SZ with their terminating zero and read up to the first zero.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/Registry.h"

namespace orvik::addon {

// The text of a REG_SZ or REG_EXPAND_SZ value; nothing when the value is
// missing or of another type.
std::optional<std::string> QueryText(platform::RegistryA& registry, platform::RegKeyHandle& key,
                                     const std::string& name);
bool SetText(platform::RegistryA& registry, platform::RegKeyHandle& key, const std::string& name,
             const std::string& text);
// A REG_DWORD value, little-endian as Windows stores it.
bool SetDword(platform::RegistryA& registry, platform::RegKeyHandle& key, const std::string& name,
              std::uint32_t number);
// The names of a key's subkeys in the order the registry lists them.
std::vector<std::string> SubKeyNames(platform::RegistryA& registry, platform::RegKeyHandle& key);
// The names of a key's values in the order the registry lists them.
std::vector<std::string> ValueNames(platform::RegistryA& registry, platform::RegKeyHandle& key);

// A text value of a numbered list ("File1", "File2", ...).
struct NumberedText {
    unsigned long number = 0;
    std::string name;  // the value's name as the registry lists it
    std::string text;
};
// Every value Prefix<n> of the key that holds a text, in the order of n, gaps
// and all: n in plain decimal from 1 (no sign, no leading zero, at most nine
// digits), the prefix in any letter case as the registry compares names.
// Values of another type are left out.
std::vector<NumberedText> ReadNumbered(platform::RegistryA& registry, platform::RegKeyHandle& key,
                                       const std::string& prefix);
// The N of a value name Prefix<n> as ReadNumbered takes it; 0 for any other name.
unsigned long NumberAfter(const std::string& name, const std::string& prefix);

// Opens Key for reading (never creating it) and reads a text value; empty on
// any error. Reading asks for read access only, so that a user without
// administrator rights still sees HKEY_LOCAL_MACHINE values.
std::string ReadRegString(platform::RegistryA& registry, platform::RootKey root, const std::string& key,
                          const std::string& name);
// Opens Key, creating it as needed, and writes a REG_SZ value; false on any error.
bool WriteRegString(platform::RegistryA& registry, platform::RootKey root, const std::string& key,
                    const std::string& name, const std::string& text);

}  // namespace orvik::addon
