// Decoding large BMP, TGA, raw PPM and 32-bit DDS files to a platform bitmap, each against
// reading the same file and copying its pixel bytes once; conversions by tight loop and by rule.
#include "formats/imaging/ImagingComponents.h"
#include "formats/imaging/ImagingFormats.h"
#include "formats/imaging/ImagingPixels.h"
#include "formats/imaging/ImagingRegistration.h"
#include "formats/imaging/ImagingStreamUtils.h"
#include "platform/core/Paths.h"
#include "platform/core/Streams.h"

#include <benchmark/benchmark.h>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

namespace {

// Each file format gets two runs over the same generated file: a floor that reads it and copies
// its pixels, and a decode through the format's graphic class. The files are built by
// function-local statics, so each is written once per process, when its first benchmark asks for
// it and before that benchmark's loop starts. Convert needs no files: it runs the fast and the
// generic converter over buffers in memory, with the format pair taken from the benchmark
// arguments.
constexpr int kWidth = 6000, kHeight = 4000;

struct Input {
    QString drivePath;
    // Pixels without the header: 6000 x 4000 x 3 = 72,000,000 for a 24-bit file.
    int64_t pixelBytes;
};

// Writes a bottom-up file once into /tmp: header bytes, then rows of generated pixels.
Input MakeFile(const char* name, const std::vector<uint8_t>& header, int bytesPerPixel)
{
    const std::string native = std::string("/tmp/") + name;
    std::ofstream out(native, std::ios::binary);
    out.write(reinterpret_cast<const char*>(header.data()), std::streamsize(header.size()));
    // Rows are written without padding. BMP wants row lengths that are multiples of four, which
    // 6000 x 3 = 18000 meets; a new kWidth must keep to that.
    std::vector<uint8_t> row(size_t(kWidth) * bytesPerPixel);
    for (int y = 0; y < kHeight; ++y) {
        // The sum wraps to a byte, so i = 40 in row 3 gives 283 - 256 = 27, and each row differs
        // from the one before.
        for (size_t i = 0; i < row.size(); ++i)
            row[i] = uint8_t(i * 7 + y);
        out.write(reinterpret_cast<const char*>(row.data()), std::streamsize(row.size()));
    }
    return {ToDrivePath(QString::fromStdString(native)), int64_t(row.size()) * kHeight};
}

const Input& Bmp24()
{
    static const Input input = [] {
        std::vector<uint8_t> h(54, 0);
        h[0] = 'B', h[1] = 'M';
        // The whole file, header included: 54 + 72,000,000 = 72,000,054 bytes.
        PutLE32(&h[2], uint32_t(54 + kWidth * 3 * kHeight));
        PutLE32(&h[10], 54);
        PutLE32(&h[14], 40);
        PutLE32(&h[18], kWidth);
        // A positive height marks the rows as bottom-up.
        PutLE32(&h[22], kHeight);
        PutLE16(&h[26], 1);
        PutLE16(&h[28], 24);
        return MakeFile("pixvale_bench_24.bmp", h, 3);
    }();
    return input;
}

const Input& Tga32()
{
    static const Input input = [] {
        std::vector<uint8_t> h(18, 0);
        h[2] = 2;
        PutLE16(&h[12], kWidth);
        PutLE16(&h[14], kHeight);
        h[16] = 32;
        h[17] = 8;  // bottom-up, 8 alpha bits
        return MakeFile("pixvale_bench_32.tga", h, 4);
    }();
    return input;
}

const Input& Ppm24()
{
    static const Input input = [] {
        // This header is text, so its length depends on the digits of the size: 17 bytes for 6000
        // x 4000.
        const std::string header = "P6\n" + std::to_string(kWidth) + " " + std::to_string(kHeight) + "\n255\n";
        return MakeFile("pixvale_bench_24.ppm", std::vector<uint8_t>(header.begin(), header.end()), 3);
    }();
    return input;
}

const Input& Dds32()
{
    static const Input input = [] {
        std::vector<uint8_t> h(128, 0);
        std::memcpy(h.data(), "DDS ", 4);
        // The stated size leaves out the four magic bytes: 4 + 124 gives the 128 bytes of h.
        PutLE32(&h[4], 124);
        PutLE32(&h[8], 0x81007);
        PutLE32(&h[12], kHeight);
        PutLE32(&h[16], kWidth);
        PutLE32(&h[20], uint32_t(kWidth * 4 * kHeight));
        PutLE32(&h[76], 32);
        PutLE32(&h[80], 0x41);  // RGB with alpha
        PutLE32(&h[88], 32);
        // The masks put blue in the lowest byte, so in the little-endian file a pixel lies as
        // blue, green, red, alpha.
        PutLE32(&h[92], 0xFF0000);
        PutLE32(&h[96], 0xFF00);
        PutLE32(&h[100], 0xFF);
        PutLE32(&h[104], 0xFF000000);
        PutLE32(&h[108], 0x1000);
        return MakeFile("pixvale_bench_32.dds", h, 4);
    }();
    return input;
}

// The floor: read the whole file, then copy its pixel bytes once.
void ReadPlusMemcpy(benchmark::State& state, const Input& input)
{
    for (auto _ : state) {
        TFileStream stream(input.drivePath, fmOpenRead | fmShareDenyWrite);
        // Both buffers are made anew each round, so allocating and zero-filling them counts
        // towards the floor.
        std::vector<uint8_t> file(size_t(stream.Size()));
        stream.ReadBuffer(file.data(), int64_t(file.size()));
        std::vector<uint8_t> pixels(size_t(input.pixelBytes));
        // Counting back from the end finds the pixels whatever the header length: for the BMP,
        // 72,000,054 - 72,000,000 = 54.
        std::memcpy(pixels.data(), file.data() + file.size() - pixels.size(), pixels.size());
        benchmark::DoNotOptimize(pixels.data());
    }
}

template <class Graphic>
void DecodeToBitmap(benchmark::State& state, const Input& input)
{
    // Runs ahead of the loop, so registration is not part of the decode time.
    RegisterImagingUnits();
    for (auto _ : state) {
        // Built and destroyed within each round, so no round can reuse the bitmap of the one
        // before.
        Graphic graphic;
        graphic.LoadFromFile(input.drivePath);
        benchmark::DoNotOptimize(graphic.ScanLine(0));
    }
}

void BM_Bmp24_ReadPlusMemcpy(benchmark::State& s) { ReadPlusMemcpy(s, Bmp24()); }
void BM_Bmp24_DecodeToBitmap(benchmark::State& s) { DecodeToBitmap<TImagingBitmap>(s, Bmp24()); }
void BM_Tga32_ReadPlusMemcpy(benchmark::State& s) { ReadPlusMemcpy(s, Tga32()); }
void BM_Tga32_DecodeToBitmap(benchmark::State& s) { DecodeToBitmap<TImagingTarga>(s, Tga32()); }
void BM_Ppm24_ReadPlusMemcpy(benchmark::State& s) { ReadPlusMemcpy(s, Ppm24()); }
// PPM goes through TImagingGraphic itself, while the other three formats name a class of their
// own.
void BM_Ppm24_DecodeToBitmap(benchmark::State& s) { DecodeToBitmap<TImagingGraphic>(s, Ppm24()); }
void BM_Dds32_ReadPlusMemcpy(benchmark::State& s) { ReadPlusMemcpy(s, Dds32()); }
void BM_Dds32_DecodeToBitmap(benchmark::State& s) { DecodeToBitmap<TImagingDDS>(s, Dds32()); }
BENCHMARK(BM_Ppm24_ReadPlusMemcpy)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Ppm24_DecodeToBitmap)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Dds32_ReadPlusMemcpy)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Dds32_DecodeToBitmap)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Bmp24_ReadPlusMemcpy)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Bmp24_DecodeToBitmap)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Tga32_ReadPlusMemcpy)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Tga32_DecodeToBitmap)->Unit(benchmark::kMillisecond);

