#pragma once
// The histograms of a thumbnail's picture area and their chart: red, green,
// blue and grey counts, scaled to 0..100, drawn as vertical lines over a
// colour ramp on a 134 x 134 cell.

#include <array>

class TBitmap;

using HistogramBins = std::array<int, 256>;

struct Histograms {
    HistogramBins Red{};
    HistogramBins Green{};
    HistogramBins Blue{};
    HistogramBins Grey{};
};

// The foreground of the chart: its ramp and the curve drawn last.
enum class HistogramColour { Grey, Red, Green, Blue };

// Counts the pixels (x, y) of a bitmap (any format) with top <= y <= height -
// top and left <= x <= width - left: every pixel in Grey[(R + G + B) div 3],
// a channel only where it is above 0.
void CountHistograms(const TBitmap& source, int top, int left, Histograms& histograms);

// Scales the bins by their largest count M (when above 0): e -> round(e * 100 / M), halves to even.
void ScaleHistogram(HistogramBins& bins);

// The chart of scaled histograms on a 24-bit bitmap, in two steps (a frame
// drawn once serves every chart of its size). The frame: a black outline on
// white from (1, 0) to (132, 125) and the foreground's ramp on rows 128..131.
// The curves over it: for each bin i a line at x = round(i / 2) + 2 rising
// from row height - 10 by trunc((height - 10) * bin / 100) pixels, the curves
// in the foreground's order (it is drawn last).
void DrawHistogramFrame(TBitmap& chart, HistogramColour foreground);
void DrawHistogramCurves(TBitmap& chart, const Histograms& histograms, HistogramColour foreground);
