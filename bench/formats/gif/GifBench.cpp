// GIF decoding of a 4000 x 3000 8-bit picture beside giflib on the same bytes,
// and the colour reduction that saving a GIF runs on a 12-megapixel picture.
#include "PhotoLike.h"
#include "bench/Smoke.h"
#include "formats/gif/GifImage.h"
#include "formats/gif/GifLzw.h"
#include "formats/gif/GifReduce.h"
#include "tests/support/Giflib.h"

#include <benchmark/benchmark.h>
#include <gif_lib.h>

#include <cstring>
#include <random>

namespace {

// Both decoders read the same byte array, which BigGif builds on first use and before either timed
// loop, so encoding stays out of their times. Each then touches one decoded index of the first
// frame to keep the compiler from dropping the work. The reduction stands apart and works on a
// 24-bit bitmap made before its loop. All three count pixels as items, so their rates can be
// compared directly.
const int Width = SmokeOr(4000, 400);
const int Height = SmokeOr(3000, 300);

// The 8-bit GIF, written by giflib once per run.
const QByteArray& BigGif()
{
    static const QByteArray bytes = [] {
        GifSpec spec{Width, Height, {}, 0, {}};
        // The products wrap at 256, so entry 37 stores 259 as 3; red equals the index, which keeps
        // all 256 colours distinct.
        for (int i = 0; i < 256; ++i)
            spec.globalColors.push_back({uint8_t(i), uint8_t(255 - i), uint8_t(i * 7)});
        FrameSpec frame;
        frame.width = Width;
        frame.height = Height;
        std::mt19937 noise(1);
        frame.pixels.resize(size_t(Width) * Height);
        for (int y = 0; y < Height; ++y)
            for (int x = 0; x < Width; ++x)
                frame.pixels[size_t(y) * Width + x] = PhotoChannel(x, y, 1, noise);
        spec.frames.push_back(std::move(frame));
        return EncodeWithGiflib(spec);
    }();
    return bytes;
}

void GiflibDecode(benchmark::State& state)
{
    const QByteArray& bytes = BigGif();
    for (auto _ : state) {
        GiflibSource source{&bytes, 0};
        int error = 0;
        GifFileType* gif = OpenWithGiflib(source, &error);
        // DGifSlurp reads the whole file into SavedImages, and DGifCloseFile frees it, so both
        // belong to the measured time.
        if (DGifSlurp(gif) != GIF_OK)
            state.SkipWithError("giflib failed");
        benchmark::DoNotOptimize(gif->SavedImages[0].RasterBits[12345]);
        DGifCloseFile(gif, &error);
    }
    state.SetItemsProcessed(state.iterations() * Width * Height);
}

void PixvaleDecode(benchmark::State& state)
{
    const QByteArray& bytes = BigGif();
    for (auto _ : state) {
        TMemoryStream stream(bytes);
        TGIFImage picture;
        picture.LoadFromStream(stream);
        // Index 12345 must lie inside the smoke picture too: 400 x 300 has 120000 pixels, and
        // there it is row 30, column 345.
        benchmark::DoNotOptimize(picture.Frame(0)->Pixels[12345]);
    }
    state.SetItemsProcessed(state.iterations() * Width * Height);
}

void ReduceForSaving(benchmark::State& state)
{
    TBitmap source = PhotoLikeBitmap(Width, Height, 2);
    for (auto _ : state) {
        std::unique_ptr<TBitmap> result = ReduceToPalette(source, 8, 1, 8, nullptr);
        benchmark::DoNotOptimize(result->ScanLine(0)[0]);
    }
    state.SetItemsProcessed(state.iterations() * Width * Height);
}

}  // namespace

BENCHMARK(GiflibDecode)->Unit(benchmark::kMillisecond);
BENCHMARK(PixvaleDecode)->Unit(benchmark::kMillisecond);
BENCHMARK(ReduceForSaving)->Unit(benchmark::kMillisecond)->Iterations(3);
