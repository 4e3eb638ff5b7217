// The setup program's main window: for now the frame of the designed form
// (caption, client size and font at the screen's DPI). The page layout and
// its controls are built on top of this.
#pragma once

#include "app/DpiScale.h"
#include "app/Window.h"
#include "platform/win32/Handles.h"
#include "platform/win32/Win32UserInterface.h"

namespace orvik::app {

class MainWindow final : public Window {
public:
    // The form as designed at 120 dpi.
    static constexpr int kDesignClientWidth = 587;
    static constexpr int kDesignClientHeight = 496;
    static constexpr int kFontPoints = 8;
    static constexpr const wchar_t* kCaption = L"Orvik Setup";

    // The user interface service gets this window as the owner of its boxes and dialogs.
    explicit MainWindow(platform::win32::Win32UserInterface& ui) : ui_(ui) {}
    ~MainWindow() override;

    // Creates the window hidden, sized for the DPI of the screen it lands on.
    bool Create();
    void Show(int showCommand);

    HFONT Font() const { return static_cast<HFONT>(font_.Get()); }
    DpiScale Scale() const { return DpiScale(dpi_); }

private:
    LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) override;
    // Font and size for a new DPI; suggested is the system's new window rectangle, if any.
    void ApplyDpi(int dpi, const RECT* suggested);

    platform::win32::Win32UserInterface& ui_;
    platform::win32::UniqueGdiObject font_;
    int dpi_ = 96;
};

// Runs the message loop until WM_QUIT; returns its exit code.
int RunMessageLoop(HWND dialogWindow);

}  // namespace orvik::app
