// The registry's UTF-16 text bytes (REG_SZ data) and wide texts: used by the
// settings store and by the IDE model's wide registry access.
#pragma once

#include <string>

namespace orvik {

// UTF-16LE bytes of Text followed by a terminating NUL (REG_SZ data), and back:
// the text of REG_SZ data up to its first NUL (an odd last byte is ignored).
// Wide texts hold UTF-16 code units, one per wchar_t, as everywhere in the seam.
std::string ToRegSzBytes(const std::wstring& text);
std::wstring FromRegSzBytes(const std::string& bytes);

}  // namespace orvik
