// The BMP reader over any bytes, as a file and as a packed DIB. A picture that
// reads is no larger than its data allows and survives a write and a re-read.
#include <span>
#include <string>

#include "FuzzSupport.h"
#include "imaging/Bmp.h"

namespace {

void CheckRead(const orvik::imaging::TBmpReadResult& result, std::size_t size) {
    using namespace orvik::imaging;
    if (!result.Ok) {
        FUZZ_CHECK(!result.Error.empty(), "failure without an error text");
        FUZZ_CHECK(result.Bitmap.Empty(), "failure with pixels");
        return;
    }
    FUZZ_CHECK(result.Error.empty(), "success with an error text");
    FUZZ_CHECK(!result.Bitmap.Empty(), "success without pixels");
    // Every row but the last needs its padded bytes in the data, the last its pixels.
    const std::uint64_t rowBytes = 3ull * static_cast<std::uint64_t>(result.Bitmap.Width());
    const std::uint64_t needed =
        static_cast<std::uint64_t>(result.Bitmap.RowStride()) * static_cast<std::uint64_t>(result.Bitmap.Height() - 1) +
        rowBytes;
    FUZZ_CHECK(needed <= size, "picture larger than its data: " + std::to_string(result.Bitmap.Width()) + "x" +
                                   std::to_string(result.Bitmap.Height()));

    const std::vector<std::uint8_t> written = WriteBmpFile(result.Bitmap);
    FUZZ_CHECK(!written.empty(), "a read picture could not be written");
    const TBmpReadResult reread = ReadBmpFile(written);
    FUZZ_CHECK(reread.Ok && reread.Bitmap == result.Bitmap, "write and re-read changed the picture");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::span<const std::uint8_t> bytes(data, size);
    CheckRead(orvik::imaging::ReadBmpFile(bytes), size);
    CheckRead(orvik::imaging::ReadPackedDib(bytes), size);
    return 0;
}
