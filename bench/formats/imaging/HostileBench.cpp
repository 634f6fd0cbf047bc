// Refusing the tiny hostile files of tests/fixtures/hostile through the picture
// holder, each against loading a valid small picture in the same run
// (counter vs_small_file), and the PNG under a ".bmp" name against the same
// bytes named ".png" (counter vs_png_name).
#include "platform/core/Paths.h"
#include "platform/core/SysUtils.h"
#include "platform/graphics/Picture.h"
#include "tests/support/Fixtures.h"

#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <chrono>

namespace {

QTemporaryDir& Folder()
{
    static QTemporaryDir dir;
    return dir;
}

QString Place(const QString& name, const QByteArray& bytes)
{
    const QString path = Folder().filePath(name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        throw std::runtime_error("cannot write a benchmark file");
    return ToDrivePath(path);
}

// Seconds one load takes, whether it gives a picture or is refused.
double LoadSeconds(const QString& path)
{
    const auto start = std::chrono::steady_clock::now();
    try {
        TPicture picture;
        picture.LoadFromFile(path);
    } catch (const Exception&) {}
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Loads timed in every iteration, yardstick loaded untimed after it: the ratio
// of their total times.
double TimedAgainst(benchmark::State& state, const QString& timed, const QString& yardstick)
{
    double timedTotal = 0, yardstickTotal = 0;
    for (auto _ : state) {
        timedTotal += LoadSeconds(timed);
        state.PauseTiming();
        yardstickTotal += LoadSeconds(yardstick);
        state.ResumeTiming();
    }
    return timedTotal / yardstickTotal;
}

// The yardstick is a valid picture of one pixel in the given format (Qt's
// writer name) under the fixture's own extension, or without a format a
// 64 x 64 24-bit ".bmp".
void Refuse(benchmark::State& state, const char* fixture, const char* format = nullptr)
{
    const QString name = QString::fromLatin1(fixture);
    const QString hostile = Place(name, ReadFixtureFile(QStringLiteral("hostile/") + name));
    QImage small(format ? 1 : 64, format ? 1 : 64, QImage::Format_RGB888);
    small.fill(Qt::darkCyan);
    const QString normal = Folder().filePath(format ? QStringLiteral("one.") + name.section(QLatin1Char('.'), -1)
                                                    : QStringLiteral("small.bmp"));
    if (!small.save(normal, format ? format : "BMP"))
        throw std::runtime_error("cannot write the small picture");
    state.counters["vs_small_file"] = TimedAgainst(state, hostile, ToDrivePath(normal));
}

void RefusePngUnderBmpName(benchmark::State& state)
{
    const QByteArray bytes = ReadFixtureFile(QStringLiteral("hostile/png_16000.bmp"));
    const QString asBmp = Place(QStringLiteral("named.bmp"), bytes);
    const QString asPng = Place(QStringLiteral("named.png"), bytes);
    state.counters["vs_png_name"] = TimedAgainst(state, asBmp, asPng);
}

}  // namespace

BENCHMARK_CAPTURE(Refuse, png_16000_bmp, "png_16000.bmp")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(Refuse, png_69_bmp, "png_69.bmp")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(Refuse, png_overflow_bmp, "png_overflow.bmp")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(Refuse, gif_35, "gif_35.gif")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(Refuse, tga_22, "tga_22.tga")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(Refuse, tiff_161, "tiff_161.tif")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(Refuse, tiff_no_rows, "tiff_no_rows.tif")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(Refuse, jpeg_16000_tga, "jpeg_16000.tga", "JPG")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(Refuse, jpeg_16000_jpg, "jpeg_16000.jpg", "JPG")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(Refuse, xpm_72_tif, "xpm_72.tif", "XPM")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(Refuse, png_69_png, "png_69.png", "PNG")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(Refuse, png_grey_69_png, "png_grey_69.png", "PNG")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(Refuse, apng_frames_png, "apng_frames.png", "PNG")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(Refuse, j2k_tiles_tga, "j2k_tiles.tga")->Unit(benchmark::kMicrosecond);
// Both names refuse before allocating; three rounds give the ratio.
BENCHMARK(RefusePngUnderBmpName)->Unit(benchmark::kMicrosecond)->Iterations(3);
