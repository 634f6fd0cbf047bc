// The filters of the Filters command, Auto Contrast and the steps of Remove
// Noise on small pictures where a wrong rule shows in the pixels and sizes.
#include "PixelPictures.h"

#include "editing/pixels/Filters.h"
#include "editing/pixels/Invert.h"
#include "editing/pixels/PixelProgress.h"

#include <cmath>
#include <gtest/gtest.h>
#include <set>

namespace {

// Runs the kernel filters, the tone filters, emboss, Auto Contrast and a random tint on small
// pictures and compares sizes and pixels with worked values, with ImageMagick's output or with the
// same filter run on a cut-out part. Kernel tests mostly go through Convolved, which turns a
// kernel written in rows into the order Convolve3x3 takes. The tone filters change their picture
// in place, so tests copy an input they need again. The gauge test passes a Recorder and uses the
// shared kernel, which SetFilter must set before the convolution reads it.
NoProgress quiet;

// Takes the picture by value, so whatever Convolve3x3 does to its argument stays out of the
// caller's picture.
TBitmap Convolved(TBitmap picture, const NamedKernel& kernel)
{
    return Convolve3x3(picture, ColumnByColumn(kernel.rows), kernel.bias, quiet);
}

TEST(FiltersTest, AKernelFilterCutsThePictureToThreesLessOne)
{
    struct Case {
        int width, height, resultWidth, resultHeight;
    };
    // Each side n becomes 3 * (n / 3) - 1 in whole numbers: 200 gives 198 - 1 = 197, and 300 and
    // 301 both give 299.
    const Case cases[] = {{300, 200, 299, 197}, {301, 301, 299, 299}, {3, 3, 2, 2}, {5, 4, 2, 2}};
    for (const Case& c : cases) {
        const TBitmap result = Convolved(Plain(c.width, c.height, {9, 9, 9}), BlurKernel);
        EXPECT_EQ(result.Width(), c.resultWidth) << c.width << " x " << c.height;
        EXPECT_EQ(result.Height(), c.resultHeight) << c.width << " x " << c.height;
    }
}

TEST(FiltersTest, APictureWithoutAnInnerPixelStaysAsItIs)
{
    // A 3 x 3 kernel needs sides of at least 3. For a side of 1 or 2 the size rule would give -1,
    // so such a picture must come back unchanged.
    for (const auto& [width, height] : {std::pair{2, 40}, std::pair{40, 2}, std::pair{1, 1}}) {
        TBitmap picture = MagickPattern(width, height);
        const TBitmap result = Convolved(picture, SharpenKernel);
        ASSERT_EQ(result.Width(), width);
        ASSERT_EQ(result.Height(), height);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                EXPECT_EQ(At(result, x, y), At(picture, x, y)) << x << ", " << y;
    }
}

TEST(FiltersTest, TheBiasIsAddedAfterTheDivision)
{
    struct Case {
        const char* name;
        NamedKernel kernel;
        int level;  // of an inner pixel of a uniform 100
    };
    const Case cases[]
        = {{"Blur", BlurKernel, 132},     {"Soften", SoftenKernel, 116},   {"Laplace", LaplaceKernel, 1},
           {"Hipass", HipassKernel, 101}, {"Sharpen", SharpenKernel, 108}, {"Edge Enhance", EdgeEnhanceKernel, 101}};
    for (const Case& c : cases) {
        // Pixel (4, 3) reads columns 4 to 6 and rows 3 to 5 of the 12 x 9 picture, clear of the
        // white beyond the edges. Sharpen's weights leave a uniform 100 as it is, and its bias of
        // 8 makes 108.
        const TBitmap result = Convolved(Plain(12, 9, {100, 100, 100}), c.kernel);
        EXPECT_EQ(At(result, 4, 3), (Rgb{c.level, c.level, c.level})) << c.name;
    }
}

TEST(FiltersTest, TheRightAndLowerEdgesMeetWhite)
{
    // Result pixel (0, 0) reads the picture's own nine pixels. The one to its right reaches column
    // 3, outside the picture, and takes white there, which lifts 132 to 175; the corner pixel
    // meets white on two sides and gives 204.
    EXPECT_EQ(RedRows(Convolved(Plain(3, 3, {100, 100, 100}), BlurKernel)),
              (std::vector<std::vector<int>>{{132, 175}, {175, 204}}));
    // The bias before the truncation: -4 / 8 + 8 = 7.5.
    TBitmap dot = Plain(3, 3, {0, 0, 0});
    Put(dot, 0, 0, {4, 4, 4});
    // Truncating before adding the bias would give 0 + 8 = 8 instead of 7. The other three pixels
    // meet white under negative weights, fall below 0 and are limited to it.
    EXPECT_EQ(RedRows(Convolved(dot, SharpenKernel)), (std::vector<std::vector<int>>{{7, 0}, {0, 0}}));
}

TEST(FiltersTest, TheKernelIsStoredColumnByColumn)
{
    // Result column 1 reads white, white, black across and gives 0, while the same step read
    // downwards in the second picture gives 255. A kernel stored in the wrong order would swap
    // these two results. Column 4 reads the white beyond the right edge.
    const TBitmap edge = GreyRows(std::vector<std::vector<int>>(6, {255, 255, 255, 0, 0, 0}));
    const auto rows = RedRows(Convolved(edge, FindEdgesKernel));
    ASSERT_EQ(rows.size(), 5u);
    for (size_t y = 0; y < 4; ++y)  // the last one meets the white below
        EXPECT_EQ(rows[y], (std::vector<int>{1, 0, 255, 1, 255})) << "row " << y;
    // And its top half white over a black bottom half.
    TBitmap halves = Plain(9, 8, {0, 0, 0});
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 9; ++x)
            Put(halves, x, y, {255, 255, 255});
    const auto across = RedRows(Convolved(halves, FindEdgesKernel));
    for (int y = 0; y < 5; ++y)
        EXPECT_EQ(across[size_t(y)][3], y == 2 || y == 3 ? 255 : 1) << "row " << y;
}

