/*
 * Turns the chunks of a PNG file into objects and back. ChunkClassFor picks an object by type
 * letters; its ReadBody takes in body and CRC through TChunk::ReadBody and then decodes the
 * fields, while WriteChunk rebuilds the body and lets WriteBody frame it with length, letters and
 * CRC. Chunks share state through their OwnerPicture: gAMA fills the lookup tables that PLTE
 * applies on reading and reverses on writing, so a gAMA chunk has to be read before the palette.
 * TPNGList::Place keeps added chunks in a valid order, and a locked registry maps type letters to
 * factories.
 */
#include "formats/png/PngChunks.h"

#include "formats/png/PngObject.h"

#include <zlib.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <mutex>
#include <shared_mutex>

// ---- Error classes ---------------------------------------------------------

#define PIXVALE_PNG_ERROR_TEXT(Name, text)                                                                             \
    Name::Name() : Exception(QString::fromUtf8(text)) {}
PIXVALE_PNG_ERROR_TEXT(
    EPNGInvalidFileHeader,
    "The file being readed is not a valid \"Portable Network Graphics\" image because it contains an invalid "
    "header. This file may be corruped, try obtaining it again.")
PIXVALE_PNG_ERROR_TEXT(
    EPngUnexpectedEnd,
    "This \"Portable Network Graphics\" image is invalid because the decoder found an unexpected end of the file.")
PIXVALE_PNG_ERROR_TEXT(EPNGIHDRNotFirst,
                       "This \"Portable Network Graphics\" image is not supported or it might be invalid.\r\n(IHDR "
                       "chunk is not the first)")
PIXVALE_PNG_ERROR_TEXT(
    EPngInvalidCRC,
    "This \"Portable Network Graphics\" image is not valid because it contains invalid pieces of data (crc error)")
PIXVALE_PNG_ERROR_TEXT(
    EPngInvalidIHDR,
    "The \"Portable Network Graphics\" image could not be loaded because one of its main piece of data (ihdr) might "
    "be corrupted")
PIXVALE_PNG_ERROR_TEXT(
    EPNGSizeExceeds,
    "This \"Portable Network Graphics\" image is not supported because either it's width or height exceeds the "
    "maximum size, which is 65535 pixels length.")
PIXVALE_PNG_ERROR_TEXT(
    EPNGUnknownCompression,
    "This \"Portable Network Graphics\" image is encoded with an unknown compression scheme which could not be "
    "decoded.")
PIXVALE_PNG_ERROR_TEXT(
    EPNGUnknownInterlace,
    "This \"Portable Network Graphics\" image uses an unknown interlace scheme which could not be decoded.")
PIXVALE_PNG_ERROR_TEXT(
    EPNGUnknownCriticalChunk,
    "This \"Portable Network Graphics\" image contains an unknown critical part which could not be decoded.")
PIXVALE_PNG_ERROR_TEXT(EPNGInvalidPalette, "The \"Portable Network Graphics\" image contains an invalid palette.")
PIXVALE_PNG_ERROR_TEXT(EPNGMissingMultipleIDAT,
                       "This \"Portable Network Graphics\" image is invalid because it has missing image parts.")
PIXVALE_PNG_ERROR_TEXT(EPNGNoImageData, "This \"Portable Network Graphics\" image contains no data.")
PIXVALE_PNG_ERROR_TEXT(EPNGHeaderNotPresent,
                       "This operation is not valid because the current image contains no valid header.")
PIXVALE_PNG_ERROR_TEXT(
    EPNGCannotChangeTransparent,
    "Setting bit transparency color is not allowed for png images containing alpha value for each pixel "
    "(COLOR_RGBALPHA and COLOR_GRAYSCALEALPHA)")
PIXVALE_PNG_ERROR_TEXT(EPNGInvalidNewSize, "The new size provided for image resizing is invalid.")
PIXVALE_PNG_ERROR_TEXT(
    EPNGOutMemory,
    "Some operation could not be performed because the system is out of resources. Close some windows and try "
    "again.")
#undef PIXVALE_PNG_ERROR_TEXT

const char* const PngErrorExistentChunk
    = "The program tried to add a existent critical chunk to the current image which is not allowed.";
const char* const PngErrorInvalidImage = "It's not allowed to add a new chunk because the current image is invalid.";
const char* const PngErrorIncompatibleChunks = "The chunks must be compatible to be assigned.";
const char* const PngErrorNoPaletteEntry = "There is no such palette entry.";

