// The colour adjustments on a 6000 x 4000 24-bit bitmap beside a plain copy
// of the same bytes in the same run: brightness, contrast, gamma and colour
// balance are to stay within 5 times MemoryPass, saturation within 10 times.
#include "bench/Smoke.h"
#include "editing/pixels/ColourAdjust.h"

#include "platform/graphics/Bitmap.h"

#include <benchmark/benchmark.h>
#include <cstring>
#include <functional>
#include <vector>

namespace {

const int kWidth = SmokeOr(6000, 600), kHeight = SmokeOr(4000, 400);

// A photograph-like spread of bytes: every value occurs in every channel.
const TBitmap& Photo()
{
    static const TBitmap bitmap = [] {
        TBitmap b(kWidth, kHeight, pf24bit, TBitmap::RowsToFollow{});
        for (int y = 0; y < kHeight; ++y) {
            uint8_t* row = b.ScanLine(y);
            for (int x = 0; x < kWidth; ++x) {
                row[3 * x] = uint8_t(x / 24 + y);
                row[3 * x + 1] = uint8_t(y / 16 + x);
                row[3 * x + 2] = uint8_t(x ^ y);
            }
        }
        return b;
    }();
    return bitmap;
}

// The floor: the picture's rows copied once into a buffer of their size.
void MemoryPass(benchmark::State& state)
{
    const TBitmap& photo = Photo();
    const size_t rowBytes = size_t(kWidth) * 3;
    std::vector<uint8_t> target(rowBytes * kHeight);
    for (auto _ : state) {
        for (int y = 0; y < kHeight; ++y)
            std::memcpy(target.data() + rowBytes * size_t(y), photo.ScanLine(y), rowBytes);
        benchmark::DoNotOptimize(target.data());
    }
}

NoProgress quiet;

// The routine on a fresh copy of the picture each time, the copy outside the timing.
void Adjust(benchmark::State& state, const std::function<void(TBitmap&)>& routine)
{
    for (auto _ : state) {
        state.PauseTiming();
        TBitmap bitmap = Photo();
        bitmap.ScanLine(0);
        state.ResumeTiming();
        routine(bitmap);
        benchmark::DoNotOptimize(bitmap.ScanLine(0));
    }
}

void Brightness(benchmark::State& s)
{
    Adjust(s, [](TBitmap& b) { PrepareBitmapBright(b, 40, quiet); });
}
void Contrast(benchmark::State& s)
{
    Adjust(s, [](TBitmap& b) { PreparationContrastImage(b, 12, true, quiet); });
}
void Gamma(benchmark::State& s)
{
    Adjust(s, [](TBitmap& b) { PreparationGammaImage(b, 0.7, quiet); });
}
void ColourBalance(benchmark::State& s)
{
    Adjust(s, [](TBitmap& b) { PrepareBitmapChanal(b, -20, 5, 25, quiet); });
}
void Saturation(benchmark::State& s)
{
    Adjust(s, [](TBitmap& b) { PrepareBitmapBWPersent(b, -70, quiet); });
}

}  // namespace

BENCHMARK(MemoryPass)->Unit(benchmark::kMillisecond);
BENCHMARK(Brightness)->Unit(benchmark::kMillisecond);
BENCHMARK(Contrast)->Unit(benchmark::kMillisecond);
BENCHMARK(Gamma)->Unit(benchmark::kMillisecond);
BENCHMARK(ColourBalance)->Unit(benchmark::kMillisecond);
BENCHMARK(Saturation)->Unit(benchmark::kMillisecond);
