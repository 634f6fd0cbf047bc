// TBitmap storage: sizes, pixel formats and their conversion, rows, images.

#include "Oracle.h"

#include "platform/core/SysUtils.h"

#include <gtest/gtest.h>

namespace {
// Checks how a bitmap stores pixels by writing through one access path and reading through
// another: SetPixelColor against raw ScanLine bytes, palette indices against PixelColor, and
// QImage in both directions. Tests that must hold for any storage layout loop over this table and
// add the format to the failure message. Each test builds its own bitmaps, so none depends on the
// order in which they run.
const TPixelFormat kAllFormats[] = {pf1bit, pf4bit, pf8bit, pf15bit, pf16bit, pf24bit, pf32bit};
}

TEST(Bitmap, NewAreaIsWhiteAndResizeKeepsPixels)
{
    for (TPixelFormat format : kAllFormats) {
        TBitmap bitmap(3, 2, format);
        EXPECT_EQ(Picture(bitmap), "...\n...\n") << "format " << format;
        bitmap.SetPixelColor(2, 1, clBlack);
        bitmap.SetSize(10, 3);  // sub-byte rows shift across byte edges
        EXPECT_EQ(Picture(bitmap), "..........\n..#.......\n..........\n") << "format " << format;
        bitmap.SetSize(3, 2);
        EXPECT_EQ(Picture(bitmap), "...\n..#\n") << "format " << format;
        // A zero width empties the bitmap but leaves its height alone, so the two sides must not
        // be reset together.
        bitmap.SetWidth(0);
        EXPECT_TRUE(bitmap.Empty());
        EXPECT_EQ(bitmap.Height(), 2);
    }
}

TEST(Bitmap, RowsAreTopDownAndPaddedToFourBytes)
{
    TBitmap bitmap(5, 2, pf24bit);
    bitmap.SetPixelColor(1, 0, RGB(1, 2, 3));
    // Five pixels of 3 bytes take 15 bytes, rounded up to 16. Below, 9 one-bit pixels need 2 bytes
    // and get 4, 9 four-bit pixels need 5 and get 8, and 3 fifteen-bit pixels need 6 and get 8.
    EXPECT_EQ(bitmap.BytesPerRow(), 16);
    EXPECT_EQ(bitmap.ScanLine(0)[3], 3);  // blue, green, red
    EXPECT_EQ(bitmap.ScanLine(0)[5], 1);
    EXPECT_EQ(bitmap.ScanLine(1)[3], 255);
    EXPECT_EQ(TBitmap(9, 1, pf1bit).BytesPerRow(), 4);
    EXPECT_EQ(TBitmap(9, 1, pf4bit).BytesPerRow(), 8);
    EXPECT_EQ(TBitmap(3, 1, pf15bit).BytesPerRow(), 8);
    // Reading a colour one past the last column gives black, whereas asking for a row past the end
    // throws.
    EXPECT_EQ(bitmap.PixelColor(5, 0), clBlack);  // outside
    EXPECT_THROW(bitmap.ScanLine(2), EInvalidGraphicOperation);
}

// Converting a true-colour picture to each format and back gives each colour as
// the format stores it: the nearest entry of the default palette, or 5/6-bit channels.
TEST(Bitmap, ConversionBetweenFormats)
{
    // In 5 bits 200 becomes 25, which widens to 25 * 8 + 25 / 4 = 206; this is why the 15-bit row
    // expects 206 for that red.
    const TColor colours[] = {clRed, clLime, clNavy, RGB(10, 20, 30), RGB(200, 190, 180), clWhite};
    const struct {
        TPixelFormat format;
        TColor expected[6];
    } cases[] = {
        {pf1bit, {clBlack, clBlack, clBlack, clBlack, clWhite, clWhite}},
        {pf4bit, {clRed, clLime, clNavy, clBlack, clSilver, clWhite}},
        {pf8bit, {clRed, clLime, clNavy, RGB(18, 18, 18), clSilver, clWhite}},
        {pf15bit, {clRed, clLime, RGB(0, 0, 132), RGB(8, 16, 24), RGB(206, 189, 181), clWhite}},
        {pf16bit, {clRed, clLime, RGB(0, 0, 132), RGB(8, 20, 24), RGB(206, 190, 181), clWhite}},
        {pf32bit, {clRed, clLime, clNavy, RGB(10, 20, 30), RGB(200, 190, 180), clWhite}},
    };
    for (const auto& c : cases) {
        TBitmap bitmap(6, 1, pf24bit);
        for (int x = 0; x < 6; ++x)
            bitmap.SetPixelColor(x, 0, colours[x]);
        bitmap.SetPixelFormat(c.format);
        EXPECT_EQ(bitmap.PixelFormat(), c.format);
        EXPECT_EQ(int(bitmap.Palette().size()),
                  c.format == pf1bit       ? 2
                      : c.format == pf4bit ? 16
                      : c.format == pf8bit ? 256
                                           : 0);
        // The loss happened in the first conversion; going back to 24 bits shows what the narrower
        // format really kept.
        bitmap.SetPixelFormat(pf24bit);
        for (int x = 0; x < 6; ++x)
            EXPECT_EQ(bitmap.PixelColor(x, 0), c.expected[x]) << "format " << c.format << " colour " << x;
    }
}