// Codes -6 to 2 index the table after adding 6, so -3 picks entry 3, "data error (-3)". A code
// outside that range gives just its number, such as "(5)".
QString ZlibResultText(int result)
{
    static const char* const texts[] = {"incompatible version (-6)",
                                        "buffer error (-5)",
                                        "insufficient memory (-4)",
                                        "data error (-3)",
                                        "stream error (-2)",
                                        "file error (-1)",
                                        "(0)",
                                        "stream end (1)",
                                        "need dictionary (2)"};
    if (result < -6 || result > 2)
        return QStringLiteral("(%1)").arg(result);
    return QString::fromLatin1(texts[result + 6]);
}

// The zlib message is appended only when it is neither null nor empty, so the text never ends in a
// bare colon.
EPNGZLIBError::EPNGZLIBError(int zlibResult, const char* zlibMessage)
    : Exception(QStringLiteral("Could not decompress the image because it contains invalid compressed data.\r\n "
                               "Description: ")
                + ZlibResultText(zlibResult)
                + (zlibMessage && *zlibMessage ? QStringLiteral(": ") + QString::fromLatin1(zlibMessage) : QString()))
{}

// ---- Bytes, CRC and stream helpers ----------------------------------------

const uint8_t PngSignature[8] = {137, 80, 78, 71, 13, 10, 26, 10};

// A count of 0 returns crc unchanged without calling crc32, which would return 0 for a null
// pointer; the data() of an empty body may be null.
uint32_t UpdateCrc(uint32_t crc, const uint8_t* bytes, size_t count)
{
    while (count > 0) {
        // zlib takes its length as uInt, so a larger size_t count is fed in pieces of at most 2^30
        // bytes.
        const uInt piece = uInt(std::min<size_t>(count, 1u << 30));
        crc = uint32_t(crc32(crc, bytes, piece));
        bytes += piece;
        count -= piece;
    }
    return crc;
}

// Loops because one Read may deliver fewer bytes than asked for. A result of 0 or less before
// count is reached counts as the end of the file.
void ReadExactly(TStream& stream, void* buffer, int64_t count)
{
    auto* out = static_cast<uint8_t*>(buffer);
    while (count > 0) {
        const int64_t got = stream.Read(out, count);
        if (got <= 0)
            throw EPngUnexpectedEnd();
        out += got;
        count -= got;
    }
}

// Runs before the body is allocated, so a false length in a damaged file cannot force a huge
// allocation. The extra 4 bytes are the CRC: a length of 10 needs 14 bytes left in the stream.
void CheckChunkFits(TStream& stream, uint32_t length)
{
    if (int64_t(length) > limits::MaxPngChunkBytes || int64_t(length) + 4 > stream.Remaining())
        throw EPngUnexpectedEnd();
}

// The stream must stand right behind the chunk's data. The stored CRC is big-endian, and the
// stream is left at the start of the next chunk.
void CheckChunkCrc(TStream& stream, uint32_t crc)
{
    uint8_t stored[4];
    ReadExactly(stream, stored, 4);
    if (PngBytes(stored, 4, QStringLiteral("chunk CRC")).BE32() != crc)
        throw EPngInvalidCRC();
}

// ---- TChunk ----------------------------------------------------------------

TChunk::TChunk(TPNGObject* owner) : OwnerPicture(owner) {}

// Serves plain chunks; TChunkOf overrides it for the classes with a type of their own.
std::unique_ptr<TChunk> TChunk::CreateSame(TPNGObject* owner) const { return std::make_unique<TChunk>(owner); }

// OwnerPicture is left alone, so the copy stays with the picture it was created for.
void TChunk::CopyFrom(const TChunk& source)
{
    ChunkType = source.ChunkType;
    Body = source.Body;
}

// The type argument is used only for the CRC; ChunkType is not set here. When the CRC is wrong the
// exception leaves Body already replaced.
bool TChunk::ReadBody(TStream& stream, const std::string& type, uint32_t length)
{
    CheckChunkFits(stream, length);
    Body.resize(length);
    ReadExactly(stream, Body.data(), length);
    // The CRC covers the type letters and the data but not the length field. Letters missing from
    // a short type count as zero bytes.
    uint8_t letters[4] = {};
    std::copy_n(type.begin(), std::min<size_t>(4, type.size()), letters);
    uint32_t crc = UpdateCrc(0, letters, 4);
    crc = UpdateCrc(crc, Body.data(), Body.size());
    CheckChunkCrc(stream, crc);
    return true;
}

