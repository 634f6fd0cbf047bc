// Colour reduction, colour lookups, dithering engines and the DIB helpers.
#include "GifTestSupport.h"

#include "formats/gif/GifDither.h"
#include "formats/gif/GifLookup.h"
#include "formats/gif/GifReduce.h"

#include <algorithm>
#include <climits>
#include <gtest/gtest.h>
#include <random>

namespace {

// Builds a 24-bit bitmap by asking the function for each pixel. Rgb holds red first while a scan
// line stores blue, green, red, hence the swapped bytes.
TBitmap Picture(int width, int height, const std::function<Rgb(int, int)>& color)
{
    TBitmap bitmap(width, height, pf24bit);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const Rgb c = color(x, y);
            uint8_t* p = bitmap.ScanLine(y) + 3 * x;
            p[0] = c[2];
            p[1] = c[1];
            p[2] = c[0];
        }
    return bitmap;
}

// Red rises from 0 to 255 across the width and green down the height, with integer division: at
// width 40, x = 39 gives 39 * 255 / 39 = 255. The divisor of at least 1 covers a picture one pixel
// wide or high, and blue wraps at 256.
TBitmap Gradient(int width, int height)
{
    return Picture(width, height, [&](int x, int y) {
        return Rgb{uint8_t(x * 255 / std::max(1, width - 1)), uint8_t(y * 255 / std::max(1, height - 1)),
                   uint8_t((x * y) & 255)};
    });
}

// Needs one byte per pixel, as in the pf8bit results. Copying Width bytes leaves out the bytes
// that pad a row to a multiple of four.
std::vector<std::vector<int>> Indexes(const TBitmap& bitmap)
{
    std::vector<std::vector<int>> rows;
    for (int y = 0; y < bitmap.Height(); ++y)
        rows.emplace_back(bitmap.ScanLine(y), bitmap.ScanLine(y) + bitmap.Width());
    return rows;
}

// Turns the bitmap's blue-first quads into red-first palette entries with flags 0, so they can be
// compared with palettes directly. at() throws when the table has fewer than count colours.
std::vector<TPaletteEntry> Entries(const TBitmap& bitmap, int count)
{
    std::vector<TPaletteEntry> entries;
    for (int i = 0; i < count; ++i) {
        const TRGBQuad& q = bitmap.Palette().at(size_t(i));
        entries.push_back({q.rgbRed, q.rgbGreen, q.rgbBlue, 0});
    }
    return entries;
}

// An action that does not throw gives an empty string, which fails the comparison with an expected
// message. Exceptions of other types pass through to the test framework.
QString ThrownError(const std::function<void()>& action)
{
    try {
        action();
    } catch (const Exception& e) {
        return e.Message();
    }
    return QString();
}

// A palette made for a bitmap of any format holds the bitmap's colours, and
// with system colours the stock colours around them.
TEST(GifReduce, QuantizedPaletteOfABitmap)
{
    const std::vector<TRGBQuad> four{{0, 0, 255, 0}, {0, 255, 0, 0}, {255, 0, 0, 0}, {255, 255, 255, 0}};
    // Sorting makes the check independent of the order in which the quantizer lists its colours.
    const auto entryColours = [](const HPALETTE& palette, int from, int count) {
        std::vector<Rgb> colours;
        for (int i = from; i < from + count; ++i) {
            const TPaletteEntry& e = (*palette)[size_t(i)];
            colours.push_back({e.peRed, e.peGreen, e.peBlue});
        }
        std::sort(colours.begin(), colours.end());
        return colours;
    };
    const std::vector<Rgb> expected{{0, 0, 255}, {0, 255, 0}, {255, 0, 0}, {255, 255, 255}};
    for (const bool withSystemColors : {false, true}) {
        // Made anew in each round, since the call turns the bitmap into 24 bits.
        TBitmap bitmap(4, 2, pf8bit);
        bitmap.SetPalette(four);
        for (int y = 0; y < 2; ++y)
            for (int x = 0; x < 4; ++x)
                bitmap.ScanLine(y)[x] = uint8_t((x + y) % 4);
        // The pattern holds each of the four colours twice. Four of the eight places are left over
        // and must be black.
        const HPALETTE palette = MakeQuantizedPaletteOfBitmap(bitmap, 8, 8, withSystemColors);
        EXPECT_EQ(bitmap.PixelFormat(), pf24bit);
        // With system colours, entries 0 to 9 and 246 to 255 are stock colours, so the picture's
        // own begin at 10.
        const int start = withSystemColors ? 10 : 0;
        ASSERT_EQ(PaletteEntryCount(palette), withSystemColors ? 256 : 8);
        EXPECT_EQ(entryColours(palette, start, 4), expected) << withSystemColors;
        EXPECT_EQ(entryColours(palette, start + 4, 4), std::vector<Rgb>(4, Rgb{0, 0, 0})) << withSystemColors;
        if (withSystemColors) {
            const TLogPalette& stock = StockDefaultPalette();
            for (int i = 0; i < 10; ++i) {
                EXPECT_EQ((*palette)[size_t(i)], stock[size_t(i)]) << i;
                EXPECT_EQ((*palette)[size_t(246 + i)], stock[size_t(10 + i)]) << i;
            }
        }
    }
}

}  // namespace

