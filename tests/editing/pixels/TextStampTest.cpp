// The stamp's preview fitting, its font heights and its wrapped text measured
// as it is drawn.
#include "editing/pixels/TextStamp.h"

#include "platform/graphics/Bitmap.h"

#include <QFontMetrics>
#include <gtest/gtest.h>

namespace {

// Width is fitted first, then height, and the other side follows in proportion. For 300 x 800 the
// width already fits, so the height alone halves it to 150 x 400.
TEST(TextStampTest, PicturesAreFittedIntoThePreview)
{
    struct Case {
        int width, height;
        QSize fitted;
    };
    const Case cases[] = {
        {4000, 3000, QSize(533, 400)},                               // 560 x 420, then by its height
        {3000, 4000, QSize(300, 400)}, {300, 200, QSize(300, 200)},  // never enlarged
        {560, 400, QSize(560, 400)},   {300, 800, QSize(150, 400)},  // narrow enough but too high
        {5000, 3, QSize(560, 1)},                                    // at least one pixel
        {3, 5000, QSize(1, 400)},
    };
    for (const Case& test : cases)
        EXPECT_EQ(FittedPreviewSize(test.width, test.height, 560, 400), test.fitted)
            << test.width << " x " << test.height;
}

TEST(TextStampTest, FontHeightsFollowThePlatform)
{
    StampFont font;
    font.Name = QStringLiteral("DejaVu Sans");
    // A negative height is the size of the characters, a positive one that of the whole cell with
    // ascent and descent.
    font.Height = -20;
    EXPECT_EQ(ToQFont(font).pixelSize(), 20);
    font.Height = 30;  // a cell height
    EXPECT_NEAR(QFontMetrics(ToQFont(font)).height(), 30, 1);
    // At 96 dots per inch 8 points are 8 * 96 / 72 = 10.67, so 11 pixels, negative as a character
    // height.
    EXPECT_EQ(PixelHeightOfPoints(8), -11);
    EXPECT_EQ(PixelHeightOfPoints(12), -16);
}

TEST(TextStampTest, WrappedTextGrowsDownAndStaysInItsColumns)
{
    StampFont font;
    font.Name = QStringLiteral("DejaVu Sans");
    font.Height = -12;
    font.Color = clWhite;
    const QString text = QStringLiteral("one two three four five six seven eight");
    // At 2000 pixels the text fits on one line, which gives the line height.
    const int line = WrappedTextHeight(font, 2000, text);
    const int wrapped = WrappedTextHeight(font, 60, text);
    EXPECT_GT(line, 0);
    EXPECT_GE(wrapped, 3 * line);
    TBitmap bitmap(200, 200);
    bitmap.Canvas().Brush.Color = clBlack;
    bitmap.Canvas().FillRect(Rect(0, 0, 200, 200));
    // The columns 50 to 110 are the 60 pixels measured above.
    DrawWrappedText(bitmap, 50, 20, 110, 0, font, text);
    int lowest = -1;
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 200; ++x)
            if (bitmap.PixelColor(x, y) != clBlack) {
                // One pixel of slack on each side allows for glyph edges.
                EXPECT_TRUE(x >= 49 && x <= 111) << x << ", " << y;
                lowest = std::max(lowest, y);
            }
    // Ink this low proves a third line was drawn.
    EXPECT_GT(lowest, 20 + 2 * line);
    EXPECT_LE(lowest, 20 + wrapped);
}

}  // namespace