TEST(FiltersTest, FractionalWeightsGiveWhatWholeOnesOfTheSameMeanGive)
{
    const TBitmap pattern = MagickPattern(31, 17);
    FilterWeights halves{};
    FilterWeights wholes{};
    // The halves sum to 7.5 and the wholes to 15 in the same proportions, so dividing by the sum
    // must give the same means.
    for (size_t i = 0; i < 9; ++i) {
        halves[i] = i == 4 ? 3.5L : 0.5L;
        wholes[i] = i == 4 ? 7 : 1;
    }
    TBitmap a = pattern;
    TBitmap b = pattern;
    const TBitmap half = Convolve3x3(a, halves, 3, quiet);
    const TBitmap whole = Convolve3x3(b, wholes, 3, quiet);
    ASSERT_EQ(half.Width(), 29);
    for (int y = 0; y < half.Height(); ++y)
        for (int x = 0; x < half.Width(); ++x)
            ASSERT_EQ(At(half, x, y), At(whole, x, y)) << x << ", " << y;
}

TEST(FiltersTest, TonesOfOnePixel)
{
    struct Case {
        const char* name;
        void (*filter)(TBitmap&);
        Rgb before, after;
    };
    // Gray Scale truncates the mean, 61 / 3 to 20. Sepia truncates weighted sums: red of (10, 20,
    // 30) is 3.93 + 15.38 + 5.67 = 24.98 and gives 24. Night Vision's green is 255 minus the old
    // green: (7, 0, 7) gives 255, where the mean of the channels would give 251. Dark Contrast
    // lowers (30, 60, 90) but must leave (10, 200, 78) as it is, its low red included.
    const Case cases[] = {
        {"Gray Scale", [](TBitmap& b) { GrayScaleBitmap(b, quiet); }, {10, 20, 31}, {20, 20, 20}},
        {"Invert", [](TBitmap& b) { InvertBitmap(b, quiet); }, {10, 20, 31}, {245, 235, 224}},
        {"Sepia", [](TBitmap& b) { SepiaBitmap(b, quiet); }, {255, 255, 255}, {255, 255, 238}},
        {"Sepia", [](TBitmap& b) { SepiaBitmap(b, quiet); }, {10, 20, 30}, {24, 22, 17}},
        {"Night Vision",
         [](TBitmap& b) { ColorTintBitmap(b, TColor(0x00FF00), clBlack, quiet); },
         {50, 100, 150},
         {0, 155, 0}},
        {"Night Vision",
         [](TBitmap& b) { ColorTintBitmap(b, TColor(0x00FF00), clBlack, quiet); },
         {255, 255, 255},
         {0, 0, 0}},
        {"Night Vision",
         [](TBitmap& b) { ColorTintBitmap(b, TColor(0x00FF00), clBlack, quiet); },
         {7, 0, 7},
         {0, 255, 0}},
        {"Dark Contrast", [](TBitmap& b) { DarkContrastBitmap(b); }, {60, 60, 60}, {52, 52, 52}},
        {"Dark Contrast", [](TBitmap& b) { DarkContrastBitmap(b); }, {0, 0, 0}, {0, 0, 0}},
        {"Dark Contrast", [](TBitmap& b) { DarkContrastBitmap(b); }, {10, 200, 78}, {10, 200, 78}},
        {"Dark Contrast", [](TBitmap& b) { DarkContrastBitmap(b); }, {30, 60, 90}, {26, 52, 77}},
    };
    for (const Case& c : cases) {
        TBitmap picture = Plain(2, 2, c.before);
        c.filter(picture);
        EXPECT_EQ(At(picture, 1, 1), c.after)
            << c.name << " of " << c.before[0] << ", " << c.before[1] << ", " << c.before[2];
    }
}

