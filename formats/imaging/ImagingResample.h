#pragma once
// The ten sampling filters, the per-axis mapping tables built from them, and
// filtered stretching of a rectangle into another.

#include "formats/imaging/ImagingTypes.h"

#include <vector>

// Sampling filters by number (the number is also the mip-map filter option's value).
enum TSamplingFilter : int32_t {
    sfBox = 0,
    sfTriangle = 1,
    sfCosine = 2,
    sfHermite = 3,
    sfQuadratic = 4,
    sfGaussian = 5,
    sfSpline = 6,
    sfLanczos = 7,
    sfMitchell = 8,
    sfCatmullRom = 9,
};
constexpr int32_t SamplingFilterCount = 10;

using TSamplingFunction = float (*)(float x);

// One source pixel's share in a destination pixel.
struct TContributor {
    int32_t Pixel;
    float Weight;
};
using TCluster = std::vector<TContributor>;
// One cluster per destination pixel of one axis.
using TMappingTable = std::vector<TCluster>;

// Clamp keeps indices inside the source range; wrap makes them count around
// the source image (negative from its end, past its width from its start).
enum class TEdgeMode { Clamp, Wrap };

// The table of destination range [dstLow, dstHigh) over source range
// [srcLow, srcHigh); srcImageSize is the source axis's full size (for wrap).
TMappingTable BuildMappingTable(int32_t dstLow, int32_t dstHigh, int32_t srcLow, int32_t srcHigh, int32_t srcImageSize,
                                TSamplingFilter filter, TEdgeMode edge);

// Smallest and largest source pixel any cluster of the table uses.
void FindExtremes(const TMappingTable& table, int32_t& low, int32_t& high);

// Stretches the source rectangle into the destination rectangle through the
// sampling filter. Both images share one format that is neither indexed nor
// block-compressed; the rectangles lie inside their images and are not empty.
// 8-bit-per-channel formats are summed in integers, the others in floats.
void StretchFiltered(const TImageData& source, int32_t srcX, int32_t srcY, int32_t srcWidth, int32_t srcHeight,
                     TImageData& dest, int32_t dstX, int32_t dstY, int32_t dstWidth, int32_t dstHeight,
                     TSamplingFilter filter);
