// Drawing on a 6000 x 4000 24-bit bitmap, each beside a plain copy of the same
// bytes: Draw onto an equal bitmap, CopyRect of the whole picture and of one
// pixel, and a flood fill of the whole picture.

#include "platform/graphics/Bitmap.h"
#include "platform/graphics/Canvas.h"

#include <benchmark/benchmark.h>
#include <cstring>
#include <vector>

namespace {

constexpr int Width = 6000, Height = 4000;

TBitmap& Picture()
{
    static TBitmap picture = [] {
        TBitmap bitmap(Width, Height, pf24bit);
        for (int y = 0; y < Height; ++y) {
            uint8_t* row = bitmap.ScanLine(y);
            for (int x = 0; x < Width; ++x) {
                row[3 * x] = uint8_t(x / 24);
                row[3 * x + 1] = uint8_t(y / 16);
                row[3 * x + 2] = uint8_t(x ^ y);
            }
        }
        return bitmap;
    }();
    return picture;
}

// The reference: the picture's bytes copied into another buffer of their size.
void BM_PlainCopy24MP(benchmark::State& state)
{
    const TBitmap& picture = Picture();
    const size_t bytes = size_t(picture.BytesPerRow()) * Height;
    std::vector<uint8_t> copy(bytes);
    for (auto _ : state) {
        std::memcpy(copy.data(), picture.ScanLine(0), bytes);
        benchmark::DoNotOptimize(copy.data());
        benchmark::ClobberMemory();
    }
}

void BM_DrawOntoEqualBitmap24MP(benchmark::State& state)
{
    TBitmap target(Width, Height, pf24bit);
    for (auto _ : state) {
        target.Canvas().Draw(0, 0, Picture());
        benchmark::DoNotOptimize(target.ScanLine(0));
    }
}

void BM_CopyRectWhole24MP(benchmark::State& state)
{
    TBitmap target(Width, Height, pf24bit);
    const TRect whole = Rect(0, 0, Width, Height);
    for (auto _ : state) {
        target.Canvas().CopyRect(whole, Picture().Canvas(), whole);
        benchmark::DoNotOptimize(target.ScanLine(0));
    }
}

void BM_CopyRectOnePixel24MP(benchmark::State& state)
{
    TBitmap target(Width, Height, pf24bit);
    for (auto _ : state) {
        target.Canvas().CopyRect(Rect(10, 10, 11, 11), Picture().Canvas(), Rect(3000, 2000, 3001, 2001));
        benchmark::DoNotOptimize(target.ScanLine(10));
    }
    state.SetLabel("one pixel");
}

// Each round fills the whole one-coloured picture with the other colour.
void BM_FloodFillWhole24MP(benchmark::State& state)
{
    TBitmap bitmap(Width, Height, pf24bit);
    TCanvas& canvas = bitmap.Canvas();
    bool red = true;
    for (auto _ : state) {
        canvas.Brush.Color = red ? clRed : clWhite;
        canvas.FloodFill(Width / 2, Height / 2, red ? clWhite : clRed, fsSurface);
        red = !red;
        benchmark::DoNotOptimize(bitmap.ScanLine(0));
    }
}

}  // namespace

BENCHMARK(BM_PlainCopy24MP)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DrawOntoEqualBitmap24MP)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CopyRectWhole24MP)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CopyRectOnePixel24MP)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FloodFillWhole24MP)->Unit(benchmark::kMillisecond);
