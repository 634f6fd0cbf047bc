#pragma once
// Whole-image and rectangle operations: vertical flip, channel exchange,
// rectangle copy and fill, nearest-neighbour stretching.

#include "formats/imaging/ImagingTypes.h"

bool ImageFlipVertical(TImageData& image);
// Channels: 0 blue, 1 green, 2 red, 3 alpha.
bool ImageSwapChannels(TImageData& image, int32_t channelA, int32_t channelB);
bool ImageCopyRect(const TImageData& source, int32_t x, int32_t y, int32_t width, int32_t height, TImageData& dest,
                   int32_t destX, int32_t destY);
bool ImageFillRect(TImageData& image, int32_t x, int32_t y, int32_t width, int32_t height, const void* fillColor);

// Copies the source rectangle into the destination rectangle with 16.16
// fixed-point nearest sampling. Both images share one ordinary format; the
// rectangles must lie inside their images.
void StretchByNearest(const TImageData& source, int32_t srcX, int32_t srcY, int32_t srcWidth, int32_t srcHeight,
                      TImageData& dest, int32_t dstX, int32_t dstY, int32_t dstWidth, int32_t dstHeight);
