// The comparison cell's bytes, the cells' difference on hand-computed cells, and
// the order of Sort by Similarity against a plain run of its steps.

#include "main/catalogue/Similarity.h"
#include "main/catalogue/ThumbCell.h"
#include "platform/graphics/Bitmap.h"
#include "platform/graphics/Canvas.h"

#include <array>
#include <gtest/gtest.h>
#include <limits>
#include <random>

namespace {

// A difference without a limit.
int Difference(const QByteArray& a, const QByteArray& b)
{
    return CellDifferenceUpTo(a, b, std::numeric_limits<int>::max());
}

// The plain sum of the differing bytes of every window, the difference
// computed the straightforward way.
int PlainDifference(const QByteArray& a, const QByteArray& b)
{
    int sum = 0;
    for (int y = 0; y <= 133; ++y) {
        const int start = (133 - y) * ComparisonRowBytes;
        for (int p = start; p < start + ComparisonWindowBytes && p < ComparisonCellBytes; ++p)
            sum += a[p] != b[p] ? 1 : 0;
    }
    return sum;
}

// A 134 x 134 24-bit thumbnail of one colour with single pixels set.
struct Pixel {
    int x, y;
    TColor colour;
};
TBitmap Thumbnail(TColor ground, const std::vector<Pixel>& pixels)
{
    TBitmap thumb(134, 134, pf24bit);
    thumb.Canvas().Brush.Color = ground;
    thumb.Canvas().FillRect(Rect(0, 0, 134, 134));
    for (const Pixel& p : pixels)
        thumb.SetPixelColor(p.x, p.y, p.colour);
    return thumb;
}

// The byte offset of pixel (x, y) in the bottom-up buffer.
int Offset(int x, int y) { return (133 - y) * ComparisonRowBytes + x / 2; }

QByteArray Zeros() { return QByteArray(ComparisonCellBytes, '\0'); }

}  // namespace

TEST(ComparisonCell, BytesAreBottomUpNibblesInTheTableOrderWithTheSurroundingsBlack)
{
    // Silver ground (flood-filled black from (0, 0)), a red 4 x 2 block near the
    // top, a grey-ish pixel (nearest: grey, index 7 of the table, not silver) and
    // a tie between maroon (1) and olive (3) near the bottom.
    std::vector<Pixel> pixels;
    for (int y = 3; y <= 4; ++y)
        for (int x = 4; x <= 7; ++x)
            pixels.push_back({x, y, RGB(250, 10, 10)});
    pixels.push_back({10, 131, RGB(150, 150, 150)});
    pixels.push_back({11, 131, RGB(128, 64, 0)});
    const QByteArray cell = PrepareComparisonCell(Thumbnail(RGB(192, 192, 192), pixels));

    QByteArray expected = Zeros();
    for (int y = 3; y <= 4; ++y) {
        expected[Offset(4, y)] = char(0x99);
        expected[Offset(6, y)] = char(0x99);
    }
    expected[Offset(10, 131)] = char(0x71);
    ASSERT_EQ(cell.size(), 9112);
    EXPECT_EQ(cell.toHex(), expected.toHex());
}

TEST(ComparisonCell, TheThreeFillsBlackOutRingOutlineAndGroundOnly)
{
    // White ring at 0, a blue outline at 1, a yellow ground from 2 on, and a
    // lime pixel on the ground: only the lime pixel survives.
    TBitmap thumb = Thumbnail(RGB(255, 255, 255), {});
    thumb.Canvas().Brush.Color = RGB(0, 0, 255);
    thumb.Canvas().FillRect(Rect(1, 1, 133, 133));
    thumb.Canvas().Brush.Color = RGB(255, 255, 0);
    thumb.Canvas().FillRect(Rect(2, 2, 132, 132));
    thumb.SetPixelColor(70, 60, RGB(0, 255, 0));
    const QByteArray cell = PrepareComparisonCell(thumb);
    QByteArray expected = Zeros();
    expected[Offset(70, 60)] = char(0xA0);
    EXPECT_EQ(cell.toHex(), expected.toHex());
}

