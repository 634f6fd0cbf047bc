#include "editing/pixels/Series.h"

#include "editing/pixels/Pixels.h"
#include "platform/classes/Texts.h"
#include "platform/graphics/Bitmap.h"

#include <algorithm>

namespace {

// One row of Round(h * base + (1 - h) * over), h = alpha / 255, into out (which
// may be an input). With n = alpha * base + (255 - alpha) * over that is
// n / 255 rounded; n / 255 is never half way, so it is (n + 127) div 255, the
// division done as (y + 1 + y div 256) div 256, exact below 65535.
#if defined(__GNUC__) && !defined(__clang__)
[[gnu::optimize("tree-vectorize")]]
#endif
void BlendRow(const uint8_t* base, const uint8_t* over, uint8_t* out, size_t count, int alpha)
{
    const uint16_t a = uint16_t(std::clamp(alpha, 0, 255));
    const uint16_t c = uint16_t(255 - a);
    for (size_t i = 0; i < count; ++i) {
        const uint16_t y = uint16_t(a * base[i] + c * over[i] + 127);
        out[i] = uint8_t((y + 1 + (y >> 8)) >> 8);
    }
}

}  // namespace

void BlendIntoBase(TBitmap& base, const TBitmap& over24, int alpha)
{
    base.SetPixelFormat(pf24bit);
    TBitmap converted;
    if (over24.PixelFormat() != pf24bit) {
        converted = over24;
        converted.SetPixelFormat(pf24bit);
    }
    const TBitmap& over = over24.PixelFormat() == pf24bit ? over24 : converted;
    const int width = std::min(base.Width(), over.Width());
    const int height = std::min(base.Height(), over.Height());
    for (int y = 0; y < height; ++y)
        BlendRow(base.ScanLine(y), over.ScanLine(y), base.ScanLine(y), size_t(width) * PixelBytes, alpha);
}

bool AlphaBlend(TBitmap& dest, const TBitmap& source, uint8_t constantAlpha)
{
    if (dest.PixelFormat() != pf32bit || source.PixelFormat() != pf32bit || dest.Width() != source.Width()
        || dest.Height() != source.Height())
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
