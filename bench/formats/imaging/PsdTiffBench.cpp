// A 24-megapixel 16-bit RGB LZW TIFF to a 24-bit bitmap, against libtiff's own
// decode of the strips plus a plain 16-to-8-bit pass (what tiffcp and a
// conversion do) and against the tiffcp program; a 24-megapixel 8-bit RGB
// PackBits PSD, against reading the file and copying its bytes once.
#include "bench/Smoke.h"
#include "formats/imaging/ImagingComponents.h"
#include "formats/imaging/ImagingFormats.h"
#include "formats/imaging/ImagingPsd.h"
#include "formats/imaging/ImagingRegistration.h"
#include "formats/imaging/ImagingTiff.h"
#include "platform/core/Paths.h"
#include "platform/core/Streams.h"

#include <benchmark/benchmark.h>
#include <tiffio.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

const int kWidth = SmokeOr(6000, 600), kHeight = SmokeOr(4000, 400);

// A picture with smooth gradients and some texture, as photographs compress.
void FillPhotoLike(TImageData& image)
{
    const FormatInfo& info = *FindFormatInfo(image.Format);
    // Bytes per channel: 6 / 3 = 2 for ifR16G16B16 and 3 / 3 = 1 for ifR8G8B8.
    const int32_t channelSize = info.BytesPerPixel / info.ChannelCount;
    for (int32_t y = 0; y < image.Height; ++y) {
        uint8_t* p = image.Bits.get() + int64_t(y) * image.Width * info.BytesPerPixel;
        for (int32_t x = 0; x < image.Width; ++x)
            for (int32_t c = 0; c < info.ChannelCount; ++c, p += channelSize) {
                // Masked to 0..255 before widening, so both depths show the same basic picture.
                const uint32_t v = uint32_t(x * (c + 1) / 24 + y / 16 + ((x ^ y) & 3)) & 0xFF;
                // Multiplying by 257 repeats the byte in both halves of the 16-bit sample, and x &
                // 7 adds detail in the low bits. With v = 200 and x = 5 the sample is 51405, whose
                // high byte is still 200.
                if (channelSize == 1)
                    *p = uint8_t(v);
                else
                    *reinterpret_cast<uint16_t*>(p) = uint16_t(v * 257 + (x & 7));
            }
    }
}

// The file stream is local, so it is gone by the time tiffcp or a decoder opens the path.
void SaveFile(const TImageData& image, const QString& extension, const std::string& path)
{
    TMemoryStream stream;
    ImageSaveToStream(extension, stream, image);
    TFileStream out(ToDrivePath(QString::fromStdString(path)), fmCreate);
    out.WriteBuffer(stream.Bytes().constData(), stream.Bytes().size());
}

// Made once: our writer gives the pixels, tiffcp re-strips them into 64-row LZW strips.
const std::string& Tiff16()
{
    static const std::string path = [] {
        RegisterImagingUnits();
        TImageData image;
        ImageAllocate(kWidth, kHeight, ifR16G16B16, image);
        FillPhotoLike(image);
        // The intermediate file needs no compression because tiffcp does the LZW step. The option
        // outlives this save, so it is set to LZW straight afterwards for later TIFF writes.
        OptionSet(TTiffFileFormat::CompressionOption, TTiffFileFormat::CompressionNone);
        SaveFile(image, QStringLiteral("tif"), "/tmp/pixvale_bench_16_raw.tif");
        OptionSet(TTiffFileFormat::CompressionOption, TTiffFileFormat::CompressionLZW);
        std::string out = "/tmp/pixvale_bench_16_lzw.tif";
        // At 4000 rows, 64 to a strip gives 63 strips, the last holding 32 rows. A failure ends
        // the whole program, as the TIFF benchmarks have no other input.
        if (std::system(("tiffcp -c lzw -r 64 /tmp/pixvale_bench_16_raw.tif " + out).c_str()) != 0)
            std::abort();
        std::remove("/tmp/pixvale_bench_16_raw.tif");
        return out;
    }();
    return path;
}

const std::string& Psd8()
{
    static const std::string path = [] {
        RegisterImagingUnits();
        TImageData image;
        ImageAllocate(kWidth, kHeight, ifR8G8B8, image);
        FillPhotoLike(image);
        // The option is 0 only while this file is written, then goes to 1 so that later PSD saves
        // are not affected by this setup.
        OptionSet(TPSDFileFormat::SaveAsLayerOption, 0);
        std::string out = "/tmp/pixvale_bench_8.psd";
        SaveFile(image, QStringLiteral("psd"), out);
        OptionSet(TPSDFileFormat::SaveAsLayerOption, 1);
        return out;
    }();
    return path;
}

