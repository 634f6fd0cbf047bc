#pragma once
// The negative of a picture: every channel becomes 255 minus its value.

class PixelProgress;
class TBitmap;

// Inverts the bitmap in place (set to 24 bits first). The gauge's maximum is
// the last row and follows each row.
void InvertBitmap(TBitmap& bitmap, PixelProgress& progress);
