// The shared undo history of the red-eye dialog and the little painter: its
// pictures against whole copies kept beside it, for both ways of adding a
// picture, and the tiles its pictures share.
#include "editing/pixels/TiledHistory.h"

#include "platform/graphics/Bitmap.h"

#include <cstring>
#include <gtest/gtest.h>
#include <random>
#include <vector>

namespace {

TColor DistinctColour(int x, int y)
{
    return RGB(uint8_t(x * 37 + y), uint8_t(y * 53 + x * 3), uint8_t(x * 11 + y * 7));
}

TBitmap TilePattern(int width, int height, TPixelFormat format = pf24bit)
{
    TBitmap bitmap(width, height, format);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            bitmap.SetPixelColor(x, y, DistinctColour(x, y));
    return bitmap;
}

// Whether both pictures have the same size and the same red, green and blue
// at every pixel (the fourth byte of a 32-bit pixel does not count). Rows of
// three-byte pixels compare whole.
bool SameColours(const TBitmap& a, const TBitmap& b)
{
    if (a.Width() != b.Width() || a.Height() != b.Height())
        return false;
    const size_t stepA = a.PixelFormat() == pf32bit ? 4 : 3;
    const size_t stepB = b.PixelFormat() == pf32bit ? 4 : 3;
    const size_t width = size_t(a.Width());
    for (int y = 0; y < a.Height(); ++y) {
        const uint8_t* p = a.ScanLine(y);
        const uint8_t* q = b.ScanLine(y);
        if (stepA == 3 && stepB == 3) {
            if (std::memcmp(p, q, width * 3) != 0)
                return false;
            continue;
        }
        for (size_t x = 0; x < width; ++x, p += stepA, q += stepB)
            if (p[0] != q[0] || p[1] != q[1] || p[2] != q[2])
                return false;
    }
    return true;
}

TBitmap Whole(const TiledPicture& picture)
{
    TBitmap bitmap;
    picture.Restore(bitmap);
    return bitmap;
}

// How a picture goes into the history: with the rectangle it changed (the
// red-eye dialog), or whole, compared with the entry shown (the painter).
struct Way {
    const char* name;
    bool withRectangle;
    TPixelFormat format;
};
const Way Ways[] = {{"with the changed rectangle", true, pf24bit},
                    {"whole, 24-bit", false, pf24bit},
                    {"whole, 32-bit", false, pf32bit}};

// Paints a square of the picture and adds the result to the history.
TRect Dab(TBitmap& picture, TiledHistory& history, const Way& way, int left, int top, int side, TColor colour)
{
    const TRect area = Bounds(left, top, side, side);
    for (int y = std::max(0, area.Top); y < std::min(picture.Height(), area.Bottom); ++y)
        for (int x = std::max(0, area.Left); x < std::min(picture.Width(), area.Right); ++x)
            picture.SetPixelColor(x, y, colour);
    if (way.withRectangle)
        history.Push(picture, area);
    else
        history.Push(picture);
    return area;
}

TEST(TiledHistory, UndoAndRedoGiveExactlyThePicturesAdded)
{
    for (const Way& way : Ways) {
        SCOPED_TRACE(way.name);
        // Wider and higher than a block of tiles, so squares fall across blocks too.
        TBitmap picture = TilePattern(600, 560, way.format);
        TiledHistory history;
        history.Push(picture);
        std::vector<TBitmap> kept{picture};  // newest first, as the history must give them
        std::mt19937 random(7);
        for (int step = 1; step <= 25; ++step) {
            Dab(picture, history, way, int(random() % 620) - 20, int(random() % 580) - 20, 10 + int(random() % 90),
                RGB(step * 9, 0, 255 - step));
            kept.insert(kept.begin(), picture);
            if (kept.size() > 21)
                kept.pop_back();
        }
        ASSERT_EQ(history.Count(), 21);
        for (int i = 0; i < history.Count(); ++i)
            EXPECT_TRUE(SameColours(Whole(history.Picture(i)), kept[size_t(i)])) << i;
        // Twenty undos reach the oldest kept; each writes back no more than the
        // rectangle it gives. One more changes nothing.
        for (int i = 1; i <= 20; ++i) {
            const TBitmap before = picture;
            const TRect written = history.Undo(picture);
            ASSERT_EQ(history.Position(), i);
            EXPECT_TRUE(SameColours(picture, kept[size_t(i)])) << i;
            TBitmap outside = before;
            for (int y = std::max(0, written.Top); y < std::min(picture.Height(), written.Bottom); ++y)
                for (int x = std::max(0, written.Left); x < std::min(picture.Width(), written.Right); ++x)
                    outside.SetPixelColor(x, y, picture.PixelColor(x, y));
            EXPECT_TRUE(SameColours(outside, picture)) << i;
        }
        EXPECT_EQ(history.Undo(picture), TRect{});
        EXPECT_TRUE(SameColours(picture, kept[20]));
        for (int i = 19; i >= 0; --i) {
            history.Redo(picture);
            EXPECT_TRUE(SameColours(picture, kept[size_t(i)])) << i;
        }
        EXPECT_EQ(history.Redo(picture), TRect{});
        EXPECT_FALSE(history.Newer());
    }
}

TEST(TiledHistory, TheTwentyFirstStepDropsTheStartAndUndoneStepsStayBehindANewOne)
{
    for (const Way& way : Ways) {
        SCOPED_TRACE(way.name);
        TBitmap picture = TilePattern(150, 90, way.format);
        const TBitmap start = picture;
        TiledHistory history;
        history.Push(picture);
        ASSERT_EQ(history.Count(), 1);
        EXPECT_TRUE(SameColours(Whole(history.Picture(0)), start));
        TBitmap first;
        for (int step = 1; step <= 20; ++step) {
            Dab(picture, history, way, step * 5, step * 3, 20, RGB(step, 2, 3));
            if (step == 1)
                first = picture;
        }
        ASSERT_EQ(history.Count(), 21);
        EXPECT_TRUE(SameColours(Whole(history.Picture(20)), start));
        Dab(picture, history, way, 100, 40, 30, clWhite);
        ASSERT_EQ(history.Count(), 21);
        EXPECT_FALSE(SameColours(Whole(history.Picture(20)), start));
        EXPECT_TRUE(SameColours(Whole(history.Picture(20)), first)) << "the first step is the oldest left";

        // Undo, a new step, Undo: the undone picture is shown again, and the
        // one the step was made on behind it.
        const TBitmap undone = picture;
        history.Undo(picture);
        const TBitmap older = picture;
        Dab(picture, history, way, 0, 0, 40, clLime);
        EXPECT_EQ(history.Position(), 0);
        history.Undo(picture);
        EXPECT_TRUE(SameColours(picture, undone));
        history.Undo(picture);
        EXPECT_TRUE(SameColours(picture, older));
    }
}

TEST(TiledHistory, AStepSharesTheTilesItDidNotChange)
{
    for (const Way& way : Ways) {
        SCOPED_TRACE(way.name);
        TBitmap picture = TilePattern(700, 300, way.format);
        TiledHistory history;
        history.Push(picture);
        Dab(picture, history, way, 690, 290, 1, clRed);  // the last tile only
        const TiledPicture& before = history.Picture(1);
        const TiledPicture& after = history.Picture(0);
        ASSERT_EQ(after.TileCount(), 11u * 5u);
        for (size_t tile = 0; tile + 1 < after.TileCount(); ++tile)
            EXPECT_TRUE(after.SharesTile(before, tile)) << tile;
        EXPECT_FALSE(after.SharesTile(before, after.TileCount() - 1));
        // Each picture gives its own pixels back into a bitmap of any size,
        // which keeps its 32-bit format with opaque pixels.
        TBitmap view(1, 1, pf32bit);
        before.Restore(view);
        EXPECT_EQ(view.Width(), 700);
        EXPECT_EQ(view.PixelFormat(), pf32bit);
        EXPECT_EQ(view.PixelColor(690, 290), DistinctColour(690, 290));
        EXPECT_EQ(view.PixelColor(5, 7), DistinctColour(5, 7));
        EXPECT_EQ(view.ScanLine(7)[5 * 4 + 3], 0xFF);
        after.Restore(view);
        EXPECT_EQ(view.PixelColor(690, 290), clRed);
    }
}

TEST(TiledHistory, TwentyOneStepsStoreAboutTheAreasTheyChanged)
{
    for (const Way& way : {Ways[0], Ways[1]}) {
        SCOPED_TRACE(way.name);
        TBitmap picture = TilePattern(2000, 1500);
        TiledHistory history;
        history.Push(picture);
        const size_t start = history.StoredBytes();
        EXPECT_EQ(start, size_t(2000) * 1500 * 3);
        for (int step = 0; step < 21; ++step)
            Dab(picture, history, way, 100 + step * 80, 700, 30, clBlack);
        // A 30 x 30 change touches at most four 64-pixel tiles; the start's
        // own tiles went with it.
        const size_t tileBytes = size_t(TiledPicture::TileSide) * TiledPicture::TileSide * 3;
        EXPECT_LE(history.StoredBytes(), start + 21 * 4 * tileBytes);
        EXPECT_GE(history.StoredBytes(), start + 20 * tileBytes);
    }
}

}  // namespace
