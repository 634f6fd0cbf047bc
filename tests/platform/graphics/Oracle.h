#pragma once
// Helpers shared by the graphics tests: independent decoders (Pillow,
// ImageMagick, djpeg) run as programs, and small hand-built BMP files.

#include "platform/graphics/Bitmap.h"

#include <QByteArray>
#include <QRgb>
#include <QString>
#include <QStringList>
#include <string>
#include <vector>

struct RgbImage {
    int width = 0;
    int height = 0;
    std::vector<QRgb> pixels;  // top-down, opaque RGB
    QRgb At(int x, int y) const { return pixels[size_t(y) * width + x]; }
};

// Runs a program; returns its standard output, or fails the test when it exits non-zero.
QByteArray RunTool(const QString& program, const QStringList& arguments);
// Pillow's decode of native files as RGB, in one run of Pillow.
std::vector<RgbImage> PillowDecode(const QStringList& nativePaths);
// A binary PPM (as djpeg writes) parsed to RGB, from *pos on; *pos moves past it.
RgbImage ParsePpm(const QByteArray& ppm, qsizetype* pos = nullptr);
// The bitmap's pixels as opaque RGB, resolved through its palette.
RgbImage PixelsOf(const TBitmap& bitmap);
// One character per pixel: '#' for ink, '.' for white, '?' for anything else.
std::string Picture(const TBitmap& bitmap, TColor ink = clBlack);
// A P6 picture with a colourful pattern, for tools to convert.
QByteArray PatternPpm(int width, int height);

void WriteFile(const QString& nativePath, const QByteArray& bytes);
QByteArray ReadFile(const QString& nativePath);
TBitmap LoadBitmap(const QByteArray& bmp);

// A BMP file with a BITMAPINFOHEADER (or a larger header of headerSize bytes),
// optional masks after it, a palette and the given pixel bytes.
struct BmpLayout {
    int32_t width = 1;
    int32_t height = 1;
    uint16_t bits = 24;
    uint32_t compression = 0;
    std::vector<uint32_t> masks;   // written after a 40-byte header
    std::vector<TRGBQuad> palette;
    QByteArray pixels;
    uint32_t colorsUsed = 0;
};
QByteArray MakeBmp(const BmpLayout& layout);
