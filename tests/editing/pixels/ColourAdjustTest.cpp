// The colour adjustments and the histogram counts on uniform and one-pixel
// pictures, the values chosen where a wrong rule (floor for trunc, halves
// away from zero, a double product, swapped channels) shows.
#include "editing/pixels/ColourAdjust.h"
#include "editing/pixels/Histogram.h"

#include "platform/graphics/Bitmap.h"

#include <gtest/gtest.h>
#include <functional>
#include <vector>

namespace {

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

Routine Bright(double a) { return [a](TBitmap& b, PixelProgress& p) { PrepareBitmapBright(b, a, p); }; }
Routine Contrast(int a) { return [a](TBitmap& b, PixelProgress& p) { PreparationContrastImage(b, a, true, p); }; }
Routine Saturation(int s) { return [s](TBitmap& b, PixelProgress& p) { PrepareBitmapBWPersent(b, s, p); }; }
Routine Gamma(double g) { return [g](TBitmap& b, PixelProgress& p) { PreparationGammaImage(b, g, p); }; }
Routine Balance(int r, int g, int b)
{
    return [=](TBitmap& bitmap, PixelProgress& p) { PrepareBitmapChanal(bitmap, r, g, b, p); };
}

TEST(ColourAdjust, EachRoutineGivesTheFormulasBytes)
{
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
        EXPECT_EQ(At(bitmap, 0, 0), test.after) << test.name;
        EXPECT_EQ(At(bitmap, 2, 1), test.after) << test.name;
    }
}

TEST(ColourAdjust, ContrastFactorsOfTheLevels)
{
    const struct {
        int amount;
        double factor;
    } cases[] = {{-12, 0.6535898384862245}, {-8, 0.717157287525381}, {-4, 0.8}, {4, 1.4}, {8, 1.8}, {12, 2.2}, {16, 2.6}, {20, 3.0}};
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
        EXPECT_EQ(gauge.calls, std::vector<std::string>({"max 4"}));
        EXPECT_EQ(gauge.last, 0);           // reset at the end
        EXPECT_EQ(gauge.positions, 5 + 1);  // every row, then 0
        EXPECT_GE(gauge.pumps, 1);
    }
    TBitmap bitmap = Uniform({10, 20, 30}, 2, 5, pf8bit);
    Recorder gauge;
    PreparationContrastImage(bitmap, 0, true, gauge);
    EXPECT_TRUE(gauge.calls.empty());
    EXPECT_EQ(gauge.positions + gauge.pumps, 0);
    EXPECT_EQ(bitmap.PixelFormat(), pf8bit);
}

TEST(ColourAdjust, PalettedPicturesComeOut24Bit)
{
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
    const TBitmap bitmap = Uniform({10, 0, 20}, 10, 10);
    Histograms counted;
    CountHistograms(bitmap, 0, 0, counted);
    EXPECT_EQ(counted.Grey[10], 100);
    EXPECT_EQ(counted.Red[10], 100);
    EXPECT_EQ(counted.Blue[20], 100);
    for (int i = 0; i < 256; ++i)
        EXPECT_EQ(counted.Green[size_t(i)], 0) << i;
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
    HistogramBins empty{};
    ScaleHistogram(empty);
    EXPECT_EQ(empty, HistogramBins{});
}

}  // namespace