// A paletted bitmap keeps its own palette when converted to a format of the same
// palette size, and its indices when the palette changes.
TEST(Bitmap, PaletteRules)
{
    TBitmap bitmap(2, 1, pf8bit);
    std::vector<TRGBQuad> grey(256);
    for (int i = 0; i < 256; ++i)
        grey[size_t(i)] = {uint8_t(i), uint8_t(i), uint8_t(i), 0};
    bitmap.SetPalette(grey);
    bitmap.ScanLine(0)[0] = 100;
    EXPECT_EQ(bitmap.PixelColor(0, 0), RGB(100, 100, 100));
    // The nearest grey wins: 52 is off by 2, 0 and 2 (squares sum to 8), while 51 and 53 each sum
    // to 11.
    bitmap.SetPixelColor(1, 0, RGB(50, 52, 54));
    EXPECT_EQ(bitmap.ScanLine(0)[1], 52);

    bitmap.SetPalette({{0, 0, 255, 0}});  // padded with black to 256 entries
    EXPECT_EQ(bitmap.Palette().size(), 256u);
    EXPECT_EQ(bitmap.PixelColor(0, 0), clBlack);
    // The stored byte is still 100; it looks black because that entry is now padding.
    EXPECT_EQ(bitmap.ScanLine(0)[0], 100);

    TBitmap truecolour(1, 1, pf24bit);
    truecolour.SetPalette(grey);
    EXPECT_TRUE(truecolour.Palette().empty());
}

TEST(Bitmap, QImageExchange)
{
    TBitmap bitmap(2, 1, pf32bit);
    bitmap.ScanLine(0)[0] = 10, bitmap.ScanLine(0)[1] = 20, bitmap.ScanLine(0)[2] = 30, bitmap.ScanLine(0)[3] = 0;
    // Byte 7 is the second pixel's alpha. It must be 0 too, because one non-zero alpha makes the
    // whole channel count, as the 128 below shows.
    bitmap.ScanLine(0)[7] = 0;
    // All alpha bytes 0, as BMP files leave them: opaque.
    EXPECT_EQ(bitmap.ToQImage().pixel(0, 0), qRgba(30, 20, 10, 255));
    bitmap.ScanLine(0)[3] = 128;
    EXPECT_EQ(bitmap.ToQImage().pixel(0, 0), qRgba(30, 20, 10, 128));
    EXPECT_TRUE(bitmap.HasAlpha());

    QImage image(3, 2, QImage::Format_ARGB32);
    image.fill(qRgba(1, 2, 3, 4));
    TBitmap fromAlpha;
    fromAlpha.FromQImage(image);
    EXPECT_EQ(fromAlpha.PixelFormat(), pf32bit);
    EXPECT_EQ(fromAlpha.ScanLine(1)[3], 4);
    fromAlpha.FromQImage(image.convertToFormat(QImage::Format_RGB888));
    EXPECT_EQ(fromAlpha.PixelFormat(), pf24bit);
    EXPECT_EQ(fromAlpha.PixelColor(2, 1), RGB(1, 2, 3));
    // A null image clears a bitmap that already holds pixels.
    fromAlpha.FromQImage(QImage());
    EXPECT_TRUE(fromAlpha.Empty());
}

TEST(Bitmap, PixelCapIsEnforced)
{
    EXPECT_THROW(TBitmap(16385, 16384), EOutOfResources);
    EXPECT_THROW(TBitmap(-1, 5), EOutOfResources);
    // The area is 0 here, so a check on width times height alone would let this through.
    EXPECT_THROW(TBitmap(INT32_MAX, 0), EOutOfResources);
    TBitmap bitmap(2, 2);
    // The product is 2^40, whose low 32 bits are all zero, so the size check needs wider
    // arithmetic. The refused resize must leave the old size in place.
    EXPECT_THROW(bitmap.SetSize(1 << 20, 1 << 20), EOutOfResources);
    EXPECT_EQ(bitmap.Width(), 2);
}
