// Texts between the three forms the installer meets: the system code page (its
// own texts, the 8-bit file and window functions), UTF-16 (the registry's wide
// view) and UTF-8 (the IDE's EnvOptions.proj, and the IDE's registry texts as
// the IDE model carries them: see LibraryInstall.h).
#pragma once

#include <optional>
#include <string>

#include "platform/Shell.h"

namespace orvik {

// A code-page text as UTF-8; nothing when the code page cannot read it.
std::optional<std::string> CodePageToUtf8(platform::Shell& shell, const std::string& text);
// A UTF-8 text in the code page; nothing when a character has no form there
// (the code page's '?' or a best-fit letter would name another folder).
std::optional<std::string> Utf8ToCodePage(platform::Shell& shell, const std::string& text);

// UTF-16LE bytes of Text followed by a terminating NUL (REG_SZ data), and back:
// the text of REG_SZ data up to its first NUL (an odd last byte is ignored).
// Wide texts hold UTF-16 code units, one per wchar_t, as everywhere in the seam.
std::string ToRegSzBytes(const std::wstring& text);
std::wstring FromRegSzBytes(const std::string& bytes);

}  // namespace orvik
