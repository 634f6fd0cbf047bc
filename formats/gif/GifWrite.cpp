// Writing the GIF model as a GIF stream.

#include "formats/gif/GifWrite.h"

#include "formats/gif/GifEncode.h"
#include "formats/gif/GifExtensions.h"
#include "formats/gif/GifImage.h"
#include "platform/core/ByteWriter.h"

#include <QByteArray>
#include <algorithm>

// When set, saving first optimises the picture itself, not a copy, so its frames may differ after
// the save.
bool OptimizeOnStore = false;

namespace {

void PutByte(TStream& stream, uint8_t value) { stream.WriteBuffer(&value, 1); }

// A size written in 16 bits; anything larger could not be read back as written.
int CheckedWord(int value)
{
    if (value < 0 || value > 0xFFFF)
        RaiseGifError(GifText::InvalidDimensions);
    return value;
}

}  // namespace

// Takes the highest version a frame asks for and stops at gv89a, above which there is nothing to
// find. This relies on gvNone, gv87a and gv89a being in ascending order. A picture without frames
// yields gvNone, which the header refuses to write.
uint8_t PictureVersion(const TGIFImage& picture)
{
    uint8_t version = gvNone;
    for (int i = 0; i < picture.FrameList.Count() && version < gv89a; ++i)
        version = std::max(version, picture.Frame(i)->NeededVersion());
    return version;
}

int PictureIndexBits(const TGIFImage& picture)
{
    int bits = picture.Header.IndexBits();
    for (int i = 0; i < picture.FrameList.Count(); ++i)
        bits = std::max(bits, picture.Frame(i)->IndexBits());
    return bits;
}

// Splits each line into sub-blocks of a length byte and up to 255 bytes, then ends the chain with
// a zero length. A line of 600 bytes becomes 255, 255 and 90. An empty line writes nothing, as a
// zero length would end the chain early. Characters outside Latin-1 are not preserved.
void WriteTextLines(TStream& stream, const QStringList& lines)
{
    for (const QString& line : lines) {
        const QByteArray bytes = line.toLatin1();
        for (qsizetype start = 0; start < bytes.size(); start += 255) {
            const auto length = static_cast<uint8_t>(std::min<qsizetype>(255, bytes.size() - start));
            PutByte(stream, length);
            stream.WriteBuffer(bytes.constData() + start, length);
        }
    }
    PutByte(stream, 0);
}

// ---- colour maps, header, trailer

void TGIFColorMap::SaveToStream(TStream& stream) const
{
    if (Count == 0)
        return;
    stream.WriteBuffer(Entries.data(), static_cast<int64_t>(Count) * 3);
    // A reader derives the table's length from a power of two, so the missing entries are written
    // as black. Five colours with 3 index bits need 8 entries, which adds 9 zero bytes.
    const std::vector<uint8_t> padding(static_cast<size_t>((1 << IndexBits()) - Count) * 3, 0);
    if (!padding.empty())
        stream.WriteBuffer(padding.data(), static_cast<int64_t>(padding.size()));
}

// Puts the table flag in bit 7, the colour resolution in bits 4 to 6, the sort flag in bit 3 and
// the table size in bits 0 to 2, both numbers stored less one. With 8 bits for picture and table,
// unsorted, the result is 0x70 | 0x80 | 0x07 = 0xF7.
void TGIFHeader::RebuildPackedFields()
{
    const int pictureBits = Picture ? PictureIndexBits(*Picture) : IndexBits();
    int fields = ((pictureBits - 1) & 7) << 4;
    if (GlobalColorMap.Count > 0) {
        fields |= 0x80 | ((IndexBits() - 1) & 7);
        if (GlobalColorMap.Sorted)
            fields |= 0x08;
    } else {
        // Without a global table the size bits still carry the picture's depth, so 4 bits give
        // 0x33.
        fields |= (pictureBits - 1) & 7;
    }
    PackedFields = static_cast<uint8_t>(fields);
}

