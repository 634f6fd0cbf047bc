/*
 * Loads and saves JPEG 2000 pictures, either as bare code streams or inside JP2 boxes. OpenJPEG
 * codes only the code stream; the boxes are parsed and written here. Loading copies the input to
 * memory, finds the code stream, checks tiles and sizes, decodes to one plane per component and
 * stores each plane into its channel slot, with a final YCbCr conversion where the colour space
 * calls for it. Saving runs the other way: planes, encoding to memory, box prefix, output. The
 * callbacks handed to OpenJPEG report failures by return value, and exceptions are raised only
 * outside its frames.
 */
#include "formats/imaging/ImagingJpeg2000.h"

#include "formats/imaging/ImagingColors.h"
#include "formats/imaging/ImagingFormats.h"
#include "formats/imaging/ImagingStreamUtils.h"
#include "formats/imaging/OpenJpegLibrary.h"
#include "platform/core/ByteReader.h"
#include "platform/core/ByteWriter.h"
#include "platform/core/Cores.h"
#include "platform/core/Limits.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

namespace {

using Jp2Bytes = ByteReader<EImagingError>;

enum class Kind { None, Jp2, CodeStream };

// Only peeks, so the load that follows still starts at the signature. JP2 files begin with a
// 12-byte box of type "jP  ", bare streams with the two markers FF4F and FF51. Input shorter than
// 8 bytes is neither.
Kind KindOf(IOHandle handle)
{
    static constexpr uint8_t jp2Signature[8] = {0x00, 0x00, 0x00, 0x0C, 0x6A, 0x50, 0x20, 0x20};
    static constexpr uint8_t codeStreamStart[4] = {0xFF, 0x4F, 0xFF, 0x51};
    uint8_t head[8] = {};
    if (!handle || !PeekBytes(handle, head, 8))
        return Kind::None;
    if (std::memcmp(head, jp2Signature, 8) == 0)
        return Kind::Jp2;
    if (std::memcmp(head, codeStreamStart, 4) == 0)
        return Kind::CodeStream;
    return Kind::None;
}

// The role of a component, as the channel-definition box gives it.
enum Role : int32_t { Unspecified, Red, Green, Blue, Luminance, Cb, Cr, Opacity };
enum class ColourSpace { Unknown, Srgb, Grey, Sycc };

// Packs the four letters with the first one highest, as a big-endian read of the file gives them:
// "jp2c" is 0x6A703263. The array parameter admits only names of exactly four letters.
constexpr uint32_t BoxType(const char (&name)[5])
{
    return uint32_t(uint8_t(name[0])) << 24 | uint32_t(uint8_t(name[1])) << 16 | uint32_t(uint8_t(name[2])) << 8
        | uint32_t(uint8_t(name[3]));
}

// Both offsets count from the start of the data the reader was made over, not from the start of
// the file.
struct Jp2Box {
    uint32_t type = 0;
    int64_t contentStart = 0, contentEnd = 0;
};

// The next box of a box sequence. A box that claims more than there is ends
// with the data (a cut file keeps what it has).
Jp2Box NextBox(Jp2Bytes& bytes)
{
    const int64_t start = bytes.Position();
    uint64_t length = bytes.BE32();
    Jp2Box box;
    box.type = bytes.BE32();
    if (length == 1)
        length = uint64_t(bytes.BE32()) << 32 | bytes.BE32();
    const int64_t available = bytes.Size() - start;
    // A length of 0 means that the box runs to the end of the data. The comparison is unsigned, so
    // a huge length is cut as well and the casts below stay in range.
    if (length == 0 || length > uint64_t(available))
        length = uint64_t(available);
    // The length includes the header itself. A smaller one would put the next position inside this
    // header, and the callers' loops might not get forward.
    if (int64_t(length) < bytes.Position() - start)
        throw EImagingError(QStringLiteral("The JPEG 2000 box at offset %1 is shorter than its header.").arg(start));
    box.contentStart = bytes.Position();
    box.contentEnd = start + int64_t(length);
    // Moves to the next box whether or not the caller uses the content of this one.
    bytes.Seek(box.contentEnd);
    return box;
}

// What the reader takes from a JP2 file: the code stream, the colour space and
// the channel definitions.
struct Jp2Layout {
    int64_t codeStreamStart = 0, codeStreamEnd = 0;
    ColourSpace colourSpace = ColourSpace::Unknown;
    struct Channel {
        uint16_t index, type, association;
    };
    std::vector<Channel> channels;
};

// Walks the boxes nested in the header box and keeps the colour space and the channel definitions;
// others are passed over.
void ReadHeaderBox(const uint8_t* data, const Jp2Box& header, Jp2Layout& layout)
{
    Jp2Bytes bytes(data + header.contentStart, header.contentEnd - header.contentStart,
                   QStringLiteral("JPEG 2000 header box"));
    bool colourSeen = false;
    // Fewer than 8 bytes cannot hold another box header, so trailing bytes are ignored.
    while (bytes.Remaining() >= 8) {
        const Jp2Box box = NextBox(bytes);
        // The inner offsets count from the header's content, so its own start in the file is
        // added.
        Jp2Bytes content(data + header.contentStart + box.contentStart, box.contentEnd - box.contentStart,
                         QStringLiteral("JPEG 2000 header box"));
        // Only the first colour box counts. If it uses a method other than 1, the colour space
        // stays unknown and components are placed by position.
        if (box.type == BoxType("colr") && !colourSeen) {
            colourSeen = true;
            if (content.U8() == 1) {
                // Steps over the two single-byte fields between the method and the colour space
                // number.
                content.Skip(2);
                switch (content.BE32()) {
                case 16: layout.colourSpace = ColourSpace::Srgb; break;
                case 17: layout.colourSpace = ColourSpace::Grey; break;
                case 18: layout.colourSpace = ColourSpace::Sycc; break;
                default: break;
                }
            }
        } else if (box.type == BoxType("cdef")) {
            const uint16_t count = content.BE16();
            // Each entry takes 6 bytes behind the 2-byte count, so 3 entries need exactly 20
            // bytes. With this check the loop cannot run past the box.
            if (content.Size() != 2 + int64_t(count) * 6)
                throw EImagingError(QStringLiteral("The JPEG 2000 channel definition box of %1 bytes does not hold "
                                                   "its %2 entries.")
                                        .arg(content.Size())
                                        .arg(count));
            // A later definition box replaces an earlier one and does not add to it.
            layout.channels.clear();
            for (uint16_t i = 0; i < count; ++i) {
                const uint16_t index = content.BE16(), type = content.BE16();
                // The entry's three numbers have to be read in file order; index and type were
                // taken just above, so this read yields the association.
                layout.channels.push_back({index, type, content.BE16()});
            }
        }
    }
}

// Stops at the first code stream box, so a header box counts only if it stands before it. The
// offsets of this reader count from the start of the file, which is what the layout stores.
Jp2Layout ReadJp2Layout(const uint8_t* data, int64_t size)
{
    Jp2Bytes bytes(data, size, QStringLiteral("JPEG 2000 file"));
    Jp2Layout layout;
    while (bytes.Remaining() >= 8) {
        const Jp2Box box = NextBox(bytes);
        if (box.type == BoxType("jp2h")) {
            ReadHeaderBox(data, box, layout);
        } else if (box.type == BoxType("jp2c")) {
            layout.codeStreamStart = box.contentStart;
            layout.codeStreamEnd = box.contentEnd;
            return layout;
        }
    }
    throw EImagingError(QStringLiteral("The JPEG 2000 file holds no code stream."));
}

// The roles of the first components by the channel definitions.
std::vector<Role> RolesOf(const Jp2Layout& layout, size_t components)
{
    std::vector<Role> roles(components, Unspecified);
    for (const Jp2Layout::Channel& channel : layout.channels) {
        // Definitions for components that are not read are ignored; without this test they would
        // write past the vector.
        if (channel.index >= components)
            continue;
        Role role = Unspecified;
        const uint16_t a = channel.association;
        // Type 1 with association 0 is opacity for the whole picture. Type 0 is a colour whose
        // association counts from 1.
        if (channel.type == 1 && a == 0)
            role = Opacity;
        else if (channel.type == 0 && a >= 1 && a <= 3) {
            switch (layout.colourSpace) {
            // Relies on the order of the Role values: association 3 gives Red + 2, which is Blue,
            // and for Sycc association 2 gives Luminance + 1, which is Cb.
            case ColourSpace::Srgb: role = Role(Red + a - 1); break;
            case ColourSpace::Grey: role = a == 1 ? Luminance : Unspecified; break;
            case ColourSpace::Sycc: role = Role(Luminance + a - 1); break;
            case ColourSpace::Unknown: break;
            }
        }
        // The last definition of a component wins, even when it says nothing usable and sets the
        // role back to Unspecified.
        roles[channel.index] = role;
    }
    return roles;
}

// --- OpenJPEG ---

struct CodecDeleter {
    // The deleters go through the loaded library's function table; unique_ptr does not call them
    // for a null pointer.
    void operator()(opj_codec_t* codec) const { OpenJpeg().destroy_codec(codec); }
};
struct StreamDeleter {
    void operator()(opj_stream_t* stream) const { OpenJpeg().stream_destroy(stream); }
};
struct ImageDeleter {
    void operator()(opj_image_t* image) const { OpenJpeg().image_destroy(image); }
};
using CodecPtr = std::unique_ptr<opj_codec_t, CodecDeleter>;
using StreamPtr = std::unique_ptr<opj_stream_t, StreamDeleter>;
using ImagePtr = std::unique_ptr<opj_image_t, ImageDeleter>;

constexpr OPJ_SIZE_T kStreamChunk = 1 << 16;
// Code streams of at least this many bytes (a large picture) are decoded on
// every core through OpenJPEG's own threads; smaller ones gain nothing from them.
constexpr int64_t kThreadedDecodeBytes = 256 * 1024;

// The library's last error text; its other messages are not shown.
struct Messages {
    char lastError[256] = {};
};

// Installed for information and warning messages, which are dropped.
void IgnoreMessage(const char*, void*) {}

void KeepError(const char* message, void* user)
{
    auto* messages = static_cast<Messages*>(user);
    // Each error replaces the one before, and long texts are cut to fit. The fixed format keeps a
    // percent sign in the message from being read as a format.
    std::snprintf(messages->lastError, sizeof messages->lastError, "%s", message);
    const size_t length = std::strlen(messages->lastError);
    // Removes the trailing line break, since Fail puts the text at the end of its own message.
    if (length > 0 && messages->lastError[length - 1] == '\n')
        messages->lastError[length - 1] = 0;
}

// Creates the codec for bare code streams in both directions. The error handler keeps the address
// of messages, so that object must outlive the codec; the callers declare it first.
CodecPtr MakeCodec(bool decoder, Messages& messages)
{
    CodecPtr codec(decoder ? OpenJpeg().create_decompress(OPJ_CODEC_J2K) : OpenJpeg().create_compress(OPJ_CODEC_J2K));
    if (!codec)
        throw EImagingError(QStringLiteral("OpenJPEG could not create its codec."));
    OpenJpeg().set_info_handler(codec.get(), IgnoreMessage, nullptr);
    OpenJpeg().set_warning_handler(codec.get(), IgnoreMessage, nullptr);
    OpenJpeg().set_error_handler(codec.get(), KeepError, &messages);
    return codec;
}

// Adds the library's last error when there is one; otherwise the plain sentence is closed with a
// full stop.
[[noreturn]] void Fail(const QString& what, const Messages& messages)
{
    if (messages.lastError[0])
        throw EImagingError(QStringLiteral("%1: %2").arg(what, QString::fromLocal8Bit(messages.lastError)));
    throw EImagingError(what + QLatin1Char('.'));
}

StreamPtr MakeStream(bool input)
{
    StreamPtr stream(OpenJpeg().stream_create(kStreamChunk, input ? OPJ_TRUE : OPJ_FALSE));
    if (!stream)
        throw EImagingError(QStringLiteral("OpenJPEG could not create its stream."));
    return stream;
}

// The memory copy the decoder reads.
struct MemoryInput {
    const uint8_t* data;
    int64_t size;
    int64_t position;
};

// Hands out at most what is left: with 100 bytes left and 65536 asked for, 100 are copied. At the
// end it answers -1, which OpenJPEG takes as end of stream; 0 would not say that.
OPJ_SIZE_T ReadInput(void* buffer, OPJ_SIZE_T count, void* user)
{
    auto* input = static_cast<MemoryInput*>(user);
    const int64_t left = input->size - input->position;
    if (left <= 0)
        return OPJ_SIZE_T(-1);
    const auto n = size_t(std::min<int64_t>(left, int64_t(count)));
    std::memcpy(buffer, input->data + input->position, n);
    input->position += int64_t(n);
    return n;
}

OPJ_OFF_T SkipInput(OPJ_OFF_T count, void* user)
{
    auto* input = static_cast<MemoryInput*>(user);
    // A skip backwards or past the end answers -1, after the position has been held within the
    // data, so a following read stays inside the block.
    if (count < 0 || count > input->size - input->position) {
        input->position = count < 0 ? std::max<int64_t>(0, input->position + count) : input->size;
        return -1;
    }
    input->position += count;
    return count;
}

OPJ_BOOL SeekInput(OPJ_OFF_T position, void* user)
{
    auto* input = static_cast<MemoryInput*>(user);
    // The position just behind the last byte is allowed; the next read there reports the end.
    if (position < 0 || position > input->size)
        return OPJ_FALSE;
    input->position = position;
    return OPJ_TRUE;
}

// The header's sizes are checked before anything is decoded.
void CheckDecodedSize(const opj_image_t& image)
{
    if (image.x1 <= image.x0 || image.y1 <= image.y0 || image.numcomps == 0)
        throw EImagingError(QStringLiteral("The JPEG 2000 image has no pixels."));
    // The picture covers x0 to x1 and y0 to y1 of the reference grid. The differences are taken in
    // 64 bits.
    const int64_t width = int64_t(image.x1) - image.x0, height = int64_t(image.y1) - image.y0;
    CheckPixelCount(width, height);
    int64_t samples = 0;
    for (uint32_t i = 0; i < image.numcomps; ++i) {
        const opj_image_comp_t& comp = image.comps[i];
        // Zero steps would be divided by here and in StoreComponent, and the limit of 1 to 32 bits
        // keeps that function's shifts in range.
        if (comp.dx == 0 || comp.dy == 0 || comp.prec == 0 || comp.prec > 32)
            throw EImagingError(QStringLiteral("The JPEG 2000 component %1 has %2-bit samples every %3 x %4 pixels.")
                                    .arg(i)
                                    .arg(comp.prec)
                                    .arg(comp.dx)
                                    .arg(comp.dy));
        // Rounds up, as a subsampled component still covers the edge: 101 pixels at a step of 2
        // need 51 samples.
        samples += ((width + comp.dx - 1) / comp.dx) * ((height + comp.dy - 1) / comp.dy);
        // Tested after each component, so a long component list is refused as soon as the sum
        // passes four samples per allowed pixel.
        if (samples > limits::MaxPixelCount * 4)
            throw EImagingError(QStringLiteral("The JPEG 2000 image of %1 x %2 pixels and %3 components is too large.")
                                    .arg(width)
                                    .arg(height)
                                    .arg(image.numcomps));
    }
}

// Every tile of a code stream takes at least its tile-part's start and data
// markers. OpenJPEG sets up each tile its image size declares as it reads the
// header, so a stream that declares far more tiles than its bytes could hold
// is refused before that; a stream cut after its first tiles still decodes.
constexpr int64_t kTileMarkerBytes = 14;
// An allowance on top of what the bytes can hold, for short streams and for those cut after their
// first tiles.
constexpr int64_t kTilesWithoutData = 1024;

void CheckTileCount(const uint8_t* data, int64_t size)
{
    // SOC, then SIZ: length, capabilities, image size and offset, tile size and offset.
    if (size < 40 || data[0] != 0xFF || data[1] != 0x4F || data[2] != 0xFF || data[3] != 0x51)
        return;  // OpenJPEG says what is wrong with the header
    // Reads a big-endian 32-bit number as int64_t, so that large unsigned values do not turn
    // negative.
    const auto word = [&](int at) {
        return int64_t(data[at]) << 24 | int64_t(data[at + 1]) << 16 | int64_t(data[at + 2]) << 8 | data[at + 3];
    };
    // The markers and the fields before the image size take 8 bytes. The 40 bytes checked above
    // just cover the last word, at offset 36.
    const int64_t width = word(8), height = word(12), tileWidth = word(24), tileHeight = word(28);
    const int64_t tileLeft = word(32), tileTop = word(36);
    // Avoids a division by zero and negative counts; such headers are left to OpenJPEG to judge.
    if (tileWidth == 0 || tileHeight == 0 || tileLeft >= width || tileTop >= height)
        return;
    // Rounds up in both directions: 1000 x 600 pixels in tiles of 256 x 256 make 4 * 3 = 12 tiles.
    const int64_t tiles
        = ((width - tileLeft + tileWidth - 1) / tileWidth) * ((height - tileTop + tileHeight - 1) / tileHeight);
    // A stream of 14000 bytes may declare up to 1024 + 1000 = 2024 tiles.
    if (tiles > kTilesWithoutData + size / kTileMarkerBytes)
        throw EImagingError(
            QStringLiteral("The JPEG 2000 code stream of %1 bytes cannot hold the %2 tiles it declares.")
                .arg(size)
                .arg(tiles));
}

// Decodes a code stream in memory; consumed tells how far the decoder read.
ImagePtr DecodeCodeStream(const uint8_t* data, int64_t size, int64_t& consumed)
{
    Messages messages;
    const CodecPtr codec = MakeCodec(true, messages);
    opj_dparameters_t parameters;
    OpenJpeg().set_default_decoder_parameters(&parameters);
    if (!OpenJpeg().setup_decoder(codec.get(), &parameters))
        Fail(QStringLiteral("OpenJPEG refused the decoder's settings"), messages);
    // Threads are set before the header is read, while the codec is still being set up.
    if (size >= kThreadedDecodeBytes && OpenJpeg().has_thread_support())
        OpenJpeg().codec_set_threads(codec.get(), UsableCores());
    CheckTileCount(data, size);
    // The stream keeps the address of this local, so it is declared before the stream and
    // destroyed after it.
    MemoryInput input{data, size, 0};
    const StreamPtr stream = MakeStream(true);
    OpenJpeg().stream_set_read_function(stream.get(), ReadInput);
    OpenJpeg().stream_set_skip_function(stream.get(), SkipInput);
    OpenJpeg().stream_set_seek_function(stream.get(), SeekInput);
    // No release function is given, because the library does not own the input.
    OpenJpeg().stream_set_user_data(stream.get(), &input, nullptr);
    // OpenJPEG needs the total length to know how many bytes are left.
    OpenJpeg().stream_set_user_data_length(stream.get(), OPJ_UINT64(size));
    opj_image_t* raw = nullptr;
    const bool headerRead = OpenJpeg().read_header(stream.get(), codec.get(), &raw);
    // Taken over before any check, so an image created by a failed header read is released too.
    ImagePtr image(raw);
    if (!headerRead || !image)
        Fail(QStringLiteral("The JPEG 2000 code stream has a damaged header"), messages);
    // Only the header has been read so far; the memory for the samples is taken by the decode call
    // below.
    CheckDecodedSize(*image);
    if (!OpenJpeg().decode(codec.get(), stream.get(), image.get())
        || !OpenJpeg().end_decompress(codec.get(), stream.get()))
        Fail(QStringLiteral("The JPEG 2000 code stream could not be decoded"), messages);
    // Counts what the callbacks above handed out or passed over, measured from the start of the
    // code stream.
    consumed = input.position;
    return image;
}

// The first component's precision picks 8, 16 or 32 bits a channel: 12-bit samples go into 16-bit
// channels. More than 16 bits are accepted for a single grey channel only. Five or more components
// fall into the default and are read as grey from the first one.
DataFormat Jp2FormatFor(uint32_t components, uint32_t precision)
{
    const int32_t depth = precision <= 8 ? 0 : precision <= 16 ? 1 : 2;
    switch (components) {
    case 2: return depth == 0 ? ifA8Gray8 : depth == 1 ? ifA16Gray16 : ifUnknown;
    case 3: return depth == 0 ? ifR8G8B8 : depth == 1 ? ifR16G16B16 : ifUnknown;
    case 4: return depth == 0 ? ifA8R8G8B8 : depth == 1 ? ifA16R16G16B16 : ifUnknown;
    default: return depth == 0 ? ifGray8 : depth == 1 ? ifGray16 : ifGray32;
    }
}

// The slot (channel index within a pixel) that component i fills.
int32_t SlotOf(int32_t i, Role role, int32_t channels, ColourSpace colourSpace)
{
    // Slots follow the order in memory, which is blue, green, red, alpha.
    int32_t slot = -1;
    switch (role) {
    case Red: slot = 2; break;
    case Green:
    case Cb: slot = 1; break;
    case Blue:
    case Cr: slot = 0; break;
    case Opacity: slot = channels - 1; break;
    // With Sycc, luminance goes into the red slot, Cb into green and Cr into blue, which is where
    // SyccToRgb looks for them.
    case Luminance: slot = colourSpace == ColourSpace::Sycc ? 2 : 0; break;
    case Unspecified: break;
    }
    // A role that does not fit the format, such as Red in a grey image, falls through to the
    // placement by position.
    if (slot >= 0 && slot < channels)
        return slot;
    // By position: grey and alpha in their order, colour components blue last.
    if (channels == 1 || channels == 2 || (channels == 4 && i == 3))
        return i;
    // Components 0, 1, 2 come as red, green, blue and go into slots 2, 1, 0.
    return 2 - i;
}

// Stores one component's samples, scaled to the channel's size, into its slot.
// A subsampled sample covers dx x dy pixels; every component starts at the
// image's top-left pixel.
void StoreComponent(const opj_image_comp_t& comp, uint32_t index, int32_t slot, int32_t channelSize, TImageData& image)
{
    // A damaged stream can leave a component without samples even after the decoder has reported
    // success.
    if (!comp.data)
        throw EImagingError(QStringLiteral("The JPEG 2000 code stream holds no samples for component %1.").arg(index));
    const int32_t bpp = FindFormatInfo(image.Format)->BytesPerPixel;
    const int64_t componentMax = (int64_t(1) << comp.prec) - 1;
    // Signed samples are moved up by half their range, so -128 of an 8-bit component becomes 0 and
    // 127 becomes 255.
    const int64_t offset = comp.sgnd ? int64_t(1) << (comp.prec - 1) : 0;
    // 255, 65535 or 4294967295, for 1, 2 or 4 bytes a channel.
    const auto channelMax = uint64_t((uint64_t(1) << (8 * channelSize)) - 1);
    const bool scale = uint64_t(componentMax) != channelMax;
    for (int32_t y = 0; y < image.Height; ++y) {
        // With a step of 2, image rows 0 and 1 both take sample row 0; columns work the same way
        // below.
        const uint32_t r = uint32_t(y) / comp.dy;
        // A component with too few rows leaves the rest of its channel as ImageAllocate made it.
        if (r >= comp.h)
            break;
        const OPJ_INT32* row = comp.data + size_t(r) * comp.w;
        uint8_t* out = image.Bits.get() + (int64_t(y) * image.Width) * bpp + slot * channelSize;
        for (int32_t x = 0; x < image.Width; ++x, out += bpp) {
            const uint32_t c = uint32_t(x) / comp.dx;
            if (c >= comp.w)
                break;
            // Keeps stray decoder values inside the declared range, so they cannot wrap round when
            // stored.
            const auto v = uint64_t(std::clamp<int64_t>(int64_t(row[c]) + offset, 0, componentMax));
            // Maps the component's full range onto the channel's: a 5-bit 31 becomes 255 and 16
            // becomes 16 * 255 / 31 = 131. Even two 32-bit factors fit the 64-bit product.
            const uint64_t s = scale ? v * channelMax / uint64_t(componentMax) : v;
            switch (channelSize) {
            case 1: *out = uint8_t(s); break;
            case 2: {
                const auto w = uint16_t(s);
                // Copied bytewise, so the channel's address needs no alignment.
                std::memcpy(out, &w, 2);
                break;
            }
            default: {
                const auto d = uint32_t(s);
                std::memcpy(out, &d, 4);
                break;
            }
            }
        }
    }
}

// Converts in place: luminance, Cb and Cr are taken from slots 2, 1 and 0, and red, green and blue
// go back to the same slots. Alpha is not touched.
void SyccToRgb(TImageData& image, int32_t channelSize)
{
    const int32_t bpp = FindFormatInfo(image.Format)->BytesPerPixel;
    const int64_t count = int64_t(image.Width) * image.Height;
    for (int64_t i = 0; i < count; ++i) {
        uint8_t* p = image.Bits.get() + i * bpp;
        if (channelSize == 1) {
            YCbCrToRgb8(p[2], p[1], p[0], p[2], p[1], p[0]);
        } else {
            // The three words go through a local array, because the pixel bytes need not be
            // aligned for uint16_t.
            uint16_t w[3];
            std::memcpy(w, p, 6);
            YCbCrToRgb16(w[2], w[1], w[0], w[2], w[1], w[0]);
            std::memcpy(p, w, 6);
        }
    }
}

}  // namespace

