// The crop, shade, red-eye and section routines on pictures whose pixels are
// told apart, and the red-eye history's pictures against whole copies kept
// beside it.
#include "editing/pixels/AreaPixels.h"
#include "editing/pixels/RedEyeHistory.h"

#include "platform/graphics/Bitmap.h"

#include <gtest/gtest.h>
#include <algorithm>
#include <array>
#include <random>
#include <vector>

namespace {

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
        {Rect(2, 1, 6, 5), 4, 4},
        {Rect(0, 0, 9, 7), 9, 7},
        {Rect(7, 5, 11, 9), 4, 4},    // runs past the right and bottom
        {Rect(-2, -1, 2, 2), 4, 3},   // starts left of and above the picture
        {Rect(4, 3, 4, 3), 1, 1},     // empty: one pixel
        {Rect(5, 4, 2, 1), 1, 1},     // reversed: one pixel at its corner
    };
    for (const Case& test : cases) {
        const TBitmap cut = CopyArea(source, test.area);
        ASSERT_EQ(cut.Width(), test.width) << test.area.Left;
        ASSERT_EQ(cut.Height(), test.height) << test.area.Left;
        EXPECT_EQ(cut.PixelFormat(), pf24bit);
        for (int y = 0; y < cut.Height(); ++y) {
            for (int x = 0; x < cut.Width(); ++x) {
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
    const std::vector<TRect> pieces = SectionRects(100, 70, 3, 3);
    ASSERT_EQ(pieces.size(), 9u);
    EXPECT_EQ(pieces[0], Rect(0, 0, 33, 23));
    EXPECT_EQ(pieces[1], Rect(0, 23, 33, 46));
    EXPECT_EQ(pieces[2], Rect(0, 46, 33, 70));
    EXPECT_EQ(pieces[6], Rect(66, 0, 100, 23));
    EXPECT_EQ(pieces[8], Rect(66, 46, 100, 70));
    // Every pixel is in exactly one piece, whatever the grid.
    for (const auto& [w, h, c, r] : std::vector<std::array<int, 4>>{{7, 5, 7, 5}, {101, 33, 20, 20}, {40, 40, 3, 7}}) {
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

// Changes a square of the picture as a reduction does and pushes the result.
TRect Dab(TBitmap& picture, RedEyeHistory& history, int left, int top, TColor colour)
{
    const TRect area = Bounds(left, top, 30, 30);
    for (int y = std::max(0, area.Top); y < std::min(picture.Height(), area.Bottom); ++y)
        for (int x = std::max(0, area.Left); x < std::min(picture.Width(), area.Right); ++x)
            picture.SetPixelColor(x, y, colour);
    history.Push(picture, area);
    return area;
}

TEST(RedEyeHistory, UndoAndRedoGiveExactlyThePicturesPushed)
{
    TBitmap picture = Pattern(150, 100);
    RedEyeHistory history(picture);
    // The pictures as whole copies, newest first, as the history must give them.
    std::vector<TBitmap> kept{picture};
    std::mt19937 random(7);
    for (int step = 1; step <= 25; ++step) {
        Dab(picture, history, int(random() % 160) - 10, int(random() % 110) - 10, RGB(step * 9, 0, 255 - step));
        kept.insert(kept.begin(), picture);
        if (kept.size() > 21)
            kept.pop_back();
    }
    ASSERT_EQ(history.Count(), 21);
    EXPECT_EQ(history.Name(0), QStringLiteral("Image20"));
    for (int i = 0; i < history.Count(); ++i)
        EXPECT_TRUE(SamePixels(history.Picture(i), kept[size_t(i)])) << i;
    // Twenty undos reach the oldest kept; one more changes nothing.
    for (int i = 1; i <= 20; ++i) {
        history.Undo(picture);
        ASSERT_EQ(history.Position(), i);
        EXPECT_TRUE(SamePixels(picture, kept[size_t(i)])) << i;
    }
    EXPECT_EQ(history.Undo(picture), TRect{});
    EXPECT_TRUE(SamePixels(picture, kept[20]));
    for (int i = 19; i >= 0; --i) {
        history.Redo(picture);
        EXPECT_TRUE(SamePixels(picture, kept[size_t(i)])) << i;
    }
    EXPECT_EQ(history.Redo(picture), TRect{});
}

TEST(RedEyeHistory, ADropsTheUnchangedPictureAfterTwentyOneSteps)
{
    TBitmap picture = Pattern(70, 70);
    const TBitmap unchanged = picture;
    RedEyeHistory history(picture);
    for (int step = 1; step <= 20; ++step)
        Dab(picture, history, step, step, RGB(step, 2, 3));
    ASSERT_EQ(history.Count(), 21);
    EXPECT_TRUE(SamePixels(history.Picture(20), unchanged));
    Dab(picture, history, 40, 40, clWhite);
    ASSERT_EQ(history.Count(), 21);
    EXPECT_FALSE(SamePixels(history.Picture(20), unchanged));
    EXPECT_EQ(history.Name(20), QStringLiteral("Image1"));
}

TEST(RedEyeHistory, AStepAfterAnUndoKeepsTheUndonePictureBehindIt)
{
    TBitmap picture = Pattern(80, 60);
    RedEyeHistory history(picture);
    Dab(picture, history, 0, 0, clRed);
    const TBitmap first = picture;
    Dab(picture, history, 40, 20, clBlue);
    const TBitmap second = picture;
    history.Undo(picture);
    EXPECT_TRUE(SamePixels(picture, first));
    Dab(picture, history, 10, 30, clLime);
    const TBitmap third = picture;
    // Newest first: the new picture, the undone one, then the rest.
    ASSERT_EQ(history.Count(), 4);
    EXPECT_TRUE(SamePixels(history.Picture(1), second));
    history.Undo(picture);
    EXPECT_TRUE(SamePixels(picture, second));
    EXPECT_FALSE(SamePixels(third, second));
}

TEST(RedEyeHistory, AStepStoresAboutTheAreaItChanged)
{
    TBitmap picture = Plain(2000, 1500, RGB(200, 60, 40));
    RedEyeHistory history(picture);
    const size_t start = history.StoredBytes();
    for (int step = 0; step < 21; ++step)
        Dab(picture, history, 100 + step * 80, 700, clBlack);
    // A 30 x 30 change touches at most four 64-pixel tiles.
    EXPECT_LE(history.StoredBytes(), start + size_t(21 * 4 * 64 * 64 * 3));
}

}  // namespace

namespace {

TEST(SampleArea, AChangedPartGivesTheSmallCopyOfTheWholePicture)
{
    TBitmap picture = Pattern(333, 211);
    for (const QSize& size : {QSize(100, 63), QSize(225, 151), QSize(7, 5)}) {
        TBitmap whole(size.width(), size.height());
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
