// resample: scales a 24-bit bitmap to the size of another with a chosen
// reconstruction kernel (two-pass separable filtered rescaling, as in
// "General Filtered Image Rescaling"). The setup window uses it once, to fit
// its side image to the image panel (FitSideImage).
#pragma once

#include <array>
#include <cstdint>
#include <stdexcept>
#include <string_view>
#include <vector>

#include "imaging/Bitmap24.h"

namespace orvik::imaging {

// A reconstruction kernel: weight of a source pixel at a distance, in pixels.
using TKernelFunction = float (*)(float);

// sin(pi x) / (pi x), and 1 at exactly 0.
float NormalizedSinc(float x);

float BoxKernel(float x);  // 1 on (-0.5, 0.5], else 0
float TriangleKernel(float x);
float HermiteKernel(float x);
float BellKernel(float x);
float BSplineKernel(float x);
float Lanczos3Kernel(float x);
float MitchellKernel(float x);  // Mitchell-Netravali, B = C = 1/3

struct TFilter {
    std::string_view Name;
    TKernelFunction Kernel;
    float Support;  // radius beyond which the kernel is 0
};

inline constexpr std::array<TFilter, 7> FilterTable{{
    {"Box", BoxKernel, 0.5f},
    {"Triangle", TriangleKernel, 1.0f},
    {"Hermite", HermiteKernel, 1.0f},
    {"Bell", BellKernel, 1.5f},
    {"B-Spline", BSplineKernel, 2.0f},
    {"Lanczos3", Lanczos3Kernel, 3.0f},
    {"Mitchell", MitchellKernel, 2.0f},
}};

// The error Stretch raises. Stretch reports failure by exception, like the
// toolkit's bitmap operations it sits beside; FitSideImage is the guard that
// catches it, so no exception leaves the side-image fit.
class TStretchError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// One source pixel (row or column index) and its weight.
struct TContribution {
    std::int32_t Pixel;
    float Weight;
};
using TContributionList = std::vector<TContribution>;

// How destination indices map onto source positions along one axis:
// source position of destination index i = i / Scale + Offset.
struct TAxisMapping {
    float Scale;
    float Offset;
};

// (Dst - 1) / (Src - 1), mapping the first and last pixel centres of both
// onto each other; Dst / Src for a one-pixel source. A one-pixel destination
// from a longer source has no two centres to map: it takes Dst / Src as well
// and sits over the middle of the source (Offset (Src - 1) / 2), so it shows
// the filtered whole rather than the first pixel's neighbourhood.
// Requires Src >= 1 and Dst >= 1.
TAxisMapping AxisMapping(int dstSize, int srcSize);

// The pixels of a source axis of Extent pixels that contribute to destination
// index Index, in increasing order of source position, weights of exactly 0
// dropped, weights not normalised. Shrinking (Scale < 1) widens the kernel by
// 1 / Scale. A position before the first pixel mirrors to -j, one past the
// last to 2 * Extent - 1 - j; a position still outside after that (a source
// shorter than the kernel's reach) is clamped to the nearest edge pixel, so
// every Pixel lies in 0..Extent-1.
// Throws std::invalid_argument for a null kernel or a support that is negative
// or not finite, and std::length_error for a reach too large to list.
TContributionList BuildContributionList(int index, TAxisMapping mapping, int extent, TKernelFunction kernel,
                                        float support);

// A channel sum as a byte: clamped to 0..255, halves rounded to even.
std::uint8_t SumToByte(float sum);

// Scales Src to Dst's current width and height; Dst's pixels are overwritten
// (a destination with no pixels is left as it is). Rows first into an image of
// Dst's width and Src's height, then columns; every channel sum is kept in
// single precision.
// Throws TStretchError "Source bitmap too small" when Src has no pixels,
// before anything is changed. Besides, the exceptions of
// BuildContributionList for a bad kernel or support, and std::bad_alloc.
// Src and Dst may be the same bitmap.
void Stretch(const TBitmap24& src, TBitmap24& dst, TKernelFunction kernel, float support);

// Border the image panel keeps around the side image, in pixels per axis.
inline constexpr int kSideImageMargin = 4;

// Fits the side image to its panel, the last step of the window's start-up:
// copies Picture, sets Picture to the panel's size less 4 pixels each way and
// stretches the copy into it with Lanczos3 and support 3. Any error is
// swallowed and Picture stays as it then is (a panel smaller than 4 pixels
// leaves it untouched; an empty picture is left resized and black).
// Returns whether the fit completed.
bool FitSideImage(TBitmap24& picture, int panelWidth, int panelHeight) noexcept;

}  // namespace orvik::imaging