// The numbered options are bound to the addresses of this object's fields, so a changed option
// shows up there at the next save.
TJpeg2000FileFormat::TJpeg2000FileFormat()
{
    SetUpSingleImageFormat(
        QStringLiteral("JPEG 2000 Image"), QStringLiteral("*.jp2,*.j2k,*.j2c,*.jpx,*.jpc"),
        {ifGray8, ifA8Gray8, ifGray16, ifA16Gray16, ifR8G8B8, ifA8R8G8B8, ifR16G16B16, ifA16R16G16B16});
    RegisterOption(QualityOption, &FQuality);
    RegisterOption(CodeStreamOnlyOption, &FCodeStreamOnly);
    RegisterOption(LosslessCompressionOption, &FLosslessCompression);
}

void TJpeg2000FileFormat::ValidateOptions()
{
    // A quality out of range becomes the default and is not clamped. The upper limit also keeps
    // the divisor in Jpeg2000Rate away from zero.
    if (FQuality < 1 || FQuality > 100)
        FQuality = DefaultQuality;
}

bool TJpeg2000FileFormat::IsOwnContent(IOHandle handle) { return KindOf(handle) != Kind::None; }

bool TJpeg2000FileFormat::ReadImages(IOHandle handle, TDynImageDataArray& images, bool)
{
    const Kind kind = KindOf(handle);
    if (kind == Kind::None)
        throw EImagingError(QStringLiteral("The data is neither a JP2 file nor a JPEG 2000 code stream."));
    // Kept for the absolute seek at the end; reading the whole rest of the input moves the
    // position.
    const int32_t start = CurrentIO.Tell(handle);
    std::vector<uint8_t> data(size_t(std::max(IOBytesLeft(handle), 0)));
    // Shrinks the block to what was really read, so a short read is treated like a cut file.
    data.resize(size_t(IORead(handle, data.data(), int32_t(data.size()))));

    Jp2Layout layout;
    if (kind == Kind::Jp2)
        layout = ReadJp2Layout(data.data(), int64_t(data.size()));
    else
        layout.codeStreamEnd = int64_t(data.size());
    int64_t consumed = 0;
    const ImagePtr decoded = DecodeCodeStream(data.data() + layout.codeStreamStart,
                                              layout.codeStreamEnd - layout.codeStreamStart, consumed);
    const opj_image_t& j2k = *decoded;

    // The first component decides the format for all; components of another precision are scaled
    // to the same channel size.
    const DataFormat format = Jp2FormatFor(j2k.numcomps, j2k.comps[0].prec);
    if (format == ifUnknown)
        throw EImagingError(QStringLiteral("JPEG 2000 images of %1 components with %2-bit samples are not supported.")
                                .arg(j2k.numcomps)
                                .arg(j2k.comps[0].prec));
    images.resize(1);
    TImageData& image = images[0];
    ImageAllocate(int32_t(j2k.x1 - j2k.x0), int32_t(j2k.y1 - j2k.y0), format, image);
    const FormatInfo& info = FormatInfoOf(format);
    const int32_t channels = info.ChannelCount;
    // For example ifA16Gray16 has 4 bytes and 2 channels, so 2 bytes a channel.
    const int32_t channelSize = info.BytesPerPixel / channels;
    // Components beyond the format's channels are not stored.
    const auto read = uint32_t(std::min<int64_t>(j2k.numcomps, channels));
    const std::vector<Role> roles = RolesOf(layout, read);
    for (uint32_t i = 0; i < read; ++i)
        StoreComponent(j2k.comps[i], i, SlotOf(int32_t(i), roles[i], channels, layout.colourSpace), channelSize, image);
    // Runs only after all components are in place, as each pixel needs its three values together.
    if (layout.colourSpace == ColourSpace::Sycc && channels >= 3)
        SyccToRgb(image, channelSize);
    // Leaves the input behind what the decoder took; in a JP2 file the boxes before the code
    // stream are added.
    CurrentIO.Seek(handle, start + int32_t(layout.codeStreamStart + consumed), 0);
    return true;
}

