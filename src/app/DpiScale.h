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

// The work area (the screen without the taskbar) of the monitor that holds
// the window; the primary monitor's for none.
RECT WorkAreaOf(HWND window);

// The DPI to draw a design of this client size at: the screen's, or less when
// the window would not fit the work area at the screen's (a large DPI on a
// small screen: 192 dpi on 1024 x 768). The frame keeps the screen's DPI.
int FittingDpi(SIZE designClient, DWORD style, DWORD exStyle, int dpi, const RECT& work);

}  // namespace orvik::app