TEST(FiltersTest, SepiaTruncatesSumsThatFallJustBelowAWholeLevel)
{
    // In each, one channel's matrix sum is a whole number in thousandths but
    // falls just below it in long double: blue 36, green 96, red 20.
    struct Case {
        Rgb before, after;
    };
    // For (1, 62, 20) blue is 0.272 + 33.108 + 2.620 = 36.000, which long double holds just under
    // 36, so 35 is kept. Rounding the sum, or a precision in which it reaches the whole number,
    // would give 36.
    const Case cases[] = {{{1, 62, 20}, {51, 46, 35}}, {{26, 125, 7}, {107, 95, 74}}, {{3, 23, 6}, {19, 17, 13}}};
    for (const Case& c : cases) {
        TBitmap picture = Plain(40, 2, c.before);
        SepiaBitmap(picture, quiet);
        for (int x : {0, 21, 39})
            EXPECT_EQ(At(picture, x, 1), c.after) << c.before[0] << ", " << c.before[1] << ", " << c.before[2];
    }
}

// Every pixel of a wide picture of all kinds of levels tones as it does alone.
TEST(FiltersTest, EachPixelOfAWidePictureTonesAsItDoesAlone)
{
    struct Case {
        const char* name;
        void (*filter)(TBitmap&);
    };
    const Case cases[] = {
        {"Gray Scale", [](TBitmap& b) { GrayScaleBitmap(b, quiet); }},
        {"Sepia", [](TBitmap& b) { SepiaBitmap(b, quiet); }},
        {"Invert", [](TBitmap& b) { InvertBitmap(b, quiet); }},
        {"Dark Contrast", [](TBitmap& b) { DarkContrastBitmap(b); }},
        {"Night Vision", [](TBitmap& b) { ColorTintBitmap(b, TColor(0x00FF00), clBlack, quiet); }},
        {"a tint of three channels", [](TBitmap& b) { ColorTintBitmap(b, TColor(0x2080E0), TColor(0xF01060), quiet); }},
    };
    const TBitmap picture = Noise(70, 2, 11);
    for (const Case& c : cases) {
        TBitmap whole = picture;
        c.filter(whole);
        for (int y = 0; y < picture.Height(); ++y)
            for (int x = 0; x < picture.Width(); ++x) {
                TBitmap alone = Part(picture, x, y, 1, 1);
                c.filter(alone);
                ASSERT_EQ(At(whole, x, y), At(alone, 0, 0)) << c.name << " at " << x << ", " << y;
            }
    }
}

