/*
 * Cuts, pastes and recolours rectangles of a picture, working on three-byte pixels that lie in
 * memory as blue, green, red. The routines keep no state between calls; pixels pass through the
 * bitmaps handed in. Red-eye reduction chains them: the masked part is cut out, the colour rule
 * runs on the cut-out, and an ellipse drawn at the mask's size decides which pixels go back. The
 * rectangle it returns has the form that the resampling routine takes to refresh a small copy.
 */
#include "editing/pixels/AreaPixels.h"

#include "editing/pixels/Pixels.h"
#include "platform/graphics/Canvas.h"

#include <algorithm>
#include <cstring>
#include <utility>

TBitmap CopyArea(const TBitmap& source, TRect area)
{
    // Widened before the bitmap is made, so its width and height are at least 1 even for an empty
    // or reversed area.
    area.Right = std::max(area.Right, area.Left + 1);
    area.Bottom = std::max(area.Bottom, area.Top + 1);
    TBitmap cut(area.Width(), area.Height(), pf24bit, TBitmap::RowsToFollow{});
    // The rows of area that lie on source are copied as bytes; the rest stays black.
    const int left = std::clamp(area.Left, 0, source.Width());
    const int right = std::clamp(area.Right, 0, source.Width());
    const int top = std::clamp(area.Top, 0, source.Height());
    const int bottom = std::clamp(area.Bottom, 0, source.Height());
    // A new bitmap's rows hold whatever the memory held: where area runs off
    // the picture they are made black first.
    if (left != area.Left || top != area.Top || right != area.Right || bottom != area.Bottom)
        for (int y = 0; y < cut.Height(); ++y)
            std::memset(cut.ScanLine(y), 0, size_t(cut.Width()) * 3);
    // Clamping an area wholly beside the source collapses it: columns 120 to 130 on a source 100
    // wide become 100 to 100, and the black cut-out is returned.
    if (left >= right || top >= bottom)
        return cut;
    // With area.Left at -5 the source is read from column 0 and lands at column 5 of the cut-out.
    const TRect inside = Rect(left - area.Left, top - area.Top, right - area.Left, bottom - area.Top);
    cut.Canvas().CopyRect(inside, const_cast<TBitmap&>(source).Canvas(), Rect(left, top, right, bottom));
    return cut;
}

void PasteArea(TBitmap& target, int left, int top, const TBitmap& piece)
{
    // Both rectangles have piece's size, so nothing is stretched.
    target.Canvas().CopyRect(Bounds(left, top, piece.Width(), piece.Height()), const_cast<TBitmap&>(piece).Canvas(),
                             Rect(0, 0, piece.Width(), piece.Height()));
}

void DarkenBitmap(TBitmap& bitmap)
{
    bitmap.SetPixelFormat(pf24bit);
    const size_t rowBytes = size_t(bitmap.Width()) * PixelBytes;
    for (int y = 0; y < bitmap.Height(); ++y) {
        uint8_t* row = bitmap.ScanLine(y);
        for (size_t i = 0; i < rowBytes; ++i)
            row[i] >>= 1;
    }
}

void ReduceRedEye(TBitmap& bitmap, bool useHue, TColor hue)
{
    bitmap.SetPixelFormat(pf24bit);
    const TColor rgb = ColorToRGB(hue);
    const int addRed = useHue ? GetRValue(rgb) / 6 : 0;
    const int addGreen = useHue ? GetGValue(rgb) / 6 : 0;
    const int addBlue = useHue ? GetBValue(rgb) / 6 : 0;
    for (int y = 0; y < bitmap.Height(); ++y) {
        uint8_t* p = bitmap.ScanLine(y);
        for (int x = 0; x < bitmap.Width(); ++x, p += PixelBytes) {
            // Read before any write, because the new red is computed from the old green and blue.
            // Red 200, green 80, blue 60 gives 800 > 420, so red becomes 70; red 150 over 100 and
            // 100 gives 600 on both sides and stays.
            const int blue = p[0], green = p[1], red = p[2];
            // R / ((G + B) / 2) > 1.5 without a division.
            if (4 * red <= 3 * (green + blue))
                continue;
            p[2] = ClampByte((green + blue) / 2 + addRed);
            p[1] = ClampByte(green + addGreen);
            p[0] = ClampByte(blue + addBlue);
        }
    }
}

