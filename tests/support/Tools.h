#pragma once
// Independent programs as oracles: any tool run for its output, Pillow's
// decode (upright too) and how far a picture lies from it, PPM pictures (as
// djpeg and Pillow write them), exiftool and pngcheck.

#include <QByteArray>
#include <QJsonObject>
#include <QRgb>
#include <QString>
#include <QStringList>
#include <vector>

class TBitmap;

// Runs a program and returns its standard output. Raises std::runtime_error
// (with the tool's error text) when it does not finish, or, with checkExit,
// when it exits non-zero.
QByteArray RunTool(const QString& program, const QStringList& arguments, bool checkExit = true);

struct RgbImage {
    int width = 0;
    int height = 0;
    std::vector<QRgb> pixels;  // top-down, opaque RGB
    QRgb At(int x, int y) const { return pixels[size_t(y) * width + x]; }
};

// Pillow's decode of native files as RGB, in one run of Pillow; when
// longestSide is not 0, a larger picture resized with a box filter so that its
// longer side is longestSide.
std::vector<RgbImage> PillowDecode(const QStringList& nativePaths, int longestSide = 0);
// The same with each photo as its camera meant it (ImageOps.exif_transpose).
std::vector<RgbImage> PillowUpright(const QStringList& nativePaths, int longestSide = 0);
// The mean difference per channel (0 to 255) between expected and the part of
// actual of its size at (left, top), leaving out inset pixels along each edge;
// 255 when that part does not lie within actual.
double MeanDifference(const RgbImage& expected, const TBitmap& actual, int left = 0, int top = 0, int inset = 0);
// A binary PPM (as djpeg writes) parsed to RGB, from *pos on; *pos moves past it.
RgbImage ParsePpm(const QByteArray& ppm, qsizetype* pos = nullptr);
// A P6 picture with a colourful pattern, for tools to convert.
QByteArray PatternPpm(int width, int height);

// exiftool's reading of a file: "-j" plus the given options, as a JSON object.
QJsonObject Exiftool(const QString& nativePath, const QStringList& options = {});
// exiftool's binary output of one tag ("-b -<tag>").
QByteArray ExiftoolBinary(const QString& nativePath, const QString& tag);

// True when pngcheck accepts the PNG bytes; message gets its output.
bool PngCheck(const QByteArray& file, QString* message = nullptr);