TEST(FiltersTest, EachPixelOfAWideResultComesFromItsNeighboursAlone)
{
    struct Case {
        const char* name;
        NamedKernel kernel;
    };
    // The last two kernels widen the range. The sevenths mix signs, sum to 7 and have a negative
    // bias; the large weights sum to 360, so a white area adds up to 360 x 255 = 91800, more than
    // 16 bits hold.
    const Case cases[] = {
        {"Laplace", LaplaceKernel},
        {"Hipass", HipassKernel},
        {"Find Edges", FindEdgesKernel},
        {"Sharpen", SharpenKernel},
        {"Edge Enhance", EdgeEnhanceKernel},
        {"Color Emboss", ColorEmbossKernel},
        {"Soften", SoftenKernel},
        {"Blur", BlurKernel},
        {"sevenths", {{{2, -1, 3, 0, 1, 4, -3, 0, 1}}, -20}},
        {"large weights", {{{40, 40, 40, 40, 40, 40, 40, 40, 40}}, 0}},
    };
    // 53 x 5 pads to itself: each result pixel reads only the picture's own.
    const TBitmap picture = Noise(53, 5, 5);
    for (const Case& c : cases) {
        const TBitmap result = Convolved(picture, c.kernel);
        ASSERT_EQ(result.Width(), 50);
        ASSERT_EQ(result.Height(), 2);
        for (int y = 0; y < result.Height(); ++y)
            for (int x = 0; x < result.Width(); ++x) {
                // A 3 x 3 part gives a 2 x 2 result whose pixel (0, 0) reads just the nine pixels
                // cut out; the other three meet the white padding and are not compared.
                const TBitmap alone = Convolved(Part(picture, x, y, 3, 3), c.kernel);
                ASSERT_EQ(At(result, x, y), At(alone, 0, 0)) << c.name << " at " << x << ", " << y;
            }
    }
}

TEST(FiltersTest, InvertMatchesImageMagicksNegate)
{
    const TBitmap pattern = MagickPattern(37, 23);
    TBitmap inverted = pattern;
    InvertBitmap(inverted, quiet);
    const TBitmap expected = Magick(pattern, {QStringLiteral("-negate")});
    for (int y = 0; y < 23; ++y)
        for (int x = 0; x < 37; ++x)
            ASSERT_EQ(At(inverted, x, y), At(expected, x, y)) << x << ", " << y;
}

TEST(FiltersTest, GrayScaleMatchesImageMagicksMeanOfTheChannels)
{
    const TBitmap pattern = MagickPattern(29, 31);
    TBitmap grey = pattern;
    GrayScaleBitmap(grey, quiet);
    // ImageMagick's mean rounds; the filter truncates: at most one below.
    const TBitmap expected = Magick(pattern, {QStringLiteral("-grayscale"), QStringLiteral("Average")});
    for (int y = 0; y < 31; ++y)
        for (int x = 0; x < 29; ++x) {
            const Rgb p = At(pattern, x, y);
            const int truncated = (p[0] + p[1] + p[2]) / 3;
            ASSERT_EQ(At(grey, x, y), (Rgb{truncated, truncated, truncated}));
            ASSERT_LE(At(expected, x, y)[0] - truncated, 1) << x << ", " << y;
        }
}

TEST(FiltersTest, InvertTurnsAPalettedPictureInto24Bits)
{
    TBitmap paletted(3, 2, pf8bit);
    paletted.SetPixelColor(1, 1, clRed);
    paletted.SetPixelColor(2, 0, clBlack);
    InvertBitmap(paletted, quiet);
    EXPECT_EQ(paletted.PixelFormat(), pf24bit);
    EXPECT_EQ(At(paletted, 1, 1), (Rgb{0, 255, 255}));
    EXPECT_EQ(At(paletted, 2, 0), (Rgb{255, 255, 255}));
    EXPECT_EQ(At(paletted, 0, 0), (Rgb{0, 0, 0}));  // was white
}