TEST(GifPalettes, FixedPalettesHaveTheirExactEntries)
{
    const TLogPalette web = *MakeWebPalette();
    ASSERT_EQ(web.size(), 216u);
    // The index is 36 * red + 6 * green + blue in steps of 51: 193 is red 5, green 2, blue 1, that
    // is 255, 102, 51.
    EXPECT_EQ(web[36 * 5 + 6 * 2 + 1], (TPaletteEntry{255, 102, 51, 0}));
    EXPECT_EQ(web[215], (TPaletteEntry{255, 255, 255, 0}));
    const TLogPalette grey = *MakeGreyPalette();
    ASSERT_EQ(grey.size(), 256u);
    EXPECT_EQ(grey[77], (TPaletteEntry{77, 77, 77, 0}));
    EXPECT_EQ(*MakeFourGreyPalette(),
              (TLogPalette{{0, 0, 0, 0}, {128, 128, 128, 0}, {192, 192, 192, 0}, {255, 255, 255, 0}}));
    EXPECT_EQ(*MakeBlackWhitePalette(), (TLogPalette{{0, 0, 0, 0}, {255, 255, 255, 0}}));

    const TLogPalette& stock = StockDefaultPalette();
    ASSERT_EQ(stock.size(), 20u);
    EXPECT_EQ(stock[8], (TPaletteEntry{192, 220, 192, 0}));
    EXPECT_EQ(stock[10], (TPaletteEntry{255, 251, 240, 0}));
    const TLogPalette halftone = *MakeHalftonePalette();
    ASSERT_EQ(halftone.size(), 256u);
    // The stock colours are split around the rest: ten at the front, ten from 246 on. The web
    // colours start at 10, so their white, number 215, is entry 225, and 226 begins the stretch
    // between them and the upper stock colours.
    EXPECT_TRUE(std::equal(stock.begin(), stock.begin() + 10, halftone.begin()));
    EXPECT_TRUE(std::equal(stock.begin() + 10, stock.end(), halftone.begin() + 246));
    EXPECT_EQ(halftone[10 + 215], (TPaletteEntry{255, 255, 255, 0}));
    EXPECT_EQ(halftone[226], (TPaletteEntry{8, 8, 8, 0}));
}

TEST(GifPalettes, OptimizedSystemPaletteKeepsTheStaticColors)
{
    TBitmap bitmap = Gradient(40, 30);
    // The 1200 pixels all differ in colour, yet the twenty stock entries stay in place, which
    // leaves 236 for the picture.
    const std::unique_ptr<TBitmap> result = ReduceToPalette(bitmap, 8, 0, 8, nullptr);
    const std::vector<TPaletteEntry> entries = Entries(*result, 256);
    const TLogPalette& stock = StockDefaultPalette();
    EXPECT_TRUE(std::equal(stock.begin(), stock.begin() + 10, entries.begin()));
    EXPECT_TRUE(std::equal(stock.begin() + 10, stock.end(), entries.begin() + 246));
}

