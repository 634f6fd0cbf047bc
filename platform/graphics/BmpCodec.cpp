// Windows BMP files and DIB blocks for TBitmap.

#include "platform/graphics/Bitmap.h"

#include "platform/core/ByteReader.h"
#include "platform/core/ByteWriter.h"
#include "platform/core/Limits.h"
#include "platform/core/SysUtils.h"
#include "platform/graphics/BitFields.h"
#include "platform/graphics/PixelAccess.h"

#include <climits>
#include <cmath>
#include <cstring>

using namespace pixels;

namespace {

// The numeric order matters: the OS/2 check in ParseHeader accepts every value up to BI_RLE4 and
// refuses the larger ones.
enum : uint32_t {
    BI_RGB = 0,
    BI_RLE8 = 1,
    BI_RLE4 = 2,
    BI_BITFIELDS = 3,
    BI_JPEG = 4,
    BI_PNG = 5,
    BI_ALPHABITFIELDS = 6
};
constexpr int kFileHeaderSize = 14;
constexpr int kInfoHeaderSize = 40;
constexpr uint32_t kMaxHeaderSize = 4096;
// Headers, masks and palette of any file fit in this many bytes (with room for
// unusual files that leave a gap before their pixels).
constexpr int64_t kMaxPrefixBytes = limits::MaxBitmapPrefixBytes;
// The largest DIB the pixel cap allows: 32 bits per pixel plus headers and palette.
constexpr int64_t kMaxDibBytes = MaxPixelCount * 4 + kMaxPrefixBytes;

// Being noreturn, it can end a switch case without a break, as the JPEG and PNG cases in
// ParseHeader do.
[[noreturn]] void Fail(const QString& message) { throw EInvalidGraphic(message); }

using BmpBytes = ByteReader<EInvalidGraphic>;

// The header of a DIB, whatever its generation.
struct DibHeader {
    // Also the offset where separate colour masks or the palette begin, since both follow the
    // header directly.
    uint32_t headerSize = 0;
    int64_t width = 0;
    int64_t height = 0;  // positive; topDown tells the row order
    bool topDown = false;
    int bits = 0;
    uint32_t compression = BI_RGB;
    // Used only for run-length data, whose length can't be worked out from the picture size; 0 or
    // a value beyond the available bytes makes the decoder take everything that is left.
    uint32_t sizeImage = 0;
    // 0 stands for a full palette at 8 bits or fewer. At higher depths the entries aren't read,
    // but they still push back the start of the pixels when no offset is given.
    int64_t colorsUsed = 0;
    uint32_t masks[4] = {0, 0, 0, 0};  // red, green, blue, alpha
    int paletteEntrySize = 4;
    int64_t paletteOffset = 0;  // from the start of the header
};

// Reads the fields by header size, then checks sides, depth and compression as a set, so DecodeDib
// can compute row sizes and pick a format without repeating these checks. On return width and
// height are not negative, their product is within MaxPixelCount, and the bit count suits the
// compression. Anything else raises EInvalidGraphic.
DibHeader ParseHeader(const uint8_t* data, int64_t size)
{
    DibHeader h;
    if (size < 4)
        Fail(QStringLiteral("Bitmap header is truncated"));
    const BmpBytes header(data, size, QStringLiteral("bitmap header"));
    h.headerSize = header.LE32At(0);
    // Sizes 13 to 15 are refused because the bit count of the longer headers sits in bytes 14 and
    // 15, so 16 is the shortest that holds it.
    if (h.headerSize < 12 || h.headerSize > kMaxHeaderSize || (h.headerSize > 12 && h.headerSize < 16))
        Fail(QStringLiteral("Bitmap header size %1 is not valid").arg(h.headerSize));
    if (int64_t(h.headerSize) > size)
        Fail(QStringLiteral("Bitmap header is truncated"));
    if (h.headerSize == 12) {
        // OS/2 core header: 16-bit sizes, 3-byte palette entries.
        h.width = header.LE16At(4);
        h.height = header.LE16At(6);
        h.bits = header.LE16At(10);
        h.paletteEntrySize = 3;
    } else {
        // Later headers; OS/2 2.x headers may stop early, the missing fields are 0.
        uint8_t full[kInfoHeaderSize + 16] = {};
        // Copying into a zeroed 56-byte block lets the fixed offsets below be read for any header
        // length. A 16-byte header gives compression 0 (BI_RGB) and 0 colours used; a longer one
        // is cut after the alpha mask at offset 52.
        std::memcpy(full, data, std::min<size_t>(h.headerSize, sizeof full));
        const BmpBytes fields(full, sizeof full, QStringLiteral("bitmap header"));
        h.width = int32_t(fields.LE32At(4));
        const auto height = int32_t(fields.LE32At(8));
        h.bits = fields.LE16At(14);
        h.compression = fields.LE32At(16);
        h.sizeImage = fields.LE32At(20);
        h.colorsUsed = fields.LE32At(32);
        if (height == INT_MIN)
            Fail(QStringLiteral("Bitmap height %1 is not valid").arg(height));
        h.topDown = height < 0;
        // Widened before the sign changes, so the magnitude is computed in 64 bits. A stored
        // height of -2 becomes height 2 with topDown set.
        h.height = height < 0 ? -int64_t(height) : height;
        // Headers of 52 bytes or more carry red, green and blue masks inside themselves, and from
        // 56 bytes on an alpha mask too. DecodeDib ignores them unless the compression calls for
        // masks.
        if (h.headerSize >= 52)
            for (int i = 0; i < (h.headerSize >= 56 ? 4 : 3); ++i)
                h.masks[i] = fields.LE32At(40 + 4 * i);
    }
    const bool os2 = h.headerSize < kInfoHeaderSize || h.headerSize == 64;
    if (os2 && h.compression > BI_RLE4)
        Fail(QStringLiteral("OS/2 bitmap compression %1 is not supported").arg(h.compression));
    h.paletteOffset = h.headerSize;
    // With a 40-byte header the masks stand between header and palette, so the palette offset
    // moves from 40 to 52 for three masks or 56 for four.
    if (h.headerSize == kInfoHeaderSize && (h.compression == BI_BITFIELDS || h.compression == BI_ALPHABITFIELDS)) {
        const int count = h.compression == BI_BITFIELDS ? 3 : 4;
        if (size < kInfoHeaderSize + 4 * count)
            Fail(QStringLiteral("Bitmap colour masks are truncated"));
        for (int i = 0; i < count; ++i)
            h.masks[i] = header.LE32At(kInfoHeaderSize + 4 * i);
        h.paletteOffset += 4 * count;
    }

    if (h.width < 0)
        Fail(QStringLiteral("Bitmap width %1 is not valid").arg(h.width));
    // Either side alone is held to the cap too: a picture of 0 rows still has a row size.
    if (h.width > MaxPixelCount || h.height > MaxPixelCount || (h.width != 0 && h.height > MaxPixelCount / h.width))
        Fail(QStringLiteral("Bitmap of %1 x %2 pixels is too large").arg(h.width).arg(h.height));
    switch (h.compression) {
    case BI_RGB:
        if (h.bits != 1 && h.bits != 4 && h.bits != 8 && h.bits != 16 && h.bits != 24 && h.bits != 32)
            Fail(QStringLiteral("Bitmap bit count %1 is not supported").arg(h.bits));
        break;
    case BI_RLE8:
    case BI_RLE4:
        if (h.bits != (h.compression == BI_RLE8 ? 8 : 4))
            Fail(QStringLiteral("Bitmap bit count %1 does not match its run-length compression").arg(h.bits));
        break;
    case BI_BITFIELDS:
    case BI_ALPHABITFIELDS:
        if (h.bits != 16 && h.bits != 32)
            Fail(QStringLiteral("Bitmap bit count %1 does not match its colour masks").arg(h.bits));
        break;
    case BI_JPEG:
    case BI_PNG: Fail(QStringLiteral("Bitmaps holding JPEG or PNG data are not supported"));
    default: Fail(QStringLiteral("Bitmap compression %1 is not supported").arg(h.compression));
    }
    return h;
}

TPixelFormat FormatOfBits(int bits)
{
    switch (bits) {
    case 1: return pf1bit;
    case 4: return pf4bit;
    case 8: return pf8bit;
    case 24: return pf24bit;
    // Serves 32 bits, and 16 bits only for the moment: DecodeDib replaces the result for 16 bits
    // according to the masks.
    default: return pf32bit;
    }
}

// Decodes run-length data into rows of palette indices (row 0 = first row in
// the file). Runs never write past a row or the picture; a missing end marker
// leaves the remaining pixels at index 0.
void DecodeRle(const uint8_t* p, int64_t size, const DibHeader& h, const std::function<uint8_t*(int64_t)>& fileRow)
{
    const bool four = h.compression == BI_RLE4;
    const int bits = four ? 4 : 8;
    int64_t x = 0, y = 0, i = 0;
    auto put = [&](int value) {
        // A delta can move x or y outside the picture, so the position is tested here for each
        // pixel as well as in the loops.
        if (x < h.width && y < h.height)
            SetIndexAt(fileRow(y), int(x), bits, value);
        ++x;
    };
    while (i + 1 < size && y < h.height) {
        const int count = p[i], value = p[i + 1];
        i += 2;
        if (count > 0) {
            // Four-bit runs alternate the two halves of the value, high half first: count 5 with
            // value 0x3A gives 3, A, 3, A, 3. A run that reaches the right edge is cut there and
            // doesn't continue on the next row; only an escape changes y.
            for (int k = 0; k < count && x < h.width; ++k)
                put(four ? (k & 1 ? value & 0x0F : value >> 4) : value);
            continue;
        }
        // Escape 0 ends the row, 1 ends the picture, and 2 moves the position right and down by
        // the next two bytes. Values from 3 up are counts of literal pixels.
        if (value == 0) {
            x = 0;
            ++y;
        } else if (value == 1) {
            break;
        } else if (value == 2) {
            if (i + 1 >= size)
                break;
            x += p[i];
            y += p[i + 1];
            i += 2;
        } else {
            // Literal pixels are padded to an even number of bytes. Five 4-bit pixels take 3 bytes
            // and the input advances by 4, even when the row edge cut the pixels short, so the
            // next pair is read from the right place.
            const int64_t bytes = four ? (value + 1) / 2 : value;
            if (i + bytes > size)
                Fail(QStringLiteral("Bitmap run-length data is truncated"));
            for (int k = 0; k < value && x < h.width; ++k)
                put(four ? (k & 1 ? p[i + k / 2] & 0x0F : p[i + k / 2] >> 4) : p[i + k]);
            i += bytes + (bytes & 1);
        }
    }
}

}  // namespace