// The version and both sizes are checked before the first byte goes out, so a refused header
// leaves the stream untouched.
void TGIFHeader::SaveToStream(TStream& stream)
{
    const uint8_t version = Picture ? PictureVersion(*Picture) : gvNone;
    if (version == gvNone)
        RaiseGifError(GifText::UnsupportedVersion);
    const int width = CheckedWord(ScreenWidth);
    const int height = CheckedWord(ScreenHeight);
    stream.WriteBuffer(version == gv87a ? "GIF87a" : "GIF89a", 6);
    RebuildPackedFields();
    AppendLE16(stream, uint16_t(width));
    AppendLE16(stream, uint16_t(height));
    const uint8_t fields[3] = {PackedFields, BackgroundColorIndex, AspectRatio};
    stream.WriteBuffer(fields, 3);
    // Tests the flag just written, so the table follows exactly when the header announces it.
    if (PackedFields & 0x80)
        GlobalColorMap.SaveToStream(stream);
}

void TGIFTrailer::SaveToStream(TStream& stream) { PutByte(stream, 0x3B); }

// ---- frames

void CompressPixels(TGIFSubImage& frame, TStream& stream)
{
    // A frame without a table of its own may hold only the indexes of the
    // table it is shown with (padded to a power of two, at least two entries).
    int bits;
    int colors;
    // bits is the code depth handed to the encoder and colors the number of indexes allowed. A
    // local table allows its exact count. Without one, the depth is the widest in the picture,
    // while the allowed indexes follow the padded table: 8 for a table with 3 index bits.
    if (frame.LocalColorMap.Count > 0) {
        bits = frame.LocalColorMap.IndexBits();
        colors = frame.LocalColorMap.Count;
    } else {
        bits = frame.Picture ? PictureIndexBits(*frame.Picture) : 0;
        colors = std::max(2, 1 << frame.EffectiveColorMap().IndexBits());
    }
    // The encoder is given only a bare pointer and the dimensions, so a pixel buffer that is too
    // short has to be caught here. The product is taken in size_t to keep large dimensions from
    // overflowing int.
    if (static_cast<size_t>(frame.PixelBytes()) < static_cast<size_t>(frame.Width) * static_cast<size_t>(frame.Height))
        RaiseGifError(GifText::InvalidDimensions);
    std::unique_ptr<TGIFEncoder> encoder;
    if (frame.Picture && frame.Picture->Encoder == 1)
        encoder = std::make_unique<TRLEEncoder>();
    else
        encoder = std::make_unique<TLZWEncoder>();
    encoder->EncodeFrame(stream, bits, frame.Width, frame.Height, frame.Interlaced(), frame.Pixels.data(), colors);
}

// Extensions go first because in the format they precede the image they apply to. An empty frame
// still writes its extensions, but no image.
void TGIFSubImage::SaveToStream(TStream& stream)
{
    for (int i = 0; i < Extensions.Count(); ++i)
        Extensions[i]->SaveToStream(stream);
    if (IsEmpty())
        return;
    // With no local table, the mask 0x58 clears the table flag 0x80, the sort flag 0x20 and the
    // three size bits, so a reader does not expect a table.
    if (LocalColorMap.Count > 0)
        PackedFields = static_cast<uint8_t>(0x80 | (LocalColorMap.Sorted ? 0x20 : 0) | (ColorResolution() & 7));
    else
        PackedFields &= 0x58;
    // All four values are checked before the separator 0x2C, so a bad one cannot leave half a
    // descriptor behind.
    const int left = CheckedWord(Left), top = CheckedWord(Top);
    const int width = CheckedWord(Width), height = CheckedWord(Height);
    PutByte(stream, 0x2C);
    AppendLE16(stream, uint16_t(left));
    AppendLE16(stream, uint16_t(top));
    AppendLE16(stream, uint16_t(width));
    AppendLE16(stream, uint16_t(height));
    PutByte(stream, PackedFields);
    // Writes nothing for an empty table, so no test is needed here.
    LocalColorMap.SaveToStream(stream);
    CompressPixels(*this, stream);
}

// ---- extensions

void TGIFExtension::SaveToStream(TStream& stream)
{
    // Writes the common start of an extension; SaveData then supplies the rest, including the zero
    // byte that ends it.
    const uint8_t introducer[2] = {0x21, LabelCode()};
    stream.WriteBuffer(introducer, 2);
    SaveData(stream);
}

