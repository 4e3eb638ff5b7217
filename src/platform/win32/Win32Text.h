// Conversions between the system code page and UTF-16, and the last Win32
// error as the seam's error type.
#pragma once

#include <string>
#include <string_view>

namespace orvik::platform::win32 {

// CP_ACP <-> UTF-16; embedded NULs are converted like any other character.
std::wstring AnsiToWide(std::string_view text);
std::string WideToAnsi(std::wstring_view text);

// GetLastError as the seam's error type; never 0 after a failed call (some
// calls fail without setting an error, which would read as success).
long LastErrorOr(long fallback);

}  // namespace orvik::platform::win32
