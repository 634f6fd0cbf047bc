#pragma once
// A pixel of a 24-bit container read or written through its pixel pointer, as
// the scan's transfer and the view reach the rows: blue, green, red.

#include "acquire/IEBitmap.h"

inline IEBgr PixelAt(TIEBitmap& image, int x, int y)
{
    const uint8_t* p = image.PixelPtr(x, y);
    return {p[0], p[1], p[2]};
}

inline void PutPixel(TIEBitmap& image, int x, int y, IEBgr colour)
{
    uint8_t* p = image.PixelPtr(x, y);
    p[0] = colour.b;
    p[1] = colour.g;
    p[2] = colour.r;
}
