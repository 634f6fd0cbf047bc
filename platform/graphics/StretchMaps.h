#pragma once
// Which pixels of a source a stretch shows, as the canvas scales.

#include <vector>

// The source column (or row) each target pixel shows when a stretch draws a
// sourceWidth x sourceHeight bitmap over a width x height area (DrawBitmap,
// StretchDraw): nearest pixel, as the canvas scales.
struct StretchMaps {
    std::vector<int> columns;
    std::vector<int> rows;
};
StretchMaps StretchIndexMaps(int sourceWidth, int sourceHeight, int width, int height);
