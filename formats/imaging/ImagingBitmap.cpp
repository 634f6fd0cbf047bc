/*
 * Reads and writes Windows bitmaps as single images. ReadImages parses the headers into an
 * InfoHeader, chooses a pixel format from the bit count and masks, checks compression and size,
 * and only then allocates the image and passes it to the row or run-length decoder that fits.
 * WriteImages works the other way: it writes provisional headers, the palette and the pixels, then
 * goes back to fill in the sizes. The helpers share the handle's position, so the seeks in
 * ReadImages decide what each one reads. Offsets are relative to where the bitmap starts in the
 * stream.
 */
#include "formats/imaging/ImagingBitmap.h"

#include "formats/imaging/ImagingFormats.h"
#include "formats/imaging/ImagingStreamUtils.h"

#include "platform/core/ByteReader.h"
#include "platform/core/Limits.h"
#include "platform/graphics/BitFields.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <vector>

namespace {

constexpr int32_t kFileHeaderSize = 14;
// Longer information headers are read only this far; the fields used here end at byte 56.
constexpr int32_t kMaxInfoHeaderSize = 108;

// Header offsets beyond what a seek can take end up past the data.
int32_t ClampOffset(int64_t offset) { return int32_t(std::clamp<int64_t>(offset, 0, INT32_MAX)); }

enum : uint32_t { BI_RGB = 0, BI_RLE8 = 1, BI_RLE4 = 2, BI_BITFIELDS = 3, BI_JPEG = 4, BI_PNG = 5 };

using BmpBytes = ByteReader<EImagingError>;

// Width and height are 64-bit so that the height's sign can be removed without overflow:
// -2147483648 becomes 2147483648, which the size check then refuses. A negative height means the
// rows are stored top-down.
struct InfoHeader {
    int32_t headerSize = 0;
    int64_t width = 0;
    int64_t height = 0;
    int32_t bitCount = 0;
    uint32_t compression = BI_RGB;
    uint32_t sizeImage = 0;
    uint32_t colorsUsed = 0;
    uint32_t redMask = 0, greenMask = 0, blueMask = 0, alphaMask = 0;
};

// 1 and 4 bit pixels also become Index8, because they are expanded to one byte each. For 16 bits
// the red mask alone decides; without masks it is zero, which leads to A1R5G5B5.
DataFormat FormatForBitCount(const InfoHeader& h)
{
    switch (h.bitCount) {
    case 1:
    case 4:
    case 8: return ifIndex8;
    case 16:
        if (h.redMask == 0x0F00)
            return h.alphaMask == 0 ? ifX4R4G4B4 : ifA4R4G4B4;
        return h.redMask == 0xF800 ? ifR5G6B5 : ifA1R5G5B5;
    case 24: return ifR8G8B8;
    case 32: return ifA8R8G8B8;
    default: return ifUnknown;
    }
}

// True when bit-field masks place the colours other than the format chosen by
// the bit count stores them: such pixels are unpacked through the masks.
bool MasksDifferFromFormat(const InfoHeader& h, DataFormat format)
{
    // Masks count only for bit-field bitmaps of 16 or 32 bits; elsewhere the format chosen by the
    // bit count stands.
    if (h.compression != BI_BITFIELDS || (h.bitCount != 16 && h.bitCount != 32))
        return false;
    struct Layout {
        uint32_t r, g, b, a;
    };
    // A8R8G8B8 is the starting layout, so a 32-bit file with red in 0xFF and blue in 0xFF0000 is
    // reported as different and gets unpacked.
    Layout layout{0xFF0000, 0xFF00, 0xFF, 0xFF000000u};  // A8R8G8B8
    if (format == ifR5G6B5)
        layout = {0xF800, 0x07E0, 0x001F, 0};
    else if (format == ifA1R5G5B5)
        layout = {0x7C00, 0x03E0, 0x001F, 0x8000};
    else if (format == ifX4R4G4B4 || format == ifA4R4G4B4)
        layout = {0x0F00, 0x00F0, 0x000F, 0xF000};
    // A missing alpha mask is no mismatch: the colours can still be copied, and ReadImages settles
    // afterwards whether the image has alpha.
    const bool alphaFits = h.alphaMask == 0 || h.alphaMask == layout.a;
    return h.redMask != layout.r || h.greenMask != layout.g || h.blueMask != layout.b || !alphaFits;
}

// Stored rows of 8 or more bits a pixel, copied or (masked) unpacked into
// A8R8G8B8 pixels. A short file keeps what it holds; the rest stays zero.
void ReadUncompressedRows(IOHandle handle, const InfoHeader& h, TImageData& image, bool topDown, bool masked)
{
    // Stored rows are padded to a multiple of 4 bytes: 5 pixels of 24 bits are 120 bits, (120 +
    // 31) / 32 * 4 = 16 bytes for 15 bytes of pixels.
    const int64_t storedRow = (image.Width * int64_t(h.bitCount) + 31) / 32 * 4;
    const int32_t height = image.Height;
    const int64_t rowBytes = image.Size / height;
    const MaskChannel red(h.redMask), green(h.greenMask), blue(h.blueMask), alpha(h.alphaMask);
    std::vector<uint8_t> stored(static_cast<size_t>(storedRow));
    for (int32_t r = 0; r < height; ++r) {
        // Cleared for each row, so that a short read leaves zeros and not the tail of the previous
        // row.
        std::fill(stored.begin(), stored.end(), 0);
        const int32_t got = IORead(handle, stored.data(), int32_t(storedRow));
        // Bottom-up files store the last row first: with a height of 3, stored row 0 goes to image
        // row 2.
        uint8_t* row = image.Bits.get() + int64_t(topDown ? r : height - 1 - r) * rowBytes;
        if (!masked) {
            // Without masks the image has the file's bytes per pixel, so its row fits into the
            // padded stored row.
            std::memcpy(row, stored.data(), size_t(rowBytes));
        } else {
            BmpBytes pixels(stored.data(), storedRow, QStringLiteral("bitmap row"));
            for (int32_t x = 0; x < image.Width; ++x, row += 4) {
                const uint32_t p = h.bitCount == 16 ? pixels.LE16() : pixels.LE32();
                // The target is always four bytes in blue, green, red, alpha order, even when the
                // source pixel has 16 bits.
                row[0] = blue.Get(p), row[1] = green.Get(p), row[2] = red.Get(p), row[3] = alpha.Get(p);
            }
        }
        // Tested after the copy, so the part of a cut row that was read is kept.
        if (got < storedRow)
            break;
    }
}

// 1 and 4 bits: the stored rows in top-down order, then one byte a pixel.
void ReadPackedRows(IOHandle handle, const InfoHeader& h, TImageData& image, bool topDown)
{
    const int64_t storedRow = (image.Width * int64_t(h.bitCount) + 31) / 32 * 4;
    const int32_t height = image.Height;
    // Starts zeroed, so rows the file does not hold expand to palette index 0.
    std::vector<uint8_t> packed(size_t(storedRow * height));
    for (int32_t r = 0; r < height; ++r) {
        uint8_t* row = packed.data() + int64_t(topDown ? r : height - 1 - r) * storedRow;
        if (IORead(handle, row, int32_t(storedRow)) < storedRow)
            break;
    }
    // The stored row length is passed along because the padding must be skipped: 10 pixels of 1
    // bit take 2 bytes but occupy 4.
    ExpandBitsToBytes(packed.data(), image.Bits.get(), image.Width, height, int32_t(storedRow), h.bitCount);
}

// Missing header bytes read as zero, as a short file leaves them.
InfoHeader ReadHeaders(IOHandle handle, uint32_t& fileSize, uint32_t& dataOffset)
{
    uint8_t fh[kFileHeaderSize] = {};
    uint8_t ih[kMaxInfoHeaderSize] = {};
    IORead(handle, fh, kFileHeaderSize);
    const BmpBytes file(fh, kFileHeaderSize, QStringLiteral("bitmap file header"));
    fileSize = file.LE32At(2);
    dataOffset = file.LE32At(10);
    // The first four bytes give the header's size, which decides the layout and length of what
    // follows.
    IORead(handle, ih, 4);
    const BmpBytes info(ih, kMaxInfoHeaderSize, QStringLiteral("bitmap information header"));
    InfoHeader h;
    h.headerSize = int32_t(info.LE32At(0));
    // The 12-byte core header has unsigned 16-bit sizes, so it cannot be top-down, and it has no
    // compression or masks: those fields keep their defaults.
    if (h.headerSize == 12) {
        IORead(handle, ih + 4, 8);
        h.width = info.LE16At(4);
        h.height = info.LE16At(6);
        h.bitCount = info.LE16At(10);
        return h;
    }
    // Keeps the read inside the buffer for whatever size is claimed: 40 reads 36 more bytes, 124
    // reads 104, and a negative size reads none.
    const int32_t rest = std::clamp(h.headerSize, 4, kMaxInfoHeaderSize) - 4;
    IORead(handle, ih + 4, rest);
    // The casts to int32_t keep the sign, without which a top-down height would turn into a huge
    // positive one.
    h.width = int32_t(info.LE32At(4));
    h.height = int32_t(info.LE32At(8));
    h.bitCount = info.LE16At(14);
    h.compression = info.LE32At(16);
    h.sizeImage = info.LE32At(20);
    h.colorsUsed = info.LE32At(32);
    h.redMask = info.LE32At(40);
    h.greenMask = info.LE32At(44);
    h.blueMask = info.LE32At(48);
    h.alphaMask = info.LE32At(52);
    // A header may leave the data size at 0; it is then derived from the file header. ReadImages
    // still limits the result to the bytes that are left.
    if (h.sizeImage == 0)
        h.sizeImage = fileSize - dataOffset;
    // After a 40-byte header the three colour masks follow as separate bytes, while longer headers
    // hold them at offset 40, already read above. There is no fourth mask here, so alphaMask stays
    // 0.
    if (h.compression == BI_BITFIELDS && h.headerSize == 40) {
        uint8_t masks[12] = {};
        IORead(handle, masks, 12);
        const BmpBytes fields(masks, 12, QStringLiteral("bitmap colour masks"));
        h.redMask = fields.LE32At(0);
        h.greenMask = fields.LE32At(4);
        h.blueMask = fields.LE32At(8);
    }
    return h;
}

// Compressions this reader decodes; the others are refused with their name.
void CheckCompression(const InfoHeader& h)
{
    switch (h.compression) {
    case BI_RGB:
    case BI_BITFIELDS: return;
    case BI_RLE8:
    case BI_RLE4:
        // The run-length decoder takes its pixel size from the compression alone, so the bit count
        // has to agree with it.
        if (h.bitCount == (h.compression == BI_RLE8 ? 8 : 4))
            return;
        throw EImagingError(
            QStringLiteral("Bitmap bit count %1 does not match its run-length compression.").arg(h.bitCount));
    case BI_JPEG: throw EImagingError(QStringLiteral("Bitmaps holding JPEG data are not supported."));
    case BI_PNG: throw EImagingError(QStringLiteral("Bitmaps holding PNG data are not supported."));
    default: throw EImagingError(QStringLiteral("Bitmap compression %1 is not supported.").arg(h.compression));
    }
}

// Decodes RLE8 or RLE4 data into an Index8 image, never writing outside it.
void DecodeRLE(const std::vector<uint8_t>& data, TImageData& image, bool rle4, bool topDown)
{
    const int32_t width = image.Width, height = image.Height;
    const auto n = int64_t(data.size());
    int64_t i = 0, x = 0, rowCounter = 0;
    // Pixels outside the image are dropped, but x still advances, so an overlong run is clipped at
    // the row's end and does not wrap into the next row.
    auto put = [&](uint8_t value) {
        if (x < width && rowCounter < height) {
            const int64_t row = topDown ? rowCounter : height - 1 - rowCounter;
            image.Bits[row * width + x] = value;
        }
        ++x;
    };
    // Codes come in byte pairs, so a single trailing byte ends the decoding.
    while (rowCounter < height && i + 1 < n) {
        const uint8_t count = data[size_t(i)], value = data[size_t(i + 1)];
        i += 2;
        if (count > 0) {
            // An RLE4 run alternates the two halves of its byte: count 5 with value 0x3A gives 3,
            // 10, 3, 10, 3.
            for (int32_t k = 0; k < count; ++k)
                put(rle4 ? uint8_t(k % 2 == 0 ? value >> 4 : value & 15) : value);
        } else if (value == 0) {
            // Zero followed by 0 ends the row; pixels not written keep the value the image was
            // allocated with.
            ++rowCounter;
            x = 0;
        } else if (value == 1) {
            break;
        } else if (value == 2) {
            // Zero followed by 2 moves the position right and onward by the next two bytes,
            // without writing the pixels in between.
            if (i + 1 >= n)
                break;
            x += data[size_t(i)];
            rowCounter += data[size_t(i + 1)];
            i += 2;
        } else if (!rle4) {
            // Literal pixels are limited to the bytes that remain, so a cut file ends the run
            // early.
            const int64_t run = std::min<int64_t>(value, n - i);
            for (int64_t k = 0; k < run; ++k)
                put(data[size_t(i + k)]);
            // Literal runs are padded to an even number of bytes: 3 pixels take up 4 bytes.
            i += value + (value & 1);
        } else {
            // Each remaining byte holds two RLE4 pixels, hence the doubled limit.
            const int64_t decoded = std::min<int64_t>(value, (n - i) * 2);
            for (int64_t k = 0; k < decoded; ++k) {
                const uint8_t byte = data[size_t(i + k / 2)];
                put(uint8_t(k % 2 == 0 ? byte >> 4 : byte & 15));
            }
            i += (decoded + 1) / 2;
            // The padding depends on the byte count being odd, which is so for remainders 1 and 2:
            // 5 pixels fill 3 bytes and skip a fourth, while 7 fill 4 and skip none.
            if (decoded % 4 == 1 || decoded % 4 == 2)
                ++i;
        }
    }
}

void ReadPalette(IOHandle handle, const InfoHeader& h, TImageData& image)
{
    // Needs a bit count of at most 8; 4 bits give 16 entries.
    const int32_t maxEntries = 1 << h.bitCount;
    if (h.headerSize == 12) {
        std::vector<uint8_t> triples(size_t(maxEntries) * 3);
        const int32_t got = IORead(handle, triples.data(), int32_t(triples.size()));
        // Core bitmaps store three bytes per colour; the division drops an entry that was only
        // partly read.
        for (int32_t k = 0; k < got / 3; ++k) {
            image.Palette[k].B = triples[size_t(k) * 3];
            image.Palette[k].G = triples[size_t(k) * 3 + 1];
            image.Palette[k].R = triples[size_t(k) * 3 + 2];
        }
    } else {
        // A count of 0 means the full table for the bit count. The cap of 256 keeps a larger claim
        // from writing past the palette.
        const int64_t count = std::min<int64_t>(h.colorsUsed == 0 ? maxEntries : h.colorsUsed, 256);
        IORead(handle, image.Palette.get(), int32_t(count * 4));
    }
    // The fourth stored byte is not used as alpha, so all entries are made opaque, including those
    // the file did not supply.
    for (int32_t k = 0; k < 256; ++k)
        image.Palette[k].A = 255;
}

}  // namespace

