/*
 * Resizes a rectangle of pixels with a separable filter. StretchFiltered builds one mapping table
 * per axis, in which each destination pixel lists the source pixels it draws on and their weights,
 * then takes the span of needed source columns from the column table. Byte-channel formats go
 * through integer weights and StretchBytes, the others through StretchFloats. Both add weighted
 * source rows into a one-row buffer and then combine that buffer's columns into each destination
 * pixel. Nothing is kept between calls.
 */
#include "formats/imaging/ImagingResample.h"

#include "formats/imaging/ImagingFormats.h"
#include "formats/imaging/ImagingUtility.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

constexpr float Pi = std::numbers::pi_v<float>;

// The interval is open on the left and closed on the right, so a pixel lying exactly on the border
// between two boxes counts in one of them and not in both.
float BoxFilter(float x) { return (x > -0.5f && x <= 0.5f) ? 1.0f : 0.0f; }

float TriangleFilter(float x)
{
    const float a = std::fabs(x);
    return a < 1.0f ? 1.0f - a : 0.0f;
}

float CosineFilter(float x) { return std::fabs(x) < 1.0f ? (std::cos(Pi * x) + 1.0f) / 2.0f : 0.0f; }

float HermiteFilter(float x)
{
    const float a = std::fabs(x);
    return a < 1.0f ? (2.0f * a - 3.0f) * a * a + 1.0f : 0.0f;
}

float QuadraticFilter(float x)
{
    const float a = std::fabs(x);
    if (a < 0.5f)
        return 0.75f - a * a;
    if (a < 1.5f)
        return 0.5f * (a - 1.5f) * (a - 1.5f);
    return 0.0f;
}

// This curve never falls to zero, so the radius in the filter table alone decides how far it
// reaches; Normalise makes up for the tail that is cut off.
float GaussianFilter(float x) { return std::exp(-2.0f * x * x) * std::sqrt(2.0f / Pi); }

float SplineFilter(float x)
{
    const float a = std::fabs(x);
    if (a < 1.0f)
        return 0.5f * a * a * a - a * a + 2.0f / 3.0f;
    if (a < 2.0f)
        return (2.0f - a) * (2.0f - a) * (2.0f - a) / 6.0f;
    return 0.0f;
}

float Sinc(float x)
{
    // The limit at zero is 1; computing it would divide zero by zero and spread NaN through the
    // cluster.
    if (x == 0.0f)
        return 1.0f;
    return std::sin(Pi * x) / (Pi * x);
}

float LanczosFilter(float x) { return std::fabs(x) < 3.0f ? Sinc(x) * Sinc(x / 3.0f) : 0.0f; }

float MitchellFilter(float x)
{
    const float a = std::fabs(x);
    if (a < 1.0f)
        return (7.0f * a * a * a - 12.0f * a * a + 16.0f / 3.0f) / 6.0f;
    if (a < 2.0f)
        return (-7.0f / 3.0f * a * a * a + 12.0f * a * a - 20.0f * a + 32.0f / 3.0f) / 6.0f;
    return 0.0f;
}

float CatmullRomFilter(float x)
{
    const float a = std::fabs(x);
    if (a < 1.0f)
        return 0.5f * (a * a * (3.0f * a - 5.0f) + 2.0f);
    if (a < 2.0f)
        return 0.5f * (a * (a * (5.0f - a) - 8.0f) + 4.0f);
    return 0.0f;
}

// The radius is the filter's reach to either side of the centre, in source pixels when the image
// is not reduced.
struct FilterEntry {
    TSamplingFunction function;
    float radius;
};

// EntryOf indexes this array with the filter number, so the order must follow TSamplingFilter. A
// radius may exceed the range where the function is non-zero, as for the box, because zero weights
// are dropped when a table is built.
constexpr FilterEntry Filters[SamplingFilterCount] = {
    {BoxFilter, 1.0f},       {TriangleFilter, 1.0f},   {CosineFilter, 1.0f}, {HermiteFilter, 1.0f},
    {QuadraticFilter, 1.5f}, {GaussianFilter, 1.25f},  {SplineFilter, 2.0f}, {LanczosFilter, 3.0f},
    {MitchellFilter, 2.0f},  {CatmullRomFilter, 2.0f},
};

const FilterEntry& EntryOf(TSamplingFilter filter)
{
    // The enum has a plain integer behind it, so a number outside the ten is checked for before it
    // indexes the array.
    ImagingCheck(filter >= 0 && filter < SamplingFilterCount, "sampling filter number");
    return Filters[filter];
}

// Makes the cluster's weights sum to 1 by correcting its middle contribution.
void Normalise(TCluster& cluster)
{
    float sum = 0.0f;
    for (const TContributor& c : cluster)
        sum += c.Weight;
    // The cluster must not be empty, or the unsigned size minus one would wrap round. Weights
    // 0.25, 0.5 and 0.3 sum to 1.05, so the middle one drops to 0.45. Without this, flat areas
    // would change brightness from pixel to pixel.
    if (sum != 1.0f)
        cluster[(cluster.size() - 1) / 2].Weight -= sum - 1.0f;
}

}  // namespace