TEST(GifLookups, FixedLookupRules)
{
    uint8_t r, g, b;
    TNetscapeColorLookup web;
    // A channel changes step at 48, not halfway between 0 and 51: 47 falls to 0 and 48 rises to
    // 51. The index is 0 + 6 + 5 = 11.
    EXPECT_EQ(web.MapColor(47, 48, 255, r, g, b), 0 * 36 + 1 * 6 + 5);
    EXPECT_EQ((Rgb{r, g, b}), (Rgb{0, 51, 255}));
    TMonochromeLookup mono;
    EXPECT_EQ(mono.MapColor(255, 255, 255, r, g, b), 1);
    EXPECT_EQ(mono.MapColor(128, 128, 128, r, g, b), 1);
    EXPECT_EQ(mono.MapColor(127, 127, 127, r, g, b), 0);
    EXPECT_EQ((Rgb{r, g, b}), (Rgb{0, 0, 0}));
    TGrayScaleLookup grey;
    // The weights 77, 150 and 29 add up to 256, so the shift by 8 keeps results within a byte.
    // Pure red gives 77 * 255 = 19635, and 19635 >> 8 is 76; the second colour gives 31640 >> 8 =
    // 123.
    EXPECT_EQ(grey.MapColor(255, 0, 0, r, g, b), 76);
    EXPECT_EQ(grey.MapColor(10, 200, 30, r, g, b), (77 * 10 + 150 * 200 + 29 * 30) >> 8);

    // The slow lookup: squared distance, the lowest index on ties.
    const HPALETTE palette = MakePalette({{0, 0, 0, 0}, {100, 0, 0, 0}, {0, 100, 0, 0}, {100, 0, 0, 0}});
    TSlowColorLookup slow(palette);
    // Squared distances to entries 0, 1 and 2 are 5200, 3200 and 7200. Entry 3 repeats entry 1 and
    // loses to it by its higher index.
    EXPECT_EQ(slow.MapColor(60, 40, 0, r, g, b), 1);
    // All four distances are 5000, so the tie goes to entry 0.
    EXPECT_EQ(slow.MapColor(50, 50, 0, r, g, b), 0);
    EXPECT_EQ(slow.MapColor(90, 10, 0, r, g, b), 1);
    EXPECT_EQ(slow.MapColor(10, 60, 0, r, g, b), 2);
    // The fast lookup: absolute differences, and one search per 5-5-5 cell.
    TFastColorLookup fast(MakePalette({{0, 0, 0, 0}, {60, 60, 0, 0}, {0, 0, 100, 0}}));
    EXPECT_EQ(fast.MapColor(40, 40, 60, r, g, b), 1);  // distances 140, 100, 120
    // A cell drops the low three bits of a channel: 47 >> 3 is 5 like 40 >> 3, and 63 >> 3 is 7
    // like 60 >> 3.
    EXPECT_EQ(fast.MapColor(47, 47, 63, r, g, b), 1) << "same cell, same index";
    EXPECT_EQ(fast.MapColor(1, 2, 3, r, g, b), 0) << "the cell of entry 0's own colour";
}

