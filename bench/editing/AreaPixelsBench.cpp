// The crop board's cut-out and red eye on big pictures, each beside its floor
// in the same run. Compare CutOut80 to CopyBytes80 (the same bytes copied
// into a new bitmap's memory); Reduction24MP to Reduction1MP (a reduction,
// with its undo step, must not grow with the picture); the counter
// HistoryBytes of TwentyOneReductions24MP is what the history keeps beside
// the picture after 21 steps, and peak_MB the process's peak memory then
// (the 72 MB picture, its copy and the history's first entry included; run
// it alone, --benchmark_filter=TwentyOne, for a figure of its own).
#include "editing/pixels/AreaPixels.h"
#include "editing/pixels/TiledHistory.h"

#include "platform/graphics/Bitmap.h"

#include <benchmark/benchmark.h>
#include <cstring>
#include <sys/resource.h>
#include <vector>

namespace {

TBitmap Filled(int width, int height)
{
    TBitmap b(width, height, pf24bit, TBitmap::RowsToFollow{});
    for (int y = 0; y < height; ++y) {
        uint8_t* row = b.ScanLine(y);
        for (int i = 0; i < width * 3; ++i)
            row[i] = uint8_t(i % 3 == 2 ? 200 : i * 7 + y);
    }
    return b;
}

const TBitmap& Big()
{
    static const TBitmap bitmap = Filled(6000, 4000);
    return bitmap;
}

const TRect Cut80 = Bounds(600, 400, 4800, 3200);

void CopyBytes80(benchmark::State& state)
{
    const TBitmap& source = Big();
    const size_t rowBytes = size_t(Cut80.Width()) * 3;
    for (auto _ : state) {
        TBitmap target(Cut80.Width(), Cut80.Height(), pf24bit, TBitmap::RowsToFollow{});
        for (int y = 0; y < Cut80.Height(); ++y)
            std::memcpy(target.ScanLine(y), source.ScanLine(Cut80.Top + y) + size_t(Cut80.Left) * 3, rowBytes);
        benchmark::DoNotOptimize(target.ScanLine(0));
    }
}

void CutOut80(benchmark::State& state)
{
    for (auto _ : state) {
        TBitmap cut = CopyArea(Big(), Cut80);
        benchmark::DoNotOptimize(cut.ScanLine(0));
    }
}

// One reduction with its undo step, as the dialog's button makes it.
void Reduction(benchmark::State& state, int width, int height)
{
    TBitmap picture = Filled(width, height);
    TiledHistory history;
    history.Push(picture);
    int step = 0;
    for (auto _ : state) {
        // Every mask lies inside the 1 MP picture too, so both sizes do the same work.
        const TRect mask = Bounds(100 + (step++ % 20) * 40, 200, 65, 65);
        const TRect changed = ReduceRedEyeInEllipse(picture, mask, false, 0);
        history.Push(picture, changed);
    }
}

void Reduction1MP(benchmark::State& state) { Reduction(state, 1000, 1000); }
void Reduction24MP(benchmark::State& state) { Reduction(state, 6000, 4000); }

void TwentyOneReductions24MP(benchmark::State& state)
{
    for (auto _ : state) {
        state.PauseTiming();
        TBitmap picture = Big();
        TiledHistory history;
        history.Push(picture);
        const size_t start = history.StoredBytes();
        state.ResumeTiming();
        for (int i = 0; i < 21; ++i)
            history.Push(picture, ReduceRedEyeInEllipse(picture, Bounds(100 + i * 250, 1000, 100, 100), false, 0));
        state.counters["HistoryBytes"] = double(history.StoredBytes() - start);
    }
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    state.counters["peak_MB"] = double(usage.ru_maxrss) / 1024;
}

}  // namespace

BENCHMARK(CopyBytes80)->Unit(benchmark::kMillisecond);
BENCHMARK(CutOut80)->Unit(benchmark::kMillisecond);
BENCHMARK(Reduction1MP)->Unit(benchmark::kMicrosecond);
BENCHMARK(Reduction24MP)->Unit(benchmark::kMicrosecond);
BENCHMARK(TwentyOneReductions24MP)->Unit(benchmark::kMillisecond)->Iterations(3);
