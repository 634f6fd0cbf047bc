// Drawing on bitmaps of every format: the platform's rectangle convention,
// flood fill, copies, text and system colours.

#include "Oracle.h"

#include "platform/graphics/Canvas.h"

#include <QPainter>
#include <gtest/gtest.h>

namespace {

const TPixelFormat kFormats[] = {pf4bit, pf8bit, pf16bit, pf24bit, pf32bit};

}  // namespace

TEST(Canvas, RectangleCoversUpToTheRightAndBottomEdgeExclusive)
{
    for (TPixelFormat format : kFormats) {
        TBitmap bitmap(7, 6, format);
        TCanvas& canvas = bitmap.Canvas();
        canvas.Pen.Color = clRed;
        canvas.Brush.Color = clBlue;
        canvas.Rectangle(1, 1, 5, 5);
        EXPECT_EQ(Picture(bitmap, clRed),
                  ".......\n"
                  ".####..\n"
                  ".#??#..\n"
                  ".#??#..\n"
                  ".####..\n"
                  ".......\n")
            << "format " << format;
        EXPECT_EQ(bitmap.PixelColor(2, 2), clBlue);
    }
}

TEST(Canvas, ShapesAndLinesFollowTheSameConvention)
{
    TBitmap bitmap(8, 5, pf8bit);
    TCanvas& canvas = bitmap.Canvas();
    canvas.Brush.Color = clBlack;
    canvas.FillRect(Rect(0, 0, 2, 2));
    canvas.MoveTo(3, 0);
    canvas.LineTo(7, 0);  // the end point stays white
    canvas.Brush.Style = bsClear;
    canvas.Ellipse(0, 2, 8, 5);
    canvas.Pen.Color = clBlack;
    canvas.Rectangle(6, 3, 8, 5);  // a one-pixel frame: the brush is clear
    const std::string picture = Picture(bitmap, clBlack);
    EXPECT_EQ(picture.substr(0, 18), "##.####.\n##......\n");
    // The ellipse stays inside columns 0..7 and rows 2..4 and leaves its middle empty.
    EXPECT_EQ(bitmap.PixelColor(4, 3), clWhite);
    EXPECT_EQ(bitmap.PixelColor(3, 2), clBlack);
    EXPECT_EQ(bitmap.PixelColor(7, 4), clBlack);
    // The shapes leave the pen where the line ended: a line on from there starts at (7, 0).
    canvas.LineTo(7, 2);
    EXPECT_EQ(bitmap.PixelColor(7, 0), clBlack);
    EXPECT_EQ(bitmap.PixelColor(7, 1), clBlack);
}

// Painting through the 32-bit copy writes back only what changed, so pixels of a
// palette with repeated colours keep their own index.
TEST(Canvas, PaintingOnEightBitsKeepsUntouchedIndices)
{
    TBitmap bitmap(4, 1, pf8bit);
    std::vector<TRGBQuad> palette(256, TRGBQuad{0, 0, 0, 0});
    palette[255] = {255, 255, 255, 0};
    palette[7] = {0, 0, 255, 0};  // red
    bitmap.SetPalette(palette);
    bitmap.ScanLine(0)[0] = 3;  // black, the same colour as index 0
    bitmap.Canvas().Pen.Color = clRed;
    bitmap.Canvas().MoveTo(2, 0);
    bitmap.Canvas().LineTo(4, 0);
    EXPECT_EQ(bitmap.ScanLine(0)[0], 3);
    EXPECT_EQ(bitmap.ScanLine(0)[1], 15);  // white in the default palette, black in this one
    EXPECT_EQ(bitmap.ScanLine(0)[2], 7);
    EXPECT_EQ(bitmap.ScanLine(0)[3], 7);
}

TEST(Canvas, FloodFillSurfaceAndBorder)
{
    for (TPixelFormat format : {pf8bit, pf24bit}) {
        TBitmap bitmap(7, 5, format);
        TCanvas& canvas = bitmap.Canvas();
        canvas.Brush.Style = bsClear;
        canvas.Rectangle(1, 0, 6, 5);  // a frame enclosing (2..4, 1..3)

        canvas.Brush.Style = bsSolid;
        canvas.Brush.Color = clRed;
        canvas.FloodFill(3, 2, clBlack, fsBorder);  // up to the black frame
        canvas.Brush.Color = clLime;
        canvas.FloodFill(0, 0, clWhite, fsSurface);  // the white left of the frame only
        EXPECT_EQ(Picture(bitmap, clBlack),
                  "?#####.\n"
                  "?#???#.\n"
                  "?#???#.\n"
                  "?#???#.\n"
                  "?#####.\n")
            << "format " << format;
        EXPECT_EQ(bitmap.PixelColor(3, 2), clRed);
        EXPECT_EQ(bitmap.PixelColor(0, 4), clLime);

        // Filling an area with its own colour, or starting outside it, changes nothing.
        const QByteArray before = bitmap.ToDIB();
        canvas.Brush.Color = clRed;
        canvas.FloodFill(3, 2, clRed, fsSurface);
        canvas.FloodFill(3, 2, clBlack, fsSurface);
        canvas.FloodFill(1, 0, clBlack, fsBorder);
        canvas.FloodFill(-1, 0, clWhite, fsSurface);
        EXPECT_EQ(bitmap.ToDIB(), before);
    }
}