TEST(GifLookups, SlowLookupFindsTheNearestEntryExactly)
{
    // Against a plain search of every entry: squared distance, lowest index on ties.
    std::mt19937 random(5);
    // The fixed seed replays the same palettes and colours in every run. Round 0 has a single
    // entry, round 1 a full 256, and the others between 2 and 256.
    for (int round = 0; round < 6; ++round) {
        TLogPalette entries;
        const int count = round == 0 ? 1 : round == 1 ? 256 : int(random() % 255) + 2;
        for (int i = 0; i < count; ++i) {
            // Coarse values make ties and duplicate entries common.
            const auto value = [&] { return uint8_t(round % 2 ? random() % 256 : (random() % 6) * 51); };
            // Elements in braces are evaluated from left to right, so the three draws always go to
            // red, green and blue in that order.
            entries.push_back({value(), value(), value(), 0});
        }
        TSlowColorLookup lookup(MakePalette(entries));
        for (int n = 0; n < 20000; ++n) {
            const uint8_t red = uint8_t(random()), green = uint8_t(random()), blue = uint8_t(random());
            int best = 0, bestDistance = INT_MAX;
            for (int i = 0; i < count; ++i) {
                const int dr = entries[size_t(i)].peRed - red, dg = entries[size_t(i)].peGreen - green,
                          db = entries[size_t(i)].peBlue - blue;
                // The strict comparison keeps the earlier entry on equal distance. The largest
                // possible value is 3 * 255 * 255 = 195075, well within int.
                if (dr * dr + dg * dg + db * db < bestDistance) {
                    bestDistance = dr * dr + dg * dg + db * db;
                    best = i;
                }
            }
            uint8_t r, g, b;
            ASSERT_EQ(lookup.MapColor(red, green, blue, r, g, b), best)
                << round << ": " << int(red) << "," << int(green) << "," << int(blue);
            ASSERT_EQ((Rgb{r, g, b}),
                      (Rgb{entries[size_t(best)].peRed, entries[size_t(best)].peGreen, entries[size_t(best)].peBlue}));
        }
    }
}

TEST(GifReduce, EveryIndexLiesInsideThePalette)
{
    const HPALETTE custom = MakePalette({{10, 200, 30, 0}, {250, 250, 0, 0}, {0, 0, 90, 0}});
    // Palette size by method number; place 0 is not used, as the loop starts at 1. The 32 of
    // method 7 comes from the 5 bits passed below, the 3 of method 9 from the custom palette.
    const int colors[] = {0, 20, 256, 4, 2, 256, 216, 32, 256, 3};
    for (int method = 1; method <= 9; ++method)
        for (int dither = 0; dither <= 6; ++dither) {
            SCOPED_TRACE(testing::Message() << "method " << method << " dither " << dither);
            TBitmap bitmap = Gradient(23, 17);
            const std::unique_ptr<TBitmap> result = ReduceToPalette(bitmap, method, dither, 5, custom);
            ASSERT_EQ(result->PixelFormat(), pf8bit);
            ASSERT_EQ(result->Width(), 23);
            ASSERT_EQ(result->Height(), 17);
            int worst = 0;
            for (const auto& row : Indexes(*result))
                worst = std::max(worst, *std::max_element(row.begin(), row.end()));
            EXPECT_LT(worst, colors[method]);
        }
}

TEST(GifReduce, OctreePaletteOfTwelveColors)
{
    const std::vector<Rgb> colors{{255, 0, 0},     {0, 255, 0},   {0, 0, 255},   {10, 10, 10},
                                  {200, 200, 200}, {128, 64, 32}, {32, 64, 128}, {250, 128, 3},
                                  {3, 250, 128},   {128, 3, 250}, {77, 77, 200}, {0, 128, 128}};
    // Each row shows all twelve colours, shifted by five. Four bits give sixteen entries, so no
    // colours need merging and the result must be exact.
    TBitmap bitmap = Picture(12, 3, [&](int x, int y) { return colors[size_t((x + y * 5) % 12)]; });
    const std::unique_ptr<TBitmap> result = ReduceToPalette(bitmap, 7, 0, 4, nullptr);
    // The tree is walked depth first, children ordered by the red, green and
    // blue bits from the most significant one down.
    std::vector<Rgb> expected = colors;
    // Interleaves the bits of the channels, the top bits first, so that comparing keys as numbers
    // follows the walk of the tree. Grey 10 has its three top bits clear and comes first; 0, 0,
    // 255 gives triples of 001 and comes before 255, 0, 0 with triples of 100.
    const auto key = [](const Rgb& c) {
        uint32_t k = 0;
        for (int bit = 7; bit >= 0; --bit)
            k = k << 3 | ((c[0] >> bit) & 1) << 2 | ((c[1] >> bit) & 1) << 1 | ((c[2] >> bit) & 1);
        return k;
    };
    std::sort(expected.begin(), expected.end(), [&](const Rgb& a, const Rgb& b) { return key(a) < key(b); });
    const std::vector<TPaletteEntry> entries = Entries(*result, 16);
    for (size_t i = 0; i < 16; ++i) {
        const Rgb want = i < 12 ? expected[i] : Rgb{0, 0, 0};
        EXPECT_EQ((Rgb{entries[i].peRed, entries[i].peGreen, entries[i].peBlue}), want) << i;
    }
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 12; ++x)
            EXPECT_EQ(result->PixelColor(x, y), bitmap.PixelColor(x, y));
}

