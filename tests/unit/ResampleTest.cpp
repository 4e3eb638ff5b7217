// The side-image resampler: kernels, contribution lists, both passes, the fit.
#include "imaging/Resample.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <numbers>
#include <random>
#include <string>
#include <vector>

namespace orvik::imaging {
namespace {

constexpr float kPi = std::numbers::pi_v<float>;

// The distribution runs over int because the standard does not allow 8-bit types there. How it
// maps the generator's output is left to the library, so these pictures are compared with computed
// results, not with stored bytes.
TBitmap24 RandomBitmap(int width, int height, unsigned seed) {
    TBitmap24 bitmap(width, height);
    std::mt19937 random(seed);
    std::uniform_int_distribution<int> byte(0, 255);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            bitmap.SetPixel(x, y,
                            TPixel{static_cast<std::uint8_t>(byte(random)), static_cast<std::uint8_t>(byte(random)),
                                   static_cast<std::uint8_t>(byte(random))});
    return bitmap;
}

// A bitmap whose rows are the given B values; G = 255 - B, R = 255.
TBitmap24 GreyRows(const std::vector<std::vector<int>>& rows) {
    // The first row sets the width, so there must be at least one row and none may be shorter than
    // the first.
    TBitmap24 bitmap(static_cast<int>(rows[0].size()), static_cast<int>(rows.size()));
    for (int y = 0; y < bitmap.Height(); ++y)
        for (int x = 0; x < bitmap.Width(); ++x) {
            const int v = rows[static_cast<std::size_t>(y)][static_cast<std::size_t>(x)];
            // Values must lie in 0 to 255. Green runs against blue and red stays constant, so
            // mixed-up channels show in the result.
            bitmap.SetPixel(x, y, TPixel{static_cast<std::uint8_t>(v), static_cast<std::uint8_t>(255 - v), 255});
        }
    return bitmap;
}

// The two passes written out pixel by pixel, one channel at a time, with
// bounds-checked reads: what the fast passes must reproduce byte for byte.
TBitmap24 ReferenceStretch(const TBitmap24& src, int dstW, int dstH, TKernelFunction kernel, float support) {
    // Horizontal pass first: the intermediate picture has the new width and still the old height.
    // The order matters, since the sums are rounded to bytes between the passes; the other order
    // could round differently.
    TBitmap24 work(dstW, src.Height());
    const TAxisMapping xmap = AxisMapping(dstW, src.Width());
    for (int i = 0; i < dstW; ++i) {
        // The list depends on the column alone, so one list serves all the rows.
        const TContributionList list = BuildContributionList(i, xmap, src.Width(), kernel, support);
        for (int r = 0; r < src.Height(); ++r) {
            float sum[3] = {0, 0, 0};
            for (const TContribution& c : list) {
                const TPixel p = src.Pixel(c.Pixel, r);
                // The products are added one by one in list order. Float addition gives slightly
                // different sums in another order, which could tip a rounding and break the
                // byte-for-byte comparison.
                sum[0] = sum[0] + static_cast<float>(p.B) * c.Weight;
                sum[1] = sum[1] + static_cast<float>(p.G) * c.Weight;
                sum[2] = sum[2] + static_cast<float>(p.R) * c.Weight;
            }
            work.SetPixel(i, r, TPixel{SumToByte(sum[0]), SumToByte(sum[1]), SumToByte(sum[2])});
        }
    }
    // The vertical pass reads the intermediate picture, not the source. Its mapping can still use
    // the source's height, because the first pass kept it.
    TBitmap24 dst(dstW, dstH);
    const TAxisMapping ymap = AxisMapping(dstH, src.Height());
    for (int i = 0; i < dstH; ++i) {
        const TContributionList list = BuildContributionList(i, ymap, src.Height(), kernel, support);
        for (int c = 0; c < dstW; ++c) {
            float sum[3] = {0, 0, 0};
            for (const TContribution& k : list) {
                const TPixel p = work.Pixel(c, k.Pixel);
                sum[0] = sum[0] + static_cast<float>(p.B) * k.Weight;
                sum[1] = sum[1] + static_cast<float>(p.G) * k.Weight;
                sum[2] = sum[2] + static_cast<float>(p.R) * k.Weight;
            }
            dst.SetPixel(c, i, TPixel{SumToByte(sum[0]), SumToByte(sum[1]), SumToByte(sum[2])});
        }
    }
    return dst;
}

// Stretch takes the wanted size from the destination it is given, so the bitmap is created at that
// size first.
TBitmap24 Stretched(const TBitmap24& src, int dstW, int dstH, TKernelFunction kernel, float support) {
    TBitmap24 dst(dstW, dstH);
    Stretch(src, dst, kernel, support);
    return dst;
}

// The fast passes first (their reads are the ones under test), then the
// straightforward ones, byte for byte.
void ExpectMatchesReference(const TBitmap24& src, int dstW, int dstH, const TFilter& filter) {
    const TBitmap24 fast = Stretched(src, dstW, dstH, filter.Kernel, filter.Support);
    EXPECT_EQ(fast, ReferenceStretch(src, dstW, dstH, filter.Kernel, filter.Support))
        << filter.Name << " " << src.Width() << "x" << src.Height() << " -> " << dstW << "x" << dstH;
}

// Keeps the list's order and its repeats: mirroring at an edge can name a pixel twice, and the
// edge tests check just that.
std::vector<int> Pixels(const TContributionList& list) {
    std::vector<int> pixels;
    for (const TContribution& c : list) pixels.push_back(c.Pixel);
    return pixels;
}

// ---------------------------------------------------------------- kernels

TEST(ResampleFilterTable, NamesSupportsAndOrder) {
    struct Row {
        const char* name;
        TKernelFunction kernel;
        float support;
    };
    const Row expected[] = {
        {"Box", BoxKernel, 0.5f},           {"Triangle", TriangleKernel, 1.0f}, {"Hermite", HermiteKernel, 1.0f},
        {"Bell", BellKernel, 1.5f},         {"B-Spline", BSplineKernel, 2.0f},  {"Lanczos3", Lanczos3Kernel, 3.0f},
        {"Mitchell", MitchellKernel, 2.0f},
    };
    // Stops here on a different count, since the loop runs over the table and uses the same index
    // for the expected rows. The order matters as well: later tests pick filters by index, such as
    // 5 for Lanczos3.
    ASSERT_EQ(FilterTable.size(), std::size(expected));
    for (std::size_t i = 0; i < FilterTable.size(); ++i) {
        SCOPED_TRACE(expected[i].name);
        EXPECT_EQ(FilterTable[i].Name, expected[i].name);
        EXPECT_EQ(FilterTable[i].Kernel, expected[i].kernel);
        // Exact comparison of floats is right here, as 0.5, 1, 1.5, 2 and 3 are all represented
        // exactly.
        EXPECT_EQ(FilterTable[i].Support, expected[i].support);
    }
}

TEST(ResampleFilterTable, EveryKernelVanishesFromItsSupportOnAndIsSymmetric) {
    for (const TFilter& filter : FilterTable) {
        SCOPED_TRACE(std::string(filter.Name));
        // The support itself is tried first: a pixel exactly that far from the centre must add
        // nothing, as the weight lists further down assume.
        for (float x : {filter.Support, filter.Support + 0.01f, filter.Support + 1.0f, 100.0f}) {
            if (filter.Kernel != BoxKernel) {  // Box is 1 at +0.5, checked elsewhere
                EXPECT_EQ(filter.Kernel(x), 0.0f) << x;
            }
            // Box is included on this side, because it counts its right edge but not its left one
            // and so is already 0 at -0.5.
            EXPECT_EQ(filter.Kernel(-x), 0.0f) << -x;
        }
        for (float x : {0.1f, 0.3f, 0.7f, 1.2f, 1.7f, 2.5f})
            if (filter.Kernel != BoxKernel) {
                EXPECT_EQ(filter.Kernel(x), filter.Kernel(-x)) << x;
            }
    }
}

TEST(ResampleKernels, ValuesWorkedOutByHand) {
    struct Row {
        const char* what;
        TKernelFunction kernel;
        float x;
        // Held as a double, so that the value worked out by hand is not itself rounded to float.
        // The tolerance below is left for the kernel's own single-precision error.
        double expected;
    };
    const double pi = std::numbers::pi;
    const Row rows[] = {
        {"Box inside", BoxKernel, 0.0f, 1.0},
        {"Box right edge counts", BoxKernel, 0.5f, 1.0},
        {"Box left edge does not", BoxKernel, -0.5f, 0.0},
        {"Triangle", TriangleKernel, 0.25f, 0.75},
        {"Triangle at 0", TriangleKernel, 0.0f, 1.0},
        {"Hermite at 0", HermiteKernel, 0.0f, 1.0},
        {"Hermite half way: (2*0.5-3)*0.25+1", HermiteKernel, 0.5f, 0.5},
        {"Bell at 0", BellKernel, 0.0f, 0.75},
        {"Bell inner branch", BellKernel, 0.25f, 0.75 - 0.0625},
        {"Bell outer branch: 0.5*(1-1.5)^2", BellKernel, -1.0f, 0.125},
        {"B-Spline at 0", BSplineKernel, 0.0f, 2.0 / 3.0},
        {"B-Spline at 1: 1/6", BSplineKernel, 1.0f, 1.0 / 6.0},
        {"B-Spline outer: 0.5^3/6", BSplineKernel, 1.5f, 0.125 / 6.0},
        {"Lanczos3 at 0", Lanczos3Kernel, 0.0f, 1.0},
        {"Lanczos3 at 0.5: (2/pi)(3/pi)", Lanczos3Kernel, 0.5f, 6.0 / (pi * pi)},
        {"Lanczos3 negative lobe at 1.5", Lanczos3Kernel, -1.5f, -4.0 / (3.0 * pi * pi)},
        {"Mitchell at 0: 16/18", MitchellKernel, 0.0f, 16.0 / 18.0},
        {"Mitchell at 1: 1/18 from both branches", MitchellKernel, 1.0f, 1.0 / 18.0},
        {"Mitchell negative lobe at 1.5", MitchellKernel, 1.5f,
         (-7.0 / 3.0 * 3.375 + 12.0 * 2.25 - 30.0 + 32.0 / 3.0) / 6.0},
        {"NormalizedSinc at 0", NormalizedSinc, 0.0f, 1.0},
        {"NormalizedSinc at 0.5", NormalizedSinc, 0.5f, 2.0 / pi},
    };
    // An example: Lanczos3 at 1.5 is sinc(1.5) times sinc(0.5), that is -2/(3 pi) times 2/pi, or
    // -4/(3 pi^2). Mitchell at 1.5 comes to (-7.875 + 27 - 30 + 10.667)/6, about -0.035.
    for (const Row& row : rows) EXPECT_NEAR(row.kernel(row.x), row.expected, 2e-6) << row.what;
    // The zeros at whole distances are only near zero, since a float pi is not exact and its sine
    // does not vanish completely.
    EXPECT_NEAR(Lanczos3Kernel(1.0f), 0.0f, 1e-6f);
    EXPECT_NEAR(Lanczos3Kernel(2.0f), 0.0f, 1e-6f);
    EXPECT_LT(MitchellKernel(1.5f), 0.0f);
    (void)kPi;
}

// ---------------------------------------------------------------- contributions

TEST(ResampleContributions, AxisMappings) {
    // Destination pixel i is centred over source position i / Scale + Offset. For 5 from 9 that is
    // 2i, so pixel 4 sits on source pixel 8. For 1 from 9 it is 0 + 4, the middle of pixels 0 to
    // 8.
    struct Row {
        int dst, src;
        float scale, offset;
    };
    const Row rows[] = {
        {5, 9, 0.5f, 0.0f},                             // first and last centres meet: 4/8
        {9, 5, 2.0f, 0.0f},                             // 8/4
        {7, 7, 1.0f, 0.0f}, {4, 1, 4.0f, 0.0f},         // one-pixel source: Dst / Src
        {1, 1, 1.0f, 0.0f}, {1, 9, 1.0f / 9.0f, 4.0f},  // one-pixel destination: over the source's middle
    };
    for (const Row& row : rows) {
        const TAxisMapping m = AxisMapping(row.dst, row.src);
        // Compared exactly: the expected 1/9 is a single-precision division too, and the other
        // values have exact floats.
        EXPECT_EQ(m.Scale, row.scale) << row.dst << " from " << row.src;
        EXPECT_EQ(m.Offset, row.offset) << row.dst << " from " << row.src;
    }
}

TEST(ResampleContributions, NineToFiveTriangleWeights) {
    // Scale 4/8 = 0.5: centre 2i, kernel widened to 2, weight k((2i - j)/2)/2:
    // j = 2i +-1 -> k(0.5)/2 = 0.25, j = 2i -> k(0)/2 = 0.5, j = 2i +-2 -> k(1) = 0, dropped.
    // Edges: j = -1 mirrors to 1; j = 9 mirrors to 2*9 - 1 - 9 = 8.
    const std::vector<std::vector<TContribution>> expected = {
        {{1, 0.25f}, {0, 0.5f}, {1, 0.25f}}, {{1, 0.25f}, {2, 0.5f}, {3, 0.25f}}, {{3, 0.25f}, {4, 0.5f}, {5, 0.25f}},
        {{5, 0.25f}, {6, 0.5f}, {7, 0.25f}}, {{7, 0.25f}, {8, 0.5f}, {8, 0.25f}},
    };
    const TAxisMapping mapping = AxisMapping(5, 9);
    for (int i = 0; i < 5; ++i) {
        const TContributionList list = BuildContributionList(i, mapping, 9, TriangleKernel, 1.0f);
        const std::vector<TContribution>& want = expected[static_cast<std::size_t>(i)];
        // Stops on a different length, because the loop below reads the expected entries by the
        // same index.
        ASSERT_EQ(list.size(), want.size()) << "column " << i;
        for (std::size_t k = 0; k < list.size(); ++k) {
            EXPECT_EQ(list[k].Pixel, want[k].Pixel) << "column " << i << " entry " << k;
            // Equality can be exact because 0.25 and 0.5 are powers of two and the distances lead
            // to them without rounding.
            EXPECT_EQ(list[k].Weight, want[k].Weight) << "column " << i << " entry " << k;
        }
    }
}

// The two edges mirror differently: on the left j becomes -j, so pixel 0 is not repeated, while on
// the right j becomes 2N - 1 - j, so the last pixel is. The expected lists therefore differ at the
// two ends, in order as well as in content.
TEST(ResampleContributions, SourcePixelsAtTheEdges) {
    struct Row {
        const char* what;
        int dst, src, index;
        TKernelFunction kernel;
        float support;
        std::vector<int> pixels;
    };
    const Row rows[] = {
        // Enlarging 4 -> 10 (scale 3), first column: centre 0, j = -3..3, k(+-3) = 0;
        // j = -2 reads column 2, j = -1 column 1.
        {"Lanczos3 first column", 10, 4, 0, Lanczos3Kernel, 3.0f, {2, 1, 0, 1, 2}},
        // centre 1/3: j = -2..3 (j = -3 and 4 lie 3 or more away).
        {"Lanczos3 second column", 10, 4, 1, Lanczos3Kernel, 3.0f, {2, 1, 0, 1, 2, 3}},
        // last column, centre 3: j = 4 and 5 mirror to 3 and 2.
        {"Lanczos3 last column", 10, 4, 9, Lanczos3Kernel, 3.0f, {1, 2, 3, 3, 2}},
        // One pixel wide, Box: whatever the column, one contribution of column 0.
        {"Box from one pixel, column 0", 6, 1, 0, BoxKernel, 0.5f, {0}},
        {"Box from one pixel, column 3", 6, 1, 3, BoxKernel, 0.5f, {0}},
        {"Box from one pixel, column 5", 6, 1, 5, BoxKernel, 0.5f, {0}},
        // Two pixels, Lanczos3, scale 4, centre 0.5: j = -2..3 mirror to 2, 1, 0, 1, 1, 0;
        // the 2 is still outside and is clamped to 1.
        {"Lanczos3 from two pixels", 5, 2, 2, Lanczos3Kernel, 3.0f, {1, 1, 0, 1, 1, 0}},
        // One pixel, Lanczos3: everything comes back to pixel 0.
        {"Lanczos3 from one pixel", 7, 1, 3, Lanczos3Kernel, 3.0f, {0, 0, 0, 0, 0, 0}},
    };
    // In the last row the centre is 3/7, about 0.43, so j = -2 to 3 lie within 3 of it. That makes
    // six entries, and they stay separate although all of them name pixel 0.
    for (const Row& row : rows) {
        const TContributionList list =
            BuildContributionList(row.index, AxisMapping(row.dst, row.src), row.src, row.kernel, row.support);
        EXPECT_EQ(Pixels(list), row.pixels) << row.what;
    }
    // Column 4 of 6 is centred at 4/6, about 0.67, so only j = 1 is within 0.5, and it mirrors to
    // pixel 0. In column 3 the centre is 0.5: j = 0 is at +0.5 and counts, j = 1 is at -0.5 and
    // does not. So a centre half way between two pixels still gets one contribution.
    const TContributionList box = BuildContributionList(4, AxisMapping(6, 1), 1, BoxKernel, 0.5f);
    ASSERT_EQ(box.size(), 1u);
    EXPECT_EQ(box[0].Weight, 1.0f);
}

TEST(ResampleContributions, StayInsideTheSourceAndWithinTheListCapacity) {
    const int sizes[] = {1, 2, 3, 5, 9, 17, 64, 101};
    for (const TFilter& filter : FilterTable)
        for (int src : sizes)
            for (int dst : sizes) {
                const TAxisMapping mapping = AxisMapping(dst, src);
                // When shrinking, the kernel is widened by the inverse of the scale so that it
                // spans the source pixels being merged. When enlarging it keeps its own support.
                const float width = mapping.Scale < 1.0f ? filter.Support / mapping.Scale : filter.Support;
                // The bound is the number of whole positions that fit in the window. For Triangle,
                // 9 to 5, the width is 2 and the bound 5; three entries remain once the two zero
                // weights at the ends are dropped.
                const auto capacity = static_cast<std::size_t>(2.0f * width + 1.0f);
                for (int i = 0; i < dst; ++i) {
                    const TContributionList list =
                        BuildContributionList(i, mapping, src, filter.Kernel, filter.Support);
                    // An empty list would give a sum of 0 and so a black pixel, whatever the
                    // source holds.
                    EXPECT_FALSE(list.empty());
                    EXPECT_LE(list.size(), capacity) << filter.Name << " " << src << " -> " << dst << " at " << i;
                    for (const TContribution& c : list) {
                        // An ASSERT for the range, as an index outside the source would mean
                        // reading outside the bitmap in the passes.
                        ASSERT_GE(c.Pixel, 0) << filter.Name << " " << src << " -> " << dst;
                        ASSERT_LT(c.Pixel, src) << filter.Name << " " << src << " -> " << dst;
                        EXPECT_NE(c.Weight, 0.0f);
                    }
                }
            }
}

// Two kinds of refusal: a missing kernel or a support that is NaN, infinite or negative is an
// invalid argument, while a finite support of 1e30 is a proper number whose list would be too
// long, hence a length error.
TEST(ResampleContributions, RejectsUnusableFilters) {
    const TAxisMapping mapping = AxisMapping(4, 8);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    EXPECT_THROW(BuildContributionList(0, mapping, 8, nullptr, 1.0f), std::invalid_argument);
    for (float support : {nan, inf, -1.0f})
        EXPECT_THROW(BuildContributionList(0, mapping, 8, TriangleKernel, support), std::invalid_argument) << support;
    EXPECT_THROW(BuildContributionList(0, mapping, 8, TriangleKernel, 1.0e30f), std::length_error);
}

// ---------------------------------------------------------------- byte conversion

TEST(ResampleSumToByte, ClampsAndRoundsHalvesToEven) {
    // Halves go to the even neighbour: 0.5 gives 0, 1.5 and 2.5 both give 2, and 254.5 gives 254
    // where rounding up would give 255. Infinities, NaN and 1e30 need their own handling before
    // the conversion, because casting a float that does not fit an integer type is undefined.
    struct Row {
        float sum;
        int expected;
    };
    const Row rows[] = {
        {0.0f, 0},
        {0.49f, 0},
        {0.5f, 0},
        {1.5f, 2},
        {2.5f, 2},
        {3.5f, 4},
        {127.49f, 127},
        {127.51f, 128},
        {254.5f, 254},
        {253.5f, 254},
        {255.0f, 255},
        {255.2f, 255},
        {300.0f, 255},
        {1e30f, 255},
        {-0.0f, 0},
        {-0.4f, 0},
        {-200.0f, 0},
        {std::numeric_limits<float>::infinity(), 255},
        {-std::numeric_limits<float>::infinity(), 0},
        {std::numeric_limits<float>::quiet_NaN(), 0},
    };
    for (const Row& row : rows) EXPECT_EQ(SumToByte(row.sum), row.expected) << row.sum;
}

// ---------------------------------------------------------------- Stretch

TEST(ResampleStretch, EqualSizesGiveTheSourceBack) {
    // Interpolating kernels are 1 at distance 0 and (up to rounding) 0 at the
    // other whole distances.
    const TFilter* interpolating[] = {&FilterTable[0], &FilterTable[1], &FilterTable[2], &FilterTable[5]};
    // Bell, B-Spline and Mitchell are not among the filters: at distance 0 they are 0.75, 2/3 and
    // 16/18, so they blur even at equal size. The sizes include single rows and columns, where the
    // mapping takes its one-pixel case.
    const struct { int w, h; } sizes[] = {{37, 23}, {1, 1}, {5, 1}, {1, 6}, {2, 2}, {4, 9}};
    for (const TFilter* filter : interpolating)
        for (const auto& size : sizes) {
            const TBitmap24 src = RandomBitmap(size.w, size.h, static_cast<unsigned>(7 * size.w + size.h));
            EXPECT_EQ(Stretched(src, size.w, size.h, filter->Kernel, filter->Support), src)
                << filter->Name << " " << size.w << "x" << size.h;
        }
}

TEST(ResampleStretch, SameBitmapAsSourceAndDestination) {
    const TBitmap24 original = RandomBitmap(13, 11, 5);
    TBitmap24 picture = original;
    // One object is read and written by the same call. Equal size with Lanczos3 is used because
    // the right result is then known: the picture itself.
    Stretch(picture, picture, Lanczos3Kernel, 3.0f);
    EXPECT_EQ(picture, original);
}

TEST(ResampleStretch, NineToFiveTriangleByHand) {
    // Weights 0.25, 0.5, 0.25 around source column 2i (see the contribution test):
    //   d0 = .25*20 + .5*10 + .25*20   = 15
    //   d1 = .25*20 + .5*40 + .25*80   = 45
    //   d2 = .25*80 + .5*160 + .25*200 = 150
    //   d3 = .25*200 + .5*100 + .25*50 = 112.5 -> 112 (half to even)
    //   d4 = .25*50 + .5*0 + .25*0     = 12.5  -> 12
    // Green is 255 - blue, so its sums are 255 - d: 240, 210, 105, 142.5 -> 142, 242.5 -> 242.
    // Two rows to two rows is Triangle at equal size: the rows come through unchanged.
    const std::vector<int> row = {10, 20, 40, 80, 160, 200, 100, 50, 0};
    // Two equal rows, so the vertical pass runs at scale 1 and what is checked is the horizontal
    // pass alone.
    const TBitmap24 src = GreyRows({row, row});
    const TBitmap24 dst = Stretched(src, 5, 2, TriangleKernel, 1.0f);
    const int blue[] = {15, 45, 150, 112, 12};
    const int green[] = {240, 210, 105, 142, 242};
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 5; ++x) {
            const TPixel p = dst.Pixel(x, y);
            EXPECT_EQ(p.B, blue[x]) << x << "," << y;
            EXPECT_EQ(p.G, green[x]) << x << "," << y;
            EXPECT_EQ(p.R, 255) << x << "," << y;
        }
    // The same along columns: transpose the picture.
    TBitmap24 column(2, 9);
    // Swapping x and y puts the same nine values down each column. The vertical pass must then
    // give the numbers just checked for the horizontal one, including the two halves rounded to
    // even.
    for (int y = 0; y < 9; ++y)
        for (int x = 0; x < 2; ++x) column.SetPixel(x, y, src.Pixel(y, x));
    const TBitmap24 down = Stretched(column, 2, 5, TriangleKernel, 1.0f);
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 2; ++x) EXPECT_EQ(down.Pixel(x, y), dst.Pixel(y, x)) << x << "," << y;
}

