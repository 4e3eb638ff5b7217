// The resampler with fuzzed sizes (kept small so a run stays fast), every
// filter, and the side-image fit. Besides running clean: the destination keeps
// its size, a same-size Box or Triangle stretch is the identity, and an
// enlarged single-colour picture stays that colour under the kernels whose
// weights sum to one. Inputs starting with "C" drive BuildContributionList
// with any mapping and support instead.
#include <fuzzer/FuzzedDataProvider.h>

#include <cmath>
#include <cstdlib>
#include <limits>
#include <stdexcept>
#include <string>

#include "FuzzSupport.h"
#include "imaging/Bitmap24.h"
#include "imaging/Resample.h"

namespace {

using orvik::imaging::TBitmap24;
using orvik::imaging::TPixel;

constexpr int kMaxSide = 48;

TBitmap24 Picture(FuzzedDataProvider& input, int width, int height, bool single) {
    TBitmap24 picture(width, height);
    const TPixel colour{input.ConsumeIntegral<std::uint8_t>(), input.ConsumeIntegral<std::uint8_t>(),
                        input.ConsumeIntegral<std::uint8_t>()};
    picture.Fill(colour);
    if (single) return picture;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width && input.remaining_bytes() >= 3; ++x)
            picture.SetPixel(x, y,
                             {input.ConsumeIntegral<std::uint8_t>(), input.ConsumeIntegral<std::uint8_t>(),
                              input.ConsumeIntegral<std::uint8_t>()});
    return picture;
}

// Any float, from every order of magnitude and the special values alike (a
// plain ConsumeFloatingPoint almost only gives values near the float limits).
float AnyFloat(FuzzedDataProvider& input) {
    switch (input.ConsumeIntegralInRange(0, 15)) {
        case 0: return 0.0f;
        case 1: return std::numeric_limits<float>::infinity();
        case 2: return -std::numeric_limits<float>::infinity();
        case 3: return std::numeric_limits<float>::quiet_NaN();
        case 4: return std::numeric_limits<float>::denorm_min();
        default: break;
    }
    const float mantissa = static_cast<float>(input.ConsumeIntegral<std::uint16_t>()) / 65536.0f + 0.5f;
    const int exponent = input.ConsumeIntegralInRange(-130, 130);
    return (input.ConsumeBool() ? -1.0f : 1.0f) * std::ldexp(mantissa, exponent);
}

// Any mapping and support, as BuildContributionList documents them: a list
// of in-range pixels, or invalid_argument / length_error, never anything else.
void CheckContributions(FuzzedDataProvider& input) {
    const int index = input.ConsumeIntegralInRange(-4, 200);
    const orvik::imaging::TAxisMapping mapping{AnyFloat(input), AnyFloat(input)};
    const int extent = input.ConsumeIntegralInRange(-1, 200);
    const float support = AnyFloat(input);
    const auto& filter = orvik::imaging::FilterTable[input.ConsumeIntegralInRange<std::size_t>(0, 6)];
    // Lists between a few thousand and the 2^24 cap are legal but slow to build.
    const double width = mapping.Scale < 1.0f ? static_cast<double>(support) / mapping.Scale : support;
    const double reach = std::fabs(width) * 2 + std::fabs(static_cast<double>(index) / mapping.Scale);
    if (reach > 4096 && reach < 1e8) return;
    try {
        const orvik::imaging::TContributionList list =
            orvik::imaging::BuildContributionList(index, mapping, extent, filter.Kernel, support);
        for (const orvik::imaging::TContribution& c : list) {
            FUZZ_CHECK(c.Pixel >= 0 && c.Pixel < extent,
                       "pixel " + std::to_string(c.Pixel) + " outside 0.." + std::to_string(extent - 1));
            FUZZ_CHECK(c.Weight != 0.0f, "zero weight listed");
        }
    } catch (const std::invalid_argument&) {
    } catch (const std::length_error&) {
    }
}

bool Near(std::uint8_t a, std::uint8_t b) { return std::abs(int{a} - int{b}) <= 1; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider input(data, size);
    if (size > 0 && data[0] == 'C') {
        input.ConsumeIntegral<std::uint8_t>();
        CheckContributions(input);
        return 0;
    }
    const int srcW = input.ConsumeIntegralInRange(1, kMaxSide);
    const int srcH = input.ConsumeIntegralInRange(1, kMaxSide);
    const int dstW = input.ConsumeIntegralInRange(0, kMaxSide);
    const int dstH = input.ConsumeIntegralInRange(0, kMaxSide);
    const std::size_t filterIndex =
        input.ConsumeIntegralInRange<std::size_t>(0, orvik::imaging::FilterTable.size() - 1);
    const bool single = input.ConsumeBool();
    const int panelW = input.ConsumeIntegralInRange(-2, kMaxSide + 4);
    const int panelH = input.ConsumeIntegralInRange(-2, kMaxSide + 4);
    const orvik::imaging::TFilter& filter = orvik::imaging::FilterTable[filterIndex];
    const TBitmap24 source = Picture(input, srcW, srcH, single);

    TBitmap24 target(dstW, dstH);
    orvik::imaging::Stretch(source, target, filter.Kernel, filter.Support);
    FUZZ_CHECK(target.Width() == dstW && target.Height() == dstH, "destination size changed");

    const std::string name(filter.Name);
    if (dstW == srcW && dstH == srcH && (name == "Box" || name == "Triangle"))
        FUZZ_CHECK(target == source, name + " same-size stretch changed pixels");

    // Partitions of unity: Box, Triangle, Hermite, Bell, B-Spline, Mitchell.
    if (single && dstW >= srcW && dstH >= srcH && name != "Lanczos3") {
        const TPixel colour = source.Pixel(0, 0);
        for (int y = 0; y < dstH; ++y)
            for (int x = 0; x < dstW; ++x) {
                const TPixel p = target.Pixel(x, y);
                FUZZ_CHECK(Near(p.B, colour.B) && Near(p.G, colour.G) && Near(p.R, colour.R),
                           name + " changed a single colour at " + std::to_string(x) + "," + std::to_string(y));
            }
    }

    // The same bitmap as source and destination.
    TBitmap24 inPlace = source;
    orvik::imaging::Stretch(inPlace, inPlace, filter.Kernel, filter.Support);
    FUZZ_CHECK(inPlace.Width() == srcW && inPlace.Height() == srcH, "in-place stretch changed the size");

    TBitmap24 side = source;
    const bool fitted = orvik::imaging::FitSideImage(side, panelW, panelH);
    const bool fits = panelW >= orvik::imaging::kSideImageMargin && panelH >= orvik::imaging::kSideImageMargin;
    FUZZ_CHECK(fitted == fits, "side image fit outcome");
    if (fits)
        FUZZ_CHECK(side.Width() == panelW - orvik::imaging::kSideImageMargin &&
                       side.Height() == panelH - orvik::imaging::kSideImageMargin,
                   "side image not fitted to the panel");
    else
        FUZZ_CHECK(side == source, "side image changed without a fit");
    return 0;
}
