// GIF decoding of a 4000 x 3000 8-bit picture beside giflib on the same bytes,
// and the colour reduction that saving a GIF runs on a 12-megapixel picture.
#include "formats/gif/GifImage.h"
#include "formats/gif/GifLzw.h"
#include "formats/gif/GifReduce.h"
#include "PhotoLike.h"

#include <benchmark/benchmark.h>
#include <gif_lib.h>

#include <cstring>
#include <random>

namespace {

constexpr int Width = 4000;
constexpr int Height = 3000;

int Append(GifFileType* gif, const GifByteType* bytes, int count)
{
    static_cast<QByteArray*>(gif->UserData)->append(reinterpret_cast<const char*>(bytes), count);
    return count;
}

// The 8-bit GIF, written by giflib once per run.
const QByteArray& BigGif()
{
    static const QByteArray bytes = [] {
        QByteArray out;
        int error = 0;
        GifFileType* gif = EGifOpen(&out, Append, &error);
        std::vector<GifColorType> colors(256);
        for (int i = 0; i < 256; ++i)
            colors[size_t(i)] = {uint8_t(i), uint8_t(255 - i), uint8_t(i * 7)};
        ColorMapObject* map = GifMakeMapObject(256, colors.data());
        EGifPutScreenDesc(gif, Width, Height, 8, 0, map);
        EGifPutImageDesc(gif, 0, 0, Width, Height, false, nullptr);
        std::mt19937 noise(1);
        std::vector<GifPixelType> line(Width);
        for (int y = 0; y < Height; ++y) {
            for (int x = 0; x < Width; ++x)
                line[size_t(x)] = PhotoChannel(x, y, 1, noise);
            EGifPutLine(gif, line.data(), Width);
        }
        EGifCloseFile(gif, &error);
        GifFreeMapObject(map);
        return out;
    }();
    return bytes;
}

struct ArraySource {
    const QByteArray* bytes;
    int position;
};

int ReadArray(GifFileType* gif, GifByteType* buffer, int count)
{
    auto* source = static_cast<ArraySource*>(gif->UserData);
    const int n = std::min(count, int(source->bytes->size()) - source->position);
    std::memcpy(buffer, source->bytes->constData() + source->position, size_t(n));
    source->position += n;
    return n;
}

void GiflibDecode(benchmark::State& state)
{
    const QByteArray& bytes = BigGif();
    for (auto _ : state) {
        ArraySource source{&bytes, 0};
        int error = 0;
        GifFileType* gif = DGifOpen(&source, ReadArray, &error);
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
