#include "editing/pixels/ColourAdjust.h"

#include "platform/classes/Texts.h"
#include "platform/graphics/Bitmap.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>

namespace {

using ByteTable = std::array<uint8_t, 256>;

uint8_t Limit(int64_t value) { return value < 0 ? 0 : value > 255 ? 255 : uint8_t(value); }

// Replaces every byte of every row by its channel's table entry (blue, green,
// red in the order the rows store them).
void ApplyTables(TBitmap& bitmap, const ByteTable& blue, const ByteTable& green, const ByteTable& red,
                 PixelProgress& progress)
{
    const int width = bitmap.Width();
    const int height = bitmap.Height();
    RowPacer pacer(progress, std::max(0, height - 1));
    for (int y = 0; y < height; ++y) {
        uint8_t* p = bitmap.ScanLine(y);
        for (int x = 0; x < width; ++x, p += 3) {
            p[0] = blue[p[0]];
            p[1] = green[p[1]];
            p[2] = red[p[2]];
        }
        pacer.Row(y);
    }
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
    // shift[d + 255] = d - round(d * percent / 100) for d = c - avg, so that
    // c' = avg + shift[c - avg].
    std::array<int, 511> shift;
    for (int d = -255; d <= 255; ++d)
        shift[size_t(d + 255)] = d - int(Round((long double)(int64_t(d) * percent) / 100));
    const int width = bitmap.Width();
    const int height = bitmap.Height();
    RowPacer pacer(progress, std::max(0, height - 1));
    for (int y = 0; y < height; ++y) {
        uint8_t* p = bitmap.ScanLine(y);
        for (int x = 0; x < width; ++x, p += 3) {
            const int avg = (p[0] + p[1] + p[2]) / 3;
            const int* s = shift.data() + 255 - avg;
            p[0] = Limit(avg + s[p[0]]);
            p[1] = Limit(avg + s[p[1]]);
            p[2] = Limit(avg + s[p[2]]);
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
    table[0] = 0;
    for (int i = 1; i < 256; ++i)
        table[size_t(i)] = Limit(Round(255 * std::exp(power * std::log(i / 255.0L))));
    ApplyTable(bitmap, table, progress);
}

void PrepareBitmapChanal(TBitmap& bitmap, int red, int green, int blue, PixelProgress& progress)
{
    bitmap.SetPixelFormat(pf24bit);
    ApplyTables(bitmap, ChannelTable(blue), ChannelTable(green), ChannelTable(red), progress);
}
