#include "imaging/Bitmap24.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <limits>
#include <stdexcept>

namespace orvik::imaging {

namespace {

constexpr std::ptrdiff_t kMaxBytes = std::numeric_limits<std::ptrdiff_t>::max();

// Checks a size and returns the bytes it needs.
std::size_t CheckedByteCount(int width, int height, std::ptrdiff_t& stride) {
    if (width < 0 || height < 0) throw std::invalid_argument("Negative bitmap size");
    stride = TBitmap24::StrideFor(width);
    if (stride < 0 || (height > 0 && stride > kMaxBytes / height)) throw std::length_error("Bitmap too large");
    return static_cast<std::size_t>(stride) * static_cast<std::size_t>(height);
}

}  // namespace

std::ptrdiff_t TBitmap24::StrideFor(int width) {
    if (width < 0) return -1;
    const auto bytes = (static_cast<std::uint64_t>(width) * 3u + 3u) & ~std::uint64_t{3};
    if (bytes > static_cast<std::uint64_t>(kMaxBytes)) return -1;
    return static_cast<std::ptrdiff_t>(bytes);
}

TBitmap24::TBitmap24(int width, int height) {
    std::ptrdiff_t stride = 0;
    const std::size_t bytes = CheckedByteCount(width, height, stride);
    FPixels.assign(bytes, 0);
    FWidth = width;
    FHeight = height;
    FStride = stride;
}

TPixel TBitmap24::Pixel(int x, int y) const {
    if (x < 0 || x >= FWidth || y < 0 || y >= FHeight) throw std::out_of_range("Pixel outside the bitmap");
    const std::uint8_t* p = ScanLine(y) + 3 * static_cast<std::ptrdiff_t>(x);
    return TPixel{p[0], p[1], p[2]};
}

void TBitmap24::SetPixel(int x, int y, TPixel value) {
    if (x < 0 || x >= FWidth || y < 0 || y >= FHeight) throw std::out_of_range("Pixel outside the bitmap");
    std::uint8_t* p = ScanLine(y) + 3 * static_cast<std::ptrdiff_t>(x);
    p[0] = value.B;
    p[1] = value.G;
    p[2] = value.R;
}

void TBitmap24::Fill(TPixel value) {
    for (int y = 0; y < FHeight; ++y) {
        std::uint8_t* p = ScanLine(y);
        for (int x = 0; x < FWidth; ++x, p += 3) {
            p[0] = value.B;
            p[1] = value.G;
            p[2] = value.R;
        }
    }
}

void TBitmap24::SetSize(int width, int height) {
    if (width == FWidth && height == FHeight) return;
    TBitmap24 resized(width, height);
    const int rows = std::min(height, FHeight);
    const std::size_t rowBytes = 3u * static_cast<std::size_t>(std::min(width, FWidth));
    if (rowBytes > 0)
        for (int y = 0; y < rows; ++y) std::memcpy(resized.ScanLine(y), ScanLine(y), rowBytes);
    *this = std::move(resized);
}

}  // namespace orvik::imaging
