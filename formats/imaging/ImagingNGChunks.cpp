/*
 * Splits a PNG, animated PNG, MNG or JNG stream into frames and file-wide headers, and writes that
 * state back, without decoding pixels. ReadChunks picks the kind from the signature and then walks
 * the chunks through ChunkReader. Header chunks open frames, as fcTL may, and data, palette and
 * transparency chunks add to the newest frame, so chunk order decides who owns what. WriteChunks
 * rebuilds the chunks from the same fields. The zlib helpers at the end work on plain byte arrays;
 * the frame decoder uses InflateBytes. Damaged content raises EImagingError, while an unknown
 * signature just returns false.
 */
#include "formats/imaging/ImagingNGFile.h"

#include "formats/imaging/ImagingStreamUtils.h"
#include "formats/imaging/ImagingUtility.h"
#include "platform/core/ByteReader.h"
#include "platform/core/ByteWriter.h"
#include "platform/core/Limits.h"

#include <QtEndian>
#include <zlib.h>

#include <algorithm>
#include <cstring>

namespace {

using ChunkBytes = ByteReader<EImagingError>;

// A fixed-size header chunk: bytes the chunk lacks read as 0, bytes beyond
// its size are not looked at.
QByteArray Padded(const QByteArray& data, qsizetype size)
{
    // left() also shortens a long chunk, so the fill is never negative. An IHDR of 10 bytes still
    // yields width, height, depth and colour type, and its last three fields read as 0.
    QByteArray padded = data.left(size);
    padded.append(QByteArray(size - padded.size(), '\0'));
    return padded;
}

uint32_t BE32(const QByteArray& data, qsizetype at)
{
    return ChunkBytes(data.constData(), data.size(), QStringLiteral("chunk")).BE32At(at);
}

uint16_t BE16(const QByteArray& data, qsizetype at)
{
    return ChunkBytes(data.constData(), data.size(), QStringLiteral("chunk")).BE16At(at);
}

uint8_t U8(const QByteArray& data, qsizetype at) { return uint8_t(data.at(at)); }

TPngHeader ParsePngHeader(const QByteArray& chunk)
{
    const QByteArray d = Padded(chunk, 13);
    return {BE32(d, 0), BE32(d, 4), U8(d, 8), U8(d, 9), U8(d, 10), U8(d, 11), U8(d, 12)};
}

TJngHeader ParseJngHeader(const QByteArray& chunk)
{
    const QByteArray d = Padded(chunk, 16);
    return {BE32(d, 0), BE32(d, 4), U8(d, 8),  U8(d, 9),  U8(d, 10),
            U8(d, 11),  U8(d, 12),  U8(d, 13), U8(d, 14), U8(d, 15)};
}

// Five 32-bit values with the sequence number first, two 16-bit delays and two single bytes.
// FrameControlBytes must keep the same order, or written files would not read back.
TFrameControl ParseFrameControl(const QByteArray& chunk)
{
    const QByteArray d = Padded(chunk, 26);
    return {BE32(d, 0),  BE32(d, 4),  BE32(d, 8), BE32(d, 12), BE32(d, 16),
            BE16(d, 20), BE16(d, 22), U8(d, 24),  U8(d, 25)};
}

// The frames of a file may together hold no more pixels than one picture may.
// Every frame passed this check when it was added, so no sum or product here
// can overflow.
void CheckFrameSize(std::vector<TFrameInfo>& frames, uint32_t width, uint32_t height)
{
    CheckNGSides(width, height);
    int64_t total = int64_t(width) * height;
    for (const TFrameInfo& f : frames)
        total += int64_t(f.FrameWidth) * f.FrameHeight;
    if (total > limits::MaxPixelCount)
        throw EImagingError(
            QStringLiteral("The frames of the file hold more than %1 pixels.").arg(limits::MaxPixelCount));
}

// Serves PLTE and tRNS alike. The first filled value wins, so a repeat in the same frame is
// ignored. An empty chunk stands for the file-wide value read ahead of the first frame; if there
// is none, has stays false and a later chunk can still fill the target.
void AddPalette(bool& has, QByteArray& target, const QByteArray& data, bool hasGlobal, const QByteArray& global)
{
    if (has)
        return;
    if (data.isEmpty()) {
        if (hasGlobal)
            target = global, has = true;
        return;
    }
    target = data;
    has = true;
}

// Builds the whole chunk in memory and hands it over in one write. type must point to at least
// four characters. The 12 extra bytes are length, type and checksum, 4 each.
void WriteChunk(IOHandle handle, const char* type, const QByteArray& data)
{
    QByteArray chunk;
    chunk.reserve(data.size() + 12);
    AppendBE32(chunk, uint32_t(data.size()));
    chunk.append(type, 4);
    chunk.append(data);
    // The checksum covers type and data but not the length, hence the offset of 4. PNG's CRC-32
    // starts with all bits set and is inverted at the end, which the XOR does.
    uint32_t crc = 0xFFFFFFFFu;
    Crc32Update(crc, chunk.constData() + 4, size_t(data.size()) + 4);
    AppendBE32(chunk, crc ^ 0xFFFFFFFFu);
    IOWrite(handle, chunk.constData(), int32_t(chunk.size()));
}

QByteArray PngHeaderBytes(const TPngHeader& h)
{
    QByteArray d;
    AppendBE32(d, h.Width);
    AppendBE32(d, h.Height);
    d.append(char(h.BitDepth)).append(char(h.ColorType)).append(char(h.Compression));
    d.append(char(h.Filter)).append(char(h.Interlace));
    return d;
}

QByteArray JngHeaderBytes(const TJngHeader& h)
{
    QByteArray d;
    AppendBE32(d, h.Width);
    AppendBE32(d, h.Height);
    for (uint8_t b : {h.ColorType, h.SampleDepth, h.Compression, h.Interlace, h.AlphaSampleDepth, h.AlphaCompression,
                      h.AlphaFilter, h.AlphaInterlace})
        d.append(char(b));
    return d;
}

// The sequence number comes from the caller, not from c, because fcTL and fdAT chunks share one
// running count.
QByteArray FrameControlBytes(const TFrameControl& c, uint32_t sequence)
{
    QByteArray d;
    for (uint32_t v : {sequence, c.Width, c.Height, c.XOffset, c.YOffset})
        AppendBE32(d, v);
    AppendBE16(d, c.DelayNumerator);
    AppendBE16(d, c.DelayDenominator);
    d.append(char(c.DisposeOp)).append(char(c.BlendOp));
    return d;
}

// Walks the chunks one at a time. After a successful Head the caller must make exactly one call of
// Data or Skip with the same length; both also pass the checksum, which leaves the handle at the
// next head.
class ChunkReader {
public:
    explicit ChunkReader(IOHandle handle) : handle_(handle) {}

