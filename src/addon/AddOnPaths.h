// Path rules of the add-on: what counts as a full path, and whether a path lies
// inside a folder. Text rules only (no file system), so that the installer,
// the remover and tools checking a script judge a path alike.
//
// Windows resolves "." and ".." parts (and parts of dots and blanks only) and
// reads "/" as "\", so a path holding such a part can lie anywhere whatever its
// text begins with: the tests below refuse it rather than resolve it.
#pragma once

#include <string_view>

namespace orvik::addon {

// Whether a part between "\" or "/" separators is made of dots and blanks only
// (".", "..", "...", ". ."); empty parts do not count.
bool HasDotPart(std::string_view path);

// Whether Windows takes the name for a device rather than a file: CON, PRN, AUX,
// NUL, COM1 to COM9 and LPT1 to LPT9, in any letter case, also with an
// extension or blanks after it ("nul.txt", "CON .lnk").
bool IsDeviceName(std::string_view name);

// A full path: a drive with its root ("C:\...") or a share ("\\server\share..."),
// no dot parts, no ":" past the drive, no wildcards, quotes, "<", ">", "|" or
// control characters. Relative, drive-relative ("C:x") and root-relative
// ("\x") paths and the "\\?\" and "\\.\" forms are not full paths here.
bool IsFullPath(std::string_view path);

// Whether Path names something inside Folder: both full paths, and the
// upper-cased path (letters a to z, "/" read as "\") begins with the
// upper-cased folder followed by one "\" and goes on after it.
bool LiesBelow(std::string_view path, std::string_view folder);
// LiesBelow, or Path is Folder itself (with or without one trailing "\").
bool LiesInOrBelow(std::string_view path, std::string_view folder);

}  // namespace orvik::addon
