#pragma once
// The pixel routines of the editing commands. They work in place on 24-bit
// bitmaps reached row by row (row 0 at the top, blue, green, red bytes), set
// any other bitmap to 24 bits first, and report through a PixelProgress.

#include "editing/pixels/PixelProgress.h"
#include "platform/graphics/Types.h"

#include <cstdint>

class TBitmap;

// The bytes of a pixel of the 24-bit bitmaps the routines work on.
constexpr int PixelBytes = 3;

// An integer limited to 0..255.
constexpr uint8_t ClampByte(int value) { return value < 0 ? 0 : value > 255 ? 255 : uint8_t(value); }
// A value rounded as Round does (halves to even), limited to 0..255; not a
// number gives 0.
uint8_t ClampRound(long double value);

// Mirrors the bitmap in place: left-right when horizontal, else top-bottom.
void FlipBitmap(TBitmap& bitmap, bool horizontal, PixelProgress& progress);

// Turns the bitmap a quarter turn in place, width and height swapping: 90
// degrees clockwise (the top-left pixel ends top-right) or 270 (it ends
// bottom-left); -90 is 270. Other angles raise EInvalidGraphicOperation.
void RotateBitmap(TBitmap& bitmap, int angle, PixelProgress& progress);

// Borders the bitmap in colour: each width (in full-size pixels) is divided by
// scale and rounded, halves to even; the picture grows by them and is kept
// unchanged at (left, top). Sizes past the pixel cap raise EOutOfResources.
void AddCanvas(TBitmap& bitmap, long double scale, int right, int left, int top, int bottom, TColor colour);
