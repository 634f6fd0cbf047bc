// The pixel routines of the mask, series and image-list commands: the frame
// masks as a user sees them through a grey foreground over a plain
// background, the tint and threshold of a picture used as a mask, the blends
// of a series and the sheet's grid.
#include "editing/pixels/Mask.h"
#include "editing/pixels/ImageList.h"
#include "editing/pixels/Series.h"

#include "platform/graphics/Bitmap.h"
#include "platform/graphics/Canvas.h"

#include <cmath>
#include <cstring>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

NoProgress quietMask;

// The grey goes into all three channels, so the tests can read one channel and know the whole
// pixel.
TBitmap Uniform(int width, int height, int grey)
{
    TBitmap bitmap(width, height);
    bitmap.Canvas().Brush.Color = RGB(uint8_t(grey), uint8_t(grey), uint8_t(grey));
    bitmap.Canvas().FillRect(Rect(0, 0, width, height));
    return bitmap;
}

// Runs of equal values: {{3, 100}, {2, 255}} is 100, 100, 100, 255, 255.
std::vector<int> Runs(const std::vector<std::pair<int, int>>& runs)
{
    std::vector<int> values;
    for (const auto& [count, value] : runs)
        values.insert(values.end(), size_t(count), value);
    return values;
}

// The red channel along a row (or down a column).
std::vector<int> Line(const TBitmap& bitmap, int index, bool row)
{
    std::vector<int> values;
    // Reading only red is enough because the pictures passed in are grey in every channel. With
    // row set, index is a y and the walk goes over x; otherwise index is an x and the walk goes
    // down y.
    const int count = row ? bitmap.Width() : bitmap.Height();
    for (int i = 0; i < count; ++i)
        values.push_back(GetRValue(row ? bitmap.PixelColor(i, index) : bitmap.PixelColor(index, i)));
    return values;
}

// The foreground blended over the background through the frame mask.
TBitmap Framed(int kind, int width, int height, int size, int border, int foreground, int background)
{
    TBitmap mask;
    // kind is used directly as an index into the builder table, without a range check. The mask
    // starts out empty, and the size checks below confirm that the builder sized it.
    FrameMaskBuilders[size_t(kind)](mask, width, height, size, border, quietMask);
    EXPECT_EQ(mask.Width(), width);
    EXPECT_EQ(mask.Height(), height);
    TBitmap fg = Uniform(width, height, foreground);
    TBitmap bg = Uniform(width, height, background);
    // The blend writes into bg, which is why bg is returned. Black is the key colour here, so a
    // foreground of 0 would vanish whatever the mask holds; callers pass a grey above 0.
    BlendThroughMask(fg, bg, mask, 0, 0, clBlack, quietMask);
    return bg;
}

// The order must match FrameMaskBuilders, since Framed turns these values into table indices.
// Moving a name would test another builder under it.
enum Kind { Circle, Square, Left, Right, Vertical, Ellipse, Rectangle, Top, Bottom, Horizontal };

// One picture and the reds expected along a single line of it: row index when row is true, column
// index when it is false. The runs in expected must add up to the width or the height.
struct LineCase {
    const char* name;
    Kind kind;
    int width, height, size, border, foreground, background;
    bool row;
    int index;
    std::vector<int> expected;
};

TEST(FrameMaskTest, SoftEdgesThroughAGreyForeground)
{
    // In the first case the ramp falls over 8 columns, 42 to 49. At step 1 the mask is 255 -
    // Round(31.875) = 223, and 100 * 223 / 255 + 255 * 32 / 255 = 119.45 shows as 119; the
    // fraction is cut off, as 177.8 giving 177 at step 4 confirms. In the vertical band of 50,
    // columns 25 to 74, column 25 is still pure background, hence a run of 26 before the ramp and
    // only 25 after it.
    const std::vector<LineCase> cases = {
        {"left ramp", Left, 100, 10, 50, 5, 100, 255, true, 5,
         Runs({{43, 100}, {1, 119}, {1, 138}, {1, 158}, {1, 177}, {1, 196}, {1, 216}, {1, 235}, {50, 255}})},
        {"vertical band, its first column black", Vertical, 100, 10, 50, 5, 100, 255, true, 5,
         Runs({{26, 255}, {1, 216}, {1, 177}, {1, 138}, {43, 100}, {1, 138}, {1, 177}, {1, 216}, {25, 255}})},
        {"horizontal band", Horizontal, 10, 100, 50, 5, 100, 255, false, 5,
         Runs({{26, 255}, {1, 216}, {1, 177}, {1, 138}, {43, 100}, {1, 138}, {1, 177}, {1, 216}, {25, 255}})},
        {"right ramp", Right, 100, 10, 50, 5, 100, 255, true, 5,
         Runs({{50, 255}, {1, 255}, {1, 235}, {1, 216}, {1, 196}, {1, 177}, {1, 158}, {1, 138}, {1, 119}, {42, 100}})},
        {"bottom ramp", Bottom, 10, 100, 50, 5, 100, 255, false, 5,
         Runs({{50, 255}, {1, 255}, {1, 235}, {1, 216}, {1, 196}, {1, 177}, {1, 158}, {1, 138}, {1, 119}, {42, 100}})},
        {"a ramp of width 0 is a hard edge", Left, 100, 4, 5, 1, 100, 255, true, 2, Runs({{5, 100}, {95, 255}})},
        {"a band without ramps starts with a black column", Vertical, 100, 4, 5, 1, 100, 255, true, 2,
         Runs({{48, 255}, {4, 100}, {48, 255}})},
    };
    for (const LineCase& c : cases) {
        const TBitmap result = Framed(c.kind, c.width, c.height, c.size, c.border, c.foreground, c.background);
        EXPECT_EQ(Line(result, c.index, c.row), c.expected) << c.name;
    }
}