TMappingTable BuildMappingTable(int32_t dstLow, int32_t dstHigh, int32_t srcLow, int32_t srcHigh, int32_t srcImageSize,
                                TSamplingFilter filter, TEdgeMode edge)
{
    const FilterEntry& entry = EntryOf(filter);
    const int32_t count = dstHigh - dstLow;
    const int32_t srcCount = srcHigh - srcLow;
    TMappingTable table;
    // An empty range on either side gives an empty table, which StretchFiltered takes as nothing
    // to draw.
    if (count <= 0 || srcCount <= 0)
        return table;
    table.resize(size_t(count));
    // With a single source pixel every destination pixel is a plain copy of it, so no filter is
    // evaluated.
    if (srcCount == 1) {
        for (TCluster& cluster : table)
            cluster.push_back({srcLow, 1.0f});
        return table;
    }
    const int32_t wrapSize = srcImageSize > 0 ? srcImageSize : srcHigh;
    auto place = [&](int32_t j) {
        if (edge == TEdgeMode::Clamp)
            return std::clamp(j, srcLow, srcHigh - 1);
        // The remainder takes the sign of j, so negative results are moved up by one period: with
        // a size of 8, j = -1 gives 7 and j = 9 gives 1.
        const int32_t m = j % wrapSize;
        return m < 0 ? m + wrapSize : m;
    };
    const float scale = float(count) / float(srcCount);
    const bool enlarging = scale >= 1.0f;
    // When reducing, the filter is stretched by 1/scale so that no source pixel is passed over:
    // 100 pixels to 25 give a scale of 0.25, and a radius of 1 becomes 4.
    const float width = enlarging ? entry.radius : entry.radius / scale;
    for (int32_t i = 0; i < count; ++i) {
        TCluster& cluster = table[size_t(i)];
        // Maps the middle of the destination pixel, not its left edge, into source pixel numbers.
        // Halving from srcLow 0 puts pixel 0 at 0.5 / 0.5 - 0.5 = 0.5, midway between source
        // pixels 0 and 1; omitting the halves would shift the picture.
        const float centre = (float(i) + 0.5f) / scale + float(srcLow) - 0.5f;
        const int32_t first = FloorToInt(centre - width), last = CeilToInt(centre + width);
        // The window is rounded outwards, so its ends may get zero weight and are skipped. At an
        // edge several j can land on the same clamped pixel; they stay separate entries and their
        // weights simply add up.
        for (int32_t j = first; j <= last; ++j) {
            const float w
                = enlarging ? entry.function(centre - float(j)) : scale * entry.function((centre - float(j)) * scale);
            if (w != 0.0f)
                cluster.push_back({place(j), w});
        }
        // If every weight came out zero, the nearest pixel below the centre is used alone, since
        // Normalise and ToIntegerWeights both need at least one entry.
        if (cluster.empty())
            cluster.push_back({place(FloorToInt(centre)), 1.0f});
        Normalise(cluster);
    }
    return table;
}

void FindExtremes(const TMappingTable& table, int32_t& low, int32_t& high)
{
    // An empty table leaves these start values in place, with low above high, so callers must rule
    // that out before computing a span.
    low = INT32_MAX;
    high = INT32_MIN;
    for (const TCluster& cluster : table)
        for (const TContributor& c : cluster) {
            low = std::min(low, c.Pixel);
            high = std::max(high, c.Pixel);
        }
}

