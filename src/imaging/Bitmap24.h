// A portable bitmap of 24-bit pixels: the picture type the resampler and the
// BMP reader and writer work on.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace orvik::imaging {

// One pixel in the bitmap's own byte order.
struct TPixel {
    std::uint8_t B = 0;
    std::uint8_t G = 0;
    std::uint8_t R = 0;
    friend bool operator==(const TPixel&, const TPixel&) = default;
};

// Width x Height pixels of three bytes (blue, green, red), stored top-down.
// Each row starts on a 4-byte boundary, as in a Windows DIB, so that the
// window code can hand the rows to GDI as a top-down DIB without copying.
// A new or enlarged area is black. Sizes are never negative.
class TBitmap24 {
public:
    TBitmap24() = default;
    // Throws std::invalid_argument for a negative size and std::length_error
    // when the pixels would not fit in memory's address range.
    TBitmap24(int width, int height);

    int Width() const { return FWidth; }
    int Height() const { return FHeight; }
    bool Empty() const { return FWidth == 0 || FHeight == 0; }

    // Bytes from the start of one row to the start of the next.
    std::ptrdiff_t RowStride() const { return FStride; }
    // The row's first byte; Row must lie in 0..Height-1 (not checked).
    std::uint8_t* ScanLine(int row) { return FPixels.data() + row * FStride; }
    const std::uint8_t* ScanLine(int row) const { return FPixels.data() + row * FStride; }

    // Bounds-checked single pixels (std::out_of_range outside the bitmap).
    TPixel Pixel(int x, int y) const;
    void SetPixel(int x, int y, TPixel value);
    void Fill(TPixel value);

    // Changes the size, keeping the pixels of the part both sizes share.
    // Same exceptions as the constructor; the bitmap is unchanged after one.
    void SetSize(int width, int height);

    // Same size and same pixels (row padding is always zero, so it compares too).
    friend bool operator==(const TBitmap24&, const TBitmap24&) = default;

    // Bytes per row for a width, rounded up to a multiple of 4; -1 when too large.
    static std::ptrdiff_t StrideFor(int width);

private:
    int FWidth = 0;
    int FHeight = 0;
    std::ptrdiff_t FStride = 0;
    std::vector<std::uint8_t> FPixels;
};

}  // namespace orvik::imaging
