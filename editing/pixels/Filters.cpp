#include "editing/pixels/Filters.h"

#include "editing/pixels/PixelProgress.h"
#include "editing/pixels/Invert.h"
#include "editing/pixels/Pixels.h"
#include "platform/classes/Texts.h"
#include "platform/core/SysUtils.h"
#include "platform/graphics/Bitmap.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

FilterWeights FilterKernel{};
int FilterBias = 0;

namespace {

constexpr int PixelBytes = 3;

// A level truncated from a value limited to 0..255.
uint8_t ClampTrunc(long double value)
{
    if (value > 255)
        return 255;
    if (!(value > 0))
        return 0;
    return uint8_t(value);
}

// Runs rowWork on every row of the bitmap, the gauge at first + row.
template <class RowWork>
void EachRow(TBitmap& bitmap, RowPacer& pacer, int first, RowWork rowWork)
{
    const int rowBytes = bitmap.Width() * PixelBytes;
    for (int y = 0; y < bitmap.Height(); ++y) {
        rowWork(bitmap.ScanLine(y), rowBytes);
        pacer.Row(first + y);
    }
}

// The same with a gauge of the rows alone.
template <class RowWork>
void EachRow(TBitmap& bitmap, PixelProgress& progress, RowWork rowWork)
{
    bitmap.SetPixelFormat(pf24bit);
    RowPacer pacer(progress, std::max(0, bitmap.Height() - 1));
    EachRow(bitmap, pacer, 0, rowWork);
}

// Every byte of the bitmap through a table of 256 levels.
void MapBytes(TBitmap& bitmap, RowPacer& pacer, int first, const uint8_t (&table)[256])
{
    EachRow(bitmap, pacer, first, [&table](uint8_t* row, int bytes) {
        for (int i = 0; i < bytes; ++i)
            row[i] = table[row[i]];
    });
}

// --- The 3 x 3 convolution --------------------------------------------------

// The rows of the picture padded with white to the convolution's width,
// three at a time.
class PaddedRows {
public:
    PaddedRows(const TBitmap& picture, int paddedWidth)
        : picture_(picture), bytes_(size_t(paddedWidth) * PixelBytes)
    {
        for (auto& row : rows_)
            row.assign(bytes_, 255);
        Load(0);
        Load(1);
    }
    // Rows y, y + 1 and y + 2 of the padded picture (rows past the picture are white).
    void Window(int y, const uint8_t* (&rows)[3])
    {
        Load(y + 2);
        for (int i = 0; i < 3; ++i)
            rows[i] = rows_[size_t((y + i) % 3)].data();
    }

private:
    void Load(int y)
    {
        std::vector<uint8_t>& row = rows_[size_t(y % 3)];
        if (y < picture_.Height())
            std::memcpy(row.data(), picture_.ScanLine(y), size_t(picture_.Width()) * PixelBytes);
        else
            std::fill(row.begin(), row.end(), uint8_t(255));
    }

    const TBitmap& picture_;
    size_t bytes_;
    std::vector<uint8_t> rows_[3];
};

// The neighbourhood sums of one result row, per channel byte, and what each
// sum becomes.
template <class Sum, class Level>
void ConvolveRows(const TBitmap& picture, TBitmap& result, int paddedWidth, const std::array<Sum, 9>& k, Level level,
                  PixelProgress& progress)
{
    PaddedRows padded(picture, paddedWidth);
    const int bytes = result.Width() * PixelBytes;
    std::vector<Sum> sums(static_cast<size_t>(bytes));
    RowPacer pacer(progress, result.Height() + 1);
    for (int y = 0; y < result.Height(); ++y) {
        pacer.Row(y + 1);
        const uint8_t* rows[3];
        padded.Window(y, rows);
        const uint8_t* a = rows[0];
        const uint8_t* b = rows[1];
        const uint8_t* c = rows[2];
        Sum* s = sums.data();
        for (int i = 0; i < bytes; ++i)
            s[i] = k[0] * a[i] + k[3] * a[i + 3] + k[6] * a[i + 6] + k[1] * b[i] + k[4] * b[i + 3] + k[7] * b[i + 6] +
                   k[2] * c[i] + k[5] * c[i + 3] + k[8] * c[i + 6];
        uint8_t* out = result.ScanLine(y);
        for (int i = 0; i < bytes; ++i)
            out[i] = level(s[i]);
    }
}

// Whole weights whose sums stay small enough for a table of every sum.
constexpr long double MaxWholeWeights = 4096;

bool WholeWeights(const FilterWeights& kernel)
{
    long double total = 0;
    for (long double w : kernel) {
        if (!std::isfinite(w) || w != std::trunc(w))
            return false;
        total += std::fabs(w);
    }
    return total <= MaxWholeWeights;
}

}  // namespace

