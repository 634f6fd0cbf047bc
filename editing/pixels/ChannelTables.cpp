#include "editing/pixels/ChannelTables.h"

#include "editing/pixels/PixelProgress.h"
#include "editing/pixels/Pixels.h"
#include "platform/graphics/Bitmap.h"

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace {

#if defined(__x86_64__)
// A 64-byte step through 256-entry tables: the low 128 entries of a table are
// looked up by the low seven bits of each byte, the high 128 likewise, and the
// byte's top bit picks one.
struct WideTable {
    __m512i low0, low1, high0, high1;
};

__attribute__((target("avx512f,avx512bw,avx512vbmi"))) inline WideTable LoadWideTable(const uint8_t (&table)[256])
{
    return {_mm512_loadu_si512(table), _mm512_loadu_si512(table + 64), _mm512_loadu_si512(table + 128),
            _mm512_loadu_si512(table + 192)};
}

__attribute__((target("avx512f,avx512bw,avx512vbmi"))) inline __m512i LookUp(const WideTable& t, __m512i bytes)
{
    const __m512i low = _mm512_permutex2var_epi8(t.low0, bytes, t.low1);
    const __m512i high = _mm512_permutex2var_epi8(t.high0, bytes, t.high1);
    return _mm512_mask_blend_epi8(_mm512_movepi8_mask(bytes), low, high);
}

// The bytes of a row through the channels' tables 64 at a time while the
// row holds them; returns the bytes done. Byte j of a step is channel
// (j + the step's number) mod 3, as 64 bytes are one more than a whole number
// of pixels.
__attribute__((target("avx512f,avx512bw,avx512vbmi"))) int MapRowVbmi(uint8_t* row, int bytes,
                                                                      const ChannelTables& tables)
{
    const WideTable blue = LoadWideTable(tables[0]);
    const WideTable green = LoadWideTable(tables[1]);
    const WideTable red = LoadWideTable(tables[2]);
    // Bit j of channelMasks[phase][c]: byte j of a step of that phase is channel c.
    __mmask64 channelMasks[3][3] = {};
    for (int phase = 0; phase < 3; ++phase)
        for (int j = 0; j < 64; ++j)
            channelMasks[phase][(j + phase) % 3] |= __mmask64(1) << j;
    int i = 0;
    for (int phase = 0; i + 64 <= bytes; i += 64, phase = phase == 2 ? 0 : phase + 1) {
        const __m512i in = _mm512_loadu_si512(row + i);
        __m512i out = LookUp(blue, in);
        out = _mm512_mask_blend_epi8(channelMasks[phase][1], out, LookUp(green, in));
        out = _mm512_mask_blend_epi8(channelMasks[phase][2], out, LookUp(red, in));
        _mm512_storeu_si512(row + i, out);
    }
    return i;
}
#endif

}  // namespace

void MapRowBytes(uint8_t* row, int bytes, const ChannelTables& tables)
{
    int i = 0;
#if defined(__x86_64__)
    static const bool wide = __builtin_cpu_supports("avx512vbmi") && __builtin_cpu_supports("avx512bw");
    if (wide)
        i = MapRowVbmi(row, bytes, tables);
#endif
    // i is a multiple of 64, that is of 3 after i / 64 mod 3 steps of one byte.
    int channel = (i / 64) % 3;
    for (; i < bytes; ++i, channel = channel == 2 ? 0 : channel + 1)
        row[i] = tables[channel][row[i]];
}

void MapBytes(TBitmap& bitmap, RowPacer& pacer, int first, int step, const ChannelTables& tables)
{
    const int rowBytes = bitmap.Width() * PixelBytes;
    for (int y = 0; y < bitmap.Height(); ++y) {
        MapRowBytes(bitmap.ScanLine(y), rowBytes, tables);
        for (int k = 0; k < step; ++k)
            pacer.Row(first + step * y + k);
    }
}
