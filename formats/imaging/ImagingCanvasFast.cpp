// The A8R8G8B8 canvas: row pointers, byte blending and 16.16 fixed-point stretching.

#include "formats/imaging/ImagingCanvases.h"

#include "formats/imaging/ImagingFormats.h"
#include "formats/imaging/ImagingUtility.h"

#include <algorithm>

namespace {

bool SupportsARGB32(DataFormat format) { return format == ifA8R8G8B8; }

// One channel between two samples weighed by a 16-bit fraction, rounded.
inline uint32_t Lerp16(uint32_t a, uint32_t b, uint32_t fraction)
{
    // The half added before the shift rounds to nearest: 10 and 21 at fraction 0x8000 give 15.5
    // plus 0.5, so 16. The largest sum, 255 * 0x10000 + 0x8000, still fits in 32 bits.
    return (a * (0x10000 - fraction) + b * fraction + 0x8000) >> 16;
}

// Blends each pair horizontally by fx, then the two results vertically by fy. Alpha is
// interpolated like the colours, which are not weighted by it.
Color32 Bilinear(Color32 c00, Color32 c10, Color32 c01, Color32 c11, uint32_t fx, uint32_t fy)
{
    Color32 result;
    for (int k = 0; k < 4; ++k)
        result.Channels[k] = uint8_t(
            Lerp16(Lerp16(c00.Channels[k], c10.Channels[k], fx), Lerp16(c01.Channels[k], c11.Channels[k], fx), fy));
    return result;
}

}  // namespace

Color32 BlendOver32(Color32 source, Color32 dest)
{
    // An opaque source replaces the destination and a transparent one leaves
    // it as it is; the byte formula alone would darken the one (255 over 0
    // gives 254) and raise the other's alpha by one.
    const uint32_t s = source.A;
    if (s == 255)
        return source;
    if (s == 0)
        return dest;
    // The resulting alpha plus one. It is at least s + 1, so the division below has a nonzero
    // divisor and c stays under 256, which keeps 256 - c positive. For s = 128 over an opaque
    // pixel r is 127 + 128 + 1 = 256 and c is 128, so 200 over 100 gives 150.
    const uint32_t r = (((256 - s) * dest.A) >> 8) + s + 1;
    const uint32_t c = s * 256 / r;
    Color32 result;
    result.B = uint8_t((c * source.B + (256 - c) * dest.B) >> 8);
    result.G = uint8_t((c * source.G + (256 - c) * dest.G) >> 8);
    result.R = uint8_t((c * source.R + (256 - c) * dest.R) >> 8);
    // An opaque destination makes r exactly 256, which would wrap to 0 in a byte without this
    // limit.
    result.A = uint8_t(std::min<uint32_t>(r, 255));
    return result;
}

const TImagingCanvasClass& TFastARGB32Canvas::Class()
{
    static const TImagingCanvasClass canvasClass{"TFastARGB32Canvas", SupportsARGB32,
                                                 [](TImageData* image) -> std::unique_ptr<TImagingCanvas> {
                                                     return std::make_unique<TFastARGB32Canvas>(image);
                                                 }};
    return canvasClass;
}

TFastARGB32Canvas::TFastARGB32Canvas(TImageData* image) : TImagingCanvas(image, SupportsARGB32)
{
    // The base constructor runs only its own state update, so the row table has to be filled here.
    TFastARGB32Canvas::UpdateCanvasState();
}

// The table holds raw pointers into the image's pixel buffer. Once that buffer is reallocated they
// are stale, so this must run again before any further drawing. Rows lie Width * 4 bytes apart,
// without padding.
void TFastARGB32Canvas::UpdateCanvasState()
{
    TImagingCanvas::UpdateCanvasState();
    TImageData& image = *ImageData();
    rows_.resize(size_t(image.Height));
    for (int32_t y = 0; y < image.Height; ++y)
        rows_[size_t(y)] = reinterpret_cast<Color32*>(image.Bits.get() + int64_t(y) * image.Width * 4);
}

// Reads straight through the row table with no range check; the coordinates must lie inside the
// image.
Color32 TFastARGB32Canvas::GetPixel32(int32_t x, int32_t y) const { return rows_[size_t(y)][x]; }

void TFastARGB32Canvas::SetPixel32(int32_t x, int32_t y, Color32 color)
{
    if (InsideClip(x, y))
        rows_[size_t(y)][x] = color;
}