TEST(ResampleStretch, SumsOutsideTheByteRangeAreClamped) {
    // A hard edge enlarged with a kernel with negative lobes overshoots on both
    // sides of the edge; the test first proves that it does, from the weights.
    const TFilter* ringing[] = {&FilterTable[5], &FilterTable[6]};
    const std::vector<int> edge = {0, 0, 0, 0, 255, 255, 255, 255};
    // A single row to a single row: the vertical pass can only read this row, so the clamping seen
    // in the result comes from the horizontal sums.
    const TBitmap24 src = GreyRows({edge});
    for (const TFilter* filter : ringing) {
        SCOPED_TRACE(std::string(filter->Name));
        const int dstW = 29;
        const TBitmap24 dst = Stretched(src, dstW, 1, filter->Kernel, filter->Support);
        const TAxisMapping mapping = AxisMapping(dstW, 8);
        // These flags guard the test itself: without a column above 255 and one below 0 the
        // clamping would not have been tried, and the checks in the loop would pass for nothing.
        bool above = false;
        bool below = false;
        for (int i = 0; i < dstW; ++i) {
            float sum = 0.0f;
            for (const TContribution& c : BuildContributionList(i, mapping, 8, filter->Kernel, filter->Support))
                sum = sum + static_cast<float>(edge[static_cast<std::size_t>(c.Pixel)]) * c.Weight;
            const int b = dst.Pixel(i, 0).B;
            if (sum > 255.0f) {
                above = true;
                EXPECT_EQ(b, 255) << "column " << i << " sum " << sum;
            } else if (sum < 0.0f) {
                below = true;
                EXPECT_EQ(b, 0) << "column " << i << " sum " << sum;
            } else {
                // Between the limits, the byte may differ from the unrounded sum by the rounding
                // alone, so by at most a half.
                EXPECT_NEAR(b, sum, 0.5f) << "column " << i;
            }
        }
        EXPECT_TRUE(above);
        EXPECT_TRUE(below);
    }
}

