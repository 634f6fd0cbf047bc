#pragma once
// Whole-image and rectangle operations: vertical flip, resizing, channel
// exchange, rectangle copy, fill and colour replacement, and stretching.

#include "formats/imaging/ImagingTypes.h"

// Filters of resizing and stretching: nearest, linear (triangle), cubic (Catmull-Rom).
enum TResizeFilter : int32_t { rfNearest = 0, rfBilinear = 1, rfBicubic = 2 };

bool ImageFlipVertical(TImageData& image);
// Stretches the whole image to the new size (both positive) in its own format.
bool ImageResize(TImageData& image, int32_t newWidth, int32_t newHeight, TResizeFilter filter);
// Channels: 0 blue, 1 green, 2 red, 3 alpha.
bool ImageSwapChannels(TImageData& image, int32_t channelA, int32_t channelB);
bool ImageCopyRect(const TImageData& source, int32_t x, int32_t y, int32_t width, int32_t height, TImageData& dest,
                   int32_t destX, int32_t destY);
bool ImageFillRect(TImageData& image, int32_t x, int32_t y, int32_t width, int32_t height, const void* fillColor);
// Pixels equal to oldColor become newColor; both are one pixel in the image's format.
bool ImageReplaceColor(TImageData& image, int32_t x, int32_t y, int32_t width, int32_t height, const void* oldColor,
                       const void* newColor);
// Stretches a source rectangle into a destination rectangle, clipped to both images.
bool ImageStretchRect(const TImageData& source, int32_t srcX, int32_t srcY, int32_t srcWidth, int32_t srcHeight,
                      TImageData& dest, int32_t dstX, int32_t dstY, int32_t dstWidth, int32_t dstHeight,
                      TResizeFilter filter);

// Copies the source rectangle into the destination rectangle with 16.16
// fixed-point nearest sampling. Both images share one ordinary format; the
// rectangles must lie inside their images.
void StretchByNearest(const TImageData& source, int32_t srcX, int32_t srcY, int32_t srcWidth, int32_t srcHeight,
                      TImageData& dest, int32_t dstX, int32_t dstY, int32_t dstWidth, int32_t dstHeight);
