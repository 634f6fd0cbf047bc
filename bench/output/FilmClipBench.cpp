// A film clip of 100 camera-like 24-megapixel JPEGs, MJPG 720 x 576 at
// "High", stretched, each side on one thread, timed beside the ffmpeg
// program in the same iteration:
//   FilmClip:      one frame per picture, beside ffmpeg reading the JPEGs,
//                  scaling by nearest pixel and encoding the same way;
//                  the counter "ratio" is the clip's time over ffmpeg's.
//   FilmClipWipe:  "Wipe: Left to Right" (5,148 frames), beside that ffmpeg
//                  run plus ffmpeg encoding 5,148 frames from raw input;
//                  "ratio" is the clip's time over the two runs'.
// "peak_mb" is this process's peak resident memory after the clip (ffmpeg
// runs in processes of its own); a 24-megapixel picture decoded whole takes 72 MB.
// The pictures are ten distinct ones under a hundred names; files go to
// /dev/shm when it exists, so that the disk does not take part. The arguments
// are the number of pictures and their width; the runs of 2 pictures of 600 x
// 400 only show that each road still runs (a sanitizer build refuses 24 MP).

#include "output/AviWriter_2.h"
#include "output/film/ClipFrames.h"
#include "platform/classes/Texts.h"
#include "platform/core/Paths.h"
#include "tests/support/Tools.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <sys/resource.h>

namespace {

constexpr int kDistinct = 10;
constexpr int kWidth = 720;
constexpr int kHeight = 576;
constexpr int kQuality = 8000;  // "High"

using Clock = std::chrono::steady_clock;

double PeakMegabytes()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_maxrss) / 1024;
}

double Seconds(Clock::time_point since) { return std::chrono::duration<double>(Clock::now() - since).count(); }

QString Quantiser() { return QString::number(31 - Round(29.0L * kQuality / 10000)); }

// p000.jpg .. p099.jpg for 100: ten distinct 6000 x 4000 pictures (for that
// width), each under ten names (as many distinct ones as pictures when fewer).
class Pictures {
public:
    Pictures(int count, int width)
        : width_(width),
          dir_(QDir(QStringLiteral("/dev/shm")).exists() ? QStringLiteral("/dev/shm/pixvale-bench-XXXXXX") : QString())
    {
        RunTool(QStringLiteral("ffmpeg"),
                {"-v", "error", "-y", "-f", "lavfi", "-i",
                 QStringLiteral("testsrc2=size=%1x%2:rate=1,noise=alls=12:allf=t").arg(width).arg(width * 2 / 3),
                 "-frames:v", QString::number(std::min(count, kDistinct)), "-q:v", "3", "-pix_fmt", "yuvj420p",
                 dir_.filePath("d%d.jpg")});
        for (int i = 0; i < count; ++i) {
            const QString name = QStringLiteral("p%1.jpg").arg(i, 3, 10, QLatin1Char('0'));
            QFile::link(dir_.filePath(QStringLiteral("d%1.jpg").arg(i % kDistinct + 1)), dir_.filePath(name));
            plan_.paths << ToDrivePath(dir_.filePath(name));
        }
    }
    int Count() const { return int(plan_.paths.size()); }
    int Width() const { return width_; }
    QString File(const QString& name) const { return dir_.filePath(name); }
    ClipPlan Plan(bool wipe) const
    {
        ClipPlan plan = plan_;
        plan.transition = wipe;
        return plan;
    }

private:
    int width_;
    QTemporaryDir dir_;
    ClipPlan plan_;
};

// The pictures of the benchmark that runs (one count at a time).
std::unique_ptr<Pictures> TheFiles;

const Pictures& Files(int count, int width)
{
    if (!TheFiles || TheFiles->Count() != count || TheFiles->Width() != width)
        TheFiles = std::make_unique<Pictures>(count, width);
    return *TheFiles;
}

const Pictures& Files() { return *TheFiles; }

