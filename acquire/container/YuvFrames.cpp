/*
 * Converts YUV frames to 24-bit rows in one shared loop fed by a small description of each layout.
 * A public decoder hands its plane order or byte offsets to Planar or Packed, or unpacks words
 * itself as DecodeCLJR does; these give Decode a callback that spreads one frame row into a Y, U
 * and V value per pixel. Decode checks the sizes before the first callback, then picks the target
 * row and does the colour arithmetic, so a new layout needs only its frame size and its row
 * callback.
 */
#include "acquire/container/YuvFrames.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <vector>

namespace {

uint8_t Clamp(int v) { return uint8_t(std::clamp(v, 0, 255)); }

// Decodes row by row: row(r, y, u, v) gives the luma and chroma of every pixel
// of frame row r, which needs frameBytes bytes in all.
template <class Row>
bool Decode(TIEBitmap& bitmap, size_t size, int64_t frameBytes, bool topDown, Row row)
{
    const int width = bitmap.Width(), height = bitmap.Height();
    // frameBytes is worked out from the bitmap's own width and height, so this test keeps the
    // callbacks' reads inside the frame. A frame longer than needed is accepted and its tail
    // ignored.
    if (bitmap.PixelFormat() != ie24RGB || width < 1 || height < 1 || frameBytes > int64_t(size))
        return false;
    const auto n = static_cast<size_t>(width);
    std::vector<uint8_t> y(n), u(n), v(n);
    for (int r = 0; r < height; ++r) {
        row(int64_t(r), y.data(), u.data(), v.data());
        uint8_t* out = bitmap.ScanlinePtr(topDown ? r : height - 1 - r);
        for (int x = 0; x < width; ++x, out += 3) {
            // The factors are scaled by 256, and 128 rounds the later shift by 8. White, Y 235
            // with U and V 128, gives 298 * 219 + 128 = 65390, and 65390 >> 8 = 255. With V 240
            // red reaches 434, hence the clamp.
            const int c = 298 * (y[size_t(x)] - 16) + 128, d = u[size_t(x)] - 128, e = v[size_t(x)] - 128;
            out[0] = Clamp((c + 516 * d) >> 8);
            out[1] = Clamp((c - 100 * d - 208 * e) >> 8);
            out[2] = Clamp((c + 409 * e) >> 8);
        }
    }
    bitmap.ScanlinePtr(0);  // writes back the last row of a file store
    return true;
}

// Planes Y, then the two chroma planes of one value per sx x sy pixels.
bool Planar(const uint8_t* p, size_t size, TIEBitmap& bitmap, bool topDown, int sx, int sy, bool uFirst)
{
    const int64_t w = bitmap.Width(), h = bitmap.Height();
    // Chroma sizes round up so that an odd last column or row still has its value. For 5 x 3
    // pixels with 2 x 2 sharing the chroma planes are 3 x 2: they start at bytes 15 and 21, and
    // the frame needs 27.
    const int64_t cw = (w + sx - 1) / sx, ch = (h + sy - 1) / sy;
    const int64_t first = w * h, second = first + cw * ch;
    const int64_t uPlane = uFirst ? first : second, vPlane = uFirst ? second : first;
    return Decode(bitmap, size, second + cw * ch, topDown, [&](int64_t r, uint8_t* y, uint8_t* u, uint8_t* v) {
        std::memcpy(y, p + r * w, size_t(w));
        // The division must come first: rows 2 and 3 both give 1 * cw when sy is 2.
        const int64_t chromaRow = r / sy * cw;
        for (int64_t x = 0; x < w; ++x) {
            u[x] = p[uPlane + chromaRow + x / sx];
            v[x] = p[vPlane + chromaRow + x / sx];
        }
    });
}

// A packed group of pixels: its size in pixels and bytes, and for each pixel
// of it the offsets of its Y, U and V bytes.
struct Group {
    // Only the first pixels entries of each offset array are read, so shorter groups leave the
    // rest zero.
    int pixels, bytes;
    std::array<uint8_t, 8> y, u, v;
};

bool Packed(const uint8_t* p, size_t size, TIEBitmap& bitmap, bool topDown, const Group& g)
{
    const int64_t w = bitmap.Width();
    // A row is made of whole groups: 5 pixels in groups of 2 pixels and 4 bytes take 3 groups, 12
    // bytes.
    const int64_t stride = (w + g.pixels - 1) / g.pixels * g.bytes;
    return Decode(bitmap, size, stride * bitmap.Height(), topDown, [&](int64_t r, uint8_t* y, uint8_t* u, uint8_t* v) {
        const uint8_t* row = p + r * stride;
        for (int64_t x = 0; x < w; ++x) {
            const uint8_t* group = row + x / g.pixels * g.bytes;
            const auto i = size_t(x % g.pixels);
            y[x] = group[g.y[i]];
            u[x] = group[g.u[i]];
            v[x] = group[g.v[i]];
        }
    });
}

}  // namespace

