#include "main/catalogue/ThumbCell.h"

#include "main/catalogue/ThumbStrip.h"
#include "platform/graphics/Bitmap.h"
#include "platform/graphics/Canvas.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

// The pixels of the one-pixel outline that the canvas's Rectangle draws with a
// solid pen of width 1 and no brush, from (x1, y1) to (x2, y2), inside clip.
template <class Put>
void OutlinePixels(const TRect& r, const TRect& clip, Put put)
{
    for (int x = clip.Left; x < clip.Right; ++x) {
        if (r.Top == clip.Top)
            put(x, r.Top);
        if (r.Bottom == clip.Bottom)
            put(x, r.Bottom - 1);
    }
    for (int y = clip.Top; y < clip.Bottom; ++y) {
        if (r.Left == clip.Left)
            put(r.Left, y);
        if (r.Right == clip.Right)
            put(r.Right - 1, y);
    }
}

// That outline set pixel by pixel: cells are re-framed by the thousand and a
// painter per rectangle costs more than the cell. A 24-bit bitmap (every cell)
// takes the colour's bytes straight into its rows.
void Outline(TBitmap& bitmap, const TRect& r, TColor colour)
{
    const TRect clip = Rect(std::max(r.Left, 0), std::max(r.Top, 0), std::min(r.Right, bitmap.Width()),
                            std::min(r.Bottom, bitmap.Height()));
    if (clip.Left >= clip.Right || clip.Top >= clip.Bottom)
        return;
    if (bitmap.PixelFormat() != pf24bit) {
        OutlinePixels(r, clip, [&](int x, int y) { bitmap.SetPixelColor(x, y, colour); });
        return;
    }
    const TColor rgb = ColorToRGB(colour);
    const uint8_t bgr[3] = {GetBValue(rgb), GetGValue(rgb), GetRValue(rgb)};
    uint8_t* const top = bitmap.ScanLine(0);
    const size_t stride = size_t(bitmap.BytesPerRow());
    OutlinePixels(r, clip, [&](int x, int y) { std::memcpy(top + stride * size_t(y) + 3 * size_t(x), bgr, 3); });
}

}  // namespace

void MakeBlankCell(TBitmap& cell, const ThumbColours& colours)
{
    cell.SetPixelFormat(pf24bit);
    cell.SetSize(ThumbCellSize, ThumbCellSize);
    TCanvas& canvas = cell.Canvas();
    canvas.Brush.Color = clWhite;
    canvas.Brush.Style = bsSolid;
    canvas.FillRect(Rect(0, 0, ThumbCellSize, ThumbCellSize));
    canvas.Pen.Color = colours.Rect;
    canvas.Pen.Width = 1;
    canvas.Pen.Style = psSolid;
    // The ground inside a one-pixel frame, as a square Rectangle draws them.
    canvas.Brush.Color = colours.Back;
    canvas.FillRect(Rect(1, 1, ThumbCellSize - 1, ThumbCellSize - 1));
    Outline(cell, Rect(1, 1, ThumbCellSize - 1, ThumbCellSize - 1), colours.Rect);
}

TPoint FitThumbnailSize(int width, int height)
{
    if (width <= ThumbPictureMax && height <= ThumbPictureMax)
        return {width, height};
    if (height < width)
        return {ThumbPictureMax, int(std::nearbyint(double(height) * ThumbPictureMax / width))};
    return {int(std::nearbyint(double(width) * ThumbPictureMax / height)), ThumbPictureMax};
}

void DrawFramedCentred(TBitmap& cell, TBitmap& picture, const ThumbColours& colours)
{
    Outline(picture, Rect(0, 0, picture.Width(), picture.Height()), colours.Rect);
    cell.Canvas().Draw((ThumbCellSize - picture.Width()) / 2, (ThumbCellSize - picture.Height()) / 2, picture);
}

void ReframeCell(TBitmap& cell, const ThumbColours& colours)
{
    TCanvas& canvas = cell.Canvas();
    canvas.Brush.Color = colours.Back;
    canvas.Brush.Style = bsSolid;
    for (int p = 0; p <= 2; ++p)
        canvas.FloodFill(p, p, canvas.Pixel(p, p), fsSurface);

    // The picture's frame: the first and the last pixel that is not ground down
    // the middle column and along the middle row (a picture of odd margins
    // sits a pixel nearer the top and the left). A blank cell has none and
    // gets no frame.
    const TColor back = ColorToRGB(colours.Back);
    const int middle = cell.Width() / 2;
    int top = -1, left = -1, bottom = -1, right = -1;
    for (int y = 0; y < cell.Height(); ++y)
        if (ColorToRGB(cell.PixelColor(middle, y)) != back) {
            top = top < 0 ? y : top;
            bottom = y + 1;
        }
    for (int x = 0; x < cell.Width(); ++x)
        if (ColorToRGB(cell.PixelColor(x, middle)) != back) {
            left = left < 0 ? x : left;
            right = x + 1;
        }
    if (top >= 0 && left >= 0)
        Outline(cell, Rect(left, top, right, bottom), colours.Rect);
    Outline(cell, Rect(1, 1, ThumbCellSize - 1, ThumbCellSize - 1), colours.Rect);
    Outline(cell, Rect(0, 0, ThumbCellSize, ThumbCellSize), clWhite);
}
