// Wide-character registry access for the settings store: one root key, one
// access mask and at most one open key, over the UTF-16 registry view. Key
// paths beginning with "\" start at the root key; any other path starts at the
// open key when there is one. Value reads and writes that fail raise
// ERegistryException naming the value.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include "common/TextEncoding.h"  // ToRegSzBytes, FromRegSzBytes
#include "platform/Registry.h"
#include "platform/Shell.h"

namespace orvik {

class ERegistryException : public std::runtime_error {
public:
    enum class Reason {
        GetData,      // "Failed to get data for '%s'"
        InvalidType,  // "Invalid data type for '%s'"
        SetData,      // "Failed to set data for '%s'"
    };
    ERegistryException(Reason reason, const std::string& valueName);
    Reason GetReason() const { return reason_; }
    const std::string& ValueName() const { return valueName_; }

private:
    Reason reason_;
    std::string valueName_;
};

class WideRegistry {
public:
    // Starts on HKEY_CURRENT_USER with full access and no open key. Shell converts
    // value names to 8-bit text for the error messages.
    WideRegistry(platform::RegistryW& registry, platform::Shell& shell);
    WideRegistry(const WideRegistry&) = delete;
    WideRegistry& operator=(const WideRegistry&) = delete;

    platform::RootKey RootKey() const { return root_; }
    // Selecting another root closes the open key.
    void SetRootKey(platform::RootKey root);
    platform::KeyAccess Access() const { return access_; }
    void SetAccess(platform::KeyAccess access) { access_ = access; }

    // Opens Path (creating missing keys when allowed and Path is not empty) and
    // makes it the current key. On failure the current key stays as it was.
    bool OpenKey(const std::wstring& path, bool canCreate);
    void CloseKey();
    bool HasCurrentKey() const { return current_ != nullptr; }
    // The current key's path from the root, without a leading "\".
    const std::wstring& CurrentPath() const { return currentPath_; }

    // Deletes Path with everything below it, depth first, last subkey first.
    // An empty path (the root itself, or the current key) is refused.
    bool DeleteKey(const std::wstring& path);

    // Operations on the current key.
    bool ValueExists(const std::wstring& name);
    // Every value name of the current key in the order the registry lists them.
    std::vector<std::wstring> GetValueNames();
    // Every value of the current key with its data, from one listing pass. False
    // when there is no current key or the listing ended with an error before
    // its end; Values then holds what was listed.
    bool ReadValues(std::vector<platform::RegNamedValue<wchar_t>>& values);
    // Deletes a value of the current key; true when it is gone (or was not there).
    bool DeleteValue(const std::wstring& name);
    // The result of the last OpenKey (0 when it succeeded): a missing key tells
    // itself from one that could not be opened.
    long LastOpenError() const { return lastOpenError_; }

    // REG_SZ (REG_EXPAND_SZ is read as well, not expanded); the text ends at its first NUL.
    std::wstring ReadString(const std::wstring& name);
    void WriteString(const std::wstring& name, const std::wstring& value);
    // REG_DWORD.
    std::int32_t ReadInteger(const std::wstring& name);
    void WriteInteger(const std::wstring& name, std::int32_t value);
    // REG_DWORD 0 or 1; any non-zero value reads as true.
    bool ReadBool(const std::wstring& name);
    void WriteBool(const std::wstring& name, bool value);
    // REG_BINARY of exactly 8 bytes: an IEEE-754 double, little-endian.
    double ReadFloat(const std::wstring& name);
    void WriteFloat(const std::wstring& name, double value);
    double ReadDateTime(const std::wstring& name) { return ReadFloat(name); }
    void WriteDateTime(const std::wstring& name, double value) { WriteFloat(name, value); }

private:
    // Path relative to the root for Path under the "\" rule.
    std::wstring Resolve(const std::wstring& path) const;
    bool DeleteTree(const std::wstring& fullPath, int depth);
    platform::RegValue QueryChecked(const std::wstring& name);
    void SetChecked(const std::wstring& name, std::uint32_t type, const std::string& data);
    [[noreturn]] void Fail(ERegistryException::Reason reason, const std::wstring& name);

    platform::RegistryW& registry_;
    platform::Shell& shell_;
    platform::RootKey root_ = platform::RootKey::CurrentUser;
    platform::KeyAccess access_ = platform::KeyAccess::All;
    platform::RegKey current_;
    std::wstring currentPath_;
    long lastOpenError_ = 0;
};

}  // namespace orvik
