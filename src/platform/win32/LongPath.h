// Paths as the wide Win32 file functions get them. The core keeps and logs
// every path in its normal form; only the call into Windows sees the
// extended-length form ("\\?\C:\..." or "\\?\UNC\server\share\..."), which
// lifts the MAX_PATH limit, so deep trees install and uninstall like any other.
//
// The extended form is used only from kLongPathFrom characters on. Below that
// the path goes to Windows exactly as given, with its usual processing
// ("/" as a separator, "." and ".." parts, trailing dots and blanks dropped,
// device names), as it always has. A long path gets that same processing
// first, through GetFullPathNameW, because the extended form switches it off:
// "\\?\C:\a\.\b" names a folder called "." and "\\?\C:\a/b" is no valid name.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace orvik::platform::win32 {

// CreateDirectory's limit (MAX_PATH - 12 characters, room for an 8.3 name), the
// lowest of the file functions: shorter full paths work in the normal form.
inline constexpr std::size_t kLongPathFrom = 248;

// The extended form of a full path as GetFullPathNameW gives it ("X:\..." or
// "\\server\share\..."). Paths shorter than kLongPathFrom, paths already in the
// extended or device form and anything that is not a full path come back as given.
std::wstring ExtendedForm(std::wstring fullPath);

// ExtendedForm undone: "\\?\C:\..." as "C:\..." and "\\?\UNC\server\..." as
// "\\server\..."; anything else comes back as given.
std::wstring PlainForm(std::wstring path);

// A path in the system code page as the wide file functions should get it.
std::wstring LongPathForm(std::string_view path);

// The path's full, normal form as the shell expects it (doubled separators,
// "/" and "." parts gone: "C:\IDE\\lib" is "C:\IDE\lib"); as given when Windows
// cannot make one.
std::string NormalFullPath(const std::string& path);

// A folder followed by a mask of "*" and "?" (FindFirstFile's pattern): the
// folder as LongPathForm makes it, the mask passed on exactly as given, so
// that a mask ending in "." keeps its meaning.
std::wstring LongPatternForm(std::string_view pattern);

}  // namespace orvik::platform::win32
