/*
 * Provides the GIF code's error raising, palette handles, size arithmetic and stream helpers;
 * ReadExact raises on a short read, whereas the skipping helpers simply stop at the end.
 */
#include "formats/gif/GifCommon.h"

#include <algorithm>

void RaiseGifError(const char* message) { throw GIFException(QString::fromLatin1(message)); }

HPALETTE MakePalette(TLogPalette entries) { return std::make_shared<const TLogPalette>(std::move(entries)); }

int PaletteEntryCount(const HPALETTE& palette) { return palette ? int(palette->size()) : 0; }

// Rounds up by adding alignment - 1 and masking, so the alignment must be a power of two. Five
// 24-bit pixels at 32: 120 + 31 = 151, masked to 128 bits, 16 bytes.
int AlignedRowBytes(int pixels, int bitsPerPixel, int alignmentBits)
{
    const long long bits = static_cast<long long>(pixels) * bitsPerPixel + alignmentBits - 1;
    return static_cast<int>((bits & ~static_cast<long long>(alignmentBits - 1)) / 8);
}

int BitsForColors(int count)
{
    // Otherwise 1 or 2 colours give 1, and 5 give 3.
    if (count <= 0)
        return 0;
    int bits = 1;
    while ((1 << bits) < count)
        ++bits;
    return bits;
}

void ReadExact(TStream& stream, void* buffer, int64_t count)
{
    if (count > 0 && stream.Read(buffer, count) != count)
        RaiseGifError(GifText::PrematureEnd);
}

bool ReadByte(TStream& stream, uint8_t& value) { return stream.Read(&value, 1) == 1; }

void SkipBytes(TStream& stream, int64_t count)
{
    if (count > 0)
        stream.Seek(std::min(count, stream.Remaining()), soCurrent);
}

void SkipSubBlocks(TStream& stream)
{
    uint8_t size = 0;
    while (ReadByte(stream, size) && size != 0)
        SkipBytes(stream, size);
}
