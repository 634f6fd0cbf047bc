// ImageResize of a 6000 x 4000 R8G8B8 picture to 1500 x 1000 with the cubic
// filter, against ImageMagick's single-threaded Catmull-Rom resize of the same
// picture (its time less the time it takes to read the picture alone), and
// against one memory pass over the source bytes.
#include "bench/Magick.h"
#include "bench/Smoke.h"
#include "formats/imaging/ImagingFormats.h"
#include "formats/imaging/ImagingOperations.h"

#include <QStringList>
#include <benchmark/benchmark.h>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

namespace {

// Both runs shrink by exactly 4 in each direction: 6000 to 1500 and 600 to 150, so the filter does
// the same kind of work.
const int32_t kWidth = SmokeOr(6000, 600), kHeight = SmokeOr(4000, 400), kNewWidth = SmokeOr(1500, 150),
              kNewHeight = SmokeOr(1000, 100);

// i counts bytes along the row, not pixels. For i = 100, y = 10 it gives 730 ^ 3 = 729, which is
// 217 as a byte.
uint8_t Sample(int64_t i, int32_t y) { return uint8_t((i * 7 + y * 3) ^ (i >> 5)); }

// Built once and shared read-only; whoever changes pixels must work on a clone.
const TImageData& Source()
{
    static const TImageData image = [] {
        TImageData data;
        ImageAllocate(kWidth, kHeight, ifR8G8B8, data);
        for (int32_t y = 0; y < kHeight; ++y)
            for (int64_t i = 0; i < int64_t(kWidth) * 3; ++i)
                data.Bits[int64_t(y) * kWidth * 3 + i] = Sample(i, y);
        return data;
    }();
    return image;
}

// The same bytes as a binary PPM for ImageMagick.
const std::string& SourcePpm()
{
    // Written anew in each process, so it matches the current size. The stream closes as the
    // lambda returns, which flushes the file before ImageMagick reads it.
    static const std::string path = [] {
        std::string name = "/tmp/pixvale_bench_resize.ppm";
        std::ofstream out(name, std::ios::binary);
        out << "P6 " << kWidth << ' ' << kHeight << " 255\n";
        const TImageData& image = Source();
        out.write(reinterpret_cast<const char*>(image.Bits.get()), image.Size);
        return name;
    }();
    return path;
}

void RunConvert(benchmark::State& state, const QStringList& operation)
{
    RunMagick(state, QString::fromStdString(SourcePpm()), operation);
}

void BM_ImageResize_Cubic(benchmark::State& state)
{
    const TImageData& source = Source();
    for (auto _ : state) {
        // ImageResize replaces the picture it is given, so each round needs a fresh clone of the
        // source. Pausing here and around the release leaves only the resize in the figure.
        state.PauseTiming();
        TImageData image;
        ImageClone(source, image);
        state.ResumeTiming();
        ImageResize(image, kNewWidth, kNewHeight, rfBicubic);
        benchmark::DoNotOptimize(image.Bits.get());
        state.PauseTiming();
        ImageRelease(image);
        state.ResumeTiming();
    }
}

// With no operation the command only reads the picture; this is the time to subtract from the
// read-and-resize figure.
void BM_ImageMagick_ReadOnly(benchmark::State& state) { RunConvert(state, {}); }

void BM_ImageMagick_ReadAndResize(benchmark::State& state)
{
    // The exclamation mark makes ImageMagick take the size exactly instead of fitting it to the
    // aspect ratio.
    RunConvert(state,
               {QStringLiteral("-filter"), QStringLiteral("Catrom"), QStringLiteral("-resize"),
                QStringLiteral("%1x%2!").arg(kNewWidth).arg(kNewHeight)});
}

void BM_MemoryPass(benchmark::State& state)
{
    const TImageData& source = Source();
    // Allocated once outside the loop, so a round is just one copy of the source, 72,000,000 bytes
    // at full size.
    std::vector<uint8_t> copy(size_t(source.Size));
    for (auto _ : state) {
        std::memcpy(copy.data(), source.Bits.get(), copy.size());
        benchmark::DoNotOptimize(copy.data());
    }
}

BENCHMARK(BM_ImageResize_Cubic)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ImageMagick_ReadOnly)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ImageMagick_ReadAndResize)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_MemoryPass)->Unit(benchmark::kMillisecond);

}  // namespace
