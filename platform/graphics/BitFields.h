#pragma once
// One colour channel of a bit-field pixel (BMP masks): its value widened to
// 8 bits as v x 255 / max, truncated, as the 16-bit pixel formats widen.

#include <bit>
#include <cstdint>

struct MaskChannel {
    uint32_t mask = 0;
    int shift = 0;
    uint32_t max = 0;

    explicit MaskChannel(uint32_t m) : mask(m)
    {
        if (m) {
            shift = std::countr_zero(m);
            max = m >> shift;
        }
    }
    uint8_t Get(uint32_t pixel) const { return max ? uint8_t(uint64_t((pixel & mask) >> shift) * 255 / max) : 0; }
};
