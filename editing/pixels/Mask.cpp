/*
 * Draws grey frame masks and combines bitmaps through them. Each builder starts from a black mask,
 * turns size (a percentage) into pixels and leaves the drawing to a shared routine: an edge ramp,
 * a centred band, nested rings or a radial gradient. A larger borderWidth gives a wider soft ramp.
 * BlendThroughMask then reads the mask as opacity, channel by channel, while ThresholdMask makes a
 * hard choice per pixel from the red channel. TintBitmap needs no mask and recolours by
 * brightness. The bitmaps they work on are set to 24 bits before rows are read as bytes.
 */
#include "editing/pixels/Mask.h"

#include "editing/pixels/Pixels.h"
#include "platform/classes/Texts.h"
#include "platform/graphics/Bitmap.h"
#include "platform/graphics/Canvas.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

// The shared signature lets a builder be picked by index, so reordering the entries changes which
// mask an index gives.
const std::array<FrameMaskBuilder, 10> FrameMaskBuilders
    = {BuildCircleMask,  BuildSquareMask,    BuildLeftMask, BuildRightMask,  BuildVerticalMask,
       BuildEllipseMask, BuildRectangleMask, BuildTopMask,  BuildBottomMask, BuildHorizontalMask};

namespace {

// Round(share percent of extent).
int Share(int extent, int size) { return int(Round((long double)extent * size / 100)); }

// The width of a soft ramp over extent pixels: Round(extent / (11 - w)).
int RampWidth(int extent, int borderWidth) { return int(Round((long double)extent / (11 - borderWidth))); }

// Rising ramp value Round(i * 255 / g); a ramp always starts at 0.
uint8_t Rising(int i, int g) { return i == 0 ? 0 : ClampRound((long double)i * 255 / g); }

// A black width x height mask.
void PrepareMask(TBitmap& mask, int width, int height)
{
    // Negative sizes become 0. The loop below clears each row, and the builders rely on that
    // black: they draw just the white and grey parts.
    mask = TBitmap(std::max(0, width), std::max(0, height), pf24bit, TBitmap::RowsToFollow{});
    for (int y = 0; y < mask.Height(); ++y)
        std::memset(mask.ScanLine(y), 0, size_t(mask.Width()) * PixelBytes);
}

// Columns x0 .. x1 - 1 (clipped to the mask) in grey v.
void GreyColumns(TBitmap& mask, int x0, int x1, uint8_t v)
{
    // Clipping here lets callers pass ranges that are empty or reach outside the mask, as a share
    // above 100 percent does.
    x0 = std::max(x0, 0);
    x1 = std::min(x1, mask.Width());
    if (x0 >= x1)
        return;
    // One memset can fill the pixels because a grey has the same value in blue, green and red.
    for (int y = 0; y < mask.Height(); ++y)
        std::memset(mask.ScanLine(y) + size_t(x0) * PixelBytes, v, size_t(x1 - x0) * PixelBytes);
}

// Rows y0 .. y1 - 1 (clipped to the mask) in grey v.
void GreyRows(TBitmap& mask, int y0, int y1, uint8_t v)
{
    y0 = std::max(y0, 0);
    y1 = std::min(y1, mask.Height());
    for (int y = y0; y < y1; ++y)
        std::memset(mask.ScanLine(y), v, size_t(mask.Width()) * PixelBytes);
}

using Lines = void (*)(TBitmap&, int, int, uint8_t);

// "Left" and "Top": the lines before the edge white, a falling ramp of g lines
// ending at the edge, black from the edge on.
void FallingEdge(TBitmap& mask, Lines lines, int edge, int g, bool roundAfterSubtracting, PixelProgress& progress)
{
    lines(mask, 0, edge - g, 255);
    RowPacer pacer(progress, g);
    for (int i = 0; i < g; ++i) {
        const long double step = (long double)i * 255 / g;
        // The two orders of rounding part at halves: for a step of 25.5, rounding 229.5 gives 230,
        // while 255 - 26 gives 229. Left uses the second, Top the first.
        const uint8_t v = roundAfterSubtracting ? ClampRound(255 - step) : ClampByte(int(255 - Round(step)));
        lines(mask, edge - g + i, edge - g + i + 1, v);
        pacer.Row(i);
    }
}

// "Right" and "Bottom": black before the edge, a rising ramp of g lines from
// it, white after the ramp.
void RisingEdge(TBitmap& mask, Lines lines, int edge, int g, int extent, PixelProgress& progress)
{
    lines(mask, edge + g, extent, 255);
    RowPacer pacer(progress, g);
    for (int i = 0; i < g; ++i) {
        lines(mask, edge + i, edge + i + 1, Rising(i, g));
        pacer.Row(i);
    }
}

// "Vertical" and "Horizontal": a white band of b lines centred in extent, a
// rising ramp at its start (lines 0 .. g) and the same ramp falling back at its
// end (lines b - g .. b - 1).
void CentreBand(TBitmap& mask, Lines lines, int extent, int size, int borderWidth, PixelProgress& progress)
{
    const int b = Share(extent, size);
    const int start = (extent - b) / 2;
    const int g = RampWidth(b, borderWidth) / 2;
    lines(mask, start, start + b, 255);
    RowPacer pacer(progress, g);
    for (int i = 0; i <= g; ++i) {
        // Keeps an empty band (b = 0) from drawing a line. When g is 0 and b is not, the loop
        // still runs once and blackens the first line; Rising returns 0 before it would divide by
        // g.
        if (i < b)
            lines(mask, start + i, start + i + 1, Rising(i, g));
        pacer.Row(i);
    }
    // Starts at 1 because the band's last line is b - 1. That line therefore gets the ramp's
    // second value, not 0, so the two ends are not exact mirror images.
    for (int i = 1; i <= g; ++i)
        if (b - i >= 0)
            lines(mask, start + b - i, start + b - i + 1, Rising(i, g));
}

// Chooses the canvas call Rings makes; the inset and grey calculations are the same for both.
enum class RingShape { Rectangle, Ellipse };

// Concentric rings in a b x c block centred in the mask: ring i is a shape
// inset by 2i across and t(i) down, in grey Round(2i * step), filled.
void Rings(TBitmap& mask, int b, int c, bool keepSquare, RingShape shape, int borderWidth, PixelProgress& progress)
{
    if (b <= 0 || c <= 0)
        return;
    TBitmap block(b, c, pf24bit, TBitmap::RowsToFollow{});
    for (int y = 0; y < c; ++y)
        std::memset(block.ScanLine(y), 0, size_t(b) * PixelBytes);
    // Grey gained per pixel of inset, so white is reached after b / (11 - borderWidth) pixels.
    // With b 200 and borderWidth 6 the step is 6.375: ring 10 is grey 128 and ring 20 is 255.
    const long double step = 255 / ((long double)b / (11 - borderWidth));
    TCanvas& canvas = block.Canvas();
    // Matches the two pixels by which the inset grows from one ring to the next.
    canvas.Pen.Width = 2;
    canvas.Brush.Style = bsSolid;
    const int width = mask.Width(), height = mask.Height();
    const int rings = b / 4;
    RowPacer pacer(progress, rings);
    // The order must run from the outside in: the shapes are filled, so each ring paints over the
    // middle of the one before and leaves just its rim visible. Rings past full white are clamped
    // to 255.
    for (int i = 0; i <= rings; ++i) {
        const uint8_t v = ClampRound(2 * i * step);
        canvas.Pen.Color = RGB(v, v, v);
        canvas.Brush.Color = RGB(v, v, v);
        // A square keeps equal insets whatever the mask's shape. Otherwise the inset down follows
        // the mask's proportions: on a 200 x 100 mask, ring 10 is inset 20 across and 10 down. The
        // width is above 0 here because b is.
        const int inset = keepSquare ? 2 * i : int(Round((long double)2 * i * height / width));
        if (shape == RingShape::Ellipse)
            canvas.Ellipse(2 * i, inset, b - 2 * i, c - inset);
        else
            canvas.Rectangle(2 * i, inset, b - 2 * i, c - inset);
        pacer.Row(i);
    }
    mask.Canvas().Draw((width - b) / 2, (height - c) / 2, block);
}

}  // namespace

