/*
 * Decodes PNG bytes in memory with libpng, either to RGBA or to rows as stored. WithLibpng owns
 * the read structs and the error jump, and the two public functions pass it a callback that reads
 * the picture and copies the rows out.
 */
#include "tests/support/Libpng.h"

#include <png.h>

#include <csetjmp>
#include <cstring>

namespace {

struct MemoryReader {
    const QByteArray* data;
    size_t position;
};

void ReadFromMemory(png_structp png, png_bytep out, png_size_t count)
{
    auto* reader = static_cast<MemoryReader*>(png_get_io_ptr(png));
    // png_error does not return: it jumps back to the setjmp in WithLibpng, so the copy below
    // stays within the data.
    if (reader->position + count > size_t(reader->data->size()))
        png_error(png, "read past the end");
    std::memcpy(out, reader->data->constData() + reader->position, count);
    reader->position += count;
}

// Runs fn(png, info) on a libpng read struct over the file; false on libpng errors.
template <class Fn>
bool WithLibpng(const QByteArray& file, Fn fn)
{
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    MemoryReader reader{&file, 0};
    bool ok = false;
    // A libpng error inside fn lands here again with a non-zero value, skips the block and leaves
    // ok false. Either way the structs are destroyed below, and the rows go with them, so fn must
    // copy what it needs.
    if (setjmp(png_jmpbuf(png)) == 0) {
        png_set_read_fn(png, &reader, ReadFromMemory);
        fn(png, info);
        ok = true;
    }
    png_destroy_read_struct(&png, &info, nullptr);
    return ok;
}

}  // namespace

Decoded LibpngDecode(const QByteArray& file)
{
    Decoded decoded;
    decoded.ok = WithLibpng(file, [&](png_structp png, png_infop info) {
        // The transforms turn palette and grey pictures into RGB, leaving 3 channels, or 4 with
        // alpha; pixels without alpha get 255 below. An error here leaves the size 0 and rgba
        // empty.
        png_read_png(png, info, PNG_TRANSFORM_EXPAND | PNG_TRANSFORM_STRIP_16 | PNG_TRANSFORM_GRAY_TO_RGB, nullptr);
        decoded.width = int(png_get_image_width(png, info));
        decoded.height = int(png_get_image_height(png, info));
        const int channels = png_get_channels(png, info);
        png_bytepp rows = png_get_rows(png, info);
        for (int y = 0; y < decoded.height; ++y)
            for (int x = 0; x < decoded.width; ++x) {
                const png_byte* p = rows[y] + x * channels;
                decoded.rgba.insert(decoded.rgba.end(), {p[0], p[1], p[2], channels == 4 ? p[3] : png_byte(255)});
            }
    });
    return decoded;
}

std::vector<std::vector<uint8_t>> LibpngRawRows(const QByteArray& file)
{
    std::vector<std::vector<uint8_t>> result;
    WithLibpng(file, [&](png_structp png, png_infop info) {
        png_read_png(png, info, PNG_TRANSFORM_IDENTITY, nullptr);
        png_bytepp rows = png_get_rows(png, info);
        // Samples stay packed: a 1-bit grey row 10 pixels wide takes 2 bytes.
        const size_t bytes = png_get_rowbytes(png, info);
        for (uint32_t y = 0; y < png_get_image_height(png, info); ++y)
            result.emplace_back(rows[y], rows[y] + bytes);
    });
    return result;
}