// Frames Body as length, type letters, data and CRC. An empty body gives a chunk of 12 bytes: 8 of
// head and 4 of CRC.
void TChunk::WriteBody(TStream& stream) const
{
    uint8_t head[8];
    PutBE32(head, uint32_t(Body.size()));
    std::memcpy(head + 4, ChunkType.data(), std::min<size_t>(4, ChunkType.size()));
    uint32_t crc = UpdateCrc(0, head + 4, 4);
    crc = UpdateCrc(crc, Body.data(), Body.size());
    uint8_t tail[4];
    PutBE32(tail, crc);
    stream.WriteBuffer(head, 8);
    if (!Body.empty())
        stream.WriteBuffer(Body.data(), int64_t(Body.size()));
    stream.WriteBuffer(tail, 4);
}

// A plain chunk has no fields to encode, so a body read from a file goes out with the same bytes.
bool TChunk::WriteChunk(TStream& stream)
{
    WriteBody(stream);
    return true;
}

// ---- PLTE ------------------------------------------------------------------

namespace {
// Casts the source of a CopyFrom to T. A class derived from T passes too, so a zTXt chunk can be
// the source for a tEXt chunk; anything else raises EPngError.
template <class T>
const T& SameClass(const TChunk& source)
{
    const auto* typed = dynamic_cast<const T*>(&source);
    if (!typed)
        throw EPngError(QString::fromLatin1(PngErrorIncompatibleChunks));
    return *typed;
}
}  // namespace

// Only the count is copied. The colours belong to the header chunk, and WriteChunk builds the body
// from there.
void TChunkPLTE::CopyFrom(const TChunk& source)
{
    EntryCount = SameClass<TChunkPLTE>(source).EntryCount;
    ChunkType = source.ChunkType;
}

bool TChunkPLTE::ReadBody(TStream& stream, const std::string& type, uint32_t length)
{
    // Three bytes per colour and at most 256 colours, hence 768. It is tested before any byte is
    // read.
    if (length % 3 != 0 || length > 768)
        throw EPNGInvalidPalette();
    TChunk::ReadBody(stream, type, length);
    EntryCount = length / 3;
    // Colours are stored with the gamma lookup already applied, so the table must be in place by
    // now.
    const auto& gamma = OwnerPicture->GammaLookup;
    // The file stores red, green, blue, while TRGBQuad starts with blue; this is why the indices
    // run backwards from 3 * i + 2.
    std::vector<TRGBQuad> entries(EntryCount);
    for (uint32_t i = 0; i < EntryCount; ++i)
        entries[i] = {gamma[Body[3 * i + 2]], gamma[Body[3 * i + 1]], gamma[Body[3 * i]], 0};
    OwnerPicture->SetPalette(entries);
    return true;
}

// Body is rebuilt from the header's palette, so colours changed since the load reach the file and
// the bytes read earlier do not matter.
bool TChunkPLTE::WriteChunk(TStream& stream)
{
    const TChunkIHDR& header = OwnerPicture->HeaderChunk();
    const auto& table = header.ColorTable();
    // A count of 0, as in a chunk that was never read, takes the size of the colour table. The
    // chosen count stays in EntryCount for later writes.
    if (EntryCount == 0)
        EntryCount = uint32_t(table.size());
    EntryCount = std::min<uint32_t>(EntryCount, 256);
    const auto& ungamma = OwnerPicture->UngammaLookup;
    Body.resize(size_t(EntryCount) * 3);
    for (uint32_t i = 0; i < EntryCount; ++i) {
        // The logical palette comes first, then the colour table; an index beyond both is written
        // from a zeroed entry.
        const TRGBQuad q = i < header.PaletteEntries.size() ? header.PaletteEntries[i]
            : i < table.size()                              ? table[i]
                                                            : TRGBQuad{};
        // The reverse lookup undoes the gamma that ReadBody applied, since the file holds
        // uncorrected values.
        Body[3 * i] = ungamma[q.rgbRed];
        Body[3 * i + 1] = ungamma[q.rgbGreen];
        Body[3 * i + 2] = ungamma[q.rgbBlue];
    }
    WriteBody(stream);
    return true;
}

// ---- tRNS ------------------------------------------------------------------

