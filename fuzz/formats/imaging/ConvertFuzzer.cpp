// ImageConvert between random formats and sizes, with random pixels and
// palettes; each result is converted back to the first format as well.
#include "formats/imaging/ImagingFormats.h"
#include "formats/imaging/ImagingRegistry.h"

#include <algorithm>
#include <cstring>

namespace {
// The byte wraps round the 34 entries, so 35 gives ifGray8; ifDefault, the last one, is passed on
// like the others.
DataFormat PickFormat(uint8_t byte)
{
    static const DataFormat formats[] = {
        ifIndex8,   ifGray8,         ifA8Gray8,       ifGray16,    ifGray32,        ifGray64,        ifA16Gray16,
        ifX5R1G1B1, ifR3G3B2,        ifR5G6B5,        ifA1R5G5B5,  ifA4R4G4B4,      ifX1R5G5B5,      ifX4R4G4B4,
        ifR8G8B8,   ifA8R8G8B8,      ifX8R8G8B8,      ifR16G16B16, ifA16R16G16B16,  ifB16G16R16,     ifA16B16G16R16,
        ifR32F,     ifA32R32G32B32F, ifA32B32G32R32F, ifR16F,      ifA16R16G16B16F, ifA16B16G16R16F, ifDXT1,
        ifDXT3,     ifDXT5,          ifBTC,           ifATI1N,     ifATI2N,         ifDefault,
    };
    return formats[byte % (sizeof formats / sizeof formats[0])];
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 5)
        return 0;
    const DataFormat from = PickFormat(data[0]), to = PickFormat(data[1]);
    const int32_t width = 1 + data[2] % 40, height = 1 + data[3] % 40;
    OptionSet(128, data[4]);  // colour-reduction mask
    data += 5;
    size -= 5;
    TImageData image;
    try {
        ImageAllocate(width, height, from, image);
        // A short input fills only the front of the pixels, and a long one is cut at image.Size so
        // that the copy stays inside the buffer.
        std::memcpy(image.Bits.get(), data, std::min<size_t>(size, size_t(image.Size)));
        // Palette bytes come after the pixels, so the palette is filled only when the input
        // outlasts image.Size.
        if (image.Palette && size > size_t(image.Size))
            std::memcpy(image.Palette.get(), data + image.Size, std::min<size_t>(size - size_t(image.Size), 1024));
        ImageConvert(image, to);
        ImageConvert(image, from);
    } catch (const Exception&) {}
    // Also reached after an exception, which the empty handler swallows, so the mask chosen by
    // this input does not carry over.
    OptionSet(128, 255);
    return 0;
}
