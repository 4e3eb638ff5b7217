#include "platform/win32/LongPath.h"

#include "platform/win32/Win32Api.h"
#include "platform/win32/Win32Text.h"

namespace orvik::platform::win32 {
namespace {

bool IsSeparator(wchar_t c) { return c == L'\\' || c == L'/'; }
bool IsDriveLetter(wchar_t c) { return (c >= L'A' && c <= L'Z') || (c >= L'a' && c <= L'z'); }

// "\\?\", "\\.\" (either slash) and "\??\": Windows takes these as they are.
bool IsExtendedOrDevice(std::wstring_view path) {
    return (path.size() >= 4 && IsSeparator(path[0]) && IsSeparator(path[1]) && (path[2] == L'?' || path[2] == L'.') &&
            IsSeparator(path[3])) ||
           path.starts_with(L"\\??\\");
}

// "X:\..." and "\\server\...": their full form is never longer than they are,
// so a short one stays short.
bool IsFullPath(std::wstring_view path) {
    if (path.size() >= 3 && IsDriveLetter(path[0]) && path[1] == L':' && IsSeparator(path[2])) return true;
    return path.size() >= 2 && IsSeparator(path[0]) && IsSeparator(path[1]);
}

// GetFullPathNameW: relative to the current folder, "/" read as "\", "." and
// ".." parts resolved, trailing dots and blanks dropped. Empty on failure.
std::wstring FullPath(const std::wstring& path) {
    if (path.empty()) return {};
    std::wstring full(path.size() + MAX_PATH, L'\0');
    for (int attempt = 0; attempt < 3; ++attempt) {
        const DWORD length = ::GetFullPathNameW(path.c_str(), static_cast<DWORD>(full.size()), full.data(), nullptr);
        if (length == 0) return {};
        if (length < full.size()) {
            full.resize(length);
            return full;
        }
        full.assign(length, L'\0');  // the needed size, terminator included; the current folder may change meanwhile
    }
    return {};
}

}  // namespace

std::wstring ExtendedForm(std::wstring fullPath) {
    if (fullPath.size() < kLongPathFrom || IsExtendedOrDevice(fullPath)) return fullPath;
    if (IsDriveLetter(fullPath[0]) && fullPath[1] == L':' && fullPath[2] == L'\\') return L"\\\\?\\" + fullPath;
    if (fullPath[0] == L'\\' && fullPath[1] == L'\\') return L"\\\\?\\UNC\\" + fullPath.substr(2);
    return fullPath;
}

std::wstring PlainForm(std::wstring path) {
    if (path.rfind(L"\\\\?\\UNC\\", 0) == 0) return L"\\\\" + path.substr(8);
    if (path.rfind(L"\\\\?\\", 0) == 0 && path.size() >= 7 && IsDriveLetter(path[4]) && path[5] == L':')
        return path.substr(4);
    return path;
}

std::wstring LongPathForm(std::string_view path) {
    std::wstring wide = AnsiToWide(path);
    if (IsExtendedOrDevice(wide) || (wide.size() < kLongPathFrom && IsFullPath(wide))) return wide;
    const std::wstring full = FullPath(wide);
    if (full.empty()) return wide;
    std::wstring extended = ExtendedForm(full);
    // A path that needs no extended form goes on as given, as it always did.
    return extended.size() != full.size() ? extended : wide;
}

std::string NormalFullPath(const std::string& path) {
    const std::wstring full = FullPath(AnsiToWide(path));
    if (full.empty()) return path;
    const std::string normal = WideToAnsi(full);
    return normal.empty() ? path : normal;
}

std::wstring LongPatternForm(std::string_view pattern) {
    std::wstring wide = AnsiToWide(pattern);
    if (IsExtendedOrDevice(wide) || (wide.size() < kLongPathFrom && IsFullPath(wide))) return wide;
    // Split in UTF-16: in a double-byte code page the byte of "\" can be the
    // second half of a character.
    const std::size_t cut = wide.find_last_of(L"\\/");
    if (cut == std::wstring::npos) return LongPathForm(pattern);
    std::wstring folder = FullPath(wide.substr(0, cut + 1));  // "C:\" stays the root, not C:'s current folder
    if (folder.empty()) return wide;
    if (folder.back() != L'\\') folder += L'\\';
    const std::wstring combined = folder + wide.substr(cut + 1);
    std::wstring extended = ExtendedForm(combined);
    return extended.size() != combined.size() ? extended : wide;
}

}  // namespace orvik::platform::win32