void TChunktRNS::CopyFrom(const TChunk& source)
{
    // The body is copied as well because its size tells WriteChunk how many table bytes to write.
    // Unlike the copies that use SameClass, a source of another class raises nothing here.
    TChunk::CopyFrom(source);
    if (const auto* other = dynamic_cast<const TChunktRNS*>(&source)) {
        AlphaTable = other->AlphaTable;
        SingleTransparent = other->SingleTransparent;
    }
}

bool TChunktRNS::ReadBody(TStream& stream, const std::string& type, uint32_t length)
{
    // The alpha table has 256 entries, so a longer body would overrun the copy below.
    if (length > 256)
        throw EPNGInvalidPalette();
    TChunk::ReadBody(stream, type, length);
    // Palette entries without a stored alpha are opaque: a body of 3 bytes leaves entries 3 to 255
    // at 255.
    AlphaTable.fill(255);
    std::copy(Body.begin(), Body.end(), AlphaTable.begin());
    SingleTransparent = false;
    // What the bytes mean depends on the colour type, so without a header the flag stays false.
    if (!OwnerPicture->HasHeader())
        return true;
    switch (OwnerPicture->HeaderChunk().ColorType) {
    // For grey and RGB pictures the body holds the samples of one key colour, not alpha values.
    case 0:
    case 2: SingleTransparent = true; break;
    case 3: {
        // One fully transparent entry is a key colour; any other alpha is blended.
        const auto notOpaque = std::count_if(Body.begin(), Body.end(), [](uint8_t a) { return a != 255; });
        const auto clear = std::count(Body.begin(), Body.end(), uint8_t(0));
        // Bytes 255, 0, 255 give true. Bytes 0, 128 give two entries that are not opaque, and a
        // single 128 gives none that is clear, so both give false.
        SingleTransparent = notOpaque == 1 && clear == 1;
        break;
    }
    default: break;
    }
    return true;
}

// Changes made in AlphaTable reach the file, but only as many entries as Body has bytes; Body must
// be resized to write more or fewer.
bool TChunktRNS::WriteChunk(TStream& stream)
{
    if (Body.size() > 256)
        return false;
    std::copy(AlphaTable.begin(), AlphaTable.begin() + Body.size(), Body.begin());
    WriteBody(stream);
    return true;
}

// ---- gAMA ------------------------------------------------------------------

TChunkgAMA::TChunkgAMA(TPNGObject* owner) : TChunkOf(owner)
{
    ChunkType = ChunkTypeOf();
    // Gives Body its 4 bytes and a value other than 0, because WriteChunk leaves out a chunk whose
    // value is 0.
    SetGammaValue(1);
}

// The value has no field of its own: it is decoded from the big-endian body at each call.
uint32_t TChunkgAMA::GammaValue() const { return Body.size() == 4 ? ReaderOf(Body, "gAMA chunk").BE32() : 0; }

void TChunkgAMA::SetGammaValue(uint32_t value)
{
    Body.resize(4);
    PutBE32(Body.data(), value);
}

// Copies the value only; the lookup tables of the target's picture are not recalculated.
void TChunkgAMA::CopyFrom(const TChunk& source)
{
    SetGammaValue(SameClass<TChunkgAMA>(source).GammaValue());
    ChunkType = source.ChunkType;
}

// Besides storing the value, this fills the picture's two lookup tables, which affects the chunks
// decoded after it.
bool TChunkgAMA::ReadBody(TStream& stream, const std::string& type, uint32_t length)
{
    TChunk::ReadBody(stream, type, length);
    // A body of the wrong length is ignored (value 0): it would otherwise turn
    // the whole picture black.
    const uint32_t value = Body.size() == 4 ? ReaderOf(Body, "gAMA chunk").BE32() : 0;
    // Also brings a body of the wrong length back to 4 bytes, with value 0, so that WriteChunk
    // later skips it.
    SetGammaValue(value);
    // Leaves the lookup tables as they are and avoids the division by zero below.
    if (value == 0)
        return true;
    auto& gamma = OwnerPicture->GammaLookup;
    auto& ungamma = OwnerPicture->UngammaLookup;
    // The 2.2 is the display gamma. A value of 45455 gives an exponent of about 1 and nearly
    // unchanged levels; 100000 gives about 0.4545, which brightens the middle tones.
    const double exponent = 1.0 / (value / 100000.0 * 2.2);
    for (int i = 0; i < 256; ++i) {
        const double v = i == 0 ? 0.0 : std::nearbyint(255.0 * std::pow(i / 255.0, exponent));
        const auto looked = uint8_t(std::clamp(v, 0.0, 255.0));
        gamma[i] = looked;
        // Several levels can share one result, and the highest wins: with the value 100000, levels
        // 127 and 128 both become 186, so ungamma[186] ends as 128. Slots that no level reaches
        // keep their former content.
        ungamma[looked] = uint8_t(i);
    }
    return true;
}

