// The colour adjustments and the histogram counts on uniform and one-pixel
// pictures, the values chosen where a wrong rule (floor for trunc, halves
// away from zero, a double product, swapped channels) shows.
#include "editing/pixels/ColourAdjust.h"
#include "editing/pixels/Histogram.h"

#include "platform/graphics/Bitmap.h"

#include <functional>
#include <gtest/gtest.h>
#include <vector>

namespace {

// Runs five colour adjustments and the histogram routines on small painted pictures and compares
// the results with levels worked out beforehand. Bright, Contrast, Saturation, Gamma and Balance
// each bind an amount to a routine, so that one loop can run them all through the common Routine
// signature. Uniform paints the input and At reads a pixel back as an Rgb. Where the gauge does
// not matter the shared quiet is passed, otherwise a Recorder. The histogram tests cover counting,
// scaling and drawing, each with bins of its own.
NoProgress quiet;

struct Rgb {
    int r, g, b;
    bool operator==(const Rgb&) const = default;
};

void PrintTo(const Rgb& c, std::ostream* os) { *os << "(" << c.r << ", " << c.g << ", " << c.b << ")"; }

TBitmap Uniform(Rgb c, int width = 3, int height = 2, TPixelFormat format = pf24bit)
{
    TBitmap bitmap(width, height, pf24bit);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            bitmap.SetPixelColor(x, y, RGB(uint8_t(c.r), uint8_t(c.g), uint8_t(c.b)));
    bitmap.SetPixelFormat(format);
    return bitmap;
}

Rgb At(const TBitmap& bitmap, int x, int y)
{
    const TColor c = bitmap.PixelColor(x, y);
    return {GetRValue(c), GetGValue(c), GetBValue(c)};
}

using Routine = std::function<void(TBitmap&, PixelProgress&)>;

struct AdjustCase {
    const char* name;
    Routine routine;
    Rgb before;
    Rgb after;
};

Routine Bright(double a)
{
    return [a](TBitmap& b, PixelProgress& p) { PrepareBitmapBright(b, a, p); };
}
Routine Contrast(int a)
{
    return [a](TBitmap& b, PixelProgress& p) { PreparationContrastImage(b, a, true, p); };
}
Routine Saturation(int s)
{
    return [s](TBitmap& b, PixelProgress& p) { PrepareBitmapBWPersent(b, s, p); };
}
Routine Gamma(double g)
{
    return [g](TBitmap& b, PixelProgress& p) { PreparationGammaImage(b, g, p); };
}
// Positive amounts lower a channel: an amount v leaves 1 - v / 100 of it, so -20 turns 101 into
// 121.2, kept as 121, and 25 turns it into 75.75, kept as 75.
Routine Balance(int r, int g, int b)
{
    return [=](TBitmap& bitmap, PixelProgress& p) { PrepareBitmapChanal(bitmap, r, g, b, p); };
}

TEST(ColourAdjust, EachRoutineGivesTheFormulasBytes)
{
    // Brightness multiplies by 1 + a / 100 and truncates. Contrast scales the distance from 128
    // and truncates it toward zero: for -12, -28 x 0.6536 = -18.3 gives 110, where rounding down
    // would give 109. Saturation takes away a share of the distance from the truncated mean,
    // rounding halves to even: for 55, 30 x 0.55 = 16.5 becomes 16, and 130 ends at 114. Gamma
    // rounds to nearest: 255 x (1 / 255) ^ (1 / 1.2) is 2.52 and gives 3. Results outside 0..255
    // are limited.
    const AdjustCase cases[] = {
        {"brightness -60 truncates 39.6", Bright(-60), {99, 99, 99}, {39, 39, 39}},
        {"brightness +40 truncates 138.6", Bright(40), {99, 99, 99}, {138, 138, 138}},
        {"brightness +100 doubles and limits", Bright(100), {200, 100, 0}, {255, 200, 0}},
        {"brightness -60 keeps 40 %", Bright(-60), {100, 250, 1}, {40, 100, 0}},
        {"contrast -12 truncates -18.3 toward zero", Contrast(-12), {100, 150, 128}, {110, 142, 128}},
        {"contrast 20 triples round 128", Contrast(20), {150, 100, 0}, {194, 44, 0}},
        {"contrast 4 on 133: 5 x 1.4 in extended precision is below 7", Contrast(4), {133, 133, 133}, {134, 134, 134}},
        {"contrast 0 leaves the bytes", Contrast(0), {17, 200, 255}, {17, 200, 255}},
        {"saturation 55 rounds 16.5 to 16", Saturation(55), {130, 100, 70}, {114, 100, 86}},
        {"saturation -120 limits", Saturation(-120), {200, 100, 0}, {255, 100, 0}},
        {"saturation -20", Saturation(-20), {200, 100, 0}, {220, 100, 0}},
        {"saturation 100 gives grey of the truncated mean", Saturation(100), {200, 101, 0}, {100, 100, 100}},
        {"saturation 30 rounds 4.5 and -4.5 to even", Saturation(30), {115, 85, 100}, {111, 89, 100}},
        {"gamma 0.4 maps 64 to 8", Gamma(0.4), {64, 0, 255}, {8, 0, 255}},
        {"gamma 1.2 maps 1 to 3", Gamma(1.2), {1, 1, 1}, {3, 3, 3}},
        {"gamma 1.0 keeps the bytes", Gamma(1.0), {1, 127, 254}, {1, 127, 254}},
        {"gamma 0 counts as 0.01", Gamma(0), {254, 0, 255}, {172, 0, 255}},
        {"balance +20, 0, -25 truncates", Balance(-20, 0, 25), {101, 101, 101}, {121, 101, 75}},
        {"balance channels stay apart", Balance(-20, 10, 0), {200, 100, 50}, {240, 90, 50}},
        {"balance limits", Balance(-25, 0, 0), {250, 0, 0}, {255, 0, 0}},
    };
    for (const AdjustCase& test : cases) {
        TBitmap bitmap = Uniform(test.before);
        test.routine(bitmap, quiet);
        // The first and last pixels of the 3 x 2 picture are read, so a loop that stops short or
        // misses the second row shows.
        EXPECT_EQ(At(bitmap, 0, 0), test.after) << test.name;
        EXPECT_EQ(At(bitmap, 2, 1), test.after) << test.name;
    }
}

// Large pictures go through their bytes several at a time; every pixel must
// come out as it would alone. The picture (over a megabyte) has an odd width
// and bytes that run through every value in every channel with unlike
// neighbours; its first, middle and last rows are compared.
TEST(ColourAdjust, EveryPixelOfALargePictureComesOutAsItWouldAlone)
{
    const int width = 601, height = 600;
    TBitmap picture(width, height, pf24bit);
    for (int y = 0; y < height; ++y) {
        uint8_t* row = picture.ScanLine(y);
        for (int x = 0; x < width; ++x) {
            // The steps 7, 13 and 29 are odd, so 256 neighbouring pixels of a row take 256
            // different values in each channel.
            row[3 * x] = uint8_t(x * 7 + y * 37);
            row[3 * x + 1] = uint8_t(x * 13 + y * 101 + 50);
            row[3 * x + 2] = uint8_t(x * 29 + y * 3 + 200);
        }
    }
    const struct {
        const char* name;
        Routine routine;
    } cases[] = {
        {"brightness", Bright(-35)}, {"contrast", Contrast(-8)},       {"saturation", Saturation(-55)},
        {"gamma", Gamma(1.6)},       {"balance", Balance(-15, 20, 7)},
    };
    for (const auto& test : cases) {
        TBitmap whole = picture;
        test.routine(whole, quiet);
        int wrong = 0;
        for (const int y : {0, height / 2, height - 1})
            for (int x = 0; x < width; ++x) {
                TBitmap alone(1, 1, pf24bit);
                alone.SetPixelColor(0, 0, picture.PixelColor(x, y));
                test.routine(alone, quiet);
                // Each mismatch is counted, but just the first three are reported, which keeps a
                // broken routine from printing up to 1803 failures; the count itself is checked
                // after the loop.
                if (At(whole, x, y) != At(alone, 0, 0) && ++wrong <= 3)
                    ADD_FAILURE() << test.name << " at " << x << ", " << y;
            }
        EXPECT_EQ(wrong, 0) << test.name;
    }
}

TEST(ColourAdjust, ContrastFactorsOfTheLevels)
{
    // Above zero the factor is 1 + amount / 10, so 20 gives 3. Below zero it is 1 - sqrt(-amount)
    // / 10: -4 gives 0.8 and -12 gives 1 - 0.34641 = 0.65359.
    const struct {
        int amount;
        double factor;
    } cases[] = {{-12, 0.6535898384862245},
                 {-8, 0.717157287525381},
                 {-4, 0.8},
                 {4, 1.4},
                 {8, 1.8},
                 {12, 2.2},
                 {16, 2.6},
                 {20, 3.0}};
    for (const auto& test : cases)
        EXPECT_DOUBLE_EQ(ContrastFactor(test.amount), test.factor) << test.amount;
}

// Records what a routine tells the gauge.
class Recorder : public PixelProgress {
public:
    void SetMaximum(int maximum) override { calls.push_back("max " + std::to_string(maximum)); }
    void SetPosition(int position) override { last = position, ++positions; }
    void Pump() override { ++pumps; }
    std::vector<std::string> calls;
    int last = -1;
    int positions = 0;
    int pumps = 0;
};

TEST(ColourAdjust, RoutinesMoveTheGaugePerRowAndContrastZeroTouchesNothing)
{
    for (const Routine& routine : {Bright(20), Contrast(4), Saturation(30), Gamma(0.8), Balance(5, 0, 0)}) {
        TBitmap bitmap = Uniform({10, 20, 30}, 2, 5);
        Recorder gauge;
        routine(bitmap, gauge);
        // The maximum is the index of the last row, 4 for 5 rows.
        EXPECT_EQ(gauge.calls, std::vector<std::string>({"max 4"}));
        EXPECT_EQ(gauge.last, 0);           // reset at the end
        EXPECT_EQ(gauge.positions, 5 + 1);  // every row, then 0
        EXPECT_GE(gauge.pumps, 1);
    }
    // Contrast 0 must return before it touches gauge or format: the picture stays 8-bit, although
    // contrast -4 in the next test turns a paletted picture into 24 bits.
    TBitmap bitmap = Uniform({10, 20, 30}, 2, 5, pf8bit);
    Recorder gauge;
    PreparationContrastImage(bitmap, 0, true, gauge);
    EXPECT_TRUE(gauge.calls.empty());
    EXPECT_EQ(gauge.positions + gauge.pumps, 0);
    EXPECT_EQ(bitmap.PixelFormat(), pf8bit);
}

TEST(ColourAdjust, PalettedPicturesComeOut24Bit)
{
    // Saturation 0 changes no level yet still converts the format, unlike contrast 0. Contrast -4
    // gives 128 + trunc(127 x 0.8) = 229, and balance 50 halves red to 127.5, kept as 127.
    const AdjustCase cases[] = {
        {"brightness", Bright(-60), {255, 255, 255}, {102, 102, 102}},
        {"contrast", Contrast(-4), {255, 255, 255}, {229, 229, 229}},
        {"saturation", Saturation(0), {255, 255, 255}, {255, 255, 255}},
        {"gamma", Gamma(0.5), {255, 255, 255}, {255, 255, 255}},
        {"balance", Balance(50, 0, 0), {255, 255, 255}, {127, 255, 255}},
    };
    for (const AdjustCase& test : cases) {
        TBitmap bitmap = Uniform(test.before, 4, 4, pf1bit);
        test.routine(bitmap, quiet);
        EXPECT_EQ(bitmap.PixelFormat(), pf24bit) << test.name;
        EXPECT_EQ(At(bitmap, 3, 3), test.after) << test.name;
    }
}

// --- Histograms ---------------------------------------------------------------------

TEST(Histogram, CountsGreyEveryPixelAndChannelsOnlyAboveZero)
{
    // Grey is counted at the mean of the channels, (10 + 0 + 20) / 3 = 10. Green is 0 in each
    // pixel, and a channel's level 0 is left out of its bins, so even bin 0 of green stays empty.
    const TBitmap bitmap = Uniform({10, 0, 20}, 10, 10);
    Histograms counted;
    CountHistograms(bitmap, 0, 0, counted);
    EXPECT_EQ(counted.Grey[10], 100);
    EXPECT_EQ(counted.Red[10], 100);
    EXPECT_EQ(counted.Blue[20], 100);
    for (int i = 0; i < 256; ++i)
        EXPECT_EQ(counted.Green[size_t(i)], 0) << i;
    // The far margin is inclusive, which for margin 0 would mean row and column 10, one past this
    // 10 x 10 picture; the total of 100 shows that the count stops at the edge.
    int total = 0;
    for (int n : counted.Grey)
        total += n;
    EXPECT_EQ(total, 100);
}

TEST(Histogram, MarginsBoundTheCountInclusively)
{
    // A 12 x 12 picture: the pixels inside rows and columns 2..10 are grey 90,
    // the rest 30; margins 2 count rows and columns 2..10, 81 pixels.
    TBitmap bitmap = Uniform({30, 30, 30}, 12, 12);
    for (int y = 2; y <= 10; ++y)
        for (int x = 2; x <= 10; ++x)
            bitmap.SetPixelColor(x, y, RGB(90, 90, 90));
    // A margin m counts rows or columns m to 12 - m. Top 1 and left 2 give rows 1..11 and columns
    // 2..10, 99 pixels, 18 of them outside the square of 90s; margins 6 leave the single pixel (6,
    // 6).
    const struct {
        int top, left, grey90, grey30;
    } cases[] = {{2, 2, 81, 0}, {1, 2, 81, 9 * 2}, {2, 1, 81, 9 * 2}, {1, 1, 81, 11 * 11 - 81}, {6, 6, 1, 0}};
    for (const auto& test : cases) {
        Histograms counted;
        CountHistograms(bitmap, test.top, test.left, counted);
        EXPECT_EQ(counted.Grey[90], test.grey90) << test.top << ", " << test.left;
        EXPECT_EQ(counted.Grey[30], test.grey30) << test.top << ", " << test.left;
    }
}

TEST(Histogram, ScalingRoundsHalvesToEven)
{
    // The largest bin, 200, becomes 100 and the others keep their proportion: 1, 3 and 5 become
    // 0.5, 1.5 and 2.5, which go to the even 0, 2 and 2.
    HistogramBins bins{};
    bins[0] = 1;
    bins[1] = 3;
    bins[2] = 5;
    bins[3] = 200;
    bins[4] = 199;
    ScaleHistogram(bins);
    EXPECT_EQ(bins[0], 0);
    EXPECT_EQ(bins[1], 2);
    EXPECT_EQ(bins[2], 2);
    EXPECT_EQ(bins[3], 100);
    EXPECT_EQ(bins[4], 100);  // 99.5
    // With nothing counted the largest bin is 0, and scaling by it would divide by zero; the bins
    // must come back unchanged.
    HistogramBins empty{};
    ScaleHistogram(empty);
    EXPECT_EQ(empty, HistogramBins{});
}

// The chart: a column shows the curve drawn last as far as its longest line
// reaches, the curves drawn before it above that; bins 3, 4 and 5 share
// column 4 and bin 10 has column 7. The baseline of a 134-pixel chart is
// row 124 and a full line reaches row 1; half a line, 62 pixels, row 63.
TEST(Histogram, ChartColumnsShowTheLastCurveDrawnOnTop)
{
    const Rgb frame{0, 0, 0}, white{255, 255, 255}, grey{128, 128, 128}, red{255, 0, 0}, green{0, 128, 0},
        blue{0, 0, 255};
    // The bins are filled on the 0..100 scale that ScaleHistogram gives: 100 is a line of 124
    // pixels, 50 one of 62.
    Histograms bins;
    bins.Grey[10] = 100;
    bins.Red[10] = 50;
    bins.Red[3] = 20;
    bins.Red[5] = 100;
    bins.Grey[4] = 50;
    bins.Green[20] = 1;  // a line of trunc(1.24) = 1 pixel
    bins.Blue[21] = 100;
    bins.Blue[22] = 0;
    // With red in front at column 7, its 50 covers rows 124 to 63, and the grey line of 100 shows
    // from row 62 up. Bins 20 and 21 share column 12, so green's single pixel at row 124 has blue
    // right above it. Bin 22 is 0 and leaves column 13 white. Row 130 lies below the baseline,
    // where green in front gives a dark green of 13 at column 8.
    const struct {
        HistogramColour foreground;
        int x, y;
        Rgb colour;
    } cases[] = {
        {HistogramColour::Red, 7, 124, red},      {HistogramColour::Red, 7, 63, red},
        {HistogramColour::Red, 7, 62, grey},      {HistogramColour::Red, 7, 1, grey},
        {HistogramColour::Grey, 7, 124, grey},    {HistogramColour::Grey, 7, 100, grey},
        {HistogramColour::Red, 4, 1, red},        {HistogramColour::Red, 4, 124, red},
        {HistogramColour::Grey, 4, 63, grey},     {HistogramColour::Grey, 4, 62, red},
        {HistogramColour::Grey, 4, 1, red},       {HistogramColour::Grey, 7, 0, frame},
        {HistogramColour::Green, 12, 124, green}, {HistogramColour::Green, 12, 123, blue},
        {HistogramColour::Blue, 12, 124, blue},   {HistogramColour::Blue, 13, 124, white},
        {HistogramColour::Blue, 1, 60, frame},    {HistogramColour::Blue, 132, 60, frame},
        {HistogramColour::Blue, 131, 60, white},  {HistogramColour::Green, 8, 130, {0, 13, 0}},
    };
    for (const auto& test : cases) {
        TBitmap chart(134, 134, pf24bit);
        DrawHistogramFrame(chart, test.foreground);
        DrawHistogramCurves(chart, bins, test.foreground);
        EXPECT_EQ(At(chart, test.x, test.y), test.colour) << int(test.foreground) << " at " << test.x << ", " << test.y;
    }
}

}  // namespace
