#include "imaging/Resample.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <limits>
#include <memory>

namespace orvik::imaging {

namespace {

constexpr float kPi = 3.14159265358979323846f;

// Longest contribution list, and most contributions of one axis, we agree to
// build: far beyond any real image (shrinking 4000 pixels to 1 with Lanczos3
// takes 24001), short of exhausting memory.
constexpr std::int64_t kMaxListLength = std::int64_t{1} << 24;
constexpr std::int64_t kMaxAxisContributions = std::int64_t{1} << 24;

// Contribution lists of one axis, flattened: list i is entries Start[i] to
// Start[i + 1] - 1 of Pixel and Weight.
struct TAxisContributions {
    std::vector<std::uint32_t> Start;
    std::vector<std::int32_t> Pixel;
    std::vector<float> Weight;
};

void CheckFilter(TKernelFunction kernel, float support) {
    if (kernel == nullptr) throw std::invalid_argument("No filter kernel");
    if (!std::isfinite(support) || support < 0.0f) throw std::invalid_argument("Invalid filter support");
}

// The reach of the kernel in source pixels for a scale.
float FilterWidth(float scale, float support) { return scale < 1.0f ? support / scale : support; }

// Source index for a position: mirrored once at the edges, then clamped for
// sources shorter than the kernel's reach.
std::int32_t SourceIndex(std::int64_t j, std::int64_t extent) {
    std::int64_t n;
    if (j < 0)
        n = -j;
    else if (j >= extent)
        n = extent - j + extent - 1;
    else
        n = j;
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(n, 0, extent - 1));
}

// Appends the contributions of destination index i; see BuildContributionList.
template <typename Sink>
void ForEachContribution(int index, TAxisMapping mapping, int extent, TKernelFunction kernel, float support,
                         Sink&& sink) {
    const float scale = mapping.Scale;
    const float center = static_cast<float>(index) / scale + mapping.Offset;
    const float width = FilterWidth(scale, support);
    const float first = std::floor(center - width);
    const float last = std::ceil(center + width);
    constexpr float kLimit = 4.0e18f;
    if (!(std::fabs(first) < kLimit && std::fabs(last) < kLimit)) throw std::length_error("Filter reach too large");
    const auto lo = static_cast<std::int64_t>(first);
    const auto hi = static_cast<std::int64_t>(last);
    if (hi - lo + 1 > kMaxListLength) throw std::length_error("Filter reach too large");
    if (scale < 1.0f) {
        const float fscale = 1.0f / scale;
        for (std::int64_t j = lo; j <= hi; ++j) {
            const float distance = (center - static_cast<float>(j)) / fscale;
            const float weight = kernel(distance) / fscale;
            if (weight != 0.0f) sink(SourceIndex(j, extent), weight);
        }
    } else {
        for (std::int64_t j = lo; j <= hi; ++j) {
            const float weight = kernel(center - static_cast<float>(j));
            if (weight != 0.0f) sink(SourceIndex(j, extent), weight);
        }
    }
}

// All lists of one axis, computed once before the pixel loops.
TAxisContributions BuildAxis(int dstSize, int srcSize, TKernelFunction kernel, float support) {
    const TAxisMapping mapping = AxisMapping(dstSize, srcSize);
    const double perList = std::floor(2.0 * FilterWidth(mapping.Scale, support)) + 3.0;
    if (perList * dstSize > static_cast<double>(kMaxAxisContributions))
        throw std::length_error("Filter reach too large");
    TAxisContributions axis;
    const auto expected = static_cast<std::size_t>(perList) * static_cast<std::size_t>(dstSize);
    axis.Pixel.reserve(expected);
    axis.Weight.reserve(expected);
    axis.Start.reserve(static_cast<std::size_t>(dstSize) + 1);
    for (int i = 0; i < dstSize; ++i) {
        axis.Start.push_back(static_cast<std::uint32_t>(axis.Pixel.size()));
        ForEachContribution(i, mapping, srcSize, kernel, support, [&](std::int32_t pixel, float weight) {
            axis.Pixel.push_back(pixel);
            axis.Weight.push_back(weight);
        });
    }
    axis.Start.push_back(static_cast<std::uint32_t>(axis.Pixel.size()));
    return axis;
}

// Four channel sums advanced together, each adding its terms one by one in
// list order. With GCC the vector type becomes SIMD registers at any
// optimisation level; elsewhere it is a plain array with the same arithmetic
// (ORVIK_RESAMPLE_NO_VECTORS asks for that too, to test it).
#if defined(__GNUC__) && !defined(__clang__) && defined(__BYTE_ORDER__) && \
    __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__ && !defined(ORVIK_RESAMPLE_NO_VECTORS)
typedef float TFloat4 __attribute__((vector_size(16)));
typedef std::uint8_t TBytes16 __attribute__((vector_size(16)));
typedef std::uint16_t TWords8 __attribute__((vector_size(16)));
typedef std::int32_t TInt4 __attribute__((vector_size(16)));

inline void Load(TFloat4& to, const float* from) { std::memcpy(&to, from, sizeof to); }

// Sixteen bytes as four vectors of floats: interleaving with zeros widens
// them to 16 and then 32 bits (little-endian), which convert directly.
inline void Load16(TFloat4& a, TFloat4& b, TFloat4& c, TFloat4& d, const std::uint8_t* from) {
    TBytes16 bytes;
    std::memcpy(&bytes, from, sizeof bytes);
    const TBytes16 zeroBytes{};
    const TWords8 zeroWords{};
    const auto low = reinterpret_cast<TWords8>(
        __builtin_shuffle(bytes, zeroBytes, TBytes16{0, 16, 1, 17, 2, 18, 3, 19, 4, 20, 5, 21, 6, 22, 7, 23}));
    const auto high = reinterpret_cast<TWords8>(
        __builtin_shuffle(bytes, zeroBytes, TBytes16{8, 24, 9, 25, 10, 26, 11, 27, 12, 28, 13, 29, 14, 30, 15, 31}));
    const TWords8 first{0, 8, 1, 9, 2, 10, 3, 11};
    const TWords8 second{4, 12, 5, 13, 6, 14, 7, 15};
    a = __builtin_convertvector(reinterpret_cast<TInt4>(__builtin_shuffle(low, zeroWords, first)), TFloat4);
    b = __builtin_convertvector(reinterpret_cast<TInt4>(__builtin_shuffle(low, zeroWords, second)), TFloat4);
    c = __builtin_convertvector(reinterpret_cast<TInt4>(__builtin_shuffle(high, zeroWords, first)), TFloat4);
    d = __builtin_convertvector(reinterpret_cast<TInt4>(__builtin_shuffle(high, zeroWords, second)), TFloat4);
}

inline void AddWeighted(TFloat4& sums, const TFloat4& values, float weight) { sums = sums + values * weight; }

inline float Lane(const TFloat4& sums, int lane) { return sums[lane]; }
#else
struct TFloat4 {
    float V[4];
};

inline void Load(TFloat4& to, const float* from) {
    for (int j = 0; j < 4; ++j) to.V[j] = from[j];
}

inline void Load16(TFloat4& a, TFloat4& b, TFloat4& c, TFloat4& d, const std::uint8_t* from) {
    TFloat4* parts[4] = {&a, &b, &c, &d};
    for (int j = 0; j < 16; ++j) parts[j / 4]->V[j % 4] = static_cast<float>(from[j]);
}

inline void AddWeighted(TFloat4& sums, const TFloat4& values, float weight) {
    for (int j = 0; j < 4; ++j) sums.V[j] = sums.V[j] + values.V[j] * weight;
}

inline float Lane(const TFloat4& sums, int lane) { return sums.V[lane]; }
#endif

// The intermediate image: Dst's width, Src's height, rows padded to a whole
// number of 16-byte chunks (padding zero) so the second pass can work in
// chunks without a ragged end.
constexpr std::size_t kChunk = 16;

struct TWorkImage {
    std::size_t RowBytes;  // 3 * width
    std::size_t Stride;
    std::unique_ptr<std::uint8_t[]> Pixels;
    std::uint8_t* Row(std::int32_t row) { return Pixels.get() + Stride * static_cast<std::size_t>(row); }
    const std::uint8_t* Row(std::int32_t row) const { return Pixels.get() + Stride * static_cast<std::size_t>(row); }
};

TWorkImage MakeWorkImage(int width, int height) {
    TWorkImage work;
    work.RowBytes = 3u * static_cast<std::size_t>(width);
    work.Stride = (work.RowBytes + kChunk - 1) / kChunk * kChunk;
    if (work.Stride > std::numeric_limits<std::size_t>::max() / static_cast<std::size_t>(height))
        throw std::length_error("Bitmap too large");
    work.Pixels = std::make_unique_for_overwrite<std::uint8_t[]>(work.Stride * static_cast<std::size_t>(height));
    for (int r = 0; r < height; ++r) std::fill(work.Row(r) + work.RowBytes, work.Row(r) + work.Stride, std::uint8_t{0});
    return work;
}

// First pass, rows into the intermediate image. Rows are taken a block of
// eight at a time and held as floats, pixel by pixel, so that one
// contribution feeds every channel of every row in the block (24 sums).
constexpr int kBlockRows = 8;
constexpr int kBlockFloats = kBlockRows * 3;

void HorizontalPass(const TBitmap24& src, TWorkImage& work, const TAxisContributions& axis) {
    const int srcW = src.Width();
    const int srcH = src.Height();
    const int dstW = static_cast<int>(axis.Start.size()) - 1;
    std::vector<float> block(static_cast<std::size_t>(srcW) * kBlockFloats);
    std::vector<std::ptrdiff_t> offsets(axis.Pixel.size());
    for (std::size_t k = 0; k < offsets.size(); ++k)
        offsets[k] = static_cast<std::ptrdiff_t>(axis.Pixel[k]) * kBlockFloats;

    for (int top = 0; top < srcH; top += kBlockRows) {
        // In a last, short block the unused rows keep older values; their
        // sums are worked out and never written.
        const int rows = std::min(kBlockRows, srcH - top);
        for (int r = 0; r < rows; ++r) {
            const std::uint8_t* line = src.ScanLine(top + r);
            float* cell = block.data() + static_cast<std::ptrdiff_t>(r) * 3;
            for (int x = 0; x < srcW; ++x, line += 3, cell += kBlockFloats) {
                cell[0] = line[0];
                cell[1] = line[1];
                cell[2] = line[2];
            }
        }
        for (int i = 0; i < dstW; ++i) {
            // Spelt out rather than looped so that the sums stay in registers.
            TFloat4 s0{}, s1{}, s2{}, s3{}, s4{}, s5{};
            const auto list = static_cast<std::size_t>(i);
            const std::uint32_t end = axis.Start[list + 1];
            for (std::uint32_t k = axis.Start[list]; k < end; ++k) {
                const float* cell = block.data() + offsets[k];
                const float weight = axis.Weight[k];
                TFloat4 v0, v1, v2, v3, v4, v5;
                Load(v0, cell);
                Load(v1, cell + 4);
                Load(v2, cell + 8);
                Load(v3, cell + 12);
                Load(v4, cell + 16);
                Load(v5, cell + 20);
                AddWeighted(s0, v0, weight);
                AddWeighted(s1, v1, weight);
                AddWeighted(s2, v2, weight);
                AddWeighted(s3, v3, weight);
                AddWeighted(s4, v4, weight);
                AddWeighted(s5, v5, weight);
            }
            const TFloat4 sums[6] = {s0, s1, s2, s3, s4, s5};
            for (int r = 0; r < rows; ++r) {
                std::uint8_t* out = work.Row(top + r) + 3 * static_cast<std::ptrdiff_t>(i);
                for (int channel = 0; channel < 3; ++channel) {
                    const int q = r * 3 + channel;
                    out[channel] = SumToByte(Lane(sums[q / 4], q % 4));
                }
            }
        }
    }
}

// Second pass, columns into the destination: for each destination row,
// 16 channels at a time, each contribution adding the same 16 bytes of an
// intermediate row. The rows are found through the images' strides, so a
// single row needs no second row to measure the distance by.
void VerticalPass(const TWorkImage& work, TBitmap24& dst, const TAxisContributions& axis) {
    const int dstH = dst.Height();
    std::vector<const std::uint8_t*> lines(axis.Pixel.size());
    for (std::size_t k = 0; k < lines.size(); ++k) lines[k] = work.Row(axis.Pixel[k]);
    std::uint8_t last[kChunk];
    for (int i = 0; i < dstH; ++i) {
        std::uint8_t* out = dst.ScanLine(i);
        const auto list = static_cast<std::size_t>(i);
        const std::uint32_t first = axis.Start[list];
        const std::uint32_t end = axis.Start[list + 1];
        for (std::size_t q = 0; q < work.RowBytes; q += kChunk) {
            TFloat4 s0{}, s1{}, s2{}, s3{};
            for (std::uint32_t k = first; k < end; ++k) {
                const std::uint8_t* bytes = lines[k] + q;
                const float weight = axis.Weight[k];
                TFloat4 v0, v1, v2, v3;
                Load16(v0, v1, v2, v3, bytes);
                AddWeighted(s0, v0, weight);
                AddWeighted(s1, v1, weight);
                AddWeighted(s2, v2, weight);
                AddWeighted(s3, v3, weight);
            }
            const TFloat4 sums[4] = {s0, s1, s2, s3};
            // The destination row has no room for a whole last chunk.
            const std::size_t count = std::min(kChunk, work.RowBytes - q);
            std::uint8_t* target = count == kChunk ? out + q : last;
            for (int j = 0; j < 16; ++j) target[j] = SumToByte(Lane(sums[j / 4], j % 4));
            if (target == last) std::copy(last, last + count, out + q);
        }
    }
}

}  // namespace