// False here means that nothing was written, as 0 marks an unusable gamma.
bool TChunkgAMA::WriteChunk(TStream& stream)
{
    if (GammaValue() == 0)
        return false;
    WriteBody(stream);
    return true;
}

// ---- pHYs, tIME ------------------------------------------------------------

void TChunkpHYs::CopyFrom(const TChunk& source)
{
    const auto& other = SameClass<TChunkpHYs>(source);
    PixelsPerUnitX = other.PixelsPerUnitX;
    PixelsPerUnitY = other.PixelsPerUnitY;
    UnitSpecifier = other.UnitSpecifier;
    ChunkType = source.ChunkType;
}

bool TChunkpHYs::ReadBody(TStream& stream, const std::string& type, uint32_t length)
{
    TChunk::ReadBody(stream, type, length);
    // A body of another length leaves the fields as they were. The load goes on, since body and
    // CRC have already been consumed and the stream stands at the next chunk.
    if (Body.size() == 9) {
        PngBytes body = ReaderOf(Body, "pHYs chunk");
        PixelsPerUnitX = body.BE32();
        PixelsPerUnitY = body.BE32();
        UnitSpecifier = body.U8();
    }
    return true;
}

bool TChunkpHYs::WriteChunk(TStream& stream)
{
    // Sets the fixed layout whatever was read: X at byte 0, Y at byte 4, the unit at byte 8.
    Body.resize(9);
    PutBE32(Body.data(), PixelsPerUnitX);
    PutBE32(Body.data() + 4, PixelsPerUnitY);
    Body[8] = UnitSpecifier;
    WriteBody(stream);
    return true;
}

void TChunktIME::CopyFrom(const TChunk& source)
{
    const auto& other = SameClass<TChunktIME>(source);
    Year = other.Year;
    Month = other.Month;
    Day = other.Day;
    Hour = other.Hour;
    Minute = other.Minute;
    Second = other.Second;
    ChunkType = source.ChunkType;
}

bool TChunktIME::ReadBody(TStream& stream, const std::string& type, uint32_t length)
{
    TChunk::ReadBody(stream, type, length);
    // Seven bytes are a two-byte year and five single bytes. With any other length the fields keep
    // their values and no error is raised.
    if (Body.size() == 7) {
        PngBytes body = ReaderOf(Body, "tIME chunk");
        Year = body.BE16();
        Month = body.U8();
        Day = body.U8();
        Hour = body.U8();
        Minute = body.U8();
        Second = body.U8();
    }
    return true;
}

bool TChunktIME::WriteChunk(TStream& stream)
{
    // The year goes out high byte first: 2024 becomes 7 and 232.
    Body = {uint8_t(Year >> 8), uint8_t(Year), Month, Day, Hour, Minute, Second};
    WriteBody(stream);
    return true;
}

// ---- tEXt, zTXt ------------------------------------------------------------

void TChunktEXt::CopyFrom(const TChunk& source)
{
    const auto& other = SameClass<TChunktEXt>(source);
    Keyword = other.Keyword;
    Text = other.Text;
    ChunkType = source.ChunkType;
}

bool TChunktEXt::ReadBody(TStream& stream, const std::string& type, uint32_t length)
{
    TChunk::ReadBody(stream, type, length);
    // A body of one or two bytes is not split, and Keyword and Text stay as they were.
    if (Body.size() > 2) {
        // The first zero byte separates keyword and text. For "Title", a zero and "Sun", the zero
        // is at 5 of 9 bytes, so the text has 9 - 5 - 1 = 3 bytes. Without a zero the whole body
        // becomes the keyword and the text is empty.
        const auto zero = std::find(Body.begin(), Body.end(), uint8_t(0));
        Keyword = QByteArray(reinterpret_cast<const char*>(Body.data()), int(zero - Body.begin()));
        Text = zero == Body.end() ? QByteArray()
                                  : QByteArray(reinterpret_cast<const char*>(&*zero) + 1, int(Body.end() - zero - 1));
    }
    return true;
}

