/*
 * Draws single tool figures, fills areas, and converts between a picture, its thumbnail and the
 * scroll position. Dots and fills change the canvas's brush and put it back, while the pen mode
 * set for a figure stays set. The scroll functions keep no state and handle one axis at a time;
 * they take the thumbnail as centred in its panel and scale by viewSize / thumbSize, so thumbSize
 * must not be 0.
 */
#include "editing/pixels/PaintTools.h"

#include "platform/classes/Texts.h"
#include "platform/graphics/Bitmap.h"

#include <algorithm>

namespace {

void Dot(TCanvas& canvas, TPoint at, int penWidth, TColor colour)
{
    if (penWidth < 2) {
        canvas.SetPixel(at.X, at.Y, colour);
        return;
    }
    const TBrush brush = canvas.Brush;
    canvas.Brush.Color = colour;
    canvas.Brush.Style = bsSolid;
    canvas.FillRect(Rect(at.X, at.Y, at.X + penWidth, at.Y + penWidth));
    canvas.Brush = brush;
}

}  // namespace

TRect DrawPaintTool(TCanvas& canvas, int tool, TPoint s, TPoint e, TPenMode mode, int penWidth, TColor penColor,
                    TColor brushColor)
{
    canvas.Pen.Mode = mode;
    // A thick pen spills past the end points, hence the margin. The min and max below allow a drag
    // in any direction: s (10, 20), e (4, 30) and a canvas pen 3 wide give (0, 16, 14, 34).
    const int reach = std::max(1, canvas.Pen.Width) + 1;
    const TRect around = Rect(std::min(s.X, e.X) - reach, std::min(s.Y, e.Y) - reach, std::max(s.X, e.X) + reach,
                              std::max(s.Y, e.Y) + reach);
    switch (tool) {
    case ptLine:
        canvas.MoveTo(s.X, s.Y);
        canvas.LineTo(e.X, e.Y);
        return around;
    case ptRect:
    case ptSelect: canvas.Rectangle(s.X, s.Y, e.X, e.Y); return around;
    case ptEllipse: canvas.Ellipse(s.X, s.Y, e.X, e.Y); return around;
    case ptRoundRect: canvas.RoundRect(s.X, s.Y, e.X, e.Y, (s.X - e.X) / 2, (s.Y - e.Y) / 2); return around;
    case ptPen:
    case ptEraser:
        Dot(canvas, s, penWidth, tool == ptPen ? penColor : brushColor);
        return Rect(s.X, s.Y, s.X + std::max(1, penWidth), s.Y + std::max(1, penWidth));
    // ptBrush and ptCurve end here too: nothing is drawn, and the empty rectangle says so.
    default: return Rect(0, 0, 0, 0);
    }
}

void FillConnectedArea(TBitmap& bitmap, int x, int y, TColor colour)
{
    if (x < 0 || y < 0 || x >= bitmap.Width() || y >= bitmap.Height())
        return;
    TCanvas& canvas = bitmap.Canvas();
    const TBrush brush = canvas.Brush;
    canvas.Brush.Color = colour;
    canvas.Brush.Style = bsSolid;
    // fsSurface spreads over pixels of the colour passed, so the start pixel's present colour is
    // read first.
    canvas.FloodFill(x, y, bitmap.PixelColor(x, y), fsSurface);
    canvas.Brush = brush;
}

QString ColorToHexText(TColor colour)
{
    // Resolves system colours to plain channels, red in the lowest byte: 0x0080FF gives "#FF8000".
    colour = ColorToRGB(colour);
    return QStringLiteral("#%1%2%3")
        .arg(GetRValue(colour), 2, 16, QLatin1Char('0'))
        .arg(GetGValue(colour), 2, 16, QLatin1Char('0'))
        .arg(GetBValue(colour), 2, 16, QLatin1Char('0'))
        .toUpper();
}

QSize NavigatorThumbSize(int width, int height)
{
    constexpr int Wide = 208;
    constexpr int High = 185;
    if (width <= 0 || height <= 0)
        return QSize(1, 1);
    const long double x = (long double)width / height;
    int w;
    int h;
    if (x > 1) {
        w = Wide;
        h = int(Trunc(Wide / x));
    } else {
        h = High;
        w = int(Trunc(x * High));
    }
    // Reached by pictures only slightly wider than high: 1000 x 900 first gives a height of 187,
    // then becomes 205 x 185.
    if (h > High) {
        h = High;
        w = int(Trunc(x * High));
    }
    return QSize(std::max(1, w), std::max(1, h));
}

int ScrollOfFrame(int viewSize, int thumbSize, int framePos, int panelSize)
{
    // With a view of 800, a thumbnail of 200 and a panel of 220, a frame at 60 is 50 past the
    // thumbnail's edge and scrolls to 4 * 50 = 200.
    return int(Round((long double)viewSize / thumbSize * (framePos - (panelSize - thumbSize) / 2.0L)));
}

NavigatorAxis FollowWorkArea(int viewSize, int workSize, int thumbSize, int thumbPos, int framePos, int panelSize)
{
    NavigatorAxis axis;
    if (viewSize < workSize) {
        axis.framePos = thumbPos;
        axis.frameSize = thumbSize;
    } else {
        axis.frameSize = int(Round((long double)workSize / viewSize * thumbSize));
        axis.framePos = framePos;
        // Keeps the frame's end on the thumbnail: at 150 and 100 long, with the thumbnail spanning
        // 10 to 210, it moves back to 110.
        if (axis.framePos + axis.frameSize > thumbPos + thumbSize)
            axis.framePos = thumbPos + thumbSize - axis.frameSize;
    }
    axis.scroll = ScrollOfFrame(viewSize, thumbSize, axis.framePos, panelSize);
    return axis;
}

int FrameOfScroll(int position, int minimum, int maximum, int viewSize, int thumbSize, int panelSize)
{
    const int margin = int(Round((panelSize - thumbSize) / 2.0L));
    // The inner max keeps the upper bound from falling below the lower one, which std::clamp does
    // not allow.
    const int a = std::clamp(position - margin, minimum, std::max(minimum, maximum));
    return margin + int(Round(a / ((long double)viewSize / thumbSize)));
}
