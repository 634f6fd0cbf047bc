#pragma once
// Helpers of the graphics tests: bitmaps seen as RGB for the oracles of the
// shared test support (Pillow, ImageMagick, djpeg), and small hand-built BMP files.

#include "platform/graphics/Bitmap.h"
#include "tests/support/Files.h"
#include "tests/support/Tools.h"

#include <QByteArray>
#include <QRgb>
#include <QString>
#include <QStringList>
#include <string>
#include <vector>

// The bitmap's pixels as opaque RGB, resolved through its palette.
RgbImage PixelsOf(const TBitmap& bitmap);
// One character per pixel: '#' for ink, '.' for white, '?' for anything else.
std::string Picture(const TBitmap& bitmap, TColor ink = clBlack);
TBitmap LoadBitmap(const QByteArray& bmp);

// A BMP file with a BITMAPINFOHEADER (or a larger header of headerSize bytes),
// optional masks after it, a palette and the given pixel bytes.
struct BmpLayout {
    int32_t width = 1;
    int32_t height = 1;
    uint16_t bits = 24;
    uint32_t compression = 0;
    std::vector<uint32_t> masks;  // written after a 40-byte header
    std::vector<TRGBQuad> palette;
    QByteArray pixels;
    uint32_t colorsUsed = 0;
};
QByteArray MakeBmp(const BmpLayout& layout);