TEST(FiltersTest, EmbossReadsThreeColumnsRightInTheRowBelow)
{
    TBitmap picture = Plain(10, 4, {100, 100, 100});
    EmbossBitmap(picture, 1);
    // A changed pixel p becomes (p + 255 - q) / 2, truncated, q being the pixel three columns
    // right in the row below. Amount 1 gives two passes from the top down. The first makes (100 +
    // 155) / 2 = 127. In the second, columns 0 to 3 of rows 0 and 1 meet a q of 127 and stay at
    // 127, while the other changed pixels still meet 100 and reach (127 + 155) / 2 = 141. The last
    // three columns and the last row have no such neighbour and keep 100.
    const std::vector<std::vector<int>> expected = {{127, 127, 127, 127, 141, 141, 141, 100, 100, 100},
                                                    {127, 127, 127, 127, 141, 141, 141, 100, 100, 100},
                                                    {141, 141, 141, 141, 141, 141, 141, 100, 100, 100},
                                                    {100, 100, 100, 100, 100, 100, 100, 100, 100, 100}};
    EXPECT_EQ(RedRows(picture), expected);
    // Three columns are too few for a neighbour three to the right, so nothing changes; amount -1
    // below makes no pass at all, even on a picture wide enough.
    TBitmap untouched = Plain(3, 4, {100, 100, 100});
    EmbossBitmap(untouched, 0);
    EXPECT_EQ(RedRows(untouched), RedRows(Plain(3, 4, {100, 100, 100})));
    TBitmap none = Plain(10, 4, {100, 100, 100});
    EmbossBitmap(none, -1);
    EXPECT_EQ(RedRows(none), RedRows(Plain(10, 4, {100, 100, 100})));
}

TEST(FiltersTest, AutoContrastStretchesThePresentLevels)
{
    struct Case {
        const char* name;
        std::vector<int> levels;
        std::vector<int> stretched;
    };
    // LOW is the lowest present level and HIGH one less than the highest; a level v becomes (v -
    // LOW) x 255 / (HIGH - LOW), truncated and limited to 0..255. For 50 to 200 the spread is 149,
    // so 100 gives 85.57 and 150 gives 171.1. For 90 and 91 both ends are 90, the spread is 0 and
    // the levels stay.
    const Case cases[] = {
        {"four levels", {50, 100, 150, 200}, {0, 85, 171, 255}},
        {"zeros never count", {0, 100, 200}, {0, 0, 255}},
        {"one level", {90, 90, 90}, {90, 90, 90}},
        {"black", {0, 0}, {0, 0}},
        {"two neighbours", {90, 91}, {90, 91}},
    };
    for (const Case& c : cases) {
        TBitmap picture = GreyRows({c.levels});
        AutoContrastBitmap(picture, quiet);
        EXPECT_EQ(RedRows(picture)[0], c.stretched) << c.name;
    }
}

TEST(FiltersTest, AutoContrastIgnoresRareLevelsAndTakesTheLowestOfTheChannels)
{
    // Levels 50..200 in every channel, 101 times each, and 20 and 250 once:
    // LOW 50, HIGH 199.
    std::vector<std::vector<int>> rows;
    for (int level = 50; level <= 200; ++level)
        rows.push_back(std::vector<int>(101, level));
    // With this row 120 occurs 200 times, the peak, and the single pixels of 20 and 250 are under
    // a hundredth of it, so they do not count as present.
    rows.push_back(std::vector<int>(101, 120));
    rows.back()[0] = 20;
    rows.back()[1] = 250;
    TBitmap picture = GreyRows(rows);
    AutoContrastBitmap(picture, quiet);
    EXPECT_EQ(At(picture, 5, 0)[0], 0);      // 50
    EXPECT_EQ(At(picture, 5, 150)[0], 255);  // 200
    EXPECT_EQ(At(picture, 5, 75)[0], 128);   // 125: 75 x 255 / 149 = 128.4
    EXPECT_EQ(At(picture, 0, 151)[0], 0);    // 20
    // No blue at all: LOW is 0, the stretch alone acts (HIGH 199).
    TBitmap noBlue = Plain(2, 1, {100, 150, 0});
    Put(noBlue, 1, 0, {200, 100, 0});
    AutoContrastBitmap(noBlue, quiet);
    // LOW 0 and HIGH 199 multiply by 255 / 199: 100 gives 128.1, 150 gives 192.2, and 200 passes
    // 255 and is limited.
    EXPECT_EQ(At(noBlue, 0, 0), (Rgb{128, 192, 0}));
    EXPECT_EQ(At(noBlue, 1, 0), (Rgb{255, 128, 0}));
}

