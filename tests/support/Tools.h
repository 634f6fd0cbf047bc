#pragma once
// Independent programs as oracles: any tool run for its output, Pillow's
// decode, PPM pictures (as djpeg and Pillow write them), exiftool and pngcheck.

#include <QByteArray>
#include <QJsonObject>
#include <QRgb>
#include <QString>
#include <QStringList>
#include <vector>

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

// Pillow's decode of native files as RGB, in one run of Pillow.
std::vector<RgbImage> PillowDecode(const QStringList& nativePaths);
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
