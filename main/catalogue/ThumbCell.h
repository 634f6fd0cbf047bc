#pragma once
// Thumbnail cells: 134 x 134 24-bit bitmaps with a white outer ring, a one-pixel
// outline in the frame colour and the cell ground inside; the picture, at most
// 128 x 128 and framed on its own edge, sits centred on it.

#include "platform/graphics/Types.h"

class TBitmap;
class TGraphic;

constexpr int ThumbPictureMax = 128;

struct ThumbColours {
    TColor Rect = clBlack;   // ThumbRect: frame round the cell and the picture
    TColor Back = clWindow;  // ThumbBack: the cell's ground
    bool operator==(const ThumbColours&) const = default;
};

// A new blank cell: rounded rectangle of corner 0 from (1, 1) to (133, 133),
// pen in the frame colour, solid brush in the ground colour, on a white bitmap.
void MakeBlankCell(TBitmap& cell, const ThumbColours& colours);

// The size a picture takes in its cell: larger than 128 on either side, the
// longer side becomes 128 and the other the proportional length rounded half
// to even; otherwise its own size.
TPoint FitThumbnailSize(int width, int height);

// Draws a frame in the frame colour on picture's edge and draws picture onto
// the cell centred at ((134 - w) div 2, (134 - h) div 2).
void DrawFramedCentred(TBitmap& cell, TBitmap& picture, const ThumbColours& colours);

// Re-frames a stored cell in the current colours: ring, outline and ground
// take the new colours and the picture gets a new frame in the frame colour.
void ReframeCell(TBitmap& cell, const ThumbColours& colours);
