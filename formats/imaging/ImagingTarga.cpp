/*
 * Reads and writes Targa images. Loading walks the stream strictly in order: header,
 * identification field, colour map, pixels, then any extension area and footer, with the size
 * checks made before the image is allocated. Row order and mirroring are put right in memory, so a
 * loaded image runs from top to bottom and left to right. Saving writes a header, an optional
 * palette and top-down rows, either raw or packed row by row when FUseRLE is not zero.
 */
#include "formats/imaging/ImagingTarga.h"

#include "formats/imaging/ImagingFormats.h"
#include "formats/imaging/ImagingOperations.h"
#include "formats/imaging/ImagingStreamUtils.h"

#include "platform/core/ByteReader.h"
#include "platform/core/Limits.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

constexpr int32_t kTargaHeaderSize = 18;
constexpr int32_t kExtensionSize = 495;
constexpr int32_t kFooterSize = 26;

using TargaBytes = ByteReader<EImagingError>;

struct TargaHeader {
    uint8_t idLength, colorMapType, imageType;
    uint16_t colorMapFirst, colorMapLength;
    uint8_t colorMapEntrySize;
    uint16_t width, height;
    uint8_t pixelSize, descriptor;

    static TargaHeader Parse(const uint8_t* p)
    {
        const TargaBytes b(p, kTargaHeaderSize, QStringLiteral("TGA header"));
        // Bytes 8 to 11, the image origin, are not kept, which is why the width is taken from
        // offset 12.
        return {b.U8At(0), b.U8At(1),    b.U8At(2),    b.LE16At(3), b.LE16At(5),
                b.U8At(7), b.LE16At(12), b.LE16At(14), b.U8At(16),  b.U8At(17)};
    }
};

DataFormat FormatFor(const TargaHeader& h)
{
    // Indexed and grey types fix the format whatever the pixel size. Colour types choose by pixel
    // size, and a size not listed there falls through to the second switch, so type 2 with 8 bits
    // becomes ifGray8.
    switch (h.imageType) {
    case 1:
    case 9: return ifIndex8;
    case 3:
    case 11: return ifGray8;
    case 2:
    case 10:
        switch (h.pixelSize) {
        case 15: return ifX1R5G5B5;
        case 16: return ifA1R5G5B5;
        case 24: return ifR8G8B8;
        case 32: return ifA8R8G8B8;
        default: break;
        }
        break;
    default: break;
    }
    switch (h.pixelSize) {
    case 8: return ifGray8;
    case 15: return ifX1R5G5B5;
    case 16: return ifA1R5G5B5;
    case 24: return ifR8G8B8;
    case 32: return ifA8R8G8B8;
    default: return ifUnknown;
    }
}

void ReadColorMap(IOHandle handle, const TargaHeader& h, TImageData& image)
{
    const int32_t entryBytes = h.colorMapEntrySize / 8;
    // Entry sizes below 8 bits give zero bytes per entry, which would divide by zero further down.
    if (entryBytes == 0)
        throw EImagingError(QStringLiteral("The colour map has an entry size of %1 bits.").arg(h.colorMapEntrySize));
    std::vector<uint8_t> map(size_t(h.colorMapLength) * size_t(entryBytes));
    // The whole map is read even if it has more than 256 entries, so the stream ends up at the
    // pixels; a cut map is shortened to the bytes that arrived, and only its complete entries are
    // used.
    map.resize(size_t(IORead(handle, map.data(), int32_t(map.size()))));
    const int32_t entries = std::min<int32_t>(int32_t(map.size()) / entryBytes, 256);
    for (int32_t i = 0; i < entries; ++i) {
        const uint8_t* e = map.data() + size_t(i) * size_t(entryBytes);
        Color32& c = image.Palette[i];
        if (entryBytes == 2) {
            // 5-5-5 with an attribute bit; the attribute is not taken as transparency.
            const uint16_t w = TargaBytes(e, 2, QStringLiteral("TGA colour map")).LE16();
            // Five bits are moved to the top of the byte and the low three stay zero, so 31
            // becomes 248.
            c.R = uint8_t(((w >> 10) & 31) << 3);
            c.G = uint8_t(((w >> 5) & 31) << 3);
            c.B = uint8_t((w & 31) << 3);
            c.A = 255;
        } else {
            c.B = e[0], c.G = e[1], c.R = e[2];
            // Only four-byte entries carry alpha; three-byte ones become opaque.
            c.A = entryBytes == 4 ? e[3] : 255;
        }
    }
}

