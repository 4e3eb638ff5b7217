// The in-memory Windows' system code page: Windows-1252, as MultiByteToWideChar
// and WideCharToMultiByte convert it.
//  - 0x80-0x9F map to the Windows-1252 characters (0x80 = U+20AC and so on);
//    the five bytes Windows-1252 leaves undefined (0x81, 0x8D, 0x8F, 0x90, 0x9D)
//    map to the control characters of the same value, as Windows does.
//  - A UTF-16 unit with no byte in the code page becomes '?' (the default
//    character; no best-fit mapping).
// Case folding for names (registry keys, values, file names) folds ASCII and the
// letters of the code page (Latin-1 letters, S/Z/OE with caron, Y diaeresis) to
// upper case, which is the order Windows sorts subkeys and NTFS entries in.
#pragma once

#include <string>
#include <string_view>

namespace orvik::testing::cp1252 {

char16_t ToUnicode(unsigned char byte);
// '?' when the character has no byte in the code page.
char FromUnicode(char16_t unit);

std::u16string Decode(std::string_view bytes);
std::string Encode(std::u16string_view text);

// UTF-16 units as little-endian bytes and back (an odd last byte is dropped).
std::string ToLittleEndian(std::u16string_view text);
std::u16string FromLittleEndian(std::string_view bytes);

char16_t FoldCase(char16_t unit);
std::u16string Fold(std::u16string_view text);
// Case-insensitive key of an 8-bit name: its UTF-16 text, folded.
std::u16string FoldedKey(std::string_view bytes);

// wchar_t strings hold UTF-16 units (one per wchar_t, as on Windows).
std::u16string FromWide(std::wstring_view text);
std::wstring ToWide(std::u16string_view text);

}  // namespace orvik::testing::cp1252
