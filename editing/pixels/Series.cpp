#include "editing/pixels/Series.h"

#include "editing/pixels/Pixels.h"
#include "platform/classes/Texts.h"
#include "platform/graphics/Bitmap.h"

#include <algorithm>
#include <array>
#include <utility>

namespace {

constexpr int PixelBytes = 3;

uint8_t ClampRound(long double value) { return ClampByte(int(std::clamp<int64_t>(Round(value), -1, 256))); }

}  // namespace

void BlendBitmaps(TBitmap& base, TBitmap& over, int alpha)
{
    base.SetPixelFormat(pf24bit);
    over.SetPixelFormat(pf24bit);
    const long double h = (long double)alpha / 255;
    const long double l = 1 - h;
    // Every result by the pair of channels, computed once per call in the
    // same precision as pixel by pixel.
    std::array<uint8_t, 256 * 256> table;
    for (int b = 0; b < 256; ++b)
        for (int o = 0; o < 256; ++o)
            table[size_t(b) * 256 + size_t(o)] = ClampRound(h * b + l * o);
    const int width = std::min(base.Width(), over.Width());
    const int height = std::min(base.Height(), over.Height());
    for (int y = 0; y < height; ++y) {
        const uint8_t* b = std::as_const(base).ScanLine(y);
        uint8_t* o = over.ScanLine(y);
        for (size_t i = 0; i < size_t(width) * PixelBytes; ++i)
            o[i] = table[size_t(b[i]) * 256 + o[i]];
    }
}

bool AlphaBlend(TBitmap& dest, const TBitmap& source, uint8_t constantAlpha)
{
    if (dest.PixelFormat() != pf32bit || source.PixelFormat() != pf32bit || dest.Width() != source.Width() ||
        dest.Height() != source.Height())
        return false;
    const long double a = constantAlpha;
    for (int y = 0; y < dest.Height(); ++y) {
        const uint8_t* s = source.ScanLine(y);
        uint8_t* d = dest.ScanLine(y);
        for (int x = 0; x < dest.Width(); ++x, s += 4, d += 4) {
            const long double keep = 1 - s[3] * a / 255 / 255;
            for (int c = 0; c < 4; ++c)
                d[c] = ClampRound(s[c] * a / 255 + d[c] * keep);
        }
    }
    return true;
}