// The text itself gets no closing zero; its end follows from the chunk length.
bool TChunktEXt::WriteChunk(TStream& stream)
{
    Body.assign(Keyword.begin(), Keyword.end());
    Body.push_back(0);
    Body.insert(Body.end(), Text.begin(), Text.end());
    WriteBody(stream);
    return true;
}

namespace {
// Inflates a whole zlib stream; false when it is damaged or inflates past limit.
bool InflateAll(const uint8_t* data, size_t size, int limit, QByteArray& out)
{
    z_stream z{};
    if (inflateInit(&z) != Z_OK)
        return false;
    // The cast is needed because zlib declares next_in without const by default; inflate only
    // reads from it.
    z.next_in = const_cast<Bytef*>(data);
    z.avail_in = uInt(size);
    uint8_t buffer[16384];
    int result = Z_OK;
    while (result == Z_OK) {
        z.next_out = buffer;
        z.avail_out = sizeof buffer;
        result = inflate(&z, Z_NO_FLUSH);
        const int produced = int(sizeof buffer - z.avail_out);
        // Tested before appending, so out never grows past limit, however strongly the data is
        // compressed.
        if (out.size() + produced > limit) {
            // Any result other than Z_STREAM_END makes the function return false; this one marks
            // the overrun.
            result = Z_MEM_ERROR;
            break;
        }
        out.append(reinterpret_cast<const char*>(buffer), produced);
        if (result == Z_BUF_ERROR || (result == Z_OK && produced == 0 && z.avail_in == 0))
            break;
    }
    inflateEnd(&z);
    // Data that stops early also returns false, though out may then hold the part inflated so far;
    // the caller has to discard it.
    return result == Z_STREAM_END;
}
}  // namespace

bool TChunkzTXt::ReadBody(TStream& stream, const std::string& type, uint32_t length)
{
    // The inherited split yields the keyword, but leaves the method byte and the compressed data
    // in Text, which is why Text is cleared below.
    TChunktEXt::ReadBody(stream, type, length);
    if (Body.size() < 4)
        return true;
    Text.clear();
    // Offset of the method byte. For "Title" the zero is at 5, the method at 6 and the compressed
    // data starts at 7. Without a zero the keyword fills the body, the offset lies outside it and
    // the text stays empty.
    const size_t method = size_t(Keyword.size()) + 1;
    // Method 0 is deflate, the one method PNG defines; text with another method reads as empty.
    if (method < Body.size() && Body[method] == 0) {
        QByteArray inflated;
        // Inflated into a separate array so that a partial result never reaches Text. Damaged text
        // does not stop the picture from loading.
        if (InflateAll(Body.data() + method + 1, Body.size() - method - 1, MaxTextBytes, inflated))
            Text = inflated;
    }
    return true;
}

bool TChunkzTXt::WriteChunk(TStream& stream)
{
    // This changes the object too: after writing, an empty text is a single space.
    if (Text.isEmpty())
        Text = " ";
    // compressBound gives the worst case for the buffer; compress2 then replaces packedSize with
    // the size really used.
    uLongf packedSize = compressBound(uLong(Text.size()));
    std::vector<uint8_t> packed(packedSize);
    if (compress2(packed.data(), &packedSize, reinterpret_cast<const Bytef*>(Text.constData()), uLong(Text.size()),
                  OwnerPicture->DeflateLevel)
        != Z_OK)
        return false;
    Body.assign(Keyword.begin(), Keyword.end());
    Body.push_back(0);
    // The first zero ends the keyword, this second one is the compression method.
    Body.push_back(0);
    Body.insert(Body.end(), packed.begin(), packed.begin() + packedSize);
    WriteBody(stream);
    return true;
}

// ---- The chunk list --------------------------------------------------------

int TPNGList::IndexOfType(const char* type) const
{
    for (int i = 0; i < Count(); ++i)
        if (items_[i]->ChunkType == type)
            return i;
    return -1;
}