// Decodes run-length packets of storedBpp-byte pixels into count pixels; returns the bytes used.
int64_t DecodeTargaRLE(const std::vector<uint8_t>& data, uint8_t* pixels, int64_t count, int32_t storedBpp)
{
    const auto n = int64_t(data.size());
    int64_t i = 0, done = 0;
    while (done < count && i < n) {
        const uint8_t header = data[size_t(i++)];
        // The low seven bits hold the length minus one and the top bit marks a run: 0x83 is one
        // pixel repeated 4 times, 0x03 is 4 literal pixels. The length is cut to what the image
        // still lacks, so an overlong packet cannot write past the end.
        const int64_t length = std::min<int64_t>((header & 0x7F) + 1, count - done);
        if (header & 0x80) {
            // A run whose pixel value is cut off ends decoding; the pixels not reached keep what
            // the buffer held.
            if (i + storedBpp > n)
                break;
            for (int64_t k = 0; k < length; ++k)
                std::memcpy(pixels + (done + k) * storedBpp, data.data() + i, size_t(storedBpp));
            i += storedBpp;
            done += length;
        } else {
            // Only whole pixels are copied from a cut literal packet: 7 bytes left at 3 bytes per
            // pixel give 2 pixels, and decoding stops.
            const int64_t available = std::min<int64_t>(length, (n - i) / storedBpp);
            std::memcpy(pixels + done * storedBpp, data.data() + i, size_t(available * storedBpp));
            i += available * storedBpp;
            done += available;
            if (available < length)
                break;
        }
    }
    // The caller uses this count to move the stream back over data that was read but not consumed.
    return i;
}

// Files stored right to left: each row's pixels in reverse order.
void MirrorRows(TImageData& image, int32_t bpp)
{
    const int64_t rowBytes = int64_t(image.Width) * bpp;
    std::vector<uint8_t> pixel(static_cast<size_t>(bpp));
    for (int32_t y = 0; y < image.Height; ++y) {
        uint8_t* row = image.Bits.get() + y * rowBytes;
        // Swaps inwards from both ends; the middle pixel of an odd width stays where it is.
        for (int32_t l = 0, r = image.Width - 1; l < r; ++l, --r) {
            std::memcpy(pixel.data(), row + int64_t(l) * bpp, size_t(bpp));
            std::memcpy(row + int64_t(l) * bpp, row + int64_t(r) * bpp, size_t(bpp));
            std::memcpy(row + int64_t(r) * bpp, pixel.data(), size_t(bpp));
        }
    }
}

// Moves the stream past any extension areas and footers that follow the pixels. An extension area
// is known by the size in its first two bytes, a footer by the signature at offset 8. Each failed
// attempt seeks back by what it read, so the position ends right after the last block recognised.
// A round that finds neither ends the loop, as happens at the end of input.
void SkipTrailer(IOHandle handle)
{
    bool found = true;
    while (found) {
        found = false;
        uint8_t size[2];
        const int32_t got = IORead(handle, size, 2);
        if (got == 2 && TargaBytes(size, 2, QStringLiteral("TGA extension area")).LE16() == kExtensionSize) {
            std::vector<uint8_t> rest(kExtensionSize - 2);
            IORead(handle, rest.data(), int32_t(rest.size()));
            found = true;
        } else {
            CurrentIO.Seek(handle, -got, 1);
        }
        uint8_t footer[kFooterSize];
        const int32_t footerGot = IORead(handle, footer, kFooterSize);
        if (footerGot == kFooterSize && std::memcmp(footer + 8, "TRUEVISION-XFILE", 16) == 0)
            found = true;
        else
            CurrentIO.Seek(handle, -footerGot, 1);
    }
}

}  // namespace

