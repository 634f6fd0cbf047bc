#pragma once
// The pixel routines of "Mask Effects": the ten soft-edged frame masks, the
// radial gradient of the circle, the blend of a foreground over a background
// through a grey mask, and the tint and threshold of a picture used as a mask.
// A mask is a 24-bit bitmap whose every pixel is a grey v: 255 shows the
// foreground, 0 the background.

#include "editing/pixels/PixelProgress.h"
#include "platform/graphics/Types.h"

#include <array>

class TBitmap;
class TCanvas;

// The frame masks in the order of the "Mask" choices: "Circle", "Square",
// "Left", "Right", "Vertical", "Ellipse", "Rectangle", "Top", "Bottom",
// "Horizontal". Each makes mask a black width x height bitmap and draws its
// shape: size is the shape's share of the picture in percent (5..100),
// borderWidth (1..10) widens the soft border.
using FrameMaskBuilder
    = void (*)(TBitmap& mask, int width, int height, int size, int borderWidth, PixelProgress& progress);
void BuildCircleMask(TBitmap& mask, int width, int height, int size, int borderWidth, PixelProgress& progress);
void BuildSquareMask(TBitmap& mask, int width, int height, int size, int borderWidth, PixelProgress& progress);
void BuildLeftMask(TBitmap& mask, int width, int height, int size, int borderWidth, PixelProgress& progress);
void BuildRightMask(TBitmap& mask, int width, int height, int size, int borderWidth, PixelProgress& progress);
void BuildVerticalMask(TBitmap& mask, int width, int height, int size, int borderWidth, PixelProgress& progress);
void BuildEllipseMask(TBitmap& mask, int width, int height, int size, int borderWidth, PixelProgress& progress);
void BuildRectangleMask(TBitmap& mask, int width, int height, int size, int borderWidth, PixelProgress& progress);
void BuildTopMask(TBitmap& mask, int width, int height, int size, int borderWidth, PixelProgress& progress);
void BuildBottomMask(TBitmap& mask, int width, int height, int size, int borderWidth, PixelProgress& progress);
void BuildHorizontalMask(TBitmap& mask, int width, int height, int size, int borderWidth, PixelProgress& progress);
extern const std::array<FrameMaskBuilder, 10> FrameMaskBuilders;

// A block of |x1 - x2| by |y1 - y2| pixels shading from centreColour in its
// middle to edgeColour at a sixth of its diagonal, the shading steepened by
// (11 - borderWidth) / 2, drawn on canvas at (x1, y1) (clipped by it).
void RadialGradient(TCanvas& canvas, int x1, int y1, int x2, int y2, int borderWidth, TColor centreColour,
                    TColor edgeColour, PixelProgress& progress);

// Blends foreground into background at (x, y): each channel becomes
// bg + (fg - bg) * m / 255 (m the mask's channel at the foreground pixel),
// truncated. Foreground pixels of exactly keyColour leave the background as it
// is. Nothing happens unless the foreground lies inside the background and the
// mask covers the foreground. All three are made 24-bit.
void BlendThroughMask(TBitmap& foreground, TBitmap& background, TBitmap& mask, int x, int y, TColor keyColour,
                      PixelProgress& progress);

// Greys the bitmap by the colour: per channel Round(f * (R + G + B) / 300) with
// f the colour's channel times 2.55, rounded and kept to its low 8 bits; a
// pixel that comes out white becomes (216, 212, 240). Made 24-bit first.
void TintBitmap(TBitmap& bitmap, TColor colour, PixelProgress& progress);

// Where the mask's red channel is below threshold, the pixel of dest takes
// source's pixel at the same place; elsewhere dest stays. Pixels outside
// source or mask are left alone.
void ThresholdMask(TBitmap& dest, TBitmap& source, TBitmap& mask, int threshold, PixelProgress& progress);