// ffmpeg's clip of the JPEGs: one frame a second, nearest-pixel scaling, MJPG at the same quantiser.
double FfmpegFromJpegs()
{
    const Clock::time_point start = Clock::now();
    RunTool(QStringLiteral("ffmpeg"),
            {"-v",
             "error",
             "-y",
             "-threads",
             "1",
             "-filter_threads",
             "1",
             "-framerate",
             "1",
             "-i",
             Files().File("p%03d.jpg"),
             "-vf",
             "scale=720:576:flags=neighbor",
             "-c:v",
             "mjpeg",
             "-q:v",
             Quantiser(),
             "-pix_fmt",
             "yuvj420p",
             "-threads",
             "1",
             Files().File("ffmpeg.avi")});
    return Seconds(start);
}

// ffmpeg encoding 5,148 frames of 720 x 576 from raw bgr24 input (52 frames
// read 99 times), or 52 for each step between pictures when fewer.
double FfmpegFromRaw()
{
    const QString raw = [] {
        QFile file(Files().File("frames.bgr"));
        file.open(QIODevice::WriteOnly);
        QByteArray frame(qsizetype(kWidth) * kHeight * 3, Qt::Uninitialized);
        for (int f = 0; f < 52; ++f) {
            for (qsizetype i = 0; i < frame.size(); ++i)
                frame[i] = char((i / 3 % kWidth) / 3 + f * 5 + (i % 3) * 40);
            file.write(frame);
        }
        return file.fileName();
    }();
    const QString loops = QString::number(std::max(0, Files().Count() - 2));
    const Clock::time_point start = Clock::now();
    RunTool(QStringLiteral("ffmpeg"),
            {"-v",        "error",    "-y",       "-stream_loop", loops,     "-f",
             "rawvideo",  "-pix_fmt", "bgr24",    "-s",           "720x576", "-r",
             "25",        "-i",       raw,        "-c:v",         "mjpeg",   "-q:v",
             Quantiser(), "-pix_fmt", "yuvj420p", "-threads",     "1",       Files().File("raw.avi")});
    return Seconds(start);
}

double OurClip(bool wipe)
{
    const Clock::time_point start = Clock::now();
    TAviWriter_2 writer;
    writer.SetWidth(kWidth);
    writer.SetHeight(kHeight);
    writer.SetQuality(kQuality);
    writer.SetCompressor(QStringLiteral("MJPG"));
    writer.Setfilename(ToDrivePath(Files().File("clip.avi")));
    const ClipFrameMaker maker(FrameRoute{kWidth, kHeight, pf24bit, true, true});
    int frames = 0;
    WriteClipFrames(
        maker, writer, Files().Plan(wipe), [](int) {}, [] {}, frames);
    writer.FinishFrames();
    writer.FinalizeVideo();
    return Seconds(start);
}

void FilmClip(benchmark::State& state)
{
    Files(int(state.range(0)), int(state.range(1)));
    double ratio = 0;
    for (auto _ : state) {
        const double yardstick = FfmpegFromJpegs();
        const double ours = OurClip(false);
        state.SetIterationTime(ours);
        ratio += ours / yardstick;
    }
    state.counters["ratio"] = ratio / double(state.iterations());
    state.counters["peak_mb"] = PeakMegabytes();
}

void FilmClipWipe(benchmark::State& state)
{
    Files(int(state.range(0)), int(state.range(1)));
    double ratio = 0;
    for (auto _ : state) {
        const double yardstick = FfmpegFromJpegs() + FfmpegFromRaw();
        const double ours = OurClip(true);
        state.SetIterationTime(ours);
        ratio += ours / yardstick;
    }
    state.counters["ratio"] = ratio / double(state.iterations());
    state.counters["peak_mb"] = PeakMegabytes();
}

}  // namespace

BENCHMARK(FilmClip)->Args({100, 6000})->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(FilmClipWipe)->Args({100, 6000})->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(FilmClip)->Args({2, 600})->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(FilmClipWipe)->Args({2, 600})->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);
