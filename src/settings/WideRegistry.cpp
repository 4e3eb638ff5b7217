#include "settings/WideRegistry.h"

#include <bit>

namespace orvik {

using platform::kErrorMoreData;
using platform::kErrorSuccess;

namespace {

std::string MessageFor(ERegistryException::Reason reason, const std::string& valueName) {
    switch (reason) {
        case ERegistryException::Reason::GetData: return "Failed to get data for '" + valueName + "'";
        case ERegistryException::Reason::InvalidType: return "Invalid data type for '" + valueName + "'";
        case ERegistryException::Reason::SetData: break;
    }
    return "Failed to set data for '" + valueName + "'";
}

wchar_t FoldAscii(wchar_t c) { return (c >= L'a' && c <= L'z') ? static_cast<wchar_t>(c - L'a' + L'A') : c; }

// Whether Path is Folder itself or lies below it (registry names ignore case).
bool IsAtOrBelow(const std::wstring& path, const std::wstring& folder) {
    if (path.size() < folder.size()) return false;
    for (size_t i = 0; i < folder.size(); ++i) {
        if (FoldAscii(path[i]) != FoldAscii(folder[i])) return false;
    }
    // At equal length the paths match. Otherwise the next character must be a backslash, so
    // Software\AppTwo does not count as lying below Software\App.
    return path.size() == folder.size() || path[folder.size()] == L'\\';
}

// Registry keys nest at most 512 levels; deeper recursion means something is wrong.
constexpr int kMaxKeyDepth = 512;

}  // namespace

ERegistryException::ERegistryException(Reason reason, const std::string& valueName)
    : std::runtime_error(MessageFor(reason, valueName)), reason_(reason), valueName_(valueName) {}

WideRegistry::WideRegistry(platform::RegistryW& registry, platform::Shell& shell)
    : registry_(registry), shell_(shell) {}

void WideRegistry::SetRootKey(platform::RootKey root) {
    if (root == root_) return;
    // The remembered path is relative to the old root and would name a different key under the new
    // one.
    CloseKey();
    root_ = root;
}

// With Software\App open, Sub becomes Software\App\Sub, \Other becomes Other, and an empty path
// gives Software\App itself. With no open key the path is used as it stands.
std::wstring WideRegistry::Resolve(const std::wstring& path) const {
    if (!path.empty() && path.front() == L'\\') return path.substr(1);
    if (!current_ || currentPath_.empty()) return path;
    if (path.empty()) return currentPath_;
    return currentPath_ + L"\\" + path;
}

bool WideRegistry::OpenKey(const std::wstring& path, bool canCreate) {
    // An empty path or a lone backslash names the current key or the root, so it is opened and not
    // created, even when canCreate is set.
    const bool relativeEmpty = path.empty() || path == L"\\";
    const std::wstring full = Resolve(path);
    platform::RegKey key;
    // CreateKey is given no access mask, so access_ takes effect only on a plain open.
    long rc = (canCreate && !relativeEmpty) ? registry_.CreateKey(root_, full, key)
                                            : registry_.OpenKey(root_, full, access_, key);
    lastOpenError_ = rc;
    if (rc != kErrorSuccess || !key) return false;
    current_ = std::move(key);
    currentPath_ = full;
    return true;
}

void WideRegistry::CloseKey() {
    current_.reset();
    currentPath_.clear();
}

bool WideRegistry::DeleteKey(const std::wstring& path) {
    if (path.empty() || path == L"\\") return false;
    const std::wstring full = Resolve(path);
    if (full.empty()) return false;
    // A handle to a deleted key is of no further use.
    if (current_ && IsAtOrBelow(currentPath_, full)) CloseKey();
    return DeleteTree(full, 0);
}

// Children go first, because a plain Windows key delete refuses a key that still has subkeys. The
// results of the nested calls are not checked; the return value tells only whether this key itself
// was deleted.
bool WideRegistry::DeleteTree(const std::wstring& fullPath, int depth) {
    if (depth > kMaxKeyDepth) return false;
    {
        platform::RegKey key;
        if (registry_.OpenKey(root_, fullPath, platform::KeyAccess::Read, key) != kErrorSuccess || !key) return false;
        std::vector<std::wstring> subKeys;
        std::wstring name;
        // All names are gathered before anything is deleted, since removing subkeys during an
        // enumeration by index would shift the later ones and skip some.
        for (std::uint32_t index = 0; registry_.EnumKey(*key, index, name) == kErrorSuccess; ++index) {
            subKeys.push_back(name);
        }
        // Released before the recursion and the final delete: Windows removes a deleted key only
        // once its last handle is closed.
        key.reset();
        for (auto it = subKeys.rbegin(); it != subKeys.rend(); ++it) DeleteTree(fullPath + L"\\" + *it, depth + 1);
    }
    return registry_.DeleteKey(root_, fullPath) == kErrorSuccess;
}

bool WideRegistry::ValueExists(const std::wstring& name) {
    if (!current_) return false;
    platform::RegValue value;
    const long rc = registry_.QueryValue(*current_, name, value);
    // More data than the read could take still proves that the value is there.
    return rc == kErrorSuccess || rc == kErrorMoreData;
}

std::vector<std::wstring> WideRegistry::GetValueNames() {
    std::vector<std::wstring> names;
    if (!current_) return names;
    platform::RegNamedValue<wchar_t> entry;
    // An error ends this list just as its normal end does; a caller that must tell the two apart
    // uses ReadValues.
    for (std::uint32_t index = 0; registry_.EnumValue(*current_, index, entry) == kErrorSuccess; ++index) {
        names.push_back(entry.name);
    }
    return names;
}

bool WideRegistry::ReadValues(std::vector<platform::RegNamedValue<wchar_t>>& values) {
    values.clear();
    if (!current_) return false;
    for (std::uint32_t index = 0;; ++index) {
        platform::RegNamedValue<wchar_t> entry;
        const long rc = registry_.EnumValue(*current_, index, entry);
        if (rc == platform::kErrorNoMoreItems) return true;
        if (rc != kErrorSuccess) return false;
        values.push_back(std::move(entry));
    }
}

bool WideRegistry::DeleteValue(const std::wstring& name) {
    if (!current_) return false;
    const long rc = registry_.DeleteValue(*current_, name);
    return rc == kErrorSuccess || rc == platform::kErrorFileNotFound;
}

void WideRegistry::Fail(ERegistryException::Reason reason, const std::wstring& name) {
    throw ERegistryException(reason, shell_.ToAnsi(name));
}

platform::RegValue WideRegistry::QueryChecked(const std::wstring& name) {
    platform::RegValue value;
    // Having no open key raises the same GetData exception as a failed query, so the typed reads
    // need no check of their own.
    if (!current_ || registry_.QueryValue(*current_, name, value) != kErrorSuccess) {
        Fail(ERegistryException::Reason::GetData, name);
    }
    return value;
}

void WideRegistry::SetChecked(const std::wstring& name, std::uint32_t type, const std::string& data) {
    // Without an open key this code leads to the same SetData exception as a refused write.
    long rc = current_ ? registry_.SetValue(*current_, name, type, data) : platform::kErrorInvalidHandle;
    // The key stays open between writes; another writer may have deleted it
    // meanwhile. Make it again, as opening it for this write would have.
    if (rc == platform::kErrorKeyDeleted && !currentPath_.empty()) {
        // The path is copied before CloseKey clears it, and the leading backslash makes Resolve
        // take it from the root.
        const std::wstring path = L"\\" + currentPath_;
        CloseKey();
        // There is one retry. If the key cannot be made again, rc still holds the key-deleted code
        // and the write raises SetData.
        if (OpenKey(path, true)) rc = registry_.SetValue(*current_, name, type, data);
    }
    if (rc != kErrorSuccess) Fail(ERegistryException::Reason::SetData, name);
}

std::wstring WideRegistry::ReadString(const std::wstring& name) {
    const platform::RegValue value = QueryChecked(name);
    if (value.type != platform::kRegSz && value.type != platform::kRegExpandSz) {
        Fail(ERegistryException::Reason::InvalidType, name);
    }
    return FromRegSzBytes(value.data);
}

void WideRegistry::WriteString(const std::wstring& name, const std::wstring& value) {
    SetChecked(name, platform::kRegSz, ToRegSzBytes(value));
}

std::int32_t WideRegistry::ReadInteger(const std::wstring& name) {
    const platform::RegValue value = QueryChecked(name);
    if (value.type != platform::kRegDword) Fail(ERegistryException::Reason::InvalidType, name);
    // A four-byte buffer cannot take more; shorter data is zero-extended.
    if (value.data.size() > 4) Fail(ERegistryException::Reason::GetData, name);
    std::uint32_t result = 0;
    // The bytes 10 27 00 00 (hex) give 0x2710, which is 10000. Empty data gives 0.
    for (size_t i = 0; i < value.data.size(); ++i) {
        // Going through unsigned char keeps a byte of 0x80 or more from being sign-extended over
        // the higher bits.
        result |= static_cast<std::uint32_t>(static_cast<unsigned char>(value.data[i])) << (8 * i);
    }
    return static_cast<std::int32_t>(result);
}

void WideRegistry::WriteInteger(const std::wstring& name, std::int32_t value) {
    // Unsigned bits make the shifts independent of the sign: 300 is stored as 2C 01 00 00 and -1
    // as FF FF FF FF.
    const auto bits = static_cast<std::uint32_t>(value);
    std::string data(4, '\0');
    for (size_t i = 0; i < 4; ++i) data[i] = static_cast<char>((bits >> (8 * i)) & 0xFFu);
    SetChecked(name, platform::kRegDword, data);
}

bool WideRegistry::ReadBool(const std::wstring& name) { return ReadInteger(name) != 0; }

void WideRegistry::WriteBool(const std::wstring& name, bool value) { WriteInteger(name, value ? 1 : 0); }

double WideRegistry::ReadFloat(const std::wstring& name) {
    const platform::RegValue value = QueryChecked(name);
    // The length belongs to the type check here, so binary data of another size raises
    // InvalidType, whereas an overlong DWORD raises GetData.
    if (value.type != platform::kRegBinary || value.data.size() != 8) {
        Fail(ERegistryException::Reason::InvalidType, name);
    }
    std::uint64_t bits = 0;
    for (size_t i = 0; i < 8; ++i) {
        bits |= static_cast<std::uint64_t>(static_cast<unsigned char>(value.data[i])) << (8 * i);
    }
    return std::bit_cast<double>(bits);
}

void WideRegistry::WriteFloat(const std::wstring& name, double value) {
    // The bit pattern is stored, not a converted number, so no precision is lost: 1.0 becomes 00
    // 00 00 00 00 00 F0 3F.
    const auto bits = std::bit_cast<std::uint64_t>(value);
    std::string data(8, '\0');
    for (size_t i = 0; i < 8; ++i) data[i] = static_cast<char>((bits >> (8 * i)) & 0xFFu);
    SetChecked(name, platform::kRegBinary, data);
}

}  // namespace orvik