// Checks sizes and picks the target format first, then allocates and fills the rows. Row reads can
// still fail after this bitmap has been changed, so the callers here decode into a temporary one
// and take its pixels only on success.
int64_t TBitmap::DecodeDib(const uint8_t* data, int64_t size, int64_t bitsOffset, TStream* pixelStream)
{
    const DibHeader h = ParseHeader(data, size);

    // Palette.
    std::vector<TRGBQuad> palette;
    int64_t paletteEntries = h.colorsUsed;
    if (h.bits <= 8) {
        const int64_t full = int64_t(1) << h.bits;
        if (paletteEntries == 0 || paletteEntries > full)
            paletteEntries = paletteEntries == 0 ? full : paletteEntries;
        // A palette may declare more entries than the depth can index. Only the usable ones are
        // read, but all of them count towards the pixel start: with a 40-byte header, 8 bits and
        // 300 declared entries, 256 are read and the pixels follow at 40 + 300 * 4 = 1240.
        const int64_t read = std::min(paletteEntries, full);
        if (h.paletteOffset + read * h.paletteEntrySize > size)
            Fail(QStringLiteral("Bitmap palette is truncated"));
        for (int64_t i = 0; i < read; ++i) {
            const uint8_t* e = data + h.paletteOffset + i * h.paletteEntrySize;
            // The file order is blue, green, red. The fourth byte is not read, since 3-byte
            // entries have none.
            palette.push_back({e[0], e[1], e[2], 0});
        }
        // Fills a short palette with black so that every index the depth can hold has an entry.
        palette.resize(size_t(full), TRGBQuad{0, 0, 0, 0});
    }
    const int64_t paletteEnd = h.paletteOffset + paletteEntries * h.paletteEntrySize;
    // The pixels start where the file says, unless that points into the header.
    int64_t bitsStart = bitsOffset >= h.paletteOffset ? bitsOffset : paletteEnd;
    // In stream mode the rows are read from the stream's current position, which matches only if
    // the pixels start exactly where the data block ends. A mismatch raises, and LoadFromStream
    // then tries again with one block.
    if (bitsStart > size || (pixelStream && bitsStart != size))
        Fail(QStringLiteral("Bitmap data is truncated"));

    // Target format.
    const bool rle = h.compression == BI_RLE8 || h.compression == BI_RLE4;
    const bool masked = h.compression == BI_BITFIELDS || h.compression == BI_ALPHABITFIELDS;
    uint32_t r = h.masks[0], g = h.masks[1], b = h.masks[2], a = h.masks[3];
    if (!masked)
        r = g = b = a = 0;
    TPixelFormat format = FormatOfBits(h.bits);
    bool copyRows = true;
    // Without masks 16 bits means 5-5-5. The 5-5-5 and 5-6-5 layouts are stored as they are; other
    // masks are widened to 24 bits, or to 32 when there is an alpha mask.
    if (h.bits == 16) {
        if (!masked || (r == 0x7C00 && g == 0x03E0 && b == 0x001F))
            format = pf15bit;
        else if (r == 0xF800 && g == 0x07E0 && b == 0x001F)
            format = pf16bit;
        else {
            format = a ? pf32bit : pf24bit;
            copyRows = false;
        }
    } else if (h.bits == 32 && masked && !(r == 0xFF0000 && g == 0xFF00 && b == 0xFF && (a == 0 || a == 0xFF000000u))) {
        copyRows = false;
    }

    // Uncompressed rows must all be there before anything is allocated.
    const uint8_t* bits = data + bitsStart;
    const int64_t available = pixelStream ? pixelStream->Remaining() : size - bitsStart;
    const int64_t fileStride = RowBytes(h.width, h.bits);
    const int64_t lastRow = (h.width * h.bits + 7) / 8;
    // The last row counts without its padding, so a file that ends right after its final pixel is
    // accepted. At 24 bits, 3 x 2 pixels need 12 + 9 = 21 bytes, not 24.
    const int64_t needed = h.height == 0 ? 0 : fileStride * (h.height - 1) + lastRow;
    if (!rle && needed > available)
        Fail(QStringLiteral("Bitmap data is truncated: %1 of %2 bytes").arg(available).arg(needed));
    // Runs may skip whole areas, but no run-length data this short could reach
    // a picture this large.
    if (rle && !limits::DataCanFill(needed, available, limits::UnboundedExpansion))
        Fail(QStringLiteral("Bitmap data of %1 bytes is too short for %2 x %3 pixels")
                 .arg(available)
                 .arg(h.width)
                 .arg(h.height));

    palette_ = std::move(palette);
    Allocate(int(h.width), int(h.height), format, Start::Zero);
    auto fileRow = [&](int64_t y) { return ScanLine(int(h.topDown ? y : h.height - 1 - y)); };
    if (rle) {
        // Pixels that the runs skip keep index 0.
        int64_t length = h.sizeImage > 0 && h.sizeImage <= available ? int64_t(h.sizeImage) : available;
        QByteArray streamed;
        if (pixelStream) {
            streamed.resize(qsizetype(std::min(length, kMaxDibBytes)));
            length = pixelStream->Read(streamed.data(), streamed.size());
            bits = reinterpret_cast<const uint8_t*>(streamed.constData());
        }
        DecodeRle(bits, length, h, fileRow);
        return bitsStart + length;
    }
    // The bytes of row y in file order, from data or read from the stream.
    std::vector<uint8_t> rowBuffer(pixelStream && needed > 0 ? size_t(fileStride) : 0);
    // In stream mode each call consumes the next row whatever y is, so the loops must ask for
    // every row once, in ascending order. The pointer is good only until the next call, which
    // reuses the buffer.
    auto fileBytes = [&](int64_t y) -> const uint8_t* {
        if (!pixelStream)
            return bits + y * fileStride;
        const int64_t count = y + 1 < h.height ? fileStride : lastRow;
        if (pixelStream->Read(rowBuffer.data(), count) != count)
            Fail(QStringLiteral("Bitmap data is truncated"));
        return rowBuffer.data();
    };
    if (lastRow == 0) {
        // A picture without columns has no pixel bytes.
    } else if (copyRows) {
        for (int64_t y = 0; y < h.height; ++y)
            std::memcpy(fileRow(y), fileBytes(y), size_t(lastRow));
    } else {
        const MaskChannel cr(r), cg(g), cb(b), ca(a);
        const int bytes = h.bits / 8, outBytes = BitsPerPixel(format) / 8;
        for (int64_t y = 0; y < h.height; ++y) {
            BmpBytes in(fileBytes(y), lastRow, QStringLiteral("bitmap row"));
            uint8_t* out = fileRow(y);
            for (int64_t x = 0; x < h.width; ++x, out += outBytes) {
                const uint32_t pixel = bytes == 2 ? in.LE16() : in.LE32();
                // Output is blue, green, red, then alpha for a 32-bit target, matching the
                // bitmap's row layout.
                out[0] = cb.Get(pixel), out[1] = cg.Get(pixel), out[2] = cr.Get(pixel);
                if (outBytes == 4)
                    out[3] = ca.Get(pixel);
            }
        }
    }
    // Counts the final row's padding when it is there and stops at the end of the data when it
    // isn't: the 3 x 2 example gives 24, or 21 if the file ends early.
    return bitsStart + std::min(fileStride * h.height, available);
}

