// Flip Vertically, Flip Right and Resize to half of camera photos (6000 x 4000
// JPEGs of about 8 MB with their camera data and an embedded thumbnail) by the
// main window with Overwrite, beside a Pillow loop over copies of the same
// photos in the same iteration: decode, the same edit, encode at the window's
// JPEG quality with 4:2:0 subsampling and the EXIF kept, on one thread, each
// file written to a temporary file, synced and renamed over the photo as the
// window's save writes it. The argument is the number of photos: 50 as a
// user's batch, 3 as the smallest case, which runs in seconds.
//
// Counters: "vs_pillow" is the batch's time over the Pillow loop's, "pillow_s"
// the loop's seconds; "cpu_vs_pillow" the batch's processor time (every
// thread of this process) over the loop's, which a busy machine disturbs less
// than the times on the wall. The photo is made once under /tmp and reused; the
// photos and the folder's cache are put back (and synced) before every batch,
// outside the timing.
//
// The smallest case alone: bench_batch --benchmark_filter=/3/ (on photos of
// 600 x 400 with PIXVALE_BENCH_SMOKE set).

#include "bench/Smoke.h"
#include "bench/main/catalogue/CameraPhoto.h"
#include "bench/main/window/BenchWindow.h"
#include "editing/filters/ResizeForm.h"
#include "platform/core/Paths.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QProcess>
#include <QRadioButton>
#include <QScopeGuard>
#include <memory>
#include <sys/resource.h>
#include <unistd.h>