// The path is evaluated by the caller, so building the input file is finished before the loop
// starts. Each round then opens, decodes and frees a new graphic.
void DecodeToBitmap(benchmark::State& state, const std::string& path)
{
    RegisterImagingUnits();
    const QString drivePath = ToDrivePath(QString::fromStdString(path));
    for (auto _ : state) {
        TImagingGraphic graphic;
        graphic.LoadFromFile(drivePath);
        benchmark::DoNotOptimize(graphic.ScanLine(0));
    }
}

// libtiff decodes every strip; one pass makes 8-bit blue, green, red of it.
void BM_Tiff16_LibtiffPlus16To8(benchmark::State& state)
{
    const std::string& path = Tiff16();
    for (auto _ : state) {
        TIFF* tif = TIFFOpen(path.c_str(), "r");
        // Three channels of two bytes make 6 bytes a pixel, 144,000,000 in all at full size. Both
        // buffers are allocated inside the loop and so count in the time.
        std::vector<uint8_t> decoded(size_t(kWidth) * kHeight * 6);
        const tmsize_t stripSize = TIFFStripSize(tif);
        // Each strip lands at its index times the full strip size, which keeps the rows
        // contiguous. The size -1 lets libtiff decode as much as the strip holds, so the shorter
        // last strip ends exactly at the buffer's end.
        for (tstrip_t s = 0; s < TIFFNumberOfStrips(tif); ++s)
            TIFFReadEncodedStrip(tif, s, decoded.data() + s * stripSize, -1);
        TIFFClose(tif);
        std::vector<uint8_t> bgr(size_t(kWidth) * kHeight * 3);
        const auto* w = reinterpret_cast<const uint16_t*>(decoded.data());
        // Keeps the high byte of each sample, so 51405 becomes 200, and reverses the channel order
        // from RGB to BGR.
        for (size_t i = 0; i < bgr.size(); i += 3, w += 3) {
            bgr[i] = uint8_t(w[2] >> 8);
            bgr[i + 1] = uint8_t(w[1] >> 8);
            bgr[i + 2] = uint8_t(w[0] >> 8);
        }
        benchmark::DoNotOptimize(bgr.data());
    }
}

// The tiffcp program decoding the same file (and writing it uncompressed).
void BM_Tiff16_Tiffcp(benchmark::State& state)
{
    // Building the command calls Tiff16(), so the input exists before timing starts. Each round
    // also pays for starting the process and writing the output file.
    const std::string command = "tiffcp -c none " + Tiff16() + " /tmp/pixvale_bench_tiffcp.tif";
    for (auto _ : state)
        if (std::system(command.c_str()) != 0)
            state.SkipWithError("tiffcp failed");
    std::remove("/tmp/pixvale_bench_tiffcp.tif");
}

void BM_Tiff16_DecodeToBitmap(benchmark::State& state) { DecodeToBitmap(state, Tiff16()); }

// A floor for the PSD figure: the file's bytes are read and copied as they stand, with no PackBits
// unpacking. Opening the file and allocating both buffers are timed too.
void BM_Psd8_ReadPlusMemcpy(benchmark::State& state)
{
    const QString drivePath = ToDrivePath(QString::fromStdString(Psd8()));
    for (auto _ : state) {
        TFileStream stream(drivePath, fmOpenRead | fmShareDenyWrite);
        std::vector<uint8_t> file(size_t(stream.Size()));
        stream.ReadBuffer(file.data(), int64_t(file.size()));
        std::vector<uint8_t> copy(file.size());
        std::memcpy(copy.data(), file.data(), file.size());
        benchmark::DoNotOptimize(copy.data());
    }
}

void BM_Psd8_DecodeToBitmap(benchmark::State& state) { DecodeToBitmap(state, Psd8()); }

}  // namespace

BENCHMARK(BM_Tiff16_LibtiffPlus16To8)->Unit(benchmark::kMillisecond)->UseRealTime();
// Wall time is needed here, since the CPU time of this process leaves out the work of the tiffcp
// child.
BENCHMARK(BM_Tiff16_Tiffcp)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Tiff16_DecodeToBitmap)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Psd8_ReadPlusMemcpy)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Psd8_DecodeToBitmap)->Unit(benchmark::kMillisecond)->UseRealTime();
