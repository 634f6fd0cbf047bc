#include "editing/pixels/Histogram.h"

#include "platform/classes/Texts.h"
#include "platform/graphics/Bitmap.h"
#include "platform/graphics/Canvas.h"

#include <algorithm>

namespace {

struct Rgb {
    uint8_t r, g, b;
};

// Paints rows top..bottom (inclusive, clipped to the bitmap) of column x.
void VerticalLine(TBitmap& chart, int x, int top, int bottom, Rgb colour)
{
    if (x < 0 || x >= chart.Width())
        return;
    top = std::max(top, 0);
    bottom = std::min(bottom, chart.Height() - 1);
    for (int y = top; y <= bottom; ++y) {
        uint8_t* p = chart.ScanLine(y) + 3 * x;
        p[0] = colour.b;
        p[1] = colour.g;
        p[2] = colour.r;
    }
}

int Column(int bin) { return int(Round(bin / 2.0L)) + 2; }

Rgb RampColour(HistogramColour foreground, int i)
{
    const auto v = uint8_t(i);
    switch (foreground) {
    case HistogramColour::Red:
        return {v, 0, 0};
    case HistogramColour::Green:
        return {0, v, 0};
    case HistogramColour::Blue:
        return {0, 0, v};
    case HistogramColour::Grey:
        break;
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
    const int largest = *std::max_element(bins.begin(), bins.end());
    if (largest <= 0)
        return;
    for (int& e : bins)
        e = int(Round((long double)(int64_t(e) * 100) / largest));
}

void DrawHistogramChart(TBitmap& chart, const Histograms& histograms, HistogramColour foreground)
{
    chart.SetPixelFormat(pf24bit);
    TCanvas& canvas = chart.Canvas();
    canvas.Pen.Color = clBlack;
    canvas.Pen.Style = psSolid;
    canvas.Brush.Color = clWhite;
    canvas.Brush.Style = bsSolid;
    canvas.Rectangle(1, 0, 133, 126);

    for (int i = 0; i < 256; ++i)
        VerticalLine(chart, Column(i), 128, 131, RampColour(foreground, i));

    const int baseline = chart.Height() - 10;
    const auto curve = [&](const HistogramBins& bins, Rgb colour) {
        for (int i = 0; i < 256; ++i) {
            const auto length = int(Trunc((long double)baseline * bins[size_t(i)] / 100));
            if (length > 0)
                VerticalLine(chart, Column(i), baseline - length + 1, baseline, colour);
        }
    };
    const auto red = [&] { curve(histograms.Red, {255, 0, 0}); };
    const auto green = [&] { curve(histograms.Green, {0, 128, 0}); };
    const auto blue = [&] { curve(histograms.Blue, {0, 0, 255}); };
    const auto grey = [&] { curve(histograms.Grey, {128, 128, 128}); };
    switch (foreground) {
    case HistogramColour::Grey:
        blue(), green(), red(), grey();
        break;
    case HistogramColour::Red:
        grey(), blue(), green(), red();
        break;
    case HistogramColour::Green:
        red(), grey(), blue(), green();
        break;
    case HistogramColour::Blue:
        green(), red(), grey(), blue();
        break;
    }
}