void TFastARGB32Canvas::DrawAlpha(const TRect& srcRect, TImagingCanvas& dest, int32_t destX, int32_t destY)
{
    // The byte loop needs row tables on both sides; any other destination takes the floating-point
    // path of the base class.
    auto* fast = dynamic_cast<TFastARGB32Canvas*>(&dest);
    if (!fast) {
        TImagingCanvas::DrawAlpha(srcRect, dest, destX, destY);
        return;
    }
    CheckBeforeBlending(bfIgnore, bfIgnore, dest);
    int32_t sx = srcRect.Left, sy = srcRect.Top, width = srcRect.Width(), height = srcRect.Height();
    ClipCopyRect(sx, sy, width, height, destX, destY, ImageData()->Width, ImageData()->Height, dest.ClipRect());
    for (int32_t y = 0; y < height; ++y) {
        const Color32* src = rows_[size_t(sy + y)] + sx;
        Color32* dst = fast->rows_[size_t(destY + y)] + destX;
        for (int32_t x = 0; x < width; ++x)
            dst[x] = BlendOver32(src[x], dst[x]);
    }
}

void TFastARGB32Canvas::StretchDrawAlpha(const TRect& srcRect, TImagingCanvas& dest, const TRect& destRect,
                                         TResizeFilter filter)
{
    auto* fast = dynamic_cast<TFastARGB32Canvas*>(&dest);
    // Only nearest and bilinear have fixed-point loops; other filters need the base class's
    // weighted sampling.
    if (!fast || (filter != rfNearest && filter != rfBilinear)) {
        TImagingCanvas::StretchDrawAlpha(srcRect, dest, destRect, filter);
        return;
    }
    CheckBeforeBlending(bfIgnore, bfIgnore, dest);
    TRect src, dst;
    if (!ClipStretch(srcRect, dest, destRect, src, dst))
        return;
    // Source pixels per destination pixel in 16.16 form. The product is 64-bit because a width of
    // 32768 would already overflow 32 bits. Two pixels stretched to four give a step of 0x8000, so
    // nearest picks columns 0, 0, 1, 1.
    const int64_t xStep = int64_t(src.Width()) * 65536 / dst.Width();
    const int64_t yStep = int64_t(src.Height()) * 65536 / dst.Height();
    if (filter == rfNearest) {
        for (int32_t i = 0; i < dst.Height(); ++i) {
            const Color32* row = rows_[size_t(src.Top + ((i * yStep) >> 16))] + src.Left;
            Color32* out = fast->rows_[size_t(dst.Top + i)] + dst.Left;
            for (int32_t j = 0; j < dst.Width(); ++j)
                out[j] = BlendOver32(row[(j * xStep) >> 16], out[j]);
        }
        return;
    }
    // Sample positions start half a step in, less half a pixel; when enlarging
    // that lies before the first pixel, which then counts alone.
    const int64_t xStart = xStep / 2 - 0x8000, yStart = yStep / 2 - 0x8000;
    const int32_t lastRow = src.Bottom - 1, lastColumn = src.Right - 1;
    for (int32_t i = 0; i < dst.Height(); ++i) {
        const int64_t py = std::max<int64_t>(0, yStart + i * yStep);
        // The second row is held at the last source row, so the bottom edge blends with itself.
        // Going from two pixels to four, the positions are 0 (raised from -0.25), 0.25, 0.75 and
        // 1.25, and the last one needs this limit.
        const int32_t y0 = src.Top + int32_t(py >> 16), y1 = std::min(y0 + 1, lastRow);
        const auto fy = uint32_t(py & 0xFFFF);
        Color32* out = fast->rows_[size_t(dst.Top + i)] + dst.Left;
        for (int32_t j = 0; j < dst.Width(); ++j) {
            const int64_t px = std::max<int64_t>(0, xStart + j * xStep);
            const int32_t x0 = src.Left + int32_t(px >> 16), x1 = std::min(x0 + 1, lastColumn);
            const Color32 sample = Bilinear(rows_[size_t(y0)][x0], rows_[size_t(y0)][x1], rows_[size_t(y1)][x0],
                                            rows_[size_t(y1)][x1], uint32_t(px & 0xFFFF), fy);
            out[j] = BlendOver32(sample, out[j]);
        }
    }
}

void TFastARGB32Canvas::InvertColors()
{
    const TRect& clip = ClipRect();
    for (int32_t y = clip.Top; y < clip.Bottom; ++y)
        for (int32_t x = clip.Left; x < clip.Right; ++x) {
            Color32& p = rows_[size_t(y)][x];
            // Flipping the low 24 bits turns each colour value v into 255 - v, so 32 becomes 223,
            // and leaves alpha alone.
            p.Color ^= 0x00FFFFFF;
        }
}
