// Reading and writing 24-bit BMP pictures (the side image ships as one).
// Bytes in, bytes out: no file access here.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "imaging/Bitmap24.h"

namespace orvik::imaging {

// Outcome of reading: Ok and the picture, or not Ok and one of the Bmp*Error
// texts below. Never throws for bad data, and allocates no more than the data
// itself holds, whatever the header claims.
struct TBmpReadResult {
    bool Ok = false;
    TBitmap24 Bitmap;
    std::string Error;
};

inline constexpr const char* kBmpTooShort = "BMP data too short";
inline constexpr const char* kBmpNoSignature = "Not a BMP file";
inline constexpr const char* kBmpBadHeader = "Unsupported BMP header";
inline constexpr const char* kBmpNot24Bit = "Only 24-bit BMP pictures are supported";
inline constexpr const char* kBmpCompressed = "Compressed BMP pictures are not supported";
inline constexpr const char* kBmpBadSize = "Invalid BMP picture size";
inline constexpr const char* kBmpBadOffset = "Invalid BMP pixel data offset";
inline constexpr const char* kBmpTruncated = "Truncated BMP pixel data";

// A .bmp file: BITMAPFILEHEADER, BITMAPINFOHEADER (or a later, longer info
// header), pixels at the file header's offset. Rows bottom-up, or top-down
// when the height is negative; uncompressed 24 bits per pixel only. The last
// row may lack its padding.
TBmpReadResult ReadBmpFile(std::span<const std::uint8_t> data);

// A packed DIB as Windows keeps a bitmap resource: the info header, any
// colour table it declares, then the pixels.
TBmpReadResult ReadPackedDib(std::span<const std::uint8_t> data);

// A bottom-up, uncompressed 24-bit .bmp file of the bitmap; empty when the
// bitmap has no pixels or is too large for the format's 32-bit sizes.
std::vector<std::uint8_t> WriteBmpFile(const TBitmap24& bitmap);

}  // namespace orvik::imaging
