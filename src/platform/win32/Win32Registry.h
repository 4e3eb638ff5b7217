// The registry seam over the Win32 registry functions: Win32Registry<char>
// calls the ...A functions (names and texts in the system code page),
// Win32Registry<wchar_t> the ...W functions. Keys opened through either view
// can be used with the other.
#pragma once

#include "platform/Registry.h"

namespace orvik::platform::win32 {

template <class Char>
class Win32Registry final : public BasicRegistry<Char> {
public:
    using String = typename BasicRegistry<Char>::String;

    long OpenKey(RootKey root, const String& path, KeyAccess access, RegKey& out) override;
    long OpenSubKey(RegKeyHandle& parent, const String& path, KeyAccess access, RegKey& out) override;
    long CreateKey(RootKey root, const String& path, RegKey& out) override;
    long CreateSubKey(RegKeyHandle& parent, const String& path, RegKey& out) override;
    long QueryValue(RegKeyHandle& key, const String& name, RegValue& out) override;
    long EnumValue(RegKeyHandle& key, std::uint32_t index, RegNamedValue<Char>& out) override;
    long EnumKey(RegKeyHandle& key, std::uint32_t index, String& out) override;
    long SetValue(RegKeyHandle& key, const String& name, std::uint32_t type, const std::string& data) override;
    long DeleteValue(RegKeyHandle& key, const String& name) override;
    long DeleteKey(RootKey root, const String& path) override;
    long DeleteSubKey(RegKeyHandle& parent, const String& name) override;
};

extern template class Win32Registry<char>;
extern template class Win32Registry<wchar_t>;

using Win32RegistryA = Win32Registry<char>;
using Win32RegistryW = Win32Registry<wchar_t>;

}  // namespace orvik::platform::win32
