// The header chunk and the image storage it owns.
#include "formats/png/PngChunks.h"
#include "formats/png/PngObject.h"
#include "formats/png/PngRows.h"
#include "platform/core/Limits.h"

#include "platform/graphics/Bitmap.h"

#include <algorithm>
#include <cstring>

namespace {
// Lists the pairs of colour type and sample depth that can be decoded. The other switches on these
// fields rely on ReadBody having refused the rest, including unknown colour types.
bool ValidDepth(uint8_t colorType, uint8_t bitDepth)
{
    switch (colorType) {
    case 0: return bitDepth == 1 || bitDepth == 2 || bitDepth == 4 || bitDepth == 8 || bitDepth == 16;
    case 3: return bitDepth == 1 || bitDepth == 2 || bitDepth == 4 || bitDepth == 8;
    case 2:
    case 4:
    case 6: return bitDepth == 8 || bitDepth == 16;
    default: return false;
    }
}

TPixelFormat FormatOfBits(int bits)
{
    switch (bits) {
    case 1: return pf1bit;
    case 4: return pf4bit;
    case 8: return pf8bit;
    default: return pf24bit;
    }
}

// The palette a paletted image shows until its PLTE chunk is read: a 6 x 6 x 6
// colour cube followed by a grey ramp.
std::vector<TRGBQuad> HalftonePalette()
{
    // Red varies slowest, so a cube colour sits at r * 36 + g * 6 + b, with levels 51 apart. The
    // 216 cube colours and 40 greys make exactly 256 entries.
    std::vector<TRGBQuad> entries;
    entries.reserve(256);
    for (int r = 0; r < 6; ++r)
        for (int g = 0; g < 6; ++g)
            for (int b = 0; b < 6; ++b)
                entries.push_back({uint8_t(b * 51), uint8_t(g * 51), uint8_t(r * 51), 0});
    for (int k = 0; k < 40; ++k) {
        const auto v = uint8_t(k * 255 / 39);
        entries.push_back({v, v, v, 0});
    }
    return entries;
}
}  // namespace

std::vector<TRGBQuad> GreyRamp(int entries, const std::array<uint8_t, 256>& gamma)
{
    // Spreads the entries evenly from 0 to 255 and passes them through the gamma table: 16 entries
    // lie 17 apart before gamma. A single entry takes level 0, which avoids a division by zero.
    std::vector<TRGBQuad> ramp(entries);
    for (int k = 0; k < entries; ++k) {
        const uint8_t v = gamma[entries > 1 ? k * 255 / (entries - 1) : 0];
        ramp[k] = {v, v, v, 0};
    }
    return ramp;
}

TChunkIHDR::TChunkIHDR(TPNGObject* owner) : TChunkOf(owner) {}

TChunkIHDR::~TChunkIHDR() = default;

// Gives the depth in memory, not in the file. 16-bit samples are held in 8 bits, and 2-bit samples
// take 4 because the section formats have no 2-bit layout.
int TChunkIHDR::SectionBits() const
{
    if (ColorType == 2 || ColorType == 6)
        return 24;
    switch (BitDepth) {
    case 1: return 1;
    case 2:
    case 4: return 4;
    default: return 8;
    }
}

const std::vector<TRGBQuad>& TChunkIHDR::ColorTable() const
{
    // The static empty table gives callers something valid to refer to when there is no section.
    // Otherwise the reference belongs to the section and must not be kept once that is replaced.
    static const std::vector<TRGBQuad> none;
    return Section ? Section->Palette() : none;
}

void TChunkIHDR::ReleaseStorage()
{
    Section.reset();
    PaletteEntries.clear();
    AlphaPlane.clear();
    // Clearing alone would keep the capacity, and a plane holds a byte for each pixel, so the
    // memory is given back explicitly.
    AlphaPlane.shrink_to_fit();
    KeyMask.clear();
    KeyMask.shrink_to_fit();
    HasPaletteDib = false;
}

void TChunkIHDR::PrepareStorage()
{
    // Needs size, depth and colour type to be set. Old storage goes first, so that planes from a
    // former colour type cannot linger.
    ReleaseStorage();
    CheckPixelCount(Width, Height);
    const int bits = SectionBits();
    HasPaletteDib = bits <= 8;
    // Alpha starts at 0, so pixels that have not been decoded yet are clear.
    if (ColorType == 4 || ColorType == 6)
        AlphaPlane.assign(size_t(Width) * Height, 0);
    Section = std::make_unique<TBitmap>(int(Width), int(Height), FormatOfBits(bits));
    for (uint32_t y = 0; y < Height; ++y)
        std::memset(Section->ScanLine(int(y)), 0, size_t(Section->BytesPerRow()));
    if (HasPaletteDib) {
        std::vector<TRGBQuad> entries = ColorType == 3
            ? HalftonePalette()
            : GreyRamp(BitDepth == 16 ? 256 : 1 << BitDepth, OwnerPicture->GammaLookup);
        // The colour table must have as many entries as the section can index. A 1-bit palette
        // picture keeps the first two of the 256 halftone colours until SetPalette replaces them.
        entries.resize(size_t(1) << bits);
        PaletteEntries = entries;
        Section->SetPalette(entries);
    }
}