    // The next chunk head; false at the end of the input.
    bool Head(uint32_t& length, QByteArray& type)
    {
        uint8_t head[8];
        if (IORead(handle_, head, 8) < 8)
            return false;
        length = qFromBigEndian<uint32_t>(head);
        type = QByteArray(reinterpret_cast<const char*>(head + 4), 4);
        return true;
    }

    // The chunk's data; a length past the input is refused before anything is allocated.
    QByteArray Data(uint32_t length, const QByteArray& type)
    {
        const auto damaged = [&type] {
            return EImagingError(QStringLiteral("Error when reading %1 chunk data. File may be corrupted.")
                                     .arg(QString::fromLatin1(type)));
        };
        if (length > uint32_t(INT32_MAX) || int64_t(length) > IOBytesLeft(handle_))
            throw damaged();
        QByteArray data(qsizetype(length), Qt::Uninitialized);
        if (IORead(handle_, data.data(), int32_t(length)) < int32_t(length))
            throw damaged();
        uint8_t crc[4];
        IORead(handle_, crc, 4);  // not checked
        return data;
    }

    // Moves past a chunk; a chunk running past the input ends at its end.
    void Skip(uint32_t length)
    {
        // The 4 extra bytes are the checksum. The sum is taken in 64 bits because a length near 4
        // GiB would wrap in 32.
        const int64_t step = std::min<int64_t>(int64_t(length) + 4, IOBytesLeft(handle_));
        CurrentIO.Seek(handle_, int32_t(step), 1);
    }

private:
    IOHandle handle_;
};

}  // namespace

void CheckNGSides(uint32_t width, uint32_t height)
{
    if (width > kMaxNGSide || height > kMaxNGSide)
        throw EImagingError(QStringLiteral("The image is %1 x %2 pixels; its width and height may be at most %3.")
                                .arg(width)
                                .arg(height)
                                .arg(kMaxNGSide));
}