// Paints a block whose upper left corner is (x1, y1), colouring each pixel by its plain distance
// from the block's centre, so the gradient stays round even in an oblong block. Nothing is drawn
// for an empty block or one wholly off the canvas's bitmap.
void RadialGradient(TCanvas& canvas, int x1, int y1, int x2, int y2, int borderWidth, TColor centreColour,
                    TColor edgeColour, PixelProgress& progress)
{
    const int blockWidth = std::abs(x1 - x2);
    const int blockHeight = std::abs(y1 - y2);
    if (blockWidth == 0 || blockHeight == 0)
        return;
    // Only the part of the block that lands on the canvas's bitmap is made.
    int left = 0, top = 0, right = blockWidth, bottom = blockHeight;
    if (const TBitmap* target = canvas.Bitmap()) {
        // Limits are in block coordinates. With x1 = -50, a block 300 wide and a target 200 wide,
        // columns 50..249 are made. Using left and top as lower bounds for right and bottom keeps
        // the size from going negative.
        left = std::clamp(-x1, 0, blockWidth);
        top = std::clamp(-y1, 0, blockHeight);
        right = std::clamp(target->Width() - x1, left, blockWidth);
        bottom = std::clamp(target->Height() - y1, top, blockHeight);
    }
    if (left == right || top == bottom)
        return;

    // The distance at which the edge colour is reached, before k is applied: a sixth of the
    // block's diagonal, or 83.3 pixels for 300 x 400.
    const long double diagonal
        = std::sqrt((long double)blockWidth * blockWidth + (long double)blockHeight * blockHeight) / 6;
    // Scales the whole colour, and clamping then turns the excess into a flat centre. From white
    // to black with borderWidth 1, k is 5: in a 300 x 400 block white holds to about 66.7 pixels,
    // then falls to black at 83.3. With borderWidth 9, k is 1 and the fall starts at the centre.
    const long double k = (long double)(11 - borderWidth) / 2;
    const TColor centre = ColorToRGB(centreColour);
    const TColor edge = ColorToRGB(edgeColour);
    // Blue, green, red as the rows hold them.
    const int centres[3] = {GetBValue(centre), GetGValue(centre), GetRValue(centre)};
    const int edges[3] = {GetBValue(edge), GetGValue(edge), GetRValue(edge)};
    long double slopes[3];
    for (int c = 0; c < 3; ++c)
        slopes[c] = (edges[c] - centres[c]) / diagonal;

    TBitmap block(right - left, bottom - top, pf24bit, TBitmap::RowsToFollow{});
    RowPacer pacer(progress, std::max(0, bottom - top - 1));
    for (int y = top; y < bottom; ++y) {
        uint8_t* out = block.ScanLine(y - top);
        // Twice the distance from the centre, so odd sizes need no half pixels; the division by 4
        // under the root undoes it. Both y and x count from the full block's corner, so clipping
        // does not shift the gradient.
        const long double dy = (long double)blockHeight - 2 * (long double)y;
        for (int x = left; x < right; ++x, out += PixelBytes) {
            const long double dx = (long double)blockWidth - 2 * (long double)x;
            const long double d = std::sqrt((dx * dx + dy * dy) / 4);
            for (int c = 0; c < 3; ++c)
                out[c] = ClampRound((centres[c] + d * slopes[c]) * k);
        }
        pacer.Row(y - top);
    }
    // Adding the clipped margin puts the partial block where it would lie in the full one.
    canvas.Draw(x1 + left, y1 + top, block);
}