TBitmapFileFormat::TBitmapFileFormat()
{
    SetUpSingleImageFormat(
        QStringLiteral("Windows Bitmap Image"), QStringLiteral("*.bmp,*.dib"),
        {ifIndex8, ifR5G6B5, ifA1R5G5B5, ifA4R4G4B4, ifX1R5G5B5, ifX4R4G4B4, ifR8G8B8, ifA8R8G8B8, ifX8R8G8B8});
    RegisterOption(UseRLEOption, &FUseRLE);
}

bool TBitmapFileFormat::IsOwnContent(IOHandle handle)
{
    // Only the two letters are compared, but a whole file header must be present; a null handle
    // gives false.
    uint8_t header[kFileHeaderSize];
    return handle && PeekBytes(handle, header, kFileHeaderSize) && header[0] == 'B' && header[1] == 'M';
}

bool TBitmapFileFormat::ReadImages(IOHandle handle, TDynImageDataArray& images, bool)
{
    // Both the pixel offset and the palette position are added to this, so a bitmap need not begin
    // at the start of its stream.
    const int32_t start = CurrentIO.Tell(handle);
    uint32_t fileSize = 0, dataOffset = 0;
    const InfoHeader h = ReadHeaders(handle, fileSize, dataOffset);
    DataFormat format = FormatForBitCount(h);
    if (format == ifUnknown)
        throw EImagingError(QStringLiteral("Unsupported bit count %1.").arg(h.bitCount));
    CheckCompression(h);
    const bool masked = MasksDifferFromFormat(h, format);
    // Masked pixels are unpacked to four bytes, so the format has to change before the image is
    // allocated.
    if (masked)
        format = ifA8R8G8B8;
    const bool topDown = h.height < 0;
    const int64_t height = std::abs(h.height);
    if (h.width <= 0 || height <= 0 || h.width > INT32_MAX || height > INT32_MAX)
        throw EImagingError(QStringLiteral("Invalid image size %1 x %2.").arg(h.width).arg(h.height));
    const bool uncompressed = h.compression == BI_RGB || h.compression == BI_BITFIELDS;
    // A file cut partway keeps its zero fill, but one without a whole row, or
    // with too little data for its size, is no picture: it is refused before
    // anything is allocated. Run-length skips may leave whole areas out.
    CurrentIO.Seek(handle, ClampOffset(int64_t(start) + dataOffset), 0);
    // Measured from the pixel data on, so that header and palette bytes do not count towards the
    // picture.
    const int64_t available = IOBytesLeft(handle);
    const int64_t storedRow = (h.width * h.bitCount + 31) / 32 * 4;
    if (uncompressed && available < storedRow)
        throw EImagingError(QStringLiteral("The bitmap holds %1 bytes of pixel data, less than one row of %2 bytes.")
                                .arg(available)
                                .arg(storedRow));
    if (int64_t(h.width) * height <= limits::MaxPixelCount)  // larger ones are refused when allocated
        CheckDataCanFill(QStringLiteral("bitmap"), h.width, height, storedRow * height, available,
                         uncompressed ? limits::RawExpansion : limits::UnboundedExpansion);
    // Grown only after the checks above, so a bitmap they refuse leaves the list as it was.
    images.resize(1);
    TImageData& image = images[0];
    ImageAllocate(int32_t(h.width), int32_t(height), format, image);

    if (h.bitCount <= 8) {
        // Uses the header size the file states, not the shortened length that was read, since the
        // palette follows the complete header.
        CurrentIO.Seek(handle, ClampOffset(int64_t(start) + kFileHeaderSize + h.headerSize), 0);
        ReadPalette(handle, h, image);
    }
    CurrentIO.Seek(handle, ClampOffset(int64_t(start) + dataOffset), 0);
    if (uncompressed && h.bitCount >= 8) {
        ReadUncompressedRows(handle, h, image, topDown, masked);
    } else if (uncompressed) {
        ReadPackedRows(handle, h, image, topDown);
    } else {
        // The buffer holds what the file really has, whatever the header claims.
        const int64_t size = std::min<int64_t>(h.sizeImage, IOBytesLeft(handle));
        std::vector<uint8_t> data(size_t(std::max<int64_t>(size, 0)));
        // Shrunk to what was really read, because the decoder takes the vector's size as the end
        // of its input.
        data.resize(size_t(IORead(handle, data.data(), int32_t(data.size()))));
        DecodeRLE(data, image, h.compression == BI_RLE4, topDown);
    }

    // Without an alpha mask, the spare bits may simply be unused. If they are clear in the whole
    // picture, it becomes an X format, as it would otherwise count as fully transparent.
    const int64_t pixels = int64_t(image.Width) * image.Height;
    if (h.alphaMask == 0) {
        if (image.Format == ifA1R5G5B5 && !WordsHaveTopBit(pixels, image.Bits.get()))
            image.Format = ifX1R5G5B5;
        else if (image.Format == ifA8R8G8B8 && !DwordsHaveAlpha(pixels, image.Bits.get()))
            image.Format = ifX8R8G8B8;
    }
    return true;
}

