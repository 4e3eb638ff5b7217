// The fonts of the forms. They were designed with "MS Sans Serif", a bitmap
// font that does not scale; "MS Shell Dlg" is the system's scalable stand-in
// for it (Microsoft Sans Serif on Windows, Tahoma under Wine).
#pragma once

#include "app/DpiScale.h"
#include "platform/win32/Handles.h"

namespace orvik::app {

constexpr const wchar_t* kFormFontFace = L"MS Shell Dlg";

// A font of this design-time character height (pixels at 120 dpi) at the scale's dpi.
platform::win32::UniqueGdiObject CreateFormFont(const DpiScale& scale, int designHeight, bool bold = false);

inline HFONT AsFont(const platform::win32::UniqueGdiObject& font) { return static_cast<HFONT>(font.Get()); }

}  // namespace orvik::app