float NormalizedSinc(float x) {
    if (x == 0.0f) return 1.0f;
    const float angle = kPi * x;
    const float sine = std::sin(angle);
    return sine / angle;
}

float BoxKernel(float x) { return (x > -0.5f && x <= 0.5f) ? 1.0f : 0.0f; }

float TriangleKernel(float x) {
    const float a = std::fabs(x);
    return a < 1.0f ? 1.0f - a : 0.0f;
}

float HermiteKernel(float x) {
    const float a = std::fabs(x);
    if (a < 1.0f) {
        const float t = 2.0f * a - 3.0f;
        const float square = a * a;
        return t * square + 1.0f;
    }
    return 0.0f;
}

float BellKernel(float x) {
    const float a = std::fabs(x);
    if (a < 0.5f) return 0.75f - a * a;
    if (a < 1.5f) {
        const float t = a - 1.5f;
        return 0.5f * (t * t);
    }
    return 0.0f;
}

float BSplineKernel(float x) {
    const float a = std::fabs(x);
    if (a < 1.0f) {
        const float square = a * a;
        const float cube = square * a;
        return 0.5f * cube - square + 2.0f / 3.0f;
    }
    if (a < 2.0f) {
        const float t = 2.0f - a;
        const float cube = t * t * t;
        return cube / 6.0f;
    }
    return 0.0f;
}

