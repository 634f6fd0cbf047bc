// JPEG decoding of a 24-megapixel picture (6000 x 4000) at full size and the
// reduced decode of a thumbnail-sized draw, from a file compressed in memory.

#include "platform/core/Streams.h"
#include "platform/graphics/Bitmap.h"
#include "platform/graphics/Canvas.h"
#include "platform/graphics/Jpeg.h"

#include <benchmark/benchmark.h>

namespace {

// Compresses the picture on the first call and hands out the same bytes afterwards, so both
// benchmarks decode an identical file.
const QByteArray& LargeJpeg()
{
    static const QByteArray file = [] {
        TBitmap bitmap(6000, 4000, pf24bit);
        for (int y = 0; y < bitmap.Height(); ++y) {
            uint8_t* row = bitmap.ScanLine(y);
            for (int x = 0; x < bitmap.Width(); ++x) {
                // Two channels are smooth ramps that end at 249 without wrapping (5999 / 24 and
                // 3999 / 16), while x ^ y adds fine detail that is harder to compress.
                row[3 * x] = uint8_t(x / 24);
                row[3 * x + 1] = uint8_t(y / 16);
                row[3 * x + 2] = uint8_t((x ^ y) & 0xFF);
            }
        }
        TJPEGImage jpeg;
        jpeg.CompressionQuality = 90;
        jpeg.Assign(bitmap);
        TMemoryStream stream;
        jpeg.SaveToStream(stream);
        return stream.Bytes();
    }();
    return file;
}

// Gives the caller a new image each time, so no round can reuse pixels decoded in an earlier one.
// The stream ends with this function, while the image lives on.
std::unique_ptr<TJPEGImage> Load()
{
    TMemoryStream stream(LargeJpeg());
    auto jpeg = std::make_unique<TJPEGImage>();
    jpeg->LoadFromStream(stream);
    return jpeg;
}

void BM_DecodeJpegFull(benchmark::State& state)
{
    for (auto _ : state) {
        const auto jpeg = Load();
        // Asking for the bitmap's first row demands the full-size pixels, not just a loaded file.
        benchmark::DoNotOptimize(jpeg->Bitmap().ScanLine(0));
    }
}
BENCHMARK(BM_DecodeJpegFull)->Unit(benchmark::kMillisecond);

void BM_DrawJpegThumbnail(benchmark::State& state)
{
    for (auto _ : state) {
        const auto jpeg = Load();
        TBitmap thumbnail(150, 100, pf24bit);
        // Draws from the JPEG object without asking for its Bitmap(), which would be the full-size
        // road. 6000 / 150 and 4000 / 100 are both 40, so the picture keeps its proportions.
        thumbnail.Canvas().StretchDraw(Rect(0, 0, 150, 100), *jpeg);
        benchmark::DoNotOptimize(thumbnail.ScanLine(0));
    }
}
BENCHMARK(BM_DrawJpegThumbnail)->Unit(benchmark::kMillisecond);

}  // namespace
