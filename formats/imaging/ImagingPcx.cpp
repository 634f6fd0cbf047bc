/*
 * Decodes PCX files into a single image. The header is parsed from a fixed block of bytes, once to
 * recognise the content and again when loading, where its numbers are checked before the image is
 * allocated. Scanlines then come through a run-length decoder and are rearranged into 24-bit,
 * 32-bit or 8-bit indexed pixels. The decoder and the code that reads the trailing 256-colour
 * palette share one read buffer, so the palette can only be read after the last scanline.
 */
#include "formats/imaging/ImagingPcx.h"

#include "formats/imaging/ImagingFormats.h"
#include "formats/imaging/ImagingReadBuffer.h"
#include "formats/imaging/ImagingStreamUtils.h"
#include "platform/core/Limits.h"

#include "platform/core/ByteReader.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

constexpr int32_t kPcxHeaderSize = 128;
constexpr int kPaletteMarker = 12;

using PcxBytes = ByteReader<EImagingError>;

struct PcxHeader {
    uint8_t manufacturer, version, encoding, bitsPerPixel;
    uint16_t xMin, yMin, xMax, yMax;
    // Points into the bytes given to Parse and owns nothing, so those bytes must outlive the
    // header. The 16 entries of three bytes take up offsets 16 to 63.
    const uint8_t* palette16;
    uint8_t planes;
    uint16_t bytesPerLine, paletteInfo;

    static PcxHeader Parse(const uint8_t* p)
    {
        const PcxBytes b(p, kPcxHeaderSize, QStringLiteral("PCX header"));
        return {b.U8At(0),   b.U8At(1),    b.U8At(2), b.U8At(3),  b.LE16At(4),  b.LE16At(6),
                b.LE16At(8), b.LE16At(10), p + 16,    b.U8At(65), b.LE16At(66), b.LE16At(68)};
    }
};

// Run-length data over the whole image as one stream: a byte of 192 or more
// repeats the next byte (its low six bits) times; runs cross rows and planes.
class PcxDecoder {
public:
    PcxDecoder(TReadBuffer& input, bool encoded) : input_(input), encoded_(encoded) {}

    // Fills count bytes; what the data does not hold stays zero. False once the data ended.
    bool Fill(uint8_t* out, int64_t count)
    {
        // Unencoded data is copied straight from the buffer, and the run state stays unused.
        if (!encoded_)
            return input_.Read(out, count) == count;
        int64_t done = 0;
        while (done < count) {
            // A run left over from the previous call is used up first, which is how runs cross
            // scanlines. With 10 repeats pending and 4 bytes wanted, 4 are written and 6 wait for
            // the next call.
            if (run_ > 0) {
                const int64_t n = std::min<int64_t>(run_, count - done);
                std::memset(out + done, runByte_, size_t(n));
                run_ -= int32_t(n);
                done += n;
                continue;
            }
            const int c = input_.Next();
            if (c < 0)
                return false;
            // Smaller bytes stand for themselves. A pixel value of 192 or more can only be stored
            // as a run: 0xC1 0xC8 gives a single 200.
            if (c < 192) {
                out[done++] = uint8_t(c);
                continue;
            }
            const int value = input_.Next();
            if (value < 0)
                return false;
            // The low six bits allow 0 to 63 repeats: 0xC5 gives 5. A count of zero writes
            // nothing, and the loop goes on to the next code.
            run_ = c & 0x3F;
            runByte_ = uint8_t(value);
        }
        return true;
    }

private:
    TReadBuffer& input_;
    bool encoded_;
    // Repeats still owed, kept between calls to Fill.
    int32_t run_ = 0;
    uint8_t runByte_ = 0;
};

// Accepts one plane of 1, 2, 4 or 8 bits, four planes of 1 bit, and three or four planes of 8
// bits. The unpacking branches in ReadImages cover exactly these combinations.
bool KnownVariant(int bits, int planes)
{
    return (planes == 1 && (bits == 1 || bits == 2 || bits == 4 || bits == 8)) || (bits == 1 && planes == 4)
        || (bits == 8 && (planes == 3 || planes == 4));
}

}  // namespace

TPCXFileFormat::TPCXFileFormat()
{
    SetUpSingleImageFormat(QStringLiteral("ZSoft Paintbrush Image"), QStringLiteral("*.pcx"), {});
    FCanSave = false;
}

bool TPCXFileFormat::IsOwnContent(IOHandle handle)
{
    uint8_t raw[kPcxHeaderSize];
    if (!handle || !PeekBytes(handle, raw, kPcxHeaderSize))
        return false;
    const PcxHeader h = PcxHeader::Parse(raw);
    // This test is wider than KnownVariant: 2 bits in 3 planes is recognised here, and ReadImages
    // then refuses it with a message naming the variant.
    return h.manufacturer == 10 && (h.version == 0 || (h.version >= 2 && h.version <= 5)) && h.encoding <= 1
        && (h.bitsPerPixel == 1 || h.bitsPerPixel == 2 || h.bitsPerPixel == 4 || h.bitsPerPixel == 8)
        && (h.planes == 1 || h.planes == 3 || h.planes == 4) && (h.paletteInfo == 1 || h.paletteInfo == 2);
}

