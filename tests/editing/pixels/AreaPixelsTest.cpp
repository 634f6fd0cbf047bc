// The crop, shade, red-eye and section routines on pictures whose pixels are
// told apart.
#include "editing/pixels/AreaPixels.h"

#include "platform/graphics/Bitmap.h"

#include <algorithm>
#include <array>
#include <gtest/gtest.h>
#include <vector>

namespace {

// Checks the routines that cut, darken, correct, divide and shrink pictures against worked values
// or a second, fresh run. Distinct computes a colour from a position, so a result pixel taken from
// the wrong place shows; Pattern paints a picture with it, and Plain paints one colour. The crop
// test asks Distinct again for the expected colour instead of reading the source. The tests share
// no state and can run in any order.
TColor Distinct(int x, int y) { return RGB(uint8_t(x * 37 + y), uint8_t(y * 53 + x * 3), uint8_t(x * 11 + y * 7)); }

TBitmap Pattern(int width, int height)
{
    TBitmap bitmap(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            bitmap.SetPixelColor(x, y, Distinct(x, y));
    return bitmap;
}

TBitmap Plain(int width, int height, TColor colour)
{
    TBitmap bitmap(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            bitmap.SetPixelColor(x, y, colour);
    return bitmap;
}

bool SamePixels(const TBitmap& a, const TBitmap& b)
{
    // Sizes come first, since the loops read b at a's coordinates.
    if (a.Width() != b.Width() || a.Height() != b.Height())
        return false;
    for (int y = 0; y < a.Height(); ++y)
        for (int x = 0; x < a.Width(); ++x)
            if (a.PixelColor(x, y) != b.PixelColor(x, y))
                return false;
    return true;
}

TEST(CopyArea, CutsTheRectangleAndBlackensWhatLiesOutside)
{
    const TBitmap source = Pattern(9, 7);
    struct Case {
        TRect area;
        int width, height;
    };
    const Case cases[] = {
        {Rect(2, 1, 6, 5), 4, 4},   {Rect(0, 0, 9, 7), 9, 7},
        {Rect(7, 5, 11, 9), 4, 4},   // runs past the right and bottom
        {Rect(-2, -1, 2, 2), 4, 3},  // starts left of and above the picture
        {Rect(4, 3, 4, 3), 1, 1},    // empty: one pixel
        {Rect(5, 4, 2, 1), 1, 1},    // reversed: one pixel at its corner
    };
    for (const Case& test : cases) {
        const TBitmap cut = CopyArea(source, test.area);
        ASSERT_EQ(cut.Width(), test.width) << test.area.Left;
        ASSERT_EQ(cut.Height(), test.height) << test.area.Left;
        EXPECT_EQ(cut.PixelFormat(), pf24bit);
        for (int y = 0; y < cut.Height(); ++y) {
            for (int x = 0; x < cut.Width(); ++x) {
                // Maps the cut's pixel back to the source. For the area starting at (-2, -1), the
                // cut's (0, 0) lies outside and must be black, while its (2, 1) is source (0, 0).
                // The area from (7, 5) finds just 2 x 2 pixels of the 9 x 7 source.
                const int sx = test.area.Left + x, sy = test.area.Top + y;
                const bool on = sx >= 0 && sy >= 0 && sx < 9 && sy < 7;
                EXPECT_EQ(cut.PixelColor(x, y), on ? Distinct(sx, sy) : clBlack) << sx << ", " << sy;
            }
        }
    }
}

TEST(DarkenBitmap, HalvesEveryChannel)
{
    TBitmap bitmap = Plain(3, 2, RGB(255, 1, 128));
    bitmap.SetPixelColor(2, 1, RGB(7, 200, 0));
    DarkenBitmap(bitmap);
    EXPECT_EQ(bitmap.PixelColor(0, 0), RGB(127, 0, 64));
    EXPECT_EQ(bitmap.PixelColor(2, 1), RGB(3, 100, 0));
}

TEST(ReduceRedEye, ChangesOnlyRedPixelsAndTintsThemWithHue)
{
    struct Case {
        TColor before;
        bool useHue;
        TColor hue;
        TColor after;
    };
    // A pixel counts as red when its red is more than 1.5 times the mean of green and blue, and
    // that mean then replaces the red: 50 for (200, 60, 40). With a hue, a sixth of each hue
    // channel is added, truncated: 166, 202 and 240 add 27, 33 and 40, which gives (77, 93, 80).
    // The cases with green and blue at 0 cover a mean of zero, where a quotient would divide by
    // zero.
    const Case cases[] = {
        {RGB(200, 60, 40), false, clBlack, RGB(50, 60, 40)},
        {RGB(200, 60, 40), true, RGB(0, 0, 255), RGB(50, 60, 82)},
        {RGB(200, 60, 40), true, RGB(166, 202, 240), RGB(77, 93, 80)},
        {RGB(150, 100, 100), false, clBlack, RGB(150, 100, 100)},  // exactly 1.5
        {RGB(151, 100, 100), false, clBlack, RGB(100, 100, 100)},  // just above
        {RGB(150, 100, 100), true, RGB(0, 0, 255), RGB(150, 100, 100)},
        {RGB(1, 0, 0), false, clBlack, RGB(0, 0, 0)},
        {RGB(90, 0, 0), false, clBlack, RGB(0, 0, 0)},
        {RGB(0, 0, 0), true, RGB(0, 255, 255), RGB(0, 0, 0)},
        {RGB(100, 250, 10), true, RGB(0, 255, 255), RGB(100, 250, 10)},
        {RGB(255, 250, 10), true, RGB(0, 255, 255), RGB(130, 255, 52)},  // green limited to 255
    };
    for (const Case& test : cases) {
        TBitmap bitmap = Plain(2, 1, test.before);
        ReduceRedEye(bitmap, test.useHue, test.hue);
        EXPECT_EQ(bitmap.PixelColor(1, 0), test.after) << std::hex << test.before << " " << test.hue;
    }
}

TEST(SectionRects, CutsColumnByColumnWithTheRemaindersLast)
{
    // 100 / 3 and 70 / 3 give 33 and 23, and the last column and row take the rest, 34 and 24.
    // Pieces run down one column before the next starts, so index 6 is the top of column 2.
    const std::vector<TRect> pieces = SectionRects(100, 70, 3, 3);
    ASSERT_EQ(pieces.size(), 9u);
    EXPECT_EQ(pieces[0], Rect(0, 0, 33, 23));
    EXPECT_EQ(pieces[1], Rect(0, 23, 33, 46));
    EXPECT_EQ(pieces[2], Rect(0, 46, 33, 70));
    EXPECT_EQ(pieces[6], Rect(66, 0, 100, 23));
    EXPECT_EQ(pieces[8], Rect(66, 46, 100, 70));
    // Every pixel is in exactly one piece, whatever the grid.
    for (const auto& [w, h, c, r] : std::vector<std::array<int, 4>>{{7, 5, 7, 5}, {101, 33, 20, 20}, {40, 40, 3, 7}}) {
        // Counts how often each pixel is covered: when w * h pixels are counted exactly once,
        // there is neither a gap nor an overlap. With 33 rows in 20 parts, the last part is 14
        // high and the others 1.
        std::vector<int> covered(size_t(w * h), 0);
        for (const TRect& piece : SectionRects(w, h, c, r)) {
            EXPECT_GE(piece.Width(), 1);
            for (int y = piece.Top; y < piece.Bottom; ++y)
                for (int x = piece.Left; x < piece.Right; ++x)
                    ++covered[size_t(y * w + x)];
        }
        EXPECT_EQ(std::count(covered.begin(), covered.end(), 1), w * h) << w << " x " << h;
    }
}

TEST(SampleArea, AChangedPartGivesTheSmallCopyOfTheWholePicture)
{
    TBitmap picture = Pattern(333, 211);
    for (const QSize& size : {QSize(100, 63), QSize(225, 151), QSize(7, 5)}) {
        TBitmap whole(size.width(), size.height());
        // Fills the whole small copy first; the later call may then rewrite just what the changed
        // rectangle reaches. A stale pixel at the rim of that rectangle would differ from the
        // fresh copy.
        SampleArea(whole, picture, Rect(0, 0, 333, 211));
        TBitmap changedPicture = picture;
        const TRect changed = Rect(101, 37, 166, 102);
        for (int y = changed.Top; y < changed.Bottom; ++y)
            for (int x = changed.Left; x < changed.Right; ++x)
                changedPicture.SetPixelColor(x, y, clRed);
        // The kept copy refreshed over the change only, against one sampled afresh.
        SampleArea(whole, changedPicture, changed);
        TBitmap fresh(size.width(), size.height());
        SampleArea(fresh, changedPicture, Rect(0, 0, 333, 211));
        EXPECT_TRUE(SamePixels(whole, fresh)) << size.width();
        EXPECT_EQ(whole.PixelColor(0, 0), Distinct(0, 0));
    }
}

}  // namespace
