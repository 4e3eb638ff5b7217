// A thin base for a top-level window: registers its class once, routes the
// window procedure to HandleMessage of the C++ object, and forgets the handle
// when the window is destroyed.
#pragma once

#include "platform/win32/Win32Api.h"

namespace orvik::app {

class Window {
public:
    Window() = default;
    virtual ~Window();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    HWND Handle() const { return handle_; }

protected:
    // Registers the class (once per name) and creates the window; false on failure.
    bool CreateTopLevel(const wchar_t* className, const wchar_t* caption, DWORD style, DWORD exStyle, int width,
                        int height);
    // Messages not handled go to DefWindowProc.
    virtual LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam);

private:
    static LRESULT CALLBACK Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

    HWND handle_ = nullptr;
};

}  // namespace orvik::app
