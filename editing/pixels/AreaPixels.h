#pragma once
// Pixel routines on parts of a picture: the cut-out of the crop board, its
// darkened surround, the red-eye rule and the pieces of a picture cut into a
// grid. They work on 24-bit bitmaps reached row by row.

#include "platform/graphics/Bitmap.h"
#include "platform/graphics/Types.h"

#include <vector>

// A new 24-bit bitmap of area's size holding source's pixels under area; the
// parts of area outside source are black. An empty or reversed area gives a
// 1 x 1 cut-out at its corner.
TBitmap CopyArea(const TBitmap& source, TRect area);

// Copies piece into target with its top-left corner at (left, top); the parts
// outside target are left out.
void PasteArea(TBitmap& target, int left, int top, const TBitmap& piece);

// Halves every channel of every pixel (each byte shifted right by one); the
// bitmap is made 24-bit first.
void DarkenBitmap(TBitmap& bitmap);

// The red-eye rule on every pixel: where 4R > 3(G + B) (R against the mean of
// G and B above 1.5; with G + B = 0 any R above 0), R becomes (G + B) div 2,
// and with useHue each channel then gets that channel of hue div 6 added,
// limited to 255. Other pixels keep their values. The bitmap is made 24-bit.
void ReduceRedEye(TBitmap& bitmap, bool useHue, TColor hue);

// Reduction under an elliptical mask: the red-eye rule on the part of mask
// that lies on the picture, written back only inside the ellipse that fills
// mask (its outline included). Returns the part changed (empty: none).
TRect ReduceRedEyeInEllipse(TBitmap& picture, const TRect& mask, bool useHue, TColor hue);

// Keeps a small copy of picture (any size, each of its pixels the nearest
// picture pixel) in step after picture changed in changed (picture
// coordinates): only the small pixels over changed are taken again.
void SampleArea(TBitmap& small, const TBitmap& picture, const TRect& changed);

// The pieces of a width x height picture cut into columns x rows, column by
// column (top to bottom in each): each frame Trunc(width / columns) by
// Trunc(height / rows), the last column and row taking the remainders.
std::vector<TRect> SectionRects(int width, int height, int columns, int rows);
