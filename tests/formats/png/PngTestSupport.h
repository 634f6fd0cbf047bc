#pragma once
// Helpers of the PNG tests: PNG files built byte by byte, libpng as the
// independent reader, and loading and saving through memory streams.

#include "formats/png/PngObject.h"
#include "tests/support/Files.h"
#include "tests/support/Fixtures.h"
#include "tests/support/Libpng.h"
#include "tests/support/Tools.h"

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

using ::Decoded;
using ::LibpngDecode;
using ::LibpngRawRows;
void Load(TPNGObject& png, const QByteArray& file);
QByteArray Save(TPNGObject& png);
using ::ReadFile;
QString Fixture(const QString& name);

using ::PngCheck;

// Colour of a TColor as "r,g,b" for readable failures.
std::string ColorText(TColor c);

}  // namespace pngtest