void TGIFGraphicControlExtension::SaveData(TStream& stream)
{
    const uint8_t block[6] = {BlockSize,
                              PackedFields,
                              static_cast<uint8_t>(DelayTime),
                              static_cast<uint8_t>(DelayTime >> 8),
                              TransparentColorIndex,
                              Terminator};
    stream.WriteBuffer(block, 6);
}

void TGIFTextExtension::SaveData(TStream& stream)
{
    // The fixed block that follows holds four 16-bit fields and four single bytes, 12 in all; the
    // text comes after it as sub-blocks.
    PutByte(stream, BlockSize);
    AppendLE16(stream, Left);
    AppendLE16(stream, Top);
    AppendLE16(stream, GridWidth);
    AppendLE16(stream, GridHeight);
    const uint8_t cells[4] = {CellWidth, CellHeight, ForegroundColorIndex, BackgroundColorIndex};
    stream.WriteBuffer(cells, 4);
    WriteTextLines(stream, Lines);
}

void TGIFCommentExtension::SaveData(TStream& stream) { WriteTextLines(stream, Lines); }

void TGIFApplicationExtension::SaveData(TStream& stream)
{
    // The identifier block has a fixed length of 11, so AppId must hold at least that many bytes.
    // SaveBody adds the data and the end mark.
    PutByte(stream, 11);
    stream.WriteBuffer(AppId.data(), 11);
    SaveBody(stream);
}

void TGIFApplicationExtension::SaveBody(TStream& stream) { PutByte(stream, 0); }

// The first sub-block has 3 bytes: the id 1 and the loop count, low byte first. A count of 1000
// (0x03E8) is written as 3, 1, 0xE8, 0x03. The second, with id 2 and a 32-bit size, is written
// only for a buffer size other than zero.
void TGIFAppExtNSLoop::SaveBody(TStream& stream)
{
    const uint8_t loop[4] = {3, 1, static_cast<uint8_t>(LoopCount), static_cast<uint8_t>(LoopCount >> 8)};
    stream.WriteBuffer(loop, 4);
    if (BufferSize != 0) {
        const uint8_t buffer[6] = {5,
                                   2,
                                   static_cast<uint8_t>(BufferSize),
                                   static_cast<uint8_t>(BufferSize >> 8),
                                   static_cast<uint8_t>(BufferSize >> 16),
                                   static_cast<uint8_t>(BufferSize >> 24)};
        stream.WriteBuffer(buffer, 6);
    }
    PutByte(stream, 0);
}

void TGIFUnknownAppExtension::SaveBody(TStream& stream)
{
    // The length takes one byte and zero ends the chain, so each block must hold 1 to 255 bytes.
    for (const TGIFBlock& block : Blocks) {
        PutByte(stream, static_cast<uint8_t>(block.Size()));
        stream.WriteBuffer(block.Bytes.constData(), block.Size());
    }
    PutByte(stream, 0);
}

// ---- the picture

void TGIFImage::SaveToStream(TStream& stream)
{
    const QString message = QStringLiteral("Saving...");
    ReportProgress(psStarting, 0, false, message);
    try {
        // Has to run before the header is written, because the version, index depth and global
        // table depend on the frames as they will be saved. The frame count is read afterwards for
        // the same reason.
        if (OptimizeOnStore)
            OptimizeFrames(ooTrimFrames | ooMergeFrames | ooCleanupFrames | ooSortColorTables | ooReducePalette, 0, 8,
                           0);
        Header.SaveToStream(stream);
        const int count = FrameList.Count();
        for (int i = 0; i < count; ++i) {
            Frame(i)->SaveToStream(stream);
            ReportProgress(psRunning, (i + 1) * 100 / count, false, message);
        }
        TGIFTrailer(this).SaveToStream(stream);
    } catch (...) {
        // Ends the progress before passing the error on. Bytes already written stay in the stream.
        ReportProgress(psEnding, 0, true, message);
        throw;
    }
    ReportProgress(psEnding, 100, true, message);
}
