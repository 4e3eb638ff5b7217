// Registry keys of Windows itself that the setup reads or writes, named once
// for every layer that reaches them.
#pragma once

namespace orvik::platform {

// Programs and Features: one subkey per entry, below HKEY_LOCAL_MACHINE.
inline constexpr char kUninstallKey[] = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall";
// The user's special folders (Programs, Personal, Common Documents, ...).
inline constexpr char kShellFoldersKey[] = "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders";

}  // namespace orvik::platform