namespace {

struct IntContributor {
    int32_t pixel;
    int32_t weight;
};
using IntTable = std::vector<std::vector<IntContributor>>;

// Weights in 1/256 steps. Rounding each weight alone loses what the small
// ones add up to (a strong reduction would come out dark, or black), so the
// largest weight of each pixel takes the difference and the sum stays 256.
IntTable ToIntegerWeights(const TMappingTable& table)
{
    IntTable result(table.size());
    for (size_t i = 0; i < table.size(); ++i) {
        int32_t sum = 0;
        size_t largest = 0;
        for (size_t k = 0; k < table[i].size(); ++k) {
            const TContributor& c = table[i][k];
            result[i].push_back({c.Pixel, int32_t(RoundEven(double(c.Weight) * 256.0))});
            sum += result[i].back().weight;
            if (c.Weight > table[i][largest].Weight)
                largest = k;
        }
        // Three weights of one third round to 85 each, 255 together, so the first gets 86; on a
        // tie the earliest entry counts as largest.
        result[i][largest].weight += 256 - sum;
    }
    return result;
}

// Integer sums over the format's own bytes: vertical sums of each needed
// source column into a row buffer, then horizontal sums per destination pixel.
template <int Bpp>
void StretchBytes(const TImageData& source, TImageData& dest, int32_t dstX, int32_t dstY, const IntTable& columns,
                  const IntTable& rows, int32_t low, int32_t high)
{
    // Only columns low to high are summed, so the buffer starts at source column low and every
    // later lookup subtracts low.
    const size_t span = size_t(high - low + 1) * Bpp;
    std::vector<int32_t> sums(span);
    for (size_t i = 0; i < rows.size(); ++i) {
        std::fill(sums.begin(), sums.end(), 0);
        for (const IntContributor& row : rows[i]) {
            // Rows are addressed as Width pixels without padding, in 64 bits so that large images
            // do not overflow the offset.
            const uint8_t* src = source.Bits.get() + (int64_t(row.pixel) * source.Width + low) * Bpp;
            const int32_t w = row.weight;
            int32_t* sum = sums.data();
            for (size_t k = 0; k < span; ++k)
                sum[k] += w * src[k];
        }
        uint8_t* out = dest.Bits.get() + (int64_t(dstY + int32_t(i)) * dest.Width + dstX) * Bpp;
        for (const std::vector<IntContributor>& cluster : columns) {
            int32_t acc[Bpp] = {};
            for (const IntContributor& c : cluster) {
                const int32_t* column = sums.data() + size_t(c.pixel - low) * Bpp;
                for (int b = 0; b < Bpp; ++b)
                    acc[b] += c.weight * column[b];
            }
            // Both passes carry a factor of 256, so the total is scaled by 65536 and a flat area
            // of 200 comes back as exactly 200. Filters with negative lobes can overshoot, hence
            // the clamp to 0 and 255 * 65536 before the shift.
            for (int b = 0; b < Bpp; ++b)
                out[b] = uint8_t(std::clamp(acc[b], 0, 0xFF0000) >> 16);
            out += Bpp;
        }
    }
}

// The same two passes as StretchBytes, but each pixel is unpacked and packed by the format's own
// functions. The source's format description also serves for writing, so both images must share
// one format.
void StretchFloats(const TImageData& source, TImageData& dest, int32_t dstX, int32_t dstY, const TMappingTable& columns,
                   const TMappingTable& rows, int32_t low, int32_t high)
{
    const FormatInfo& info = *FindFormatInfo(source.Format);
    const int32_t bpp = info.BytesPerPixel;
    std::vector<ColorFP> sums(size_t(high - low + 1));
    for (size_t i = 0; i < rows.size(); ++i) {
        std::fill(sums.begin(), sums.end(), ColorFP{0, 0, 0, 0});
        for (const TContributor& row : rows[i]) {
            const uint8_t* src = source.Bits.get() + (int64_t(row.Pixel) * source.Width + low) * bpp;
            for (ColorFP& sum : sums) {
                const ColorFP p = info.GetPixelFP(src, &info, source.Palette.get());
                sum.B += row.Weight * p.B;
                sum.G += row.Weight * p.G;
                sum.R += row.Weight * p.R;
                sum.A += row.Weight * p.A;
                src += bpp;
            }
        }
        uint8_t* out = dest.Bits.get() + (int64_t(dstY + int32_t(i)) * dest.Width + dstX) * bpp;
        for (const TCluster& cluster : columns) {
            ColorFP acc{0, 0, 0, 0};
            for (const TContributor& c : cluster) {
                const ColorFP& column = sums[size_t(c.Pixel - low)];
                acc.B += c.Weight * column.B;
                acc.G += c.Weight * column.G;
                acc.R += c.Weight * column.R;
                acc.A += c.Weight * column.A;
            }
            info.SetPixelFP(out, &info, dest.Palette.get(), acc);
            out += bpp;
        }
    }
}

bool HasByteChannels(DataFormat format)
{
    return format == ifGray8 || format == ifA8Gray8 || format == ifR8G8B8 || format == ifA8R8G8B8
        || format == ifX8R8G8B8;
}

}  // namespace

void StretchFiltered(const TImageData& source, int32_t srcX, int32_t srcY, int32_t srcWidth, int32_t srcHeight,
                     TImageData& dest, int32_t dstX, int32_t dstY, int32_t dstWidth, int32_t dstHeight,
                     TSamplingFilter filter)
{
    const TMappingTable columns
        = BuildMappingTable(0, dstWidth, srcX, srcX + srcWidth, source.Width, filter, TEdgeMode::Clamp);
    const TMappingTable rows
        = BuildMappingTable(0, dstHeight, srcY, srcY + srcHeight, source.Height, filter, TEdgeMode::Clamp);
    if (columns.empty() || rows.empty())
        return;
    int32_t low = 0, high = 0;
    // Only the columns need their extremes, because rows are fetched one at a time by number.
    FindExtremes(columns, low, high);
    if (!HasByteChannels(source.Format)) {
        StretchFloats(source, dest, dstX, dstY, columns, rows, low, high);
        return;
    }
    const IntTable intColumns = ToIntegerWeights(columns), intRows = ToIntegerWeights(rows);
    // The pixel size becomes a template argument, which gives the channel loops a fixed length.
    switch (FindFormatInfo(source.Format)->BytesPerPixel) {
    case 1: StretchBytes<1>(source, dest, dstX, dstY, intColumns, intRows, low, high); break;
    case 2: StretchBytes<2>(source, dest, dstX, dstY, intColumns, intRows, low, high); break;
    case 3: StretchBytes<3>(source, dest, dstX, dstY, intColumns, intRows, low, high); break;
    default: StretchBytes<4>(source, dest, dstX, dstY, intColumns, intRows, low, high); break;
    }
}