FilterWeights ColumnByColumn(const std::array<int, 9>& rows)
{
    FilterWeights weights{};
    for (int dx = 0; dx < 3; ++dx)
        for (int dy = 0; dy < 3; ++dy)
            weights[size_t(3 * dx + dy)] = rows[size_t(3 * dy + dx)];
    return weights;
}

void SetFilter(const NamedKernel& kernel)
{
    FilterKernel = ColumnByColumn(kernel.rows);
    FilterBias = kernel.bias;
}

TBitmap Convolve3x3(TBitmap& bitmap, const FilterWeights& kernel, int bias, PixelProgress& progress)
{
    bitmap.SetPixelFormat(pf24bit);
    const int width = bitmap.Width();
    const int height = bitmap.Height();
    if (width < 3 || height < 3)
        return bitmap;
    const int paddedWidth = 3 * (width / 3) + 2;
    const int paddedHeight = 3 * (height / 3) + 2;
    TBitmap result(paddedWidth - 3, paddedHeight - 3, pf24bit, TBitmap::RowsToFollow{});

    long double divisor = 0;
    for (long double w : kernel)
        divisor += w;
    if (divisor == 0)
        divisor = 1;
    const auto level = [divisor, bias](long double sum) { return ClampTrunc(sum / divisor + bias); };

    if (!WholeWeights(kernel)) {
        ConvolveRows(bitmap, result, paddedWidth, kernel, level, progress);
        return result;
    }
    // Whole weights give whole sums: one table holds the level of every sum
    // the kernel can make, worked out as for any other sum.
    std::array<int32_t, 9> whole{};
    int32_t lowest = 0;
    int32_t highest = 0;
    for (size_t i = 0; i < 9; ++i) {
        whole[i] = int32_t(kernel[i]);
        (whole[i] < 0 ? lowest : highest) += whole[i] * 255;
    }
    std::vector<uint8_t> levels(size_t(highest - lowest) + 1);
    for (int32_t sum = lowest; sum <= highest; ++sum)
        levels[size_t(sum - lowest)] = level(sum);
    const uint8_t* table = levels.data() - lowest;
    ConvolveRows(bitmap, result, paddedWidth, whole, [table](int32_t sum) { return table[sum]; }, progress);
    return result;
}

// --- Tones ------------------------------------------------------------------

void GrayScaleBitmap(TBitmap& bitmap, PixelProgress& progress)
{
    EachRow(bitmap, progress, [](uint8_t* row, int bytes) {
        for (int i = 0; i < bytes; i += PixelBytes) {
            const uint8_t grey = uint8_t((row[i] + row[i + 1] + row[i + 2]) / 3);
            row[i] = row[i + 1] = row[i + 2] = grey;
        }
    });
}

void SepiaBitmap(TBitmap& bitmap, PixelProgress& progress)
{
    EachRow(bitmap, progress, [](uint8_t* row, int bytes) {
        for (int i = 0; i < bytes; i += PixelBytes) {
            const long double b = row[i];
            const long double g = row[i + 1];
            const long double r = row[i + 2];
            row[i + 2] = ClampTrunc(0.393L * r + 0.769L * g + 0.189L * b);
            row[i + 1] = ClampTrunc(0.349L * r + 0.686L * g + 0.168L * b);
            row[i] = ClampTrunc(0.272L * r + 0.534L * g + 0.131L * b);
        }
    });
}

