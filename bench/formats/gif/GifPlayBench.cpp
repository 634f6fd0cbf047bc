// Playing a 200-frame 1280 x 720 GIF as the painter shows it, frame after
// frame: the heap in use at its highest while it plays against the heap after
// showing its first frame, and the time per shown frame against the same play
// keeping a 32-bit image of every frame (as frames were kept before) and
// against drawing frames already converted (the floor). The argument is the
// number of frames; the runs of 4 frames only show that each road still runs.
#include "PhotoLike.h"
#include "formats/gif/GifImage.h"
#include "platform/graphics/Canvas.h"
#include "tests/support/Giflib.h"

#include <QImage>
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <algorithm>
#include <map>
#include <random>

namespace {

constexpr int Width = 1280, Height = 720;

// Frames of smooth shapes moving a little each time, as a screen capture does.
const QByteArray& Animation(int frames)
{
    static std::map<int, QByteArray> made;
    QByteArray& bytes = made[frames];
    if (bytes.isEmpty()) {
        GifSpec spec{Width, Height, {}, 0, {}};
        for (int i = 0; i < 256; ++i)
            spec.globalColors.push_back({uint8_t(i), uint8_t(255 - i), uint8_t(i * 7)});
        std::mt19937 noise(1);
        for (int n = 0; n < frames; ++n) {
            FrameSpec frame;
            frame.width = Width, frame.height = Height, frame.delay = 4;
            frame.pixels.resize(size_t(Width) * Height);
            for (int y = 0; y < Height; ++y)
                for (int x = 0; x < Width; ++x)
                    frame.pixels[size_t(y) * Width + size_t(x)] = PhotoChannel(x + 8 * n, y, 1, noise) & 0xF0;
            spec.frames.push_back(std::move(frame));
        }
        bytes = EncodeWithGiflib(spec);
    }
    return bytes;
}

int64_t HeapInUse()
{
    const struct mallinfo2 info = mallinfo2();
    return int64_t(info.uordblks + info.hblkhd);
}

void PlayAnimation(benchmark::State& state)
{
    const int frames = int(state.range(0));
    const QByteArray& bytes = Animation(frames);
    double firstFrame = 0, playing = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const int64_t before = HeapInUse();
        TMemoryStream stream(bytes);
        TGIFImage picture;
        picture.LoadFromStream(stream);
        TBitmap target(Width, Height, pf24bit);
        const TRect whole = Rect(0, 0, Width, Height);
        picture.Frame(0)->DrawFrame(target.Canvas(), whole, false, false);
        const int64_t shown = HeapInUse() - before;
        int64_t peak = shown;
        state.ResumeTiming();
        for (int round = 0; round < 2; ++round)
            for (int n = 0; n < frames; ++n) {
                picture.Frame(n)->DrawFrame(target.Canvas(), whole, false, false);
                peak = std::max(peak, HeapInUse() - before);
            }
        firstFrame = double(shown), playing = double(peak);
    }
    state.counters["first_frame_MB"] = firstFrame / (1 << 20);
    state.counters["playing_peak_MB"] = playing / (1 << 20);
    state.counters["peak_ratio"] = playing / firstFrame;
    state.counters["per_frame"] = benchmark::Counter(double(state.iterations()) * 2 * frames,
                                                     benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// How the frames were shown before: each rendered and converted to a 32-bit
// image once, every image kept, the same two rounds drawn.
void PlayKeepingEveryFrame(benchmark::State& state)
{
    const int frames = int(state.range(0));
    const QByteArray& bytes = Animation(frames);
    for (auto _ : state) {
        state.PauseTiming();
        TMemoryStream stream(bytes);
        TGIFImage picture;
        picture.LoadFromStream(stream);
        TBitmap target(Width, Height, pf24bit);
        const TRect whole = Rect(0, 0, Width, Height);
        std::vector<QImage> kept(static_cast<size_t>(frames));
        state.ResumeTiming();
        for (int round = 0; round < 2; ++round)
            for (int n = 0; n < frames; ++n) {
                if (kept[size_t(n)].isNull())
                    kept[size_t(n)] = picture.Frame(n)->FrameBitmap()->ToQImage().convertToFormat(
                        QImage::Format_ARGB32_Premultiplied);
                target.Canvas().DrawImage(whole, kept[size_t(n)]);
            }
    }
    state.counters["per_frame"] = benchmark::Counter(double(state.iterations()) * 2 * frames,
                                                     benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// The floor: every frame already a 32-bit image, only drawn.
void DrawConvertedFrames(benchmark::State& state)
{
    const int frames = int(state.range(0));
    const QByteArray& bytes = Animation(frames);
    TMemoryStream stream(bytes);
    TGIFImage picture;
    picture.LoadFromStream(stream);
    std::vector<QImage> images;
    for (int n = 0; n < frames; ++n)
        images.push_back(
            picture.Frame(n)->FrameBitmap()->ToQImage().convertToFormat(QImage::Format_ARGB32_Premultiplied));
    TBitmap target(Width, Height, pf24bit);
    const TRect whole = Rect(0, 0, Width, Height);
    for (auto _ : state)
        for (int round = 0; round < 2; ++round)
            for (const QImage& image : images)
                target.Canvas().DrawImage(whole, image);
    state.counters["per_frame"] = benchmark::Counter(double(state.iterations()) * 2 * frames,
                                                     benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

}  // namespace

BENCHMARK(PlayAnimation)->Arg(200)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(PlayKeepingEveryFrame)->Arg(200)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(DrawConvertedFrames)->Arg(200)->Unit(benchmark::kMillisecond);
BENCHMARK(PlayAnimation)->Arg(4)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(PlayKeepingEveryFrame)->Arg(4)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(DrawConvertedFrames)->Arg(4)->Unit(benchmark::kMillisecond)->Iterations(1);
