// The first visit of a folder: every thumbnail built and the cache saved, beside
// decoding and framing the same files in a loop without the window, in one run.
// Two folders, made once under /tmp and reused: 5,000 small pictures (100 x 100,
// half PNG, half JPEG) and 300 camera-like 6000 x 4000 JPEGs that differ from
// each other, the latter also beside `djpeg -scale 1/8` over the same files. The visit runs twice: its
// ticks one after another (the build's own work), and on the 75 ms thumbnail
// timer through the event loop (what a user waits). The visits decode ahead
// on one worker per core but one (run under taskset for fewer cores); the
// loop decodes on one thread as a build without workers did. "peak_MB" is
// the process's peak resident memory during each figure.

#include "CameraPhoto.h"
#include "main/catalogue/Catalogue.h"
#include "platform/classes/FileSearch.h"
#include "platform/core/Paths.h"
#include "platform/forms/Timer.h"
#include "platform/graphics/Bitmap.h"
#include "tests/support/FakeView.h"

#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QProcess>
#include <benchmark/benchmark.h>
#include <cmath>
#include <cstring>
#include <random>

namespace {

const QString Root = QStringLiteral("/tmp/pixvale-bench-visit");
constexpr int SmallCount = 5000;
constexpr int CameraCount = 300;

// 5,000 pictures of 100 x 100 with shapes and noise, alternately PNG and JPEG.
QString SmallFolder()
{
    const QString native = Root + QStringLiteral("/small");
    if (QDir(native).entryList(QDir::Files).size() == SmallCount)
        return native;
    QDir(native).removeRecursively();
    QDir().mkpath(native);
    std::mt19937 random(7);
    for (int i = 0; i < SmallCount; ++i) {
        QImage image(100, 100, QImage::Format_RGB32);
        image.fill(QColor::fromHsv(int(random() % 360), 120, 200));
        QPainter painter(&image);
        painter.setBrush(QColor::fromHsv(int(random() % 360), 200, 150));
        painter.drawEllipse(int(random() % 50), int(random() % 50), 40, 30);
        painter.end();
        for (int n = 0; n < 300; ++n)
            image.setPixel(int(random() % 100), int(random() % 100), random() | 0xFF000000u);
        const bool png = i % 2 == 0;
        image.save(native + QStringLiteral("/pic_%1.%2").arg(i, 4, 10, QLatin1Char('0')).arg(png ? "png" : "jpg"),
                   png ? "PNG" : "JPEG", png ? -1 : 90);
    }
    return native;
}

// CameraCount camera-like photos, each the photo shifted sideways by its own
// amount and written at its own quality, so no two files hold the same data.
QString CameraFolder()
{
    const QString native = Root + QStringLiteral("/camera");
    if (QDir(native).entryList(QDir::Files).size() == CameraCount)
        return native;
    QDir(native).removeRecursively();
    QDir().mkpath(native);
    const QImage photo(CameraJpeg());
    QImage shifted(photo.size(), photo.format());
    const int rowBytes = int(photo.bytesPerLine());
    const int pixelBytes = photo.depth() / 8;
    for (int i = 0; i < CameraCount; ++i) {
        const int shift = (i * 97 % photo.width()) * pixelBytes;
        for (int y = 0; y < photo.height(); ++y) {
            const uchar* from = photo.constScanLine(y);
            uchar* to = shifted.scanLine(y);
            std::memcpy(to, from + shift, size_t(rowBytes - shift));
            std::memcpy(to + rowBytes - shift, from, size_t(shift));
        }
        shifted.save(native + QStringLiteral("/IMG_%1.jpg").arg(i, 4, 10, QLatin1Char('0')), "JPEG", 75 + i % 20);
    }
    return native;
}

// The peak resident memory starts again from the current one.
void ResetPeakMemory()
{
    QFile file(QStringLiteral("/proc/self/clear_refs"));
    if (file.open(QIODevice::WriteOnly))
        file.write("5");
}

double PeakMemoryMB()
{
    QFile file(QStringLiteral("/proc/self/status"));
    if (!file.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : file.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').first().toDouble() / 1024;
    return 0;
}

// The catalogue's view with Timer1 as the window has it: a 75 ms platform timer.
struct TimedView : FakeView {
    TTimer timer{75, false};
    void SetTimer1Enabled(bool enabled) override
    {
        FakeView::SetTimer1Enabled(enabled);
        timer.Enabled = enabled;
    }
    void Timer1TickSoon() override
    {
        FakeView::Timer1TickSoon();
        timer.TickSoon();
    }
};

// A first visit of the folder: no cache, every entry built, the cache saved.
void Visit(benchmark::State& state, const QString& native, bool onTimer)
{
    const QString folder = ToDrivePath(native) + QLatin1Char('\\');
    ResetPeakMemory();
    for (auto _ : state) {
        state.PauseTiming();
        TimedView view;
        Catalogue catalogue(view);
        catalogue.ThumbCacheFolder = ToDrivePath(Root) + QStringLiteral("\\BaseThumbnail\\");
        catalogue.DeleteCacheFolder(catalogue.CacheFolderOf(folder));
        state.ResumeTiming();
        if (onTimer) {
            QEventLoop loop;
            view.timer.OnTimer = [&] {
                catalogue.Timer1Tick();
                if (!view.timer1)
                    loop.quit();
            };
            catalogue.LoadOrBuildFolder(folder, false);
            if (view.timer1)
                loop.exec();
        } else {
            catalogue.LoadOrBuildFolder(folder, false);
            while (view.timer1)
                catalogue.Timer1Tick();
        }
        state.PauseTiming();
        if (!catalogue.CacheIsCurrent(folder))
            state.SkipWithError("the visit left no current cache");
        state.ResumeTiming();
    }
    state.counters["peak_MB"] = PeakMemoryMB();
}

// The floor: each file decoded and framed into its cell in a loop.
void DecodeAndFrame(benchmark::State& state, const QString& native)
{
    QStringList paths;
    for (const QString& name : QDir(native).entryList(QDir::Files, QDir::Name))
        paths << ToDrivePath(native + QLatin1Char('/') + name);
    ResetPeakMemory();
    for (auto _ : state) {
        FakeView view;
        Catalogue catalogue(view);
        for (const QString& path : paths) {
            TBitmap cell;
            MakeBlankCell(cell, catalogue.Colours);
            catalogue.MakeThumbnail(path, cell);
            benchmark::DoNotOptimize(cell.ScanLine(0));
        }
    }
    state.counters["peak_MB"] = PeakMemoryMB();
}

void BM_SmallFolderDecodeAndFrameLoop(benchmark::State& state) { DecodeAndFrame(state, SmallFolder()); }
void BM_SmallFolderFirstVisitTicks(benchmark::State& state) { Visit(state, SmallFolder(), false); }
void BM_SmallFolderFirstVisitOnTimer(benchmark::State& state) { Visit(state, SmallFolder(), true); }
void BM_CameraFolderDecodeAndFrameLoop(benchmark::State& state) { DecodeAndFrame(state, CameraFolder()); }
void BM_CameraFolderFirstVisitTicks(benchmark::State& state) { Visit(state, CameraFolder(), false); }
void BM_CameraFolderFirstVisitOnTimer(benchmark::State& state) { Visit(state, CameraFolder(), true); }

// `djpeg -scale 1/8` run over every file of the camera folder by one shell.
void BM_CameraFolderDjpegEighth(benchmark::State& state)
{
    const QString native = CameraFolder();
    for (auto _ : state) {
        QProcess shell;
        shell.start(QStringLiteral("/bin/sh"),
                    {QStringLiteral("-c"),
                     QStringLiteral("for f in \"$0\"/*.jpg; do djpeg -scale 1/8 \"$f\" >/dev/null || exit 1; done"),
                     native});
        if (!shell.waitForFinished(-1) || shell.exitCode() != 0)
            state.SkipWithError("djpeg failed");
    }
}

}  // namespace

BENCHMARK(BM_SmallFolderDecodeAndFrameLoop)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);
BENCHMARK(BM_SmallFolderFirstVisitTicks)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);
BENCHMARK(BM_SmallFolderFirstVisitOnTimer)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);
BENCHMARK(BM_CameraFolderDjpegEighth)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);
BENCHMARK(BM_CameraFolderDecodeAndFrameLoop)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);
BENCHMARK(BM_CameraFolderFirstVisitTicks)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);
BENCHMARK(BM_CameraFolderFirstVisitOnTimer)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);
