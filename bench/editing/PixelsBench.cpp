// The pixel routines of the editing commands on a 6000 x 4000 24-bit bitmap,
// beside a plain copy of the same bytes in the same run: compare each to
// PlainCopy (AddCanvas to PlainCopyOfResult, the copy of its larger result),
// and to NewCopy, which pays for fresh memory as the routines do.
#include "CopyFloor.h"

#include "bench/Smoke.h"
#include "editing/pixels/Pixels.h"

namespace {

const int kWidth = SmokeOr(6000, 600), kHeight = SmokeOr(4000, 400);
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

void PlainCopy(benchmark::State& state) { CopyBytes(state, Source()); }
void PlainCopyOfResult(benchmark::State& state)
{
    static const TBitmap result(kWidth + 2 * kBorder, kHeight + 2 * kBorder);
    CopyBytes(state, result);
}
void NewCopy(benchmark::State& state) { NewBitmapCopy(state, Source()); }

NoProgress quiet;

void FlipLeftRight(benchmark::State& state)
{
    OnCopy(state, Source(), [](TBitmap& b) { FlipBitmap(b, true, quiet); });
}
void FlipTopBottom(benchmark::State& state)
{
    OnCopy(state, Source(), [](TBitmap& b) { FlipBitmap(b, false, quiet); });
}
void Rotate90(benchmark::State& state)
{
    OnCopy(state, Source(), [](TBitmap& b) { RotateBitmap(b, 90, quiet); });
}
void Rotate270(benchmark::State& state)
{
    OnCopy(state, Source(), [](TBitmap& b) { RotateBitmap(b, 270, quiet); });
}
void AddCanvasBorders(benchmark::State& state)
{
    OnCopy(state, Source(), [](TBitmap& b) { AddCanvas(b, 1.0, kBorder, kBorder, kBorder, kBorder, clRed); });
}

}  // namespace

BENCHMARK(PlainCopy)->Unit(benchmark::kMillisecond);
BENCHMARK(NewCopy)->Unit(benchmark::kMillisecond);
BENCHMARK(FlipLeftRight)->Unit(benchmark::kMillisecond);
BENCHMARK(FlipTopBottom)->Unit(benchmark::kMillisecond);
BENCHMARK(Rotate90)->Unit(benchmark::kMillisecond);
BENCHMARK(Rotate270)->Unit(benchmark::kMillisecond);
BENCHMARK(PlainCopyOfResult)->Unit(benchmark::kMillisecond);
BENCHMARK(AddCanvasBorders)->Unit(benchmark::kMillisecond);
