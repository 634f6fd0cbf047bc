#include "PngTestSupport.h"

#include "platform/core/Streams.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <png.h>
#include <zlib.h>

#include <cstring>

namespace pngtest {

namespace {
void Put32(QByteArray& out, uint32_t v)
{
    out.append(char(v >> 24)).append(char(v >> 16)).append(char(v >> 8)).append(char(v));
}

uint32_t Get32(const char* p)
{
    auto* u = reinterpret_cast<const uint8_t*>(p);
    return uint32_t(u[0]) << 24 | uint32_t(u[1]) << 16 | uint32_t(u[2]) << 8 | u[3];
}

struct MemoryReader {
    const QByteArray* data;
    size_t position;
};

void ReadFromMemory(png_structp png, png_bytep out, png_size_t count)
{
    auto* reader = static_cast<MemoryReader*>(png_get_io_ptr(png));
    if (reader->position + count > size_t(reader->data->size()))
        png_error(png, "read past the end");
    std::memcpy(out, reader->data->constData() + reader->position, count);
    reader->position += count;
}

// Runs fn(png, info) on a libpng read struct over the file; false on libpng errors.
template <class Fn>
bool WithLibpng(const QByteArray& file, Fn fn)
{
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    MemoryReader reader{&file, 0};
    bool ok = false;
    if (setjmp(png_jmpbuf(png)) == 0) {
        png_set_read_fn(png, &reader, ReadFromMemory);
        fn(png, info);
        ok = true;
    }
    png_destroy_read_struct(&png, &info, nullptr);
    return ok;
}
} // namespace

QByteArray Chunk(const char* type, const QByteArray& body)
{
    QByteArray out;
    Put32(out, uint32_t(body.size()));
    QByteArray typed = QByteArray(type, 4) + body;
    out += typed;
    Put32(out, uint32_t(crc32(0, reinterpret_cast<const Bytef*>(typed.constData()), uInt(typed.size()))));
    return out;
}

QByteArray Ihdr(uint32_t width, uint32_t height, uint8_t depth, uint8_t colorType, uint8_t interlace,
                uint8_t compression)
{
    QByteArray body;
    Put32(body, width);
    Put32(body, height);
    body.append(char(depth)).append(char(colorType)).append(char(compression)).append(char(0)).append(char(interlace));
    return Chunk("IHDR", body);
}

QByteArray Signature()
{
    return QByteArray("\x89PNG\r\n\x1a\n", 8);
}

QByteArray Deflate(const QByteArray& raw, int level)
{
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
    return Signature() + Ihdr(width, height, depth, colorType) + extraChunks + Chunk("IDAT", Deflate(raw)) +
           Chunk("IEND", {});
}

std::vector<FileChunk> Chunks(const QByteArray& file)
{
    std::vector<FileChunk> chunks;
    int at = 8;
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
    while (result == Z_OK) {
        z.next_out = reinterpret_cast<Bytef*>(buffer);
        z.avail_out = sizeof buffer;
        result = inflate(&z, Z_NO_FLUSH);
        out.append(buffer, int(sizeof buffer - z.avail_out));
    }
    inflateEnd(&z);
    return out;
}

Decoded LibpngDecode(const QByteArray& file)
{
    Decoded decoded;
    decoded.ok = WithLibpng(file, [&](png_structp png, png_infop info) {
        png_read_png(png, info, PNG_TRANSFORM_EXPAND | PNG_TRANSFORM_STRIP_16 | PNG_TRANSFORM_GRAY_TO_RGB, nullptr);
        decoded.width = int(png_get_image_width(png, info));
        decoded.height = int(png_get_image_height(png, info));
        const int channels = png_get_channels(png, info);
        png_bytepp rows = png_get_rows(png, info);
        for (int y = 0; y < decoded.height; ++y)
            for (int x = 0; x < decoded.width; ++x) {
                const png_byte* p = rows[y] + x * channels;
                decoded.rgba.insert(decoded.rgba.end(), {p[0], p[1], p[2], channels == 4 ? p[3] : png_byte(255)});
            }
    });
    return decoded;
}

std::vector<std::vector<uint8_t>> LibpngRawRows(const QByteArray& file)
{
    std::vector<std::vector<uint8_t>> result;
    WithLibpng(file, [&](png_structp png, png_infop info) {
        png_read_png(png, info, PNG_TRANSFORM_IDENTITY, nullptr);
        png_bytepp rows = png_get_rows(png, info);
        const size_t bytes = png_get_rowbytes(png, info);
        for (uint32_t y = 0; y < png_get_image_height(png, info); ++y)
            result.emplace_back(rows[y], rows[y] + bytes);
    });
    return result;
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

QByteArray ReadFile(const QString& nativePath)
{
    QFile file(nativePath);
    file.open(QIODevice::ReadOnly);
    return file.readAll();
}

QString Fixture(const QString& name)
{
    return QStringLiteral(PIXVALE_FIXTURES "/png/") + name;
}

bool PngCheck(const QByteArray& file, QString* message)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("check.png"));
    QFile out(path);
    out.open(QIODevice::WriteOnly);
    out.write(file);
    out.close();
    QProcess check;
    check.start(QStringLiteral("pngcheck"), {QStringLiteral("-q"), path});
    check.waitForFinished();
    if (message)
        *message = QString::fromUtf8(check.readAllStandardOutput() + check.readAllStandardError());
    return check.exitStatus() == QProcess::NormalExit && check.exitCode() == 0;
}

std::string ColorText(TColor c)
{
    return std::to_string(GetRValue(c)) + "," + std::to_string(GetGValue(c)) + "," + std::to_string(GetBValue(c));
}

} // namespace pngtest