// The block is two shares wide and high, so above 50 percent it reaches beyond the mask and
// RadialGradient clips it. A 300 x 400 mask at size 50 gets a 300 x 400 block.
void BuildCircleMask(TBitmap& mask, int width, int height, int size, int borderWidth, PixelProgress& progress)
{
    PrepareMask(mask, width, height);
    const int x1 = width / 2 - Share(width, size), x2 = width / 2 + Share(width, size);
    const int y1 = height / 2 - Share(height, size), y2 = height / 2 + Share(height, size);
    RadialGradient(mask.Canvas(), x1, y1, x2, y2, borderWidth, clWhite, clBlack, progress);
}

// Taking the share of the shorter side makes the block fit either way up to 100 percent.
void BuildSquareMask(TBitmap& mask, int width, int height, int size, int borderWidth, PixelProgress& progress)
{
    PrepareMask(mask, width, height);
    const int b = Share(std::min(width, height), size);
    Rings(mask, b, b, true, RingShape::Rectangle, borderWidth, progress);
}

// Takes each side's own share, so the ellipse keeps the mask's proportions.
void BuildEllipseMask(TBitmap& mask, int width, int height, int size, int borderWidth, PixelProgress& progress)
{
    PrepareMask(mask, width, height);
    Rings(mask, Share(width, size), Share(height, size), false, RingShape::Ellipse, borderWidth, progress);
}

void BuildRectangleMask(TBitmap& mask, int width, int height, int size, int borderWidth, PixelProgress& progress)
{
    PrepareMask(mask, width, height);
    Rings(mask, Share(width, size), Share(height, size), false, RingShape::Rectangle, borderWidth, progress);
}

