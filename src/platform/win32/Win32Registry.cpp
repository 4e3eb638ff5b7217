#include "platform/win32/Win32Registry.h"

#include <algorithm>

#include "platform/win32/Handles.h"

namespace orvik::platform::win32 {
namespace {

// The buffer sizes a listing of one key starts from: its longest names and data
// as the key reported them when the listing began, raised whenever an entry
// needed more. Asked once per handle, not per entry: Wine answers that question
// by walking every value of the key, which made listing a log of n entries cost
// n times n.
struct ListingSizes {
    bool known = false;
    DWORD maxKeyName = 0;    // characters
    DWORD maxValueName = 0;  // characters
    DWORD maxData = 0;       // bytes
};

// An open key of either view.
class Win32RegKey final : public RegKeyHandle {
public:
    explicit Win32RegKey(UniqueHKey key) : key_(std::move(key)) {}
    HKEY Get() const { return key_.Get(); }
    ListingSizes& Sizes() { return sizes_; }

private:
    UniqueHKey key_;
    ListingSizes sizes_;
};

// The A and W function sets behind one template.
template <class Char>
struct Api;

template <>
struct Api<char> {
    static LONG Open(HKEY k, const char* p, REGSAM s, HKEY* r) { return ::RegOpenKeyExA(k, p, 0, s, r); }
    static LONG Create(HKEY k, const char* p, REGSAM s, HKEY* r) {
        return ::RegCreateKeyExA(k, p, 0, nullptr, REG_OPTION_NON_VOLATILE, s, nullptr, r, nullptr);
    }
    static LONG Query(HKEY k, const char* n, DWORD* t, BYTE* d, DWORD* c) {
        return ::RegQueryValueExA(k, n, nullptr, t, d, c);
    }
    static LONG Info(HKEY k, DWORD* maxKey, DWORD* maxName, DWORD* maxData) {
        return ::RegQueryInfoKeyA(k, nullptr, nullptr, nullptr, nullptr, maxKey, nullptr, nullptr, maxName, maxData,
                                  nullptr, nullptr);
    }
    static LONG EnumValue(HKEY k, DWORD i, char* n, DWORD* nl, DWORD* t, BYTE* d, DWORD* dl) {
        return ::RegEnumValueA(k, i, n, nl, nullptr, t, d, dl);
    }
    static LONG EnumKey(HKEY k, DWORD i, char* n, DWORD* nl) {
        return ::RegEnumKeyExA(k, i, n, nl, nullptr, nullptr, nullptr, nullptr);
    }
    static LONG Set(HKEY k, const char* n, DWORD t, const BYTE* d, DWORD c) {
        return ::RegSetValueExA(k, n, 0, t, d, c);
    }
    static LONG DeleteValue(HKEY k, const char* n) { return ::RegDeleteValueA(k, n); }
    static LONG DeleteKey(HKEY k, const char* p, REGSAM s) { return ::RegDeleteKeyExA(k, p, s, 0); }
    // A multi-byte code page may need two bytes per character of a name.
    static constexpr DWORD kBytesPerNameChar = 2;
};

template <>
struct Api<wchar_t> {
    static LONG Open(HKEY k, const wchar_t* p, REGSAM s, HKEY* r) { return ::RegOpenKeyExW(k, p, 0, s, r); }
    static LONG Create(HKEY k, const wchar_t* p, REGSAM s, HKEY* r) {
        return ::RegCreateKeyExW(k, p, 0, nullptr, REG_OPTION_NON_VOLATILE, s, nullptr, r, nullptr);
    }
    static LONG Query(HKEY k, const wchar_t* n, DWORD* t, BYTE* d, DWORD* c) {
        return ::RegQueryValueExW(k, n, nullptr, t, d, c);
    }
    static LONG Info(HKEY k, DWORD* maxKey, DWORD* maxName, DWORD* maxData) {
        return ::RegQueryInfoKeyW(k, nullptr, nullptr, nullptr, nullptr, maxKey, nullptr, nullptr, maxName, maxData,
                                  nullptr, nullptr);
    }
    static LONG EnumValue(HKEY k, DWORD i, wchar_t* n, DWORD* nl, DWORD* t, BYTE* d, DWORD* dl) {
        return ::RegEnumValueW(k, i, n, nl, nullptr, t, d, dl);
    }
    static LONG EnumKey(HKEY k, DWORD i, wchar_t* n, DWORD* nl) {
        return ::RegEnumKeyExW(k, i, n, nl, nullptr, nullptr, nullptr, nullptr);
    }
    static LONG Set(HKEY k, const wchar_t* n, DWORD t, const BYTE* d, DWORD c) {
        return ::RegSetValueExW(k, n, 0, t, d, c);
    }
    static LONG DeleteValue(HKEY k, const wchar_t* n) { return ::RegDeleteValueW(k, n); }
    static LONG DeleteKey(HKEY k, const wchar_t* p, REGSAM s) { return ::RegDeleteKeyExW(k, p, s, 0); }
    static constexpr DWORD kBytesPerNameChar = 1;
};

// Growing a buffer after ERROR_MORE_DATA: the value may change between calls,
// so the loop is bounded rather than trusting one reported size.
constexpr int kMaxAttempts = 8;
constexpr DWORD kInitialData = 1024;
constexpr DWORD kMaxDataBytes = 0x7FFFFFF0u;
// The longest key name the registry allows, in characters.
constexpr DWORD kKeyNameChars = 255;

// The reported size when it is news, twice the buffer otherwise.
DWORD Grow(DWORD current, DWORD reported) {
    const DWORD next = reported > current ? reported : (current < kMaxDataBytes / 2 ? current * 2 : kMaxDataBytes);
    return std::max<DWORD>(next, 16);
}

HKEY RootHandle(RootKey root) {
    switch (root) {
        case RootKey::ClassesRoot: return HKEY_CLASSES_ROOT;
        case RootKey::CurrentUser: return HKEY_CURRENT_USER;
        case RootKey::LocalMachine: return HKEY_LOCAL_MACHINE;
        case RootKey::Users: return HKEY_USERS;
        case RootKey::CurrentConfig: return HKEY_CURRENT_CONFIG;
        case RootKey::DynData: return HKEY_DYN_DATA;
    }
    return nullptr;
}

// The product is a 32-bit program; a 64-bit build of the same code (the test
// build) asks for the 32-bit view explicitly so both see the same keys. 32-bit
// Windows ignores the flag.
constexpr REGSAM kView = KEY_WOW64_32KEY;

REGSAM AccessMask(KeyAccess access) {
    switch (access) {
        case KeyAccess::Read: return KEY_READ | kView;
        case KeyAccess::Write: return KEY_WRITE | kView;
        case KeyAccess::All: return KEY_ALL_ACCESS | kView;
    }
    return KEY_READ | kView;
}

HKEY HandleOf(RegKeyHandle& key) {
    auto* ours = dynamic_cast<Win32RegKey*>(&key);
    return ours != nullptr ? ours->Get() : nullptr;
}

// The listing sizes of an open key of ours, asked of the key the first time.
template <class Char>
ListingSizes& ListingSizesOf(Win32RegKey& key) {
    ListingSizes& sizes = key.Sizes();
    if (sizes.known) return sizes;
    sizes.known = true;
    if (Api<Char>::Info(key.Get(), &sizes.maxKeyName, &sizes.maxValueName, &sizes.maxData) != ERROR_SUCCESS) {
        sizes.maxKeyName = sizes.maxValueName = sizes.maxData = 0;
    }
    // Never less than most entries need, so that the entries added to the key
    // after this (the handle stays open) seldom need a second call.
    sizes.maxKeyName = std::max<DWORD>(sizes.maxKeyName, kKeyNameChars);
    sizes.maxValueName = std::max<DWORD>(sizes.maxValueName, kKeyNameChars);
    sizes.maxData = std::max<DWORD>(sizes.maxData, kInitialData);
    return sizes;
}

template <class Char>
long OpenFrom(HKEY base, const std::basic_string<Char>& path, REGSAM sam, bool create, RegKey& out) {
    out.reset();
    if (base == nullptr) return kErrorInvalidHandle;
    UniqueHKey key;
    const LONG result = create ? Api<Char>::Create(base, path.c_str(), sam, key.Receive())
                               : Api<Char>::Open(base, path.c_str(), sam, key.Receive());
    if (result != ERROR_SUCCESS) {
        key.Release();  // the out-parameter is undefined on failure
        return result;
    }
    out = std::make_unique<Win32RegKey>(std::move(key));
    return kErrorSuccess;
}

}  // namespace

template <class Char>
long Win32Registry<Char>::OpenKey(RootKey root, const String& path, KeyAccess access, RegKey& out) {
    return OpenFrom(RootHandle(root), path, AccessMask(access), false, out);
}

template <class Char>
long Win32Registry<Char>::OpenSubKey(RegKeyHandle& parent, const String& path, KeyAccess access, RegKey& out) {
    return OpenFrom(HandleOf(parent), path, AccessMask(access), false, out);
}

template <class Char>
long Win32Registry<Char>::CreateKey(RootKey root, const String& path, RegKey& out) {
    return OpenFrom(RootHandle(root), path, KEY_ALL_ACCESS | kView, true, out);
}

template <class Char>
long Win32Registry<Char>::CreateSubKey(RegKeyHandle& parent, const String& path, RegKey& out) {
    return OpenFrom(HandleOf(parent), path, KEY_ALL_ACCESS | kView, true, out);
}

template <class Char>
long Win32Registry<Char>::QueryValue(RegKeyHandle& key, const String& name, RegValue& out) {
    out = RegValue{};
    const HKEY hkey = HandleOf(key);
    if (hkey == nullptr) return kErrorInvalidHandle;
    std::string buffer(kInitialData, '\0');
    for (int attempt = 0; attempt < kMaxAttempts; ++attempt) {
        DWORD type = REG_NONE;
        DWORD size = static_cast<DWORD>(buffer.size());
        const LONG result = Api<Char>::Query(hkey, name.c_str(), &type, reinterpret_cast<BYTE*>(buffer.data()), &size);
        if (result == ERROR_MORE_DATA) {
            buffer.assign(Grow(static_cast<DWORD>(buffer.size()), size), '\0');
            continue;
        }
        if (result != ERROR_SUCCESS) return result;
        buffer.resize(std::min<size_t>(size, buffer.size()));
        out.type = type;
        out.data = std::move(buffer);
        return kErrorSuccess;
    }
    return kErrorMoreData;
}

template <class Char>
long Win32Registry<Char>::EnumValue(RegKeyHandle& key, std::uint32_t index, RegNamedValue<Char>& out) {
    out = RegNamedValue<Char>{};
    auto* ours = dynamic_cast<Win32RegKey*>(&key);
    if (ours == nullptr || ours->Get() == nullptr) return kErrorInvalidHandle;
    ListingSizes& sizes = ListingSizesOf<Char>(*ours);
    std::basic_string<Char> name(static_cast<size_t>(sizes.maxValueName) * Api<Char>::kBytesPerNameChar + 1, Char{});
    std::string data(std::max<DWORD>(sizes.maxData, 1), '\0');
    for (int attempt = 0; attempt < kMaxAttempts; ++attempt) {
        DWORD nameLength = static_cast<DWORD>(name.size());
        DWORD dataSize = static_cast<DWORD>(data.size());
        DWORD type = REG_NONE;
        const LONG result = Api<Char>::EnumValue(ours->Get(), index, name.data(), &nameLength, &type,
                                                 reinterpret_cast<BYTE*>(data.data()), &dataSize);
        if (result == ERROR_MORE_DATA) {
            // Either buffer may have been short; the value may also have grown meanwhile.
            name.assign(Grow(static_cast<DWORD>(name.size()), 0), Char{});
            data.assign(Grow(static_cast<DWORD>(data.size()), dataSize), '\0');
            // The next entries start from what this one needed.
            sizes.maxValueName =
                std::max<DWORD>(sizes.maxValueName, static_cast<DWORD>(name.size() / Api<Char>::kBytesPerNameChar));
            sizes.maxData = std::max<DWORD>(sizes.maxData, static_cast<DWORD>(data.size()));
            continue;
        }
        if (result != ERROR_SUCCESS) return result;
        // Copies of their own size: a listing of a large key keeps thousands of
        // these, and the buffers are as large as the key's largest value.
        out.name.assign(name.data(), std::min<size_t>(nameLength, name.size()));
        out.value.type = type;
        out.value.data.assign(data.data(), std::min<size_t>(dataSize, data.size()));
        return kErrorSuccess;
    }
    return kErrorMoreData;
}

template <class Char>
long Win32Registry<Char>::EnumKey(RegKeyHandle& key, std::uint32_t index, String& out) {
    out.clear();
    auto* ours = dynamic_cast<Win32RegKey*>(&key);
    if (ours == nullptr || ours->Get() == nullptr) return kErrorInvalidHandle;
    ListingSizes& sizes = ListingSizesOf<Char>(*ours);
    String name(static_cast<size_t>(sizes.maxKeyName) * Api<Char>::kBytesPerNameChar + 1, Char{});
    for (int attempt = 0; attempt < kMaxAttempts; ++attempt) {
        DWORD length = static_cast<DWORD>(name.size());
        const LONG result = Api<Char>::EnumKey(ours->Get(), index, name.data(), &length);
        if (result == ERROR_MORE_DATA) {
            name.assign(Grow(static_cast<DWORD>(name.size()), 0), Char{});
            sizes.maxKeyName =
                std::max<DWORD>(sizes.maxKeyName, static_cast<DWORD>(name.size() / Api<Char>::kBytesPerNameChar));
            continue;
        }
        if (result != ERROR_SUCCESS) return result;
        name.resize(std::min<size_t>(length, name.size()));
        out = std::move(name);
        return kErrorSuccess;
    }
    return kErrorMoreData;
}

template <class Char>
long Win32Registry<Char>::SetValue(RegKeyHandle& key, const String& name, std::uint32_t type, const std::string& data) {
    const HKEY hkey = HandleOf(key);
    if (hkey == nullptr) return kErrorInvalidHandle;
    if (data.size() > kMaxDataBytes) return kErrorInvalidParameter;
    // RegSetValueEx counts a terminating zero that directly follows string data
    // even when the count leaves it out (Windows NT does, and Wine copies it).
    // A non-zero guard after the bytes keeps the stored data exactly as given.
    std::string guarded = data;
    guarded.append(2, '\x01');
    return Api<Char>::Set(hkey, name.c_str(), type, reinterpret_cast<const BYTE*>(guarded.data()),
                          static_cast<DWORD>(data.size()));
}

template <class Char>
long Win32Registry<Char>::DeleteValue(RegKeyHandle& key, const String& name) {
    const HKEY hkey = HandleOf(key);
    if (hkey == nullptr) return kErrorInvalidHandle;
    return Api<Char>::DeleteValue(hkey, name.c_str());
}

template <class Char>
long Win32Registry<Char>::DeleteKey(RootKey root, const String& path) {
    const HKEY base = RootHandle(root);
    if (base == nullptr) return kErrorInvalidHandle;
    return Api<Char>::DeleteKey(base, path.c_str(), kView);
}

template <class Char>
long Win32Registry<Char>::DeleteSubKey(RegKeyHandle& parent, const String& name) {
    const HKEY base = HandleOf(parent);
    if (base == nullptr) return kErrorInvalidHandle;
    return Api<Char>::DeleteKey(base, name.c_str(), kView);
}

template class Win32Registry<char>;
template class Win32Registry<wchar_t>;

}  // namespace orvik::platform::win32