TEST(GifDither, FloydSteinbergErrorPlacementByHand)
{
    // Grey 100 in black and white, rows walked left to right, then right to
    // left. Row 0: 100 -> black (error 100); 100 + (0 + 700 + 8) div 16 = 144 ->
    // white (error -111); 100 + (0 - 777 + 8) div 16 = 52 -> black; the row's end
    // leaves 149 below its last pixel. Row 1 from the right: 100 -> black;
    // 100 + (149 + 700 + 8) div 16 = 153 -> white; 100 + (-299 - 714 + 8) div 16 = 38 -> black.
    TBitmap grey = Picture(3, 2, [](int, int) { return Rgb{100, 100, 100}; });
    // Index 1 is white. Rows are listed from left to right although row 1 is walked backwards.
    EXPECT_EQ(Indexes(*ReduceToPalette(grey, 4, 1, 8, nullptr)), (std::vector<std::vector<int>>{{0, 1, 0}, {0, 1, 0}}));

    // A white pixel that maps exactly still moves the running error on: row 1's
    // first pixel (walked last) receives 100 + (100 + 8) div 16 = 106, black.
    TBitmap exact = Picture(2, 2, [](int x, int y) {
        return Rgb{uint8_t(y == 0 && x == 1 ? 255
                               : x == 0     ? 100
                                            : 0),
                   uint8_t(y == 0 && x == 1 ? 255
                               : x == 0     ? 100
                                            : 0),
                   uint8_t(y == 0 && x == 1 ? 255
                               : x == 0     ? 100
                                            : 0)};
    });
    EXPECT_EQ(Indexes(*ReduceToPalette(exact, 4, 1, 8, nullptr)), (std::vector<std::vector<int>>{{0, 1}, {0, 0}}));
}

TEST(GifDither, ExactColorsGiveTheSameIndexesWithEveryEngine)
{
    // Multiples of 51 are the web palette's own steps, so each pixel maps with error 0 and an
    // engine has nothing to spread.
    TBitmap webColors = Picture(13, 7, [](int x, int y) {
        return Rgb{uint8_t(51 * (x % 6)), uint8_t(51 * (y % 6)), uint8_t(51 * ((x + y) % 6))};
    });
    const auto plain = Indexes(*ReduceToPalette(webColors, 6, 0, 8, nullptr));
    for (int dither = 1; dither <= 6; ++dither) {
        const auto dithered = Indexes(*ReduceToPalette(webColors, 6, dither, 8, nullptr));
        EXPECT_EQ(dithered, plain) << dither;
    }
    TBitmap midGrey = Picture(5, 4, [](int, int) { return Rgb{128, 128, 128}; });
    for (const auto& row : Indexes(*ReduceToPalette(midGrey, 4, 0, 8, nullptr)))
        EXPECT_EQ(row, (std::vector<int>(5, 1)));
}

TEST(GifDither, EnginesWalkRowsInAlternatingDirections)
{
    TNetscapeColorLookup lookup;
    for (int method = 0; method <= 6; ++method) {
        SCOPED_TRACE(method);
        // With one column the walk has to land on column 0 again after each turn, whichever way it
        // is heading.
        for (int width : {1, 4}) {
            const std::unique_ptr<TDitherEngine> engine = MakeDitherer(method, width, lookup);
            std::vector<int> visited;
            uint8_t r, g, b;
            for (int row = 0; row < 3; ++row) {
                // MapPixel moves Column on by itself, off the right end when walking right and
                // below 0 when walking left. EndRow then brings it back to the end it just left
                // and turns the direction.
                while (engine->Column >= 0 && engine->Column < width) {
                    visited.push_back(engine->Column);
                    engine->MapPixel(255, 0, 0, r, g, b);
                }
                engine->EndRow();
            }
            const std::vector<int> expected
                = width == 1 ? std::vector<int>{0, 0, 0} : std::vector<int>{0, 1, 2, 3, 3, 2, 1, 0, 0, 1, 2, 3};
            EXPECT_EQ(visited, expected);
        }
    }
    EXPECT_EQ(ThrownError([&] { MakeDitherer(7, 4, lookup); }), QStringLiteral("Unsupported dithering method"));
}

