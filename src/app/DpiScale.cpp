#include "app/DpiScale.h"

#include <algorithm>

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

RECT WorkAreaOf(HWND window) {
    RECT work{};
    MONITORINFO monitor{};
    monitor.cbSize = sizeof monitor;
    HMONITOR handle = ::MonitorFromWindow(window, MONITOR_DEFAULTTOPRIMARY);
    if (handle != nullptr && ::GetMonitorInfoW(handle, &monitor)) return monitor.rcWork;
    if (::SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0)) return work;
    return RECT{0, 0, ::GetSystemMetrics(SM_CXSCREEN), ::GetSystemMetrics(SM_CYSCREEN)};
}

int FittingDpi(SIZE designClient, DWORD style, DWORD exStyle, int dpi, const RECT& work) {
    const SIZE frame = WindowSizeForClient({0, 0}, style, exStyle, dpi);
    const int roomX = work.right - work.left - frame.cx;
    const int roomY = work.bottom - work.top - frame.cy;
    if (designClient.cx <= 0 || designClient.cy <= 0 || roomX <= 0 || roomY <= 0) return dpi;
    // The largest DPI whose scaled design (MulDiv rounds) still fits.
    const int byWidth = static_cast<int>(roomX * kDesignDpi / designClient.cx);
    const int byHeight = static_cast<int>(roomY * kDesignDpi / designClient.cy);
    int fitting = std::min({dpi, byWidth, byHeight});
    while (fitting > 1 && (::MulDiv(designClient.cx, fitting, kDesignDpi) > roomX ||
                           ::MulDiv(designClient.cy, fitting, kDesignDpi) > roomY))
        --fitting;
    return std::max(fitting, 1);
}

}  // namespace orvik::app
