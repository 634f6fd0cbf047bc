// The little painter on large pictures, each beside a measure in the same run:
// the brush on a uniform 24-megapixel picture against PlainCopy of its bytes;
// a rubber-band step (a figure removed and drawn again inverted) on 24 and on
// 1 megapixel, which should cost about the same; and 21 strokes with their
// history on a 9999 x 9999 canvas, whose peak memory (peak_MB) compares with
// the canvas itself (canvas_MB).
#include "editing/pixels/PaintTools.h"
#include "editing/pixels/TiledHistory.h"

#include "platform/graphics/Bitmap.h"

#include <benchmark/benchmark.h>
#include <cstring>
#include <sys/resource.h>
#include <vector>

namespace {

TBitmap Uniform(int width, int height, TPixelFormat format)
{
    TBitmap bitmap(width, height, format);
    return bitmap;
}

void PlainCopy(benchmark::State& state)
{
    const TBitmap source = Uniform(6000, 4000, TPixelFormat(state.range(0)));
    const size_t rowBytes = size_t(source.BytesPerRow());
    std::vector<uint8_t> target(rowBytes * size_t(source.Height()));
    for (auto _ : state) {
        for (int y = 0; y < source.Height(); ++y)
            std::memcpy(target.data() + rowBytes * size_t(y), source.ScanLine(y), rowBytes);
        benchmark::DoNotOptimize(target.data());
    }
}

void BrushOnUniform(benchmark::State& state)
{
    TBitmap picture = Uniform(6000, 4000, TPixelFormat(state.range(0)));
    bool red = false;
    for (auto _ : state) {
        red = !red;
        FillConnectedArea(picture, 3000, 2000, red ? clRed : clBlue);
        benchmark::DoNotOptimize(picture.ScanLine(0));
    }
}

void RubberBandStep(benchmark::State& state)
{
    const int side = int(state.range(0));
    TBitmap picture = Uniform(side == 1000 ? 1000 : 6000, side == 1000 ? 1000 : 4000, pf32bit);
    TCanvas& canvas = picture.Canvas();
    canvas.Pen.Color = clRed;
    canvas.Pen.Width = 1;
    canvas.Brush.Style = bsClear;
    int end = 300;
    DrawPaintTool(canvas, ptRect, TPoint{100, 100}, TPoint{end, end}, pmNotXor, 1, clRed, clWhite);
    for (auto _ : state) {
        DrawPaintTool(canvas, ptRect, TPoint{100, 100}, TPoint{end, end}, pmNotXor, 1, clRed, clWhite);
        end = end == 300 ? 301 : 300;
        DrawPaintTool(canvas, ptRect, TPoint{100, 100}, TPoint{end, end}, pmNotXor, 1, clRed, clWhite);
        benchmark::DoNotOptimize(picture.ScanLine(100));
    }
}

long PeakMegabytes()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss / 1024;
}

void HistoryOfStrokes(benchmark::State& state)
{
    for (auto _ : state) {
        TBitmap canvas(9999, 9999, pf32bit);
        TiledHistory history;
        history.Push(canvas);
        TCanvas& pen = canvas.Canvas();
        pen.Pen.Color = clRed;
        pen.Pen.Width = 5;
        for (int stroke = 0; stroke < 21; ++stroke) {
            DrawPaintTool(pen, ptLine, TPoint{100 + stroke * 400, 50}, TPoint{300 + stroke * 400, 9000}, pmCopy, 5,
                          clRed, clWhite);
            history.Push(canvas);
        }
        benchmark::DoNotOptimize(history.Count());
    }
    state.counters["canvas_MB"] = double(9999) * 9999 * 4 / (1024 * 1024);
    state.counters["peak_MB"] = double(PeakMegabytes());
}

}  // namespace

BENCHMARK(PlainCopy)->Arg(pf24bit)->Arg(pf32bit)->Unit(benchmark::kMillisecond);
BENCHMARK(BrushOnUniform)->Arg(pf24bit)->Arg(pf32bit)->Unit(benchmark::kMillisecond);
BENCHMARK(RubberBandStep)->Arg(1000)->Arg(6000)->Unit(benchmark::kMicrosecond);
BENCHMARK(HistoryOfStrokes)->Iterations(1)->Unit(benchmark::kMillisecond);
