// The program's own texts are in the system code page (the 8-bit window, file
// functions and settings interface); the texts the IDE keeps for the user are
// carried as UTF-8 (LibraryInstall.h says why). These convert between the two
// where they meet.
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

}  // namespace orvik