// False means that the signature is too short or unknown; damage found later raises EImagingError
// instead. An input that simply stops between chunks returns true with the frames gathered so far.
bool TNGFileHandler::ReadChunks(IOHandle handle)
{
    Frames.clear();
    GlobalPalette.clear(), GlobalTransparency.clear();
    HasGlobalPalette = HasGlobalTransparency = false;
    uint8_t signature[8];
    if (IORead(handle, signature, 8) < 8)
        return false;
    if (std::memcmp(signature, kPngSignature.data(), 8) == 0)
        FileKind = ngPNG;
    else if (std::memcmp(signature, kMngSignature.data(), 8) == 0)
        FileKind = ngMNG;
    else if (std::memcmp(signature, kJngSignature.data(), 8) == 0)
        FileKind = ngJNG;
    else
        return false;
    const bool mng = FileKind == ngMNG;
    ChunkReader reader(handle);
    uint32_t length = 0;
    QByteArray type;
    // An MNG file opens with a file-wide header of seven 32-bit values, 28 bytes. It is read here
    // because the loop has no branch for it.
    if (mng) {
        if (!reader.Head(length, type))
            return true;
        const QByteArray d = Padded(reader.Data(length, type), 28);
        MngHeader = {BE32(d, 0), BE32(d, 4), BE32(d, 8), BE32(d, 12), BE32(d, 16), BE32(d, 20), BE32(d, 24)};
    }
    // Adding a frame may move the vector's storage, so the newest frame is looked up afresh. Null
    // means that no image header has come yet: palettes then go to the file-wide fields and image
    // data is dropped.
    auto last = [this]() -> TFrameInfo* { return Frames.empty() ? nullptr : &Frames.back(); };
    // IEND ends the file except in MNG, where it closes one embedded image and reading goes on to
    // MEND. Both types reach the last branch, which moves past them before the condition is
    // tested.
    do {
        if (!reader.Head(length, type))
            break;
        if (type == "IHDR") {
            const TPngHeader header = ParsePngHeader(reader.Data(length, type));
            CheckFrameSize(Frames, header.Width, header.Height);
            TFrameInfo& frame = Frames.emplace_back();
            frame.PngHeader = header;
            frame.FrameWidth = header.Width, frame.FrameHeight = header.Height;
        } else if (type == "JHDR") {
            const TJngHeader header = ParseJngHeader(reader.Data(length, type));
            CheckFrameSize(Frames, header.Width, header.Height);
            TFrameInfo& frame = Frames.emplace_back();
            frame.JngHeader = header;
            frame.IsJpegFrame = true;
            frame.FrameWidth = header.Width, frame.FrameHeight = header.Height;
        } else if (type == "fcTL") {
            const TFrameControl control = ParseFrameControl(reader.Data(length, type));
            if (Frames.empty())
                throw EImagingError(QStringLiteral("The fcTL chunk comes before the image header."));
            // An fcTL ahead of the first image data belongs to the first frame; a later one opens
            // a new frame. With IHDR, IDAT, fcTL, fdAT the first frame gets no control of its own,
            // and HasHiddenDefaultImage recognises it by its control width of 0.
            if (Frames.size() != 1 || !Frames[0].ImageData.isEmpty()) {
                CheckFrameSize(Frames, control.Width, control.Height);
                // Filled as a local and then moved in: first refers into Frames, and growing the
                // vector before the copies are done could leave it dangling. Header, palette and
                // transparency are inherited because an animation stores them once.
                TFrameInfo frame;
                const TFrameInfo& first = Frames[0];
                frame.PngHeader = first.PngHeader, frame.JngHeader = first.JngHeader;
                frame.IsJpegFrame = first.IsJpegFrame;
                frame.Palette = first.Palette, frame.HasPalette = first.HasPalette;
                frame.Transparency = first.Transparency, frame.HasTransparency = first.HasTransparency;
                Frames.push_back(std::move(frame));
            } else {
                // The first frame's control takes the place of the header's size.
                std::vector<TFrameInfo> none;
                CheckFrameSize(none, control.Width, control.Height);
            }
            Frames.back().FrameControl = control;
            Frames.back().FrameWidth = control.Width, Frames.back().FrameHeight = control.Height;
        } else if (type == "IDAT" || type == "fdAT" || type == "JDAT" || type == "JDAA") {
            // The data is read even when no frame can take it, so that the input stands at the
            // next chunk. Pieces are appended because one compressed stream may be split over
            // several chunks, and the 4-byte sequence number of fdAT is cut off to keep that
            // stream unbroken.
            const QByteArray data = reader.Data(length, type);
            if (TFrameInfo* frame = last()) {
                if (type == "IDAT")
                    frame->ImageData.append(data);
                else if (type == "fdAT")
                    frame->ImageData.append(data.mid(4));
                else if (type == "JDAT")
                    frame->JpegData.append(data);
                else
                    frame->JpegAlpha.append(data);
            }
        } else if (type == "PLTE") {
            // A partial last entry is cut off: 770 bytes become 768, which is 256 entries.
            const QByteArray data = reader.Data(length, type);
            if (TFrameInfo* frame = last())
                AddPalette(frame->HasPalette, frame->Palette, data.left(data.size() / 3 * 3), HasGlobalPalette,
                           GlobalPalette);
            else
                GlobalPalette = data.left(data.size() / 3 * 3), HasGlobalPalette = true;
        } else if (type == "tRNS") {
            const QByteArray data = reader.Data(length, type);
            if (TFrameInfo* frame = last())
                AddPalette(frame->HasTransparency, frame->Transparency, data, HasGlobalTransparency,
                           GlobalTransparency);
            else
                GlobalTransparency = data, HasGlobalTransparency = true;
        } else if (type == "bKGD") {
            const QByteArray data = reader.Data(length, type);
            if (TFrameInfo* frame = last(); frame && !frame->HasBackground)
                frame->Background = data, frame->HasBackground = true;
        } else if (type == "acTL") {
            const QByteArray d = Padded(reader.Data(length, type), 8);
            FileKind = ngAPNG;
            AnimationControl = {BE32(d, 0), BE32(d, 4)};
        } else {
            reader.Skip(length);
        }
    } while (!CurrentIO.Eof(handle) && type != "MEND" && (FileKind == ngMNG || type != "IEND"));
    return true;
}