// Conversions of a 24-megapixel picture: the tight loop against the per-pixel rules.
template <bool Fast>
void Convert(benchmark::State& state)
{
    const DataFormat from = DataFormat(state.range(0)), to = DataFormat(state.range(1));
    // The result is dereferenced unchecked, so the Args lists may hold only formats that
    // FindFormatInfo knows.
    const FormatInfo& si = *FindFormatInfo(from);
    const FormatInfo& di = *FindFormatInfo(to);
    const int64_t count = int64_t(kWidth) * kHeight;
    // With an indexed source each pixel is 0x5A, entry 90, which the 256-entry palette below
    // covers.
    std::vector<uint8_t> source(size_t(count * si.BytesPerPixel), 0x5A), dest(size_t(count * di.BytesPerPixel));
    std::vector<Color32> palette(256);
    for (auto _ : state) {
        // Fast is a compile-time constant, so the choice adds nothing to the loop.
        if (Fast)
            ConvertPixels(source.data(), dest.data(), count, si, di, palette.data(), palette.data());
        else
            ConvertPixelsGeneric(source.data(), dest.data(), count, si, di, palette.data(), palette.data());
        benchmark::DoNotOptimize(dest.data());
    }
}
BENCHMARK_TEMPLATE(Convert, true)
    ->Args({ifR8G8B8, ifA8R8G8B8})
    ->Args({ifA8R8G8B8, ifR8G8B8})
    ->Args({ifGray8, ifR8G8B8})
    ->Args({ifIndex8, ifA8R8G8B8})
    ->Unit(benchmark::kMillisecond);
// The same four pairs as for the fast run; keep both lists equal so that each result has its
// counterpart.
BENCHMARK_TEMPLATE(Convert, false)
    ->Args({ifR8G8B8, ifA8R8G8B8})
    ->Args({ifA8R8G8B8, ifR8G8B8})
    ->Args({ifGray8, ifR8G8B8})
    ->Args({ifIndex8, ifA8R8G8B8})
    ->Unit(benchmark::kMillisecond);

}  // namespace