TEST(GifReduce, FloydSteinbergAtSaveSettingsKeepsTheAverageColors)
{
    // Smooth colours beyond any 236-colour palette: dithering brings each 4 x 4
    // block's average colour closer to the picture's than the nearest colours do.
    const TBitmap original = Picture(64, 48, [](int x, int y) {
        return Rgb{uint8_t(x * 4), uint8_t(y * 5), uint8_t(128 + x - y)};
    });
    const auto blockError = [&](int dither) {
        TBitmap bitmap = original;
        const std::unique_ptr<TBitmap> result = ReduceToPalette(bitmap, 8, dither, 8, nullptr);
        int total = 0;
        for (int by = 0; by < 48; by += 4)
            for (int bx = 0; bx < 64; bx += 4)
                for (int shift : {0, 8, 16}) {
                    // Signed differences are summed first and made absolute afterwards, so errors
                    // of opposite sign inside a block cancel. That is what dithering relies on.
                    int sum = 0;
                    for (int y = by; y < by + 4; ++y)
                        for (int x = bx; x < bx + 4; ++x)
                            sum += ((original.PixelColor(x, y) >> shift) & 255)
                                - ((result->PixelColor(x, y) >> shift) & 255);
                    total += std::abs(sum);
                }
        // There are 16 * 12 blocks of 16 pixels in three channels, so the result is the mean error
        // in colour levels.
        return total / (16 * 12 * 16 * 3.0);
    };
    const double nearest = blockError(0);
    const double dithered = blockError(1);
    EXPECT_LT(dithered, nearest);
    EXPECT_LT(dithered, 1.5);
}

TEST(GifReduce, SizesMethodsAndFormats)
{
    TBitmap one = Picture(1, 1, [](int, int) { return Rgb{1, 2, 3}; });
    EXPECT_EQ(ReduceToPalette(one, 8, 1, 8, nullptr)->Width(), 1);

    TBitmap wide(5, 4, pf32bit);
    wide.SetPixelColor(2, 2, RGB(9, 8, 7));
    const std::unique_ptr<TBitmap> copy = ReduceToPalette(wide, 0, 1, 8, nullptr);
    EXPECT_EQ(copy->PixelFormat(), pf24bit);
    EXPECT_EQ(copy->PixelColor(2, 2), RGB(9, 8, 7));
    EXPECT_EQ(wide.PixelFormat(), pf32bit) << "method 0 copies";
    ReduceToPalette(wide, 5, 0, 8, nullptr);
    EXPECT_EQ(wide.PixelFormat(), pf24bit) << "the caller's bitmap ends with 24 bits";

    // Each call breaks one rule: width 0, a method past 9, a dithering past 6, more than 8 bits
    // for method 7, and a custom palette without entries.
    TBitmap empty(0, 3, pf24bit);
    EXPECT_EQ(ThrownError([&] { ReduceToPalette(empty, 6, 0, 8, nullptr); }),
              QStringLiteral("Invalid image dimensions"));
    EXPECT_EQ(ThrownError([&] { ReduceToPalette(one, 10, 0, 8, nullptr); }),
              QStringLiteral("Unsupported color reduction method"));
    EXPECT_EQ(ThrownError([&] { ReduceToPalette(one, 6, 7, 8, nullptr); }),
              QStringLiteral("Unsupported dithering method"));
    EXPECT_EQ(ThrownError([&] { ReduceToPalette(one, 7, 0, 9, nullptr); }),
              QStringLiteral("Unsupported number of palette colors"));
    EXPECT_EQ(ThrownError([&] { ReduceToPalette(one, 9, 0, 8, MakePalette({})); }),
              QStringLiteral("Palette has no entries"));
    const std::unique_ptr<TBitmap> custom = ReduceToPalette(one, 9, 0, 8, MakePalette({{1, 2, 4, 0}, {200, 0, 0, 0}}));
    EXPECT_EQ(custom->PixelColor(0, 0), RGB(1, 2, 4));
}

