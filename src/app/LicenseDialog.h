// TLicenseForm: the licence agreement as a modal dialog with the caption
// "License Agreement", of the main window's size (so it fits the screen's
// work area at every dpi): a maroon frame, the agreement in a read-only
// rich-text viewer whose lines wrap at its width (a vertical scroll bar only),
// and "I Agree" / "I Don't Agree" below it.
#pragma once

#include <string>

#include "platform/win32/Win32Api.h"

namespace orvik::app {

class TLicenseForm {
public:
    // Sizes as designed at 120 dpi.
    static constexpr int kBorderWidth = 4;         // BorderPanel's maroon frame
    static constexpr int kButtonPanelHeight = 41;  // ButtonPanel along the bottom
    static constexpr int kMainPanelBorder = 4;     // MainPanel's border around RichEdit
    static constexpr COLORREF kFrameColour = RGB(128, 0, 0);
    static constexpr const wchar_t* kCaption = L"License Agreement";
    static constexpr int kRichEditId = 100;

    // Shows the agreement read from path (bytes: the file's content) modally,
    // centred on the work area, as large as the owner (the main window, shown
    // or not; the main window's design size without one). Rich text (bytes beginning "{\rtf") is shown
    // formatted, anything else as plain text. True only for "I Agree"; a
    // dialog that cannot be shown counts as not agreed.
    static bool Show(HWND owner, const std::string& path, const std::string& bytes);
};

}  // namespace orvik::app
