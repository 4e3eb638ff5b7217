// Registry access as the installer uses it: Win32-shaped calls that return
// Win32 error codes (0 = success) and never throw. Two views share one model:
// RegistryA (8-bit names and texts in the system code page, the ...A functions)
// and RegistryW (UTF-16, the ...W functions, used by the settings store and for
// the IDE's texts that may hold names outside the code page).
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/ErrorCodes.h"

namespace orvik::platform {

// Predefined keys, in the order of the settings store's root option.
enum class RootKey { ClassesRoot, CurrentUser, LocalMachine, Users, CurrentConfig, DynData };

enum class KeyAccess { Read, Write, All };

// Registry value types (numeric values as in winnt.h).
enum : std::uint32_t {
    kRegNone = 0,
    kRegSz = 1,
    kRegExpandSz = 2,
    kRegBinary = 3,
    kRegDword = 4,
    kRegMultiSz = 7,
};

// Raw data of a value as the view returns it. For RegistryA the string types
// come back converted to the system code page (as RegQueryValueExA does),
// including a terminating zero only when one was stored.
struct RegValue {
    std::uint32_t type = kRegNone;
    std::string data;  // bytes
};

template <class Char>
struct RegNamedValue {
    std::basic_string<Char> name;
    RegValue value;
};

// An open key; closing happens in the destructor (RAII over HKEY).
class RegKeyHandle {
public:
    virtual ~RegKeyHandle() = default;
};
using RegKey = std::unique_ptr<RegKeyHandle>;

template <class Char>
class BasicRegistry {
public:
    using String = std::basic_string<Char>;
    virtual ~BasicRegistry() = default;

    // RegOpenKeyEx: opens an existing key. An empty path opens the root itself.
    virtual long OpenKey(RootKey root, const String& path, KeyAccess access, RegKey& out) = 0;
    // RegOpenKeyEx relative to an open key.
    virtual long OpenSubKey(RegKeyHandle& parent, const String& path, KeyAccess access, RegKey& out) = 0;
    // RegCreateKeyEx: opens the key, creating it and any missing parents.
    virtual long CreateKey(RootKey root, const String& path, RegKey& out) = 0;
    virtual long CreateSubKey(RegKeyHandle& parent, const String& path, RegKey& out) = 0;

    // RegQueryValueEx with a buffer as large as the data needs.
    virtual long QueryValue(RegKeyHandle& key, const String& name, RegValue& out) = 0;
    // RegEnumValue / RegEnumKeyEx at an index; kErrorNoMoreItems past the end.
    virtual long EnumValue(RegKeyHandle& key, std::uint32_t index, RegNamedValue<Char>& out) = 0;
    virtual long EnumKey(RegKeyHandle& key, std::uint32_t index, String& out) = 0;
    // RegSetValueEx with exactly these bytes (no terminating zero is added).
    virtual long SetValue(RegKeyHandle& key, const String& name, std::uint32_t type, const std::string& data) = 0;
    virtual long DeleteValue(RegKeyHandle& key, const String& name) = 0;
    // RegDeleteKey: deletes one key that has no subkeys.
    virtual long DeleteKey(RootKey root, const String& path) = 0;
    virtual long DeleteSubKey(RegKeyHandle& parent, const String& name) = 0;
};

using RegistryA = BasicRegistry<char>;
using RegistryW = BasicRegistry<wchar_t>;

}  // namespace orvik::platform
