// A 6000 x 4000 RGB scan (72 MB) against a plain copy of its bytes in the same
// run: its strips placed into the container, its conversions to 8-bit grey
// and to black and white (threshold and ordered dither), and a container held in a temporary file converted
// row by row against reading and writing that file once.

#include "acquire/twain/TwainSession.h"
#include "bench/Smoke.h"

#include <benchmark/benchmark.h>

#include <QFile>
#include <QTemporaryFile>
#include <cstring>
#include <vector>

namespace {

const int Width = SmokeOr(6000, 600), Height = SmokeOr(4000, 400), RowBytes = Width * 3;
constexpr int StripRows = 64;

const std::vector<uint8_t>& Scan()
{
    static const std::vector<uint8_t> bytes = [] {
        std::vector<uint8_t> b(size_t(RowBytes) * Height);
        for (size_t i = 0; i < b.size(); ++i)
            b[i] = uint8_t(i * 7 + i / RowBytes * 3);
        return b;
    }();
    return bytes;
}

// The scan in a memory container.
void Fill(TIEBitmap& image)
{
    const uint8_t* from = Scan().data();
    for (int y = 0; y < Height; ++y)
        std::memcpy(image.ScanlinePtr(y), from + size_t(y) * RowBytes, RowBytes);
    image.ScanlinePtr(0);  // a file store writes its last row back
}

void BM_PlainCopy(benchmark::State& state)
{
    const std::vector<uint8_t>& scan = Scan();
    std::vector<uint8_t> target(scan.size());
    for (auto _ : state) {
        std::memcpy(target.data(), scan.data(), scan.size());
        benchmark::DoNotOptimize(target.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(scan.size()));
}
BENCHMARK(BM_PlainCopy)->Unit(benchmark::kMillisecond);

void BM_PlaceStrips(benchmark::State& state)
{
    std::vector<uint8_t> scan = Scan();
    TIEBitmap bitmap(Width, Height, ie24RGB);
    twain::TW_IMAGEINFO info{};
    info.ImageWidth = Width;
    info.ImageLength = Height;
    info.BitsPerPixel = 24;
    info.SamplesPerPixel = 3;
    info.PixelType = twain::TWPT_RGB;
    TWainSession s;
    for (auto _ : state) {
        for (int y = 0; y < Height; y += StripRows) {
            twain::TW_IMAGEMEMXFER xfer{};
            xfer.Columns = Width;
            xfer.Rows = uint32_t(std::min(StripRows, Height - y));
            xfer.YOffset = uint32_t(y);
            xfer.BytesPerRow = RowBytes;
            xfer.BytesWritten = xfer.Rows * RowBytes;
            xfer.Memory.TheMem = scan.data() + size_t(y) * RowBytes;
            CopyBuffer(s, bitmap, info, false, xfer);
        }
        benchmark::DoNotOptimize(bitmap.ScanlinePtr(0));
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(scan.size()));
}
BENCHMARK(BM_PlaceStrips)->Unit(benchmark::kMillisecond);

// The scan converted from a container into another of the format, both in
// memory or both in temporary files.
void Convert(benchmark::State& state, TIEPixelFormat format, bool inFiles, uint8_t monoConversion = 1)
{
    TIEBitmap source, target;
    target.SetMonoConversion(monoConversion);
    for (TIEBitmap* image : {&source, &target})
        image->SetFileStoreThreshold(inFiles ? 0 : int64_t(1) << 40);
    source.Allocate(Width, Height, ie24RGB);
    target.Allocate(Width, Height, format);
    Fill(source);
    for (auto _ : state) {
        target.ConvertFrom(source);
        benchmark::DoNotOptimize(target.ScanlinePtr(0));
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(Scan().size()));
}

void BM_ConvertToGrey(benchmark::State& state) { Convert(state, ie8g, false); }
BENCHMARK(BM_ConvertToGrey)->Unit(benchmark::kMillisecond);

void BM_ConvertToBlackAndWhite(benchmark::State& state) { Convert(state, ie1g, false); }
BENCHMARK(BM_ConvertToBlackAndWhite)->Unit(benchmark::kMillisecond);

void BM_ConvertToBlackAndWhiteDither(benchmark::State& state) { Convert(state, ie1g, false, 0); }
BENCHMARK(BM_ConvertToBlackAndWhiteDither)->Unit(benchmark::kMillisecond);

// Reads a file of the scan's bytes, the size of a file store's, and writes it to another file.
void BM_FileReadWriteOnce(benchmark::State& state)
{
    QTemporaryFile stored;
    stored.open();
    stored.write(reinterpret_cast<const char*>(Scan().data()), qint64(Scan().size()));
    stored.flush();
    std::vector<char> buffer(Scan().size());
    for (auto _ : state) {
        QFile in(stored.fileName());
        in.open(QIODevice::ReadOnly);
        in.read(buffer.data(), qint64(buffer.size()));
        QTemporaryFile out;
        out.open();
        out.write(buffer.data(), qint64(buffer.size()));
        out.flush();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(buffer.size()));
}
BENCHMARK(BM_FileReadWriteOnce)->Unit(benchmark::kMillisecond);

void BM_FileStoreConvertToGrey(benchmark::State& state) { Convert(state, ie8g, true); }
BENCHMARK(BM_FileStoreConvertToGrey)->Unit(benchmark::kMillisecond);

void BM_FileStoreConvertToRgba(benchmark::State& state) { Convert(state, ie32RGB, true); }
BENCHMARK(BM_FileStoreConvertToRgba)->Unit(benchmark::kMillisecond);

}  // namespace