namespace {

// RLE8 rows from the last to the first, through an 8192-byte buffer.
class TRle8Writer {
public:
    explicit TRle8Writer(IOHandle handle) : handle_(handle) { buffer_.reserve(kSize); }
    void Put(uint8_t b)
    {
        buffer_.push_back(b);
        if (buffer_.size() == kSize)
            Flush();
    }
    // There is no destructor that does this, so the user must call it after the last byte or the
    // remainder is lost.
    void Flush()
    {
        IOWrite(handle_, buffer_.data(), int32_t(buffer_.size()));
        buffer_.clear();
    }

private:
    static constexpr size_t kSize = 8192;
    IOHandle handle_;
    std::vector<uint8_t> buffer_;
};

// Encodes each row by itself: a repeated value becomes a count and value pair, and a stretch of at
// least 3 changing pixels becomes a literal run. The row 5 5 5 7 gives 3 5, 1 7, then 0 0.
void WriteRle8(IOHandle handle, const TImageData& image)
{
    TRle8Writer out(handle);
    const int32_t w = image.Width;
    for (int32_t y = image.Height - 1; y >= 0; --y) {
        const uint8_t* p = image.Bits.get() + int64_t(y) * w;
        int32_t x = 0;
        while (x < w) {
            int32_t same = 1;
            while (x + same < w && same < 255 && p[x + same] == p[x])
                ++same;
            int32_t diff = 0;
            // Counts pixels that differ from their right neighbour, stopping before the next
            // repeat. The test for the last column comes first so that nothing is read beyond the
            // row.
            if (same == 1)
                while (x + diff < w && diff < 255 && (x + diff == w - 1 || p[x + diff] != p[x + diff + 1]))
                    ++diff;
            // Literal runs of 1 or 2 cannot be written, since 0 1 and 0 2 are control codes; such
            // pixels go out as runs of one.
            if (diff < 3) {
                out.Put(uint8_t(same));
                out.Put(p[x]);
                x += same;
            } else {
                out.Put(0);
                out.Put(uint8_t(diff));
                for (int32_t k = 0; k < diff; ++k)
                    out.Put(p[x + k]);
                // Keeps the literal run at an even length, which the decoder expects.
                if (diff & 1)
                    out.Put(0);
                x += diff;
            }
        }
        out.Put(0);
        out.Put(0);
    }
    // 0 1 marks the end of the bitmap.
    out.Put(0);
    out.Put(1);
    out.Flush();
}

}  // namespace