void OldDavivBitmap(TBitmap& bitmap, PixelProgress& progress)
{
    bitmap.SetPixelFormat(pf24bit);
    const int height = bitmap.Height();
    RowPacer pacer(progress, std::max(0, 2 * height - 2));

    // First pass: one level from -10 to +9 per pixel, from a generator seeded
    // from the clock.
    uint64_t state = uint64_t(std::chrono::steady_clock::now().time_since_epoch().count()) | 1;
    const auto next = [&state] {
        state ^= state << 13;
        state ^= state >> 7;
        state ^= state << 17;
        return int((uint32_t(state >> 32) * uint64_t(20)) >> 32) - 10;
    };
    EachRow(bitmap, pacer, 0, [&next](uint8_t* row, int bytes) {
        for (int i = 0; i < bytes; i += PixelBytes) {
            const int d = next();
            row[i] = ClampByte(row[i] + d);
            row[i + 1] = ClampByte(row[i + 1] + d);
            row[i + 2] = ClampByte(row[i + 2] + d);
        }
    });

    // Second pass: each channel from its level and the pixel's mean m, looked
    // up in a table per channel.
    std::vector<uint8_t> tables(3 * 256 * 256);
    const long double factors[3] = {0.05L, 0.45L, 0.62L};  // blue, green, red
    for (int channel = 0; channel < 3; ++channel)
        for (int m = 0; m < 256; ++m)
            for (int c = 0; c < 256; ++c) {
                tables[size_t((channel * 256 + m) * 256 + c)] = ClampByte(int(Trunc(factors[channel] * c + m)));
            }
    const uint8_t* blue = tables.data();
    const uint8_t* green = blue + 256 * 256;
    const uint8_t* red = green + 256 * 256;
    EachRow(bitmap, pacer, height, [&](uint8_t* row, int bytes) {
        for (int i = 0; i < bytes; i += PixelBytes) {
            const size_t m = size_t((row[i] + row[i + 1] + row[i + 2]) / 3) * 256;
            row[i] = blue[m + row[i]];
            row[i + 1] = green[m + row[i + 1]];
            row[i + 2] = red[m + row[i + 2]];
        }
    });
}

void DarkContrastBitmap(TBitmap& bitmap)
{
    constexpr int Dark = 96;
    // The new level of channel c in a pixel of mean a, for every a below 96.
    std::vector<uint8_t> table(Dark * 256);
    for (int a = 0; a < Dark; ++a)
        for (int c = 0; c < 256; ++c) {
            const int64_t t = Round(static_cast<long double>((Dark - a) * c) / Dark);
            const int64_t value = Round(c - static_cast<long double>(t) * (Dark + 1 - a) / Dark);
            table[size_t(a * 256 + c)] = ClampByte(int(value));
        }
    NoProgress quiet;
    EachRow(bitmap, quiet, [&table](uint8_t* row, int bytes) {
        for (int i = 0; i < bytes; i += PixelBytes) {
            const int a = (row[i] + row[i + 1] + row[i + 2]) / 3;
            if (a >= Dark)
                continue;
            const uint8_t* levels = table.data() + a * 256;
            row[i] = levels[row[i]];
            row[i + 1] = levels[row[i + 1]];
            row[i + 2] = levels[row[i + 2]];
        }
    });
}

void EmbossBitmap(TBitmap& bitmap, int repeats)
{
    bitmap.SetPixelFormat(pf24bit);
    constexpr int Reach = 3 * PixelBytes;  // three columns to the right
    const int bytes = bitmap.Width() * PixelBytes - Reach;
    for (int pass = 0; pass <= repeats; ++pass)
        for (int y = 0; y + 1 < bitmap.Height(); ++y) {
            uint8_t* row = bitmap.ScanLine(y);
            const uint8_t* below = std::as_const(bitmap).ScanLine(y + 1) + Reach;
            for (int i = 0; i < bytes; ++i)
                row[i] = uint8_t((row[i] + 255 - below[i]) / 2);
        }
}

void ColorTintBitmap(TBitmap& bitmap, TColor dark, TColor light, PixelProgress& progress)
{
    const TColor d = ColorToRGB(dark);
    const TColor l = ColorToRGB(light);
    const int darks[3] = {GetBValue(d), GetGValue(d), GetRValue(d)};
    const int lights[3] = {GetBValue(l), GetGValue(l), GetRValue(l)};
    uint8_t tables[3][256];
    for (int channel = 0; channel < 3; ++channel)
        for (int c = 0; c < 256; ++c)
            tables[channel][c] = ClampTrunc(static_cast<long double>(c) / 255 * (lights[channel] - darks[channel]) +
                                            darks[channel]);
    EachRow(bitmap, progress, [&tables](uint8_t* row, int bytes) {
        for (int i = 0; i < bytes; i += PixelBytes) {
            row[i] = tables[0][row[i]];
            row[i + 1] = tables[1][row[i + 1]];
            row[i + 2] = tables[2][row[i + 2]];
        }
    });
}

