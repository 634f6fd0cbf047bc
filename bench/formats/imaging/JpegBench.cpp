// A 24-megapixel photo-like JPEG decoded through the Imaging JPEG format,
// against libjpeg-turbo's own djpeg decoding the same file in the same run.
// The ratio of the two is the figure that matters.
#include "formats/imaging/ImagingComponents.h"
#include "formats/imaging/ImagingFormats.h"
#include "formats/imaging/ImagingRegistry.h"
#include "platform/core/Paths.h"

#include <QFile>
#include <QProcess>
#include <benchmark/benchmark.h>
#include <cmath>

namespace {

constexpr int kWidth = 6000, kHeight = 4000;
const QString kPpm = QStringLiteral("/tmp/pixvale_bench_jpeg.ppm");
const QString kJpeg = QStringLiteral("/tmp/pixvale_bench_jpeg.jpg");

// Smooth shapes with fine detail, written once by cjpeg at quality 90.
const QString& PhotoJpeg()
{
    static const bool made = [] {
        if (QFile::exists(kJpeg))
            return true;
        QFile file(kPpm);
        if (!file.open(QIODevice::WriteOnly))
            return false;
        file.write(QStringLiteral("P6\n%1 %2\n255\n").arg(kWidth).arg(kHeight).toLatin1());
        QByteArray row(kWidth * 3, 0);
        for (int y = 0; y < kHeight; ++y) {
            for (int x = 0; x < kWidth; ++x)
                for (int c = 0; c < 3; ++c)
                    row[3 * x + c] = char(128 + 60 * std::sin(x * (0.002 + 0.001 * c) + y * 0.003)
                                          + 50 * std::cos((x - y) * 0.0015 * (c + 1)) + ((x * 7 + y * 13 + c) % 9) - 4);
            file.write(row);
        }
        file.close();
        return QProcess::execute(
                   QStringLiteral("cjpeg"),
                   {QStringLiteral("-quality"), QStringLiteral("90"), QStringLiteral("-outfile"), kJpeg, kPpm})
            == 0;
    }();
    static const QString empty;
    return made ? kJpeg : empty;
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

void ImagingJpegToImage(benchmark::State& state)
{
    if (PhotoJpeg().isEmpty())
        return state.SkipWithError("cjpeg could not make the picture");
    const QString path = ToDrivePath(kJpeg);
    for (auto _ : state) {
        TImageData image;
        if (!ImageLoadFromFile(path, image))
            state.SkipWithError("not loaded");
        benchmark::DoNotOptimize(image.Bits);
        ImageRelease(image);
    }
}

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
BENCHMARK(ImagingJpegToBitmap)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3.0);
