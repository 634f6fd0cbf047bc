// A picture that reads without error must write a file that reads back to the
// same pixels (files with a gamma chunk excepted: their lookups do not invert).
#include "FuzzSupport.h"

#include <cstdlib>
#include <cstring>

namespace {
bool SamePixels(const TPNGObject& a, const TPNGObject& b)
{
    const TChunkIHDR& x = a.HeaderChunk();
    const TChunkIHDR& y = b.HeaderChunk();
    if (x.Width != y.Width || x.Height != y.Height || x.ColorType != y.ColorType || x.AlphaPlane != y.AlphaPlane)
        return false;
    const size_t bytes = (size_t(x.Width) * x.SectionBits() + 7) / 8;
    for (uint32_t row = 0; row < x.Height; ++row)
        if (std::memcmp(x.Section->ScanLine(int(row)), y.Section->ScanLine(int(row)), bytes) != 0)
            return false;
    return true;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    TPNGObject png;
    if (!LoadFuzzInput(png, data, size))
        return 0;
    TMemoryStream written;
    png.SaveToStream(written);
    written.SetPosition(0);
    TPNGObject again;
    again.LoadFromStream(written);
    if (!png.ChunkList.FindChunk<TChunkgAMA>() && !SamePixels(png, again))
        std::abort();
    return 0;
}