// --- Auto contrast ----------------------------------------------------------

namespace {

struct Levels {
    int low = 0;
    int high = 0;
};

// The lowest level present and the one below the highest present, a level
// being present when counted at least a hundredth as often as the most
// frequent one; 0 and 0 when nothing was counted.
Levels PresentLevels(const uint64_t (&counts)[256])
{
    const uint64_t peak = *std::max_element(counts + 1, counts + 256);
    Levels levels;
    if (peak == 0)
        return levels;
    const auto present = [&](int level) { return counts[level] * 100 / peak > 0; };
    for (int level = 1; level < 256; ++level)
        if (present(level)) {
            levels.low = level;
            break;
        }
    for (int level = 255; level >= 1; --level)
        if (present(level)) {
            levels.high = level - 1;
            break;
        }
    return levels;
}

}  // namespace

void AutoContrastBitmap(TBitmap& bitmap, PixelProgress& progress)
{
    bitmap.SetPixelFormat(pf24bit);
    const int height = bitmap.Height();
    RowPacer pacer(progress, std::max(0, 2 * height - 2));

    // Zeros are counted too, but never looked at.
    uint64_t counts[3][256] = {};
    for (int y = 0; y < height; ++y) {
        const uint8_t* row = std::as_const(bitmap).ScanLine(y);
        const int bytes = bitmap.Width() * PixelBytes;
        for (int i = 0; i < bytes; i += PixelBytes) {
            ++counts[0][row[i]];
            ++counts[1][row[i + 1]];
            ++counts[2][row[i + 2]];
        }
    }
    int low = 255;
    int high = 0;
    for (const auto& channel : counts) {
        const Levels levels = PresentLevels(channel);
        low = std::min(low, levels.low);
        high = std::max(high, levels.high);
    }
    if (high <= low)
        return;

    uint8_t lowered[256];
    for (int c = 0; c < 256; ++c)
        lowered[c] = uint8_t(std::max(0, c - low));
    MapBytes(bitmap, pacer, 0, lowered);
    const double factor = 255.0 / (high - low);
    uint8_t stretched[256];
    for (int c = 0; c < 256; ++c)
        stretched[c] = ClampTrunc(c * factor);
    MapBytes(bitmap, pacer, height, stretched);
}

// --- The chooser's filters --------------------------------------------------

const std::array<FilterItem, 15> FilterItems = {{
    {"Gray Scale", 0, nullptr},
    {"Sepia", 1, nullptr},
    {"Old Daviv", 2, nullptr},
    {"Invert", 3, nullptr},
    {"Dark Contrast", 13, nullptr},
    {"Laplace", 4, &LaplaceKernel},
    {"Hipass", 5, &HipassKernel},
    {"Find Edges", 6, &FindEdgesKernel},
    {"Sharpen", 7, &SharpenKernel},
    {"Edge Enhance", 8, &EdgeEnhanceKernel},
    {"Color Emboss", 9, &ColorEmbossKernel},
    {"Soften", 10, &SoftenKernel},
    {"Blur", 11, &BlurKernel},
    {"Emboss", 14, nullptr},
    {"Night Vision", 12, nullptr},
}};

void ApplyFilter(int item, TBitmap& bitmap, const FilterWeights& kernel, int bias, PixelProgress& progress)
{
    if (item < 0 || item >= int(FilterItems.size()))
        throw EInvalidGraphicOperation(QStringLiteral("There is no filter %1").arg(item));
    if (FilterItems[size_t(item)].kernel) {
        bitmap = Convolve3x3(bitmap, kernel, bias, progress);
        return;
    }
    switch (item) {
    case 0: GrayScaleBitmap(bitmap, progress); break;
    case 1: SepiaBitmap(bitmap, progress); break;
    case 2: OldDavivBitmap(bitmap, progress); break;
    case 3: InvertBitmap(bitmap, progress); break;
    case 4: DarkContrastBitmap(bitmap); break;
    case 13: EmbossBitmap(bitmap, 1); break;
    case 14: ColorTintBitmap(bitmap, TColor(0x00FF00), clBlack, progress); break;  // Night Vision
    }
}