// The blend cuts fractions, so 200 * 127 / 255 = 99.6 gives 99 and 200 * 128 / 255 = 100.4 gives
// 100. The colours matter: with 100 over 255, as in the other tests, both masks would give 177 and
// the difference would not show.
TEST(FrameMaskTest, FallingRampsRoundTheirHalvesApart)
{
    // i = 4 of a ramp of 8: Left takes 255 - Round(127.5) = 127, Top Round(127.5) = 128.
    EXPECT_EQ(GetRValue(Framed(Left, 100, 10, 50, 5, 200, 0).PixelColor(46, 5)), 99);
    EXPECT_EQ(GetRValue(Framed(Top, 10, 100, 50, 5, 200, 0).PixelColor(5, 46)), 100);
}

TEST(FrameMaskTest, DefaultCircleFadesFromTwoThirdsOfItsRadius)
{
    // The picture is deliberately not square. Equal values to the right and upwards at the same
    // distance show that the shape is a circle and not an ellipse stretched to 60 x 80.
    const TBitmap result = Framed(Circle, 60, 80, 50, 5, 100, 255);
    struct Point {
        int distance, expected;
    };
    // Distance 11 is still full foreground and 17 is already plain background. The points between
    // lie on the slope: 180 is 80 of the 155 steps from 100 to 255, about half way.
    for (const Point p : {Point{0, 100}, Point{11, 100}, Point{12, 124}, Point{14, 180}, Point{17, 255}}) {
        EXPECT_EQ(GetRValue(result.PixelColor(30 + p.distance, 40)), p.expected) << "right " << p.distance;
        EXPECT_EQ(GetRValue(result.PixelColor(30, 40 - p.distance)), p.expected) << "up " << p.distance;
    }
    for (const auto& [x, y] : {std::pair{0, 0}, {59, 0}, {0, 79}, {59, 79}})
        EXPECT_EQ(GetRValue(result.PixelColor(x, y)), 255) << x << ", " << y;
    // The widest border reaches only half way in the middle.
    EXPECT_EQ(GetRValue(Framed(Circle, 60, 80, 50, 10, 100, 255).PixelColor(30, 40)), 177);
}

TEST(FrameMaskTest, RingsFillTheirMiddleAndNothingWhenTooSmall)
{
    // For each of the three kinds the centre must be filled and a point near the corner left out,
    // so neither an empty nor a completely white mask can pass.
    for (const Kind kind : {Square, Ellipse, Rectangle}) {
        const TBitmap result = Framed(kind, 200, 150, 50, 5, 100, 255);
        EXPECT_EQ(GetRValue(result.PixelColor(100, 75)), 100) << kind;
        EXPECT_EQ(GetRValue(result.PixelColor(2, 2)), 255) << kind;
        // A picture of one pixel's height: the block is 0 high and the mask stays black.
        TBitmap mask;
        FrameMaskBuilders[size_t(kind)](mask, 200, 1, 5, 5, quietMask);
        for (int x = 0; x < 200; ++x)
            ASSERT_EQ(mask.PixelColor(x, 0), clBlack) << kind << " " << x;
    }
}

