/*
 * Converts bitmap rows between their stored formats and QRgb, and supplies the default palettes.
 * Paletted rows go through IndexAt and SetIndexAt: reading looks each index up in the palette,
 * writing asks a PaletteMatcher for the nearest entry. Rows of 24 and 32 bits hold blue, green and
 * red in that order, while the 15 and 16-bit formats pack them into a word with its low byte
 * first.
 */
#include "platform/graphics/PixelAccess.h"

namespace pixels {

namespace {
std::vector<TRGBQuad> MakeStandard16()
{
    static const uint32_t rgb[16] = {0x000000, 0x800000, 0x008000, 0x808000, 0x000080, 0x800080, 0x008080, 0xC0C0C0,
                                     0x808080, 0xFF0000, 0x00FF00, 0xFFFF00, 0x0000FF, 0xFF00FF, 0x00FFFF, 0xFFFFFF};
    std::vector<TRGBQuad> palette;
    // Each constant is 0xRRGGBB while the quad starts with blue: 0x800000 becomes {0, 0, 0x80, 0},
    // a dark red.
    for (uint32_t c : rgb)
        palette.push_back({uint8_t(c), uint8_t(c >> 8), uint8_t(c >> 16), 0});
    return palette;
}

std::vector<TRGBQuad> MakeDefault256()
{
    std::vector<TRGBQuad> palette = MakeStandard16();
    // Six levels 51 apart run from 0 to 255, blue changing fastest, so a cube colour lies at index
    // 16 + 36r + 6g + b. With the 24 greys after it, from 8 to 238, the count is 16 + 216 + 24 =
    // 256.
    for (int r = 0; r < 6; ++r)
        for (int g = 0; g < 6; ++g)
            for (int b = 0; b < 6; ++b)
                palette.push_back({uint8_t(b * 51), uint8_t(g * 51), uint8_t(r * 51), 0});
    for (int i = 0; i < 24; ++i) {
        const uint8_t v = uint8_t(8 + i * 10);
        palette.push_back({v, v, v, 0});
    }
    return palette;
}
}  // namespace

const std::vector<TRGBQuad>& DefaultPalette(TPixelFormat format)
{
    static const std::vector<TRGBQuad> mono = {{0, 0, 0, 0}, {255, 255, 255, 0}};
    static const std::vector<TRGBQuad> sixteen = MakeStandard16();
    static const std::vector<TRGBQuad> full = MakeDefault256();
    static const std::vector<TRGBQuad> none;
    switch (format) {
    case pf1bit: return mono;
    case pf4bit: return sixteen;
    case pf8bit: return full;
    default: return none;
    }
}

int PaletteMatcher::Nearest(QRgb rgb)
{
    // Alpha plays no part in the distance; setting it lets colours that differ in alpha alone
    // share one cache entry. The cached answers hold only while the palette stays unchanged.
    rgb |= 0xFF000000u;
    const auto found = cache_.find(rgb);
    if (found != cache_.end())
        return found->second;
    int best = 0;
    long bestDistance = -1;
    for (size_t i = 0; i < palette_.size(); ++i) {
        const long dr = long(qRed(rgb)) - palette_[i].rgbRed;
        const long dg = long(qGreen(rgb)) - palette_[i].rgbGreen;
        const long db = long(qBlue(rgb)) - palette_[i].rgbBlue;
        const long distance = dr * dr + dg * dg + db * db;
        if (bestDistance < 0 || distance < bestDistance) {
            best = int(i);
            bestDistance = distance;
            if (distance == 0)
                break;
        }
    }
    cache_.emplace(rgb, best);
    return best;
}

void ReadRow(const uint8_t* row, int width, TPixelFormat format, const std::vector<TRGBQuad>& palette, QRgb* out)
{
    switch (format) {
    case pf1bit:
    case pf4bit:
    case pf8bit: {
        const int bits = BitsPerPixel(format);
        for (int x = 0; x < width; ++x) {
            // An index past the end of a short palette gives black instead of a read outside the
            // vector.
            const size_t index = size_t(IndexAt(row, x, bits));
            out[x] = index < palette.size() ? QuadToRgb(palette[index]) : qRgb(0, 0, 0);
        }
        break;
    }
    case pf15bit:
    case pf16bit:
        for (int x = 0; x < width; ++x) {
            const unsigned w = row[2 * x] | (row[2 * x + 1] << 8);
            int r, g, b;
            if (format == pf15bit) {
                r = (w >> 10) & 31, g = (w >> 5) & 31, b = w & 31;
                // The top bits are repeated below so that the full range is reached: 31 becomes
                // 248 | 7 = 255, and 16 becomes 128 | 4 = 132.
                g = (g << 3) | (g >> 2);
            } else {
                r = (w >> 11) & 31, g = (w >> 5) & 63, b = w & 31;
                g = (g << 2) | (g >> 4);
            }
            out[x] = qRgb((r << 3) | (r >> 2), g, (b << 3) | (b >> 2));
        }
        break;
    case pf32bit:
        for (int x = 0; x < width; ++x)
            out[x] = qRgba(row[4 * x + 2], row[4 * x + 1], row[4 * x], row[4 * x + 3]);
        break;
    default:
        for (int x = 0; x < width; ++x)
            out[x] = qRgb(row[3 * x + 2], row[3 * x + 1], row[3 * x]);
        break;
    }
}

void ReadRowPart(const uint8_t* row, int x, int width, TPixelFormat format, const std::vector<TRGBQuad>& palette,
                 QRgb* out)
{
    const int bits = BitsPerPixel(format);
    if (bits >= 8) {
        ReadRow(row + size_t(x) * size_t(bits / 8), width, format, palette, out);
        return;
    }
    // Below 8 bits a pixel may start inside a byte, so the column goes into the index: at 4 bits,
    // pixel 3 is the low half of byte 1.
    for (int i = 0; i < width; ++i) {
        const size_t index = size_t(IndexAt(row, x + i, bits));
        out[i] = index < palette.size() ? QuadToRgb(palette[index]) : qRgb(0, 0, 0);
    }
}

void WriteRow(const QRgb* in, int width, TPixelFormat format, PaletteMatcher* matcher, uint8_t* row)
{
    switch (format) {
    case pf1bit:
    case pf4bit:
    case pf8bit: {
        // The matcher must not be null here; the other formats do not touch it.
        const int bits = BitsPerPixel(format);
        for (int x = 0; x < width; ++x)
            SetIndexAt(row, x, bits, matcher->Nearest(in[x]));
        break;
    }
    case pf15bit:
    case pf16bit:
        for (int x = 0; x < width; ++x) {
            // The low bits are cut off, not rounded, so a value widened by ReadRow returns to
            // itself: 132 >> 3 = 16.
            const unsigned r = qRed(in[x]) >> 3, b = qBlue(in[x]) >> 3;
            const unsigned w = format == pf15bit ? (r << 10) | ((qGreen(in[x]) >> 3) << 5) | b
                                                 : (r << 11) | ((qGreen(in[x]) >> 2) << 5) | b;
            row[2 * x] = uint8_t(w);
            row[2 * x + 1] = uint8_t(w >> 8);
        }
        break;
    case pf32bit:
        for (int x = 0; x < width; ++x) {
            row[4 * x] = uint8_t(qBlue(in[x]));
            row[4 * x + 1] = uint8_t(qGreen(in[x]));
            row[4 * x + 2] = uint8_t(qRed(in[x]));
            row[4 * x + 3] = uint8_t(qAlpha(in[x]));
        }
        break;
    default:
        for (int x = 0; x < width; ++x) {
            row[3 * x] = uint8_t(qBlue(in[x]));
            row[3 * x + 1] = uint8_t(qGreen(in[x]));
            row[3 * x + 2] = uint8_t(qRed(in[x]));
        }
        break;
    }
}

}  // namespace pixels
