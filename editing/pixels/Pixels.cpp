#include "editing/pixels/Pixels.h"

#include "platform/classes/Texts.h"
#include "platform/core/SysUtils.h"
#include "platform/graphics/Bitmap.h"

#include <QString>
#include <algorithm>
#include <climits>
#include <cstring>
#include <utility>
#include <vector>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace {

// The side of the square blocks a quarter turn copies at a time: a block's
// source and target rows stay in the cache while it is copied.
constexpr int Tile = 64;

// Copies one pixel with a 4-byte load and store: the byte after each is read
// and overwritten as well, so only where that byte exists and is written
// again afterwards.
inline void CopyPixelWide(uint8_t* to, const uint8_t* from)
{
    uint32_t value;
    std::memcpy(&value, from, sizeof value);
    std::memcpy(to, &value, sizeof value);
}

#if defined(__x86_64__)
// Reverses pixels in runs of five while at least one pixel stays before the
// run loaded (the load starts a byte early) and one after it (the store's
// sixteenth byte belongs to the next run); returns the pixels written.
__attribute__((target("ssse3"))) int ReverseFivesSsse3(const uint8_t* in, int width, uint8_t* out)
{
    // Byte 1 + 3k + c of the load is channel c of the run's pixel k; the
    // output takes the run's pixels last first.
    const __m128i reverse = _mm_setr_epi8(13, 14, 15, 10, 11, 12, 7, 8, 9, 4, 5, 6, 1, 2, 3, 0);
    int x = 0;
    for (; x + 5 + 1 < width; x += 5) {
        const uint8_t* run = in + size_t(width - 5 - x) * PixelBytes - 1;
        const __m128i pixels = _mm_loadu_si128(reinterpret_cast<const __m128i*>(run));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + size_t(x) * PixelBytes), _mm_shuffle_epi8(pixels, reverse));
    }
    return x;
}
#endif

// Writes the pixels of in (width of them, readable 4 bytes past the last) to
// out in reverse order.
void ReverseRow(const uint8_t* in, int width, uint8_t* out)
{
    int x = 0;
#if defined(__x86_64__)
    // Five pixels at a time, loaded from one byte before them so the load
    // stays within the row; each store's last byte is written again next.
    if (__builtin_cpu_supports("ssse3"))
        x = ReverseFivesSsse3(in, width, out);
#endif
    for (; x + 1 < width; ++x)
        CopyPixelWide(out + size_t(x) * PixelBytes, in + size_t(width - 1 - x) * PixelBytes);
    if (x < width)
        std::memcpy(out + size_t(x) * PixelBytes, in, PixelBytes);
}

}  // namespace

uint8_t ClampRound(long double value) { return ClampByte(int(std::clamp<int64_t>(Round(value), -1, 256))); }

void FlipBitmap(TBitmap& bitmap, bool horizontal, PixelProgress& progress)
{
    bitmap.SetPixelFormat(pf24bit);
    const int width = bitmap.Width();
    const int height = bitmap.Height();
    if (horizontal) {
        RowPacer pacer(progress, std::max(0, height - 1));
        // Each row goes to a copy with room for the wide reads, and back reversed.
        std::vector<uint8_t> copy(size_t(width) * PixelBytes + 16);
        for (int y = 0; y < height; ++y) {
            uint8_t* row = bitmap.ScanLine(y);
            std::memcpy(copy.data(), row, size_t(width) * PixelBytes);
            ReverseRow(copy.data(), width, row);
            pacer.Row(y);
        }
        return;
    }
    RowPacer pacer(progress, height / 2);
    const size_t rowBytes = size_t(width) * PixelBytes;
    for (int i = 0; i < height / 2; ++i) {
        uint8_t* top = bitmap.ScanLine(i);
        std::swap_ranges(top, top + rowBytes, bitmap.ScanLine(height - 1 - i));
        pacer.Row(i);
    }
}