// The mask is white throughout, so only the key colour can let the background through. Pixel 1 is
// exactly black and stays white in the result; pixel 2 differs from black by one step of red and
// is drawn, so the match has no tolerance.
TEST(FrameMaskTest, KeyColouredForegroundShowsTheBackground)
{
    TBitmap fg = Uniform(4, 1, 100);
    fg.SetPixelColor(1, 0, clBlack);
    fg.SetPixelColor(2, 0, RGB(1, 0, 0));
    TBitmap bg = Uniform(4, 1, 255);
    TBitmap mask = Uniform(4, 1, 255);
    BlendThroughMask(fg, bg, mask, 0, 0, clBlack, quietMask);
    EXPECT_EQ(bg.PixelColor(0, 0), RGB(100, 100, 100));
    EXPECT_EQ(bg.PixelColor(1, 0), clWhite);
    EXPECT_EQ(bg.PixelColor(2, 0), RGB(1, 0, 0));
    // A foreground that does not fit the background at the place asked changes nothing.
    TBitmap small = Uniform(4, 1, 255);
    // Four columns placed at x = 1 would need a background 5 wide, and this one has 4.
    BlendThroughMask(fg, small, mask, 1, 0, clBlack, quietMask);
    EXPECT_EQ(small.PixelColor(0, 0), clWhite);
}

TEST(ImageMaskTest, TintKeepsTheLowBitsOfItsFactor)
{
    // 382 - 256 = 126, and the expected greys fit the mean of the channels times 1.26. Grey 24
    // gives 30.24, so 30; one more step of red gives 24.33 * 1.26 = 30.66, so 31; grey 200 gives
    // 252. Grey 202 has the sum 606 and reaches the lilac limit.
    struct Case {
        TColor pixel, expected;
    };
    // Grey 150: factor Round(382.5) = 382, of which 126 stays; R + G + B >= 606 turns lilac.
    const std::vector<Case> cases = {{RGB(24, 24, 24), RGB(30, 30, 30)},
                                     {RGB(25, 24, 24), RGB(31, 31, 31)},
                                     {RGB(200, 200, 200), RGB(252, 252, 252)},
                                     {RGB(202, 202, 202), RGB(216, 212, 240)},
                                     {clWhite, RGB(216, 212, 240)},
                                     {clBlack, clBlack}};
    for (const Case& c : cases) {
        TBitmap bitmap(1, 1);
        bitmap.SetPixelColor(0, 0, c.pixel);
        TintBitmap(bitmap, RGB(150, 150, 150), quietMask);
        EXPECT_EQ(bitmap.PixelColor(0, 0), c.expected) << std::hex << c.pixel;
    }
}

// Only the red of the mask decides, and the limit itself does not count as below. Red 224 takes
// the source although green and blue are 255; red 225 keeps the destination although they are 0.
TEST(ImageMaskTest, ThresholdTakesTheSourceBelowIt)
{
    TBitmap dest = Uniform(3, 1, 10);
    TBitmap source = Uniform(3, 1, 200);
    TBitmap mask(3, 1);
    mask.SetPixelColor(0, 0, RGB(224, 255, 255));
    mask.SetPixelColor(1, 0, RGB(225, 0, 0));
    mask.SetPixelColor(2, 0, RGB(0, 0, 0));
    ThresholdMask(dest, source, mask, 225, quietMask);
    EXPECT_EQ(Line(dest, 0, true), (std::vector<int>{200, 10, 200}));
}

TEST(SeriesBlendTest, EachStepRounds)
{
    struct Case {
        std::vector<int> greys;
        int alpha, expected;
    };
    // alpha weighs the picture already in the base: at 240 the result stays near the first grey,
    // at 10 near the second. The case of three pictures shows the rounding at each step: 0 and 5
    // give 2.51, so 3, then 3 and 10 give 6.51, so 7. Rounding once at the end would give 6.27, so
    // 6.
    const std::vector<Case> cases = {
        {{100, 200}, 127, 150}, {{0, 255}, 127, 128},   {{255, 0}, 127, 127},
        {{0, 5, 10}, 127, 7},   {{100, 200}, 240, 106}, {{100, 200}, 10, 196},
    };
    for (const Case& c : cases) {
        TBitmap result = Uniform(3, 2, c.greys[0]);
        for (size_t i = 1; i < c.greys.size(); ++i)
            BlendIntoBase(result, Uniform(3, 2, c.greys[i]), c.alpha);
        EXPECT_EQ(result.PixelColor(2, 1), RGB(uint8_t(c.expected), uint8_t(c.expected), uint8_t(c.expected)))
            << c.greys.size() << " pictures from " << c.greys[0] << " at " << c.alpha;
    }
}

