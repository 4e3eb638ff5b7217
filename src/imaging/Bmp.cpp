#include "imaging/Bmp.h"

#include <cstring>
#include <limits>

namespace orvik::imaging {

namespace {

constexpr std::size_t kFileHeaderSize = 14;
constexpr std::uint32_t kInfoHeaderSize = 40;  // BITMAPINFOHEADER; later headers are longer
constexpr std::uint32_t kBiRgb = 0;
constexpr std::int32_t kPixelsPerMetre = 3780;  // 96 dots per inch

std::uint16_t Read16(const std::uint8_t* p) { return static_cast<std::uint16_t>(p[0] | (p[1] << 8)); }

std::uint32_t Read32(const std::uint8_t* p) {
    return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
           (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

std::int32_t ReadSigned32(const std::uint8_t* p) {
    const std::uint32_t u = Read32(p);
    // Values above 0x7FFFFFFF stand for negatives: 0xFFFFFFFE becomes 4294967294 - 4294967296 =
    // -2, which as a height means two rows stored top-down.
    return u <= 0x7FFFFFFFu ? static_cast<std::int32_t>(u)
                            : static_cast<std::int32_t>(static_cast<std::int64_t>(u) - 0x100000000LL);
}

void Write16(std::vector<std::uint8_t>& out, std::uint16_t v) {
    out.push_back(static_cast<std::uint8_t>(v));
    out.push_back(static_cast<std::uint8_t>(v >> 8));
}

void Write32(std::vector<std::uint8_t>& out, std::uint32_t v) {
    for (int shift = 0; shift < 32; shift += 8) out.push_back(static_cast<std::uint8_t>(v >> shift));
}

TBmpReadResult Failure(const char* error) {
    TBmpReadResult result;
    result.Error = error;
    return result;
}

// The info header at Data[Start]; PixelOffset is where the file header puts
// the pixels, or 0 for a packed DIB (pixels follow the header and colour table).
TBmpReadResult ReadDib(std::span<const std::uint8_t> data, std::size_t start, std::uint64_t pixelOffset) {
    const std::size_t available = data.size() - start;
    if (available < kInfoHeaderSize) return Failure(kBmpTooShort);
    const std::uint8_t* info = data.data() + start;
    const std::uint32_t headerSize = Read32(info);
    if (headerSize < kInfoHeaderSize) return Failure(kBmpBadHeader);
    if (headerSize > available) return Failure(kBmpTooShort);
    const std::int32_t width = ReadSigned32(info + 4);
    const std::int32_t height = ReadSigned32(info + 8);
    const std::uint16_t planes = Read16(info + 12);
    const std::uint16_t bitCount = Read16(info + 14);
    const std::uint32_t compression = Read32(info + 16);
    const std::uint32_t colorsUsed = Read32(info + 32);
    if (planes != 1) return Failure(kBmpBadHeader);
    if (bitCount != 24) return Failure(kBmpNot24Bit);
    if (compression != kBiRgb) return Failure(kBmpCompressed);
    if (width <= 0 || height == 0 || height == std::numeric_limits<std::int32_t>::min()) return Failure(kBmpBadSize);

    const std::uint64_t headerEnd = static_cast<std::uint64_t>(start) + headerSize;
    if (pixelOffset == 0) pixelOffset = headerEnd + 4ull * colorsUsed;
    if (pixelOffset < headerEnd || pixelOffset > data.size()) return Failure(kBmpBadOffset);

    // Everything the header claims is checked against the data before any
    // allocation, so a lying header costs nothing.
    const bool bottomUp = height > 0;
    const std::uint64_t rows =
        bottomUp ? static_cast<std::uint64_t>(height) : static_cast<std::uint64_t>(-static_cast<std::int64_t>(height));
    const std::uint64_t rowBytes = std::uint64_t{3} * static_cast<std::uint64_t>(width);
    const std::uint64_t stride = (rowBytes + 3) & ~std::uint64_t{3};
    const std::uint64_t needed = stride * (rows - 1) + rowBytes;
    if (needed > data.size() - pixelOffset) return Failure(kBmpTruncated);

    TBmpReadResult result;
    try {
        result.Bitmap = TBitmap24(width, static_cast<int>(rows));
    } catch (...) {
        return Failure(kBmpBadSize);
    }
    const std::uint8_t* source = data.data() + pixelOffset;
    const int rowCount = static_cast<int>(rows);
    for (int r = 0; r < rowCount; ++r) {
        const int target = bottomUp ? rowCount - 1 - r : r;
        std::memcpy(result.Bitmap.ScanLine(target), source + stride * static_cast<std::uint64_t>(r),
                    static_cast<std::size_t>(rowBytes));
    }
    result.Ok = true;
    return result;
}

}  // namespace

TBmpReadResult ReadBmpFile(std::span<const std::uint8_t> data) {
    if (data.size() < 2 || data[0] != 'B' || data[1] != 'M')
        return Failure(data.size() < 2 ? kBmpTooShort : kBmpNoSignature);
    if (data.size() < kFileHeaderSize + kInfoHeaderSize) return Failure(kBmpTooShort);
    const std::uint32_t offset = Read32(data.data() + 10);
    if (offset < kFileHeaderSize + kInfoHeaderSize) return Failure(kBmpBadOffset);
    return ReadDib(data, kFileHeaderSize, offset);
}

TBmpReadResult ReadPackedDib(std::span<const std::uint8_t> data) { return ReadDib(data, 0, 0); }

std::vector<std::uint8_t> WriteBmpFile(const TBitmap24& bitmap) {
    if (bitmap.Empty()) return {};
    const std::uint64_t stride = static_cast<std::uint64_t>(TBitmap24::StrideFor(bitmap.Width()));
    const std::uint64_t imageSize = stride * static_cast<std::uint64_t>(bitmap.Height());
    const std::uint64_t fileSize = kFileHeaderSize + kInfoHeaderSize + imageSize;
    if (fileSize > std::numeric_limits<std::uint32_t>::max()) return {};

    std::vector<std::uint8_t> out;
    out.reserve(static_cast<std::size_t>(fileSize));
    out.push_back('B');
    out.push_back('M');
    Write32(out, static_cast<std::uint32_t>(fileSize));
    Write32(out, 0);  // two reserved words
    Write32(out, kFileHeaderSize + kInfoHeaderSize);
    Write32(out, kInfoHeaderSize);
    Write32(out, static_cast<std::uint32_t>(bitmap.Width()));
    Write32(out, static_cast<std::uint32_t>(bitmap.Height()));
    Write16(out, 1);   // planes
    Write16(out, 24);  // bits per pixel
    Write32(out, kBiRgb);
    Write32(out, static_cast<std::uint32_t>(imageSize));
    Write32(out, static_cast<std::uint32_t>(kPixelsPerMetre));
    Write32(out, static_cast<std::uint32_t>(kPixelsPerMetre));
    Write32(out, 0);  // colours used
    Write32(out, 0);  // colours important
    // The bitmap's rows already carry the format's padding (zero bytes).
    for (int y = bitmap.Height() - 1; y >= 0; --y) {
        const std::uint8_t* line = bitmap.ScanLine(y);
        out.insert(out.end(), line, line + stride);
    }
    return out;
}

}  // namespace orvik::imaging