// --- Writing ---

namespace {

// The growing memory block the encoder writes. Allocation failures answer an
// error to the library instead of raising through its frames.
struct MemoryOutput {
    // Its size is the furthest position reached, while position is where the next write goes; a
    // seek back does not shorten it.
    std::vector<uint8_t> bytes;
    int64_t position = 0;

    // Grows the block to end if needed and never shrinks it; new bytes are zero.
    bool Reach(int64_t end)
    {
        try {
            if (end > int64_t(bytes.size()))
                bytes.resize(size_t(end));
            return true;
        } catch (const std::bad_alloc&) {
            return false;
        }
    }
};

// Writes at the current position and overwrites what is there, so the encoder can go back and fill
// in a value without changing the size.
OPJ_SIZE_T WriteOutput(void* buffer, OPJ_SIZE_T count, void* user)
{
    auto* output = static_cast<MemoryOutput*>(user);
    if (!output->Reach(output->position + int64_t(count)))
        return OPJ_SIZE_T(-1);
    std::memcpy(output->bytes.data() + output->position, buffer, count);
    output->position += int64_t(count);
    return count;
}

OPJ_OFF_T SkipOutput(OPJ_OFF_T count, void* user)
{
    auto* output = static_cast<MemoryOutput*>(user);
    // Moving back is allowed down to position 0; moving forward past the end fills the gap with
    // zeros.
    if (output->position + count < 0 || !output->Reach(output->position + count))
        return -1;
    output->position += count;
    return count;
}

OPJ_BOOL SeekOutput(OPJ_OFF_T position, void* user)
{
    auto* output = static_cast<MemoryOutput*>(user);
    // A seek past the end extends the block, so a later write there finds its room.
    if (position < 0 || !output->Reach(position))
        return OPJ_FALSE;
    output->position = position;
    return OPJ_TRUE;
}

// The role of written component i and the slot it is taken from.
Role WrittenRole(int32_t i, const FormatInfo& info)
{
    // Alpha has to be tested first, or the second component of a grey image with alpha would be
    // named Luminance.
    if (info.HasAlphaChannel && i == info.ChannelCount - 1)
        return Opacity;
    if (info.HasGrayChannel)
        return Luminance;
    // Colour components are written as red, green, blue, the reverse of their order in memory.
    return Role(Red + i);
}

// The inverse of the reader's slots: component 0 of a colour image is Red and is fetched from slot
// 2. Blue and Luminance both lie in slot 0.
int32_t WrittenSlot(Role role, const FormatInfo& info)
{
    switch (role) {
    case Red: return 2;
    case Green: return 1;
    case Opacity: return info.ChannelCount - 1;
    default: return 0;
    }
}

// Splits the interleaved pixels into one 32-bit plane per component and encodes them into memory.
// The result is a bare code stream without boxes.
std::vector<uint8_t> EncodeCodeStream(const TImageData& image, const FormatInfo& info, float rate)
{
    const int32_t channels = info.ChannelCount;
    const int32_t channelSize = info.BytesPerPixel / channels;
    std::array<opj_image_cmptparm_t, 4> parameters;
    // Fields not set below must be zero; among them is the sign flag, so the samples count as
    // unsigned.
    std::memset(parameters.data(), 0, sizeof parameters);
    for (int32_t i = 0; i < channels; ++i) {
        opj_image_cmptparm_t& p = parameters[size_t(i)];
        p.dx = p.dy = 1;
        p.w = OPJ_UINT32(image.Width);
        p.h = OPJ_UINT32(image.Height);
        p.prec = OPJ_UINT32(channelSize * 8);
    }
    const ImagePtr j2k(OpenJpeg().image_create(OPJ_UINT32(channels), parameters.data(),
                                               info.HasGrayChannel ? OPJ_CLRSPC_GRAY : OPJ_CLRSPC_SRGB));
    if (!j2k)
        throw EImagingError(
            QStringLiteral("OpenJPEG could not create an image of %1 x %2 pixels.").arg(image.Width).arg(image.Height));
    // The create call receives only the components' sizes, so the picture's own area has to be set
    // here.
    j2k->x0 = j2k->y0 = 0;
    j2k->x1 = OPJ_UINT32(image.Width);
    j2k->y1 = OPJ_UINT32(image.Height);
    const int64_t count = int64_t(image.Width) * image.Height;
    for (int32_t i = 0; i < channels; ++i) {
        // Starts at the component's slot in the first pixel and then steps by whole pixels, which
        // works because rows have no padding.
        const uint8_t* p = image.Bits.get() + WrittenSlot(WrittenRole(i, info), info) * channelSize;
        OPJ_INT32* out = j2k->comps[i].data;
        for (int64_t k = 0; k < count; ++k, p += info.BytesPerPixel) {
            // Right as it stands for 8-bit channels; for 16-bit ones the copy below replaces it
            // without needing alignment.
            uint16_t w = *p;
            if (channelSize == 2)
                std::memcpy(&w, p, 2);
            out[k] = w;
        }
    }

    Messages messages;
    const CodecPtr codec = MakeCodec(false, messages);
    opj_cparameters_t settings;
    OpenJpeg().set_default_encoder_parameters(&settings);
    // Six resolutions, fewer for pictures too small to halve that often.
    const int32_t shortSide = std::min(image.Width, image.Height);
    // Each further resolution halves the picture. A short side of 20 gives floor(4.32) + 1 = 5, a
    // side of 1 gives 1, and 32 or more reaches the limit of 6.
    settings.numresolution = std::min(6, int32_t(std::floor(std::log2(double(shortSide)))) + 1);
    settings.tcp_numlayers = 1;
    // Makes the encoder distribute the data by the rate set below, for the single quality layer.
    // The rate is a compression ratio, and 0 stands for lossless.
    settings.cp_disto_alloc = 1;
    settings.tcp_rates[0] = rate;
    if (!OpenJpeg().setup_encoder(codec.get(), &settings, j2k.get()))
        Fail(QStringLiteral("OpenJPEG refused the encoder's settings"), messages);
    // Declared before the stream, which keeps its address and must be destroyed first.
    MemoryOutput output;
    const StreamPtr stream = MakeStream(false);
    OpenJpeg().stream_set_write_function(stream.get(), WriteOutput);
    OpenJpeg().stream_set_skip_function(stream.get(), SkipOutput);
    OpenJpeg().stream_set_seek_function(stream.get(), SeekOutput);
    OpenJpeg().stream_set_user_data(stream.get(), &output, nullptr);
    // The three steps have to run in this order, and the first failure stops the chain. The last
    // one completes the stream, so the bytes are not usable before it.
    if (!OpenJpeg().start_compress(codec.get(), j2k.get(), stream.get())
        || !OpenJpeg().encode(codec.get(), stream.get()) || !OpenJpeg().end_compress(codec.get(), stream.get()))
        Fail(QStringLiteral("The picture could not be encoded as JPEG 2000"), messages);
    // The move is needed: a member of a local object would otherwise be copied.
    return std::move(output.bytes);
}

// The length counts its own 8 header bytes, so the 4-byte signature content makes a box of 12,
// which is the first number KindOf compares.
void AppendBox(std::vector<uint8_t>& out, const char (&type)[5], const std::vector<uint8_t>& content)
{
    AppendBE32(out, uint32_t(8 + content.size()));
    AppendBE32(out, BoxType(type));
    out.insert(out.end(), content.begin(), content.end());
}

// The JP2 boxes in front of the code stream: signature, file type and the
// header with image size, colour space and one channel definition a component.
std::vector<uint8_t> Jp2Prefix(const TImageData& image, const FormatInfo& info, size_t codeStreamSize)
{
    const int32_t channels = info.ChannelCount;
    const int32_t precision = info.BytesPerPixel / channels * 8;
    std::vector<uint8_t> ihdr, colr, cdef, header, out;
    AppendBE32(ihdr, uint32_t(image.Height));
    AppendBE32(ihdr, uint32_t(image.Width));
    AppendBE16(ihdr, uint16_t(channels));
    // The depth is stored as one less than the bits, so 8-bit channels give 7. The 7 after it is
    // the compression type for JPEG 2000.
    ihdr.insert(ihdr.end(), {uint8_t(precision - 1), 7, 0, 0});
    // Method 1 followed by the two bytes that ReadHeaderBox skips; the number after them is 17 for
    // grey and 16 for sRGB.
    colr.insert(colr.end(), {1, 0, 0});
    AppendBE32(colr, info.HasGrayChannel ? 17 : 16);
    AppendBE16(cdef, uint16_t(channels));
    for (int32_t i = 0; i < channels; ++i) {
        const Role role = WrittenRole(i, info);
        // The reverse of RolesOf: red, green and blue get 1, 2 and 3, luminance gets 1, and
        // opacity gets 0 for the whole picture.
        const uint32_t association = role == Opacity ? 0 : role == Luminance ? 1 : uint32_t(role - Red + 1);
        AppendBE16(cdef, uint16_t(i));
        AppendBE16(cdef, uint16_t(role == Opacity ? 1 : 0));
        AppendBE16(cdef, uint16_t(association));
    }
    AppendBox(header, "ihdr", ihdr);
    AppendBox(header, "colr", colr);
    AppendBox(header, "cdef", cdef);
    // The signature has to come first, as KindOf looks at the first 8 bytes, and the header box
    // has to stand before the code stream for ReadJp2Layout to see it.
    AppendBox(out, "jP  ", {0x0D, 0x0A, 0x87, 0x0A});
    AppendBox(out, "ftyp", {'j', 'p', '2', ' ', 0, 0, 0, 0, 'j', 'p', '2', ' '});
    AppendBox(out, "jp2h", header);
    // Only the header of the last box is written here; WriteImages sends the code stream right
    // behind it, which saves a second copy in memory.
    AppendBE32(out, uint32_t(8 + codeStreamSize));
    AppendBE32(out, BoxType("jp2c"));
    return out;
}

}  // namespace