// The picture may start anywhere in the stream, so positions are relative to the entry position.
// On success the stream is left just behind the picture, ready for whatever follows it; on failure
// this bitmap keeps its old contents.
void TBitmap::LoadFromStream(TStream& stream)
{
    const int64_t start = stream.Position();
    uint8_t fileHeader[kFileHeaderSize];
    if (stream.Read(fileHeader, kFileHeaderSize) != kFileHeaderSize)
        Fail(QStringLiteral("Bitmap file is truncated"));
    if (fileHeader[0] != 'B' || fileHeader[1] != 'M')
        Fail(QStringLiteral("Not a bitmap file (no \"BM\" signature)"));
    // The stored offset counts from the start of the file, while DecodeDib counts from the DIB
    // header 14 bytes later: 54 becomes 40.
    const int64_t bitsOffset
        = int64_t(BmpBytes(fileHeader, kFileHeaderSize, QStringLiteral("bitmap file header")).LE32At(10))
        - kFileHeaderSize;
    TBitmap loaded;
    // Stays -1 until a decode succeeds, which is what sends the load to the single-block path
    // below.
    int64_t used = -1;
    // Usually the file says where its pixels start: the headers and palette
    // before them are read first and the rows straight from the stream.
    if (bitsOffset > 0 && bitsOffset <= kMaxPrefixBytes && bitsOffset <= stream.Remaining()) {
        QByteArray prefix(qsizetype(bitsOffset), Qt::Uninitialized);
        stream.ReadBuffer(prefix.data(), prefix.size());
        try {
            used = loaded.DecodeDib(reinterpret_cast<const uint8_t*>(prefix.constData()), prefix.size(), bitsOffset,
                                    &stream);
        } catch (const EInvalidGraphic&) {
            // Read it again as one block, which also serves files whose pixel
            // offset points into their headers.
            stream.SetPosition(start + kFileHeaderSize);
        }
    }
    if (used < 0) {
        const int64_t length = std::min(stream.Remaining(), kMaxDibBytes);
        QByteArray bytes(qsizetype(length), Qt::Uninitialized);
        const int64_t got = stream.Read(bytes.data(), length);
        used = loaded.DecodeDib(reinterpret_cast<const uint8_t*>(bytes.constData()), got, bitsOffset, nullptr);
    }
    TakePixels(loaded);
    // Needed even after streaming, because the last row is read without its padding and the block
    // path may have read far beyond the picture.
    stream.SetPosition(start + kFileHeaderSize + used);
}

