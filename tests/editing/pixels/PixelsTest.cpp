// The pixel routines on small pictures whose every pixel is told apart, on
// paletted sources, against ImageMagick on odd sizes, and their pace.
#include "editing/pixels/Pixels.h"

#include "platform/core/SysUtils.h"
#include "platform/graphics/Bitmap.h"
#include "tests/support/Tools.h"

#include <QFile>
#include <QTemporaryDir>
#include <cstring>
#include <gtest/gtest.h>
#include <string>
#include <thread>
#include <vector>

namespace {

// A 24-bit bitmap whose rows are the given letters, each letter a colour of its own.
TColor Letter(char c) { return TColor(0x102030 + (c - 'A') * 0x050709); }

// The width comes from the first row alone, so there must be at least one row and each later row
// must be at least as long. 'A' gives 0x102030 and 'B' 0x152739. The steps stay below 24 bits up
// to 'Z', so two letters never share a colour.
TBitmap Letters(const std::vector<std::string>& rows)
{
    TBitmap bitmap(int(rows[0].size()), int(rows.size()));
    for (int y = 0; y < bitmap.Height(); ++y)
        for (int x = 0; x < bitmap.Width(); ++x)
            bitmap.SetPixelColor(x, y, Letter(rows[size_t(y)][size_t(x)]));
    return bitmap;
}

// The letters of a bitmap's pixels, '?' for a colour no letter has.
std::vector<std::string> Read(const TBitmap& bitmap)
{
    std::vector<std::string> rows;
    for (int y = 0; y < bitmap.Height(); ++y) {
        std::string row;
        for (int x = 0; x < bitmap.Width(); ++x) {
            // The search runs through all 26 letters without stopping. At most one can match,
            // because two letters' colours differ by a nonzero multiple of 0x050709.
            const TColor colour = bitmap.PixelColor(x, y);
            char found = '?';
            for (char c = 'A'; c <= 'Z'; ++c)
                if (Letter(c) == colour)
                    found = c;
            row += found;
        }
        rows.push_back(row);
    }
    return rows;
}

NoProgress quiet;

// One picture and what it must become, both in the letter form that Letters and Read share. A
// quarter turn swaps the sides, so the expected rows may differ in number and length from the
// source rows.
struct TurnCase {
    const char* name;
    std::vector<std::string> source;
    int angle;  // 0: flip left-right, 1: flip top-bottom, else a quarter turn
    std::vector<std::string> expected;
};

// The values 0 and 1 are codes for the two flips, not degrees. Anything else goes to RotateBitmap
// as it is, which is how -90 gets through. The bitmap is changed in place, so callers that still
// need the original pass a copy.
void Apply(TBitmap& bitmap, int how, PixelProgress& progress = quiet)
{
    if (how == 0 || how == 1)
        FlipBitmap(bitmap, how == 0, progress);
    else
        RotateBitmap(bitmap, how, progress);
}

}  // namespace

TEST(PixelsTest, FlipsAndTurnsMoveEveryPixelWhereItBelongs)
{
    // For a right turn the first new row is the old first column read from the bottom up, so "ABC"
    // over "DEF" starts with "DA". For a left turn it is the last column read downwards, "CF".
    const std::vector<TurnCase> cases = {
        {"right", {"ABC", "DEF"}, 90, {"DA", "EB", "FC"}},
        {"left", {"ABC", "DEF"}, 270, {"CF", "BE", "AD"}},
        {"minus 90 is left", {"ABC", "DEF"}, -90, {"CF", "BE", "AD"}},
        {"left-right", {"ABC", "DEF"}, 0, {"CBA", "FED"}},
        {"top-bottom", {"ABC", "DEF"}, 1, {"DEF", "ABC"}},
        {"top-bottom, odd height", {"AB", "CD", "EF"}, 1, {"EF", "CD", "AB"}},
        {"left-right, odd width", {"ABCDE"}, 0, {"EDCBA"}},
        {"one row top-bottom", {"ABCD"}, 1, {"ABCD"}},
        {"one column left-right", {"A", "B", "C"}, 0, {"A", "B", "C"}},
        {"one row right", {"ABCD"}, 90, {"A", "B", "C", "D"}},
        {"one column right", {"A", "B", "C"}, 90, {"CBA"}},
        {"one pixel", {"A"}, 270, {"A"}},
    };
    for (const TurnCase& test : cases) {
        TBitmap bitmap = Letters(test.source);
        Apply(bitmap, test.angle);
        // A pixel whose bytes were mixed up reads as '?', so damaged colours fail here just as
        // misplaced ones do.
        EXPECT_EQ(Read(bitmap), test.expected) << test.name;
        EXPECT_EQ(bitmap.PixelFormat(), pf24bit) << test.name;
    }
}