TTargaFileFormat::TTargaFileFormat()
{
    // The reader can also produce ifX1R5G5B5, which is not in this list, so such an image is
    // written through a converted copy.
    SetUpSingleImageFormat(QStringLiteral("Truevision Targa Image"), QStringLiteral("*.tga"),
                           {ifIndex8, ifGray8, ifA1R5G5B5, ifR8G8B8, ifA8R8G8B8});
    RegisterOption(UseRLEOption, &FUseRLE);
}

// The header has no signature at its start, so the file is judged by whether image type, pixel
// size and colour map entry size all hold known values. Peeking leaves the position unchanged, as
// the base class demands.
bool TTargaFileFormat::IsOwnContent(IOHandle handle)
{
    uint8_t raw[kTargaHeaderSize];
    if (!handle || !PeekBytes(handle, raw, kTargaHeaderSize))
        return false;
    const TargaHeader h = TargaHeader::Parse(raw);
    const bool typeOk = h.imageType <= 3 || (h.imageType >= 9 && h.imageType <= 11);
    const bool pixelOk = h.pixelSize == 1 || h.pixelSize == 8 || h.pixelSize == 15 || h.pixelSize == 16
        || h.pixelSize == 24 || h.pixelSize == 32;
    const bool mapOk = h.colorMapEntrySize == 0 || h.colorMapEntrySize == 16 || h.colorMapEntrySize == 24
        || h.colorMapEntrySize == 32;
    return typeOk && pixelOk && mapOk;
}

