// Print Image(s) and Create Exe on camera-like pictures, each timed beside a
// yardstick in the same iteration; the counter "ratio" is ours over it.
//   PrintPreview: four 6000 x 4000 JPEG pictures read for a preview page of
//                 two columns of two (LoadImage of the print window: the
//                 decode at the scale that covers the cell and the fit),
//                 beside "djpeg -scale 1/8" of the four files.
//   Pack:         twenty such JPEG files packed into "Pack.kfx", beside
//                 zlib's compress2 at level 9 of their bytes in memory.
// Files go to /dev/shm when it exists, so that the disk does not take part.

#include "bench/Smoke.h"
#include "output/pack/PackFile.h"
#include "output/print/PrintImageForm.h"
#include "platform/core/Paths.h"
#include "platform/graphics/Canvas.h"
#include "platform/graphics/Jpeg.h"
#include "tests/support/Tools.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <zlib.h>

#include <chrono>
#include <vector>

namespace {

const int kWidth = SmokeOr(6000, 600);
const int kHeight = SmokeOr(4000, 400);

using Clock = std::chrono::steady_clock;

double Seconds(Clock::time_point since) { return std::chrono::duration<double>(Clock::now() - since).count(); }

QString Scratch()
{
    return QDir(QStringLiteral("/dev/shm")).exists() ? QStringLiteral("/dev/shm/pixvale-bench-XXXXXX") : QString();
}

// A folder of camera-like JPEG files (smooth shapes with sensor noise,
// quality 92), made once.
class Photos {
public:
    explicit Photos(int count)
    {
        QRandomGenerator random(42);
        for (int i = 0; i < count; ++i) {
            TBitmap bitmap(kWidth, kHeight, pf24bit);
            for (int y = 0; y < kHeight; ++y) {
                uint8_t* row = bitmap.ScanLine(y);
                for (int x = 0; x < kWidth; ++x) {
                    const int noise = int(random.bounded(12));
                    row[3 * x] = uint8_t((x / 24 + i * 13) % 200 + noise);
                    row[3 * x + 1] = uint8_t((y / 16 + x / 40) % 220 + noise);
                    row[3 * x + 2] = uint8_t(((x + y) / 30) % 230 + noise);
                }
            }
            TJPEGImage jpeg;
            jpeg.CompressionQuality = 92;
            jpeg.Assign(bitmap);
            const QString file = dir_.filePath(QStringLiteral("photo%1.jpg").arg(i));
            jpeg.SaveToFile(ToDrivePath(file));
            files_ << file;
        }
    }
    const QStringList& Files() const { return files_; }

private:
    QTemporaryDir dir_{Scratch()};
    QStringList files_;
};

void PrintPreview(benchmark::State& state)
{
    static const Photos photos(4);
    TPrintImageForm form;
    const QSize cell(128, 181);  // a cell of two columns of two on the preview's A4 paper
    double ratio = 0;
    for (auto _ : state) {
        Clock::time_point start = Clock::now();
        for (const QString& file : photos.Files()) {
            TBitmap loaded;
            const QSize own = form.LoadImage(loaded, ToDrivePath(file), cell);
            const QSize fitted = FitPicture(own.width(), own.height(), cell.width(), cell.height());
            TBitmap picture(fitted.width(), fitted.height());
            picture.Canvas().StretchDraw(Rect(0, 0, fitted.width(), fitted.height()), loaded);
            benchmark::DoNotOptimize(picture.ScanLine(0));
        }
        const double ours = Seconds(start);
        start = Clock::now();
        for (const QString& file : photos.Files())
            RunTool(QStringLiteral("djpeg"), {"-scale", "1/8", "-outfile", "/dev/null", file});
        ratio += ours / Seconds(start);
    }
    state.counters["ratio"] = ratio / double(state.iterations());
}
BENCHMARK(PrintPreview)->Unit(benchmark::kMillisecond)->Iterations(5);

void Pack(benchmark::State& state)
{
    static const Photos photos(20);
    QTemporaryDir dir(Scratch());
    QStringList files;
    for (const QString& file : photos.Files())
        files << ToDrivePath(file);
    const QString pack = ToDrivePath(dir.filePath(QStringLiteral("Pack.kfx")));
    double ratio = 0;
    for (auto _ : state) {
        Clock::time_point start = Clock::now();
        WritePackFile(files, pack, nullptr);
        const double ours = Seconds(start);
        start = Clock::now();
        for (const QString& file : photos.Files()) {
            QFile source(file);
            source.open(QIODevice::ReadOnly);
            const QByteArray bytes = source.readAll();
            std::vector<Bytef> out(compressBound(uLong(bytes.size())));
            uLongf size = uLongf(out.size());
            compress2(out.data(), &size, reinterpret_cast<const Bytef*>(bytes.constData()), uLong(bytes.size()), 9);
            benchmark::DoNotOptimize(out.data());
        }
        ratio += ours / Seconds(start);
    }
    state.counters["ratio"] = ratio / double(state.iterations());
}
BENCHMARK(Pack)->Unit(benchmark::kMillisecond)->Iterations(2);

}  // namespace
