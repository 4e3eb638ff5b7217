/*
 * Converts text between the system ANSI code page and UTF-16 by asking Windows for the size first
 * and converting second, and turns the thread's last error into a return code. Both conversions
 * answer empty text for empty input and for failure alike, so a caller that must tell these apart
 * checks its input first.
 */
#include "platform/win32/Win32Text.h"

#include <climits>

#include "platform/win32/Win32Api.h"

namespace orvik::platform::win32 {

std::wstring AnsiToWide(std::string_view text) {
    // The API takes an int length, and a zero length is an error to it.
    if (text.empty() || text.size() > static_cast<size_t>(INT_MAX)) return {};
    const int length = static_cast<int>(text.size());
    // An explicit length instead of -1 means no terminating zero is counted or written, and
    // embedded zeros are converted like other characters.
    const int needed = ::MultiByteToWideChar(CP_ACP, 0, text.data(), length, nullptr, 0);
    if (needed <= 0) return {};
    std::wstring result(static_cast<size_t>(needed), L'\0');
    const int written = ::MultiByteToWideChar(CP_ACP, 0, text.data(), length, result.data(), needed);
    result.resize(written > 0 ? static_cast<size_t>(written) : 0);
    return result;
}

std::string WideToAnsi(std::wstring_view text) {
    if (text.empty() || text.size() > static_cast<size_t>(INT_MAX)) return {};
    const int length = static_cast<int>(text.size());
    // Characters the code page lacks become its default character or a near match, without any
    // sign to the caller.
    const int needed = ::WideCharToMultiByte(CP_ACP, 0, text.data(), length, nullptr, 0, nullptr, nullptr);
    if (needed <= 0) return {};
    std::string result(static_cast<size_t>(needed), '\0');
    const int written = ::WideCharToMultiByte(CP_ACP, 0, text.data(), length, result.data(), needed, nullptr, nullptr);
    result.resize(written > 0 ? static_cast<size_t>(written) : 0);
    return result;
}

long LastErrorOr(long fallback) {
    // Must run before any other API call can overwrite the thread's error; the fallback keeps a
    // failure from being reported as 0.
    const DWORD error = ::GetLastError();
    return error != ERROR_SUCCESS ? static_cast<long>(error) : fallback;
}

}  // namespace orvik::platform::win32
