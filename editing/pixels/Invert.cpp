/*
 * Complements each colour byte in place, row by row, so a second run restores the 24-bit picture;
 * bytes past Width * 3 in a row are not touched.
 */
#include "editing/pixels/Invert.h"

#include "editing/pixels/PixelProgress.h"
#include "platform/graphics/Bitmap.h"

#include <algorithm>
#include <cstdint>

void InvertBitmap(TBitmap& bitmap, PixelProgress& progress)
{
    bitmap.SetPixelFormat(pf24bit);
    const int height = bitmap.Height();
    const int rowBytes = bitmap.Width() * 3;
    RowPacer pacer(progress, std::max(0, height - 1));
    for (int y = 0; y < height; ++y) {
        uint8_t* row = bitmap.ScanLine(y);
        for (int i = 0; i < rowBytes; ++i)
            row[i] = uint8_t(255 - row[i]);
        pacer.Row(y);
    }
}