TEST(PixelsTest, RoundTripsGiveTheSameBytesBack)
{
    // Larger than one block of the quarter turn, with odd sides.
    TBitmap original(67, 45);
    // Each of the 67 x 45 pixels gets a colour of its own. The largest value, 66 * 7919 + 44 *
    // 104729 = 5130730, is still below 0xFFFFFF, so the mask cuts nothing off and no two pixels
    // can be swapped unnoticed.
    for (int y = 0; y < original.Height(); ++y)
        for (int x = 0; x < original.Width(); ++x)
            original.SetPixelColor(x, y, TColor((x * 7919 + y * 104729) & 0xFFFFFF));
    // Each flip undoes itself, while a quarter turn needs the opposite one.
    const std::vector<std::pair<int, int>> trips = {{0, 0}, {1, 1}, {90, 270}, {270, 90}};
    for (const auto& [there, back] : trips) {
        TBitmap bitmap = original;
        Apply(bitmap, there);
        Apply(bitmap, back);
        ASSERT_EQ(bitmap.Width(), 67);
        ASSERT_EQ(bitmap.Height(), 45);
        // Only the 201 colour bytes of each row are compared. The bytes that pad the row are left
        // out here.
        for (int y = 0; y < 45; ++y)
            ASSERT_EQ(0, std::memcmp(bitmap.ScanLine(y), original.ScanLine(y), 67 * 3))
                << there << " then " << back << ", row " << y;
    }
    // The round trips would also pass if both turns left the sides alone, so a single turn has to
    // show that they are swapped.
    TBitmap turned = original;
    RotateBitmap(turned, 90, quiet);
    EXPECT_EQ(turned.Width(), 45);
    EXPECT_EQ(turned.Height(), 67);
}

TEST(PixelsTest, PalettedSourcesComeBackAs24BitWithTheirColours)
{
    for (TPixelFormat format : {pf1bit, pf8bit}) {
        TBitmap bitmap(3, 2, format);
        bitmap.SetPixelColor(0, 0, clBlack);  // white elsewhere
        for (int how : {0, 1, 90}) {
            TBitmap work = bitmap;
            Apply(work, how);
            EXPECT_EQ(work.PixelFormat(), pf24bit);
            // The counts hold wherever the black pixel lands, so one check serves both flips and
            // the turn. One black and five white make up all six pixels, which leaves no room for
            // a colour that is neither.
            int blacks = 0, whites = 0;
            for (int y = 0; y < work.Height(); ++y)
                for (int x = 0; x < work.Width(); ++x) {
                    blacks += work.PixelColor(x, y) == clBlack;
                    whites += work.PixelColor(x, y) == clWhite;
                }
            EXPECT_EQ(blacks, 1);
            EXPECT_EQ(whites, 5);
        }
        // The counts say nothing about position, so the place is checked for the turn. The result
        // is 2 wide and 3 high, which makes (1, 0) its top right corner.
        TBitmap turned = bitmap;
        RotateBitmap(turned, 90, quiet);
        EXPECT_EQ(turned.PixelColor(1, 0), clBlack);  // top-left ends top-right
    }
}

TEST(PixelsTest, OtherAnglesAreRefused)
{
    TBitmap bitmap = Letters({"AB"});
    EXPECT_THROW(RotateBitmap(bitmap, 180, quiet), EInvalidGraphicOperation);
    // A refused angle must leave the picture as it was, not half turned.
    EXPECT_EQ(Read(bitmap), (std::vector<std::string>{"AB"}));
}