float Lanczos3Kernel(float x) {
    if (std::fabs(x) < 3.0f) {
        const float near = NormalizedSinc(x);
        const float far = NormalizedSinc(x / 3.0f);
        return near * far;
    }
    return 0.0f;
}

float MitchellKernel(float x) {
    const float a = std::fabs(x);
    const float square = a * a;
    const float cube = square * a;
    if (a < 1.0f) {
        const float t = 7.0f * cube - 12.0f * square + 16.0f / 3.0f;
        return t / 6.0f;
    }
    if (a < 2.0f) {
        const float t = -7.0f / 3.0f * cube + 12.0f * square - 20.0f * a + 32.0f / 3.0f;
        return t / 6.0f;
    }
    return 0.0f;
}

TAxisMapping AxisMapping(int dstSize, int srcSize) {
    if (srcSize == 1) return {static_cast<float>(dstSize) / static_cast<float>(srcSize), 0.0f};
    if (dstSize == 1) return {1.0f / static_cast<float>(srcSize), static_cast<float>(srcSize - 1) / 2.0f};
    return {static_cast<float>(dstSize - 1) / static_cast<float>(srcSize - 1), 0.0f};
}

TContributionList BuildContributionList(int index, TAxisMapping mapping, int extent, TKernelFunction kernel,
                                        float support) {
    CheckFilter(kernel, support);
    if (extent < 1) throw std::invalid_argument("Empty source axis");
    TContributionList list;
    // Converting a reach beyond any size_t (or not a number) would be undefined; such a reach throws below.
    const float reach = 2.0f * FilterWidth(mapping.Scale, support) + 1.0f;
    if (reach >= 1.0f && reach < static_cast<float>(kMaxListLength)) list.reserve(static_cast<std::size_t>(reach));
    ForEachContribution(index, mapping, extent, kernel, support, [&](std::int32_t pixel, float weight) {
        list.push_back({pixel, weight});
    });
    return list;
}

