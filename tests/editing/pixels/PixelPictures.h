#pragma once
// Small pictures for the pixel routines' tests: made from channel values,
// read back as channel values, and loaded from what ImageMagick writes.

#include "platform/graphics/Bitmap.h"

#include <QString>
#include <QStringList>
#include <array>
#include <cstdint>
#include <vector>

using Rgb = std::array<int, 3>;  // red, green, blue

// A 24-bit picture of one colour.
TBitmap Plain(int width, int height, Rgb colour);
// A 24-bit grey picture from rows of levels.
TBitmap GreyRows(const std::vector<std::vector<int>>& rows);
// The colour of one pixel.
Rgb At(const TBitmap& bitmap, int x, int y);
void Put(TBitmap& bitmap, int x, int y, Rgb colour);
// The red levels of a picture, row by row.
std::vector<std::vector<int>> RedRows(const TBitmap& bitmap);
// A 24-bit picture of pseudo-random levels (every level from 0 to 255 can
// appear), the same for the same seed.
TBitmap Noise(int width, int height, uint32_t seed);
// The width x height pixels of a picture from (x, y) on, as a new picture.
TBitmap Part(const TBitmap& bitmap, int x, int y, int width, int height);

// ImageMagick's pattern picture of a size, and what "convert" makes of a
// picture with the given options, both as 24-bit bitmaps.
TBitmap MagickPattern(int width, int height);
TBitmap Magick(const TBitmap& source, const QStringList& options);
