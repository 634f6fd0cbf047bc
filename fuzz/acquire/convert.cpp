// Conversions, rectangles, canvas changes, drawing and masks of a container:
// the first 24 bytes choose the formats, size, settings and rectangles, the
// rest fills the palette and the rows.
#include "acquire/container/IEBitmap.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 24)
        return 0;
    // The remainder plus one gives enum values 1 to 10, never 0; byte 23, for example, gives 4.
    const auto from = TIEPixelFormat(1 + data[0] % 10), to = TIEPixelFormat(1 + data[1] % 10);
    const int width = 1 + data[2] % 40, height = 1 + data[3] % 12;
    // Copied as raw bits, so NaN, infinities and a black above white all reach the setters.
    double black, white;
    std::memcpy(&black, data + 8, 8);
    std::memcpy(&white, data + 16, 8);
    TIEBitmap image(width, height, from);
    image.SetMonoConversion(data[4] & 1);
    image.SetPaletteColors(data[5]);
    image.SetBlackValue(black);
    image.SetWhiteValue(white);
    size_t at = 24;
    for (int i = 0; i < image.PaletteCount() && at + 3 <= size; ++i, at += 3)
        image.SetPaletteColor(i, {data[at], data[at + 1], data[at + 2]});
    // Rows start where the palette stopped, so one or two bytes too few for a colour go into the
    // first row.
    for (int y = 0; y < height && at < size; ++y) {
        const size_t n = std::min(size_t(image.RowLength()), size - at);
        std::memcpy(image.ScanlinePtr(y), data + at, n);
        at += n;
    }
    TIEBitmap copy(width, height, from);
    // The whole signed byte gives one offset, its upper four bits the other: 0xF0 gives -16 and
    // 15. SetPixelFormat comes later, so both containers still share a format.
    image.CopyRectTo(copy, int8_t(data[6]), int8_t(data[7]), width, height, int8_t(data[6] >> 4), int8_t(data[7] >> 4));
    image.SetPixelFormat(to);
    for (int y = 0; y < image.Height(); ++y)
        for (int x = 0; x < image.Width(); ++x)
            image.GetPixelRGB(x, y);
    image.ResizeCanvas(1 + data[6] % 50, 1 + data[7] % 20, black, 255, data[4] % 3, data[5] % 3);
    TIEBitmap canvas(17, 9, ie24RGB);
    copy.RenderToTIEBitmap(canvas, int8_t(data[2]), int8_t(data[3]), int8_t(data[4]), int8_t(data[5]), int8_t(data[6]),
                           int8_t(data[7]), int8_t(data[0]), int8_t(data[1]));
    TIEMask mask;
    // The mask is taken from the resized image, whose size may differ from that of copy.
    image.MaskFromAlpha(mask);
    copy.AlphaFromMask(&mask);
    return 0;
}