// The exact product of a level and the double 255 / spread, rounded down:
// the double's 53-bit mantissa times the level, shifted by its exponent.
int ExactStretch(int level, int spread)
{
    int exponent = 0;
    // The mantissa lies from 0.5 up to 1, so scaling it by 2^53 makes a whole number without loss.
    // Times a level below 256 it needs at most 61 bits and fits in 64. For spread 9 the factor
    // 28.33 has exponent 5, the shift is 48 and level 3 gives 84.
    const double mantissa = std::frexp(255.0 / spread, &exponent);
    const auto digits = static_cast<uint64_t>(std::ldexp(mantissa, 53));
    return int((uint64_t(level) * digits) >> (53 - exponent));
}

TEST(FiltersTest, AutoContrastMultipliesInExtendedPrecision)
{
    // Spreads where a double product of level and factor lands on a whole
    // number the exact product stays below (3 x 255 / 9 is 84.99..., not 85).
    // Every level from LOW to HIGH + 1 is present once per row.
    struct Case {
        int spread;
        int low;
        int trap;  // a lowered level whose exact product is just below a whole
    };
    const Case cases[] = {{9, 40, 3}, {25, 7, 5}, {75, 100, 5}, {119, 1, 7}, {135, 60, 9}};
    for (const Case& c : cases) {
        std::vector<int> levels;
        // The levels run to LOW + spread + 1 because HIGH is one less than the highest present
        // level. The index i below is then the level minus LOW.
        for (int level = c.low; level <= c.low + c.spread + 1; ++level)
            levels.push_back(level);
        TBitmap picture = GreyRows({levels, levels});
        AutoContrastBitmap(picture, quiet);
        const std::vector<int> row = RedRows(picture)[1];
        for (size_t i = 0; i < levels.size(); ++i)
            EXPECT_EQ(row[i], std::min(255, ExactStretch(int(i), c.spread)))
                << "spread " << c.spread << ", level " << levels[i];
        // One below what a double product gives.
        EXPECT_EQ(row[size_t(c.trap)], int(double(c.trap) * (255.0 / c.spread)) - 1) << "spread " << c.spread;
    }
}

TEST(FiltersTest, AutoContrastWeighsALevelAgainstThePeakOfItsOwnChannel)
{
    // 67 x 15 pixels. One channel is 200 but for five pixels of 10 (under a
    // hundredth of its peak: not present), one holds 50..250 five times each
    // (peak 5: all present), one is 150. LOW 50, HIGH 249. A 10 counted in the
    // spread channel would be present there and make LOW 10. The five lie at
    // the start, inside and at the end of a row.
    const int width = 67;
    const int height = 15;
    // The indices count along rows of 67, so 66 ends row 0 and 70 lies inside row 1. Five pixels
    // are under a hundredth of the 1000 that hold 200.
    const std::set<int> rare = {1, 2, 3, 66, 70};
    for (int rareChannel = 0; rareChannel < 3; ++rareChannel)
        for (int spreadChannel = 0; spreadChannel < 3; ++spreadChannel) {
            if (spreadChannel == rareChannel)
                continue;
            // The channel numbers 0, 1 and 2 add up to 3, so this is the one left over: 0 and 2
            // give 1.
            const int plainChannel = 3 - rareChannel - spreadChannel;
            TBitmap picture = Plain(width, height, {0, 0, 0});
            for (int i = 0; i < width * height; ++i) {
                Rgb colour;
                colour[size_t(rareChannel)] = rare.count(i) ? 10 : 200;
                colour[size_t(spreadChannel)] = 50 + i % 201;
                colour[size_t(plainChannel)] = 150;
                Put(picture, i % width, i / width, colour);
            }
            AutoContrastBitmap(picture, quiet);
            for (int i = 0; i < width * height; ++i) {
                const Rgb colour = At(picture, i % width, i / width);
                const int level = 50 + i % 201;
                // (200 - 50) x 255 / 199 = 192.2. If 10 counted as present, LOW would be 10 and
                // 200 would give 190 x 255 / 239, which is 202.
                ASSERT_EQ(colour[size_t(rareChannel)], rare.count(i) ? 0 : 192)
                    << rareChannel << spreadChannel << " at " << i;
                ASSERT_EQ(colour[size_t(spreadChannel)], std::min(255, int((level - 50) * 255.0 / 199))) << i;
                ASSERT_EQ(colour[size_t(plainChannel)], 128) << i;
            }
        }
}