// The ramp is measured from the white part, not the whole width, and lies inside it, ending at x1.
void BuildLeftMask(TBitmap& mask, int width, int height, int size, int borderWidth, PixelProgress& progress)
{
    PrepareMask(mask, width, height);
    const int x1 = Share(width, size);
    FallingEdge(mask, GreyColumns, x1, RampWidth(x1, borderWidth), false, progress);
}

void BuildTopMask(TBitmap& mask, int width, int height, int size, int borderWidth, PixelProgress& progress)
{
    PrepareMask(mask, width, height);
    const int y1 = Share(height, size);
    FallingEdge(mask, GreyRows, y1, RampWidth(y1, borderWidth), true, progress);
}

// Since width - x0 is the share itself, the ramp scales with the lit part, as it does for the left
// mask.
void BuildRightMask(TBitmap& mask, int width, int height, int size, int borderWidth, PixelProgress& progress)
{
    PrepareMask(mask, width, height);
    const int x0 = width - Share(width, size);
    RisingEdge(mask, GreyColumns, x0, RampWidth(width - x0, borderWidth), width, progress);
}

void BuildBottomMask(TBitmap& mask, int width, int height, int size, int borderWidth, PixelProgress& progress)
{
    PrepareMask(mask, width, height);
    const int y0 = height - Share(height, size);
    RisingEdge(mask, GreyRows, y0, RampWidth(height - y0, borderWidth), height, progress);
}

// Shares the width among columns, giving an upright band; BuildHorizontalMask does the same with
// the height and rows.
void BuildVerticalMask(TBitmap& mask, int width, int height, int size, int borderWidth, PixelProgress& progress)
{
    PrepareMask(mask, width, height);
    CentreBand(mask, GreyColumns, width, size, borderWidth, progress);
}

void BuildHorizontalMask(TBitmap& mask, int width, int height, int size, int borderWidth, PixelProgress& progress)
{
    PrepareMask(mask, width, height);
    CentreBand(mask, GreyRows, height, size, borderWidth, progress);
}

namespace {

// Trunc(((fg - bg) / 100) * ((m * 100) / 255) + bg), clamped, in extended precision.
uint8_t MaskedChannel(int fg, int bg, int m)
{
    // For fg 200, bg 100 and m 128 this is 1 * 50.196 + 100, truncated to 150.
    const long double value = (long double)(fg - bg) / 100 * ((long double)(m * 100) / 255) + bg;
    return ClampByte(int(std::clamp<int64_t>(Trunc(value), -1, 256)));
}

// The full mask's results by foreground and background channel: the same
// formula, computed once.
const std::vector<uint8_t>& FullMaskTable()
{
    // Built on the first call and kept for later ones. It goes through MaskedChannel instead of
    // copying fg, because a result just under a whole number would be truncated to one less.
    static const std::vector<uint8_t> table = [] {
        std::vector<uint8_t> t(256 * 256);
        for (int fg = 0; fg < 256; ++fg)
            for (int bg = 0; bg < 256; ++bg)
                t[size_t(fg) * 256 + size_t(bg)] = MaskedChannel(fg, bg, 255);
        return t;
    }();
    return table;
}

}  // namespace

// Blends into background in place, with the foreground's corner at (x, y). The mask is aligned
// with the foreground, not the background. If the foreground does not fit wholly inside the
// background, or the mask is smaller than it, no pixel is blended, though the three bitmaps have
// already been set to 24 bits.
void BlendThroughMask(TBitmap& foreground, TBitmap& background, TBitmap& mask, int x, int y, TColor keyColour,
                      PixelProgress& progress)
{
    foreground.SetPixelFormat(pf24bit);
    background.SetPixelFormat(pf24bit);
    mask.SetPixelFormat(pf24bit);
    const int width = foreground.Width(), height = foreground.Height();
    // The sums are made in 64 bits so that a large x or y cannot overflow and pass the test.
    if (x < 0 || y < 0 || int64_t(x) + width > background.Width() || int64_t(y) + height > background.Height()
        || mask.Width() < width || mask.Height() < height)
        return;
    const TColor key = ColorToRGB(keyColour);
    const uint8_t keyBgr[3] = {GetBValue(key), GetGValue(key), GetRValue(key)};
    const std::vector<uint8_t>& full = FullMaskTable();
    RowPacer pacer(progress, std::max(0, height - 1));
    for (int row = 0; row < height; ++row) {
        const uint8_t* fg = std::as_const(foreground).ScanLine(row);
        const uint8_t* m = std::as_const(mask).ScanLine(row);
        uint8_t* bg = background.ScanLine(y + row) + size_t(x) * PixelBytes;
        for (int col = 0; col < width; ++col, fg += PixelBytes, m += PixelBytes, bg += PixelBytes) {
            // A foreground pixel equal to the key in all three channels leaves the background
            // showing, whatever the mask holds.
            if (fg[0] == keyBgr[0] && fg[1] == keyBgr[1] && fg[2] == keyBgr[2])
                continue;
            for (int c = 0; c < 3; ++c) {
                if (m[c] == 0)
                    continue;  // bg + (fg - bg) * 0 is bg
                // Each channel has its own mask value, so a coloured mask blends the channels by
                // different amounts. The table index reads the old background value before it is
                // overwritten.
                bg[c] = m[c] == 255 ? full[size_t(fg[c]) * 256 + bg[c]] : MaskedChannel(fg[c], bg[c], m[c]);
            }
        }
        pacer.Row(row);
    }
}

