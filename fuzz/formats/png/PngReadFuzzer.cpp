// Reads arbitrary bytes as a PNG picture and uses whatever was read: drawing,
// pixel access, conversion to a bitmap and writing must never crash.
#include "FuzzSupport.h"

#include "platform/graphics/Canvas.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // A damaged file leaves what was read so far, which must be safe to use too.
    TPNGObject png;
    LoadFuzzInput(png, data, size);
    try {
        TBitmap target(7, 5, pf24bit);
        png.Draw(target.Canvas(), Rect(0, 0, 7, 5));
        png.Draw(target.Canvas(), Rect(6, 4, -3, -2));
        for (int y = -1; y <= png.Height(); y += 3)
            for (int x = -1; x <= png.Width(); x += 3)
                png.PixelAt(x, y);
        TBitmap copy;
        copy.Assign(png);
        TMemoryStream out;
        png.SaveToStream(out);
    } catch (const Exception&) {}
    return 0;
}
