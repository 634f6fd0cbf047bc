// Frames of a 1920 x 1080 MPEG-4 AVI (320 x 180 in the smoke run; 10 s, 25
// frames a second, a key frame every 250) and of a synthetic camera, each timed
// beside the ffmpeg program in the same iteration; the counter "ratio" is ours
// over the yardstick's.
//   SnapshotAtRandom: one frame at each of six random positions through a
//     just-opened reader, beside "ffmpeg -ss T -i clip.avi -frames:v 1 -f null -"
//     less the program's start-up ("-frames:v 0"), on one core, the runs
//     taking turns over nine rounds, compared by their medians.
//   SnapshotsWhilePlaying: 250 frames 40 ms apart, beside
//     "ffmpeg -t 10 -i clip.avi -pix_fmt bgr24 -f null -".
//   Recording: 10 s of a 1280 x 720, 30 fps synthetic camera recorded raw
//     on two cores; the counter "frames" is what the clip holds (300 expected),
//     "expected" what the time from start to stop holds at 30 a second.

#include "bench/Smoke.h"
#include "bench/main/window/Median.h"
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
#include <cmath>
#include <random>
#include <sched.h>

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
        QString clip = dir.filePath(QStringLiteral("clip.avi"));
        RunTool(QStringLiteral("ffmpeg"),
                {"-v", "error", "-f", "lavfi", "-i",
                 SmokeOr(QStringLiteral("testsrc2=size=1920x1080:rate=25"),
                         QStringLiteral("testsrc2=size=320x180:rate=25")),
                 "-t", "10", "-c:v", "mpeg4", "-g", "250", "-q:v", "5", clip});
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

// Keeps the process and the programs it starts on the last cores it may use
// while it lives, so that rounds compared with each other share one machine's
// load; the previous set comes back after.
class Pinned {
public:
    explicit Pinned(int cores)
    {
        sched_getaffinity(0, sizeof(previous_), &previous_);
        cpu_set_t pinned;
        CPU_ZERO(&pinned);
        for (int cpu = CPU_SETSIZE - 1; cpu >= 0 && CPU_COUNT(&pinned) < cores; --cpu)
            if (CPU_ISSET(cpu, &previous_))
                CPU_SET(cpu, &pinned);
        sched_setaffinity(0, sizeof(pinned), &pinned);
    }
    ~Pinned() { sched_setaffinity(0, sizeof(previous_), &previous_); }
    Pinned(const Pinned&) = delete;
    Pinned& operator=(const Pinned&) = delete;

private:
    cpu_set_t previous_;
};

// Each round visits the positions in turn; at each, our frame through a
// just-opened reader (the grabber's graph is open when it snaps), then
// ffmpeg's start-up and ffmpeg's frame, one after the other. The medians per
// position are summed: ratio = ours / (ffmpeg's frame - its start-up).
void SnapshotAtRandom(benchmark::State& state)
{
    const QString& clip = BigClip();
    const Pinned pinned(1);
    std::mt19937 random(7);
    std::vector<int> positions(6);
    for (int& position : positions)
        position = std::uniform_int_distribution<int>(0, 9900)(random);
    std::vector<std::vector<double>> ours(positions.size()), startUps(positions.size()), tools(positions.size());
    for (auto _ : state) {
        for (size_t p = 0; p < positions.size(); ++p) {
            {
                FrameReader reader(clip);
                TBitmap frame;
                const Clock::time_point start = Clock::now();
                reader.FrameAt(positions[p], frame);
                ours[p].push_back(Seconds(start));
                benchmark::DoNotOptimize(frame.ScanLine(0));
            }
            const QString at = QString::number(positions[p] / 1000.0, 'f', 3);
            startUps[p].push_back(
                TimeTool({"-v", "error", "-ss", at, "-i", clip, "-frames:v", "0", "-f", "null", "-"}));
            tools[p].push_back(TimeTool({"-v", "error", "-ss", at, "-i", clip, "-frames:v", "1", "-f", "null", "-"}));
        }
    }
    double oursTotal = 0, toolTotal = 0;
    for (size_t p = 0; p < positions.size(); ++p) {
        oursTotal += Median(ours[p]);
        toolTotal += Median(tools[p]) - Median(startUps[p]);
    }
    state.counters["ratio"] = oursTotal / std::max(toolTotal, 1e-6);
    state.counters["ours_ms"] = oursTotal / double(positions.size()) * 1e3;
    state.counters["ffmpeg_ms"] = toolTotal / double(positions.size()) * 1e3;
}
BENCHMARK(SnapshotAtRandom)->Iterations(9)->Unit(benchmark::kMillisecond)->UseRealTime();

void SnapshotsWhilePlaying(benchmark::State& state)
{
    const QString& clip = BigClip();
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
    const Pinned pinned(2);
    double frames = 0, recorded = 0;
    for (auto _ : state) {
        const QString clip = dir.filePath(QStringLiteral("take.avi"));
        {
            CaptureRecorder recorder(
                clip, RecorderInput{{"Cam", "lavfi", "testsrc2=size=1280x720:rate=30,format=bgr24"}, std::nullopt},
                std::nullopt);
            const Clock::time_point started = Clock::now();
            QThread::msleep(10000);
            recorded = Seconds(started);
            recorder.Stop();
        }
        frames = double(FrameMd5s(clip).size());
        QFile::remove(clip);
    }
    state.counters["frames"] = frames;
    // What 30 frames a second give for the time between start and stop as
    // this program saw it (a stop that comes late records longer).
    state.counters["expected"] = std::floor(recorded * 30);
}
BENCHMARK(Recording)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
