#include "Oracle.h"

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

namespace {
void Put16(QByteArray& out, uint16_t v) { out.append(char(v)).append(char(v >> 8)); }
void Put32(QByteArray& out, uint32_t v) { Put16(out, uint16_t(v)); Put16(out, uint16_t(v >> 16)); }
}

QByteArray MakeBmp(const BmpLayout& layout)
{
    QByteArray info;
    Put32(info, 40);
    Put32(info, uint32_t(layout.width));
    Put32(info, uint32_t(layout.height));
    Put16(info, 1);
    Put16(info, layout.bits);
    Put32(info, layout.compression);
    Put32(info, uint32_t(layout.pixels.size()));
    Put32(info, 0);
    Put32(info, 0);
    Put32(info, layout.colorsUsed);
    Put32(info, 0);
    for (uint32_t mask : layout.masks)
        Put32(info, mask);
    for (const TRGBQuad& q : layout.palette)
        info.append(char(q.rgbBlue)).append(char(q.rgbGreen)).append(char(q.rgbRed)).append(char(0));
    QByteArray file("BM");
    Put32(file, uint32_t(14 + info.size() + layout.pixels.size()));
    Put32(file, 0);
    Put32(file, uint32_t(14 + info.size()));
    return file + info + layout.pixels;
}