TEST(ResampleStretch, OnePixelSource) {
    const TPixel colour{12, 130, 250};
    TBitmap24 src(1, 1);
    src.Fill(colour);
    // Box and Triangle weights add up to exactly 1: every pixel is the colour.
    for (const TFilter* filter : {&FilterTable[0], &FilterTable[1]}) {
        const TBitmap24 dst = Stretched(src, 5, 3, filter->Kernel, filter->Support);
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < 5; ++x) EXPECT_EQ(dst.Pixel(x, y), colour) << filter->Name << " " << x << "," << y;
    }
    // Every kernel: every read lands on the one pixel (run under AddressSanitizer).
    for (const TFilter& filter : FilterTable)
        for (const auto& size : {std::pair{7, 5}, std::pair{1, 1}, std::pair{1, 4}, std::pair{3, 1}})
            ExpectMatchesReference(src, size.first, size.second, filter);
}

TEST(ResampleStretch, SourcesShorterThanTheKernelsReachReadOnlyTheirOwnPixels) {
    // One row, two pixels, Lanczos3 enlarged: a single mirroring leaves
    // indices -1, 2 and 3 and rows -2..2; a row of one bitmap is its whole
    // buffer, so any such read would be caught by AddressSanitizer.
    const struct {
        int srcW, srcH, dstW, dstH;
    } cases[] = {{2, 1, 9, 5}, {2, 2, 9, 9}, {1, 2, 6, 7}, {3, 1, 10, 1}, {2, 1, 1, 1}};
    for (const auto& c : cases)
        for (const TFilter& filter : FilterTable) {
            ExpectMatchesReference(RandomBitmap(c.srcW, c.srcH, static_cast<unsigned>(3 * c.srcW + c.srcH)), c.dstW,
                                   c.dstH, filter);
        }
    // Two pixels 10 and 250, Box 2 -> 4: centres 0, 1/3, 2/3, 1 -> 10, 10, 250, 250.
    const TBitmap24 pair = GreyRows({{10, 250}});
    // Box does not blend here. The centre 1/3 lies 0.33 from pixel 0 and 0.67 from pixel 1, so
    // only pixel 0 is within reach; for 2/3 it is the other way round.
    const TBitmap24 wide = Stretched(pair, 4, 1, BoxKernel, 0.5f);
    const int blue[] = {10, 10, 250, 250};
    for (int x = 0; x < 4; ++x) EXPECT_EQ(wide.Pixel(x, 0).B, blue[x]) << x;
}

