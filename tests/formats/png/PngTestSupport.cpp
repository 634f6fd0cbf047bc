/*
 * Builds PNG files in memory from chosen header fields and raw scanlines, and takes finished files
 * apart again. Png joins signature, header, extra chunks and deflated rows, framing the parts
 * through Chunk; Chunks walks a file back into types and bodies, and ImageData joins its IDAT
 * bodies and inflates them. Load and Save carry a TPNGObject through memory streams.
 */
#include "PngTestSupport.h"

#include "platform/core/ByteWriter.h"
#include "platform/core/Streams.h"

#include <zlib.h>

namespace pngtest {

namespace {
uint32_t Get32(const char* p)
{
    // Reading through uint8_t keeps bytes from 0x80 up positive where char is signed. The bytes 00
    // 00 01 2C give 300.
    auto* u = reinterpret_cast<const uint8_t*>(p);
    return uint32_t(u[0]) << 24 | uint32_t(u[1]) << 16 | uint32_t(u[2]) << 8 | u[3];
}

}  // namespace

QByteArray Chunk(const char* type, const QByteArray& body)
{
    QByteArray out;
    AppendBE32(out, uint32_t(body.size()));
    // The CRC covers type and body but not the length, so the two are joined before it is
    // computed.
    QByteArray typed = QByteArray(type, 4) + body;
    out += typed;
    AppendBE32(out, uint32_t(crc32(0, reinterpret_cast<const Bytef*>(typed.constData()), uInt(typed.size()))));
    return out;
}

QByteArray Ihdr(uint32_t width, uint32_t height, uint8_t depth, uint8_t colorType, uint8_t interlace,
                uint8_t compression)
{
    QByteArray body;
    AppendBE32(body, width);
    AppendBE32(body, height);
    // Byte order differs from parameter order: compression and the fixed filter method 0 come
    // before interlace, which ends the 13-byte body.
    body.append(char(depth)).append(char(colorType)).append(char(compression)).append(char(0)).append(char(interlace));
    return Chunk("IHDR", body);
}

QByteArray Signature() { return QByteArray("\x89PNG\r\n\x1a\n", 8); }

QByteArray Deflate(const QByteArray& raw, int level)
{
    // compressBound gives the worst-case size; compress2 overwrites it with the real one, to which
    // the buffer is then cut.
    uLongf size = compressBound(uLong(raw.size()));
    QByteArray out(int(size), '\0');
    compress2(reinterpret_cast<Bytef*>(out.data()), &size, reinterpret_cast<const Bytef*>(raw.constData()),
              uLong(raw.size()), level);
    out.resize(int(size));
    return out;
}

QByteArray Png(uint32_t width, uint32_t height, uint8_t depth, uint8_t colorType, const QByteArray& raw,
               const QByteArray& extraChunks)
{
    return Signature() + Ihdr(width, height, depth, colorType) + extraChunks + Chunk("IDAT", Deflate(raw))
        + Chunk("IEND", {});
}

std::vector<FileChunk> Chunks(const QByteArray& file)
{
    std::vector<FileChunk> chunks;
    int at = 8;
    // A chunk takes 12 bytes besides its body: length, type and CRC. Using <= still admits an
    // empty IEND at the very end. The CRC is stepped over, not checked.
    while (at + 12 <= file.size()) {
        const uint32_t length = Get32(file.constData() + at);
        chunks.push_back({std::string(file.constData() + at + 4, 4), file.mid(at + 8, int(length))});
        at += 12 + int(length);
    }
    return chunks;
}

QByteArray ImageData(const QByteArray& file)
{
    QByteArray compressed;
    for (const auto& chunk : Chunks(file))
        if (chunk.type == "IDAT")
            compressed += chunk.body;
    z_stream z{};
    inflateInit(&z);
    z.next_in = reinterpret_cast<Bytef*>(compressed.data());
    z.avail_in = uInt(compressed.size());
    QByteArray out;
    char buffer[65536];
    int result = Z_OK;
    // The loop ends at the stream's end or at the first error; what was inflated by then is
    // returned.
    while (result == Z_OK) {
        z.next_out = reinterpret_cast<Bytef*>(buffer);
        z.avail_out = sizeof buffer;
        result = inflate(&z, Z_NO_FLUSH);
        out.append(buffer, int(sizeof buffer - z.avail_out));
    }
    inflateEnd(&z);
    return out;
}

void Load(TPNGObject& png, const QByteArray& file)
{
    TMemoryStream stream(file);
    png.LoadFromStream(stream);
}

QByteArray Save(TPNGObject& png)
{
    TMemoryStream stream;
    png.SaveToStream(stream);
    return stream.Bytes();
}

QString Fixture(const QString& name) { return FixtureFile(QStringLiteral("png/") + name); }

std::string ColorText(TColor c)
{
    return std::to_string(GetRValue(c)) + "," + std::to_string(GetGValue(c)) + "," + std::to_string(GetBValue(c));
}

}  // namespace pngtest
