#pragma once
// The filters of the Filters command, Auto Contrast and the steps of Remove
// Noise. All but Convolve3x3 change the bitmap in place (set to 24 bits
// first); all report through a PixelProgress.

#include "platform/graphics/Types.h"

#include <array>

class PixelProgress;
class TBitmap;

// Nine weights of a 3 x 3 kernel stored column by column: entry 3 * dx + dy is
// the weight of the neighbour dx columns right of the left column and dy rows
// below the top row.
using FilterWeights = std::array<long double, 9>;

// The kernel and bias of the last kernel filter chosen (or of Remove Noise);
// they live for the run.
extern FilterWeights FilterKernel;
extern int FilterBias;

// The picture filtered by the kernel, each channel truncated from
// (sum of weight x neighbour) / S + bias and limited to 0..255, S being the
// sum of the weights (1 when that is 0). The picture is padded with white to
// 3 x (W div 3) + 2 by 3 x (H div 3) + 2 first, and the result is
// 3 x (W div 3) - 1 by 3 x (H div 3) - 1, shifted one pixel up and left. A
// picture narrower or lower than 3 pixels comes back unchanged. The bitmap is
// set to 24 bits and otherwise left as it is.
TBitmap Convolve3x3(TBitmap& bitmap, const FilterWeights& kernel, int bias, PixelProgress& progress);

// Every channel becomes (R + G + B) div 3.
void GrayScaleBitmap(TBitmap& bitmap, PixelProgress& progress);
// The sepia tone matrix, each channel truncated and capped at 255.
void SepiaBitmap(TBitmap& bitmap, PixelProgress& progress);
// A random level from -10 to +9 added to each pixel, then a warm tone from
// the pixel's mean.
void OldDavivBitmap(TBitmap& bitmap, PixelProgress& progress);
// Darkens the pixels whose mean is below 96, the darker the more.
void DarkContrastBitmap(TBitmap& bitmap);
// Repeats + 1 passes (none when negative); each pixel is mixed with the
// negative of the pixel three columns right in the row below. The last row and
// the last three columns stay as they are.
void EmbossBitmap(TBitmap& bitmap, int repeats);
// Maps level 0 of each channel to dark's channel and 255 to light's.
void ColorTintBitmap(TBitmap& bitmap, TColor dark, TColor light, PixelProgress& progress);
// Stretches the levels between the lowest and just below the highest level
// that at least a hundredth of the most frequent level has (0 never counts)
// to 0..255. A picture whose levels cannot be stretched stays as it is.
void AutoContrastBitmap(TBitmap& bitmap, PixelProgress& progress);

// The kernels of the chooser and of Remove Noise, row by row as a person
// reads them, and the bias each comes with.
struct NamedKernel {
    std::array<int, 9> rows;  // top row, middle row, bottom row
    int bias;
};
// The weights in the order of FilterKernel.
FilterWeights ColumnByColumn(const std::array<int, 9>& rows);
// Sets FilterKernel and FilterBias.
void SetFilter(const NamedKernel& kernel);

inline constexpr NamedKernel LaplaceKernel{{-1, -1, -1, -1, 8, -1, -1, -1, -1}, 1};
inline constexpr NamedKernel HipassKernel{{-1, -1, -1, -1, 9, -1, -1, -1, -1}, 1};
inline constexpr NamedKernel FindEdgesKernel{{1, 1, 1, 1, -2, 1, -1, -1, -1}, 1};
inline constexpr NamedKernel SharpenKernel{{-1, -1, -1, -1, 16, -1, -1, -1, -1}, 8};
inline constexpr NamedKernel EdgeEnhanceKernel{{0, -1, 0, -1, 5, -1, 0, -1, 0}, 1};
inline constexpr NamedKernel ColorEmbossKernel{{1, 0, 1, 0, 0, 0, 1, 0, -2}, 1};
inline constexpr NamedKernel SoftenKernel{{2, 2, 2, 2, 0, 2, 2, 2, 2}, 16};
inline constexpr NamedKernel BlurKernel{{3, 3, 3, 3, 8, 3, 3, 3, 3}, 32};

// The fifteen filters of the chooser, in its order: caption, the index of its
// preview among the chooser's pictures, and the kernel of a kernel filter.
struct FilterItem {
    const char* caption;
    int preview;
    const NamedKernel* kernel;  // none: a routine of its own
};
extern const std::array<FilterItem, 15> FilterItems;

// Runs the routine of a chooser item on the bitmap; a kernel filter runs with
// the kernel and bias given, and its result takes the bitmap's place.
void ApplyFilter(int item, TBitmap& bitmap, const FilterWeights& kernel, int bias, PixelProgress& progress);