TEST(ResampleStretch, SingleRowsAndColumns) {
    // Box to one pixel averages the whole row or column: weights 1/N each.
    {
        const TBitmap24 row = GreyRows({{0, 30, 60, 90}});
        const TBitmap24 one = Stretched(row, 1, 1, BoxKernel, 0.5f);
        // The scale is 1/4, which widens Box to 2 on either side of the centre 1.5 and so takes in
        // all four pixels. Blue is (0 + 30 + 60 + 90)/4 = 45, and green 255 - 45 = 210.
        EXPECT_EQ(one.Pixel(0, 0), (TPixel{45, 210, 255}));
    }
    {
        const TBitmap24 column = GreyRows({{10}, {20}, {30}, {40}, {50}});
        const TBitmap24 one = Stretched(column, 1, 1, BoxKernel, 0.5f);
        // The same through the vertical pass: (10 + 20 + 30 + 40 + 50)/5 = 30, and green 225.
        EXPECT_EQ(one.Pixel(0, 0), (TPixel{30, 225, 255}));
    }
    // One row enlarged to one row: the vertical pass must find no second row.
    {
        const TBitmap24 row = GreyRows({{0, 100, 200}});
        const TBitmap24 wide = Stretched(row, 5, 1, TriangleKernel, 1.0f);
        // Scale 2: centres 0, 0.5, 1, 1.5, 2 -> 0, 50, 100, 150, 200.
        const int blue[] = {0, 50, 100, 150, 200};
        // At centre 0.5 two pixels are each half a pixel away and weigh 0.5, so 0 and 100 give 50.
        for (int x = 0; x < 5; ++x) EXPECT_EQ(wide.Pixel(x, 0).B, blue[x]) << x;
    }
    // The pairs bring one or both axes down to one pixel, change one axis while the other stays at
    // one, and enlarge a lone row or column, so both one-pixel mappings are met in either pass.
    const struct {
        int srcW, srcH, dstW, dstH;
    } cases[] = {{7, 1, 3, 1}, {1, 7, 1, 3}, {5, 1, 9, 4},  {1, 5, 4, 9},  {6, 4, 1, 1},   {6, 4, 6, 1},  {6, 4, 1, 4},
                 {9, 1, 1, 1}, {1, 9, 1, 1}, {30, 1, 7, 1}, {1, 30, 1, 7}, {12, 12, 1, 5}, {12, 12, 5, 1}};
    for (const auto& c : cases)
        for (const TFilter& filter : FilterTable) {
            ExpectMatchesReference(RandomBitmap(c.srcW, c.srcH, static_cast<unsigned>(11 * c.srcW + c.srcH)), c.dstW,
                                   c.dstH, filter);
        }
}

