// AVI clips of 720 x 576 frames, each timed beside a yardstick in the same
// iteration; the counter "ratio" is the clip's time over the yardstick's. The
// argument is the number of frames; the runs of 10 frames only show that each
// road still runs.
//   RawAvi:   1,000 frames through TAVICreator, beside one fwrite per frame of the same bytes.
//   MJPG/XVID: 500 frames through TAviWriter_2, beside the ffmpeg program encoding the same
//             frames from a raw bgr24 file with the same encoder, quantiser, pixel format,
//             key-frame interval and one thread.
// Files go to /dev/shm when it exists, so that the disk does not take part.

#include "output/AviWriter_2.h"
#include "platform/core/Paths.h"
#include "platform/media/Compressors.h"
#include "tests/support/Tools.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

namespace {

constexpr int kWidth = 720;
constexpr int kHeight = 576;
// Frames repeat as i % 8, so a clip of any length needs only 8 x 720 x 576 x 3 bytes of pictures,
// about 10 MB.
constexpr int kDistinctFrames = 8;
constexpr int kFrameTime = 40;
constexpr int kQuality = 8000;

using Clock = std::chrono::steady_clock;

// The steady clock never runs backwards, so a change of the system time during a run cannot make a
// span negative.
double Seconds(Clock::time_point since) { return std::chrono::duration<double>(Clock::now() - since).count(); }

QString Scratch()
{
    // QTemporaryDir replaces the X's with a unique suffix, so two runs at once do not share a
    // folder.
    return QDir(QStringLiteral("/dev/shm")).exists() ? QStringLiteral("/dev/shm/pixvale-bench-XXXXXX") : QString();
}

const std::vector<TBitmap>& Frames()
{
    // Built on the first call and kept for the life of the process. Both benchmarks call this
    // before they start a clock, so making the pictures is not timed.
    static const std::vector<TBitmap> frames = [] {
        std::vector<TBitmap> list;
        for (int f = 0; f < kDistinctFrames; ++f) {
            TBitmap bitmap(kWidth, kHeight, pf24bit);
            for (int y = 0; y < kHeight; ++y) {
                uint8_t* row = bitmap.ScanLine(y);
                for (int x = 0; x < kWidth; ++x) {
                    // Sums past 255 wrap round: in frame 7 at x = 719, 239 + 35 = 274 is stored as
                    // 18. The frame number moves the first and third byte of each pixel, so
                    // neighbouring frames differ, while the second byte is the same in every
                    // frame.
                    row[3 * x] = uint8_t(x / 3 + f * 5);
                    row[3 * x + 1] = uint8_t(y / 2 + ((x * y) >> 9));
                    row[3 * x + 2] = uint8_t((x + y + f * 7) / 4);
                }
            }
            list.push_back(std::move(bitmap));
        }
        return list;
    }();
    return frames;
}

// The two runs take turns every 50 frames, so that a change in the machine's load meets both alike.
void RawAvi(benchmark::State& state)
{
    const int frames = int(state.range(0));
    // 1,000 frames make 20 turns; a run of 10 makes a single short one, since the end is capped at
    // the frame count.
    constexpr int kTurn = 50;
    QTemporaryDir dir(Scratch());
    std::vector<QByteArray> rows;
    // Each entry is a whole frame, not a row. mid(40) drops the bitmap info header, which leaves
    // just the pixels for the yardstick to write. A row of 720 x 3 = 2,160 bytes is a multiple of
    // 4 and needs no padding.
    for (const TBitmap& frame : Frames())
        rows.push_back(frame.ToDIB().mid(40));
    const QString plain = dir.filePath("plain.bin");
    const QString clip = dir.filePath("clip.avi");
    double ratio = 0;
    for (auto _ : state) {
        double yardstick = 0;
        double ours = 0;
        std::FILE* file = std::fopen(QFile::encodeName(plain).constData(), "wb");
        // The clock starts after fopen, so opening the plain file counts for neither side, while
        // opening the clip counts as ours.
        Clock::time_point start = Clock::now();
        TAVICreator writer;
        writer.Open(ToDrivePath(clip), kFrameTime, 100, Frames()[0]);
        ours += Seconds(start);
        for (int turn = 0; turn < frames; turn += kTurn) {
            const int end = std::min(turn + kTurn, frames);
            start = Clock::now();
            for (int i = turn; i < end; ++i)
                std::fwrite(rows[i % kDistinctFrames].constData(), 1, size_t(rows[i % kDistinctFrames].size()), file);
            yardstick += Seconds(start);
            start = Clock::now();
            for (int i = turn; i < end; ++i)
                writer.AddFrame(Frames()[i % kDistinctFrames]);
            ours += Seconds(start);
        }
        start = Clock::now();
        // stdio may still hold bytes in its buffer until fclose, so the close belongs to the
        // yardstick's time, just as Close belongs to ours.
        std::fclose(file);
        yardstick += Seconds(start);
        start = Clock::now();
        writer.Close(false);
        ours += Seconds(start);
        // At 1,000 frames the plain file alone takes about 1.24 GB, which may be memory under
        // /dev/shm. Removing both files here, outside the timed spans, keeps them from piling up
        // beside the next iteration's.
        QFile::remove(plain);
        QFile::remove(clip);
        // Only our time is reported as the iteration's; the yardstick shows up in the ratio alone.
        state.SetIterationTime(ours);
        ratio += ours / yardstick;
    }
    // This is the mean of the iterations' own ratios, not a ratio of summed times, so each clip is
    // weighed against the yardstick that ran under the same load.
    state.counters["ratio"] = ratio / double(state.iterations());
}

// Shared body of Mjpg and Xvid: code selects the compressor of our writer, while encoder and
// pixelFormat go to ffmpeg. The two must name matching formats, or the ratio compares different
// work.
void Compressed(benchmark::State& state, const char* code, const char* encoder, const char* pixelFormat)
{
    const int frames = int(state.range(0));
    QTemporaryDir dir(Scratch());
    const QString raw = dir.filePath("frames.bgr");
    {
        // The inner scope closes the file, and so flushes it, before ffmpeg opens it by name.
        QFile file(raw);
        file.open(QIODevice::WriteOnly);
        for (int i = 0; i < frames; ++i) {
            const TBitmap& frame = Frames()[i % kDistinctFrames];
            // Writing row by row puts exactly 2,160 bytes per row into the file, with no padding,
            // which is the packed layout ffmpeg's rawvideo input expects.
            for (int y = 0; y < kHeight; ++y)
                file.write(reinterpret_cast<const char*>(frame.ScanLine(y)), kWidth * 3);
        }
    }
    // 1000 / 40 = 25 frames, one key frame a second. The division is a whole-number one, so a
    // frame time that does not divide 1000 would be rounded down.
    const QString keyInterval = QString::number(1000 / kFrameTime);
    // Options before -i describe the headerless input, those after it the output. "720x576" and
    // "25" are written out and must be changed together with kWidth, kHeight and kFrameTime. -y
    // lets later iterations overwrite ffmpeg.avi without a prompt.
    const QStringList arguments{"-v",
                                "error",
                                "-y",
                                "-f",
                                "rawvideo",
                                "-pix_fmt",
                                "bgr24",
                                "-s",
                                "720x576",
                                "-r",
                                "25",
                                "-i",
                                raw,
                                "-c:v",
                                encoder,
                                "-q:v",
                                QString::number(QuantiserFor(kQuality)),
                                "-pix_fmt",
                                pixelFormat,
                                "-g",
                                keyInterval,
                                "-threads",
                                "1",
                                dir.filePath("ffmpeg.avi")};
    double ratio = 0;
    for (auto _ : state) {
        Clock::time_point start = Clock::now();
        // The yardstick includes starting the program and reading the raw file, which weighs more
        // in the short runs.
        RunTool(QStringLiteral("ffmpeg"), arguments);
        const double yardstick = Seconds(start);

        start = Clock::now();
        TAviWriter_2 writer;
        writer.SetWidth(kWidth);
        writer.SetHeight(kHeight);
        writer.SetFrameTime(kFrameTime);
        writer.SetQuality(kQuality);
        writer.SetCompressor(code);
        writer.Setfilename(ToDrivePath(dir.filePath("clip.avi")));
        // Frame 0 is passed here and added again as the first frame of the loop, so AddFrame is
        // called once for each frame of the raw file, in the same order.
        writer.InitVideo(Frames()[0]);
        for (int i = 0; i < frames; ++i)
            writer.AddFrame(Frames()[i % kDistinctFrames]);
        // Both closing calls come before the clock is read, so finishing the clip counts as our
        // time.
        writer.FinishFrames();
        writer.FinalizeVideo();
        const double ours = Seconds(start);
        state.SetIterationTime(ours);
        ratio += ours / yardstick;
    }
    state.counters["ratio"] = ratio / double(state.iterations());
}

void Mjpg(benchmark::State& state) { Compressed(state, "MJPG", "mjpeg", "yuvj420p"); }

void Xvid(benchmark::State& state) { Compressed(state, "XVID", "mpeg4", "yuv420p"); }

}  // namespace

// UseManualTime makes the library report what SetIterationTime was given; otherwise the
// yardstick's time would be counted in as well.
BENCHMARK(RawAvi)->Arg(1000)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(Mjpg)->Arg(500)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(Xvid)->Arg(500)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(RawAvi)->Arg(10)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(Mjpg)->Arg(10)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(Xvid)->Arg(10)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);