TRect ReduceRedEyeInEllipse(TBitmap& picture, const TRect& mask, bool useHue, TColor hue)
{
    picture.SetPixelFormat(pf24bit);
    const TRect area = Rect(std::max(0, mask.Left), std::max(0, mask.Top), std::min(picture.Width(), mask.Right),
                            std::min(picture.Height(), mask.Bottom));
    if (area.Width() <= 0 || area.Height() <= 0)
        return TRect{};
    // The rule runs on a copy, so picture keeps its original pixels outside the ellipse.
    TBitmap work = CopyArea(picture, area);
    ReduceRedEye(work, useHue, hue);
    // Sized by mask, not by the clipped area, so the curve keeps its shape where mask overhangs
    // the picture; hence the offsets by mask.Left and mask.Top below.
    TBitmap ellipse(mask.Width(), mask.Height());
    ellipse.Canvas().Pen.Color = clBlack;
    ellipse.Canvas().Brush.Color = clBlack;
    ellipse.Canvas().Ellipse(0, 0, mask.Width(), mask.Height());
    for (int y = area.Top; y < area.Bottom; ++y) {
        const uint8_t* inside = std::as_const(ellipse).ScanLine(y - mask.Top);
        const uint8_t* from = std::as_const(work).ScanLine(y - area.Top);
        uint8_t* to = picture.ScanLine(y);
        for (int x = area.Left; x < area.Right; ++x) {
            const uint8_t* m = inside + size_t(x - mask.Left) * PixelBytes;
            // Black marks the inside, which relies on the new bitmap being some other colour
            // around the ellipse.
            if (m[0] == 0 && m[1] == 0 && m[2] == 0)
                std::memcpy(to + size_t(x) * PixelBytes, from + size_t(x - area.Left) * PixelBytes, PixelBytes);
        }
    }
    return area;
}

void SampleArea(TBitmap& small, const TBitmap& picture, const TRect& changed)
{
    // 64-bit, so the products of coordinates and sizes below cannot overflow an int.
    const int64_t w = picture.Width(), h = picture.Height(), sw = small.Width(), sh = small.Height();
    if (w == 0 || h == 0 || sw == 0 || sh == 0)
        return;
    // Only small is converted; picture is const and must already be 24-bit.
    small.SetPixelFormat(pf24bit);
    // Small pixel n shows picture pixel n * w / sw: the small pixels over [a, b) are [a * sw / w, ceil(b * sw / w)).
    const int left = int(std::max<int64_t>(0, changed.Left) * sw / w);
    // With w = 100, sw = 30 and a change over columns 10 to 20, left is 3 and right is 699 / 100 =
    // 6: small pixels 3, 4 and 5 show picture pixels 10, 13 and 16.
    const int right = int(std::min<int64_t>(sw, (std::min<int64_t>(w, changed.Right) * sw + w - 1) / w));
    const int top = int(std::max<int64_t>(0, changed.Top) * sh / h);
    const int bottom = int(std::min<int64_t>(sh, (std::min<int64_t>(h, changed.Bottom) * sh + h - 1) / h));
    for (int y = top; y < bottom; ++y) {
        const uint8_t* from = picture.ScanLine(int(int64_t(y) * h / sh));
        uint8_t* to = small.ScanLine(y);
        for (int x = left; x < right; ++x)
            std::memcpy(to + size_t(x) * PixelBytes, from + size_t(int64_t(x) * w / sw) * PixelBytes, PixelBytes);
    }
}

std::vector<TRect> SectionRects(int width, int height, int columns, int rows)
{
    std::vector<TRect> pieces;
    if (columns < 1 || rows < 1)
        return pieces;
    const int frameWidth = width / columns;
    const int frameHeight = height / rows;
    pieces.reserve(size_t(columns) * size_t(rows));
    for (int i = 0; i < columns; ++i) {
        // Width 100 in 3 columns gives frames of 33, the last running from 66 to 100. With fewer
        // pixels than columns the earlier frames have width 0 and the last takes everything.
        const int right = i == columns - 1 ? width : frameWidth * (i + 1);
        for (int j = 0; j < rows; ++j) {
            const int bottom = j == rows - 1 ? height : frameHeight * (j + 1);
            pieces.push_back(Rect(frameWidth * i, frameHeight * j, right, bottom));
        }
    }
    return pieces;
}