TEST(ResampleStretch, UpAndDownscalingMatchTheStraightforwardPasses) {
    // Heights around the fast pass's block of rows, widths around row padding.
    const struct {
        // 64 x 3 to 3 x 64 and its reverse shrink one axis while enlarging the other, so one
        // picture uses a widened and a normal kernel. 8 x 8 to itself runs both passes at scale 1.
        int srcW, srcH, dstW, dstH;
    } cases[] = {{40, 30, 10, 7}, {10, 7, 40, 30}, {92, 362, 106, 396}, {92, 362, 40, 120}, {17, 9, 33, 16},
                 {33, 16, 17, 9}, {5, 8, 13, 17},  {64, 3, 3, 64},      {3, 64, 64, 3},     {8, 8, 8, 8}};
    for (const auto& c : cases)
        for (const TFilter& filter : FilterTable) {
            ExpectMatchesReference(RandomBitmap(c.srcW, c.srcH, static_cast<unsigned>(13 * c.srcW + c.srcH)), c.dstW,
                                   c.dstH, filter);
        }
}

TEST(ResampleStretch, SmoothGradientsStaySmooth) {
    // A linear ramp resampled with Triangle stays a ramp, up and down in size:
    // checks the pixel placement, independently of the straightforward passes.
    TBitmap24 ramp(11, 3);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 11; ++x) ramp.SetPixel(x, y, TPixel{static_cast<std::uint8_t>(20 * x), 0, 0});
    // One size enlarges and one shrinks. For 21, pixel 1 is centred at 0.5 and gives 10. For 6 it
    // is centred at 2 and gives 0.25 * 20 + 0.5 * 40 + 0.25 * 60 = 40. The end pixels are left out
    // because mirroring bends the ramp there: at 6 wide, pixel 0 becomes 10 instead of 0.
    for (int dstW : {21, 6}) {
        const TBitmap24 dst = Stretched(ramp, dstW, 3, TriangleKernel, 1.0f);
        // Interior pixels sit at source position i*10/(dstW-1) -> value 200 i/(dstW-1).
        for (int i = 1; i + 1 < dstW; ++i)
            for (int y = 0; y < 3; ++y)
                EXPECT_NEAR(dst.Pixel(i, y).B, 200.0 * i / (dstW - 1), 0.51) << dstW << " at " << i;
    }
}

