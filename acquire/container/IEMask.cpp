/*
 * Sizes and zeroes a mask, leaving it unchanged when the size or depth is refused.
 */
#include "acquire/container/IEMask.h"

#include "platform/core/Limits.h"

#include <cstddef>

bool TIEMask::Allocate(int width, int height, int bitsPerPixel)
{
    if (width < 0 || height < 0 || bitsPerPixel < 1 || bitsPerPixel > 32
        || int64_t(width) * height > limits::MaxPixelCount)
        return false;
    width_ = width;
    height_ = height;
    bitsPerPixel_ = bitsPerPixel;
    // Rows are rounded up to whole bytes: ten 1-bit pixels take 17 / 8 = 2.
    rowLength_ = int((int64_t(width) * bitsPerPixel + 7) / 8);
    bits_.assign(size_t(rowLength_) * size_t(height), 0);
    full_ = false;
    return true;
}
