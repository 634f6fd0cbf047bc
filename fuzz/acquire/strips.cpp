// Strips placed into a container: the first 32 bytes give the picture's width,
// height and depth and the strip's fields, the rest is the strip's data.
#include "acquire/twain/TwainSession.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 32)
        return 0;
    uint32_t f[8];
    std::memcpy(f, data, sizeof f);
    const int width = int(f[0] % 257), height = int(f[1] % 257);
    static const int depths[] = {1, 8, 16, 24, 48, 7};
    twain::TW_IMAGEINFO info{};
    info.BitsPerPixel = int16_t(depths[f[2] % 6]);
    TWainSession s;
    // One word makes two choices: the remainder by 6 picks the depth and the quotient's parity the
    // native format. With 9 the depth is 24 and NativeFormat is true.
    s.NativeFormat = (f[2] / 6) % 2 != 0;
    // A depth of 1 wins over NativeFormat, and 7, which has no case of its own, ends as ie24RGB.
    const TIEPixelFormat format = info.BitsPerPixel == 1 ? ie1g
        : !s.NativeFormat                                ? ie24RGB
        : info.BitsPerPixel == 8                         ? ie8g
        : info.BitsPerPixel == 16                        ? ie16g
        : info.BitsPerPixel == 48                        ? ieRGB48
                                                         : ie24RGB;
    TIEBitmap bitmap;
    if (!bitmap.Allocate(width, height, format))
        return 0;
    twain::TW_IMAGEMEMXFER xfer{};
    // The strip's fields are not reduced to the picture, so offsets and row lengths may lie far
    // outside it; only BytesWritten matches the data really there.
    xfer.Columns = f[3];
    xfer.Rows = f[4];
    xfer.XOffset = f[5];
    xfer.YOffset = f[6];
    xfer.BytesPerRow = f[7];
    xfer.BytesWritten = uint32_t(size - 32);
    xfer.Memory.TheMem = const_cast<uint8_t*>(data + 32);
    CopyBuffer(s, bitmap, info, false, xfer);
    return 0;
}
