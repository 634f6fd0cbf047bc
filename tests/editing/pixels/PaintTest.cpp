// The little painter's flood fill, its colour texts and its navigator's
// arithmetic.
#include "editing/pixels/PaintTools.h"

#include "platform/graphics/Bitmap.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

TEST(PaintToolsTest, TheBrushFillsExactlyTheFourConnectedArea)
{
    // The white pocket in column 5, rows 2 and 3, touches the filled area only at a corner, (4, 4)
    // against (5, 3). A fill that also went diagonally would leak into it. The white block at the
    // top left is walled off completely.
    const std::vector<std::string> rows = {
        "..#.....", "..#.##..", "###.#.#.", "....#.#.", ".#...#..",
    };
    // Both formats run, since a pixel takes 3 bytes in one and 4 in the other.
    for (TPixelFormat format : {pf24bit, pf32bit}) {
        TBitmap bitmap(8, 5, format);
        for (int y = 0; y < 5; ++y)
            for (int x = 0; x < 8; ++x)
                bitmap.SetPixelColor(x, y, rows[y][x] == '#' ? clBlack : clWhite);
        FillConnectedArea(bitmap, 4, 0, clRed);
        const std::vector<std::string> expected = {
            "..#RRRRR", "..#R##RR", "###R#.#R", "RRRR#.#R", "R#RRR#RR",
        };
        for (int y = 0; y < 5; ++y)
            for (int x = 0; x < 8; ++x) {
                const char want = expected[y][x];
                const TColor colour = want == '#' ? clBlack : want == 'R' ? clRed : clWhite;
                EXPECT_EQ(bitmap.PixelColor(x, y), colour) << x << ", " << y;
            }
    }
}

TEST(PaintToolsTest, ColoursReadAsUpperCaseHex)
{
    EXPECT_EQ(ColorToHexText(clRed), QStringLiteral("#FF0000"));
    // Three different channels catch a swapped order, and 0A and 01 catch a lost leading zero.
    EXPECT_EQ(ColorToHexText(RGB(0x0A, 0xBC, 0x01)), QStringLiteral("#0ABC01"));
    EXPECT_EQ(ColorToHexText(clWhite), QStringLiteral("#FFFFFF"));
}

TEST(PaintToolsTest, TheNavigatorsThumbnailKeepsThePicturesShape)
{
    struct Case {
        int width, height;
        QSize thumb;
    };
    // The thumbnail has to fit 208 x 185. Width is tried first: 400 x 300 gives 208 x 156. For 300
    // x 400 the height would be 277, so it is held at 185 and the width is 138.75, cut to 138. A
    // very flat picture keeps a height of 1.
    const Case cases[] = {{400, 300, QSize(208, 156)},
                          {300, 400, QSize(138, 185)},
                          {200, 200, QSize(185, 185)},
                          {210, 200, QSize(194, 185)},  // 208 / 1.05 = 198 > 185
                          {10000, 1, QSize(208, 1)}};
    for (const Case& test : cases)
        EXPECT_EQ(NavigatorThumbSize(test.width, test.height), test.thumb) << test.width << " x " << test.height;
}

TEST(PaintToolsTest, APenDotIsAPixelOrASquare)
{
    TBitmap bitmap(10, 10, pf32bit);
    TCanvas& canvas = bitmap.Canvas();
    // Start and end are the same point, so this is a click without a drag. The pen uses the first
    // colour; the eraser uses the second and takes the point as the top left corner of its 3 x 3
    // square.
    DrawPaintTool(canvas, ptPen, TPoint{2, 3}, TPoint{2, 3}, pmCopy, 1, clRed, clBlue);
    DrawPaintTool(canvas, ptEraser, TPoint{5, 5}, TPoint{5, 5}, pmCopy, 3, clRed, clBlue);
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 10; ++x) {
            const TColor want = (x == 2 && y == 3) ? clRed : (x >= 5 && x < 8 && y >= 5 && y < 8) ? clBlue : clWhite;
            EXPECT_EQ(bitmap.PixelColor(x, y), want) << x << ", " << y;
        }
}

TEST(PaintToolsTest, AnInvertingFigureDrawnTwiceLeavesNoTrace)
{
    TBitmap bitmap(40, 30, pf32bit);
    // The gradient gives the figures many different colours to restore; the largest values, 195
    // and 203, still fit a byte.
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 40; ++x)
            bitmap.SetPixelColor(x, y, RGB(uint8_t(x * 5), uint8_t(y * 7), 90));
    const TBitmap before = bitmap;
    TCanvas& canvas = bitmap.Canvas();
    canvas.Pen.Color = clRed;
    canvas.Pen.Width = 3;
    canvas.Brush.Style = bsClear;
    for (int tool : {ptLine, ptRect, ptEllipse, ptRoundRect}) {
        // The mode stores NOT (old XOR pen), which undoes itself. Where the pen's channel is 0, a
        // blue of 90 becomes 165 and then 90 again.
        DrawPaintTool(canvas, tool, TPoint{3, 4}, TPoint{33, 25}, pmNotXor, 3, clRed, clWhite);
        // Without this check a tool that draws nothing would pass the comparison below.
        EXPECT_NE(bitmap.ToQImage(), before.ToQImage()) << tool;
        DrawPaintTool(canvas, tool, TPoint{3, 4}, TPoint{33, 25}, pmNotXor, 3, clRed, clWhite);
        for (int y = 0; y < 30; ++y)
            for (int x = 0; x < 40; ++x)
                ASSERT_EQ(bitmap.PixelColor(x, y), before.PixelColor(x, y)) << tool << " at " << x << ", " << y;
    }
}

}  // namespace
