#include "platform/graphics/Orientation.h"

#include "platform/graphics/Bitmap.h"

#include <algorithm>
#include <cstring>

namespace {

// Where the pixel (x, y) of the meant picture lies in the stored one.
struct Mapping {
    bool swap = false;   // the meant rows are stored columns
    bool flipX = false;  // stored columns run right to left
    bool flipY = false;  // stored rows run bottom to top
};

Mapping MappingOf(int tag)
{
    return {tag >= 5, tag == 2 || tag == 3 || tag == 7 || tag == 8, tag == 3 || tag == 4 || tag == 6 || tag == 7};
}

// Tiles of the meant picture copied at a time, so that the stored rows read
// for a tile stay in the processor's cache when the sides swap.
constexpr int Tile = 64;

template <int Bytes>
void Transform(const TBitmap& stored, TBitmap& meant, const Mapping& m)
{
    const int storedWidth = stored.Width(), storedHeight = stored.Height();
    const auto source = [&](int x, int y) {
        int sx = m.swap ? y : x;
        int sy = m.swap ? x : y;
        sx = m.flipX ? storedWidth - 1 - sx : sx;
        sy = m.flipY ? storedHeight - 1 - sy : sy;
        return stored.ScanLine(sy) + int64_t(sx) * Bytes;
    };
    for (int top = 0; top < meant.Height(); top += Tile) {
        const int bottom = std::min(meant.Height(), top + Tile);
        for (int left = 0; left < meant.Width(); left += Tile) {
            const int right = std::min(meant.Width(), left + Tile);
            for (int y = top; y < bottom; ++y) {
                uint8_t* row = meant.ScanLine(y);
                for (int x = left; x < right; ++x)
                    std::memcpy(row + int64_t(x) * Bytes, source(x, y), Bytes);
            }
        }
    }
}

}  // namespace

bool IsExifOrientation(int tag) { return tag >= 1 && tag <= 8; }

bool OrientationSwapsSides(int tag) { return tag >= 5 && tag <= 8; }

TBitmap ApplyExifOrientation(const TBitmap& picture, int tag)
{
    if (!IsExifOrientation(tag) || tag == OrientationNormal || picture.Empty())
        return picture;
    TBitmap wide;
    const int bits = BitsPerPixel(picture.PixelFormat());
    const bool byteSized = bits == 8 || bits == 16 || bits == 24 || bits == 32;
    if (!byteSized) {
        wide = picture;
        wide.SetPixelFormat(pf24bit);
    }
    const TBitmap& stored = byteSized ? picture : wide;
    const Mapping m = MappingOf(tag);
    const int width = m.swap ? stored.Height() : stored.Width();
    const int height = m.swap ? stored.Width() : stored.Height();
    TBitmap meant(width, height, stored.PixelFormat(), TBitmap::RowsToFollow{});
    if (!stored.Palette().empty())
        meant.SetPalette(stored.Palette());
    meant.SetDpi(m.swap ? stored.DpiY() : stored.DpiX(), m.swap ? stored.DpiX() : stored.DpiY());
    switch (BitsPerPixel(stored.PixelFormat())) {
    case 8: Transform<1>(stored, meant, m); break;
    case 16: Transform<2>(stored, meant, m); break;
    case 32: Transform<4>(stored, meant, m); break;
    default: Transform<3>(stored, meant, m); break;
    }
    return meant;
}