namespace {

const QString Root = QStringLiteral("/tmp/pixvale-bench-batch");
const QString Photos = QStringLiteral("C:\\photos\\");
const QString Empty = QStringLiteral("C:\\empty\\");
const QString PillowFolder = Root + QStringLiteral("/pillow");

// The Pillow loop: argv is the operation, the quality and the files; prints
// the loop's seconds and its processor seconds.
const char* const PillowLoop = R"(
import os, sys, time
from PIL import Image
op, quality, files = sys.argv[1], int(sys.argv[2]), sys.argv[3:]
start, processor = time.perf_counter(), time.process_time()
for path in files:
    with Image.open(path) as im:
        exif = im.info.get("exif", b"")
        im.load()
        if op == "flip":
            out = im.transpose(Image.Transpose.FLIP_TOP_BOTTOM)
        elif op == "turn":
            out = im.transpose(Image.Transpose.ROTATE_270)
        else:
            out = im.resize((im.width // 2, im.height // 2), Image.Resampling.BILINEAR)
    temporary = path + ".tmp"
    with open(temporary, "wb") as f:
        out.save(f, "JPEG", quality=quality, subsampling=2, exif=exif)
        f.flush()
        os.fsync(f.fileno())
    os.replace(temporary, path)
print(time.perf_counter() - start, time.process_time() - processor)
)";

QString PhotoName(int i) { return QStringLiteral("IMG_%1.jpg").arg(i, 4, 10, QLatin1Char('0')); }

// The camera photo with a camera's EXIF data and a 160 x 120 embedded
// thumbnail, made once by ImageMagick and exiftool.
QString ExifPhoto()
{
    QString path = Root + SmokeOr(QStringLiteral("/source/photo.jpg"), QStringLiteral("/source/smoke.jpg"));
    if (QFile::exists(path))
        return path;
    QDir().mkpath(Root + QStringLiteral("/source"));
    const QString thumb = Root + QStringLiteral("/source/thumb.jpg");
    const QString made = path + QStringLiteral(".made");
    QProcess::execute(QStringLiteral("convert"),
                      {CameraJpeg(), QStringLiteral("-thumbnail"), QStringLiteral("160x120"), thumb});
    QProcess::execute(QStringLiteral("exiftool"),
                      {QStringLiteral("-q"), QStringLiteral("-Make=Canon"), QStringLiteral("-Model=Canon EOS 80D"),
                       QStringLiteral("-DateTimeOriginal=2024:06:01 12:30:00"), QStringLiteral("-ISO=200"),
                       QStringLiteral("-GPSLatitude=48.2"), QStringLiteral("-GPSLatitudeRef=N"),
                       QStringLiteral("-GPSLongitude=16.37"), QStringLiteral("-GPSLongitudeRef=E"),
                       QStringLiteral("-ThumbnailImage<=") + thumb, QStringLiteral("-o"), made, CameraJpeg()});
    QFile::rename(made, path);
    return path;
}

// Wall and processor seconds of a run.
struct Seconds {
    double wall = 0, processor = 0;
};

// The processor seconds of every thread of this process so far.
double ProcessorSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    const auto seconds = [](const timeval& t) { return double(t.tv_sec) + double(t.tv_usec) / 1e6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

void CopyFile(const QString& from, const QString& to)
{
    QFile::remove(to);
    QFile::copy(from, to);
}

// count copies of the photo in the folder (native), and nothing else.
void PutPhotos(const QString& folder, int count)
{
    QDir dir(folder);
    dir.removeRecursively();
    QDir().mkpath(folder);
    for (int i = 0; i < count; ++i)
        CopyFile(ExifPhoto(), dir.filePath(PhotoName(i)));
}

struct Window : BenchWindow {
    std::unique_ptr<TResizeForm> resize = std::make_unique<TResizeForm>();

    Window()
    {
        resize->UseDoors(*form);
        AttachEditingCommands(*form, {.message = message.get(), .resize = resize.get()});
    }

    // The photos put back, the folder shown with all of them selected, and
    // the command run on them with Overwrite; returns its seconds.
    Seconds Run(const QString& handler, int count)
    {
        {
            // Written out before the timing starts: every save syncs its
            // file, and would wait for these copies too.
            const auto written = qScopeGuard([] { ::sync(); });
            PutPhotos(ToNativePath(Photos), count);
            Show(Photos, Empty);
        }
        for (int row = 0; row < form->RowCount(); ++row)
            form->SetRowSelected(row, true);
        form->SetItemIndex(0);
        if (handler == QLatin1String("ToolButton4Click")) {
            dialogs->OnFormOf<TResizeForm>([](TResizeForm& f) {
                f.RadioButton2->click();
                f.Edit4->setText(QStringLiteral("50"));
                f.Edit5->setText(QStringLiteral("50"));
                f.BitBtn7->click();
            });
        } else {
            dialogs->OnFormOf<TMessageForm>([](TMessageForm& f) { f.BitBtn2->click(); });
        }
        QElapsedTimer clock;
        const double processor = ProcessorSeconds();
        clock.start();
        form->RunCommand(handler);
        return {clock.nsecsElapsed() / 1e9, ProcessorSeconds() - processor};
    }
};

std::unique_ptr<Window> TheWindowOrNone;

// The Pillow loop over count fresh copies of the photo; its seconds (none
// when it failed).
Seconds PillowSeconds(const QString& operation, int count)
{
    QStringList arguments{QStringLiteral("-c"), QString::fromLatin1(PillowLoop), operation,
                          QString::number(TheWindowOrNone->preferences->PictureSaveOptions().JpegQuality)};
    {
        const auto written = qScopeGuard([] { ::sync(); });
        PutPhotos(PillowFolder, count);
    }
    for (int i = 0; i < count; ++i)
        arguments << PillowFolder + QStringLiteral("/") + PhotoName(i);
    QProcess python;
    python.start(QStringLiteral("/usr/bin/python3"), arguments);
    python.waitForFinished(-1);
    const QList<QByteArray> figures = python.readAllStandardOutput().trimmed().split(' ');
    bool wallOk = false, processorOk = false;
    const Seconds seconds{figures.value(0).toDouble(&wallOk), figures.value(1).toDouble(&processorOk)};
    if (!wallOk || !processorOk || python.exitStatus() != QProcess::NormalExit || python.exitCode() != 0) {
        qWarning("The Pillow loop failed (exit %d): %s", python.exitCode(), python.readAllStandardError().constData());
        return {};
    }
    return seconds;
}

void BatchBesidePillow(benchmark::State& state, const QString& handler, const QString& operation)
{
    const int count = int(state.range(0));
    QDir().mkpath(ToNativePath(Empty));
    if (PillowSeconds(operation, 1).wall <= 0) {
        state.SkipWithError("Pillow (python3-pil) is not there");
        return;
    }
    Seconds batch, pillow;
    for (auto _ : state) {
        const Seconds seconds = TheWindowOrNone->Run(handler, count);
        batch.wall += seconds.wall;
        batch.processor += seconds.processor;
        state.SetIterationTime(seconds.wall);
        const Seconds loop = PillowSeconds(operation, count);
        if (loop.wall <= 0) {
            state.SkipWithError("the Pillow loop failed");
            break;
        }
        pillow.wall += loop.wall;
        pillow.processor += loop.processor;
    }
    state.counters["vs_pillow"] = batch.wall / pillow.wall;
    state.counters["pillow_s"] = pillow.wall / double(state.iterations());
    state.counters["cpu_vs_pillow"] = batch.processor / pillow.processor;
}

void BM_FlipVerticallyOverwrite(benchmark::State& state)
{
    BatchBesidePillow(state, QStringLiteral("ToolButton2Click"), QStringLiteral("flip"));
}
void BM_FlipRightOverwrite(benchmark::State& state)
{
    BatchBesidePillow(state, QStringLiteral("ToolButton17Click"), QStringLiteral("turn"));
}
void BM_ResizeHalfOverwrite(benchmark::State& state)
{
    BatchBesidePillow(state, QStringLiteral("ToolButton4Click"), QStringLiteral("resize"));
}

BENCHMARK(BM_FlipVerticallyOverwrite)
    ->Arg(50)
    ->Arg(3)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(SmokeOr<benchmark::IterationCount>(3, 1));
BENCHMARK(BM_FlipRightOverwrite)->Arg(50)->Arg(3)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_ResizeHalfOverwrite)->Arg(50)->Arg(3)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

int main(int argc, char** argv) { return RunWindowBenchmarks(argc, argv, Root, TheWindowOrNone); }
