// BMP decoding and encoding of a 24-megapixel picture (6000 x 4000, 24 bits),
// generated in memory.

#include "bench/Smoke.h"
#include "platform/core/Streams.h"
#include "platform/graphics/Bitmap.h"

#include <benchmark/benchmark.h>

namespace {

// Makes the picture once and saves it through TBitmap itself, so the decoder is measured on a file
// of this library's own writing. At full size the pixels take 6000 x 4000 x 3 = 72 MB.
const QByteArray& LargeBmp()
{
    static const QByteArray file = [] {
        TBitmap bitmap(SmokeOr(6000, 600), SmokeOr(4000, 400), pf24bit);
        for (int y = 0; y < bitmap.Height(); ++y) {
            uint8_t* row = bitmap.ScanLine(y);
            // Runs over bytes, not pixels; values wrap at 256, so byte 40 of row 0 holds 280 - 256
            // = 24.
            for (int x = 0; x < bitmap.Width() * 3; ++x)
                row[x] = uint8_t(x * 7 + y * 3);
        }
        TMemoryStream stream;
        bitmap.SaveToStream(stream);
        return stream.Bytes();
    }();
    return file;
}

TBitmap LargeBitmap()
{
    TMemoryStream source(LargeBmp());
    TBitmap bitmap;
    bitmap.LoadFromStream(source);
    return bitmap;
}

void BM_DecodeBmp24(benchmark::State& state)
{
    // Fetched before the loop, so that building the file is not timed.
    const QByteArray& file = LargeBmp();
    for (auto _ : state) {
        TMemoryStream stream(file);
        TBitmap bitmap;
        bitmap.LoadFromStream(stream);
        benchmark::DoNotOptimize(bitmap.ScanLine(0));
    }
    // Turns the time into a throughput, counted in bytes of the BMP file read.
    state.SetBytesProcessed(state.iterations() * file.size());
}
BENCHMARK(BM_DecodeBmp24)->Unit(benchmark::kMillisecond);

void BM_EncodeBmp24(benchmark::State& state)
{
    TBitmap bitmap = LargeBitmap();
    for (auto _ : state) {
        // A new stream each round starts empty, so the cost of growing it is part of the result.
        TMemoryStream stream;
        bitmap.SaveToStream(stream);
        benchmark::DoNotOptimize(stream.Size());
    }
}
BENCHMARK(BM_EncodeBmp24)->Unit(benchmark::kMillisecond);

void BM_ConvertTo8Bit(benchmark::State& state)
{
    const TBitmap original = LargeBitmap();
    for (auto _ : state) {
        // SetPixelFormat changes the bitmap in place, so each round needs a fresh 24-bit copy;
        // without it, later rounds would start from 8 bits. The copy is timed too.
        TBitmap bitmap(original);
        bitmap.SetPixelFormat(pf8bit);
        benchmark::DoNotOptimize(bitmap.ScanLine(0));
    }
}
BENCHMARK(BM_ConvertTo8Bit)->Unit(benchmark::kMillisecond);

}  // namespace
