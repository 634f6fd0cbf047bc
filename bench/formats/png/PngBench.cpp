// TPNGObject against libpng on the same 6000 x 4000 RGB picture: decoding a
// file with libpng's default (adaptive) filters, and encoding at zlib level 7
// with the Sub filter on both sides. The picture is made at run time.
#include "bench/Smoke.h"
#include "formats/png/PngObject.h"

#include <benchmark/benchmark.h>
#include <png.h>

#include <cstring>
#include <random>
#include <vector>

namespace {

const int Width = SmokeOr(6000, 600);
const int Height = SmokeOr(4000, 400);

// Smooth gradients with a little noise, like a photograph.
const std::vector<uint8_t>& RgbPixels()
{
    static const std::vector<uint8_t> pixels = [] {
        std::vector<uint8_t> rgb(size_t(Width) * Height * 3);
        // The fixed seed gives the same pixels, and so the same compressed sizes, on every run.
        std::minstd_rand random(42);
        for (int y = 0; y < Height; ++y)
            for (int x = 0; x < Width; ++x) {
                uint8_t* p = &rgb[(size_t(y) * Width + x) * 3];
                // One noise value from 0 to 7 is shared by the three channels of a pixel. At x =
                // 2400, y = 400 with noise 5 the pixel is 115, 116, 168; larger sums wrap to a
                // byte.
                const unsigned noise = random() & 7;
                p[0] = uint8_t((x / 24 + y / 40) + noise);
                p[1] = uint8_t((x / 31 + 2 * (y / 23)) + noise);
                p[2] = uint8_t((255 - x / 24) + (y / 50) + noise);
            }
        return rgb;
    }();
    return pixels;
}

// libpng's write callback: the pointer registered in LibpngEncode is the output vector, which
// grows by each piece libpng hands over.
void AppendToVector(png_structp png, png_bytep data, png_size_t length)
{
    auto* out = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + length);
}

// Encodes the shared pixels into memory. The compression level and filters have to be set before
// png_write_info and the first row.
std::vector<uint8_t> LibpngEncode(int level, int filters)
{
    std::vector<uint8_t> out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    png_set_write_fn(png, &out, AppendToVector, nullptr);
    png_set_IHDR(png, info, Width, Height, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_set_compression_level(png, level);
    // Zero leaves libpng's own choice of filters in place; a mask such as PNG_FILTER_SUB limits
    // every row to that filter.
    if (filters)
        png_set_filter(png, 0, filters);
    png_write_info(png, info);
    const auto& rgb = RgbPixels();
    for (int y = 0; y < Height; ++y)
        png_write_row(png, const_cast<png_bytep>(&rgb[size_t(y) * Width * 3]));
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return out;
}

// Encoded once at level 6 with default filters. Both decoders read these same bytes, so their
// times compare directly.
const std::vector<uint8_t>& DecodeInput()
{
    static const std::vector<uint8_t> file = LibpngEncode(6, 0);
    return file;
}

// A read cursor over a vector it does not own; the vector must outlive the read.
struct ReadState {
    const std::vector<uint8_t>* data;
    size_t position;
};

// Copies exactly the count libpng asks for and moves on. It relies on the data being a complete
// PNG, as the one from DecodeInput is.
void ReadFromVector(png_structp png, png_bytep out, png_size_t count)
{
    auto* state = static_cast<ReadState*>(png_get_io_ptr(png));
    std::memcpy(out, state->data->data() + state->position, count);
    state->position += count;
}

void BM_DecodeLibpng(benchmark::State& state)
{
    const auto& file = DecodeInput();
    for (auto _ : state) {
        png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
        png_infop info = png_create_info_struct(png);
        // Starts at 0 each round, and has to live until the read struct is destroyed, because
        // libpng keeps its address.
        ReadState reader{&file, 0};
        png_set_read_fn(png, &reader, ReadFromVector);
        png_read_info(png, info);
        std::vector<uint8_t> image(size_t(Width) * Height * 3);
        for (int y = 0; y < Height; ++y)
            png_read_row(png, &image[size_t(y) * Width * 3], nullptr);
        // Reads the chunks after the pixels up to the end of the file, so the whole stream is
        // consumed as in a full load.
        png_read_end(png, nullptr);
        png_destroy_read_struct(&png, &info, nullptr);
        benchmark::DoNotOptimize(image.data());
    }
    state.counters["file MB"] = double(file.size()) / 1e6;
}

void BM_DecodePixvale(benchmark::State& state)
{
    const auto& file = DecodeInput();
    // The copy into a QByteArray is made outside the loop; a round builds its own stream and
    // object and decodes from them.
    const QByteArray bytes(reinterpret_cast<const char*>(file.data()), int(file.size()));
    for (auto _ : state) {
        TMemoryStream stream(bytes);
        TPNGObject png;
        png.LoadFromStream(stream);
        benchmark::DoNotOptimize(png.HeaderChunk().Section->ScanLine(0));
    }
}

void BM_EncodeLibpng(benchmark::State& state)
{
    size_t size = 0;
    // A round covers the whole encoder life: setup, all rows, and the growth of the output vector.
    // The last size feeds the counter.
    for (auto _ : state)
        size = LibpngEncode(7, PNG_FILTER_SUB).size();
    state.counters["file MB"] = double(size) / 1e6;
}

void BM_EncodePixvale(benchmark::State& state)
{
    TBitmap bitmap(Width, Height, pf24bit);
    const auto& rgb = RgbPixels();
    for (int y = 0; y < Height; ++y) {
        uint8_t* row = bitmap.ScanLine(y);
        const uint8_t* src = &rgb[size_t(y) * Width * 3];
        // The pixels are stored as red, green, blue, while a pf24bit row holds blue, green, red,
        // so the outer two bytes swap.
        for (int x = 0; x < Width; ++x) {
            row[3 * x] = src[3 * x + 2];
            row[3 * x + 1] = src[3 * x + 1];
            row[3 * x + 2] = src[3 * x];
        }
    }
    TPNGObject png;
    // The bitmap is handed over once, before timing, so the loop measures SaveToStream alone.
    // Level 7 matches the level in BM_EncodeLibpng.
    png.Assign(bitmap);
    png.DeflateLevel = 7;
    size_t size = 0;
    for (auto _ : state) {
        TMemoryStream out;
        png.SaveToStream(out);
        size = size_t(out.Size());
    }
    state.counters["file MB"] = double(size) / 1e6;
}

}  // namespace

BENCHMARK(BM_DecodeLibpng)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_DecodePixvale)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_EncodeLibpng)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_EncodePixvale)->Unit(benchmark::kMillisecond)->UseRealTime();
