// Resizing in 16.16 fixed point and the sharpening after it, on pictures where
// a wrong weight, a read past the row or a wrong rounding shows.
#include "PixelPictures.h"

#include "editing/pixels/PixelProgress.h"
#include "editing/pixels/Resample.h"
#include "platform/core/SysUtils.h"

#include <gtest/gtest.h>

namespace {

NoProgress quietResample;

// The size of the target tells ResampleBitmap what to make. The source is passed by value, so a
// test's own picture stays as it was for the comparison afterwards.
TBitmap Resampled(TBitmap source, int width, int height)
{
    TBitmap target(width, height);
    ResampleBitmap(source, target, quietResample);
    return target;
}

TEST(ResampleTest, AChequerGrowsInFixedSteps)
{
    // The step is 65536 * (2 - 1) / 6, rounded to 10923. Column 1 gets 240 * 10923 / 65536 = 40,
    // and column 5 stops five sixths of the way at 200, so the last source column is never fully
    // reached.
    const TBitmap grown = Resampled(GreyRows({{0, 240}, {240, 0}}), 6, 6);
    const auto rows = RedRows(grown);
    EXPECT_EQ(rows[0], (std::vector<int>{0, 40, 80, 120, 160, 200}));
    for (const auto& row : rows)
        EXPECT_NE(row[5], 240);
    EXPECT_EQ(rows[5][0], 200);
}

TEST(ResampleTest, EqualSizesCopyThePicture)
{
    // The fixed steps alone would not give this result: 33 columns would lie 32 / 33 of a pixel
    // apart and blend with their neighbours. Equal sizes therefore have to come out as a plain
    // copy.
    const TBitmap pattern = MagickPattern(33, 21);
    const TBitmap same = Resampled(pattern, 33, 21);
    for (int y = 0; y < 21; ++y)
        for (int x = 0; x < 33; ++x)
            ASSERT_EQ(At(same, x, y), At(pattern, x, y)) << x << ", " << y;
}

TEST(ResampleTest, EveryResampleKeepsTheTopLeftPixelAndStaysInsideTheSource)
{
    struct Case {
        int sourceWidth, sourceHeight, width, height;
    };
    // A one pixel wide or high source, large enlargements and shrinks.
    const Case cases[]
        = {{1, 1, 40, 30}, {1, 9, 50, 7}, {9, 1, 6, 60}, {4, 3, 1000, 7}, {333, 201, 6, 6}, {7, 5, 7, 500}};
    for (const Case& c : cases) {
        const TBitmap source = MagickPattern(c.sourceWidth, c.sourceHeight);
        const TBitmap target = Resampled(source, c.width, c.height);
        ASSERT_EQ(target.Width(), c.width);
        // Both positions start at 0, where the top left source pixel has the weight 65536. The
        // extra 1 on the next row adds less than one level, and the shift drops it.
        EXPECT_EQ(At(target, 0, 0), At(source, 0, 0)) << c.sourceWidth << " x " << c.sourceHeight;
    }
    // A single colour stays that colour at every size.
    const TBitmap plain = Resampled(Plain(3, 2, {17, 200, 255}), 11, 9);
    for (int y = 0; y < 9; ++y)
        for (int x = 0; x < 11; ++x)
            ASSERT_EQ(At(plain, x, y), (Rgb{17, 200, 255})) << x << ", " << y;
}

// The resample written out pixel by pixel as its weights are defined: steps
// MulDiv(size - 1, 65536, new size) accumulated per row and column, the row
// weights f + 1 and 65536 - f, each column weight MulDiv(f, row weight,
// 65536), the next row and column clamped to the last.
TBitmap ByTheWeights(const TBitmap& source, int width, int height)
{
    // Adding half the divisor rounds to the nearest whole, which holds here because no value is
    // negative. For 600 columns to 300, 599 * 65536 / 300 = 130853.55 becomes 130854.
    const auto mulDiv = [](int64_t a, int64_t b, int64_t c) { return (a * b + c / 2) / c; };
    const int64_t dx = mulDiv(source.Width() - 1, 65536, width);
    const int64_t dy = mulDiv(source.Height() - 1, 65536, height);
    TBitmap target(width, height);
    int64_t fy = 0;
    for (int y = 0; y < height; ++y, fy += dy) {
        // On the last source row both rows are the same one, so nothing past the picture is read.
        // A source one row high has a step of 0 and stays on row 0 throughout.
        const int r1 = int(fy / 65536), r2 = std::min(r1 + 1, source.Height() - 1);
        const int64_t wy = fy % 65536 + 1, wy2 = 65536 - fy % 65536;
        int64_t fx = 0;
        for (int x = 0; x < width; ++x, fx += dx) {
            const int c = int(fx / 65536), c2 = std::min(c + 1, source.Width() - 1);
            const int64_t f = fx % 65536;
            // Each pair of column weights is made by subtraction, so it adds up exactly to its row
            // weight. All four total 65537, which keeps a flat level: 255 * 65537 >> 16 is 255.
            const int64_t w2 = mulDiv(f, wy2, 65536), w1 = wy2 - w2, w4 = mulDiv(f, wy, 65536), w3 = wy - w4;
            const Rgb a = At(source, c, r1), b = At(source, c2, r1), d = At(source, c, r2), e = At(source, c2, r2);
            Rgb out;
            for (size_t i = 0; i < 3; ++i)
                out[i] = int((a[i] * w1 + b[i] * w2 + d[i] * w3 + e[i] * w4) >> 16);
            Put(target, x, y, out);
        }
    }
    return target;
}

TEST(ResampleTest, EveryPixelHasTheWeightsOfTheFixedPointSteps)
{
    struct Case {
        int sourceWidth, sourceHeight, width, height;
    };
    // Halves (a camera photo's case, even and odd), shrinks and enlargements
    // by uneven steps, a single row and column.
    const Case cases[] = {{600, 400, 300, 200}, {601, 401, 300, 200}, {257, 129, 100, 301},
                          {31, 17, 250, 90},    {1, 40, 9, 13},       {40, 1, 13, 9}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.sourceWidth << " x " << c.sourceHeight);
        // The fixed seed gives the same noise on every run, so a failure can be repeated.
        const TBitmap source = Noise(c.sourceWidth, c.sourceHeight, 11);
        const TBitmap expected = ByTheWeights(source, c.width, c.height);
        const TBitmap target = Resampled(source, c.width, c.height);
        for (int y = 0; y < c.height; ++y)
            for (int x = 0; x < c.width; ++x)
                ASSERT_EQ(At(target, x, y), At(expected, x, y)) << x << ", " << y;
    }
}

