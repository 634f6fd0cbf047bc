#include "editing/pixels/Histogram.h"

#include "platform/graphics/Bitmap.h"
#include "platform/graphics/Canvas.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <vector>

namespace {

struct Rgb {
    uint8_t r, g, b;
};

void PutPixel(uint8_t* row, int x, Rgb colour)
{
    uint8_t* p = row + 3 * x;
    p[0] = colour.b;
    p[1] = colour.g;
    p[2] = colour.r;
}

// The chart column of bin i: round(i / 2) + 2, halves to even.
constexpr int Column(int bin)
{
    const int half = bin / 2;
    return (bin % 2 == 0 || half % 2 == 0 ? half : half + 1) + 2;
}

// The chart's last column (of bin 255).
constexpr int LastColumn = Column(255);

Rgb RampColour(HistogramColour foreground, int i)
{
    const auto v = uint8_t(i);
    switch (foreground) {
    case HistogramColour::Red: return {v, 0, 0};
    case HistogramColour::Green: return {0, v, 0};
    case HistogramColour::Blue: return {0, 0, v};
    case HistogramColour::Grey: break;
    }
    return {v, v, v};
}

}  // namespace

void CountHistograms(const TBitmap& source, int top, int left, Histograms& histograms)
{
    histograms = Histograms();
    const int width = source.Width();
    const int height = source.Height();
    const int y0 = std::max(top, 0);
    const int y1 = std::min(height - top, height - 1);
    const int x0 = std::max(left, 0);
    const int x1 = std::min(width - left, width - 1);
    const bool rows24 = source.PixelFormat() == pf24bit;
    for (int y = y0; y <= y1; ++y) {
        const uint8_t* row = rows24 ? source.ScanLine(y) : nullptr;
        for (int x = x0; x <= x1; ++x) {
            int r, g, b;
            if (row) {
                b = row[3 * x];
                g = row[3 * x + 1];
                r = row[3 * x + 2];
            } else {
                const TColor colour = source.PixelColor(x, y);
                r = GetRValue(colour);
                g = GetGValue(colour);
                b = GetBValue(colour);
            }
            ++histograms.Grey[size_t((r + g + b) / 3)];
            if (r > 0)
                ++histograms.Red[size_t(r)];
            if (g > 0)
                ++histograms.Green[size_t(g)];
            if (b > 0)
                ++histograms.Blue[size_t(b)];
        }
    }
}

void ScaleHistogram(HistogramBins& bins)
{
    const int64_t largest = *std::max_element(bins.begin(), bins.end());
    if (largest <= 0)
        return;
    // round(e * 100 / largest) in whole numbers, halves to even: a quotient
    // through the reciprocal, set right by its remainder, then rounded by the
    // remainder. The rounding is the same on either side of 0.
    const double reciprocal = 1.0 / double(largest);
    for (int& e : bins) {
        const int64_t scaled = std::abs(int64_t(e) * 100);
        auto quotient = int64_t(double(scaled) * reciprocal);
        int64_t rest = scaled - quotient * largest;
        if (rest < 0)
            --quotient, rest += largest;
        else if (rest >= largest)
            ++quotient, rest -= largest;
        if (2 * rest > largest || (2 * rest == largest && quotient % 2 != 0))
            ++quotient;
        e = int(e < 0 ? -quotient : quotient);
    }
}

void DrawHistogramFrame(TBitmap& chart, HistogramColour foreground)
{
    chart.SetPixelFormat(pf24bit);
    TCanvas& canvas = chart.Canvas();
    canvas.Pen.Color = clBlack;
    canvas.Pen.Style = psSolid;
    canvas.Brush.Color = clWhite;
    canvas.Brush.Style = bsSolid;
    canvas.Rectangle(1, 0, 133, 126);
    for (int y = 128; y <= std::min(131, chart.Height() - 1); ++y) {
        uint8_t* row = chart.ScanLine(y);
        for (int i = 0; i < 256; ++i)
            if (Column(i) < chart.Width())
                PutPixel(row, Column(i), RampColour(foreground, i));
    }
}

void DrawHistogramCurves(TBitmap& chart, const Histograms& histograms, HistogramColour foreground)
{
    chart.SetPixelFormat(pf24bit);
    const int baseline = chart.Height() - 10;
    if (baseline < 0)
        return;
    // The curves in drawing order, the foreground last.
    struct Curve {
        const HistogramBins* bins;
        Rgb colour;
    };
    const Curve red{&histograms.Red, {255, 0, 0}};
    const Curve green{&histograms.Green, {0, 128, 0}};
    const Curve blue{&histograms.Blue, {0, 0, 255}};
    const Curve grey{&histograms.Grey, {128, 128, 128}};
    std::array<Curve, 4> order;
    switch (foreground) {
    case HistogramColour::Grey: order = {blue, green, red, grey}; break;
    case HistogramColour::Red: order = {grey, blue, green, red}; break;
    case HistogramColour::Green: order = {red, grey, blue, green}; break;
    case HistogramColour::Blue: order = {green, red, grey, blue}; break;
    }
    // Each bin is a line rising from the baseline by trunc(baseline * bin /
    // 100) pixels; the lines of one column all end on the baseline, so a
    // column shows, from the baseline up, the last curve drawn there as far
    // as its longest line reaches, then the one drawn before it above that,
    // and so on. Each pixel is written once.
    std::array<std::array<int, LastColumn + 1>, 4> reach{};
    for (size_t c = 0; c < order.size(); ++c)
        for (int i = 0; i < 256; ++i) {
            int& longest = reach[c][size_t(Column(i))];
            const int64_t length = int64_t(baseline) * (*order[c].bins)[size_t(i)] / 100;
            longest = int(std::clamp<int64_t>(length, longest, baseline + 1));
        }
    std::vector<uint8_t*> rows(size_t(baseline) + 1);
    for (int y = 0; y <= std::min(baseline, chart.Height() - 1); ++y)
        rows[size_t(y)] = chart.ScanLine(y);
    const int columns = std::min(LastColumn + 1, chart.Width());
    for (int x = 0; x < columns; ++x) {
        int drawn = 0;
        for (size_t c = order.size(); c-- > 0;) {
            const int length = reach[c][size_t(x)];
            for (; drawn < length; ++drawn)
                PutPixel(rows[size_t(baseline - drawn)], x, order[c].colour);
        }
    }
}