void TChunkIHDR::CopyFrom(const TChunk& source)
{
    const auto* other = dynamic_cast<const TChunkIHDR*>(&source);
    if (!other)
        throw EPngError(QString::fromLatin1(PngErrorIncompatibleChunks));
    ChunkType = other->ChunkType;
    Body = other->Body;
    Width = other->Width;
    Height = other->Height;
    BitDepth = other->BitDepth;
    ColorType = other->ColorType;
    CompressionMethod = other->CompressionMethod;
    FilterMethod = other->FilterMethod;
    InterlaceMethod = other->InterlaceMethod;
    // The own storage is dropped before the source is read, so the source has to be a different
    // chunk. CopyPicture ensures this by returning early for the same picture.
    ReleaseStorage();
    if (other->Section)
        Section = std::make_unique<TBitmap>(*other->Section);
    PaletteEntries = other->PaletteEntries;
    HasPaletteDib = other->HasPaletteDib;
    AlphaPlane = other->AlphaPlane;
    KeyMask = other->KeyMask;
}

bool TChunkIHDR::ReadBody(TStream& stream, const std::string& type, uint32_t length)
{
    TChunk::ReadBody(stream, type, length);
    // A second header would describe a picture other than the one being decoded.
    if (Body.size() < 13 || OwnerPicture->ChunkList.Item(0) != this)
        throw EPngInvalidIHDR();
    PngBytes body = ReaderOf(Body, "IHDR chunk");
    Width = body.BE32();
    Height = body.BE32();
    BitDepth = body.U8();
    ColorType = body.U8();
    CompressionMethod = body.U8();
    FilterMethod = body.U8();
    InterlaceMethod = body.U8();
    // The limit is tested before the sizes enter any product or are cast to int.
    if (Width > 65535 || Height > 65535)
        throw EPNGSizeExceeds();
    if (CompressionMethod != 0)
        throw EPNGUnknownCompression();
    if (InterlaceMethod > 1)
        throw EPNGUnknownInterlace();
    if (Width == 0 || Height == 0 || !ValidDepth(ColorType, BitDepth))
        throw EPngInvalidIHDR();
    // The rows come from the compressed data that follows: a file whose bytes
    // could never inflate to them is refused before the picture is allocated.
    CheckPixelCount(Width, Height);
    const int64_t held = stream.Size() - stream.Position();
    // Each row is preceded by a filter byte, hence the + 1. For 100 x 50 pixels of 8-bit RGB that
    // is (300 + 1) * 50 = 15050 bytes, which the bytes left in the stream must be able to inflate
    // to.
    const int64_t needed = int64_t(pngrows::PackedRowBytes(ColorType, BitDepth, Width) + 1) * Height;
    if (!limits::DataCanFill(needed, held, limits::DeflateExpansion))
        throw EPngError(QStringLiteral("The PNG file holds %1 bytes after its header, too few for %2 x %3 pixels.")
                            .arg(std::max<int64_t>(held, 0))
                            .arg(Width)
                            .arg(Height));
    // The picture's copy is the one WriteChunk stores, so a later change of InterlaceKind takes
    // effect on saving.
    OwnerPicture->InterlaceKind = InterlaceMethod;
    PrepareStorage();
    return true;
}

bool TChunkIHDR::WriteChunk(TStream& stream)
{
    if (BitDepth == 2) {
        // The 4-bit section is written as it is; a grey key sample moves to the
        // same 4-bit level (3 -> 15).
        BitDepth = 4;
        // The new depth stays in the object after writing, so the key has to move with it.
        // TransparentKeyColor then finds the same index as before: 3 * 5 = 15 earlier, 15 directly
        // now.
        auto* trns = OwnerPicture->ChunkList.FindChunk<TChunktRNS>();
        if (ColorType == 0 && trns && trns->Body.size() >= 2) {
            trns->Body[1] = uint8_t(std::min(trns->Body[1] * 5, 15));
            trns->AlphaTable[1] = trns->Body[1];
        }
    }
    // The body is rebuilt from the fields, so changes of size or depth since loading reach the
    // file.
    Body.resize(13);
    PutBE32(Body.data(), Width);
    PutBE32(Body.data() + 4, Height);
    Body[8] = BitDepth;
    Body[9] = ColorType;
    Body[10] = CompressionMethod;
    Body[11] = FilterMethod;
    Body[12] = OwnerPicture->InterlaceKind;
    WriteBody(stream);
    return true;
}
