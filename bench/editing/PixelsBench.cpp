// The pixel routines of the editing commands on a 6000 x 4000 24-bit bitmap,
// beside a plain copy of the same bytes in the same run: compare each to
// PlainCopy (AddCanvas to PlainCopyOfResult, the copy of its larger result),
// and to NewBitmapCopy, which pays for fresh memory as the routines do.
#include "editing/pixels/Pixels.h"

#include "platform/graphics/Bitmap.h"

#include <benchmark/benchmark.h>
#include <cstring>
#include <vector>

namespace {

constexpr int kWidth = 6000, kHeight = 4000;
constexpr int kBorder = 100;

const TBitmap& Source()
{
    static const TBitmap bitmap = [] {
        TBitmap b(kWidth, kHeight, pf24bit, TBitmap::RowsToFollow{});
        for (int y = 0; y < kHeight; ++y) {
            uint8_t* row = b.ScanLine(y);
            for (int i = 0; i < kWidth * 3; ++i)
                row[i] = uint8_t(i * 7 + y);
        }
        return b;
    }();
    return bitmap;
}

// The floor: the rows of a bitmap copied once into a buffer of their size.
void CopyBytes(benchmark::State& state, const TBitmap& source)
{
    const size_t rowBytes = size_t(source.Width()) * 3;
    std::vector<uint8_t> target(rowBytes * size_t(source.Height()));
    for (auto _ : state) {
        for (int y = 0; y < source.Height(); ++y)
            std::memcpy(target.data() + rowBytes * size_t(y), source.ScanLine(y), rowBytes);
        benchmark::DoNotOptimize(target.data());
    }
}

void PlainCopy(benchmark::State& state) { CopyBytes(state, Source()); }
void PlainCopyOfResult(benchmark::State& state)
{
    static const TBitmap result(kWidth + 2 * kBorder, kHeight + 2 * kBorder);
    CopyBytes(state, result);
}

// A copy into a new bitmap: the same bytes, into memory touched for the first
// time (on some machines the page faults cost more than the copy itself).
void NewBitmapCopy(benchmark::State& state)
{
    for (auto _ : state) {
        TBitmap copy(Source());
        benchmark::DoNotOptimize(copy.ScanLine(0));
    }
}

// Each routine works on a copy made outside the timed part.
template <class Routine>
void OnCopy(benchmark::State& state, Routine routine)
{
    for (auto _ : state) {
        state.PauseTiming();
        TBitmap bitmap = Source();
        state.ResumeTiming();
        routine(bitmap);
        benchmark::DoNotOptimize(bitmap.ScanLine(0));
    }
}

NoProgress quiet;

void FlipLeftRight(benchmark::State& state) { OnCopy(state, [](TBitmap& b) { FlipBitmap(b, true, quiet); }); }
void FlipTopBottom(benchmark::State& state) { OnCopy(state, [](TBitmap& b) { FlipBitmap(b, false, quiet); }); }
void Rotate90(benchmark::State& state) { OnCopy(state, [](TBitmap& b) { RotateBitmap(b, 90, quiet); }); }
void Rotate270(benchmark::State& state) { OnCopy(state, [](TBitmap& b) { RotateBitmap(b, 270, quiet); }); }
void AddCanvasBorders(benchmark::State& state)
{
    OnCopy(state, [](TBitmap& b) { AddCanvas(b, 1.0, kBorder, kBorder, kBorder, kBorder, clRed); });
}

}  // namespace

BENCHMARK(PlainCopy)->Unit(benchmark::kMillisecond);
BENCHMARK(NewBitmapCopy)->Unit(benchmark::kMillisecond);
BENCHMARK(FlipLeftRight)->Unit(benchmark::kMillisecond);
BENCHMARK(FlipTopBottom)->Unit(benchmark::kMillisecond);
BENCHMARK(Rotate90)->Unit(benchmark::kMillisecond);
BENCHMARK(Rotate270)->Unit(benchmark::kMillisecond);
BENCHMARK(PlainCopyOfResult)->Unit(benchmark::kMillisecond);
BENCHMARK(AddCanvasBorders)->Unit(benchmark::kMillisecond);
