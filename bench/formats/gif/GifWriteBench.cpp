// GIF writing beside independent encoders in the same run: the LZW encoding of
// a 4000 x 3000 frame (400 x 300 in the smoke run) of 256 colours beside
// giflib's EGifPutLine on the same indexes and palette, and the whole ".gif" save of a 24-megapixel photo
// (optimized palette, Floyd-Steinberg, encoding) beside ImageMagick's convert.
#include "PhotoLike.h"
#include "bench/Smoke.h"
#include "formats/gif/GifImage.h"
#include "formats/gif/GifReduce.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <gif_lib.h>

#include <random>

namespace {

// Two pairs of runs, each on equal input. The encoding pair builds its indexes and palette from
// the same two helpers before timing, so its loops cover only turning indexes into GIF bytes. The
// photo pair starts from one shared bitmap: one side reduces, copies into a frame and encodes in
// memory, while the other hands a PPM copy to a child process that reads and writes files. Each
// run also reports the size of its output in the bytes counter, so that speed can be weighed
// against compression.
const int FrameWidth = SmokeOr(4000, 400);
const int FrameHeight = SmokeOr(3000, 300);

std::vector<uint8_t> FrameIndexes()
{
    std::vector<uint8_t> pixels(static_cast<size_t>(FrameWidth) * FrameHeight);
    // The fixed seed and the single draw per pixel in row order give each caller the same indexes;
    // another loop order would change them.
    std::mt19937 noise(1);
    for (int y = 0; y < FrameHeight; ++y)
        for (int x = 0; x < FrameWidth; ++x)
            pixels[static_cast<size_t>(y) * FrameWidth + static_cast<size_t>(x)] = PhotoChannel(x, y, 1, noise);
    return pixels;
}

std::vector<GifColorType> Palette()
{
    std::vector<GifColorType> colors(256);
    for (int i = 0; i < 256; ++i)
        colors[size_t(i)] = {uint8_t(i), uint8_t(255 - i), uint8_t(i * 7)};
    return colors;
}

// The output callback for giflib: UserData is the pointer given to EGifOpen, and a return value
// other than the requested count would be taken as a write error.
int Append(GifFileType* gif, const GifByteType* bytes, int count)
{
    static_cast<QByteArray*>(gif->UserData)->append(reinterpret_cast<const char*>(bytes), count);
    return count;
}

void GiflibEncode(benchmark::State& state)
{
    // Not const, because EGifPutLine takes a pointer to writable pixels.
    std::vector<uint8_t> pixels = FrameIndexes();
    std::vector<GifColorType> colors = Palette();
    for (auto _ : state) {
        QByteArray out;
        int error = 0;
        GifFileType* gif = EGifOpen(&out, Append, &error);
        // GifMakeMapObject accepts only a power of two as the count and copies the colours, so the
        // map is released separately after the file is closed.
        ColorMapObject* map = GifMakeMapObject(256, colors.data());
        // The null map means no global table; the palette goes out as the frame's local table, as
        // in PixvaleEncode.
        EGifPutScreenDesc(gif, FrameWidth, FrameHeight, 8, 0, nullptr);
        EGifPutImageDesc(gif, 0, 0, FrameWidth, FrameHeight, false, map);
        for (int y = 0; y < FrameHeight; ++y)
            EGifPutLine(gif, pixels.data() + static_cast<size_t>(y) * FrameWidth, FrameWidth);
        // Closing writes the end of the file, so the size is read only after it.
        EGifCloseFile(gif, &error);
        GifFreeMapObject(map);
        state.counters["bytes"] = static_cast<double>(out.size());
    }
    state.SetItemsProcessed(state.iterations() * FrameWidth * FrameHeight);
}

void PixvaleEncode(benchmark::State& state)
{
    const std::vector<uint8_t> pixels = FrameIndexes();
    const std::vector<GifColorType> colors = Palette();
    TGIFImage picture;
    auto frame = std::make_unique<TGIFSubImage>(&picture);
    frame->SetFrameRect(0, 0, FrameWidth, FrameHeight);
    // std::copy does not enlarge its target, so SetFrameRect has to give Pixels its room first.
    std::copy(pixels.begin(), pixels.end(), frame->Pixels.begin());
    for (const GifColorType& c : colors)
        frame->LocalColorMap.Add(RGB(c.Red, c.Green, c.Blue));
    picture.FrameList.Add(std::move(frame));
    for (auto _ : state) {
        // A new stream each round keeps Size at the length of one save.
        TMemoryStream stream;
        picture.SaveToStream(stream);
        state.counters["bytes"] = static_cast<double>(stream.Size());
    }
    state.SetItemsProcessed(state.iterations() * FrameWidth * FrameHeight);
}

constexpr int PhotoWidth = 6000;
constexpr int PhotoHeight = 4000;

const TBitmap& Photo()
{
    static const TBitmap photo = PhotoLikeBitmap(PhotoWidth, PhotoHeight, 2);
    return photo;
}

// The ".gif" branch of saving a picture: reduction to the optimized system
// palette with Floyd-Steinberg into one frame with a local table, then encoding.
void PixvaleSavePhoto(benchmark::State& state)
{
    for (auto _ : state) {
        TBitmap source(Photo());
        const std::unique_ptr<TBitmap> reduced = ReduceToPalette(source, 8, 1, 8, nullptr);
        TGIFImage picture;
        auto frame = std::make_unique<TGIFSubImage>(&picture);
        frame->SetFrameRect(0, 0, PhotoWidth, PhotoHeight);
        for (int y = 0; y < PhotoHeight; ++y)
            std::copy_n(reduced->ScanLine(y), PhotoWidth, frame->RowPixels(y));
        // The indexes were copied unchanged, so the colours must be added in palette order or the
        // pixels would point at wrong entries.
        for (const TRGBQuad& q : reduced->Palette())
            frame->LocalColorMap.Add(RGB(q.rgbRed, q.rgbGreen, q.rgbBlue));
        picture.FrameList.Add(std::move(frame));
        TMemoryStream stream;
        picture.SaveToStream(stream);
        state.counters["bytes"] = static_cast<double>(stream.Size());
    }
    state.SetItemsProcessed(state.iterations() * PhotoWidth * PhotoHeight);
}

// ImageMagick on the same picture, as a PPM file.
void ImageMagickSavePhoto(benchmark::State& state)
{
    // Deletes the folder with both files when it goes out of scope, so it has to outlive the loop.
    QTemporaryDir dir;
    const QString ppm = dir.filePath(QStringLiteral("photo.ppm"));
    const QString gif = dir.filePath(QStringLiteral("out.gif"));
    {
        // The inner block ends the life of this file object, which flushes and closes the PPM
        // before convert opens it.
        QFile file(ppm);
        if (!file.open(QIODevice::WriteOnly)) {
            state.SkipWithError("cannot write the PPM");
            return;
        }
        file.write(QStringLiteral("P6\n%1 %2\n255\n").arg(PhotoWidth).arg(PhotoHeight).toLatin1());
        const TBitmap& photo = Photo();
        QByteArray row(PhotoWidth * 3, 0);
        for (int y = 0; y < PhotoHeight; ++y) {
            const uint8_t* bgr = photo.ScanLine(y);
            for (int x = 0; x < PhotoWidth; ++x) {
                // The bitmap stores blue first and PPM wants red first: for x = 1, row[3] takes
                // bgr[5] and row[5] takes bgr[3].
                row[3 * x] = static_cast<char>(bgr[3 * x + 2]);
                row[3 * x + 1] = static_cast<char>(bgr[3 * x + 1]);
                row[3 * x + 2] = static_cast<char>(bgr[3 * x]);
            }
            file.write(row);
        }
    }
    for (auto _ : state) {
        QProcess process;
        process.start(QStringLiteral("convert"),
                      {ppm, QStringLiteral("-dither"), QStringLiteral("FloydSteinberg"), QStringLiteral("-colors"),
                       QStringLiteral("256"), gif});
        // The -1 waits without a time limit; a program that cannot be started also ends up here as
        // a failure.
        if (!process.waitForFinished(-1) || process.exitCode() != 0)
            state.SkipWithError("convert failed");
        state.counters["bytes"] = static_cast<double>(QFile(gif).size());
    }
    state.SetItemsProcessed(state.iterations() * PhotoWidth * PhotoHeight);
}

}  // namespace

BENCHMARK(GiflibEncode)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(PixvaleEncode)->Unit(benchmark::kMillisecond)->MinTime(SmokeOr(2.0, 0.01));
BENCHMARK(PixvaleSavePhoto)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(ImageMagickSavePhoto)->Unit(benchmark::kMillisecond)->Iterations(2);
