/*
 * Finds the DPI that sizes are scaled by, and the outer window size around a client area. Both
 * prefer the DPI-aware user32 calls and fall back to older ones. A DPI that cannot be read counts
 * as 96, so callers get a positive value.
 */
#include "app/DpiScale.h"

namespace orvik::app {
namespace {

// Newer user32 exports, looked up so the program also starts where they are missing.
template <class Function>
Function User32Export(const char* name) {
    HMODULE user32 = ::GetModuleHandleW(L"user32.dll");
    return user32 != nullptr ? reinterpret_cast<Function>(reinterpret_cast<void*>(::GetProcAddress(user32, name)))
                             : nullptr;
}

int DeviceDpi(HWND window) {
    HDC dc = ::GetDC(window);
    if (dc == nullptr) return 96;
    const int dpi = ::GetDeviceCaps(dc, LOGPIXELSY);
    ::ReleaseDC(window, dc);
    return dpi > 0 ? dpi : 96;
}

}  // namespace

int WindowDpi(HWND window) {
    using GetDpiForWindowFn = UINT(WINAPI*)(HWND);
    // Looked up on the first call only; a null result is kept as well.
    static const auto getDpiForWindow = User32Export<GetDpiForWindowFn>("GetDpiForWindow");
    if (getDpiForWindow != nullptr && window != nullptr) {
        const UINT dpi = getDpiForWindow(window);
        if (dpi > 0) return static_cast<int>(dpi);
    }
    return DeviceDpi(window);
}

int SystemDpi() { return DeviceDpi(nullptr); }

SIZE WindowSizeForClient(SIZE client, DWORD style, DWORD exStyle, int dpi) {
    using AdjustForDpiFn = BOOL(WINAPI*)(RECT*, DWORD, BOOL, DWORD, UINT);
    static const auto adjustForDpi = User32Export<AdjustForDpiFn>("AdjustWindowRectExForDpi");
    RECT rect{0, 0, client.cx, client.cy};
    // AdjustWindowRectEx takes no DPI, so dpi has no effect on that path.
    const bool adjusted = adjustForDpi != nullptr ? adjustForDpi(&rect, style, FALSE, exStyle, static_cast<UINT>(dpi))
                                                  : ::AdjustWindowRectEx(&rect, style, FALSE, exStyle);
    if (!adjusted) return client;
    // The frame moves left and top below zero: -8 to 408 is 416 wide.
    return SIZE{rect.right - rect.left, rect.bottom - rect.top};
}

}  // namespace orvik::app