// Takes ownership; when a rule is broken the exception destroys the chunk and the list is
// unchanged.
void TPNGList::Place(std::unique_ptr<TChunk> chunk)
{
    const std::string type = chunk->ChunkType;
    const QString existent = QString::fromLatin1(PngErrorExistentChunk);
    if (type == "IHDR" || type == "IDAT" || type == "PLTE" || type == "IEND")
        throw EPngError(existent);
    // Other types, such as tEXt, may appear more than once.
    if ((type == "gAMA" || type == "tRNS" || type == "pHYs") && IndexOfType(type.c_str()) >= 0)
        throw EPngError(existent);
    const int header = IndexOfType("IHDR");
    const int end = IndexOfType("IEND");
    // The positions below are worked out from these two chunks, so a list lacking either cannot
    // take an addition.
    if (header < 0 || end < 0)
        throw EPngError(QString::fromLatin1(PngErrorInvalidImage));
    int position = end;
    if (type == "gAMA" || type == "pHYs") {
        // The newest goes directly behind IHDR, so pHYs added after gAMA stands before it. Both
        // still precede PLTE and IDAT.
        position = header + 1;
    } else if (type == "tRNS") {
        const int palette = IndexOfType("PLTE");
        const int data = IndexOfType("IDAT");
        // In the list IHDR, PLTE, IDAT, IEND the palette is at 1, so tRNS goes to 2, ahead of the
        // image data. Without a palette it takes the place of the first IDAT, and without either
        // it follows IHDR.
        position = palette >= 0 ? palette + 1 : data >= 0 ? data : header + 1;
    }
    items_.insert(items_.begin() + position, std::move(chunk));
}

// ---- The chunk-class registry ----------------------------------------------

namespace {
// Pairs the type letters of T with a factory that builds a T for a given picture.
template <class T>
TChunkClass ClassOf()
{
    return {T::ChunkTypeOf(), [](TPNGObject* owner) { return std::unique_ptr<TChunk>(new T(owner)); }};
}

// Pictures load on several threads at once: registrations take the lock
// for writing, the look-ups of a load for reading.
struct TChunkClassRegistry {
    std::shared_mutex lock;
    std::vector<TChunkClass> classes;
};

// The function-local static is built on first use, so registering during the start-up of another
// unit finds it ready.
TChunkClassRegistry& Registry()
{
    static TChunkClassRegistry registry;
    return registry;
}

// Uses Registry() and not ChunkClassRegistry(), because it also runs inside the call_once there,
// and entering the same once_flag again would deadlock.
void Append(const TChunkClass& chunkClass)
{
    TChunkClassRegistry& registry = Registry();
    const std::unique_lock<std::shared_mutex> writing(registry.lock);
    registry.classes.push_back(chunkClass);
}

// The registry, its first use registering the ten classes of this unit.
TChunkClassRegistry& ChunkClassRegistry()
{
    static std::once_flag builtIn;
    // Threads that arrive during the first registration wait here, so none sees a half-filled
    // list.
    std::call_once(builtIn, [] {
        for (const TChunkClass& chunkClass :
             {ClassOf<TChunkIEND>(), ClassOf<TChunkIHDR>(), ClassOf<TChunkIDAT>(), ClassOf<TChunkPLTE>(),
              ClassOf<TChunkgAMA>(), ClassOf<TChunktRNS>(), ClassOf<TChunkpHYs>(), ClassOf<TChunktIME>(),
              ClassOf<TChunktEXt>(), ClassOf<TChunkzTXt>()})
            Append(chunkClass);
    });
    return Registry();
}
}  // namespace

void RegisterChunkClass(const TChunkClass& chunkClass)
{
    // Makes sure the built-in classes are entered first. Look-ups take the first match, so the
    // order decides which class wins.
    ChunkClassRegistry();
    Append(chunkClass);
}

std::unique_ptr<TChunk> ChunkClassFor(TPNGObject* owner, const std::string& type)
{
    const std::string letters(type.c_str());  // cut at the first zero byte
    std::unique_ptr<TChunk> chunk;
    TChunkClassRegistry& registry = ChunkClassRegistry();
    {
        // The lock is held while create runs, so a factory must not call RegisterChunkClass, which
        // needs the same lock for writing.
        const std::shared_lock<std::shared_mutex> reading(registry.lock);
        for (const TChunkClass& chunkClass : registry.classes)
            if (chunkClass.type == letters) {
                chunk = chunkClass.create(owner);
                break;
            }
    }
    if (!chunk)
        chunk = std::make_unique<TChunk>(owner);
    // Replaces the letters set by the constructor, and gives a plain chunk the type it needs to be
    // written again.
    chunk->ChunkType = type;
    return chunk;
}
