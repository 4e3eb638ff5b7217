/*
 * Turns a bitmap resource into a picture that can be refitted and painted. Loading fills two
 * copies: the design copy stays as read, while the other one is what painting uses. Each fit
 * starts again from the design copy and replaces only the painted one, so repeated fits do not add
 * up their scaling losses, and a fit before a successful load does nothing.
 */
#include "app/SideImage.h"

#include <span>

#include "imaging/Bmp.h"
#include "imaging/Resample.h"

namespace orvik::app {

bool SideImage::Load(HINSTANCE instance, int resourceId) {
    // Both are cleared first, so a failed load also drops the picture of an earlier one.
    design_ = imaging::TBitmap24();
    picture_ = imaging::TBitmap24();
    HRSRC found = ::FindResourceW(instance, MAKEINTRESOURCEW(resourceId), MAKEINTRESOURCEW(2));  // RT_BITMAP
    if (found == nullptr) return false;
    HGLOBAL loaded = ::LoadResource(instance, found);
    const void* bytes = loaded != nullptr ? ::LockResource(loaded) : nullptr;
    if (bytes == nullptr) return false;
    // A bitmap resource is a packed DIB: info header, then the pixels.
    imaging::TBmpReadResult read = imaging::ReadPackedDib(
        std::span<const std::uint8_t>(static_cast<const std::uint8_t*>(bytes), ::SizeofResource(instance, found)));
    if (!read.Ok) return false;
    design_ = std::move(read.Bitmap);
    picture_ = design_;
    return true;
}

bool SideImage::Fit(int panelWidth, int panelHeight) {
    if (design_.Empty()) return false;
    // After a failed step the window goes on with the picture as it then is.
    imaging::TBitmap24 fitted = design_;
    const bool done = imaging::FitSideImage(fitted, panelWidth, panelHeight);
    picture_ = std::move(fitted);
    return done;
}

void SideImage::Draw(HDC dc, const RECT& area) const {
    if (picture_.Empty()) return;
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = picture_.Width();
    info.bmiHeader.biHeight = -picture_.Height();  // the rows are stored top-down
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 24;
    info.bmiHeader.biCompression = BI_RGB;
    // A 92-pixel picture in a 100-pixel area starts 4 pixels in; a picture larger than the area
    // gets a negative offset and relies on the clipping below.
    const int left = area.left + (area.right - area.left - picture_.Width()) / 2;
    const int top = area.top + (area.bottom - area.top - picture_.Height()) / 2;
    // Saved so that the caller gets its own clip region back after drawing.
    const int saved = ::SaveDC(dc);
    ::IntersectClipRect(dc, area.left, area.top, area.right, area.bottom);
    ::SetDIBitsToDevice(dc, left, top, static_cast<DWORD>(picture_.Width()), static_cast<DWORD>(picture_.Height()), 0,
                        0, 0, static_cast<UINT>(picture_.Height()), picture_.ScanLine(0), &info, DIB_RGB_COLORS);
    ::RestoreDC(dc, saved);
}

}  // namespace orvik::app
