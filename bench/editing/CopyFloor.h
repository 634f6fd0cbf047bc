#pragma once
// What the pixel benchmarks of the editing routines share: a routine timed on
// a fresh copy of a picture, and the two floors they are compared to, a plain
// copy of the picture's bytes and a copy into a new bitmap.
#include "editing/pixels/PixelProgress.h"
#include "platform/graphics/Bitmap.h"

#include <benchmark/benchmark.h>
#include <cstring>
#include <vector>

// The routine works on a copy of source made outside the timed part.
template <class Routine>
void OnCopy(benchmark::State& state, const TBitmap& source, Routine routine)
{
    for (auto _ : state) {
        state.PauseTiming();
        TBitmap bitmap = source;
        state.ResumeTiming();
        routine(bitmap);
        benchmark::DoNotOptimize(bitmap.ScanLine(0));
    }
}

// The floor of a routine that works in place: the rows of source copied once
// into a buffer of their size.
inline void CopyBytes(benchmark::State& state, const TBitmap& source)
{
    const size_t rowBytes = size_t(source.Width()) * 3;
    std::vector<uint8_t> target(rowBytes * size_t(source.Height()));
    for (auto _ : state) {
        for (int y = 0; y < source.Height(); ++y)
            std::memcpy(target.data() + rowBytes * size_t(y), source.ScanLine(y), rowBytes);
        benchmark::DoNotOptimize(target.data());
    }
}

// The floor of a routine that makes a new bitmap: the same bytes into memory
// touched for the first time (on some machines the page faults cost more
// than the copy itself).
inline void NewBitmapCopy(benchmark::State& state, const TBitmap& source)
{
    for (auto _ : state) {
        TBitmap copy(source);
        benchmark::DoNotOptimize(copy.ScanLine(0));
    }
}
