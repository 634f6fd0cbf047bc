// Frames of a 1920 x 1080 MPEG-4 AVI (10 s, 25 frames a second, a key frame
// every 250) and of a synthetic camera, each timed beside the ffmpeg program
// in the same iteration; the counter "ratio" is ours over the yardstick's.
//   SnapshotAtRandom: one frame at a random position through a fresh reader,
//     beside "ffmpeg -ss T -i clip.avi -frames:v 1 -f null -" less the
//     program's start-up ("-frames:v 0").
//   SnapshotsWhilePlaying: 250 frames 40 ms apart, beside
//     "ffmpeg -t 10 -i clip.avi -pix_fmt bgr24 -f null -".
//   Recording: 10 s of a 1280 x 720, 30 fps synthetic camera recorded raw;
//     the counter "frames" is what the clip holds (300 expected).

#include "platform/graphics/Bitmap.h"
#include "platform/media/CaptureRecorder.h"
#include "platform/media/FrameReader.h"
#include "tests/support/ClipOracle.h"
#include "tests/support/Tools.h"

#include <QDir>
#include <QTemporaryDir>
#include <QThread>

#include <benchmark/benchmark.h>

#include <chrono>
#include <random>

namespace {

using Clock = std::chrono::steady_clock;

double Seconds(Clock::time_point since) { return std::chrono::duration<double>(Clock::now() - since).count(); }

QString Scratch()
{
    return QDir(QStringLiteral("/dev/shm")).exists() ? QStringLiteral("/dev/shm/pixvale-bench-XXXXXX") : QString();
}

const QString& BigClip()
{
    static QTemporaryDir dir(Scratch());
    static const QString path = [] {
        const QString clip = dir.filePath(QStringLiteral("clip.avi"));
        RunTool(QStringLiteral("ffmpeg"),
                {"-v", "error", "-f", "lavfi", "-i", "testsrc2=size=1920x1080:rate=25", "-t", "10", "-c:v", "mpeg4",
                 "-g", "250", "-q:v", "5", clip});
        return clip;
    }();
    return path;
}

double TimeTool(const QStringList& arguments)
{
    const Clock::time_point start = Clock::now();
    RunTool(QStringLiteral("ffmpeg"), arguments);
    return Seconds(start);
}

void SnapshotAtRandom(benchmark::State& state)
{
    const QString clip = BigClip();
    std::mt19937 random(7);
    double ratio = 0;
    for (auto _ : state) {
        const int position = std::uniform_int_distribution<int>(0, 9900)(random);
        Clock::time_point start = Clock::now();
        {
            FrameReader reader(clip);
            TBitmap frame;
            reader.FrameAt(position, frame);
            benchmark::DoNotOptimize(frame.ScanLine(0));
        }
        const double ours = Seconds(start);
        const QString at = QString::number(position / 1000.0, 'f', 3);
        const double startUp = TimeTool({"-v", "error", "-ss", at, "-i", clip, "-frames:v", "0", "-f", "null", "-"});
        const double tool = TimeTool({"-v", "error", "-ss", at, "-i", clip, "-frames:v", "1", "-f", "null", "-"});
        ratio = ours / std::max(tool - startUp, 1e-6);
    }
    state.counters["ratio"] = ratio;
}
BENCHMARK(SnapshotAtRandom)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

void SnapshotsWhilePlaying(benchmark::State& state)
{
    const QString clip = BigClip();
    double ratio = 0;
    for (auto _ : state) {
        Clock::time_point start = Clock::now();
        {
            FrameReader reader(clip);
            TBitmap frame;
            for (int i = 0; i < 250; ++i) {
                reader.FrameAt(40 * i, frame);
                benchmark::DoNotOptimize(frame.ScanLine(0));
            }
        }
        const double ours = Seconds(start);
        const double tool = TimeTool({"-v", "error", "-t", "10", "-i", clip, "-pix_fmt", "bgr24", "-f", "null", "-"});
        ratio = ours / tool;
    }
    state.counters["ratio"] = ratio;
}
BENCHMARK(SnapshotsWhilePlaying)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

void Recording(benchmark::State& state)
{
    QTemporaryDir dir(Scratch());
    double frames = 0;
    for (auto _ : state) {
        const QString clip = dir.filePath(QStringLiteral("take.avi"));
        {
            CaptureRecorder recorder(
                clip, RecorderInput{{"Cam", "lavfi", "testsrc2=size=1280x720:rate=30,format=bgr24"}, std::nullopt},
                std::nullopt);
            QThread::msleep(10000);
            recorder.Stop();
        }
        frames = double(FrameMd5s(clip).size());
        QFile::remove(clip);
    }
    state.counters["frames"] = frames;
}
BENCHMARK(Recording)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