TEST(ResampleTest, SharpenLiftsADotAndKeepsTheBorder)
{
    TBitmap dot = Plain(5, 5, {100, 100, 100});
    // The dot tests the lift and its limit at 255. The odd border pixel must keep its own 7 but
    // still count as a neighbour of the pixel to its right.
    Put(dot, 2, 2, {200, 200, 200});
    Put(dot, 0, 3, {7, 8, 9});
    TBitmap sharp;
    // Equal sizes give an alpha of 2. The expected levels fit a weight of -0.2 for each of the
    // four side neighbours: 100 - 0.2 * 100 = 80 beside the dot, and 100 + 0.2 * 93 = 118.6,
    // rounded to 119, beside the 7. Diagonal neighbours do not count.
    SharpenBitmap(dot, sharp, SharpenAlpha(10, 10), quietResample);
    const std::vector<std::vector<int>> expected = {{100, 100, 100, 100, 100},
                                                    {100, 100, 80, 100, 100},
                                                    {100, 80, 255, 80, 100},
                                                    {7, 119, 80, 100, 100},
                                                    {100, 100, 100, 100, 100}};
    EXPECT_EQ(RedRows(sharp), expected);
    // A flat area keeps its level within one.
    for (float alpha : {1.5f, 2.0f, 2.5f, 5.9f}) {
        TBitmap flat = Plain(4, 4, {77, 0, 255});
        TBitmap out;
        SharpenBitmap(flat, out, alpha, quietResample);
        const Rgb inner = At(out, 1, 2);
        EXPECT_LE(std::abs(inner[0] - 77), 1) << alpha;
        // A level of 0 must stay exactly 0, while 77 may move by one either way and 255 may lose
        // one.
        EXPECT_EQ(inner[1], 0) << alpha;
        EXPECT_GE(inner[2], 254) << alpha;
    }
}

