/*
 * Gives the byte size of container items and converts doubles to and from 16.16 fixed point, as a
 * record or as a container's 32-bit item.
 */
#include "platform/twain/Twain.h"

#include <cmath>
#include <cstring>

namespace twain {

int ItemSize(TW_UINT16 itemType)
{
    switch (itemType) {
    case TWTY_INT8:
    case TWTY_UINT8: return 1;
    case TWTY_INT16:
    case TWTY_UINT16:
    case TWTY_BOOL: return 2;
    case TWTY_INT32:
    case TWTY_UINT32:
    case TWTY_FIX32: return 4;
    case TWTY_FRAME: return int(sizeof(TW_FRAME));
    case TWTY_STR32: return TwStr32Size;
    case TWTY_STR64: return 66;
    case TWTY_STR128: return 130;
    case TWTY_STR255: return TwStr255Size;
    default: return 0;
    }
}

TW_FIX32 ToFix32(double value)
{
    const double scaled = value >= 0 ? value * 65536.0 + 0.5 : value * 65536.0 - 0.5;
    if (!std::isfinite(scaled) || scaled >= 2147483648.0 || scaled <= -2147483649.0)
        return {0, 0};
    // Taking the halves from the two's complement bits makes Frac count upwards from Whole: -0.25
    // scales to -16384, which is 0xFFFFC000, so Whole is -1 and Frac 0xC000, and -1 + 0.75 gives
    // -0.25 back.
    const auto bits = uint32_t(int32_t(std::trunc(scaled)));
    return {TW_INT16(int16_t(uint16_t(bits >> 16))), TW_UINT16(bits & 0xFFFF)};
}

double FromFix32(TW_FIX32 value) { return value.Whole + value.Frac / 65536.0; }

TW_UINT32 Fix32Bits(double value)
{
    const TW_FIX32 fix = ToFix32(value);
    TW_UINT32 bits;
    std::memcpy(&bits, &fix, 4);
    return bits;
}

double Fix32Value(TW_UINT32 bits)
{
    TW_FIX32 fix;
    std::memcpy(&fix, &bits, 4);
    return FromFix32(fix);
}

}  // namespace twain
