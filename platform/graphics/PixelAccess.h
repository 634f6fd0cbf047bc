#pragma once
// Reading and writing the pixels of a TBitmap row in any of its formats, and
// the platform's default palettes. Colours travel as QRgb (0xAARRGGBB).

#include "platform/graphics/Bitmap.h"

#include <QRgb>
#include <unordered_map>
#include <vector>

namespace pixels {

// Bytes of a row of `width` pixels at `bits` per pixel, padded to 4 bytes
// (64-bit so that a damaged header cannot overflow it).
inline long long RowBytes(long long width, int bits) { return ((width * bits + 31) / 32) * 4; }

inline bool IsPaletted(TPixelFormat format) { return format == pf1bit || format == pf4bit || format == pf8bit; }
inline int PaletteSize(TPixelFormat format) { return IsPaletted(format) ? 1 << BitsPerPixel(format) : 0; }

// The palette a bitmap takes when it becomes paletted without one of its own:
// black and white; the 16 standard colours; for 8 bits those 16, a 6x6x6 colour
// cube and a ramp of 24 greys.
const std::vector<TRGBQuad>& DefaultPalette(TPixelFormat format);

inline QRgb ToRgb(TColor color)
{
    const TColor c = ColorToRGB(color);
    return qRgb(GetRValue(c), GetGValue(c), GetBValue(c));
}
inline TColor ToColor(QRgb rgb) { return RGB(uint8_t(qRed(rgb)), uint8_t(qGreen(rgb)), uint8_t(qBlue(rgb))); }
inline QRgb QuadToRgb(const TRGBQuad& q) { return qRgb(q.rgbRed, q.rgbGreen, q.rgbBlue); }

// Palette index of pixel x in a 1, 4 or 8-bit row (high bits first).
inline int IndexAt(const uint8_t* row, int x, int bits)
{
    switch (bits) {
    case 1: return (row[x >> 3] >> (7 - (x & 7))) & 1;
    case 4: return (x & 1) ? (row[x >> 1] & 0x0F) : (row[x >> 1] >> 4);
    default: return row[x];
    }
}
inline void SetIndexAt(uint8_t* row, int x, int bits, int index)
{
    switch (bits) {
    case 1: {
        const uint8_t mask = uint8_t(0x80 >> (x & 7));
        row[x >> 3] = index & 1 ? (row[x >> 3] | mask) : (row[x >> 3] & ~mask);
        break;
    }
    case 4:
        row[x >> 1]
            = (x & 1) ? uint8_t((row[x >> 1] & 0xF0) | (index & 0x0F)) : uint8_t((row[x >> 1] & 0x0F) | (index << 4));
        break;
    default: row[x] = uint8_t(index);
    }
}

// Finds the palette entry nearest to a colour (squared distance, first of equals),
// remembering the answers.
class PaletteMatcher {
public:
    explicit PaletteMatcher(const std::vector<TRGBQuad>& palette) : palette_(palette) {}
    int Nearest(QRgb rgb);

private:
    const std::vector<TRGBQuad>& palette_;
    std::unordered_map<QRgb, int> cache_;
};

// Converts a row of `width` pixels to opaque QRgb values (32-bit rows keep their
// alpha byte) and back. `matcher` serves paletted formats on writing.
void ReadRow(const uint8_t* row, int width, TPixelFormat format, const std::vector<TRGBQuad>& palette, QRgb* out);
void WriteRow(const QRgb* in, int width, TPixelFormat format, PaletteMatcher* matcher, uint8_t* row);
// ReadRow of the `width` pixels from column x on.
void ReadRowPart(const uint8_t* row, int x, int width, TPixelFormat format, const std::vector<TRGBQuad>& palette,
                 QRgb* out);

}  // namespace pixels