// Relies on FileKind and on headers that already describe the stored data; nothing is compressed
// here. Frames are written as complete images one after another, except in an animated PNG, whose
// frames share one header and one IEND.
void TNGFileHandler::WriteChunks(IOHandle handle) const
{
    const uint8_t* signature = (FileKind == ngMNG       ? kMngSignature
                                    : FileKind == ngJNG ? kJngSignature
                                                        : kPngSignature)
                                   .data();
    IOWrite(handle, signature, 8);
    if (FileKind == ngMNG) {
        QByteArray d;
        for (uint32_t v :
             {MngHeader.FrameWidth, MngHeader.FrameHeight, MngHeader.TicksPerSecond, MngHeader.NominalLayerCount,
              MngHeader.NominalFrameCount, MngHeader.NominalPlayTime, MngHeader.SimplicityProfile})
            AppendBE32(d, v);
        WriteChunk(handle, "MHDR", d);
    }
    // Counts fcTL and fdAT together. Three frames give fcTL 0, IDAT, fcTL 1, fdAT 2, fcTL 3, fdAT
    // 4.
    uint32_t sequence = 0;
    for (size_t i = 0; i < Frames.size(); ++i) {
        const TFrameInfo& frame = Frames[i];
        if (frame.IsJpegFrame) {
            WriteChunk(handle, "JHDR", JngHeaderBytes(frame.JngHeader));
            WriteChunk(handle, "JDAT", frame.JpegData);
            // An alpha depth of 0 means no alpha data. Otherwise the compression field tells which
            // buffer holds it, the same choice DecodeJngFrame makes.
            if (frame.JngHeader.AlphaSampleDepth != 0) {
                if (frame.JngHeader.AlphaCompression != 0)
                    WriteChunk(handle, "JDAA", frame.JpegAlpha);
                else
                    WriteChunk(handle, "IDAT", frame.ImageData);
            }
            WriteChunk(handle, "IEND", {});
            continue;
        }
        const bool animated = FileKind == ngAPNG;
        if (!animated || i == 0) {
            WriteChunk(handle, "IHDR", PngHeaderBytes(frame.PngHeader));
            if (frame.HasPalette)
                WriteChunk(handle, "PLTE", frame.Palette);
            if (frame.HasTransparency)
                WriteChunk(handle, "tRNS", frame.Transparency);
        }
        if (!animated) {
            WriteChunk(handle, "IDAT", frame.ImageData);
            WriteChunk(handle, "IEND", {});
            continue;
        }
        if (i == 0) {
            QByteArray d;
            AppendBE32(d, AnimationControl.NumFrames);
            AppendBE32(d, AnimationControl.NumPlay);
            WriteChunk(handle, "acTL", d);
        }
        WriteChunk(handle, "fcTL", FrameControlBytes(frame.FrameControl, sequence++));
        if (i == 0) {
            WriteChunk(handle, "IDAT", frame.ImageData);
        } else {
            QByteArray d;
            AppendBE32(d, sequence++);
            WriteChunk(handle, "fdAT", d + frame.ImageData);
        }
        if (i + 1 == Frames.size())
            WriteChunk(handle, "IEND", {});
    }
    if (FileKind == ngMNG)
        WriteChunk(handle, "MEND", {});
}

