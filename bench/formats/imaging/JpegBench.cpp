// A 24-megapixel photo-like JPEG decoded through the Imaging JPEG format,
// against libjpeg-turbo's own djpeg decoding the same file in the same run.
// The ratio of the two is the figure that matters.
#include "PhotoPpm.h"
#include "bench/Smoke.h"
#include "formats/imaging/ImagingComponents.h"
#include "formats/imaging/ImagingFormats.h"
#include "formats/imaging/ImagingRegistry.h"
#include "platform/core/Paths.h"

#include <QFile>
#include <QProcess>
#include <benchmark/benchmark.h>

namespace {

const QString kJpeg
    = SmokeOr(QStringLiteral("/tmp/pixvale_bench_jpeg.jpg"), QStringLiteral("/tmp/pixvale_smoke_jpeg.jpg"));

// The photo written once by cjpeg at quality 90.
const QString& PhotoJpeg()
{
    static const QString path = PhotoAs(kJpeg, [](const QString& ppm) {
        return QProcess::execute(
                   QStringLiteral("cjpeg"),
                   {QStringLiteral("-quality"), QStringLiteral("90"), QStringLiteral("-outfile"), kJpeg, ppm})
            == 0;
    });
    return path;
}

void Djpeg(benchmark::State& state)
{
    if (PhotoJpeg().isEmpty())
        return state.SkipWithError("cjpeg could not make the picture");
    for (auto _ : state)
        if (QProcess::execute(QStringLiteral("djpeg"), {QStringLiteral("-outfile"), QStringLiteral("/dev/null"), kJpeg})
            != 0)
            state.SkipWithError("djpeg failed");
}

void ImagingJpegToImage(benchmark::State& state) { LoadThroughImaging(state, PhotoJpeg()); }

void ImagingJpegToBitmap(benchmark::State& state)
{
    if (PhotoJpeg().isEmpty())
        return state.SkipWithError("cjpeg could not make the picture");
    const QString path = ToDrivePath(kJpeg);
    for (auto _ : state) {
        TImagingGraphic graphic;
        graphic.LoadFromFile(path);
        benchmark::DoNotOptimize(graphic.ScanLine(0));
    }
}

}  // namespace

// Wall time: djpeg's work is in a child process.
BENCHMARK(Djpeg)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3.0);
BENCHMARK(ImagingJpegToImage)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3.0);
BENCHMARK(ImagingJpegToBitmap)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(SmokeOr(3.0, 0.01));
