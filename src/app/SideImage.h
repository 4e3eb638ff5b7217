// The picture of the window's image panel: the 92 x 362 side image stored
// with the program, fitted to the panel at the end of start-up and drawn
// centred on the panel's black face.
#pragma once

#include "imaging/Bitmap24.h"
#include "platform/win32/Win32Api.h"

namespace orvik::app {

class SideImage {
public:
    // The design picture from the program's bitmap resource; false (and an
    // empty picture: a black panel) when it is missing or not 24-bit.
    bool Load(HINSTANCE instance, int resourceId);

    // Scales the design picture smoothly to the panel's size less 4 pixels each
    // way. Any failure leaves the picture as designed. True when fitted.
    bool Fit(int panelWidth, int panelHeight);

    // Draws the picture centred in area (clipped to it).
    void Draw(HDC dc, const RECT& area) const;

    const imaging::TBitmap24& Picture() const { return picture_; }

private:
    imaging::TBitmap24 design_;
    imaging::TBitmap24 picture_;
};

}  // namespace orvik::app
