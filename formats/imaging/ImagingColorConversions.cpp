/*
 * Turns one CMYK or YCbCr pixel into RGB at 8 or 16 bits per channel. The public functions just
 * pick the sample type and constants; two templates do the arithmetic for both depths.
 */
#include "formats/imaging/ImagingColorConversions.h"

#include "formats/imaging/ImagingUtility.h"

namespace {

template <class T, uint32_t Max>
void CmykToRgb(T c, T m, T y, T k, T& r, T& g, T& b)
{
    // The 16-bit products still fit in uint32_t: 65535 * 65535 is 4294836225. Division truncates,
    // so c = 100 with k = 55 gives 155 * 200 / 255 = 121.
    const uint32_t white = Max - k;
    r = T((Max - c) * white / Max);
    g = T((Max - m) * white / Max);
    b = T((Max - y) * white / Max);
}

template <class T, int32_t Centre, int32_t (*Limit)(int32_t)>
void YCbCrToRgb(T y, T cb, T cr, T& r, T& g, T& b)
{
    const double u = double(cb) - Centre, v = double(cr) - Centre;
    // Limiting comes before the narrowing cast, which would otherwise wrap.
    r = T(Limit(int32_t(RoundEven(y + 1.402 * v))));
    g = T(Limit(int32_t(RoundEven(y - 0.34414 * u - 0.71414 * v))));
    b = T(Limit(int32_t(RoundEven(y + 1.772 * u))));
}

int32_t ByteLimit(int32_t value) { return LimitToByte(value); }
int32_t WordLimit(int32_t value) { return LimitToWord(value); }

}  // namespace

void CmykToRgb8(uint8_t c, uint8_t m, uint8_t y, uint8_t k, uint8_t& r, uint8_t& g, uint8_t& b)
{
    CmykToRgb<uint8_t, 255>(c, m, y, k, r, g, b);
}

void CmykToRgb16(uint16_t c, uint16_t m, uint16_t y, uint16_t k, uint16_t& r, uint16_t& g, uint16_t& b)
{
    CmykToRgb<uint16_t, 65535>(c, m, y, k, r, g, b);
}

void YCbCrToRgb8(uint8_t y, uint8_t cb, uint8_t cr, uint8_t& r, uint8_t& g, uint8_t& b)
{
    YCbCrToRgb<uint8_t, 128, ByteLimit>(y, cb, cr, r, g, b);
}

void YCbCrToRgb16(uint16_t y, uint16_t cb, uint16_t cr, uint16_t& r, uint16_t& g, uint16_t& b)
{
    YCbCrToRgb<uint16_t, 32768, WordLimit>(y, cb, cr, r, g, b);
}
