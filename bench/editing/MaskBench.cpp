// The mask's blend and a step of the series on a 6000 x 4000 picture, each
// beside its yardstick in the same run: compare BlendThroughMask to
// PillowComposite (Pillow's Image.composite with a grey mask of the same
// picture size, timed inside Python), and SeriesBlendStep to PlainCopy.
#include "bench/Smoke.h"
#include "editing/pixels/Mask.h"
#include "editing/pixels/Series.h"

#include "platform/graphics/Bitmap.h"
#include "platform/graphics/Canvas.h"

#include <QProcess>
#include <QString>
#include <benchmark/benchmark.h>
#include <cstring>
#include <vector>

namespace {

const int kWidth = SmokeOr(6000, 600), kHeight = SmokeOr(4000, 400);
NoProgress quiet;

TBitmap Pattern(int seed)
{
    TBitmap b(kWidth, kHeight, pf24bit, TBitmap::RowsToFollow{});
    for (int y = 0; y < kHeight; ++y) {
        uint8_t* row = b.ScanLine(y);
        for (int i = 0; i < kWidth * 3; ++i)
            row[i] = uint8_t(i * 7 + y * seed);
    }
    return b;
}

// The default frame: a circle, most of it 0 or 255, a soft ring between.
void BlendThroughMaskBench(benchmark::State& state)
{
    TBitmap foreground = Pattern(3);
    const TBitmap background = Pattern(5);
    TBitmap mask;
    BuildCircleMask(mask, kWidth, kHeight, 50, 5, quiet);
    TBitmap target = background;
    for (auto _ : state) {
        state.PauseTiming();
        std::memcpy(target.ScanLine(0), background.ScanLine(0), size_t(target.BytesPerRow()) * kHeight);
        state.ResumeTiming();
        BlendThroughMask(foreground, target, mask, 0, 0, clBlack, quiet);
        benchmark::DoNotOptimize(target.ScanLine(0));
    }
}

// Pillow composites two RGB pictures through an L mask with the same circle.
void PillowComposite(benchmark::State& state)
{
    const QString script
        = QStringLiteral("import time\n"
                         "from PIL import Image, ImageDraw\n"
                         "w, h = %1, %2\n"
                         "a = Image.frombytes('RGB', (w, h), bytes(range(256)) * (w * h * 3 // 256 + 1))\n"
                         "b = a.transpose(Image.FLIP_LEFT_RIGHT)\n"
                         "m = Image.radial_gradient('L').resize((w, h))\n"
                         "Image.composite(a, b, m)\n"
                         "n = 5\n"
                         "t = time.perf_counter()\n"
                         "for _ in range(n): Image.composite(a, b, m)\n"
                         "print((time.perf_counter() - t) / n)\n")
              .arg(kWidth)
              .arg(kHeight);
    for (auto _ : state) {
        QProcess python;
        python.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), script});
        if (!python.waitForFinished(600000) || python.exitCode() != 0) {
            state.SkipWithError("python3 with Pillow is needed");
            return;
        }
        state.SetIterationTime(QString::fromLatin1(python.readAllStandardOutput()).trimmed().toDouble());
    }
}

// A step of the series: the running picture blended with the next one, in
// place (the series draws its result onto the 32-bit picture once, at its end).
void SeriesBlendStep(benchmark::State& state)
{
    const TBitmap next = Pattern(5);
    TBitmap running = Pattern(3);
    for (auto _ : state) {
        BlendIntoBase(running, next, 127);
        benchmark::DoNotOptimize(running.ScanLine(0));
    }
}

// The floor: the bytes of one picture copied once.
void PlainCopy(benchmark::State& state)
{
    const TBitmap source = Pattern(3);
    const size_t bytes = size_t(source.BytesPerRow()) * kHeight;
    std::vector<uint8_t> target(bytes);
    for (auto _ : state) {
        std::memcpy(target.data(), source.ScanLine(0), bytes);
        benchmark::DoNotOptimize(target.data());
    }
}

}  // namespace

BENCHMARK(BlendThroughMaskBench)->Name("BlendThroughMask")->Unit(benchmark::kMillisecond);
BENCHMARK(PillowComposite)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(SeriesBlendStep)->Unit(benchmark::kMillisecond);
BENCHMARK(PlainCopy)->Unit(benchmark::kMillisecond);
