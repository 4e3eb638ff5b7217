// Shared text helpers: 8-bit texts in the system code page.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace orvik {

// Maps a to z only, as the installer's comparisons do.
std::string UpperAscii(std::string_view text);
std::string LowerAscii(std::string_view text);
bool SameTextAscii(std::string_view a, std::string_view b);
// Whether the upper-cased text begins with the upper-cased prefix.
bool StartsWithText(std::string_view text, std::string_view prefix);

// Removes blanks and control characters (code <= 32) at both ends.
std::string Trim(std::string_view text);

// Text before the first Separator, trimmed; Text unchanged when absent.
std::string TextBefore(const std::string& text, const std::string& separator);
// Text after the first Separator (at most 1000 characters of it), trimmed; empty when absent.
std::string TextAfter(const std::string& text, const std::string& separator);

// Text ending in "\" unless empty.
std::string AddBackslash(const std::string& text);
// Text without one trailing "\".
std::string RemoveBackslash(const std::string& text);

// A complete path: a drive letter with its root ("C:\...") or a network path
// ("\\server\share..."), also behind the "\\?\" prefix. "Lib", "\Lib" and "C:Lib"
// are not: they depend on the current folder or drive.
bool IsAbsolutePath(std::string_view path);
// The root of the volume a complete path lies on: "C:\" for "C:\a\b",
// "\\server\share\" for "\\server\share\a"; empty for any other path.
std::string VolumeRoot(std::string_view path);
// A path in the form two spellings of one path share: "/" read as "\", repeated
// separators as one (a leading "\\" of a network path kept), no trailing
// separator, ASCII letters upper-cased. Short (8.3) names are not resolved here.
std::string PathKey(std::string_view path);
bool SamePath(std::string_view a, std::string_view b);
// The folder part of a path including its trailing "\" (empty when none), and the name after it.
std::string ExtractFilePath(const std::string& path);
std::string ExtractFileName(const std::string& path);
// The extension including its dot, or empty.
std::string ExtractFileExt(const std::string& path);
std::string ChangeFileExt(const std::string& path, const std::string& extension);

// Integer conversion: leading blanks, optional sign, decimal digits or hex after
// "$", "x" or "0x"; nothing may follow. False (value untouched) when it does not convert.
bool TryStrToInt(const std::string& text, int& value);

// UTF-16 code units (one per wchar_t, as the platform seam hands them) as UTF-8;
// an unpaired surrogate (or a value past U+10FFFF) becomes U+FFFD.
std::string Utf16ToUtf8(const std::wstring& text);
// UTF-8 as UTF-16 code units (a pair for a character past U+FFFF); a byte that
// does not belong to a well-formed sequence becomes U+FFFD.
std::wstring Utf8ToUtf16(std::string_view text);
// Whether every byte is 7-bit ASCII (the same text in every code page and in UTF-8).
bool IsAscii(std::string_view text);

}  // namespace orvik
