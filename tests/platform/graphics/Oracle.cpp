/*
 * Turns a bitmap into forms a test can compare, and builds BMP bytes to load into one. Both
 * converters read through PixelColor, row by row from the top, so callers need not care about the
 * pixel format. MakeBmp output can go straight to LoadBitmap, which uses the bitmap's own stream
 * loader.
 */
#include "Oracle.h"

#include "platform/core/ByteWriter.h"
#include "platform/core/Streams.h"

RgbImage PixelsOf(const TBitmap& bitmap)
{
    RgbImage image{bitmap.Width(), bitmap.Height(), {}};
    for (int y = 0; y < bitmap.Height(); ++y)
        for (int x = 0; x < bitmap.Width(); ++x) {
            const TColor c = bitmap.PixelColor(x, y);
            image.pixels.push_back(qRgb(GetRValue(c), GetGValue(c), GetBValue(c)));
        }
    return image;
}

std::string Picture(const TBitmap& bitmap, TColor ink)
{
    std::string text;
    for (int y = 0; y < bitmap.Height(); ++y) {
        for (int x = 0; x < bitmap.Width(); ++x) {
            const TColor c = bitmap.PixelColor(x, y);
            // Ink is tested first, so with white as ink a white pixel shows as '#'.
            text += c == ink ? '#' : c == clWhite ? '.' : '?';
        }
        text += '\n';
    }
    return text;
}

TBitmap LoadBitmap(const QByteArray& bmp)
{
    TMemoryStream stream(bmp);
    TBitmap bitmap;
    bitmap.LoadFromStream(stream);
    return bitmap;
}

QByteArray MakeBmp(const BmpLayout& layout)
{
    QByteArray info;
    AppendLE32(info, 40);
    AppendLE32(info, uint32_t(layout.width));
    // A negative height wraps to two's complement, BMP's mark for rows stored top down: -2 is
    // written as 0xFFFFFFFE.
    AppendLE32(info, uint32_t(layout.height));
    AppendLE16(info, 1);
    AppendLE16(info, layout.bits);
    AppendLE32(info, layout.compression);
    AppendLE32(info, uint32_t(layout.pixels.size()));
    AppendLE32(info, 0);
    AppendLE32(info, 0);
    AppendLE32(info, layout.colorsUsed);
    AppendLE32(info, 0);
    for (uint32_t mask : layout.masks)
        AppendLE32(info, mask);
    for (const TRGBQuad& q : layout.palette)
        info.append(char(q.rgbBlue)).append(char(q.rgbGreen)).append(char(q.rgbRed)).append(char(0));
    // The info block is built first because both sizes here depend on it: one palette entry makes
    // it 44 bytes, so the pixels start at 58.
    QByteArray file("BM");
    AppendLE32(file, uint32_t(14 + info.size() + layout.pixels.size()));
    AppendLE32(file, 0);
    AppendLE32(file, uint32_t(14 + info.size()));
    return file + info + layout.pixels;
}
