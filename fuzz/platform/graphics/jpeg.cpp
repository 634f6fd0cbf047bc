// Fuzzes TJPEGImage: the header read on loading, the full decode and the
// reduced decode that drawing uses.

#include "platform/graphics/Jpeg.h"
#include "platform/core/Streams.h"
#include "platform/core/SysUtils.h"
#include "platform/graphics/Bitmap.h"
#include "platform/graphics/Canvas.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    TJPEGImage jpeg;
    try {
        TMemoryStream stream(QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)));
        jpeg.LoadFromStream(stream);
        // Large pictures are left out to keep the runs fast; their paths are those of small ones.
        if (int64_t(jpeg.Width()) * jpeg.Height() > (1 << 20))
            return 0;
        jpeg.Bitmap();
        TBitmap small(4, 4);
        small.Canvas().StretchDraw(Rect(0, 0, 4, 4), jpeg);
    } catch (const Exception&) {}
    return 0;
}
