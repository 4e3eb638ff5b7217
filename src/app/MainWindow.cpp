/*
 * Builds a fixed-size top-level window and keeps its font and client area matched to the DPI of
 * its screen. Create makes the window at the system DPI, then hands over to ApplyDpi, which a
 * later DPI change message also reaches through HandleMessage. The window registers itself as
 * owner with the shared user interface service after creation and withdraws on destruction.
 * Destruction also posts the quit message that ends RunMessageLoop.
 */
#include "app/MainWindow.h"

namespace orvik::app {
namespace {

constexpr UINT kDpiChangedMessage = 0x02E0;  // WM_DPICHANGED (Windows 8.1 and later)
constexpr DWORD kStyle = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | WS_CLIPCHILDREN;
constexpr DWORD kExStyle = WS_EX_CONTROLPARENT;

// Called once per matching font; returning 0 stops the enumeration, since one match settles the
// question.
int CALLBACK NoteFontFound(const LOGFONTW*, const TEXTMETRICW*, DWORD, LPARAM found) {
    *reinterpret_cast<bool*>(found) = true;
    return 0;
}

bool FontInstalled(const wchar_t* face) {
    LOGFONTW query{};
    query.lfCharSet = DEFAULT_CHARSET;
    lstrcpynW(query.lfFaceName, face, LF_FACESIZE);
    bool found = false;
    HDC dc = ::GetDC(nullptr);
    // Without a screen DC the face counts as missing, so CreateFormFont takes its fallback.
    if (dc == nullptr) return false;
    ::EnumFontFamiliesExW(dc, &query, NoteFontFound, reinterpret_cast<LPARAM>(&found), 0);
    ::ReleaseDC(nullptr, dc);
    return found;
}

// The form's font: Tahoma, or the dialog font alias where Tahoma is missing.
HFONT CreateFormFont(const DpiScale& scale) {
    LOGFONTW font{};
    font.lfHeight = scale.FontHeight(MainWindow::kFontPoints);
    font.lfWeight = FW_NORMAL;
    font.lfCharSet = DEFAULT_CHARSET;
    font.lfQuality = CLEARTYPE_QUALITY;
    lstrcpynW(font.lfFaceName, FontInstalled(L"Tahoma") ? L"Tahoma" : L"MS Shell Dlg 2", LF_FACESIZE);
    return ::CreateFontIndirectW(&font);
}

// Returning TRUE keeps the enumeration going through the remaining child windows, nested ones
// included.
BOOL CALLBACK SetChildFont(HWND child, LPARAM font) {
    ::SendMessageW(child, WM_SETFONT, static_cast<WPARAM>(font), TRUE);
    return TRUE;
}

}  // namespace

// Virtual calls no longer reach this class's WM_DESTROY branch once this destructor has finished,
// so the owner is cleared here too.
MainWindow::~MainWindow() { ui_.SetOwner(nullptr); }

bool MainWindow::Create() {
    const DpiScale scale(SystemDpi());
    const SIZE outer = WindowSizeForClient({scale(kDesignClientWidth), scale(kDesignClientHeight)}, kStyle, kExStyle,
                                           scale.Dpi());
    if (!CreateTopLevel(L"OrvikSetupMainWindow", kCaption, kStyle, kExStyle, outer.cx, outer.cy)) return false;
    // The window may have landed on a screen with another DPI than the primary one.
    ApplyDpi(WindowDpi(Handle()), nullptr);
    ui_.SetOwner(Handle());
    return true;
}

void MainWindow::Show(int showCommand) {
    ::ShowWindow(Handle(), showCommand);
    ::UpdateWindow(Handle());
}

// Controls created after this call don't receive the font from it; they need Font() themselves.
void MainWindow::ApplyDpi(int dpi, const RECT* suggested) {
    dpi_ = dpi;
    const DpiScale scale(dpi);
    font_.Reset(CreateFormFont(scale));
    ::EnumChildWindows(Handle(), SetChildFont, reinterpret_cast<LPARAM>(font_.Get()));
    // The system's rectangle holds edges, not a size: left 100 and right 800 give a width of 700.
    if (suggested != nullptr) {
        ::SetWindowPos(Handle(), nullptr, suggested->left, suggested->top, suggested->right - suggested->left,
                       suggested->bottom - suggested->top, SWP_NOZORDER | SWP_NOACTIVATE);
        return;
    }
    // With no suggestion only the size changes; SWP_NOMOVE makes the zero coordinates irrelevant.
    const SIZE outer = WindowSizeForClient({scale(kDesignClientWidth), scale(kDesignClientHeight)}, kStyle, kExStyle, dpi);
    ::SetWindowPos(Handle(), nullptr, 0, 0, outer.cx, outer.cy, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

LRESULT MainWindow::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case kDpiChangedMessage:
            // Both words of wParam carry the DPI: 0x00900090 gives 144.
            ApplyDpi(HIWORD(wParam), reinterpret_cast<const RECT*>(lParam));
            return 0;
        case WM_DESTROY:
            ui_.SetOwner(nullptr);
            ::PostQuitMessage(0);
            return 0;
        default:
            return Window::HandleMessage(message, wParam, lParam);
    }
}

int RunMessageLoop(HWND dialogWindow) {
    MSG message{};
    for (;;) {
        // BOOL is an int with three outcomes here: 0 for WM_QUIT, -1 for an error, anything else
        // for a message.
        const BOOL result = ::GetMessageW(&message, nullptr, 0, 0);
        if (result == 0) return static_cast<int>(message.wParam);
        if (result == -1) return 1;
        // Tab and arrow keys move between the controls of the window.
        if (dialogWindow != nullptr && ::IsDialogMessageW(dialogWindow, &message)) continue;
        ::TranslateMessage(&message);
        ::DispatchMessageW(&message);
    }
}

}  // namespace orvik::app
