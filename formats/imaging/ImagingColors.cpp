/*
 * Computes RGB for single CMYK or YCbCr pixels, with one template per colour model and thin
 * wrappers that fix the depth. No state is kept, and results go out through the reference
 * parameters.
 */
#include "formats/imaging/ImagingColors.h"

#include "formats/imaging/ImagingUtility.h"

namespace {

template <class T, uint32_t Full>
T InkToLight(T ink, T black)
{
    // The product is taken in 64 bits and truncated by the division: ink 51 under black 102 gives
    // 204 * 153 / 255 = 122.
    return T(uint64_t(Full - ink) * (Full - black) / Full);
}

template <class T, int32_t Full, int32_t Mid>
void YCbCrToRgb(T y, T cb, T cr, T& r, T& g, T& b)
{
    const double dcb = double(cb) - Mid, dcr = double(cr) - Mid;
    // Clamped before the cast to T, so 277 becomes 255 instead of wrapping to 21.
    auto limit = [](double v) { return T(LimitInt(int32_t(RoundEven(v)), 0, Full)); };
    r = limit(y + 1.402 * dcr);
    g = limit(y - 0.34414 * dcb - 0.71414 * dcr);
    b = limit(y + 1.772 * dcb);
}

}  // namespace

void CmykToRgb8(uint8_t c, uint8_t m, uint8_t y, uint8_t k, uint8_t& r, uint8_t& g, uint8_t& b)
{
    r = InkToLight<uint8_t, 255>(c, k);
    g = InkToLight<uint8_t, 255>(m, k);
    b = InkToLight<uint8_t, 255>(y, k);
}

void CmykToRgb16(uint16_t c, uint16_t m, uint16_t y, uint16_t k, uint16_t& r, uint16_t& g, uint16_t& b)
{
    r = InkToLight<uint16_t, 65535>(c, k);
    g = InkToLight<uint16_t, 65535>(m, k);
    b = InkToLight<uint16_t, 65535>(y, k);
}

void YCbCrToRgb8(uint8_t y, uint8_t cb, uint8_t cr, uint8_t& r, uint8_t& g, uint8_t& b)
{
    YCbCrToRgb<uint8_t, 255, 128>(y, cb, cr, r, g, b);
}

void YCbCrToRgb16(uint16_t y, uint16_t cb, uint16_t cr, uint16_t& r, uint16_t& g, uint16_t& b)
{
    YCbCrToRgb<uint16_t, 65535, 32768>(y, cb, cr, r, g, b);
}
