// Fuzzes TBitmap's BMP reader, both as a file and as a DIB block, and what a
// caller then does with the picture.

#include "platform/core/Streams.h"
#include "platform/core/SysUtils.h"
#include "platform/graphics/Bitmap.h"

#include <cstdint>
#include <cstdlib>

namespace {

int64_t Le(const uint8_t* p, int bytes)
{
    int64_t value = 0;
    for (int i = bytes - 1; i >= 0; --i)
        value = (value << 8) | p[i];
    return bytes == 4 ? int64_t(int32_t(value)) : value;
}

// A few bytes of run-length data can describe a picture as large as the pixel
// cap allows; the reader accepts that, but allocating it on every run would
// slow the fuzzer to a crawl. Such inputs are left out; the code paths are
// those of small pictures.
bool DeclaresHugePicture(const uint8_t* data, size_t size)
{
    if (size < 26)
        return false;
    const bool core = Le(data + 14, 4) == 12;
    const int64_t width = core ? Le(data + 18, 2) : Le(data + 18, 4);
    const int64_t height = core ? Le(data + 20, 2) : Le(data + 22, 4);
    return std::llabs(width) * std::llabs(height) > (int64_t(1) << 22);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (DeclaresHugePicture(data, size))
        return 0;
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    TBitmap bitmap;
    try {
        TMemoryStream stream(bytes);
        bitmap.LoadFromStream(stream);
        if (!bitmap.Empty()) {
            bitmap.PixelColor(bitmap.Width() - 1, bitmap.Height() - 1);
            TMemoryStream out;
            bitmap.SaveToStream(out);
        }
    } catch (const Exception&) {}
    try {
        bitmap.LoadFromDIB(bytes.mid(14));
    } catch (const Exception&) {}
    return 0;
}
