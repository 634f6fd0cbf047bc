// The catalogue's road for a large photo with "Use Thumbnails from Daviv" on:
// reading the metadata and decoding the embedded thumbnail, against decoding the
// whole photo. The 24-megapixel photo is made at run time in the temp folder.
#include "formats/exif/ImgData.h"
#include "platform/core/Paths.h"
#include "platform/core/Streams.h"
#include "platform/graphics/Bitmap.h"

#include <QDir>
#include <QFile>
#include <benchmark/benchmark.h>

namespace {

// Builds a JPEG with a hand-made Exif block and times reading its embedded thumbnail against
// loading the whole picture. JpegBytes makes both the thumbnail and the photo, Entry and the Le
// functions lay out the little-endian directories, and MakePhoto joins the parts. Both benchmarks
// call MakePhoto before their loops, so making the file is not timed. The file stays in the temp
// folder and is reused as found, so after a change to its layout it must be deleted.
QByteArray JpegBytes(int width, int height)
{
    TBitmap bitmap(width, height, pf24bit);
    for (int y = 0; y < height; ++y) {
        uint8_t* row = bitmap.ScanLine(y);
        for (int x = 0; x < width; ++x) {
            row[3 * x] = uint8_t(x * 3 + y);
            row[3 * x + 1] = uint8_t(y * 5);
            row[3 * x + 2] = uint8_t((x ^ y) & 0xFF);
        }
    }
    TJPEGImage jpeg;
    jpeg.CompressionQuality = 85;
    jpeg.Assign(bitmap);
    TMemoryStream stream;
    jpeg.SaveToStream(stream);
    // The segment length at bytes 4 and 5 includes itself but not the marker, hence the extra 2: a
    // length of 16 removes 18 bytes.
    QByteArray bytes = stream.Bytes();
    // Cameras store the thumbnail without a JFIF segment.
    if (bytes.mid(2, 2) == "\xFF\xE0")
        bytes.remove(2, 2 + (uint8_t(bytes[4]) << 8 | uint8_t(bytes[5])));
    return bytes;
}

QByteArray Le16(uint32_t v)
{
    QByteArray bytes(2, '\0');
    bytes[0] = char(v);
    bytes[1] = char(v >> 8);
    return bytes;
}
QByteArray Le32(uint32_t v) { return Le16(v) + Le16(v >> 16); }
QByteArray Entry(uint16_t tag, uint16_t type, uint32_t value)
{
    // Always 12 bytes. A type 3 value fills the first two of the four value bytes, and zeros pad
    // the rest.
    return Le16(tag) + Le16(type) + Le32(1) + (type == 3 ? Le16(value) + Le16(0) : Le32(value));
}

// A photo whose APP1 block holds IFD0 and an IFD1 pointing at a 160 x 120 thumbnail.
QString MakePhoto()
{
    const QString path = QDir::temp().filePath(QStringLiteral("pv_exif_bench.jpg"));
    if (QFile::exists(path))
        return path;
    const QByteArray thumbnail = JpegBytes(160, 120);
    // Offsets count from the start of the TIFF header, not from "Exif": ifd1 is 26 and data is 26
    // + 2 + 36 + 4 = 68. Adding an entry means changing these sums and the entry count.
    const uint32_t ifd1 = 8 + 2 + 12 + 4;
    const uint32_t data = ifd1 + 2 + 3 * 12 + 4;
    // The explicit length keeps the zero byte, at which a plain C string would end.
    QByteArray tiff = QByteArray("II*\0", 4) + Le32(8);
    tiff += Le16(1) + Entry(0x0112, 3, 1) + Le32(ifd1);
    tiff += Le16(3) + Entry(0x0103, 3, 6) + Entry(0x0201, 4, data) + Entry(0x0202, 4, thumbnail.size()) + Le32(0);
    tiff += thumbnail;
    const QByteArray app1 = QByteArray("Exif\0\0", 6) + tiff;
    const QByteArray photo = JpegBytes(6000, 4000);
    QByteArray file = photo.left(2);
    file += QByteArray("\xFF\xE1", 2);
    // The length includes its own two bytes and is stored high byte first, unlike the TIFF data.
    // It has only 16 bits, so app1 may hold at most 65533 bytes.
    file += char((app1.size() + 2) >> 8);
    file += char((app1.size() + 2) & 0xFF);
    file += app1 + photo.mid(2);
    QFile out(path);
    out.open(QIODevice::WriteOnly);
    out.write(file);
    return path;
}

void EmbeddedThumbnail(benchmark::State& state)
{
    const QString path = ToDrivePath(MakePhoto());
    for (auto _ : state) {
        TimgData reader(255);
        reader.ReadMetadata(path);
        if (!reader.HasThumbnail()) {
            state.SkipWithError("no thumbnail");
            break;
        }
        // Follows the HasThumbnail check and precedes ThumbnailJpeg; keep this order.
        reader.ExifInfo->ProcessThumbnailDirectory();
        const std::unique_ptr<TJPEGImage> thumbnail = reader.ThumbnailJpeg();
        if (!thumbnail) {
            state.SkipWithError("no thumbnail picture");
            break;
        }
        benchmark::DoNotOptimize(thumbnail->Bitmap().Width());
    }
}
BENCHMARK(EmbeddedThumbnail)->Unit(benchmark::kMillisecond);

void WholePhoto(benchmark::State& state)
{
    const QString path = ToDrivePath(MakePhoto());
    for (auto _ : state) {
        // A new object for each pass, so no decoded picture is carried over.
        TJPEGImage photo;
        photo.LoadFromFile(path);
        benchmark::DoNotOptimize(photo.Bitmap().Width());
    }
}
BENCHMARK(WholePhoto)->Unit(benchmark::kMillisecond);

}  // namespace
