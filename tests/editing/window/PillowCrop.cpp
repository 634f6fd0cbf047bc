/*
 * Builds both sides of a picture comparison as an RgbImage: a crop made by Pillow in a Python
 * process and returned as PPM, and a QImage copied pixel by pixel.
 */
#include "PillowCrop.h"

RgbImage PillowCrop(const QString& nativePath, const QRect& box)
{
    static const QString script
        = QStringLiteral("import sys\n"
                         "from PIL import Image\n"
                         "l, t, r, b = (int(v) for v in sys.argv[2:6])\n"
                         "im = Image.open(sys.argv[1]).convert('RGB').crop((l, t, r, b))\n"
                         "sys.stdout.buffer.write(b'P6 %d %d 255\\n' % im.size + im.tobytes())\n");
    // Pillow's right and bottom edges are exclusive, but QRect::right() is left + width - 1, hence
    // the sums: left 10 and width 5 pass 15.
    const QStringList arguments{QStringLiteral("-c"),
                                script,
                                nativePath,
                                QString::number(box.left()),
                                QString::number(box.top()),
                                QString::number(box.left() + box.width()),
                                QString::number(box.top() + box.height())};
    return ParsePpm(RunTool(QStringLiteral("/usr/bin/python3"), arguments));
}

RgbImage AsRgb(const QImage& image)
{
    RgbImage rgb;
    rgb.width = image.width();
    rgb.height = image.height();
    // Alpha is forced to 255, so only colour can make pixels differ.
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            rgb.pixels.push_back(image.pixel(x, y) | 0xFF000000u);
    return rgb;
}
