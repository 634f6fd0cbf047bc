// The tiny hostile files of tests/fixtures/hostile opened as a thumbnail (a
// folder built by the catalogue) and in the preview (the picture control),
// each in a process of its own (hostile_open) as the Release program opens it.
// Counters per row:
//   rise_MB           the child's resident peak above the same road's idle child
//                     (set up, nothing opened), in the same run; the goal is < 16
//   open_s            the open alone, as the child times it (also the row's time);
//                     the goal is < 0.5
//   one_pixel_rise_MB the same for a valid one-pixel file of the same format and name
//   vs_one_pixel      open_s against the one-pixel file's
// Run: bench_hostile_roads (a few seconds per row; --benchmark_filter=thumbnail).
#include "bench/Smoke.h"
#include "platform/core/SysUtils.h"
#include "tests/support/Fixtures.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <map>
#include <stdexcept>
#include <vector>

namespace {

QTemporaryDir& Folder()
{
    static QTemporaryDir dir;
    return dir;
}

struct ChildFigures {
    double peakMB = 0;
    double seconds = 0;
    QString result;
};

// One run of hostile_open along road, with file or (empty) idle.
ChildFigures RunChild(const QString& road, const QString& file)
{
    QProcess child;
    QStringList arguments{road};
    if (!file.isEmpty())
        arguments << file;
    child.start(QCoreApplication::applicationDirPath() + QStringLiteral("/hostile_open"), arguments);
    if (!child.waitForFinished(120000) || child.exitCode() != 0)
        throw std::runtime_error("hostile_open failed: " + child.readAllStandardError().toStdString());
    const QString out = QString::fromLocal8Bit(child.readAllStandardOutput());
    const QRegularExpressionMatch m
        = QRegularExpression(QStringLiteral("peak_kb=(\\d+) virtual_kb=-?\\d+ seconds=([0-9.]+) result=(.*)"))
              .match(out);
    if (!m.hasMatch())
        throw std::runtime_error("hostile_open said: " + out.toStdString());
    return {m.captured(1).toDouble() / 1024, m.captured(2).toDouble(), m.captured(3).trimmed()};
}

// The median of three idle children of a road: its resident peak in MB.
double IdleMB(const QString& road)
{
    static std::map<QString, double> idle;
    if (!idle.count(road)) {
        std::vector<double> peaks;
        peaks.reserve(3);
        for (int i = 0; i < 3; ++i)
            peaks.push_back(RunChild(road, QString()).peakMB);
        std::sort(peaks.begin(), peaks.end());
        idle[road] = peaks[1];
    }
    return idle[road];
}

QString Place(const QString& name, const QByteArray& bytes)
{
    QString path = Folder().filePath(name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        throw std::runtime_error("cannot write a benchmark file");
    return path;
}

// road, the fixture's name, and the Qt writer of its content's format (a
// format Qt cannot write gives a bitmap, which the readers take by content).
void Open(benchmark::State& state, const char* road, const char* fixture, const char* format)
{
    const QString roadName = QString::fromLatin1(road);
    const QString name = QString::fromLatin1(fixture);
    const QString hostile = Place(name, ReadFixtureFile(QStringLiteral("hostile/") + name));
    QImage one(1, 1, QImage::Format_RGB888);
    one.fill(Qt::darkCyan);
    const QString onePixel = Folder().filePath(QStringLiteral("one/") + name);
    QDir().mkpath(Folder().filePath(QStringLiteral("one")));
    if (!one.save(onePixel, format) && !one.save(onePixel, "BMP"))
        throw std::runtime_error("cannot write the one-pixel file");
    const double idle = IdleMB(roadName);
    double rise = 0, oneRise = 0, seconds = 0, oneSeconds = 0;
    QString result;
    for (auto _ : state) {
        const ChildFigures figures = RunChild(roadName, hostile);
        const ChildFigures yardstick = RunChild(roadName, onePixel);
        state.SetIterationTime(figures.seconds);
        rise = std::max(rise, figures.peakMB - idle);
        oneRise = std::max(oneRise, yardstick.peakMB - idle);
        seconds += figures.seconds;
        oneSeconds += yardstick.seconds;
        result = figures.result;
    }
    state.counters["rise_MB"] = rise;
    state.counters["one_pixel_rise_MB"] = oneRise;
    state.counters["open_s"] = seconds / double(state.iterations());
    state.counters["vs_one_pixel"] = seconds / std::max(oneSeconds, 1e-6);
    state.SetLabel(result.left(60).toStdString());
}

#define HOSTILE_ROW(row, fixture, format)                                                                              \
    BENCHMARK_CAPTURE(Open, thumbnail_##row, "thumbnail", fixture, format)                                             \
        ->UseManualTime()                                                                                              \
        ->Iterations(SmokeOr<benchmark::IterationCount>(3, 1))                                                         \
        ->Unit(benchmark::kMillisecond);                                                                               \
    BENCHMARK_CAPTURE(Open, preview_##row, "preview", fixture, format)                                                 \
        ->UseManualTime()                                                                                              \
        ->Iterations(SmokeOr<benchmark::IterationCount>(3, 1))                                                         \
        ->Unit(benchmark::kMillisecond)

HOSTILE_ROW(png_16000_bmp, "png_16000.bmp", "PNG");
HOSTILE_ROW(png_69_bmp, "png_69.bmp", "PNG");
HOSTILE_ROW(png_overflow_bmp, "png_overflow.bmp", "PNG");
HOSTILE_ROW(png_69_png, "png_69.png", "PNG");
HOSTILE_ROW(png_grey_69_png, "png_grey_69.png", "PNG");
HOSTILE_ROW(apng_frames_png, "apng_frames.png", "PNG");
HOSTILE_ROW(apng_canvas_bmp, "apng_canvas.bmp", "PNG");
HOSTILE_ROW(apng_corner_bmp, "apng_corner.bmp", "PNG");
HOSTILE_ROW(mng_frames_mng, "mng_frames.mng", "PNG");
HOSTILE_ROW(gif_35_gif, "gif_35.gif", "GIF");
HOSTILE_ROW(gif_corner_bmp, "gif_corner.bmp", "GIF");
HOSTILE_ROW(tga_22_tga, "tga_22.tga", "BMP");
HOSTILE_ROW(j2k_tiles_tga, "j2k_tiles.tga", "BMP");
HOSTILE_ROW(jpeg_16000_tga, "jpeg_16000.tga", "JPG");
HOSTILE_ROW(jpeg_16000_jpg, "jpeg_16000.jpg", "JPG");
HOSTILE_ROW(xpm_72_tif, "xpm_72.tif", "XPM");
HOSTILE_ROW(tiff_161_tif, "tiff_161.tif", "TIFF");
HOSTILE_ROW(tiff_no_rows_tif, "tiff_no_rows.tif", "TIFF");
HOSTILE_ROW(tiff_cut_tif, "tiff_cut.tif", "TIFF");
HOSTILE_ROW(rle_16000_bmp, "rle_16000.bmp", "BMP");

}  // namespace