TEST(GifDib, WriterLayoutAndColorTable)
{
    TBitmap target(7, 7, pf24bit);
    {
        // Neither row is asked for, so Store has nothing to put into the bitmap.
        TDIBWriter untouched(target, pf8bit, 3, 2, nullptr);
        untouched.Store();
    }
    EXPECT_EQ(target.Width(), 7) << "a writer without rows leaves the bitmap alone";

    TLogPalette sixteen;
    for (int i = 0; i < 16; ++i)
        sixteen.push_back({uint8_t(i * 16), uint8_t(255 - i), 7, 0});
    TDIBWriter writer(target, pf8bit, 3, 2, MakePalette(sixteen));
    // Three bytes of pixels are padded to a multiple of four.
    EXPECT_EQ(writer.RowBytes(), 4);
    writer.RowAddress(0)[0] = 5;
    writer.RowAddress(0)[1] = 15;
    writer.RowAddress(1)[0] = 16;
    writer.RowAddress(1)[2] = 9;
    // Rows are stored bottom up, as DIBs usually are: with two rows of 4 bytes, row 0 lies 4 bytes
    // behind row 1.
    EXPECT_EQ(writer.RowAddress(0) - writer.RowAddress(1), 4) << "row 0 is stored last";
    EXPECT_EQ(ThrownError([&] { writer.RowAddress(2); }), QStringLiteral("Scan line index out of range"));
    writer.Store();
    EXPECT_EQ(target.Width(), 3);
    EXPECT_EQ(target.Height(), 2);
    EXPECT_EQ(target.PixelFormat(), pf8bit);
    EXPECT_EQ(target.PixelColor(0, 0), RGB(80, 250, 7));
    EXPECT_EQ(target.PixelColor(1, 0), RGB(240, 240, 7));
    EXPECT_EQ(target.PixelColor(2, 1), RGB(144, 246, 7));
    EXPECT_EQ(target.PixelColor(0, 1), RGB(0, 0, 0)) << "beyond the palette";
    // A table of 256 colours: the palette's own, then black.
    ASSERT_EQ(target.Palette().size(), 256u);
    // Entry 15 was red 240, green 240, blue 7; a quad lists blue first.
    EXPECT_EQ(target.Palette()[15], (TRGBQuad{7, 240, 240, 0}));
    EXPECT_EQ(target.Palette()[16], (TRGBQuad{0, 0, 0, 0}));

    TDIBWriter wide(target, pf24bit, 3, 2, nullptr);
    EXPECT_EQ(wide.RowBytes(), 12);
    wide.RowAddress(0)[2] = 200;  // red of the first pixel: blue, green, red, no colour table
    wide.Store();
    EXPECT_EQ(target.PixelFormat(), pf24bit);
    EXPECT_TRUE(target.Palette().empty());
    EXPECT_EQ(target.PixelColor(0, 0), RGB(200, 0, 0));
    EXPECT_EQ(ThrownError([&] { TDIBWriter(target, pf4bit, 3, 2, nullptr); }),
              QStringLiteral("Unsupported PixelFormat"));
    EXPECT_EQ(ThrownError([&] { TDIBWriter(target, pf8bit, 3, 0, nullptr); }),
              QStringLiteral("Invalid image dimensions"));
    // Alignment is given in bits: 9 pixels of one bit fit into two bytes, 17 need a second 16-bit
    // word.
    EXPECT_EQ(AlignedRowBytes(9, 1, 16), 2);
    EXPECT_EQ(AlignedRowBytes(17, 1, 16), 4);
    EXPECT_EQ(BitsForColors(257), 9);
}