TEST(ResampleStretch, SourceBitmapTooSmall) {
    const struct { int w, h; } sizes[] = {{0, 0}, {0, 5}, {5, 0}};
    for (const auto& size : sizes) {
        const TBitmap24 src(size.w, size.h);
        TBitmap24 dst = RandomBitmap(4, 3, 1);
        const TBitmap24 before = dst;
        // Written as try and catch because the message is checked as well as the type. An
        // exception of another type is not caught here and fails the test.
        try {
            Stretch(src, dst, Lanczos3Kernel, 3.0f);
            ADD_FAILURE() << "no error for " << size.w << "x" << size.h;
        } catch (const TStretchError& error) {
            EXPECT_STREQ(error.what(), "Source bitmap too small");
        }
        // The error must come before the first write: the destination keeps its size and its
        // pixels.
        EXPECT_EQ(dst, before) << size.w << "x" << size.h;
    }
}

// The three calls share one destination that is compared once at the end, so a refusal that had
// already written something would show. The kernel and support therefore have to be checked, and
// the lists found possible, before the destination is touched.
TEST(ResampleStretch, UnusableFilterChangesNothing) {
    const TBitmap24 src = RandomBitmap(4, 4, 2);
    TBitmap24 dst = RandomBitmap(6, 6, 3);
    const TBitmap24 before = dst;
    EXPECT_THROW(Stretch(src, dst, nullptr, 1.0f), std::invalid_argument);
    EXPECT_THROW(Stretch(src, dst, BoxKernel, std::numeric_limits<float>::quiet_NaN()), std::invalid_argument);
    EXPECT_THROW(Stretch(src, dst, BoxKernel, 1.0e30f), std::length_error);
    EXPECT_EQ(dst, before);
}