std::uint8_t SumToByte(float sum) {
    if (sum > 255.0f) return 255;
    if (!(sum >= 0.0f))  // below 0, or not a number at all
        return 0;
    // Adding 2^23 leaves no fraction bits, so the FPU's round-to-nearest-even
    // does the rounding; the named float drops any excess x87 precision.
    const float shifted = sum + 8388608.0f;
    const float rounded = shifted - 8388608.0f;
    return static_cast<std::uint8_t>(rounded);
}

void Stretch(const TBitmap24& src, TBitmap24& dst, TKernelFunction kernel, float support) {
    const int srcW = src.Width();
    const int srcH = src.Height();
    const int dstW = dst.Width();
    const int dstH = dst.Height();
    if (srcW < 1 || srcH < 1) throw TStretchError("Source bitmap too small");
    CheckFilter(kernel, support);
    if (dstW < 1 || dstH < 1) return;

    // Everything that can fail is done before Dst is touched.
    const TAxisContributions columns = BuildAxis(dstW, srcW, kernel, support);
    const TAxisContributions rows = BuildAxis(dstH, srcH, kernel, support);
    TWorkImage work = MakeWorkImage(dstW, srcH);
    HorizontalPass(src, work, columns);
    VerticalPass(work, dst, rows);
}

bool FitSideImage(TBitmap24& picture, int panelWidth, int panelHeight) noexcept {
    if (panelWidth < kSideImageMargin || panelHeight < kSideImageMargin) return false;
    try {
        const TBitmap24 source = picture;
        picture.SetSize(panelWidth - kSideImageMargin, panelHeight - kSideImageMargin);
        Stretch(source, picture, Lanczos3Kernel, 3.0f);
        return true;
    } catch (...) {
        return false;
    }
}

}  // namespace orvik::imaging
