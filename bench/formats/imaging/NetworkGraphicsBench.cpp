// A 24-megapixel RGB PNG and a 24-megapixel GIF read by content into a
// platform bitmap, against libpng's decode to RGB and giflib's DGifSlurp of
// the same files.
#include "bench/Smoke.h"
#include "formats/imaging/ImagingComponents.h"
#include "formats/imaging/ImagingFormats.h"
#include "formats/imaging/ImagingRegistration.h"
#include "platform/core/Paths.h"
#include "platform/core/Streams.h"

#include <benchmark/benchmark.h>
#include <gif_lib.h>
#include <png.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace {

// The first value of each pair is the full run's size, the second the smoke run's. The libpng and
// giflib loops take their sizes from the file itself, so only the writer uses these.
const int kWidth = SmokeOr(6000, 600), kHeight = SmokeOr(4000, 400);

// Smooth gradients with some texture, as photographs compress.
void FillPhotoLike(TImageData& image)
{
    // For ifIndex8 this is one byte, so the inner loop writes a palette index per pixel; for
    // ifR8G8B8 it writes three channel bytes.
    const int32_t bpp = FindFormatInfo(image.Format)->BytesPerPixel;
    for (int32_t y = 0; y < image.Height; ++y) {
        uint8_t* p = image.Bits.get() + int64_t(y) * image.Width * bpp;
        // The sum is cut to a byte and wraps past 255. At x = 2400, y = 160, c = 1 it is 200 + 10
        // + 0 = 210.
        for (int32_t x = 0; x < image.Width; ++x)
            for (int32_t c = 0; c < bpp; ++c)
                *p++ = uint8_t(x * (c + 1) / 24 + y / 16 + ((x ^ y) & 3));
    }
    // Entry 2 becomes 0xFF02060A. From entry 254 on the product runs past 24 bits, and the OR
    // still leaves the top byte at 0xFF.
    if (image.Palette)
        for (int32_t i = 0; i < 256; ++i)
            image.Palette[i].Color = 0xFF000000u | uint32_t(i * 0x010305);
}

// Encodes into memory first, then writes the bytes in one go. fmCreate replaces a file left by an
// earlier run, so a change of size between full and smoke runs takes effect. The path returned is
// the native one, which libpng and giflib open directly.
std::string SaveOnce(DataFormat format, const char* extension)
{
    RegisterImagingUnits();
    TImageData image;
    ImageAllocate(kWidth, kHeight, format, image);
    FillPhotoLike(image);
    TMemoryStream stream;
    ImageSaveToStream(QString::fromLatin1(extension), stream, image);
    std::string path = std::string("/tmp/pixvale_bench_ng.") + extension;
    TFileStream out(ToDrivePath(QString::fromStdString(path)), fmCreate);
    out.WriteBuffer(stream.Bytes().constData(), stream.Bytes().size());
    return path;
}

// The static runs SaveOnce on the first call, which comes before the timing loop; later benchmarks
// get the same path.
const std::string& Png()
{
    static const std::string path = SaveOnce(ifR8G8B8, "png");
    return path;
}

const std::string& Gif()
{
    static const std::string path = SaveOnce(ifIndex8, "gif");
    return path;
}

// There is no registration here: evaluating Png() or Gif() for the argument has already done it
// through SaveOnce. The graphic is built and destroyed inside the loop, so its allocation is part
// of the figure.
void DecodeToBitmap(benchmark::State& state, const std::string& path)
{
    const QString drivePath = ToDrivePath(QString::fromStdString(path));
    for (auto _ : state) {
        TImagingGraphic graphic;
        graphic.LoadFromFile(drivePath);
        benchmark::DoNotOptimize(graphic.ScanLine(0));
    }
}

void BM_Png_Libpng(benchmark::State& state)
{
    const std::string& path = Png();
    for (auto _ : state) {
        png_image image{};
        image.version = PNG_IMAGE_VERSION;
        if (!png_image_begin_read_from_file(&image, path.c_str()))
            state.SkipWithError("libpng refused the file");
        // Must be set after the header is read, which fills in the file's own format, and before
        // PNG_IMAGE_SIZE, which depends on it. Three bytes a pixel give 72,000,000 bytes at full
        // size.
        image.format = PNG_FORMAT_BGR;
        std::vector<uint8_t> pixels(PNG_IMAGE_SIZE(image));
        png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr);
        benchmark::DoNotOptimize(pixels.data());
    }
}

void BM_Png_DecodeToBitmap(benchmark::State& state) { DecodeToBitmap(state, Png()); }

void BM_Gif_Giflib(benchmark::State& state)
{
    const std::string& path = Gif();
    for (auto _ : state) {
        int error = 0;
        GifFileType* gif = DGifOpenFileName(path.c_str(), &error);
        if (!gif || DGifSlurp(gif) != GIF_OK)
            state.SkipWithError("giflib refused the file");
        // These are palette indices as stored, so giflib's figure includes no conversion to
        // colours.
        benchmark::DoNotOptimize(gif->SavedImages[0].RasterBits);
        // Closing also frees SavedImages, so it has to follow the last use of the raster.
        DGifCloseFile(gif, &error);
    }
}

void BM_Gif_DecodeToBitmap(benchmark::State& state) { DecodeToBitmap(state, Gif()); }

}  // namespace

BENCHMARK(BM_Png_Libpng)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Png_DecodeToBitmap)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Gif_Giflib)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Gif_DecodeToBitmap)->Unit(benchmark::kMillisecond)->UseRealTime();