namespace {
// The DIB header of a bitmap with its masks and palette: what precedes the rows.
QByteArray DibHeaderOf(int width, int height, TPixelFormat format, int stride, const std::vector<TRGBQuad>& palette)
{
    QByteArray dib;
    AppendLE32(dib, kInfoHeaderSize);
    AppendLE32(dib, uint32_t(width));
    AppendLE32(dib, uint32_t(height));
    AppendLE16(dib, 1);
    AppendLE16(dib, uint16_t(BitsPerPixel(format)));
    // A 16-bit DIB without masks is read as 5-5-5, so only the 5-6-5 format needs its masks
    // written out.
    AppendLE32(dib, format == pf16bit ? BI_BITFIELDS : BI_RGB);
    AppendLE32(dib, uint32_t(int64_t(stride) * height));
    AppendLE32(dib, 0);
    AppendLE32(dib, 0);
    AppendLE32(dib, 0);
    AppendLE32(dib, 0);
    if (format == pf16bit) {
        AppendLE32(dib, 0xF800);
        AppendLE32(dib, 0x07E0);
        AppendLE32(dib, 0x001F);
    }
    for (const TRGBQuad& q : palette)
        dib.append(char(q.rgbBlue)).append(char(q.rgbGreen)).append(char(q.rgbRed)).append(char(0));
    return dib;
}
}  // namespace