void RotateBitmap(TBitmap& bitmap, int angle, PixelProgress& progress)
{
    const bool clockwise = angle == 90;
    if (!clockwise && angle != 270 && angle != -90)
        throw EInvalidGraphicOperation(QStringLiteral("Cannot turn a picture by %1 degrees").arg(angle));
    bitmap.SetPixelFormat(pf24bit);
    const TBitmap& source = bitmap;
    const int width = source.Width();
    const int height = source.Height();
    TBitmap turned(height, width, pf24bit, TBitmap::RowsToFollow{});

    // Target (c, r) is source (r, H-1-c) clockwise and source (W-1-r, c)
    // counter-clockwise: target column c reads one source row, whose address
    // the array holds, at a column that moves with the target row.
    std::vector<const uint8_t*> rows(static_cast<size_t>(height));
    for (int c = 0; c < height; ++c)
        rows[size_t(c)] = source.ScanLine(clockwise ? height - 1 - c : c);
    std::vector<uint8_t*> targets(static_cast<size_t>(width));
    for (int r = 0; r < width; ++r)
        targets[size_t(r)] = turned.ScanLine(r);

    RowPacer pacer(progress, std::max(0, width - 1));
    for (int r0 = 0; r0 < width; r0 += Tile) {
        const int r1 = std::min(width, r0 + Tile);
        for (int c0 = 0; c0 < height; c0 += Tile) {
            const int c1 = std::min(height, c0 + Tile);
            for (int r = r0; r < r1; ++r) {
                const int sourceColumn = clockwise ? r : width - 1 - r;
                const size_t column = size_t(sourceColumn) * PixelBytes;
                uint8_t* target = targets[size_t(r)] + size_t(c0) * PixelBytes;
                // Wide copies read the byte after the pixel (there is one
                // unless it is a row's last) and write the byte after it, which
                // the next pixel of the target row overwrites; a row's last
                // pixel is copied narrow.
                const int wideEnd = sourceColumn + 1 < width ? std::min(c1, height - 1) : c0;
                int c = c0;
                for (; c < wideEnd; ++c, target += PixelBytes)
                    CopyPixelWide(target, rows[size_t(c)] + column);
                for (; c < c1; ++c, target += PixelBytes)
                    std::memcpy(target, rows[size_t(c)] + column, PixelBytes);
            }
        }
        pacer.Row(r1 - 1);
    }
    bitmap = std::move(turned);
}

void AddCanvas(TBitmap& bitmap, long double scale, int right, int left, int top, int bottom, TColor colour)
{
    const int64_t r = Round(right / scale);
    const int64_t l = Round(left / scale);
    const int64_t t = Round(top / scale);
    const int64_t b = Round(bottom / scale);
    bitmap.SetPixelFormat(pf24bit);
    const int64_t width = int64_t(bitmap.Width()) + r + l;
    const int64_t height = int64_t(bitmap.Height()) + t + b;
    if (r < 0 || l < 0 || t < 0 || b < 0 || width > INT_MAX || height > INT_MAX)
        throw EOutOfResources(QStringLiteral("Picture of %1 x %2 pixels is too large").arg(width).arg(height));

    TBitmap framed(int(width), int(height), pf24bit, TBitmap::RowsToFollow{});
    const TColor rgb = ColorToRGB(colour);
    const uint8_t fill[PixelBytes] = {GetBValue(rgb), GetGValue(rgb), GetRValue(rgb)};
    // One row of the colour, copied into the border rows and the side borders.
    std::vector<uint8_t> plain(static_cast<size_t>(width) * PixelBytes);
    for (size_t i = 0; i < plain.size(); i += PixelBytes)
        std::memcpy(&plain[i], fill, PixelBytes);
    const size_t pictureBytes = size_t(bitmap.Width()) * PixelBytes;
    const size_t leftBytes = size_t(l) * PixelBytes;
    const size_t rightBytes = size_t(r) * PixelBytes;
    for (int y = 0; y < int(height); ++y) {
        uint8_t* row = framed.ScanLine(y);
        const int sourceRow = y - int(t);
        if (sourceRow < 0 || sourceRow >= bitmap.Height()) {
            std::memcpy(row, plain.data(), plain.size());
            continue;
        }
        std::memcpy(row, plain.data(), leftBytes);
        std::memcpy(row + leftBytes, std::as_const(bitmap).ScanLine(sourceRow), pictureBytes);
        std::memcpy(row + leftBytes + pictureBytes, plain.data(), rightBytes);
    }
    bitmap = std::move(framed);
}