// System colours reach pixels through the fixed table, so a painted button face
// compares equal to ColorToRGB(clBtnFace) whatever the desktop theme.
TEST(Canvas, SystemColoursResolveThroughTheFixedTable)
{
    TBitmap bitmap(6, 1, pf24bit);
    const TColor system[] = {clWindow, clWindowText, clBtnFace, clActiveCaption, clHighlight, clHighlightText};
    const TColor expected[] = {RGB(0xFF, 0xFF, 0xFF), RGB(0, 0, 0),          RGB(0xF0, 0xF0, 0xF0),
                               RGB(0x99, 0xB4, 0xD1), RGB(0x33, 0x99, 0xFF), RGB(0xFF, 0xFF, 0xFF)};
    for (int i = 0; i < 6; ++i) {
        bitmap.Canvas().Brush.Color = system[i];
        bitmap.Canvas().FillRect(Rect(i, 0, i + 1, 1));
        EXPECT_EQ(bitmap.PixelColor(i, 0), ColorToRGB(system[i])) << i;
        EXPECT_EQ(ColorToRGB(system[i]), expected[i]) << i;
    }
    EXPECT_EQ(ColorToRGB(TColorOf(0x02123456)), 0x123456);
}

TEST(Canvas, StretchDrawAndCopyRectScaleByNearestPixel)
{
    TBitmap source(2, 1, pf24bit);
    source.SetPixelColor(0, 0, clRed);
    source.SetPixelColor(1, 0, clBlue);

    TBitmap target(4, 2, pf8bit);
    target.Canvas().StretchDraw(Rect(0, 0, 4, 2), source);
    EXPECT_EQ(Picture(target, clRed), "##??\n##??\n");
    EXPECT_EQ(target.PixelColor(3, 1), clBlue);

    // A reversed target rectangle mirrors the copy.
    target.Canvas().CopyRect(Rect(4, 0, 0, 1), source.Canvas(), Rect(0, 0, 2, 1));
    EXPECT_EQ(Picture(target, clBlue), "##??\n??##\n");

    // XOR with itself clears to black.
    TBitmap self(2, 1, pf24bit);
    self.Canvas().CopyMode = cmSrcInvert;
    self.Canvas().Draw(0, 0, source);
    self.Canvas().Draw(0, 0, source);
    EXPECT_EQ(Picture(self, clBlack), "..\n");
    TBitmap once(2, 1, pf24bit);
    once.Canvas().CopyMode = cmSrcInvert;
    once.Canvas().Draw(0, 0, source);
    EXPECT_EQ(once.PixelColor(0, 0), RGB(0, 255, 255));
}

TEST(Canvas, TransparentBitmapLeavesItsKeyColourOut)
{
    TBitmap sprite(2, 2, pf24bit);
    sprite.SetPixelColor(0, 0, clRed);  // bottom-left stays white: the key colour
    sprite.SetTransparent(true);
    TBitmap target(2, 2, pf24bit);
    target.Canvas().Brush.Color = clBlue;
    target.Canvas().FillRect(Rect(0, 0, 2, 2));
    target.Canvas().Draw(0, 0, sprite);
    EXPECT_EQ(target.PixelColor(0, 0), clRed);
    EXPECT_EQ(target.PixelColor(1, 1), clBlue);
}

TEST(Canvas, TextIsDrawnInTheFontColourOnTheBrush)
{
    for (TPixelFormat format : {pf8bit, pf24bit}) {
        TBitmap bitmap(60, 20, format);
        TCanvas& canvas = bitmap.Canvas();
        canvas.Font.Name = QStringLiteral("DejaVu Sans");
        canvas.Font.Size = 10;
        canvas.Font.Color = clBlack;
        canvas.Brush.Color = clYellow;
        const int width = canvas.TextWidth(QStringLiteral("Hi"));
        ASSERT_GT(width, 5);
        canvas.TextOut(2, 1, QStringLiteral("Hi"));
        // The cell, painted in the brush colour, starts at (2, 1), is as wide
        // as TextWidth says and a line of text high.
        int ink = 0;
        int rows = 0;
        for (int y = 0; y < bitmap.Height(); ++y)
            for (int x = 0; x < bitmap.Width(); ++x) {
                const TColor c = bitmap.PixelColor(x, y);
                if (c == clWhite)
                    continue;
                ASSERT_TRUE(x >= 2 && x < 2 + width && y >= 1) << x << "," << y;
                ink += c != clYellow;
                rows = std::max(rows, y);
            }
        EXPECT_GT(rows, 8) << "format " << format;
        EXPECT_EQ(bitmap.PixelColor(1 + width, rows), clYellow) << "format " << format;
        EXPECT_GT(ink, 10) << "format " << format;
        EXPECT_EQ(bitmap.PixelColor(2, 1), clYellow);
    }
}

// A canvas on a painter (a window or printer page) draws with the same rules.
TEST(Canvas, PainterCanvasUsesTheSameConvention)
{
    QImage image(4, 3, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    TCanvas canvas(painter);
    canvas.Brush.Color = clRed;
    canvas.Pen.Style = psClear;
    canvas.Rectangle(1, 1, 3, 3);
    painter.end();
    EXPECT_EQ(image.pixel(1, 1), qRgb(255, 0, 0));
    EXPECT_EQ(image.pixel(2, 2), qRgb(255, 0, 0));
    EXPECT_EQ(image.pixel(3, 2), qRgb(255, 255, 255));
    EXPECT_EQ(image.pixel(0, 0), qRgb(255, 255, 255));
}