bool TTargaFileFormat::ReadImages(IOHandle handle, TDynImageDataArray& images, bool)
{
    // Zeroed first, so that fields missing from a cut header read as 0 instead of leftover memory.
    uint8_t raw[kTargaHeaderSize] = {};
    IORead(handle, raw, kTargaHeaderSize);
    const TargaHeader h = TargaHeader::Parse(raw);
    CurrentIO.Seek(handle, h.idLength, 1);
    const DataFormat format = FormatFor(h);
    if (format == ifUnknown)
        throw EImagingError(
            QStringLiteral("Unsupported pixel size %1 for image type %2.").arg(h.pixelSize).arg(h.imageType));
    // A file that ends before its pixels (a header alone) is no picture; one
    // cut partway keeps the rest zero.
    const int64_t mapBytes = h.colorMapType == 1 ? int64_t(h.colorMapLength) * (h.colorMapEntrySize / 8) : 0;
    // The colour map comes before the pixels, so its bytes must not count as pixel data.
    const int64_t pixelBytes = int64_t(IOBytesLeft(handle)) - mapBytes;
    // Raw data must hold at least one row, 300 bytes for 100 pixels of 24 bits; packed data can be
    // far shorter, so one byte is enough here. Adding 7 rounds up, so 15-bit pixels take 2 bytes.
    const int64_t firstRow = h.imageType <= 3 ? int64_t(h.width) * ((h.pixelSize + 7) / 8) : 1;
    if (pixelBytes < std::max<int64_t>(firstRow, 1))
        throw EImagingError(QStringLiteral("The TGA file holds %1 bytes of pixel data, less than one row.")
                                .arg(std::max<int64_t>(pixelBytes, 0)));
    const bool rle = h.imageType >= 9;
    const int64_t neededBytes = int64_t(h.width) * h.height * ((h.pixelSize + 7) / 8);
    CheckDataCanFill(QStringLiteral("TGA"), h.width, h.height, neededBytes, pixelBytes,
                     rle ? limits::RunLengthExpansion : limits::RawExpansion);
    images.resize(1);
    TImageData& image = images[0];
    ImageAllocate(h.width, h.height, format, image);

    // A map may accompany an image that does not use it. It must still be passed over, or its
    // bytes would be taken for the first pixels.
    if (h.colorMapType == 1) {
        if (h.imageType == 1 || h.imageType == 9)
            ReadColorMap(handle, h, image);
        else
            CurrentIO.Seek(handle, int32_t(h.colorMapLength) * (h.colorMapEntrySize / 8), 1);
    }

    const int32_t bpp = FormatInfoOf(image.Format).BytesPerPixel;
    // Pixels as stored; grey or index data wider than one byte keeps its first byte.
    const int32_t storedBpp = std::max(bpp, (h.pixelSize + 7) / 8);
    const int64_t count = int64_t(image.Width) * image.Height;
    std::vector<uint8_t> stored;
    uint8_t* target = image.Bits.get();
    // Pixels stored wider than the image's format go through a side buffer first: 16-bit grey
    // takes 2 bytes in the file and 1 in the image.
    if (storedBpp != bpp) {
        stored.resize(size_t(count * storedBpp));
        target = stored.data();
    }
    const bool bottomUp = !(h.descriptor & 0x20);
    // True means that the rows need no turning later. Descriptor bit 0x20 marks a file stored from
    // the top down, which starts out that way.
    bool flipped = !bottomUp;
    if (h.imageType <= 3 && bottomUp && storedBpp == bpp) {
        // Bottom-up rows go straight to their place: no flip afterwards.
        const int64_t rowBytes = int64_t(image.Width) * bpp;
        // The first row in the file belongs at the bottom, so filling runs upwards. A short read
        // ends the loop and leaves the rows above as allocated.
        for (int32_t r = image.Height - 1; r >= 0; --r)
            if (IORead(handle, image.Bits.get() + r * rowBytes, int32_t(rowBytes)) < rowBytes)
                break;
        flipped = true;
    } else if (h.imageType <= 3) {
        IORead(handle, target, int32_t(count * storedBpp));
    } else if (h.imageType >= 9 && h.imageType <= 11) {
        // The buffer holds the data that is really there, at most what the image can use.
        const int64_t limit = count * storedBpp * 3 / 2 + 1;
        std::vector<uint8_t> data(size_t(std::min<int64_t>(limit, IOBytesLeft(handle))));
        data.resize(size_t(IORead(handle, data.data(), int32_t(data.size()))));
        const int64_t used = DecodeTargaRLE(data, target, count, storedBpp);
        // The block read may reach into the trailer, so the unused part is given back; SkipTrailer
        // must start directly behind the last packet.
        CurrentIO.Seek(handle, -int32_t(int64_t(data.size()) - used), 1);
    }
    if (storedBpp != bpp)
        for (int64_t i = 0; i < count; ++i)
            std::memcpy(image.Bits.get() + i * bpp, stored.data() + i * storedBpp, size_t(bpp));

    // When no pixel has its attribute bit set, the bit cannot be meant as alpha, since the whole
    // image would be transparent; the format is relabelled without touching the pixels.
    if (image.Format == ifA1R5G5B5 && !WordsHaveTopBit(count, image.Bits.get()))
        image.Format = ifX1R5G5B5;
    SkipTrailer(handle);
    if (!flipped)
        ImageFlipVertical(image);
    if (h.descriptor & 0x10)
        MirrorRows(image, bpp);
    return true;
}

namespace {

// Run-length packets of one row; packets never cross rows.
void EncodeRow(const uint8_t* row, int32_t width, int32_t bpp, std::vector<uint8_t>& out)
{
    auto pixel = [&](int32_t i) { return row + int64_t(i) * bpp; };
    auto equal = [&](int32_t a, int32_t b) { return std::memcmp(pixel(a), pixel(b), size_t(bpp)) == 0; };
    int32_t x = 0;
    while (x < width) {
        const int32_t remaining = width - x;
        // Counts the pixels before the first equal pair. For A B C C C it stops at 2, giving a
        // literal packet of A and B; the next round finds 0 and writes a run of three C with
        // header 0x82.
        int32_t diff = 0;
        while (diff + 1 < remaining && !equal(x + diff, x + diff + 1))
            ++diff;
        // No equal pair was found up to the end of the row, so the last pixel, which has no
        // neighbour to compare with, joins the literal packet.
        if (diff + 1 == remaining)
            diff = remaining;
        // Seven bits hold the length minus one, so 128 is the longest packet of either kind.
        diff = std::min(diff, 128);
        int32_t same = 1;
        while (same < remaining && same < 128 && equal(x, x + same))
            ++same;
        if (diff > 0) {
            out.push_back(uint8_t(diff - 1));
            out.insert(out.end(), pixel(x), pixel(x + diff));
            x += diff;
        } else {
            // Here the first two pixels are equal, so the run is at least 2 long.
            out.push_back(uint8_t((same - 1) | 0x80));
            out.insert(out.end(), pixel(x), pixel(x + 1));
            x += same;
        }
    }
}

}  // namespace