QByteArray CompressBytes(const QByteArray& data, int32_t level)
{
    z_stream z{};
    int result = deflateInit(&z, level);
    if (result != Z_OK)
        throw EImagingError(QStringLiteral("zlib: %1").arg(QString::fromLatin1(zError(result))));
    QByteArray out(qsizetype(deflateBound(&z, uLong(data.size()))) + 64, Qt::Uninitialized);
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.constData()));
    z.avail_in = uInt(data.size());
    z.next_out = reinterpret_cast<Bytef*>(out.data());
    z.avail_out = uInt(out.size());
    // Z_OK under Z_FINISH means that the output space ran out. The buffer doubles and writing goes
    // on after the bytes already there; next_out must be set again because resize can move the
    // buffer.
    while ((result = deflate(&z, Z_FINISH)) == Z_OK) {
        const qsizetype used = out.size() - qsizetype(z.avail_out);
        out.resize(out.size() * 2);
        z.next_out = reinterpret_cast<Bytef*>(out.data()) + used;
        z.avail_out = uInt(out.size() - used);
    }
    deflateEnd(&z);
    if (result != Z_STREAM_END)
        throw EImagingError(QStringLiteral("zlib: %1").arg(QString::fromLatin1(zError(result))));
    out.resize(qsizetype(z.total_out));
    return out;
}

// Returns exactly expected bytes. A stream that ends early leaves the rest at 0, whereas one that
// is cut off or damaged before that count throws. Data beyond the count is ignored.
std::vector<uint8_t> InflateBytes(const QByteArray& data, int64_t expected)
{
    std::vector<uint8_t> out(size_t(expected), 0);
    z_stream z{};
    int result = inflateInit(&z);
    if (result != Z_OK)
        throw EImagingError(QStringLiteral("zlib: %1").arg(QString::fromLatin1(zError(result))));
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.constData()));
    z.avail_in = uInt(data.size());
    int64_t done = 0;
    result = Z_OK;
    // Output is taken in slices so that sizes past 4 GiB stay exact; inflation
    // ends once the passes have their bytes.
    while (done < expected && result == Z_OK) {
        // 2.5 GiB, for example, goes through as slices of 1, 1 and 0.5 GiB if each call fills its
        // slice. A call may fill less, so done grows by what was really written.
        const auto slice = uInt(std::min<int64_t>(expected - done, int64_t(1) << 30));
        z.next_out = out.data() + done;
        z.avail_out = slice;
        result = inflate(&z, Z_NO_FLUSH);
        done += int64_t(slice - z.avail_out);
        // No progress with the input used up means a stream that is cut off. Without this break
        // the next lines would turn the result back into Z_OK and the loop would never end; the
        // check after the loop then throws.
        if (result == Z_BUF_ERROR && z.avail_in == 0)
            break;
        if (result == Z_BUF_ERROR)
            result = Z_OK;
    }
    inflateEnd(&z);
    if (result == Z_NEED_DICT)
        throw EImagingError(QStringLiteral("zlib: the image data asks for a preset dictionary"));
    if (done < expected && result != Z_STREAM_END)
        throw EImagingError(QStringLiteral("zlib: %1").arg(QString::fromLatin1(zError(result))));
    return out;
}
