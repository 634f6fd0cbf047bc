#pragma once

class TBitmap;
class TGraphic;

// A 24-bit copy of graphic stretched to width x height; the graphic stays as
// it is. Returns false, reporting nothing, when any step raises.
bool StretchedCopy(TGraphic& graphic, int width, int height, TBitmap& copy);

// Resizes graphic in place by stretching it through a temporary 24-bit bitmap.
// Returns false, reporting nothing, when any step raises; the graphic may then
// be left half changed.
bool StretchGraphic(TGraphic& graphic, int width, int height);