// Gives the compression ratio for the encoder, with 0 for lossless. The target size is a share of
// the raw size that falls with quality, plus a fixed allowance that grows with the channels.
// Quality 90 gives d = 25 and a share of 100 / 625 = 0.16: 3,000,000 raw bytes in 3 channels aim
// at 480,000 + 550 + 284 = 480,834 bytes, a ratio of about 6.24. Quality must stay below 115 and
// rawBytes above 0.
float Jpeg2000Rate(int32_t quality, bool lossless, int64_t rawBytes, int32_t channels)
{
    if (lossless)
        return 0.0f;
    const float d = float(115 - quality);
    const auto raw = float(rawBytes);
    const float target = raw * (100.0f / (d * d)) + 550.0f + float(channels - 1) * 142.0f;
    return 1.0f / (target / raw);
}

bool TJpeg2000FileFormat::WriteImages(IOHandle handle, TImageSpan images, int32_t index)
{
    TSaveableImage saveable;
    if (!MakeSaveable(images[size_t(index)], saveable))
        return false;
    const TImageData& image = saveable.Image();
    const FormatInfo& info = FormatInfoOf(image.Format);
    // The raw size is that of the converted image, so a picture widened by MakeSupported is
    // measured with its new channels.
    const float rate = Jpeg2000Rate(FQuality, FLosslessCompression != 0, int64_t(image.Size), info.ChannelCount);
    const std::vector<uint8_t> codeStream = EncodeCodeStream(image, info, rate);
    // IOWrite takes its count as int32_t, and the box length is a 32-bit field; the margin leaves
    // room for the box prefix.
    if (int64_t(codeStream.size()) > int64_t(INT32_MAX) - 1024)
        throw EImagingError(QStringLiteral("The JPEG 2000 code stream is larger than 2 GiB."));
    // Without the prefix the output is a bare code stream, which KindOf recognises by its own
    // markers.
    if (!FCodeStreamOnly) {
        const std::vector<uint8_t> prefix = Jp2Prefix(image, info, codeStream.size());
        IOWrite(handle, prefix.data(), int32_t(prefix.size()));
    }
    IOWrite(handle, codeStream.data(), int32_t(codeStream.size()));
    return true;
}

// Picks the nearest format the encoder can take. The order of the tests matters: floating-point
// formats are caught before the grey and size tests, and indexed ones before their bytes per
// channel are judged.
void TJpeg2000FileFormat::MakeSupported(TImageData& image, const FormatInfo& info)
{
    DataFormat target;
    if (info.IsFloatingPoint)
        target = info.ChannelCount == 1 ? ifGray16 : ifA16R16G16B16;
    else if (info.HasGrayChannel)
        target = info.HasAlphaChannel ? ifA16Gray16 : ifGray16;
    else if (info.IsIndexed)
        target = ifA8R8G8B8;
    else if (info.BytesPerPixel / info.ChannelCount <= 1)
        target = info.HasAlphaChannel ? ifA8R8G8B8 : ifR8G8B8;
    else
        target = info.HasAlphaChannel ? ifA16R16G16B16 : ifR16G16B16;
    ImageConvert(image, target);
}