// Replaces each pixel by a shade of the colour that depends just on the sum of its channels, so
// the original hue is lost. The results are worked out once for the 766 possible sums, then looked
// up.
void TintBitmap(TBitmap& bitmap, TColor colour, PixelProgress& progress)
{
    bitmap.SetPixelFormat(pf24bit);
    const TColor rgb = ColorToRGB(colour);
    // Blue, green, red factors, each kept to its low 8 bits.
    const int channels[3] = {GetBValue(rgb), GetGValue(rgb), GetRValue(rgb)};
    // The new channel by the pixel's channel sum, 0 .. 765.
    std::array<std::array<uint8_t, 766>, 3> bySum{};
    for (int c = 0; c < 3; ++c) {
        // A channel of 40 gives factor 102, and a pixel sum of 150 then gives 102 * 0.5 = 51. From
        // 101 up the product passes 255 and is cut to its low byte: 200 gives 510, kept as 254.
        const int factor = int(Round((long double)channels[c] * 2.55L)) & 0xFF;
        for (int sum = 0; sum <= 765; ++sum)
            bySum[size_t(c)][size_t(sum)] = ClampRound(factor * ((long double)sum / 300));
    }
    RowPacer pacer(progress, std::max(0, bitmap.Height() - 1));
    for (int y = 0; y < bitmap.Height(); ++y) {
        uint8_t* p = bitmap.ScanLine(y);
        for (int x = 0; x < bitmap.Width(); ++x, p += PixelBytes) {
            const size_t sum = size_t(p[0]) + p[1] + p[2];
            const uint8_t b = bySum[0][sum], g = bySum[1][sum], r = bySum[2][sum];
            // A result of pure white is stored as red 216, green 212, blue 240 instead; one
            // channel below 255 is enough to escape this.
            if (b == 255 && g == 255 && r == 255) {
                p[0] = 240;
                p[1] = 212;
                p[2] = 216;
            } else {
                p[0] = b;
                p[1] = g;
                p[2] = r;
            }
        }
        pacer.Row(y);
    }
}

// Copies source pixels into dest where the mask is dark and leaves the others as they are. Bitmaps
// of different sizes are matched at the upper left corner, and just their common area is handled.
void ThresholdMask(TBitmap& dest, TBitmap& source, TBitmap& mask, int threshold, PixelProgress& progress)
{
    dest.SetPixelFormat(pf24bit);
    source.SetPixelFormat(pf24bit);
    mask.SetPixelFormat(pf24bit);
    const int width = std::min({dest.Width(), source.Width(), mask.Width()});
    const int height = std::min({dest.Height(), source.Height(), mask.Height()});
    RowPacer pacer(progress, std::max(0, height - 1));
    for (int y = 0; y < height; ++y) {
        uint8_t* d = dest.ScanLine(y);
        const uint8_t* s = std::as_const(source).ScanLine(y);
        const uint8_t* m = std::as_const(mask).ScanLine(y);
        // Byte 2 is the mask's red channel. The test is strict: at threshold 128 a value of 127
        // copies and 128 does not, so 0 copies nothing and 256 copies the whole area.
        for (int x = 0; x < width; ++x)
            if (m[size_t(x) * PixelBytes + 2] < threshold)
                std::memcpy(d + size_t(x) * PixelBytes, s + size_t(x) * PixelBytes, PixelBytes);
        pacer.Row(y);
    }
}
