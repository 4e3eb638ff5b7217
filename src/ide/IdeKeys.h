// The IDE's registry keys below its base key (TComponentInstall::RegKey, or
// what QualifyKey makes of them), named once for the model, the steps and the
// window logic.
#pragma once

namespace orvik {

inline constexpr char kPaletteKey[] = "\\Palette";
// The design-package lists: the 32-bit IDE's, and the 64-bit IDE's
// (RootDir\bin64\bds.exe, 12.3 and later).
inline constexpr char kKnownPackagesKey[] = "\\Known Packages";
inline constexpr char kKnownPackages64Key[] = "\\Known Packages x64";
// The packages the IDE keeps switched off (by the user, or after a failed
// load): value name the package path as in Known Packages.
inline constexpr char kDisabledPackagesKey[] = "\\Disabled Packages";
inline constexpr char kDisabledPackages64Key[] = "\\Disabled Packages x64";
inline constexpr char kLibraryKey[] = "\\Library";

enum class LibraryPlatform { Win32, Win64, Win64x };

// The first version with C++Builder's Modern 64-bit platform, Win64x (12 Athens).
inline constexpr int kFirstWin64xVersion = 23;

// The key of the library settings for one platform: from version 9 on under
// \Library\<platform>; before that \Library holds those of Win32. Win64x
// only from 12 Athens on; nullptr before.
constexpr const char* LibraryKeyFor(int version, LibraryPlatform platform) {
    if (platform == LibraryPlatform::Win64x) return version >= kFirstWin64xVersion ? "\\Library\\Win64x" : nullptr;
    if (version < 9) return kLibraryKey;
    return platform == LibraryPlatform::Win64 ? "\\Library\\Win64" : "\\Library\\Win32";
}

}  // namespace orvik