TEST(ResampleTest, EachSharpenedPixelOfAWidePictureComesFromItsNeighboursAlone)
{
    const TBitmap picture = Noise(45, 4, 3);
    // The last two values lie close to the ends of the allowed range, where 1 and 6 themselves are
    // refused.
    for (float alpha : {1.5f, 2.0f, 2.5f, 5.9f, 1.01f, 5.999f}) {
        TBitmap source = picture;
        TBitmap sharp;
        SharpenBitmap(source, sharp, alpha, quietResample);
        for (int y = 1; y + 1 < picture.Height(); ++y)
            for (int x = 1; x + 1 < picture.Width(); ++x) {
                // A 3 x 3 part has a single inner pixel, with the same neighbours as (x, y) in the
                // whole picture. A difference means that the wide picture's result depended on
                // something else, such as its place in the row.
                TBitmap part = Part(picture, x - 1, y - 1, 3, 3);
                TBitmap alone;
                SharpenBitmap(part, alone, alpha, quietResample);
                ASSERT_EQ(At(sharp, x, y), At(alone, 1, 1)) << alpha << " at " << x << ", " << y;
            }
    }
}

TEST(ResampleTest, SharpenRefusesWhatItCannotWorkOn)
{
    struct Case {
        int width, height;
        float alpha;
        const char* message;
    };
    // The second case breaks both rules and expects the size message, so the size has to be
    // checked before the alpha. The last two show that both limits are excluded.
    const Case cases[] = {{2, 5, 2.0f, "Bitmap must be at least 3x3"},
                          {5, 2, 9.0f, "Bitmap must be at least 3x3"},
                          {3, 3, 1.0f, "Alpha must be >1 and <6"},
                          {3, 3, 6.0f, "Alpha must be >1 and <6"}};
    for (const Case& c : cases) {
        TBitmap source = Plain(c.width, c.height, {1, 2, 3});
        TBitmap target;
        try {
            SharpenBitmap(source, target, c.alpha, quietResample);
            // Reached only when nothing was thrown, which would otherwise pass unnoticed.
            ADD_FAILURE() << c.message;
        } catch (const Exception& error) {
            EXPECT_EQ(QString::fromUtf8(error.what()), QString::fromLatin1(c.message));
        }
    }
}

TEST(ResampleTest, TheSharpenAlphaFollowsTheScale)
{
    struct Case {
        int newWidth, loadedWidth;
        float alpha;
    };
    // r = Round(new x 10 / loaded), halves to even: 4.5 is 4, 10.5 is 10.
    const Case cases[] = {{9, 20, 1.5f},  {49, 100, 2.0f}, {5, 10, 2.0f},  {21, 20, 2.0f},
                          {11, 10, 2.5f}, {20, 10, 2.5f},  {41, 20, 2.5f}, {30, 10, 5.9f}};
    // The cases sit at the edges of the bands: 4 gives 1.5, 5 and 10 give 2, 11 and 20 give 2.5,
    // and 30 gives 5.9.
    for (const Case& c : cases)
        EXPECT_EQ(SharpenAlpha(c.newWidth, c.loadedWidth), c.alpha) << c.newWidth << " / " << c.loadedWidth;
}

}  // namespace
