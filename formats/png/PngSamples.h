#pragma once
// Packed samples of 1, 2, 4 and 8 bits, high bits first, as PNG rows and
// paletted bitmap rows both store them.

#include <cstddef>
#include <cstdint>

namespace pngrows {

inline uint8_t GetSample(const uint8_t* row, size_t index, int bits)
{
    if (bits == 8)
        return row[index];
    const size_t bit = index * size_t(bits);
    const int shift = 8 - bits - int(bit % 8);
    return uint8_t((row[bit / 8] >> shift) & ((1 << bits) - 1));
}

inline void SetSample(uint8_t* row, size_t index, int bits, uint8_t value)
{
    if (bits == 8) {
        row[index] = value;
        return;
    }
    const size_t bit = index * size_t(bits);
    const int shift = 8 - bits - int(bit % 8);
    const uint8_t mask = uint8_t(((1 << bits) - 1) << shift);
    row[bit / 8] = uint8_t((row[bit / 8] & ~mask) | ((value << shift) & mask));
}

}  // namespace pngrows
