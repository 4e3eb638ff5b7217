/*
 * Turns a registry key tree into text lines and compares two such lists. SnapshotKey has DumpTree
 * walk the tree depth first into one shared vector, with Data and Quoted shaping each value's
 * line, and sorts once after the walk. LinesNotIn depends on that order. ParseKeyName splits a
 * typed key name into the root and path that SnapshotKey takes.
 */
#include "win/RegistrySnapshot.h"

#include <algorithm>
#include <cstdio>
#include <iterator>

#include "common/Text.h"
#include "platform/win32/Handles.h"
#include "platform/win32/Win32Text.h"

namespace orvik::wintest {
namespace pw = platform::win32;
namespace {

// The first conversion call measures, the second fills. The explicit length lets embedded zeros
// through and adds no terminator. Empty text returns early because WideCharToMultiByte rejects a
// length of 0.
std::string Utf8(const std::wstring& text) {
    if (text.empty()) return {};
    const int size =
        ::WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0, nullptr, nullptr);
    std::string result(static_cast<size_t>(std::max(size, 0)), '\0');
    if (size > 0) {
        ::WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), result.data(), size, nullptr,
                              nullptr);
    }
    return result;
}

std::string Quoted(const std::wstring& text) {
    std::string out = "\"";
    for (const char c : Utf8(text)) {
        // Where char is signed, a UTF-8 byte such as 0xC3 would compare as -61, below 0x20, and be
        // escaped. The cast keeps letters beyond ASCII readable.
        const auto byte = static_cast<unsigned char>(c);
        if (c == '\\' || c == '"') {
            out += '\\';
            out += c;
        } else if (byte < 0x20 || byte == 0x7f) {
            // Escaping control characters keeps each value on one line: a line feed becomes \x0a.
            char escape[8];
            std::snprintf(escape, sizeof escape, "\\x%02x", byte);
            out += escape;
        } else {
            out += c;
        }
    }
    return out + "\"";
}

std::string TypeName(DWORD type) {
    switch (type) {
        case REG_NONE: return "REG_NONE";
        case REG_SZ: return "REG_SZ";
        case REG_EXPAND_SZ: return "REG_EXPAND_SZ";
        case REG_BINARY: return "REG_BINARY";
        case REG_DWORD: return "REG_DWORD";
        case REG_MULTI_SZ: return "REG_MULTI_SZ";
        case REG_QWORD: return "REG_QWORD";
        default: return "REG_TYPE_" + std::to_string(type);
    }
}

std::string Data(DWORD type, const std::vector<BYTE>& bytes) {
    // Text with an odd byte count is not whole UTF-16 units, so it falls through to the hex form,
    // which shows each stored byte.
    if ((type == REG_SZ || type == REG_EXPAND_SZ) && bytes.size() % 2 == 0) {
        std::wstring text(bytes.size() / 2, L'\0');
        std::copy(bytes.begin(), bytes.end(), reinterpret_cast<BYTE*>(text.data()));
        // Just one zero goes; a second one stays visible as \x00.
        if (!text.empty() && text.back() == L'\0') text.pop_back();
        return TypeName(type) + " " + Quoted(text);
    }
    // A REG_DWORD of any other size is shown as hex bytes.
    if (type == REG_DWORD && bytes.size() == 4) {
        DWORD value = 0;
        std::copy(bytes.begin(), bytes.end(), reinterpret_cast<BYTE*>(&value));
        char text[16];
        std::snprintf(text, sizeof text, "0x%08lx", static_cast<unsigned long>(value));
        return TypeName(type) + " " + text;
    }
    std::string out = TypeName(type) + " hex:";
    for (size_t i = 0; i < bytes.size(); ++i) {
        char hex[4];
        std::snprintf(hex, sizeof hex, i == 0 ? "%02x" : ",%02x", bytes[i]);
        out += hex;
    }
    return out;
}