TEST(ComparisonCell, OutlineAndGroundColoursDoNotCount)
{
    TBitmap picture(100, 60, pf24bit);
    picture.Canvas().Brush.Color = RGB(200, 40, 40);
    picture.Canvas().FillRect(Rect(0, 0, 100, 60));
    picture.Canvas().Brush.Color = RGB(30, 30, 200);
    picture.Canvas().FillRect(Rect(20, 10, 50, 40));
    const auto cellIn = [&](ThumbColours colours) {
        TBitmap cell;
        MakeBlankCell(cell, colours);
        cell.Canvas().Draw(17, 37, picture);
        return PrepareComparisonCell(cell);
    };
    const QByteArray a = cellIn({clBlack, clWhite});
    const QByteArray b = cellIn({RGB(0, 128, 0), RGB(255, 255, 0)});
    EXPECT_EQ(Difference(a, b), 0);
    EXPECT_NE(a, Zeros()) << "the picture itself stays";
}

TEST(CellDifference, CountsEachDifferingByteOncePerWindowItLiesIn)
{
    // Byte offsets with the windows (starting at rows 133 - k) that hold them,
    // counted by hand: the first byte of the buffer lies only in the bottom
    // row's window; a byte in the middle of the buffer in 8 (7 from column 60
    // on, where the seventh row above is no longer covered); the top row's bytes
    // in the last 8 or 7 windows, which end at the buffer's end.
    struct Case {
        int offset;
        int windows;
    };
    const Case cases[] = {{0, 1}, {67, 1}, {68, 2}, {680, 8}, {740, 7}, {9049, 8}, {9111, 7}};
    QByteArray b = Zeros();
    int total = 0;
    for (const Case& c : cases) {
        QByteArray one = Zeros();
        one[c.offset] = 5;
        EXPECT_EQ(Difference(Zeros(), one), c.windows) << "offset " << c.offset;
        b[c.offset] = 7;
        total += c.windows;
    }
    EXPECT_EQ(Difference(Zeros(), b), total);
    EXPECT_EQ(Difference(b, Zeros()), total);
    // All bytes differ: 127 whole windows of 536 and the top seven cut to
    // 476, 408, 340, 272, 204, 136 and 68 bytes.
    EXPECT_EQ(Difference(Zeros(), QByteArray(ComparisonCellBytes, '\x11')), 127 * 536 + 1904);
    EXPECT_EQ(PlainDifference(Zeros(), QByteArray(ComparisonCellBytes, '\x11')), 127 * 536 + 1904);
}

TEST(CellDifference, TheEarlyStopAgreesWithThePlainSumBelowTheLimit)
{
    std::mt19937 random(7);
    std::uniform_int_distribution<int> byte(0, 255), offset(0, ComparisonCellBytes - 1), count(0, 9000);
    for (int round = 0; round < 200; ++round) {
        QByteArray a = Zeros();
        for (char& c : a)
            c = char(byte(random) & 0x33);
        QByteArray b = a;
        for (int n = count(random); n > 0; --n)
            b[offset(random)] = char(byte(random));
        const int plain = PlainDifference(a, b);
        for (int limit : DifferenceLevels) {
            const int early = CellDifferenceUpTo(a, b, limit);
            EXPECT_EQ(early < limit, plain < limit);
            if (plain < limit) {
                EXPECT_EQ(early, plain);
            }
        }
    }
}

TEST(CellDifference, CellsOfAnotherSizeAreRefused)
{
    EXPECT_THROW(Difference(Zeros(), QByteArray(100, '\0')), std::invalid_argument);
    EXPECT_THROW(Difference(QByteArray(100, '\0'), Zeros()), std::invalid_argument);
}

TEST(DifferenceLevel, ItemsAndLevels)
{
    const char* const items[] = {"Dif.< 5 %", "Dif. <10 %", "Dif. <20 %", "Dif. <30%", "Dif. <40%", "Dif. <50%"};
    const int levels[] = {3500, 7000, 14000, 21000, 28000, 36000};
    for (int i = 0; i < 6; ++i) {
        EXPECT_STREQ(DifferenceLevelItems()[size_t(i)], items[i]);
        EXPECT_EQ(DifferenceLevel(i), levels[i]);
    }
}

namespace {

// The steps as they stand: for each position i the entry then at i is the
// reference; for every position j the entry there is compared, and a close one
// after i is moved to i.
std::vector<int> PlainSimilarityOrder(const std::vector<QByteArray>& cells, int level)
{
    std::vector<int> order(cells.size());
    for (size_t i = 0; i < order.size(); ++i)
        order[i] = int(i);
    const int n = int(cells.size());
    for (int i = 0; i < n; ++i) {
        const QByteArray reference = cells[size_t(order[size_t(i)])];
        for (int j = 0; j < n; ++j) {
            if (PlainDifference(cells[size_t(order[size_t(j)])], reference) < level && j > i) {
                const int moved = order[size_t(j)];
                order.erase(order.begin() + j);
                order.insert(order.begin() + i, moved);
            }
        }
    }
    return order;
}

// A cell of a "family" with some noise: cells of one family are close.
QByteArray FamilyCell(int family, std::mt19937& random, int noise)
{
    QByteArray cell(ComparisonCellBytes, char(family * 0x11));
    std::uniform_int_distribution<int> offset(0, ComparisonCellBytes - 1);
    for (int k = 0; k < noise; ++k)
        cell[offset(random)] = char(0xF0 + family);
    return cell;
}

}  // namespace

