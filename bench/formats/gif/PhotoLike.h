#pragma once
// Photo-like pictures for the GIF benchmarks: smooth shapes with a little noise.
#include "platform/graphics/Bitmap.h"

#include <algorithm>
#include <cmath>
#include <random>

inline uint8_t PhotoChannel(int x, int y, int c, std::mt19937& noise)
{
    const double v
        = 128 + 60 * std::sin(x * (0.002 + 0.001 * c) + y * 0.003) + 50 * std::cos((x - y) * 0.0015 * (c + 1));
    return static_cast<uint8_t>(std::clamp<double>(v + static_cast<int>(noise() % 9) - 4, 0, 255));
}

// A 24-bit bitmap whose channels follow PhotoChannel.
inline TBitmap PhotoLikeBitmap(int width, int height, unsigned seed)
{
    TBitmap bitmap(width, height, pf24bit);
    std::mt19937 noise(seed);
    for (int y = 0; y < height; ++y) {
        uint8_t* row = bitmap.ScanLine(y);
        for (int x = 0; x < width; ++x)
            for (int c = 0; c < 3; ++c)
                row[3 * x + 2 - c] = PhotoChannel(x, y, c, noise);
    }
    return bitmap;
}
