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
// /dev/shm when it exists, so that the disk does not take part.

#include "output/AviWriter_2.h"
#include "output/film/ClipFrames.h"
#include "platform/classes/Texts.h"
#include "platform/core/Paths.h"
#include "tests/support/Tools.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <chrono>
#include <sys/resource.h>

namespace {

constexpr int kPictures = 100;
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

// p000.jpg .. p099.jpg: ten distinct 6000 x 4000 pictures, each under ten names.
class Pictures {
public:
    Pictures()
        : dir_(QDir(QStringLiteral("/dev/shm")).exists() ? QStringLiteral("/dev/shm/pixvale-bench-XXXXXX") : QString())
    {
        RunTool(QStringLiteral("ffmpeg"),
                {"-v", "error", "-y", "-f", "lavfi", "-i", "testsrc2=size=6000x4000:rate=1,noise=alls=12:allf=t",
                 "-frames:v", QString::number(kDistinct), "-q:v", "3", "-pix_fmt", "yuvj420p",
                 dir_.filePath("d%d.jpg")});
        for (int i = 0; i < kPictures; ++i) {
            const QString name = QStringLiteral("p%1.jpg").arg(i, 3, 10, QLatin1Char('0'));
            QFile::link(dir_.filePath(QStringLiteral("d%1.jpg").arg(i % kDistinct + 1)), dir_.filePath(name));
            plan_.paths << ToDrivePath(dir_.filePath(name));
        }
    }
    QString File(const QString& name) const { return dir_.filePath(name); }
    ClipPlan Plan(bool wipe) const
    {
        ClipPlan plan = plan_;
        plan.transition = wipe;
        return plan;
    }

private:
    QTemporaryDir dir_;
    ClipPlan plan_;
};

const Pictures& Files()
{
    static const Pictures pictures;
    return pictures;
}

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

// ffmpeg encoding 5,148 frames of 720 x 576 from raw bgr24 input (52 frames read 99 times).
double FfmpegFromRaw()
{
    static const QString raw = [] {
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
    const Clock::time_point start = Clock::now();
    RunTool(QStringLiteral("ffmpeg"),
            {"-v",        "error",    "-y",       "-stream_loop", "98",      "-f",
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

BENCHMARK(FilmClip)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(FilmClipWipe)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);
