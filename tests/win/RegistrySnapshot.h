// A faithful text dump of registry key trees, for comparing the registry
// before and after an installation. reg.exe's export is no good for that: it
// assumes every string value ends in a zero and cuts the last character of
// values the IDE model writes without one. Here every value is read with its
// stored byte count, and the lines are sorted, so Windows (values in creation
// order) and Wine (values sorted by name) give the same dump.
#pragma once

#include <string>
#include <vector>

#include "platform/win32/Win32Api.h"

namespace orvik::wintest {

// The lines of one key tree in the 32-bit view, sorted byte-wise:
//   <rootName>\<path>[\<subkey>...]                       one line per key
//   <rootName>\<path>... : "<name>" = REG_SZ "<text>"     one line per value
// Texts (REG_SZ, REG_EXPAND_SZ) are UTF-8 with \\, \" and \xNN escapes; one
// terminating zero is dropped, so a value stored with or without it reads the
// same. REG_DWORD shows as 0x%08x, anything else as hex bytes. A key that does
// not exist gives no lines.
std::vector<std::string> SnapshotKey(HKEY root, const std::string& rootName, const std::string& path);

// "HKCU\Software\..." or "HKLM\SOFTWARE\..." (also HKEY_CURRENT_USER\...,
// HKEY_LOCAL_MACHINE\...) as root and path; false for any other root.
bool ParseKeyName(const std::string& fullName, HKEY& root, std::string& rootName, std::string& path);

// The lines of a that b does not hold (both sorted, as SnapshotKey gives them).
std::vector<std::string> LinesNotIn(const std::vector<std::string>& a, const std::vector<std::string>& b);

// Lines joined, each followed by "\n".
std::string JoinLines(const std::vector<std::string>& lines);

}  // namespace orvik::wintest