TEST(SortBySimilarityOrder, GathersCloseEntriesTheLastFoundFirst)
{
    // a0, b, a1, a2: pass 0 puts a1 then a2 before a0 (a2, a1, a0, b); pass 1
    // takes a1 as reference and moves a0 before it.
    std::mt19937 random(1);
    const QByteArray a = FamilyCell(1, random, 0), b = FamilyCell(2, random, 0);
    const std::vector<QByteArray> cells = {a, b, a, a};
    const SimilarityOrder result = SortBySimilarityOrder(cells, 3500);
    EXPECT_EQ(result.order, (std::vector<int>{3, 0, 2, 1}));
    EXPECT_EQ(result.moved, (std::vector<bool>{true, false, true, true}));
}

TEST(SortBySimilarityOrder, CloseMeansStrictlyBelowTheLevel)
{
    // Two cells exactly 36000 apart: bytes of weight 8 from the middle of the
    // buffer (4500 of them) differ.
    QByteArray a = Zeros(), b = Zeros();
    int changed = 0;
    for (int row = 20; changed < 4500; ++row)
        for (int column = 0; column < 60 && changed < 4500; ++column, ++changed)
            b[row * ComparisonRowBytes + column] = 1;
    ASSERT_EQ(Difference(a, b), 36000);
    EXPECT_EQ(SortBySimilarityOrder({a, a, b}, 36000).order, (std::vector<int>{1, 0, 2}));
    EXPECT_EQ(SortBySimilarityOrder({a, a, b}, 36001).order, (std::vector<int>{2, 0, 1}));
}

TEST(SortBySimilarityOrder, EqualsThePlainStepsOnFamiliesOfCells)
{
    std::mt19937 random(3);
    std::uniform_int_distribution<int> family(0, 4), noise(0, 3000);
    for (int round = 0; round < 3; ++round) {
        std::vector<QByteArray> cells;
        for (int i = 0; i < 24; ++i)
            cells.push_back(FamilyCell(family(random), random, noise(random)));
        for (int level : {3500, 14000, 36000})
            EXPECT_EQ(SortBySimilarityOrder(cells, level).order, PlainSimilarityOrder(cells, level))
                << "level " << level;
    }
}

TEST(ComparisonCell, NearestColourIsTheLowestIndexAtTheLeastSquaredDistance)
{
    // Every channel value where a choice changes (64, 96, 127/128, 160, 191/192,
    // 223/224) and a spread between, against a search of the whole table.
    const std::array<TColor, 16> colours = {RGB(0, 0, 0),       RGB(128, 0, 0),   RGB(0, 128, 0),   RGB(128, 128, 0),
                                            RGB(0, 0, 128),     RGB(128, 0, 128), RGB(0, 128, 128), RGB(128, 128, 128),
                                            RGB(192, 192, 192), RGB(255, 0, 0),   RGB(0, 255, 0),   RGB(255, 255, 0),
                                            RGB(0, 0, 255),     RGB(255, 0, 255), RGB(0, 255, 255), RGB(255, 255, 255)};
    std::vector<int> values
        = {0, 1, 63, 64, 65, 95, 96, 97, 127, 128, 129, 159, 160, 161, 191, 192, 193, 222, 223, 224, 225, 254, 255};
    for (int v = 2; v < 255; v += 9)
        values.push_back(v);
    for (int r : values)
        for (int g : values)
            for (int b : values) {
                int best = 0, bestDistance = -1;
                for (int i = 0; i < 16; ++i) {
                    const TColor c = colours[size_t(i)];
                    const int dr = r - GetRValue(c), dg = g - GetGValue(c), db = b - GetBValue(c);
                    const int distance = dr * dr + dg * dg + db * db;
                    if (bestDistance < 0 || distance < bestDistance) {
                        best = i;
                        bestDistance = distance;
                    }
                }
                ASSERT_EQ(NearestComparisonColour(RGB(r, g, b)), best) << r << ", " << g << ", " << b;
            }
}