bool DecodeI420(const uint8_t* pixels, size_t size, TIEBitmap& bitmap, bool topDown)
{
    return Planar(pixels, size, bitmap, topDown, 2, 2, true);
}

bool DecodeYV12(const uint8_t* pixels, size_t size, TIEBitmap& bitmap, bool topDown)
{
    return Planar(pixels, size, bitmap, topDown, 2, 2, false);
}

bool DecodeYVU9(const uint8_t* pixels, size_t size, TIEBitmap& bitmap, bool topDown)
{
    return Planar(pixels, size, bitmap, topDown, 4, 4, false);
}

bool DecodeYUY2(const uint8_t* pixels, size_t size, TIEBitmap& bitmap, bool topDown)
{
    return Packed(pixels, size, bitmap, topDown, {2, 4, {0, 2}, {1, 1}, {3, 3}});
}

bool DecodeYVYU(const uint8_t* pixels, size_t size, TIEBitmap& bitmap, bool topDown)
{
    return Packed(pixels, size, bitmap, topDown, {2, 4, {0, 2}, {3, 3}, {1, 1}});
}

bool DecodeUYVY(const uint8_t* pixels, size_t size, TIEBitmap& bitmap, bool topDown)
{
    return Packed(pixels, size, bitmap, topDown, {2, 4, {1, 3}, {0, 0}, {2, 2}});
}

bool DecodeY41P(const uint8_t* pixels, size_t size, TIEBitmap& bitmap, bool topDown)
{
    // Pixels 0 to 3 share the chroma at bytes 0 and 2, pixels 4 to 7 that at bytes 4 and 6.
    return Packed(pixels, size, bitmap, topDown,
                  {8, 12, {1, 3, 5, 7, 8, 9, 10, 11}, {0, 0, 0, 0, 4, 4, 4, 4}, {2, 2, 2, 2, 6, 6, 6, 6}});
}

bool DecodeY211(const uint8_t* pixels, size_t size, TIEBitmap& bitmap, bool topDown)
{
    // Each stored luma serves two neighbours: pixels 0 and 1 read byte 0, pixels 2 and 3 read byte
    // 2.
    return Packed(pixels, size, bitmap, topDown, {4, 4, {0, 0, 2, 2}, {1, 1, 1, 1}, {3, 3, 3, 3}});
}

bool DecodeIYU1(const uint8_t* pixels, size_t size, TIEBitmap& bitmap, bool topDown)
{
    return Packed(pixels, size, bitmap, topDown, {4, 6, {1, 2, 4, 5}, {0, 0, 0, 0}, {3, 3, 3, 3}});
}

bool DecodeIYU2(const uint8_t* pixels, size_t size, TIEBitmap& bitmap, bool topDown)
{
    return Packed(pixels, size, bitmap, topDown, {1, 3, {1}, {0}, {2}});
}

bool DecodeCLJR(const uint8_t* pixels, size_t size, TIEBitmap& bitmap, bool topDown)
{
    const int64_t w = bitmap.Width();
    const int64_t stride = (w + 3) / 4 * 4;
    return Decode(bitmap, size, stride * bitmap.Height(), topDown, [&](int64_t r, uint8_t* y, uint8_t* u, uint8_t* v) {
        const uint8_t* row = pixels + r * stride;
        for (int64_t x = 0; x < w; ++x) {
            const uint8_t* p = row + x / 4 * 4;
            // Built byte by byte, so the result does not depend on the processor's byte order.
            const uint32_t word = uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
            // Pixel 0 shifts by 12 and pixel 3 by 27, the top five bits.
            const uint32_t luma = (word >> (12 + 5 * (x % 4))) & 31;
            y[x] = uint8_t(luma << 3 | luma >> 2);  // five bits spread over eight
            // Chroma is only shifted, which keeps the neutral value exact: 32 becomes 128.
            u[x] = uint8_t(((word >> 6) & 63) << 2);
            v[x] = uint8_t((word & 63) << 2);
        }
    });
}