QByteArray TBitmap::ToDIB() const
{
    QByteArray dib = DibHeaderOf(width_, height_, format_, stride_, palette_);
    dib.reserve(dib.size() + qsizetype(stride_) * height_);
    for (int y = height_ - 1; y >= 0; --y)
        dib.append(reinterpret_cast<const char*>(ScanLine(y)), stride_);
    return dib;
}

void TBitmap::LoadFromDIB(const QByteArray& dib)
{
    TBitmap loaded;
    // The offset -1 makes the pixels start right after the palette, as a DIB block has no file
    // header to say otherwise.
    loaded.DecodeDib(reinterpret_cast<const uint8_t*>(dib.constData()), dib.size(), -1, nullptr);
    TakePixels(loaded);
}

void TBitmap::LoadFromClipboardFormat(unsigned format, const QByteArray& data, const std::vector<TRGBQuad>&)
{
    if (format != CF_BITMAP && format != CF_DIB)
        TGraphic::LoadFromClipboardFormat(format, data, {});
    LoadFromDIB(data);
}

void TBitmap::SaveToClipboardFormat(unsigned& format, QByteArray& data, std::vector<TRGBQuad>& palette)
{
    // The data is a DIB block although the format says CF_BITMAP; LoadFromClipboardFormat decodes
    // both formats the same way.
    format = CF_BITMAP;
    data = ToDIB();
    palette = palette_;
}

void TBitmap::SaveToStream(TStream& stream)
{
    QByteArray header = DibHeaderOf(width_, height_, format_, stride_, palette_);
    // The resolution in pixels per metre.
    for (const auto& [at, dpi] : {std::pair{24, dpiX_}, std::pair{28, dpiY_}}) {
        const auto perMetre = uint32_t(dpi > 0 ? std::nearbyint(dpi * 10000.0 / 254.0) : 0);
        for (int i = 0; i < 4; ++i)
            header[at + i] = char(perMetre >> (8 * i));
    }
    const int64_t bitsOffset = kFileHeaderSize + int64_t(header.size());
    QByteArray file("BM");
    // The total file size. A 24-bit bitmap of 3 x 2 pixels has its pixels at 14 + 40 = 54 and ends
    // at 54 + 12 * 2 = 78.
    AppendLE32(file, uint32_t(bitsOffset + int64_t(stride_) * height_));
    AppendLE32(file, 0);
    AppendLE32(file, uint32_t(bitsOffset));
    file += header;
    stream.WriteBuffer(file.constData(), file.size());
    for (int y = height_ - 1; y >= 0; --y)
        stream.WriteBuffer(ScanLine(y), stride_);
}
