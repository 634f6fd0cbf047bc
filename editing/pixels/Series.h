#pragma once
// The pixel routines of "Series in One": the plain blend of two pictures and
// the platform's constant-alpha blend that the "Shadow Effect" uses.

#include <cstdint>

class TBitmap;

// Base (the running picture of a series) becomes the blend of base and over
// where the two overlap: per channel Round(h * base + (1 - h) * over) with
// h = alpha / 255. Base is made 24-bit.
void BlendIntoBase(TBitmap& base, const TBitmap& over, int alpha);

// The platform's AlphaBlend with the source-over operation, a constant alpha
// and the per-pixel alpha flag, on 32-bit bitmaps of the same size: per channel
// (alpha too) dest = source * a / 255 + dest * (1 - sourceAlpha * a / 255 / 255),
// rounded. False, changing nothing, when either is not 32-bit or the sizes
// differ.
bool AlphaBlend(TBitmap& dest, const TBitmap& source, uint8_t constantAlpha);
