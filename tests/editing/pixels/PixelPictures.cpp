/*
 * Builds small test pictures, reads them back as plain numbers and has ImageMagick's convert
 * produce pictures to compare with. Pixels go through one pair of accessors that turns the blue,
 * green, red bytes of a scan line into red, green, blue triples and back; only the noise generator
 * writes the bytes itself. For convert, a picture is written as a binary PPM into a temporary
 * folder, and the tool's output is parsed and copied into a new bitmap. The accessors assume three
 * bytes per pixel and check no bounds.
 */
#include "PixelPictures.h"

#include "tests/support/Tools.h"

#include <QFile>
#include <QTemporaryDir>
#include <stdexcept>

TBitmap Plain(int width, int height, Rgb colour)
{
    TBitmap bitmap(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            Put(bitmap, x, y, colour);
    return bitmap;
}

TBitmap GreyRows(const std::vector<std::vector<int>>& rows)
{
    // The first row sets the width, so there must be at least one row and no later one may be
    // shorter.
    TBitmap bitmap(int(rows[0].size()), int(rows.size()));
    for (int y = 0; y < bitmap.Height(); ++y)
        for (int x = 0; x < bitmap.Width(); ++x) {
            const int v = rows[size_t(y)][size_t(x)];
            Put(bitmap, x, y, {v, v, v});
        }
    return bitmap;
}

Rgb At(const TBitmap& bitmap, int x, int y)
{
    // The offset of 3 bytes per pixel holds for 24 bit bitmaps only; in a 32 bit one it would land
    // inside another pixel.
    const uint8_t* p = bitmap.ScanLine(y) + 3 * x;
    return {p[2], p[1], p[0]};
}

void Put(TBitmap& bitmap, int x, int y, Rgb colour)
{
    uint8_t* p = bitmap.ScanLine(y) + 3 * x;
    // The casts keep the low 8 bits, so 256 is stored as 0 and -1 as 255; nothing is clamped.
    p[0] = uint8_t(colour[2]);
    p[1] = uint8_t(colour[1]);
    p[2] = uint8_t(colour[0]);
}

std::vector<std::vector<int>> RedRows(const TBitmap& bitmap)
{
    std::vector<std::vector<int>> rows;
    for (int y = 0; y < bitmap.Height(); ++y) {
        std::vector<int> row;
        for (int x = 0; x < bitmap.Width(); ++x)
            row.push_back(At(bitmap, x, y)[0]);
        rows.push_back(row);
    }
    return rows;
}

TBitmap Noise(int width, int height, uint32_t seed)
{
    TBitmap bitmap(width, height);
    for (int y = 0; y < height; ++y) {
        uint8_t* row = bitmap.ScanLine(y);
        for (int i = 0; i < 3 * width; ++i) {
            // The unsigned product wraps at 32 bits on purpose, so a given seed yields the same
            // picture everywhere. The top byte is taken because the low bits of such a generator
            // repeat quickly. Seed 0 gives 1013904223 first, whose top byte is 60.
            seed = seed * 1664525u + 1013904223u;
            row[i] = uint8_t(seed >> 24);
        }
    }
    return bitmap;
}

// The rectangle must lie wholly inside the source, as x + column and y + row are not checked.
TBitmap Part(const TBitmap& bitmap, int x, int y, int width, int height)
{
    TBitmap part(width, height);
    for (int row = 0; row < height; ++row)
        for (int column = 0; column < width; ++column)
            Put(part, column, row, At(bitmap, x + column, y + row));
    return part;
}

namespace {

TBitmap FromRgb(const RgbImage& image)
{
    TBitmap bitmap(image.width, image.height);
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x) {
            const QRgb p = image.At(x, y);
            Put(bitmap, x, y, {qRed(p), qGreen(p), qBlue(p)});
        }
    return bitmap;
}

QByteArray ToPpm(const TBitmap& bitmap)
{
    // The header is followed by the bare channel bytes, red first and with no padding between
    // rows, so scan lines cannot be copied whole.
    QByteArray ppm
        = "P6\n" + QByteArray::number(bitmap.Width()) + ' ' + QByteArray::number(bitmap.Height()) + "\n255\n";
    for (int y = 0; y < bitmap.Height(); ++y)
        for (int x = 0; x < bitmap.Width(); ++x)
            for (int channel : At(bitmap, x, y))
                ppm.append(char(channel));
    return ppm;
}

}  // namespace

TBitmap MagickPattern(int width, int height)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("p.ppm"));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(PatternPpm(width, height)) < 0)
        throw std::runtime_error("cannot write the pattern");
    // Closing flushes the buffered bytes; otherwise convert could read a file cut short.
    file.close();
    return FromRgb(ParsePpm(RunTool(QStringLiteral("convert"), {path, QStringLiteral("ppm:-")})));
}

TBitmap Magick(const TBitmap& source, const QStringList& options)
{
    // The folder and its file disappear when dir goes out of scope, so the result has to be read
    // completely before the return.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("s.ppm"));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(ToPpm(source)) < 0)
        throw std::runtime_error("cannot write the source");
    file.close();
    // The options stand between input and output, so convert applies them to the picture it has
    // read; ppm:- sends the result to standard output.
    return FromRgb(ParsePpm(RunTool(QStringLiteral("convert"), QStringList{path} + options + QStringList{"ppm:-"})));
}
