// Colour reduction of small pictures with every method, dither method and
// colour count: every index of the result lies inside the method's palette.
#include "formats/gif/GifReduce.h"

#include <QGuiApplication>
#include <cstdlib>

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    // Qt picks its platform plugin when the application object is built, so the variable must be
    // set before that; offscreen needs no display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static QGuiApplication app(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 6)
        return 0;
    const int method = data[0] % 11;  // 10: no such method
    const int dither = data[1] % 8;   // 7: no such engine
    const int bits = data[2] % 10;    // 0 and 9: no such colour count
    const int width = data[3] % 40;   // 0: no picture
    const int height = 1 + data[4] % 40;
    const int paletteSize = data[5];
    const uint8_t* pixels = data + 6;
    const size_t available = size - 6;

    TLogPalette custom;
    // Indexes wrap round, so a short input still fills the palette: with 4 bytes available, entry
    // 1 takes bytes 3, 0 and 1. With none the palette stays empty.
    for (int i = 0; i < paletteSize && available > 0; ++i)
        custom.push_back(
            {pixels[(3 * i) % available], pixels[(3 * i + 1) % available], pixels[(3 * i + 2) % available], 0});
    TBitmap bitmap(width, height, pf24bit);
    for (int y = 0; y < height; ++y) {
        uint8_t* row = bitmap.ScanLine(y);
        for (int x = 0; x < width * 3 && available > 0; ++x)
            row[x] = pixels[(static_cast<size_t>(y) * width * 3 + x) % available];
    }
    std::unique_ptr<TBitmap> result;
    try {
        result = ReduceToPalette(bitmap, method, dither, bits, MakePalette(custom));
    } catch (const Exception&) {
        // A refusal by exception is a valid outcome, since the selectors above can be out of range
        // on purpose.
        return 0;
    }
    if (bitmap.PixelFormat() != pf24bit || result->Width() != width || result->Height() != height)
        std::abort();
    if (method == 0)
        return result->PixelFormat() == pf24bit ? 0 : (std::abort(), 0);
    // Indexed by method, 0 to 9, so method 10 must have thrown by now. With method 7 and bits 3
    // the limit is 8, so indexes 0 to 7 pass.
    const int colors[] = {0, 20, 256, 4, 2, 256, 216, 1 << bits, 256, paletteSize};
    if (result->PixelFormat() != pf8bit)
        std::abort();
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            if (result->ScanLine(y)[x] >= colors[method])
                std::abort();
    return 0;
}