// Unlike an empty source, an empty destination is no error: there is nothing to fill, and the call
// returns with the size as it was.
TEST(ResampleStretch, EmptyDestinationStaysEmpty) {
    const TBitmap24 src = RandomBitmap(4, 4, 2);
    for (const auto& size : {std::pair{0, 0}, std::pair{0, 3}, std::pair{3, 0}}) {
        TBitmap24 dst(size.first, size.second);
        EXPECT_NO_THROW(Stretch(src, dst, Lanczos3Kernel, 3.0f));
        EXPECT_EQ(dst.Width(), size.first);
        EXPECT_EQ(dst.Height(), size.second);
    }
}

// ---------------------------------------------------------------- FitSideImage

TEST(ResampleFitSideImage, PanelLessFourWithLanczos3) {
    const TBitmap24 original = RandomBitmap(92, 362, 9);
    TBitmap24 picture = original;
    // The picture is fitted to the panel less 4 pixels in each direction: 110 - 4 = 106 and 400 -
    // 4 = 396. The original is kept aside because the call replaces the picture it is given.
    ASSERT_TRUE(FitSideImage(picture, 110, 400));
    ASSERT_EQ(picture.Width(), 106);
    ASSERT_EQ(picture.Height(), 396);
    EXPECT_EQ(picture, ReferenceStretch(original, 106, 396, Lanczos3Kernel, 3.0f));
}

