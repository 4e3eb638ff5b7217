/*
 * Ties a Win32 window to a C++ object through the window's user data. Creation passes the object's
 * pointer along, WM_NCCREATE stores it together with the handle, and later messages find the
 * object there and go to its virtual handler. The link is cut by WM_NCDESTROY or by the
 * destructor, whichever comes first.
 */
#include "app/Window.h"

namespace orvik::app {

Window::~Window() {
    if (handle_ != nullptr) {
        // Detach first so no message reaches a half-destroyed object.
        ::SetWindowLongPtrW(handle_, GWLP_USERDATA, 0);
        ::DestroyWindow(handle_);
    }
}

bool Window::CreateTopLevel(const wchar_t* className, const wchar_t* caption, DWORD style, DWORD exStyle, int width,
                            int height) {
    HINSTANCE instance = ::GetModuleHandleW(nullptr);
    WNDCLASSEXW windowClass{};
    if (!::GetClassInfoExW(instance, className, &windowClass)) {
        windowClass = WNDCLASSEXW{};
        windowClass.cbSize = sizeof windowClass;
        windowClass.lpfnWndProc = &Window::Procedure;
        windowClass.hInstance = instance;
        windowClass.hCursor = ::LoadCursorW(nullptr, MAKEINTRESOURCEW(32512));  // IDC_ARROW
        windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
        windowClass.lpszClassName = className;
        if (!::RegisterClassExW(&windowClass)) return false;
    }
    return ::CreateWindowExW(exStyle, className, caption, style, CW_USEDEFAULT, CW_USEDEFAULT, width, height, nullptr,
                             nullptr, instance, this) != nullptr;
}

LRESULT Window::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    return ::DefWindowProcW(handle_, message, wParam, lParam);
}

LRESULT CALLBACK Window::Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_NCCREATE) {
        auto* create = reinterpret_cast<CREATESTRUCTW*>(lParam);
        auto* self = static_cast<Window*>(create->lpCreateParams);
        // Set before the handler runs, because the default handler passes handle_ to
        // DefWindowProcW even for this first message.
        self->handle_ = window;
        ::SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
    }
    auto* self = reinterpret_cast<Window*>(::GetWindowLongPtrW(window, GWLP_USERDATA));
    // Messages such as WM_GETMINMAXINFO can arrive before WM_NCCREATE, while no object is stored
    // yet.
    if (self == nullptr) return ::DefWindowProcW(window, message, wParam, lParam);
    const LRESULT result = self->HandleMessage(message, wParam, lParam);
    if (message == WM_NCDESTROY) {
        ::SetWindowLongPtrW(window, GWLP_USERDATA, 0);
        // The object is still used after its handler returns, so an override must not delete it
        // during WM_NCDESTROY. The null handle keeps the destructor from destroying the window
        // again.
        self->handle_ = nullptr;
    }
    return result;
}

}  // namespace orvik::app