TEST(SeriesBlendTest, EveryValueRoundsAsInExtendedPrecision)
{
    // Each pair of channels once: base x, over y in a 256 x 256 picture.
    TBitmap base(256, 256), over(256, 256);
    for (int y = 0; y < 256; ++y)
        for (int x = 0; x < 256; ++x) {
            base.SetPixelColor(x, y, RGB(uint8_t(x), uint8_t(x), uint8_t(x)));
            over.SetPixelColor(x, y, RGB(uint8_t(y), uint8_t(y), uint8_t(y)));
        }
    // Alphas 0 to 10 and 241 to 255 are tried one by one and those between in steps of 7, which
    // keeps the 65536 pixels per alpha affordable.
    for (int alpha = 0; alpha < 256; alpha += (alpha < 10 || alpha > 235) ? 1 : 7) {
        const long double h = (long double)alpha / 255;
        // BlendIntoBase overwrites its first argument, so each alpha has to start again from the
        // untouched base.
        TBitmap blended = base;
        BlendIntoBase(blended, over, alpha);
        for (int y = 0; y < 256; ++y)
            for (int x = 0; x < 256; ++x) {
                // The exact result is a whole number of 255ths and so cannot fall on a half; how
                // nearbyint treats ties never matters here.
                const int expected = int(std::nearbyint(h * x + (1 - h) * y));
                ASSERT_EQ(blended.PixelColor(x, y), RGB(uint8_t(expected), uint8_t(expected), uint8_t(expected)))
                    << alpha << ": " << x << ", " << y;
            }
    }
}

TEST(SeriesBlendTest, ConstantAlphaFollowsTheSourceAlpha)
{
    TBitmap dest(1, 1, pf32bit), source(1, 1, pf32bit);
    struct Case {
        uint8_t sourceAlpha;
        int expected;  // dest 50, source 100, constant alpha 127
    };
    // The source colour counts as already multiplied by its alpha. With alpha 255 the result is
    // 100 * 127 / 255 + 50 * 128 / 255 = 74.9, so 75. With alpha 0 nothing is taken from the
    // destination, and the scaled source, about 50, is added to its 50.
    for (const Case c : {Case{255, 75}, Case{0, 100}}) {
        std::memset(dest.ScanLine(0), 50, 4);
        // Three bytes set the colour only; the fourth is the alpha and follows on the next line.
        std::memset(source.ScanLine(0), 100, 3);
        source.ScanLine(0)[3] = c.sourceAlpha;
        ASSERT_TRUE(AlphaBlend(dest, source, 127));
        EXPECT_EQ(dest.ScanLine(0)[1], c.expected) << int(c.sourceAlpha);
    }
    TBitmap other(2, 1, pf32bit);
    // The sizes differ, 2 x 1 against 1 x 1, and the call must report failure.
    EXPECT_FALSE(AlphaBlend(other, source, 127));
}

TEST(ImageListLayoutTest, GridsAndCells)
{
    struct Grid {
        int count, columns, rows;
    };
    // The columns fit the square root rounded to the nearest whole number, and the rows are as
    // many as the count then needs: 7 has root 2.65, so 3 columns and 3 rows; 10 has 3.16, so 3
    // columns and 4 rows. A count of 0 still gets one cell.
    for (const Grid g : {Grid{1, 1, 1}, Grid{2, 1, 2}, Grid{3, 2, 2}, Grid{4, 2, 2}, Grid{5, 2, 3}, Grid{6, 2, 3},
                         Grid{7, 3, 3}, Grid{10, 3, 4}, Grid{13, 4, 4}, Grid{20, 4, 5}, Grid{0, 1, 1}}) {
        const ImageListGrid grid = GridForCount(g.count);
        EXPECT_EQ(grid.Columns, g.columns) << g.count;
        EXPECT_EQ(grid.Rows, g.rows) << g.count;
    }
    // The height is the width times rows over columns, which keeps the cells square: 2000 * 3 / 2.
    EXPECT_EQ(SheetHeight(2000, 2, 3), 3000);
    EXPECT_EQ(SheetHeight(1, 2, 3), 2);  // Round(1.5)
    struct Fit {
        QSize picture, cell;
        int gap;
        bool captions;
        QSize expected;
    };
    // In the last case gap and caption take more than the whole cell, and the size must still not
    // drop to zero or below.
    const std::vector<Fit> fits = {
        {{100, 50}, {200, 200}, 0, false, {100, 50}},    // never enlarged
        {{400, 100}, {200, 200}, 10, false, {195, 49}},  // to the width less half the gap: Round(48.75)
        {{100, 400}, {200, 200}, 0, true, {40, 160}},    // to the height less 40 for the caption
        {{5000, 1}, {10, 10}, 0, false, {10, 1}},        // never below one pixel
        {{100, 100}, {1, 1}, 20, true, {1, 1}},
    };
    for (const Fit& f : fits)
        EXPECT_EQ(FitInSheetCell(f.picture, f.cell, f.gap, f.captions), f.expected)
            << f.picture.width() << "x" << f.picture.height();
}

}  // namespace