TEST(ResampleFitSideImage, PanelFourLargerThanThePictureKeepsIt) {
    const TBitmap24 original = RandomBitmap(92, 362, 10);
    TBitmap24 picture = original;
    // 96 - 4 = 92 and 366 - 4 = 362 are the picture's own size, and Lanczos3 at equal size gives
    // the source back.
    ASSERT_TRUE(FitSideImage(picture, 96, 366));
    EXPECT_EQ(picture, original);
}

TEST(ResampleFitSideImage, FailuresLeaveThePictureAsItThenIs) {
    // Panels smaller than the border: nothing to fit into, nothing changes.
    const TBitmap24 original = RandomBitmap(9, 7, 11);
    // A panel of 3 would leave 3 - 4 = -1. One bad side is enough to refuse, even when the other
    // is 100. Taking 4 from the smallest int would overflow, which is undefined, so that panel
    // shows whether the size is judged without a plain int subtraction.
    for (const auto& panel :
         {std::pair{3, 100}, std::pair{100, 3}, std::pair{-5, -5}, std::pair{std::numeric_limits<int>::min(), 10}}) {
        TBitmap24 picture = original;
        EXPECT_FALSE(FitSideImage(picture, panel.first, panel.second));
        EXPECT_EQ(picture, original);
    }
    // An empty picture: resized to the panel, then Stretch fails; the window
    // goes on with the black picture of the new size.
    TBitmap24 empty;
    // Here false does not mean unchanged: the picture has already become 20 - 4 = 16 by 30 - 4 =
    // 26 when the stretch fails. Callers must not count on the old size after a failure.
    EXPECT_FALSE(FitSideImage(empty, 20, 30));
    EXPECT_EQ(empty, TBitmap24(16, 26));
}

// ---------------------------------------------------------------- TBitmap24

TEST(ResampleBitmap, RowsArePaddedLikeADib) {
    // A row takes 3 bytes a pixel, rounded up to a multiple of 4: 5 pixels need 15 bytes and get
    // 16, while 4 and 92 pixels come out even.
    const struct {
        int width;
        std::ptrdiff_t stride;
    } rows[] = {{0, 0}, {1, 4}, {2, 8}, {3, 12}, {4, 12}, {5, 16}, {92, 276}};
    for (const auto& row : rows) {
        const TBitmap24 bitmap(row.width, 3);
        EXPECT_EQ(bitmap.RowStride(), row.stride) << row.width;
        if (row.width > 0) {
            // The difference is positive, so in memory the rows run from the top down, unlike in
            // the file, where the bottom row comes first. A width of 0 is skipped, since it has no
            // row data to point to.
            EXPECT_EQ(bitmap.ScanLine(2) - bitmap.ScanLine(0), 2 * row.stride);
        }
    }
}

TEST(ResampleBitmap, SetSizeKeepsTheSharedPart) {
    const TBitmap24 original = RandomBitmap(5, 4, 12);
    TBitmap24 bitmap = original;
    // Wider and lower at once. The row length goes from 16 to 24 bytes, so the pixels have to be
    // moved row by row; keeping the start of the old buffer as it is would shift the second row.
    bitmap.SetSize(7, 2);
    ASSERT_EQ(bitmap.Width(), 7);
    ASSERT_EQ(bitmap.Height(), 2);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 7; ++x)
            EXPECT_EQ(bitmap.Pixel(x, y), x < 5 ? original.Pixel(x, y) : TPixel{}) << x << "," << y;
    bitmap.SetSize(0, 0);
    EXPECT_TRUE(bitmap.Empty());
}

TEST(ResampleBitmap, BadSizesAndPixelsAreRefused) {
    EXPECT_THROW(TBitmap24(-1, 4), std::invalid_argument);
    EXPECT_THROW(TBitmap24(4, -1), std::invalid_argument);
    // Each side is a valid int, but the product with 3 bytes a pixel is about 1.4e19 bytes. That
    // is reported as a length error, apart from the invalid argument for negative sides.
    EXPECT_THROW(TBitmap24(std::numeric_limits<int>::max(), std::numeric_limits<int>::max()), std::length_error);
    TBitmap24 bitmap(3, 2);
    EXPECT_THROW(bitmap.SetSize(-2, 2), std::invalid_argument);
    // The refused resize must leave the bitmap as it was, so the sizes are checked before anything
    // changes.
    EXPECT_EQ(bitmap.Width(), 3);
    // Column 3 is the first one past a width of 3, and row 2 below is the first past a height of
    // 2, so the checks are tried right at the limit. The cast to void discards a result that is
    // not wanted.
    EXPECT_THROW((void)bitmap.Pixel(3, 0), std::out_of_range);
    EXPECT_THROW((void)bitmap.Pixel(0, -1), std::out_of_range);
    EXPECT_THROW(bitmap.SetPixel(0, 2, TPixel{}), std::out_of_range);
}

}  // namespace
}  // namespace orvik::imaging
