/*
 * Runs outside programs and turns their output into values that tests can compare with the
 * program's own results. RunTool starts a process and hands back its standard output; the Pillow
 * and exiftool helpers build on it, while PngCheck drives its own process because a rejection is
 * an answer there, not an error. Pillow's pictures arrive as one stream of PPM images that
 * ParsePpm takes apart, and MeanDifference measures a bitmap against such a picture.
 */
#include "tests/support/Tools.h"

#include "platform/graphics/Bitmap.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QTemporaryDir>
#include <algorithm>
#include <stdexcept>

QByteArray RunTool(const QString& program, const QStringList& arguments, bool checkExit)
{
    QProcess process;
    process.start(program, arguments);
    // Waits up to 60 seconds. A program that could not start also reports false here and so
    // throws.
    const bool finished = process.waitForFinished(60000);
    if (!finished || process.exitStatus() != QProcess::NormalExit || (checkExit && process.exitCode() != 0))
        throw std::runtime_error((program + ' ' + arguments.join(' ') + ": ").toStdString()
                                 + process.readAllStandardError().toStdString());
    return process.readAllStandardOutput();
}

namespace {

// Pillow's reading of the files in one run: upright through
// ImageOps.exif_transpose when asked, then as RGB, larger pictures resized
// with a box filter to longestSide when it is not 0.
std::vector<RgbImage> PillowRead(const QStringList& nativePaths, bool upright, int longestSide)
{
    // Each picture goes to standard output as a P6 header followed by its raw samples, in argument
    // order. With a side of 100, a 400 x 200 picture is scaled by 0.25 to 100 x 50; one already
    // within the side is left alone.
    static const QString script = QStringLiteral(
        "import sys\n"
        "from PIL import Image, ImageOps\n"
        "upright, side = sys.argv[1] == '1', int(sys.argv[2])\n"
        "for name in sys.argv[3:]:\n"
        "    im = Image.open(name)\n"
        "    im = (ImageOps.exif_transpose(im) if upright else im).convert('RGB')\n"
        "    if side and max(im.size) > side:\n"
        "        scale = side / max(im.size)\n"
        "        im = im.resize((round(im.width * scale), round(im.height * scale)), Image.Resampling.BOX)\n"
        "    sys.stdout.buffer.write(b'P6 %d %d 255\\n' % im.size + im.tobytes())\n");
    const QByteArray out
        = RunTool(QStringLiteral("/usr/bin/python3"),
                  QStringList{QStringLiteral("-c"), script, upright ? QStringLiteral("1") : QStringLiteral("0"),
                              QString::number(longestSide)}
                      + nativePaths);
    std::vector<RgbImage> images;
    // ParsePpm moves pos past each picture, so the next call starts at the following header.
    qsizetype pos = 0;
    for (int i = 0; i < nativePaths.size(); ++i)
        images.push_back(ParsePpm(out, &pos));
    return images;
}

}  // namespace

std::vector<RgbImage> PillowDecode(const QStringList& nativePaths, int longestSide)
{
    return PillowRead(nativePaths, false, longestSide);
}

std::vector<RgbImage> PillowUpright(const QStringList& nativePaths, int longestSide)
{
    return PillowRead(nativePaths, true, longestSide);
}

double MeanDifference(const RgbImage& expected, const TBitmap& actual, int left, int top, int inset)
{
    const int width = expected.width - 2 * inset, height = expected.height - 2 * inset;
    // The bounds test uses the whole of expected, not the part left after the inset. An inset that
    // leaves no pixels also gives 255, which keeps the division below from meeting zero.
    if (width <= 0 || height <= 0 || left < 0 || top < 0 || left + expected.width > actual.Width()
        || top + expected.height > actual.Height())
        return 255;
    double sum = 0;
    for (int y = inset; y < inset + height; ++y)
        for (int x = inset; x < inset + width; ++x) {
            // The inset applies to both pictures, so the same points are compared: with left 10
            // and inset 2, column 2 of expected meets column 12 of actual.
            const QRgb e = expected.At(x, y);
            const TColor a = actual.PixelColor(left + x, top + y);
            sum += std::abs(qRed(e) - int(GetRValue(a))) + std::abs(qGreen(e) - int(GetGValue(a)))
                + std::abs(qBlue(e) - int(GetBValue(a)));
        }
    // Three channels per pixel: a single pixel off by 3, 0 and 6 gives 9 / 3 = 3.
    return sum / (3.0 * width * height);
}

RgbImage ParsePpm(const QByteArray& ppm, qsizetype* position)
{
    RgbImage image;
    qsizetype pos = position ? *position : 0;
    // Without the magic the result is an empty picture and *position does not move.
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
    // Skips exactly one byte, since the first sample may itself have the value of a white space
    // character.
    ++pos;
    image.width = fields[0];
    image.height = fields[1];
    // Data that ends early gives fewer pixels than width * height, so compare the count before
    // using At on input that may be cut short.
    for (int i = 0; i < image.width * image.height && pos + 2 < ppm.size(); ++i, pos += 3)
        image.pixels.push_back(qRgb(uint8_t(ppm[pos]), uint8_t(ppm[pos + 1]), uint8_t(ppm[pos + 2])));
    if (position)
        *position = pos;
    return image;
}

QByteArray PatternPpm(int width, int height)
{
    QByteArray ppm = QStringLiteral("P6 %1 %2 255\n").arg(width).arg(height).toLatin1();
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            // Red runs from 0 at the left to 255 at the right, green likewise downwards: at width
            // 5, x = 2 gives 510 / 4 = 127. The max avoids a division by zero for a side of 1.
            ppm.append(char(x * 255 / std::max(1, width - 1)));
            ppm.append(char(y * 255 / std::max(1, height - 1)));
            // Blue wraps at 256 to give sharp steps: x = 3, y = 2 gives 293, stored as 37.
            ppm.append(char((x * 37 + y * 91) & 0xFF));
        }
    return ppm;
}

// exiftool's exit code tells about the file (a missing tag, a minor error), not
// about the run: only a run that does not finish fails.
QJsonObject Exiftool(const QString& nativePath, const QStringList& options)
{
    const QByteArray json = RunTool(QStringLiteral("exiftool"),
                                    QStringList{QStringLiteral("-j")} + options + QStringList{nativePath}, false);
    // exiftool prints an array with one object per file. Output that is not such JSON yields an
    // empty object, not an exception.
    return QJsonDocument::fromJson(json).array().at(0).toObject();
}

QByteArray ExiftoolBinary(const QString& nativePath, const QString& tag)
{
    return RunTool(QStringLiteral("exiftool"), {QStringLiteral("-b"), QLatin1Char('-') + tag, nativePath}, false);
}

bool PngCheck(const QByteArray& file, QString* message)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("check.png"));
    QFile out(path);
    if (!out.open(QIODevice::WriteOnly) || out.write(file) != file.size())
        throw std::runtime_error("cannot write " + path.toStdString());
    // Closing flushes the buffered bytes, so that pngcheck sees the whole file.
    out.close();
    QProcess check;
    check.start(QStringLiteral("pngcheck"), {QStringLiteral("-q"), path});
    check.waitForFinished();
    if (message)
        *message = QString::fromUtf8(check.readAllStandardOutput() + check.readAllStandardError());
    return check.exitStatus() == QProcess::NormalExit && check.exitCode() == 0;
}