TEST(FiltersTest, OldDavivTintsEachPixelFromOneRandomLevel)
{
    // Grey 128 plus d (-10..9) gives v = 118..137 in every channel, then
    // red 0.62 v + v, green 0.45 v + v, blue 0.05 v + v.
    std::set<std::vector<int>> allowed;
    for (int v = 118; v <= 137; ++v)
        allowed.insert({std::min(255, int(0.62L * v + v)), std::min(255, int(0.45L * v + v)), int(0.05L * v + v)});
    TBitmap picture = Plain(100, 60, {128, 128, 128});
    OldDavivBitmap(picture, quiet);
    std::set<std::vector<int>> seen;
    for (int y = 0; y < 60; ++y)
        for (int x = 0; x < 100; ++x) {
            const Rgb p = At(picture, x, y);
            const std::vector<int> triple{p[0], p[1], p[2]};
            ASSERT_TRUE(allowed.count(triple)) << x << ", " << y << ": " << p[0] << " " << p[1] << " " << p[2];
            seen.insert(triple);
        }
    // Equality also asks that each of the 20 levels turns up; with 6000 pixels and evenly drawn
    // levels, missing one is practically impossible.
    EXPECT_EQ(seen, allowed);

    // Every colour: each pixel is what the long double formula makes of it
    // after one level d added to its channels.
    const TBitmap noise = Noise(256, 256, 5);
    TBitmap tinted = noise;
    OldDavivBitmap(tinted, quiet);
    const long double factors[3] = {0.62L, 0.45L, 0.05L};  // red, green, blue
    for (int y = 0; y < 256; ++y)
        for (int x = 0; x < 256; ++x) {
            const Rgb before = At(noise, x, y);
            const Rgb after = At(tinted, x, y);
            bool found = false;
            // The random level is unknown, so a pixel passes if one of the twenty gives its
            // colour. The shifted channels are limited to 0..255 before the mean is taken. For
            // (103, 50, 30) and d = 0 the mean is 61, and 63.86 + 61, 22.5 + 61 and 1.5 + 61
            // truncate to (124, 83, 62).
            for (int d = -10; d <= 9 && !found; ++d) {
                Rgb shifted;
                for (size_t c = 0; c < 3; ++c)
                    shifted[c] = std::clamp(before[c] + d, 0, 255);
                const int mean = (shifted[0] + shifted[1] + shifted[2]) / 3;
                Rgb expected;
                for (size_t c = 0; c < 3; ++c)
                    expected[c] = std::min(255, int(factors[c] * shifted[c] + mean));
                found = expected == after;
            }
            ASSERT_TRUE(found) << x << ", " << y;
        }
}

class Recorder : public PixelProgress {
public:
    void SetMaximum(int maximum) override { maxima.push_back(maximum); }
    void SetPosition(int position) override { positions.push_back(position); }
    void Pump() override { ++pumps; }
    std::vector<int> maxima;
    std::vector<int> positions;
    int pumps = 0;
};

TEST(FiltersTest, TheGaugeFollowsTheRows)
{
    Recorder blur;
    TBitmap picture = Plain(7, 7, {1, 2, 3});
    // Sets the shared FilterKernel and FilterBias that the next line reads; without it the
    // convolution would run with whatever kernel was set before.
    SetFilter(BlurKernel);
    Convolve3x3(picture, FilterKernel, FilterBias, blur);
    EXPECT_EQ(blur.maxima, std::vector<int>{6});  // 7 is padded to 8 rows
    // Seven rows give 3 * 2 - 1 = 5 result rows, one step each, and the final 0 resets the gauge.
    EXPECT_EQ(blur.positions, (std::vector<int>{1, 2, 3, 4, 5, 0}));
    Recorder contrast;
    TBitmap levels = GreyRows({{10, 20}, {30, 40}, {50, 60}});
    AutoContrastBitmap(levels, contrast);
    EXPECT_EQ(contrast.maxima, std::vector<int>{4});
    // Three rows take six steps, 0 to 5, as the picture is gone through once to count its levels
    // and once to stretch them; then the gauge is reset.
    EXPECT_EQ(contrast.positions, (std::vector<int>{0, 1, 2, 3, 4, 5, 0}));
    EXPECT_GE(contrast.pumps, 1);
}

}  // namespace
