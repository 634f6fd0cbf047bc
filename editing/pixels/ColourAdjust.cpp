/*
 * Works each adjustment's formula out into byte tables before a pixel is touched, so the long
 * double arithmetic runs once per table entry and not once per byte. Brightness, contrast, gamma
 * and the per-channel change all end in ApplyTables, which hands three tables and a gauge to
 * MapBytes. Saturation walks the rows itself, as its lookup also needs the pixel's mean. The
 * 24-bit format has to be set before rows are read, because the lookups step three bytes a pixel.
 */
#include "editing/pixels/ColourAdjust.h"

#include "editing/pixels/ChannelTables.h"
#include "platform/classes/Texts.h"
#include "platform/graphics/Bitmap.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

namespace {

using ByteTable = std::array<uint8_t, 256>;

// Takes 64 bits so that a result outside the byte range is limited before it is narrowed: a plain
// cast would turn 300 into 44.
uint8_t Limit(int64_t value) { return value < 0 ? 0 : value > 255 ? 255 : uint8_t(value); }

// Replaces every byte of every row by its channel's table entry (blue, green,
// red in the order the rows store them).
void ApplyTables(TBitmap& bitmap, const ByteTable& blue, const ByteTable& green, const ByteTable& red,
                 PixelProgress& progress)
{
    ChannelTables tables;
    std::memcpy(tables[0], blue.data(), blue.size());
    std::memcpy(tables[1], green.data(), green.size());
    std::memcpy(tables[2], red.data(), red.size());
    // The gauge ends at the last row's number; max keeps that at 0 for a bitmap without rows.
    RowPacer pacer(progress, std::max(0, bitmap.Height() - 1));
    MapBytes(bitmap, pacer, 0, 1, tables);
}

void ApplyTable(TBitmap& bitmap, const ByteTable& table, PixelProgress& progress)
{
    ApplyTables(bitmap, table, table, table, progress);
}

// c' = trunc(c - (c / 100) * percent), limited.
ByteTable ChannelTable(int percent)
{
    ByteTable table;
    for (int c = 0; c < 256; ++c)
        table[size_t(c)] = Limit(Trunc(c - (c / 100.0L) * percent));
    return table;
}

}  // namespace

void PrepareBitmapBright(TBitmap& bitmap, double amount, PixelProgress& progress)
{
    bitmap.SetPixelFormat(pf24bit);
    ByteTable table;
    for (int c = 0; c < 256; ++c)
        table[size_t(c)] = Limit(Trunc((c / 100.0L) * amount + c));
    ApplyTable(bitmap, table, progress);
}

double ContrastFactor(int amount)
{
    if (amount > 0)
        return double(amount / 10.0L + 1);
    // -25 gives 0.5 and -100 gives 0, which puts every level at 128; below -100 the factor is
    // negative and the levels are inverted.
    return double(1 - std::sqrt((long double)-amount) / 10);
}

void PreparationContrastImage(TBitmap& bitmap, int amount, bool pivotMiddle, PixelProgress& progress)
{
    (void)pivotMiddle;  // 128 is the pivot of every channel
    if (amount == 0)
        return;
    bitmap.SetPixelFormat(pf24bit);
    const double factor = ContrastFactor(amount);
    ByteTable table;
    for (int c = 0; c < 256; ++c)
        table[size_t(c)] = Limit(128 + Trunc((long double)(c - 128) * factor));
    ApplyTable(bitmap, table, progress);
}

void PrepareBitmapBWPersent(TBitmap& bitmap, int percent, PixelProgress& progress)
{
    bitmap.SetPixelFormat(pf24bit);
    // The mean of a pixel by the sum of its channels.
    std::array<uint8_t, 766> mean;
    // Three channels of 255 add up to 765, hence 766 entries.
    for (size_t sum = 0; sum < mean.size(); ++sum)
        mean[sum] = uint8_t(sum / 3);
    // With d = c - avg, c' = avg + d - round(d * percent / 100), limited:
    // a row of 256 results for each mean.
    std::vector<uint8_t> result(size_t(256) * 256);
    // Rounds once per difference d. With percent 50, mean 100 and level 130, d is 30, shifted is
    // 15 and the result 115.
    for (int d = -255; d <= 255; ++d) {
        const int shifted = d - int(Round((long double)(int64_t(d) * percent) / 100));
        // The bounds keep avg + d within 0..255, so each cell of the table is filled exactly once.
        for (int avg = std::max(0, -d); avg <= std::min(255, 255 - d); ++avg)
            result[size_t(avg) * 256 + size_t(avg + d)] = Limit(avg + shifted);
    }
    const size_t rowBytes = size_t(bitmap.Width()) * 3;
    const int height = bitmap.Height();
    RowPacer pacer(progress, std::max(0, height - 1));
    for (int y = 0; y < height; ++y) {
        uint8_t* p = bitmap.ScanLine(y);
        for (uint8_t* end = p + rowBytes; p != end; p += 3) {
            // The mean is taken before p[0] is overwritten, so all three channels use the original
            // pixel's row.
            const uint8_t* row = result.data() + size_t(mean[size_t(p[0] + p[1] + p[2])]) * 256;
            p[0] = row[p[0]];
            p[1] = row[p[1]];
            p[2] = row[p[2]];
        }
        pacer.Row(y);
    }
}

void PreparationGammaImage(TBitmap& bitmap, double gamma, PixelProgress& progress)
{
    bitmap.SetPixelFormat(pf24bit);
    if (gamma == 0)
        gamma = 0.01;
    const long double power = 1.0L / gamma;
    ByteTable table;
    // Set by hand because the logarithm of 0 is not finite; the loop starts at 1.
    table[0] = 0;
    for (int i = 1; i < 256; ++i)
        table[size_t(i)] = Limit(Round(255 * std::exp(power * std::log(i / 255.0L))));
    ApplyTable(bitmap, table, progress);
}

void PrepareBitmapChanal(TBitmap& bitmap, int red, int green, int blue, PixelProgress& progress)
{
    bitmap.SetPixelFormat(pf24bit);
    // The tables go in as blue, green, red, the reverse of the parameters.
    ApplyTables(bitmap, ChannelTable(blue), ChannelTable(green), ChannelTable(red), progress);
}