TEST(PixelsTest, MatchesImageMagickOnOddSizes)
{
    QTemporaryDir dir;
    const QString source = dir.filePath(QStringLiteral("p.ppm"));
    {
        // The inner block closes the file at its end, so that all its bytes are written before
        // convert opens it.
        QFile file(source);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(PatternPpm(101, 67));
    }
    // The starting picture is also read through convert, so the source and the expected results
    // pass through the same writer and the same parser.
    const RgbImage pattern = ParsePpm(RunTool(QStringLiteral("convert"), {source, "ppm:-"}));
    TBitmap original(pattern.width, pattern.height);
    for (int y = 0; y < pattern.height; ++y)
        for (int x = 0; x < pattern.width; ++x) {
            const QRgb p = pattern.At(x, y);
            // A TColor keeps red in its lowest byte and blue in its third, the reverse of QRgb, so
            // the channels are packed one by one.
            original.SetPixelColor(x, y, TColor(qRed(p) | qGreen(p) << 8 | qBlue(p) << 16));
        }
    const std::vector<std::pair<int, const char*>> operations
        = {{0, "-flop"}, {1, "-flip"}, {90, "-rotate"}, {270, "-rotate"}};
    for (const auto& [how, option] : operations) {
        QStringList arguments{source, QString::fromLatin1(option)};
        // Only the turns take a number after their option, as in "-rotate 90". The flips' codes 0
        // and 1 must not reach the command line.
        if (how >= 90)
            arguments << QString::number(how);
        arguments << QStringLiteral("ppm:-");
        const RgbImage expected = ParsePpm(RunTool(QStringLiteral("convert"), arguments));
        TBitmap bitmap = original;
        Apply(bitmap, how);
        // These stop the test on a wrong size, because the loop below reads the bitmap by the
        // expected picture's bounds.
        ASSERT_EQ(bitmap.Width(), expected.width) << option;
        ASSERT_EQ(bitmap.Height(), expected.height) << option;
        for (int y = 0; y < expected.height; ++y)
            for (int x = 0; x < expected.width; ++x) {
                const QRgb e = expected.At(x, y);
                ASSERT_EQ(bitmap.PixelColor(x, y), TColor(qRed(e) | qGreen(e) << 8 | qBlue(e) << 16))
                    << option << " " << how << " at " << x << ", " << y;
            }
    }
}

// Widths around the runs the mirror copies at once and the blocks a quarter
// turn copies: every pixel lands where the turn puts it, and the bytes that
// pad each row stay 0 (they are written to files).
TEST(PixelsTest, EverySizeAroundTheCopyRunsKeepsPixelsAndRowPadding)
{
    const std::vector<std::pair<int, int>> sizes
        = {{1, 3}, {5, 2}, {6, 2}, {7, 3}, {11, 2}, {12, 1}, {16, 4}, {17, 2}, {31, 33}, {33, 31}, {64, 3}, {3, 65}};
    for (const auto& [width, height] : sizes) {
        TBitmap original(width, height);
        // The added 1 gives the top left pixel the colour 1 instead of 0, so it cannot be mistaken
        // for a byte that was merely left at zero.
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                original.SetPixelColor(x, y, TColor((x * 40503 + y * 9973 + 1) & 0xFFFFFF));
        for (int how : {0, 1, 90, 270}) {
            TBitmap bitmap = original;
            Apply(bitmap, how);
            const bool turned = how >= 90;
            ASSERT_EQ(bitmap.Width(), turned ? height : width);
            for (int y = 0; y < bitmap.Height(); ++y) {
                for (int x = 0; x < bitmap.Width(); ++x) {
                    // Where the pixel now at (x, y) stood before.
                    const int fromX = how == 0 ? width - 1 - x : how == 1 ? x : how == 90 ? y : width - 1 - y;
                    // For a 5 x 2 picture turned right, (0, 0) comes from (0, 1), the old bottom
                    // left. Turned left, it comes from (4, 0), the old top right.
                    const int fromY = how == 0 ? y : how == 1 ? height - 1 - y : how == 90 ? height - 1 - x : x;
                    ASSERT_EQ(bitmap.PixelColor(x, y), original.PixelColor(fromX, fromY))
                        << width << " x " << height << " by " << how << " at " << x << ", " << y;
                }
                const uint8_t* row = bitmap.ScanLine(y);
                // The padding starts after three bytes per pixel of the new width, which after a
                // quarter turn is the old height. For a row without padding the loop does not run.
                for (int i = bitmap.Width() * 3; i < bitmap.BytesPerRow(); ++i)
                    ASSERT_EQ(row[i], 0) << width << " x " << height << " by " << how << ", row " << y;
            }
        }
    }
}

TEST(PixelsTest, AddCanvasBordersThePictureInItsColour)
{
    TBitmap bitmap = Letters({"PQ", "RS"});
    // The four widths after the scale are right 2, left 1, top 3 and bottom 4. They all differ, so
    // two swapped sides would show: 2 + 1 + 2 = 5 wide and 3 + 2 + 4 = 9 high, with the picture
    // starting at (1, 3).
    AddCanvas(bitmap, 1.0, 2, 1, 3, 4, clRed);
    ASSERT_EQ(bitmap.Width(), 5);
    ASSERT_EQ(bitmap.Height(), 9);
    for (int y = 0; y < 9; ++y)
        for (int x = 0; x < 5; ++x) {
            const bool inside = x >= 1 && x <= 2 && y >= 3 && y <= 4;
            if (!inside) {
                EXPECT_EQ(bitmap.PixelColor(x, y), clRed) << x << ", " << y;
            }
        }
    EXPECT_EQ(bitmap.PixelColor(1, 3), Letter('P'));
    EXPECT_EQ(bitmap.PixelColor(2, 3), Letter('Q'));
    EXPECT_EQ(bitmap.PixelColor(1, 4), Letter('R'));
    EXPECT_EQ(bitmap.PixelColor(2, 4), Letter('S'));
}

