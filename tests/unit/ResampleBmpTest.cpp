// BMP pictures: writing, reading back, and refusing broken or hostile data.
#include "imaging/Bmp.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace orvik::imaging {
namespace {

using Bytes = std::vector<std::uint8_t>;

// The three draws stand in a braced list, which C++ evaluates from left to right, so a seed gives
// the same picture on each run. Each cast keeps the low 8 bits of a 32-bit random value.
TBitmap24 RandomBitmap(int width, int height, unsigned seed) {
    TBitmap24 bitmap(width, height);
    std::mt19937 random(seed);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            bitmap.SetPixel(x, y,
                            TPixel{static_cast<std::uint8_t>(random()), static_cast<std::uint8_t>(random()),
                                   static_cast<std::uint8_t>(random())});
    return bitmap;
}

// Stores the low byte first, as BMP fields are little-endian: 0x0102 becomes 02 01. The index is
// not checked, so at + 1 must lie inside data.
void Put16(Bytes& data, std::size_t at, std::uint16_t v) {
    data[at] = static_cast<std::uint8_t>(v);
    data[at + 1] = static_cast<std::uint8_t>(v >> 8);
}

// Low byte first: 124 is stored as 7C 00 00 00. Negative fields go in as their two's complement,
// so a height of -3 is stored as FD FF FF FF.
void Put32(Bytes& data, std::size_t at, std::uint32_t v) {
    for (std::size_t i = 0; i < 4; ++i) data[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
}

// The inverse of Put32. Each byte is widened to 32 bits unsigned before its shift; left as a
// promoted int, a top byte of 0x80 or more would be shifted into the sign bit.
std::uint32_t Get32(const Bytes& data, std::size_t at) {
    return static_cast<std::uint32_t>(data[at]) | (static_cast<std::uint32_t>(data[at + 1]) << 8) |
           (static_cast<std::uint32_t>(data[at + 2]) << 16) | (static_cast<std::uint32_t>(data[at + 3]) << 24);
}

// Offsets of the fields in a file (file header of 14 bytes first).
constexpr std::size_t kOffBits = 10, kBiSize = 14, kBiWidth = 18, kBiHeight = 22, kBiPlanes = 26, kBiBitCount = 28,
                      kBiCompression = 30, kBiClrUsed = 46, kPixels = 54;

// Checks the writer against fixed bytes, without the reader: a mistake that writer and reader
// share would pass the round trip below but fails here.
TEST(ResampleBmp, WrittenFileLayout) {
    // 2 x 2: rows of 6 bytes padded to 8, stored bottom row first.
    TBitmap24 bitmap(2, 2);
    // All twelve channel values differ, so swapped channels, columns or rows each give other bytes
    // than the expected ones.
    bitmap.SetPixel(0, 0, TPixel{1, 2, 3});
    bitmap.SetPixel(1, 0, TPixel{4, 5, 6});
    bitmap.SetPixel(0, 1, TPixel{7, 8, 9});
    bitmap.SetPixel(1, 1, TPixel{10, 11, 12});
    const Bytes file = WriteBmpFile(bitmap);
    // An ASSERT, because the checks below index the file directly. 54 is the 14-byte file header
    // plus the 40-byte info header; 16 is two rows of 8 bytes.
    ASSERT_EQ(file.size(), 54u + 16u);
    EXPECT_EQ(file[0], 'B');
    EXPECT_EQ(file[1], 'M');
    EXPECT_EQ(Get32(file, 2), 70u);
    EXPECT_EQ(Get32(file, kOffBits), 54u);
    EXPECT_EQ(Get32(file, kBiSize), 40u);
    EXPECT_EQ(Get32(file, kBiWidth), 2u);
    EXPECT_EQ(Get32(file, kBiHeight), 2u);  // positive: bottom-up
    EXPECT_EQ(file[kBiPlanes], 1);
    EXPECT_EQ(file[kBiBitCount], 24);
    EXPECT_EQ(Get32(file, kBiCompression), 0u);
    EXPECT_EQ(Get32(file, 34), 16u);  // image size
    const Bytes pixels(file.begin() + kPixels, file.end());
    // The lower row (7 to 12) comes first, then its two zero padding bytes, then the upper row.
    // Within a pixel the bytes keep the order of TPixel's fields.
    EXPECT_EQ(pixels, (Bytes{7, 8, 9, 10, 11, 12, 0, 0, 1, 2, 3, 4, 5, 6, 0, 0}));
}

TEST(ResampleBmp, RoundTrip) {
    // The widths cover each possible row padding: 1 pixel takes 3 bytes and 1 of padding, 2 take 6
    // and 2, 3 take 9 and 3, 4 take 12 and none.
    const struct { int w, h; } sizes[] = {{1, 1}, {2, 3}, {3, 2}, {4, 4}, {5, 1}, {1, 5}, {92, 362}};
    for (const auto& size : sizes) {
        const TBitmap24 original = RandomBitmap(size.w, size.h, static_cast<unsigned>(31 * size.w + size.h));
        const Bytes file = WriteBmpFile(original);
        const TBmpReadResult read = ReadBmpFile(file);
        ASSERT_TRUE(read.Ok) << size.w << "x" << size.h << ": " << read.Error;
        EXPECT_EQ(read.Bitmap, original) << size.w << "x" << size.h;
        EXPECT_TRUE(read.Error.empty());
        // The same picture as a bitmap resource: the file without its file header.
        const TBmpReadResult dib = ReadPackedDib(std::span(file).subspan(14));
        // Without the file header there is no pixel offset to read, so ReadPackedDib has to find
        // the pixels from the info header alone.
        ASSERT_TRUE(dib.Ok) << dib.Error;
        EXPECT_EQ(dib.Bitmap, original);
    }
}

// Each variant is made from one valid file and must decode to the same picture, so any difference
// comes from the one thing that was changed.
TEST(ResampleBmp, AcceptedVariants) {
    const TBitmap24 original = RandomBitmap(5, 3, 77);  // rows of 15 bytes + 1 padding
    const Bytes file = WriteBmpFile(original);
    const std::size_t stride = 16;

    // Top-down rows (negative height).
    Bytes topDown = file;
    Put32(topDown, kBiHeight, static_cast<std::uint32_t>(-3));
    // Row r starts at 54 + 16r, so at 54, 70 and 86. The cast gives the signed type that iterator
    // arithmetic works with.
    const auto rowAt = [&](std::size_t r) { return static_cast<std::ptrdiff_t>(kPixels + r * stride); };
    // Copies from file, not within topDown: reversing in place would overwrite row 0 in the first
    // step, although the last step still needs it.
    for (std::size_t r = 0; r < 3; ++r)
        std::copy(file.begin() + rowAt(2 - r), file.begin() + rowAt(3 - r), topDown.begin() + rowAt(r));

    // A longer info header (BITMAPV5HEADER, 124 bytes) with the pixels after it.
    Bytes v5(file.begin(), file.begin() + kPixels);
    v5.resize(14 + 124, 0);
    v5.insert(v5.end(), file.begin() + kPixels, file.end());
    // Header size and pixel offset have to move together. With the old offset of 54 the pixels
    // would start inside the longer header, which the reader refuses (see the broken headers
    // below).
    Put32(v5, kBiSize, 124);
    Put32(v5, kOffBits, 14 + 124);

    // A gap between the headers and the pixels, and a lying file size field.
    Bytes gap(file.begin(), file.begin() + kPixels);
    // The gap is filled with 0xEE, so a reader that ignored the offset of 64 would take gap bytes
    // for pixels and the comparison would fail.
    gap.resize(kPixels + 10, 0xEE);
    gap.insert(gap.end(), file.begin() + kPixels, file.end());
    Put32(gap, kOffBits, kPixels + 10);
    Put32(gap, 2, 0xFFFFFFFF);

    // The last row without its padding byte.
    Bytes unpadded = file;
    // Rows are stored bottom-up, so the byte removed is the 16th of the picture's top row. Its 15
    // colour bytes are all still there.
    unpadded.pop_back();

    const struct {
        const char* what;
        const Bytes& data;
    } rows[] = {
        {"top-down", topDown}, {"V5 header", v5}, {"gap and wrong file size", gap}, {"last row unpadded", unpadded}};
    for (const auto& row : rows) {
        const TBmpReadResult read = ReadBmpFile(row.data);
        ASSERT_TRUE(read.Ok) << row.what << ": " << read.Error;
        EXPECT_EQ(read.Bitmap, original) << row.what;
    }

    // A resource declaring a colour table of two entries before its pixels.
    Bytes dib(file.begin() + 14, file.begin() + kPixels);
    // The field sits 14 bytes earlier than in a file, at 32. Two entries of 4 bytes make the 8
    // filler bytes below, which the reader must skip to reach the pixels.
    Put32(dib, kBiClrUsed - 14, 2);
    dib.insert(dib.end(), 8, 0x55);
    dib.insert(dib.end(), file.begin() + kPixels, file.end());
    const TBmpReadResult read = ReadPackedDib(dib);
    ASSERT_TRUE(read.Ok) << read.Error;
    EXPECT_EQ(read.Bitmap, original);
}

TEST(ResampleBmp, BrokenHeadersAreRefusedClearly) {
    const Bytes good = WriteBmpFile(RandomBitmap(5, 4, 5));  // 54 + 4 * 16 bytes
    struct Row {
        const char* what;
        Bytes data;
        const char* error;
    };
    // Takes its own copy of good before changing it, so the rows do not affect each other.
    auto with = [&](auto change) {
        Bytes data = good;
        change(data);
        return data;
    };
    const Row rows[] = {
        {"nothing", {}, kBmpTooShort},
        {"one byte", {'B'}, kBmpTooShort},
        {"other signature", with([](Bytes& d) { d[0] = 'X'; }), kBmpNoSignature},
        {"file header only", Bytes(good.begin(), good.begin() + 14), kBmpTooShort},
        {"info header cut", Bytes(good.begin(), good.begin() + 40), kBmpTooShort},
        {"OS/2 core header", with([](Bytes& d) { Put32(d, kBiSize, 12); }), kBmpBadHeader},
        {"info header size 0", with([](Bytes& d) { Put32(d, kBiSize, 0); }), kBmpBadHeader},
        {"info header longer than the data", with([](Bytes& d) { Put32(d, kBiSize, 0xFFFFFFFF); }), kBmpTooShort},
        {"two planes", with([](Bytes& d) { Put16(d, kBiPlanes, 2); }), kBmpBadHeader},
        {"8 bits per pixel", with([](Bytes& d) { Put16(d, kBiBitCount, 8); }), kBmpNot24Bit},
        {"32 bits per pixel", with([](Bytes& d) { Put16(d, kBiBitCount, 32); }), kBmpNot24Bit},
        {"0 bits per pixel", with([](Bytes& d) { Put16(d, kBiBitCount, 0); }), kBmpNot24Bit},
        {"RLE8", with([](Bytes& d) { Put32(d, kBiCompression, 1); }), kBmpCompressed},
        {"bit fields", with([](Bytes& d) { Put32(d, kBiCompression, 3); }), kBmpCompressed},
        {"JPEG inside", with([](Bytes& d) { Put32(d, kBiCompression, 4); }), kBmpCompressed},
        {"width 0", with([](Bytes& d) { Put32(d, kBiWidth, 0); }), kBmpBadSize},
        {"negative width", with([](Bytes& d) { Put32(d, kBiWidth, static_cast<std::uint32_t>(-5)); }), kBmpBadSize},
        {"height 0", with([](Bytes& d) { Put32(d, kBiHeight, 0); }), kBmpBadSize},
        {"height of -2^31", with([](Bytes& d) { Put32(d, kBiHeight, 0x80000000u); }), kBmpBadSize},
        {"huge width", with([](Bytes& d) { Put32(d, kBiWidth, 0x7FFFFFFF); }), kBmpTruncated},
        {"huge height", with([](Bytes& d) { Put32(d, kBiHeight, 0x7FFFFFFF); }), kBmpTruncated},
        {"huge top-down height", with([](Bytes& d) { Put32(d, kBiHeight, 0x80000001u); }), kBmpTruncated},
        {"huge both", with([](Bytes& d) {
             // These sizes need 300,000 bytes a row and 30,000,000,000 in all, more than 32 bits
             // can hold. The answer must still be that the data is too short.
             Put32(d, kBiWidth, 100000);
             Put32(d, kBiHeight, 100000);
         }),
         kBmpTruncated},
        {"pixels at 0", with([](Bytes& d) { Put32(d, kOffBits, 0); }), kBmpBadOffset},
        {"pixels inside the headers", with([](Bytes& d) { Put32(d, kOffBits, 53); }), kBmpBadOffset},
        {"pixels inside a longer header", with([](Bytes& d) {
             // A header of 56 bytes ends at 14 + 56 = 70. Offset 60 would do for the usual 40-byte
             // header, so this row shows that the limit follows the declared header size.
             Put32(d, kBiSize, 56);
             Put32(d, kOffBits, 60);
         }),
         kBmpBadOffset},
        {"pixels past the end", with([](Bytes& d) { Put32(d, kOffBits, static_cast<std::uint32_t>(d.size() + 1)); }),
         kBmpBadOffset},
        {"pixels at 4 GB", with([](Bytes& d) { Put32(d, kOffBits, 0xFFFFFFFF); }), kBmpBadOffset},
        // Two bytes late, the last row loses more than its one padding byte.
        {"pixels start two bytes late", with([](Bytes& d) { Put32(d, kOffBits, 56); }), kBmpTruncated},
        {"last row cut", Bytes(good.begin(), good.end() - 2), kBmpTruncated},
        {"no pixels at all", Bytes(good.begin(), good.begin() + kPixels), kBmpTruncated},
    };
    for (const Row& row : rows) {
        const TBmpReadResult read = ReadBmpFile(row.data);
        EXPECT_FALSE(read.Ok) << row.what;
        EXPECT_EQ(read.Error, row.error) << row.what;
        // A refused file leaves the result's bitmap empty, so no partly read picture reaches the
        // caller.
        EXPECT_TRUE(read.Bitmap.Empty()) << row.what;
    }

    // Resources: the same checks without the file header, and a colour table
    // that claims more than there is.
    Bytes dib(good.begin() + 14, good.end());
    // At 4 bytes an entry, this count gives a table size beyond 32 bits. Wrapped round it would be
    // -4 and put the pixels inside the header, so it must end as a bad offset.
    Put32(dib, kBiClrUsed - 14, 0xFFFFFFFF);
    EXPECT_EQ(ReadPackedDib(dib).Error, kBmpBadOffset);
    EXPECT_EQ(ReadPackedDib(Bytes(good.begin() + 14, good.begin() + 50)).Error, kBmpTooShort);
    // The two bytes cut are one of padding and one of colour. Losing the padding alone would have
    // been accepted.
    EXPECT_EQ(ReadPackedDib(Bytes(good.begin() + 14, good.end() - 2)).Error, kBmpTruncated);
}

TEST(ResampleBmp, EveryCutAndRandomDamageEndsCleanly) {
    const TBitmap24 original = RandomBitmap(7, 5, 9);
    const Bytes good = WriteBmpFile(original);  // 54 + 5 * 24 bytes, 3 padding bytes per row
    // Every prefix: only the whole file, or the file less some of its last
    // row's padding, can be read.
    for (std::size_t length = 0; length <= good.size(); ++length) {
        const TBmpReadResult read = ReadBmpFile(std::span(good).first(length));
        // The file has 174 bytes. Lengths 171 to 174 hold all the colour bytes; at 170 the last
        // one is missing.
        EXPECT_EQ(read.Ok, length >= good.size() - 3) << length;
        if (read.Ok)
            EXPECT_EQ(read.Bitmap, original) << length;
        else
            EXPECT_FALSE(read.Error.empty()) << length;
    }
    // Random damage to the headers (run under AddressSanitizer): a picture
    // whose pixels fit in the data, or an error.
    std::mt19937 random(1234);
    for (int trial = 0; trial < 5000; ++trial) {
        Bytes data = good;
        const int flips = 1 + static_cast<int>(random() % 4);
        // Only the first 54 bytes are hit, so the pixels stay whole. A byte may be hit twice or
        // get its old value back, which is why a successful read is allowed too.
        for (int f = 0; f < flips; ++f) data[random() % kPixels] = static_cast<std::uint8_t>(random());
        const TBmpReadResult read = ReadBmpFile(data);
        if (read.Ok) {
            // Padding is left out of the product because the last row may lack it. The factors are
            // widened first, so that damaged sizes cannot overflow an int.
            EXPECT_LE(
                static_cast<std::size_t>(read.Bitmap.Width()) * 3 * static_cast<std::size_t>(read.Bitmap.Height()),
                data.size());
        } else {
            EXPECT_FALSE(read.Error.empty());
        }
    }
}

// No pixels means no bytes at all, not a file of headers only; the reader would refuse such a file
// for its zero width or height.
TEST(ResampleBmp, NothingToWriteForAnEmptyBitmap) {
    EXPECT_TRUE(WriteBmpFile(TBitmap24()).empty());
    EXPECT_TRUE(WriteBmpFile(TBitmap24(0, 4)).empty());
    EXPECT_TRUE(WriteBmpFile(TBitmap24(4, 0)).empty());
}

}  // namespace
}  // namespace orvik::imaging
