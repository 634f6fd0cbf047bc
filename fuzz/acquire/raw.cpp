// A container's raw stream loaded into a container that already holds an
// image; a refused stream must leave that image as it was.
#include "acquire/container/IEBitmap.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    TIEBitmap bitmap(3, 2, ie24RGB);
    bitmap.Fill(double(RGB(1, 2, 3)));
    TMemoryStream stream(QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)));
    if (!bitmap.LoadRawFromStream(stream)
        && (bitmap.Width() != 3 || bitmap.Height() != 2 || bitmap.GetPixelRGB(2, 1) != IEBgr{3, 2, 1}))
        std::abort();
    // Whatever the container holds now is saved as a stream that loads again.
    TMemoryStream saved;
    bitmap.SaveRawToStream(saved);
    saved.SetPosition(0);
    TIEBitmap again;
    if (!again.LoadRawFromStream(saved) || again.Width() != bitmap.Width() || again.Height() != bitmap.Height())
        std::abort();
    return 0;
}
