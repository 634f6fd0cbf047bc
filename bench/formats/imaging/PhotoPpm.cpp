/*
 * Makes the synthetic photo behind the JPEG and JPEG 2000 benchmarks and runs their shared load
 * loop. A request for a compressed file first looks for it on disk, and only when it is missing is
 * the PPM generated and handed to the caller's encoder. Failure travels as an empty path, which
 * the loop turns into a skipped benchmark.
 */
#include "PhotoPpm.h"

#include "bench/Smoke.h"
#include "formats/imaging/ImagingFormats.h"
#include "formats/imaging/ImagingRegistry.h"
#include "platform/core/Paths.h"

#include <QFile>
#include <cmath>

QString PhotoPpm()
{
    const int kWidth = SmokeOr(6000, 600), kHeight = SmokeOr(4000, 400);
    QString path
        = SmokeOr(QStringLiteral("/tmp/pixvale_bench_jpeg.ppm"), QStringLiteral("/tmp/pixvale_smoke_jpeg.ppm"));
    // The pixels alone take 72,000,000 bytes and the header 17 more, so a complete file passes. A
    // missing file has size 0 and is written.
    if (QFile(path).size() > int64_t(kWidth) * kHeight * 3)
        return path;
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return QString();
    file.write(QStringLiteral("P6\n%1 %2\n255\n").arg(kWidth).arg(kHeight).toLatin1());
    QByteArray row(kWidth * 3, 0);
    for (int y = 0; y < kHeight; ++y) {
        // The waves and the detail keep each value between 14 and 242, so the cast to a byte never
        // wraps.
        for (int x = 0; x < kWidth; ++x)
            for (int c = 0; c < 3; ++c)
                row[3 * x + c]
                    = char(uint8_t(128 + 60 * std::sin(x * (0.002 + 0.001 * c) + y * 0.003)
                                   + 50 * std::cos((x - y) * 0.0015 * (c + 1)) + ((x * 7 + y * 13 + c) % 9) - 4));
        file.write(row);
    }
    return file.error() == QFileDevice::NoError ? path : QString();
}

QString PhotoAs(const QString& path, const std::function<bool(const QString& ppm)>& make)
{
    if (QFile::exists(path))
        return path;
    const QString ppm = PhotoPpm();
    return !ppm.isEmpty() && make(ppm) ? path : QString();
}

void LoadThroughImaging(benchmark::State& state, const QString& file)
{
    if (file.isEmpty())
        return state.SkipWithError("the picture could not be made");
    const QString path = ToDrivePath(file);
    for (auto _ : state) {
        TImageData image;
        if (!ImageLoadFromFile(path, image))
            state.SkipWithError("not loaded");
        benchmark::DoNotOptimize(image.Bits.get());
    }
}
