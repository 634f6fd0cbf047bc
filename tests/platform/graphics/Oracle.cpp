#include "Oracle.h"

#include "platform/core/Streams.h"

#include <QFile>
#include <QProcess>
#include <gtest/gtest.h>

QByteArray RunTool(const QString& program, const QStringList& arguments)
{
    QProcess process;
    process.start(program, arguments);
    const bool finished = process.waitForFinished(60000);
    EXPECT_TRUE(finished && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0)
        << program.toStdString() << " " << arguments.join(' ').toStdString() << ": "
        << process.readAllStandardError().toStdString();
    return process.readAllStandardOutput();
}

std::vector<RgbImage> PillowDecode(const QStringList& nativePaths)
{
    static const QString script = QStringLiteral(
        "import sys\n"
        "from PIL import Image\n"
        "for name in sys.argv[1:]:\n"
        "    im = Image.open(name).convert('RGB')\n"
        "    sys.stdout.buffer.write(b'P6 %d %d 255\\n' % im.size + im.tobytes())\n");
    const QByteArray out = RunTool(QStringLiteral("/usr/bin/python3"), QStringList{QStringLiteral("-c"), script} + nativePaths);
    std::vector<RgbImage> images;
    qsizetype pos = 0;
    for (int i = 0; i < nativePaths.size(); ++i)
        images.push_back(ParsePpm(out, &pos));
    return images;
}

RgbImage ParsePpm(const QByteArray& ppm, qsizetype* position)
{
    RgbImage image;
    qsizetype pos = position ? *position : 0;
    if (ppm.mid(pos, 2) != "P6")
        return image;
    // Header: "P6", width, height, maxval, each after white space; one white space before the samples.
    pos += 2;
    int fields[3] = {0, 0, 0};
    for (int& field : fields) {
        while (pos < ppm.size() && QChar(ppm[pos]).isSpace())
            ++pos;
        while (pos < ppm.size() && QChar(ppm[pos]).isDigit())
            field = field * 10 + (ppm[pos++] - '0');
    }
    ++pos;
    image.width = fields[0];
    image.height = fields[1];
    for (int i = 0; i < image.width * image.height && pos + 2 < ppm.size(); ++i, pos += 3)
        image.pixels.push_back(qRgb(uint8_t(ppm[pos]), uint8_t(ppm[pos + 1]), uint8_t(ppm[pos + 2])));
    if (position)
        *position = pos;
    return image;
}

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

QByteArray PatternPpm(int width, int height)
{
    QByteArray ppm = QStringLiteral("P6 %1 %2 255\n").arg(width).arg(height).toLatin1();
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            ppm.append(char(x * 255 / std::max(1, width - 1)));
            ppm.append(char(y * 255 / std::max(1, height - 1)));
            ppm.append(char((x * 37 + y * 91) & 0xFF));
        }
    return ppm;
}

void WriteFile(const QString& nativePath, const QByteArray& bytes)
{
    QFile file(nativePath);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

QByteArray ReadFile(const QString& nativePath)
{
    QFile file(nativePath);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << nativePath.toStdString();
    return file.readAll();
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