bool TTargaFileFormat::WriteImages(IOHandle handle, TImageSpan images, int32_t index)
{
    TSaveableImage saveable;
    if (!MakeSaveable(images[size_t(index)], saveable))
        return false;
    const TImageData& image = saveable.Image();
    const FormatInfo& info = FormatInfoOf(image.Format);
    const bool rle = FUseRLE != 0;
    uint8_t raw[kTargaHeaderSize] = {};
    raw[1] = info.PaletteEntries > 0 ? 1 : 0;
    // Types 1, 2 and 3 stand for indexed, colour and grey; adding 8 gives their packed forms 9, 10
    // and 11.
    raw[2] = uint8_t(info.IsIndexed ? 1 : info.HasGrayChannel ? 3 : 2) + (rle ? 8 : 0);
    PutLE16(raw + 5, uint16_t(info.PaletteEntries));
    raw[7] = info.PaletteEntries > 0 ? 24 : 0;
    PutLE16(raw + 12, uint16_t(image.Width));
    PutLE16(raw + 14, uint16_t(image.Height));
    raw[16] = uint8_t(info.BytesPerPixel * 8);
    // Bit 0x20 declares top-down rows, matching the order in memory, so loading needs no flip. The
    // low bits give the number of alpha bits, 8 or 1.
    raw[17] = image.Format == ifA8R8G8B8 ? 0x28 : image.Format == ifA1R5G5B5 ? 0x21 : 0x20;
    // The header fields have 16 bits, so larger sizes were already cut above; the throw comes
    // before the first write, and no such header reaches the stream.
    if (image.Width > 65535 || image.Height > 65535)
        throw EImagingError(QStringLiteral("TGA files hold at most 65535 x 65535 pixels."));
    IOWrite(handle, raw, kTargaHeaderSize);
    if (info.PaletteEntries > 0) {
        std::vector<uint8_t> map;
        // Entries are stored as three bytes in blue, green, red order. Palette alpha is not
        // written, and ReadColorMap returns such entries as opaque.
        for (int32_t i = 0; i < info.PaletteEntries; ++i)
            map.insert(map.end(), {image.Palette[i].B, image.Palette[i].G, image.Palette[i].R});
        IOWrite(handle, map.data(), int32_t(map.size()));
    }
    if (!rle) {
        IOWrite(handle, image.Bits.get(), image.Size);
        return true;
    }
    std::vector<uint8_t> out;
    // A starting size only; the vector grows if the packets need more.
    out.reserve(size_t(image.Size) * 3 / 2 + 1);
    const int32_t rowBytes = image.Width * info.BytesPerPixel;
    for (int32_t y = 0; y < image.Height; ++y)
        EncodeRow(image.Bits.get() + int64_t(y) * rowBytes, image.Width, info.BytesPerPixel, out);
    IOWrite(handle, out.data(), int32_t(out.size()));
    return true;
}

void TTargaFileFormat::MakeSupported(TImageData& image, const FormatInfo& info)
{
    // Every target is in the list set up by the constructor. Grey is tested first, so grey with
    // alpha becomes 32-bit colour and keeps its alpha. Alpha is tested before UsePixelFormat, so a
    // packed format with alpha also goes to 32 bits instead of being reduced to one alpha bit.
    DataFormat target;
    if (info.HasGrayChannel)
        target = info.HasAlphaChannel ? ifA8R8G8B8 : ifGray8;
    else if (info.IsIndexed)
        target = ifIndex8;
    else if (info.HasAlphaChannel)
        target = ifA8R8G8B8;
    else if (info.UsePixelFormat)
        target = ifA1R5G5B5;
    else
        target = ifR8G8B8;
    ImageConvert(image, target);
}