TEST(PixelsTest, AddCanvasScalesTheWidthsWithHalvesToEven)
{
    struct Case {
        long double scale;
        int width;  // every side
        int expectedSide;
    };
    // 100 / (4000 / 228) = 5.7 -> 6; 5 / 2 = 2.5 -> 2; 7 / 2 = 3.5 -> 4; 0 stays 0.
    for (const Case& test : std::vector<Case>{{4000.0L / 228, 100, 6}, {2, 5, 2}, {2, 7, 4}, {1, 0, 0}}) {
        TBitmap bitmap = Letters({"A"});
        AddCanvas(bitmap, test.scale, test.width, test.width, test.width, test.width, clBlue);
        // The source is a single pixel, so each side adds its width twice: a side of 6 gives 13 by
        // 13, with the letter in the middle at (6, 6).
        EXPECT_EQ(bitmap.Width(), 1 + 2 * test.expectedSide) << double(test.scale);
        EXPECT_EQ(bitmap.Height(), 1 + 2 * test.expectedSide) << double(test.scale);
        EXPECT_EQ(bitmap.PixelColor(test.expectedSide, test.expectedSide), Letter('A'));
    }
}

TEST(PixelsTest, AddCanvasPastThePixelCapRaisesAndKeepsThePicture)
{
    TBitmap bitmap = Letters({"AB"});
    // The cap is passed in two ways: by one huge side, and by a tiny scale that turns widths of 1
    // into 1 / 1e-9 = 1000000000 pixels each.
    EXPECT_THROW(AddCanvas(bitmap, 1.0, 0, 0, 0, 2000000000, clRed), EOutOfResources);
    EXPECT_THROW(AddCanvas(bitmap, 1e-9L, 1, 1, 1, 1, clRed), EOutOfResources);
    // Both calls must fail before they touch the bitmap, since the caller goes on with the same
    // picture.
    EXPECT_EQ(Read(bitmap), (std::vector<std::string>{"AB"}));
}

namespace {

// Records the gauge and counts the pumps; each row may take a while.
class Recorder : public PixelProgress {
public:
    void SetMaximum(int maximum) override { maxima.push_back(maximum); }
    // The delay sits here because the routines report each row through this call, so sleeping
    // makes every row look slow to them.
    void SetPosition(int position) override
    {
        positions.push_back(position);
        if (rowDelay.count() > 0)
            std::this_thread::sleep_for(rowDelay);
    }
    void Pump() override { ++pumps; }
    std::vector<int> maxima;
    std::vector<int> positions;
    int pumps = 0;
    std::chrono::milliseconds rowDelay{0};
};

}  // namespace

TEST(PixelsTest, RoutinesMoveTheGaugePerRowAndPumpAtMostOncePerRow)
{
    TBitmap bitmap(40, 10);
    Recorder flip;
    FlipBitmap(bitmap, true, flip);
    // The left-right flip counts single rows: 10 rows give a maximum of 9 and the positions 0 to
    // 9. The last 0 sets the gauge back.
    EXPECT_EQ(flip.maxima, std::vector<int>{9});
    EXPECT_EQ(flip.positions, (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 0}));
    EXPECT_EQ(flip.pumps, 1);  // quick rows: only the pump at the end

    Recorder slow;
    // A sleep lasts at least as long as asked, so a delay of exactly one interval makes a pump due
    // at every row.
    slow.rowDelay = RowPacer::PumpInterval;
    FlipBitmap(bitmap, false, slow);
    // The top-bottom flip swaps rows in pairs, so 10 rows take 5 steps. Its maximum is that count,
    // although the last position before the reset is 4.
    EXPECT_EQ(slow.maxima, std::vector<int>{5});
    EXPECT_EQ(slow.positions, (std::vector<int>{0, 1, 2, 3, 4, 0}));
    EXPECT_EQ(slow.pumps, 6);  // one per slow row, one at the end

    Recorder turn;
    RotateBitmap(bitmap, 90, turn);
    // The flips kept the bitmap at 40 x 10, so the turned picture has 40 rows and the gauge ends
    // at 39.
    EXPECT_EQ(turn.maxima, std::vector<int>{39});
    EXPECT_EQ(turn.positions.back(), 0);
    EXPECT_EQ(turn.positions[turn.positions.size() - 2], 39);
    // How many pumps fall between the rows depends on the machine's speed, so only the least
    // number is checked.
    EXPECT_GE(turn.pumps, 1);
}
