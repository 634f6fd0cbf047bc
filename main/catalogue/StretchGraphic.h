#pragma once

class TGraphic;

// Resizes graphic in place by stretching it through a temporary 24-bit bitmap.
// Returns false, reporting nothing, when any step raises; the graphic may then
// be left half changed.
bool StretchGraphic(TGraphic& graphic, int width, int height);