// The path is relative to the parent handle, while name is the full printed path, so each level
// opens a single subkey name but prints the whole way down to it.
void DumpTree(HKEY parent, const std::wstring& path, const std::string& name, std::vector<std::string>& lines) {
    pw::UniqueHKey key;
    if (::RegOpenKeyExW(parent, path.c_str(), 0, KEY_READ | KEY_WOW64_32KEY, key.Receive()) != ERROR_SUCCESS) return;
    lines.push_back(name);
    DWORD subkeys = 0;
    DWORD maxSubkeyLength = 0;
    DWORD values = 0;
    DWORD maxNameLength = 0;
    DWORD maxDataLength = 0;
    if (::RegQueryInfoKeyW(key.Get(), nullptr, nullptr, nullptr, &subkeys, &maxSubkeyLength, nullptr, &values,
                           &maxNameLength, &maxDataLength, nullptr, nullptr) != ERROR_SUCCESS) {
        lines.push_back(name + " : <unreadable>");
        return;
    }
    for (DWORD index = 0; index < values; ++index) {
        // The reported maximum lengths leave out the terminating zero, hence the extra character.
        // The enumeration overwrites both lengths with the actual ones, so they are set anew for
        // each value.
        std::wstring valueName(maxNameLength + 1, L'\0');
        // The spare bytes keep the buffer from being empty when no value holds data.
        std::vector<BYTE> data(maxDataLength + 2);
        DWORD nameLength = maxNameLength + 1;
        DWORD dataLength = static_cast<DWORD>(data.size());
        DWORD type = 0;
        if (::RegEnumValueW(key.Get(), index, valueName.data(), &nameLength, nullptr, &type, data.data(),
                            &dataLength) != ERROR_SUCCESS) {
            lines.push_back(name + " : <value " + std::to_string(index) + " unreadable>");
            continue;
        }
        valueName.resize(nameLength);
        data.resize(dataLength);
        lines.push_back(name + " : " + Quoted(valueName) + " = " + Data(type, data));
    }
    for (DWORD index = 0; index < subkeys; ++index) {
        std::wstring subkey(maxSubkeyLength + 1, L'\0');
        DWORD length = maxSubkeyLength + 1;
        if (::RegEnumKeyExW(key.Get(), index, subkey.data(), &length, nullptr, nullptr, nullptr, nullptr) !=
            ERROR_SUCCESS) {
            continue;
        }
        subkey.resize(length);
        DumpTree(key.Get(), subkey, name + "\\" + Utf8(subkey), lines);
    }
}

}  // namespace

std::vector<std::string> SnapshotKey(HKEY root, const std::string& rootName, const std::string& path) {
    std::vector<std::string> lines;
    DumpTree(root, pw::AnsiToWide(path), rootName + "\\" + Utf8(pw::AnsiToWide(path)), lines);
    std::sort(lines.begin(), lines.end());
    return lines;
}

// "hkey_current_user\Software" gives HKEY_CURRENT_USER, "HKCU" and "Software". A bare "HKCU"
// returns false because its path is empty. With an unknown root, root is left untouched, but
// rootName and path are already overwritten.
bool ParseKeyName(const std::string& fullName, HKEY& root, std::string& rootName, std::string& path) {
    const size_t slash = fullName.find('\\');
    rootName = fullName.substr(0, slash);
    path = slash == std::string::npos ? std::string() : fullName.substr(slash + 1);
    const std::string upper = UpperAscii(rootName);
    if (upper == "HKCU" || upper == "HKEY_CURRENT_USER") {
        root = HKEY_CURRENT_USER;
        rootName = "HKCU";
    } else if (upper == "HKLM" || upper == "HKEY_LOCAL_MACHINE") {
        root = HKEY_LOCAL_MACHINE;
        rootName = "HKLM";
    } else {
        return false;
    }
    return !path.empty();
}

std::vector<std::string> LinesNotIn(const std::vector<std::string>& a, const std::vector<std::string>& b) {
    std::vector<std::string> result;
    // A changed value shows up in both directions: its old line is missing from the later list,
    // its new line from the earlier one.
    std::set_difference(a.begin(), a.end(), b.begin(), b.end(), std::back_inserter(result));
    return result;
}

std::string JoinLines(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines) text += line + "\n";
    return text;
}

}  // namespace orvik::wintest
