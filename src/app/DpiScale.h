// Screen DPI and the scaling of design-time sizes. The forms are designed at
// 120 dpi; every pixel size of the design is scaled with MulDiv(value, dpi, 120).
#pragma once

#include "platform/win32/Win32Api.h"

namespace orvik::app {

constexpr int kDesignDpi = 120;

// The DPI the window is shown at (per monitor where the system knows it).
int WindowDpi(HWND window);
// The DPI of the primary screen, for sizes needed before a window exists.
int SystemDpi();

class DpiScale {
public:
    explicit DpiScale(int dpi) : dpi_(dpi > 0 ? dpi : 96) {}
    int Dpi() const { return dpi_; }
    // A design-time pixel size at this DPI.
    int operator()(int designPixels) const { return ::MulDiv(designPixels, dpi_, kDesignDpi); }
    // A font's point size as a LOGFONT height (negative: character height).
    int FontHeight(int points) const { return -::MulDiv(points, dpi_, 72); }

private:
    int dpi_;
};

// The outer window size that gives this client size for the style at this DPI.
SIZE WindowSizeForClient(SIZE client, DWORD style, DWORD exStyle, int dpi);

}  // namespace orvik::app