bool TPCXFileFormat::ReadImages(IOHandle handle, TDynImageDataArray& images, bool)
{
    // Zeroed so that a short read leaves zeros; a header cut off before the plane count then has 0
    // planes and is refused as an unknown variant.
    uint8_t raw[kPcxHeaderSize] = {};
    IORead(handle, raw, kPcxHeaderSize);
    const PcxHeader h = PcxHeader::Parse(raw);
    const int bits = h.bitsPerPixel, planes = h.planes;
    if (!KnownVariant(bits, planes))
        throw EImagingError(
            QStringLiteral("PCX files of %1 bits a pixel in %2 planes are not supported.").arg(bits).arg(planes));
    if (h.xMax < h.xMin || h.yMax < h.yMin)
        throw EImagingError(QStringLiteral("The PCX window runs from %1,%2 back to %3,%4.")
                                .arg(h.xMin)
                                .arg(h.yMin)
                                .arg(h.xMax)
                                .arg(h.yMax));
    // Both window corners belong to the picture, hence the 1: xMin 0 and xMax 639 make 640 pixels.
    const int64_t width = int64_t(h.xMax) - h.xMin + 1, height = int64_t(h.yMax) - h.yMin + 1;
    // Bytes one plane needs for a line, rounded up: 13 pixels of 1 bit need (13 + 7) / 8 = 2. A
    // longer bytesPerLine is accepted and the surplus ignored, while a shorter one would let the
    // unpacking below read beyond its plane.
    const int64_t needed = (width * bits + 7) / 8;
    if (h.bytesPerLine < needed)
        throw EImagingError(QStringLiteral("A PCX line of %1 bytes cannot hold %2 pixels of %3 bits.")
                                .arg(h.bytesPerLine)
                                .arg(width)
                                .arg(bits));
    CheckPixelCount(width, height);
    if (IOBytesLeft(handle) == 0)
        throw EImagingError(QStringLiteral("The PCX file holds no pixel data."));
    // The size the header declares is weighed against the bytes left in the file before any memory
    // is allocated for it.
    CheckDataCanFill(QStringLiteral("PCX"), width, height, int64_t(h.bytesPerLine) * planes * height,
                     IOBytesLeft(handle), limits::RunLengthExpansion);
    const DataFormat format = bits == 8 && planes == 3 ? ifR8G8B8 : bits == 8 && planes == 4 ? ifA8R8G8B8 : ifIndex8;
    images.resize(1);
    TImageData& image = images[0];
    ImageAllocate(int32_t(width), int32_t(height), format, image);
    // Fewer than 8 bits, or four 1-bit planes, give indices of at most 15, so the header's 16
    // colours are enough. Images of 8 bits in one plane get their palette after the pixels.
    if (format == ifIndex8 && bits < 8)
        for (int i = 0; i < 16; ++i) {
            const uint8_t* rgb = h.palette16 + i * 3;
            image.Palette[i].R = rgb[0], image.Palette[i].G = rgb[1], image.Palette[i].B = rgb[2];
            image.Palette[i].A = 255;
        }

    TReadBuffer input(handle);
    PcxDecoder decoder(input, h.encoding == 1);
    const int64_t bpl = h.bytesPerLine;
    // Holds one scanline with its planes one after another, so plane p starts at p * bpl.
    std::vector<uint8_t> line(size_t(bpl * planes));
    const int32_t bpp = FormatInfoOf(format).BytesPerPixel;
    for (int32_t y = 0; y < image.Height; ++y) {
        // Cleared for each line so that bytes missing from cut-off data become zero instead of
        // repeating the line above.
        std::fill(line.begin(), line.end(), uint8_t(0));
        const bool more = decoder.Fill(line.data(), int64_t(line.size()));
        uint8_t* row = image.Bits.get() + int64_t(y) * image.Width * bpp;
        if (bits == 8 && planes >= 3) {
            // Planes red, green, blue, and alpha as the fourth (as ImageMagick writes them).
            for (int32_t x = 0; x < image.Width; ++x) {
                uint8_t* pixel = row + int64_t(x) * bpp;
                pixel[2] = line[size_t(x)];
                pixel[1] = line[size_t(bpl + x)];
                pixel[0] = line[size_t(2 * bpl + x)];
                if (planes == 4)
                    pixel[3] = line[size_t(3 * bpl + x)];
            }
        } else if (bits == 8) {
            std::memcpy(row, line.data(), size_t(image.Width));
        } else if (planes == 4) {
            // EGA: bit x of each plane gives bit (plane) of the index.
            for (int32_t x = 0; x < image.Width; ++x) {
                uint8_t index = 0;
                // Pixels run from the highest bit down. For x = 10 the bit is number 5 of byte 1
                // in each plane; set in planes 0 and 2 only, it gives index 1 + 4 = 5.
                for (int p = 0; p < 4; ++p)
                    index |= uint8_t(((line[size_t(p * bpl + x / 8)] >> (7 - x % 8)) & 1) << p);
                row[x] = index;
            }
        } else {
            ExpandBitsToBytes(line.data(), row, image.Width, 1, int32_t(bpl), bits);
        }
        // Tested only after the line was stored, so a partly filled last line is kept.
        if (!more)
            break;
    }
    if (bits == 8 && planes == 1) {
        // The palette is expected directly behind the pixel data, introduced by its marker byte. A
        // negative value means the data has ended.
        const int marker = input.Next();
        if (marker == kPaletteMarker) {
            // Zeroed so that the entries a shortened palette lacks come out black.
            uint8_t map[768] = {};
            input.Read(map, 768);
            for (int i = 0; i < 256; ++i) {
                image.Palette[i].R = map[i * 3], image.Palette[i].G = map[i * 3 + 1],
                image.Palette[i].B = map[i * 3 + 2];
                image.Palette[i].A = 255;
            }
        } else if (marker >= 0) {
            // A byte other than the marker does not belong to the picture, so it is put back
            // before GiveBack runs.
            input.Unget();
        }
    }
    input.GiveBack();
    return true;
}
