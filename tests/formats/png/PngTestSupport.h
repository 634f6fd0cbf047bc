#pragma once
// Helpers of the PNG tests: PNG files built byte by byte, libpng as the
// independent reader, and loading and saving through memory streams.

#include "formats/png/PngObject.h"

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <string>
#include <vector>

namespace pngtest {

QByteArray Chunk(const char* type, const QByteArray& body);
QByteArray Ihdr(uint32_t width, uint32_t height, uint8_t depth, uint8_t colorType, uint8_t interlace = 0,
                uint8_t compression = 0);
QByteArray Signature();
QByteArray Deflate(const QByteArray& raw, int level = 6);
// Signature, IHDR, the extra chunks, one IDAT holding raw (filter bytes included) deflated, IEND.
QByteArray Png(uint32_t width, uint32_t height, uint8_t depth, uint8_t colorType, const QByteArray& raw,
               const QByteArray& extraChunks = {});

// The chunks of a file: type and body, in order.
struct FileChunk {
    std::string type;
    QByteArray body;
};
std::vector<FileChunk> Chunks(const QByteArray& file);
// The inflated data of all IDAT chunks.
QByteArray ImageData(const QByteArray& file);

// libpng's decode as 8-bit RGBA (16-bit samples cut to their high byte, tRNS as alpha).
struct Decoded {
    int width = 0, height = 0;
    std::vector<uint8_t> rgba;
    bool ok = false;
};
Decoded LibpngDecode(const QByteArray& file);
// libpng's raw rows without any transform (to see 16-bit samples as stored).
std::vector<std::vector<uint8_t>> LibpngRawRows(const QByteArray& file);

void Load(TPNGObject& png, const QByteArray& file);
QByteArray Save(TPNGObject& png);
QByteArray ReadFile(const QString& nativePath);
QString Fixture(const QString& name);

// True when pngcheck accepts the file; message gets its output.
bool PngCheck(const QByteArray& file, QString* message = nullptr);

// Colour of a TColor as "r,g,b" for readable failures.
std::string ColorText(TColor c);

} // namespace pngtest