bool TBitmapFileFormat::WriteImages(IOHandle handle, TImageSpan images, int32_t index)
{
    TSaveableImage saveable;
    if (!MakeSaveable(images[size_t(index)], saveable))
        return false;
    const TImageData& image = saveable.Image();
    const FormatInfo& info = FormatInfoOf(image.Format);
    const int32_t bpp = info.BytesPerPixel;
    const int32_t start = CurrentIO.Tell(handle);

    uint8_t fh[kFileHeaderSize] = {'B', 'M'};
    // Holds the place only; sizes and offsets are known after the pixels are written.
    IOWrite(handle, fh, kFileHeaderSize);
    // 16-bit formats with alpha need the long header because the three masks after a 40-byte
    // header have no room for alpha.
    const int32_t headerSize = info.HasAlphaChannel && bpp == 2 ? kMaxInfoHeaderSize : 40;
    uint32_t compression = BI_RGB;
    if (bpp == 1 && FUseRLE != 0)
        compression = BI_RLE8;
    else if (bpp == 2 && (info.HasAlphaChannel || image.Format != ifX1R5G5B5))
        compression = BI_BITFIELDS;
    uint8_t ih[kMaxInfoHeaderSize] = {};
    PutLE32(ih, uint32_t(headerSize));
    PutLE32(ih + 4, uint32_t(image.Width));
    // A positive height announces bottom-up rows, so both pixel writers below go from the last row
    // to the first.
    PutLE32(ih + 8, uint32_t(image.Height));
    PutLE16(ih + 12, 1);
    PutLE16(ih + 14, uint16_t(bpp * 8));
    PutLE32(ih + 16, compression);
    PutLE32(ih + 24, 2835);
    PutLE32(ih + 28, 2835);
    uint8_t masks[16] = {};
    if (compression == BI_BITFIELDS) {
        PutLE32(masks, info.PixelFormat->RMask);
        PutLE32(masks + 4, info.PixelFormat->GMask);
        PutLE32(masks + 8, info.PixelFormat->BMask);
        PutLE32(masks + 12, info.PixelFormat->AMask);
        if (headerSize == kMaxInfoHeaderSize)
            std::memcpy(ih + 40, masks, 16);
    }
    IOWrite(handle, ih, headerSize);
    if (compression == BI_BITFIELDS && headerSize == 40)
        IOWrite(handle, masks, 12);
    if (info.PaletteEntries > 0)
        IOWrite(handle, image.Palette.get(), info.PaletteEntries * 4);

    const int32_t dataOffset = CurrentIO.Tell(handle) - start;
    if (compression == BI_RLE8) {
        WriteRle8(handle, image);
    } else {
        const int32_t rowBytes = image.Width * bpp;
        // An Index8 row of 3 pixels is stored in 4 bytes, so the padding is 1 byte; it is never
        // more than 3.
        const int32_t storedRow = (image.Width * bpp * 8 + 31) / 32 * 4;
        const std::vector<uint8_t> padding(size_t(storedRow - rowBytes), 0);
        for (int32_t y = image.Height - 1; y >= 0; --y) {
            IOWrite(handle, image.Bits.get() + int64_t(y) * rowBytes, rowBytes);
            IOWrite(handle, padding.data(), int32_t(padding.size()));
        }
    }
    const int32_t end = CurrentIO.Tell(handle);
    PutLE32(fh + 2, uint32_t(end - start));
    // With a 40-byte header and a 256-entry palette this is 14 + 40 + 1024 = 1078.
    PutLE32(fh + 10, uint32_t(dataOffset));
    PutLE32(ih + 20, uint32_t(end - start - dataOffset));
    // Both headers are written again over the provisional ones, then the position returns to the
    // end so that later output follows the bitmap. The handle must therefore be able to seek.
    CurrentIO.Seek(handle, start, 0);
    IOWrite(handle, fh, kFileHeaderSize);
    IOWrite(handle, ih, headerSize);
    CurrentIO.Seek(handle, end, 0);
    return true;
}

void TBitmapFileFormat::MakeSupported(TImageData& image, const FormatInfo& info)
{
    // The order of the tests matters: a floating-point gray image is caught by the first and
    // becomes a colour format, not Index8.
    DataFormat target;
    if (info.IsFloatingPoint)
        target = info.HasAlphaChannel ? ifA8R8G8B8 : ifR8G8B8;
    else if (info.HasGrayChannel)
        target = info.HasAlphaChannel ? ifA8R8G8B8 : ifIndex8;
    else if (info.HasAlphaChannel)
        target = ifA8R8G8B8;
    else if (info.UsePixelFormat)
        target = ifX1R5G5B5;
    else
        target = ifR8G8B8;
    ImageConvert(image, target);
}
