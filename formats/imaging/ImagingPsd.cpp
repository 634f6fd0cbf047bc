/*
 * Loads the merged image of a Photoshop document and saves an image as such a document, if wanted
 * with a single layer. Reading walks the sections in file order, skips resources and layers by
 * their lengths, and then spreads the channel planes over the interleaved pixels one row at a
 * time. Saving gathers the planes again and builds the whole document in memory, because lengths
 * that come early in the file are known only after the rows behind them are packed. Both
 * directions use PsdSlotOf for the place of a file channel within a pixel, so a change there
 * affects loading and saving alike.
 */
#include "formats/imaging/ImagingPsd.h"

#include "formats/imaging/ImagingColors.h"
#include "formats/imaging/ImagingFormats.h"
#include "formats/imaging/ImagingStreamUtils.h"
#include "formats/imaging/ImagingUtility.h"
#include "platform/core/Limits.h"

#include "platform/core/ByteReader.h"
#include "platform/core/ByteWriter.h"

#include <QtEndian>

#include <algorithm>
#include <cstring>
#include <string_view>

namespace {

// The sum of the fields that Parse reads: 4 + 2 + 6 + 2 + 4 + 4 + 2 + 2.
constexpr int32_t kPsdHeaderSize = 26;
// Photoshop's own bounds for version 1 documents.
constexpr int32_t kMaxChannels = 56;
constexpr uint32_t kMaxSide = 30000;

// Values of the mode field in the file. Bitmap documents have no case in PsdFormatFor and are
// refused through ifUnknown.
enum ColorMode : uint16_t {
    cmBitmap = 0,
    cmGray = 1,
    cmIndexed = 2,
    cmRGB = 3,
    cmCMYK = 4,
    cmMultichannel = 7,
    cmDuotone = 8,
    cmLab = 9
};

using PsdBytes = ByteReader<EImagingError>;

// The header in machine order. It is not an image of the file bytes, as the six reserved bytes
// have no field, so it has to be filled through Parse.
struct PsdHeader {
    char signature[4];
    uint16_t version;
    uint16_t channels;
    uint32_t height, width;
    uint16_t depth, mode;

    // Needs 26 readable bytes at p and checks no values; IsPsd and ReadImages do that.
    static PsdHeader Parse(const uint8_t* p)
    {
        PsdBytes b(p, kPsdHeaderSize, QStringLiteral("PSD header"));
        PsdHeader h{};
        b.Read(h.signature, 4);
        h.version = b.BE16();
        b.Skip(6);
        h.channels = b.BE16();
        h.height = b.BE32();
        h.width = b.BE32();
        h.depth = b.BE16();
        h.mode = b.BE16();
        return h;
    }
    // Version 1 alone is accepted; the large-document variant carries version 2 and uses wider
    // length fields.
    bool IsPsd() const { return std::memcmp(signature, "8BPS", 4) == 0 && version == 1; }
};

// Chooses the pixel format from mode, depth and channel count; ifUnknown means the document is
// refused. One channel beyond the colours is taken as alpha: 8-bit RGB with 3 channels becomes
// ifR8G8B8, with 4 or more ifA8R8G8B8. Two channels in a colour mode fit nothing at 8 or 16 bits.
DataFormat PsdFormatFor(const PsdHeader& h)
{
    const int32_t c = h.channels;
    auto pick = [c](DataFormat one, DataFormat more) { return c == 1 ? one : more; };
    auto pickRgb = [c](DataFormat three, DataFormat more) { return c == 3 ? three : c > 3 ? more : ifUnknown; };
    switch (h.mode) {
    case cmGray:
    case cmDuotone:
        if (h.depth == 8)
            return pick(ifGray8, ifA8Gray8);
        if (h.depth == 16)
            return pick(ifGray16, ifA16Gray16);
        if (h.depth == 32 && c == 1)
            return ifR32F;
        return ifUnknown;
    case cmIndexed: return h.depth == 8 ? ifIndex8 : ifUnknown;
    case cmRGB:
    case cmCMYK:
    case cmMultichannel:
    case cmLab:
        if (h.depth == 8)
            return pickRgb(ifR8G8B8, ifA8R8G8B8);
        if (h.depth == 16)
            return pickRgb(ifR16G16B16, ifA16R16G16B16);
        // Four floats a pixel even without an alpha in the file; ReadImages then fills the alpha
        // of three-channel documents itself.
        if (h.depth == 32)
            return ifA32R32G32B32F;
        return ifUnknown;
    default: return ifUnknown;
    }
}

// The slot of the pixel that file channel i fills, or -1 when the channel is
// not kept: red, green, blue land in the blue-green-red memory order; with an
// alpha slot (or the index of Index8) the channel after the colours fills it.
int32_t PsdSlotOf(int32_t i, const FormatInfo& info, bool cmyk)
{
    // With four channels and alpha, file channels 0, 1, 2, 3 go to slots 2, 1, 0, 3. For CMYK the
    // fourth channel is an ink and not alpha, so the order is simply reversed: 3, 2, 1, 0.
    const int32_t channels = info.ChannelCount;
    int32_t slot;
    if (info.HasAlphaChannel && !cmyk)
        slot = i == channels - 1 ? i : channels - i - 2;
    else
        slot = channels - i - 1;
    // Surplus channels come out negative by the formulas as well: channel 4 of a four-channel
    // pixel with alpha gives 4 - 4 - 2 = -2. Callers therefore have to test for a value below
    // zero, not for -1.
    return i > 4 ? -1 : slot;
}

uint32_t ReadBE32(IOHandle handle, const char* what)
{
    uint8_t raw[4];
    if (IORead(handle, raw, 4) < 4)
        throw EImagingError(QStringLiteral("The PSD file ends in its %1.").arg(QLatin1String(what)));
    return qFromBigEndian<uint32_t>(raw);
}

// The length of the next section, checked against what the input still holds.
int32_t SectionLength(IOHandle handle, const char* what)
{
    const uint32_t length = ReadBE32(handle, what);
    const int32_t left = IOBytesLeft(handle);
    // Compared as unsigned, so a length of 2 GiB or more is refused and not turned negative. A
    // length that passes fits the int32_t returned and can be used for a seek.
    if (length > uint32_t(std::max(left, 0)))
        throw EImagingError(QStringLiteral("The PSD %1 of %2 bytes runs past the end of the file (%3 bytes left).")
                                .arg(QLatin1String(what))
                                .arg(length)
                                .arg(left));
    return int32_t(length);
}

// Brings a row from the big-endian order of the file to machine order, in place. Single bytes need
// nothing. The row is a byte buffer, hence the unaligned access.
void SwapRow(uint8_t* row, int32_t samples, int32_t channelSize)
{
    if (channelSize == 2)
        for (int32_t i = 0; i < samples; ++i)
            qToUnaligned(qFromBigEndian<uint16_t>(row + 2 * i), row + 2 * i);
    else if (channelSize == 4)
        for (int32_t i = 0; i < samples; ++i)
            qToUnaligned(qFromBigEndian<uint32_t>(row + 4 * i), row + 4 * i);
}

// Copies one channel row (machine order) into its slot of every pixel.
void ScatterRow(const uint8_t* row, uint8_t* pixels, int32_t width, int32_t bpp, int32_t slot, int32_t channelSize)
{
    // With one channel a pixel the row already is the image row.
    if (bpp == channelSize) {
        std::memcpy(pixels, row, size_t(width) * size_t(channelSize));
        return;
    }
    // Starts at the slot in the first pixel and goes on by whole pixels: slot 2 of a 4-byte pixel
    // fills bytes 2, 6, 10 and so on.
    uint8_t* p = pixels + slot * channelSize;
    if (channelSize == 1) {
        for (int32_t x = 0; x < width; ++x, p += bpp)
            *p = row[x];
        return;
    }
    for (int32_t x = 0; x < width; ++x, p += bpp)
        std::memcpy(p, row + int64_t(x) * channelSize, size_t(channelSize));
}

// Converts in place, so all four inks have to be in the image first. PsdSlotOf put cyan in slot 3
// and black in slot 0, and the file stores inks inverted, with full meaning no ink; that is why
// the slots are subtracted and passed in reverse. The result goes back as blue, green, red with
// full alpha.
template <class T, void (*Convert)(T, T, T, T, T&, T&, T&)>
void CmykPixelsToRgb(TImageData& image, T full)
{
    auto* p = reinterpret_cast<T*>(image.Bits.get());
    const int64_t count = int64_t(image.Width) * image.Height;
    for (int64_t i = 0; i < count; ++i, p += 4) {
        T pixel[4];
        std::memcpy(pixel, p, sizeof pixel);
        T r, g, b;
        Convert(T(full - pixel[3]), T(full - pixel[2]), T(full - pixel[1]), T(full - pixel[0]), r, g, b);
        pixel[0] = b, pixel[1] = g, pixel[2] = r, pixel[3] = full;
        std::memcpy(p, pixel, sizeof pixel);
    }
}

// For documents of three float channels, where no file channel fills the alpha. A pixel is 16
// bytes and the alpha is its last float, at offset 12.
void FillFloatAlpha(TImageData& image)
{
    const float one = 1.0f;
    const int64_t count = int64_t(image.Width) * image.Height;
    for (int64_t i = 0; i < count; ++i)
        std::memcpy(image.Bits.get() + i * 16 + 12, &one, 4);
}

}  // namespace

// Reads packets of a signed header byte and data. A header of 2 copies the next 3 bytes, a header
// of -2 repeats the next byte 3 times, and -128 does nothing. Decoding stops when either buffer is
// used up, and what is left of dest is not touched, so the caller has to clear it beforehand.
void PsdDecodePackBits(const uint8_t* source, int32_t sourceSize, uint8_t* dest, int32_t destSize)
{
    while (sourceSize > 0 && destSize > 0) {
        const auto header = int8_t(*source++);
        --sourceSize;
        if (header >= 0) {
            // Cut to what both buffers still hold, so a header that promises too much neither
            // reads nor writes past the end.
            const int32_t count = std::min({header + 1, sourceSize, destSize});
            std::memcpy(dest, source, size_t(count));
            source += count, sourceSize -= count;
            dest += count, destSize -= count;
        } else if (header != -128) {
            // A repeat header at the very end has no byte to repeat.
            if (sourceSize == 0)
                break;
            const int32_t count = std::min(1 - header, destSize);
            std::memset(dest, *source++, size_t(count));
            --sourceSize;
            dest += count, destSize -= count;
        }
    }
}

// Appends one packed row to out. Three or more equal bytes become a repeat packet, the rest goes
// into literal packets: 5 5 5 9 is written as 254, 5, 0, 9. Rows are packed separately because the
// format stores a length for each.
void PsdEncodePackBits(const uint8_t* row, int32_t size, std::vector<uint8_t>& out)
{
    int32_t pos = 0;
    while (pos < size) {
        int32_t run = 1;
        // A run ends at 128 bytes, which gives the header 1 - 128 = -127; the value -128, which
        // decoders skip, is never written.
        while (run < 128 && pos + run < size && row[pos + run] == row[pos])
            ++run;
        // Two equal bytes stay in the literal packet, as a repeat packet of their own would save
        // nothing.
        if (run >= 3) {
            out.push_back(uint8_t(int8_t(1 - run)));
            out.push_back(row[pos]);
            pos += run;
            continue;
        }
        int32_t count = 0;
        while (count < 128 && pos + count < size) {
            const int32_t at = pos + count;
            const bool startsTriple = at + 2 < size && row[at] == row[at + 1] && row[at] == row[at + 2];
            // A literal ends before a run of three, and also before the last byte of the row,
            // which gets its own packet: 1 2 3 becomes 1, 1, 2, 0, 3. The test for count lets a
            // packet that starts at the last byte take it; without it the loop would make no
            // progress there.
            if (count > 0 && (startsTriple || at == size - 1))
                break;
            ++count;
        }
        out.push_back(uint8_t(count - 1));
        out.insert(out.end(), row + pos, row + pos + count);
        pos += count;
    }
}

TPSDFileFormat::TPSDFileFormat()
{
    SetUpSingleImageFormat(QStringLiteral("Photoshop Image"), QStringLiteral("*.psd,*.pdd"),
                           {ifIndex8, ifGray8, ifA8Gray8, ifGray16, ifA16Gray16, ifR8G8B8, ifA8R8G8B8, ifR16G16B16,
                            ifA16R16G16B16, ifR32F, ifA32R32G32B32F});
    RegisterOption(SaveAsLayerOption, &FSaveAsLayer);
}

bool TPSDFileFormat::IsOwnContent(IOHandle handle)
{
    uint8_t raw[kPsdHeaderSize];
    // Parse runs after PeekBytes has succeeded and not otherwise, because raw is not initialised.
    return handle && PeekBytes(handle, raw, kPsdHeaderSize) && PsdHeader::Parse(raw).IsPsd();
}

// Loads the merged image alone. Faults in the header or section lengths throw, while pixel data
// that ends early keeps the rows read so far.
bool TPSDFileFormat::ReadImages(IOHandle handle, TDynImageDataArray& images, bool)
{
    uint8_t raw[kPsdHeaderSize] = {};
    if (IORead(handle, raw, kPsdHeaderSize) < kPsdHeaderSize)
        throw EImagingError(QStringLiteral("The PSD header is cut short."));
    const PsdHeader h = PsdHeader::Parse(raw);
    if (h.channels < 1 || h.channels > kMaxChannels)
        throw EImagingError(
            QStringLiteral("A PSD document holds 1 to %1 channels, not %2.").arg(kMaxChannels).arg(h.channels));
    if (h.width < 1 || h.height < 1 || h.width > kMaxSide || h.height > kMaxSide)
        throw EImagingError(QStringLiteral("The PSD document's size %1 x %2 lies outside 1 to %3 pixels a side.")
                                .arg(h.width)
                                .arg(h.height)
                                .arg(kMaxSide));
    const DataFormat format = PsdFormatFor(h);
    if (format == ifUnknown)
        throw EImagingError(QStringLiteral("PSD colour mode %1 with %2 bits and %3 channels is not supported.")
                                .arg(h.mode)
                                .arg(h.depth)
                                .arg(h.channels));
    const bool cmyk = h.mode == cmCMYK;
    // PsdFormatFor would take these as plain colour, but CmykPixelsToRgb needs four samples in
    // each pixel and exists for 8 and 16 bits.
    if (cmyk && (h.channels < 4 || h.depth == 32))
        throw EImagingError(QStringLiteral("A CMYK document needs four channels of 8 or 16 bits, not %1 of %2 bits.")
                                .arg(h.channels)
                                .arg(h.depth));

    // Colour-mode data: the colour table of indexed documents, read within its section.
    const int32_t colorDataLength = SectionLength(handle, "colour-mode data");
    // Zeroed, so a colour table shorter than 768 bytes leaves the missing entries at 0.
    uint8_t table[768] = {};
    int32_t tableBytes = 0;
    if (h.mode == cmIndexed)
        tableBytes = IORead(handle, table, std::min(colorDataLength, 768));
    // Skips what the table read did not take, so the position ends behind the section whether it
    // was read in full, in part or, for other modes, not at all.
    CurrentIO.Seek(handle, colorDataLength - tableBytes, 1);
    // SectionLength reads the length first and leaves the position just behind it, from where the
    // relative seek passes the section.
    CurrentIO.Seek(handle, SectionLength(handle, "image resources"), 1);
    CurrentIO.Seek(handle, SectionLength(handle, "layer and mask information"), 1);

    uint8_t code[2] = {};
    if (IORead(handle, code, 2) < 2)
        throw EImagingError(QStringLiteral("The PSD file ends before its merged image."));
    const uint16_t compression = qFromBigEndian<uint16_t>(code);
    if (compression > 1)
        throw EImagingError(QStringLiteral("PSD compression %1 is not supported.").arg(compression));
    const bool packBits = compression == 1;
    // The length table has an entry for each row of each channel, including channels that are not
    // kept. At the bounds tested above this is 56 x 30000 rows, so twice the number still fits 32
    // bits.
    const int64_t rowCount = int64_t(h.channels) * h.height;
    std::vector<uint16_t> rowLengths;
    if (packBits) {
        // Tested before the table is allocated, so a false channel count or height costs no
        // memory.
        if (rowCount * 2 > IOBytesLeft(handle))
            throw EImagingError(
                QStringLiteral("The PSD row-length table of %1 rows runs past the end of the file.").arg(rowCount));
        std::vector<uint8_t> rawTable(size_t(rowCount * 2));
        IORead(handle, rawTable.data(), int32_t(rawTable.size()));
        rowLengths.resize(size_t(rowCount));
        for (size_t i = 0; i < rowLengths.size(); ++i)
            rowLengths[i] = qFromBigEndian<uint16_t>(rawTable.data() + 2 * i);
    }

    const FormatInfo& info = FormatInfoOf(format);
    const int32_t channelSize = info.BytesPerPixel / info.ChannelCount;
    // Cannot overflow: at most 30000 samples of 4 bytes.
    const int32_t rowBytes = int32_t(h.width) * channelSize;
    if (!packBits && IOBytesLeft(handle) < rowBytes)
        throw EImagingError(QStringLiteral("The PSD file holds less than one row of its merged image."));
    CheckDataCanFill(QStringLiteral("PSD"), h.width, h.height, int64_t(rowBytes) * rowCount, IOBytesLeft(handle),
                     packBits ? limits::RunLengthExpansion : limits::RawExpansion);

    images.resize(1);
    TImageData& image = images[0];
    ImageAllocate(int32_t(h.width), int32_t(h.height), format, image);
    if (h.mode == cmIndexed)
        for (int32_t i = 0; i < 256; ++i) {
            // The table holds 256 red values, then 256 green, then 256 blue.
            Color32& c = image.Palette[i];
            c.R = table[i], c.G = table[256 + i], c.B = table[512 + i], c.A = 255;
        }

    const int32_t bpp = info.BytesPerPixel;
    const int64_t imageRowBytes = int64_t(image.Width) * bpp;
    // One buffer of the longest packed row serves every row. The table has at least one entry,
    // since channels and height were found to be 1 or more.
    const int32_t largestRow = packBits ? *std::max_element(rowLengths.begin(), rowLengths.end()) : 0;
    std::vector<uint8_t> packed(static_cast<size_t>(largestRow)), row(static_cast<size_t>(rowBytes));
    bool complete = true;
    for (int32_t i = 0; i < h.channels && complete; ++i) {
        const int32_t slot = PsdSlotOf(i, info, cmyk);
        const uint16_t* lengths = packBits ? rowLengths.data() + int64_t(i) * h.height : nullptr;
        // A channel without a slot still has to be passed to reach the next one. Raw data has a
        // fixed size; packed data takes the sum of its row lengths.
        if (slot < 0) {
            int64_t skip = int64_t(h.height) * rowBytes;
            if (packBits) {
                skip = 0;
                for (uint32_t y = 0; y < h.height; ++y)
                    skip += lengths[y];
            }
            // When the rest of the file is shorter than the channel, no later channel can follow
            // and the loop ends. Otherwise skip is at most the bytes left and fits the cast.
            if (skip > IOBytesLeft(handle))
                break;
            CurrentIO.Seek(handle, int32_t(skip), 1);
            continue;
        }
        for (int32_t y = 0; y < image.Height; ++y) {
            if (packBits) {
                // Cleared for each row, as a packed row may decode to fewer bytes than the width
                // needs and would otherwise show samples of the row before.
                std::fill(row.begin(), row.end(), uint8_t(0));
                const int32_t got = IORead(handle, packed.data(), lengths[y]);
                PsdDecodePackBits(packed.data(), got, row.data(), rowBytes);
                complete = got == lengths[y];
            } else {
                complete = IORead(handle, row.data(), rowBytes) == rowBytes;
            }
            // A row that was cut off is dropped whole, and the outer loop ends too through the
            // same flag.
            if (!complete)
                break;
            // Has to come before ScatterRow, which copies samples as they are.
            SwapRow(row.data(), image.Width, channelSize);
            ScatterRow(row.data(), image.Bits.get() + y * imageRowBytes, image.Width, bpp, slot, channelSize);
        }
    }

    // Runs after the channel loop because the conversion overwrites the inks in place. The last
    // argument is the full value of a sample.
    if (cmyk && channelSize == 1)
        CmykPixelsToRgb<uint8_t, CmykToRgb8>(image, 255);
    else if (cmyk)
        CmykPixelsToRgb<uint16_t, CmykToRgb16>(image, 65535);
    if (format == ifA32R32G32B32F && h.channels == 3)
        FillFloatAlpha(image);
    return true;
}

namespace {

// Gathers file channel i of row y as stored: its slot's samples, big-endian.
void GatherRow(const TImageData& image, const FormatInfo& info, int32_t slot, int32_t y, std::vector<uint8_t>& row)
{
    // The counterpart of ScatterRow and SwapRow in one pass. The caller has to size row for a
    // whole row of samples, since nothing is appended.
    const int32_t bpp = info.BytesPerPixel, channelSize = bpp / info.ChannelCount;
    const uint8_t* p = image.Bits.get() + int64_t(y) * image.Width * bpp + slot * channelSize;
    uint8_t* d = row.data();
    for (int32_t x = 0; x < image.Width; ++x, p += bpp, d += channelSize) {
        if (channelSize == 1)
            *d = *p;
        else if (channelSize == 2)
            qToBigEndian(qFromUnaligned<uint16_t>(p), d);
        else
            qToBigEndian(qFromUnaligned<uint32_t>(p), d);
    }
}

// The rows of one channel: raw, or PackBits with each row's length written
// into the table at tableAt (which the caller has reserved in out).
void AppendChannel(const TImageData& image, const FormatInfo& info, int32_t slot, bool packBits, size_t tableAt,
                   std::vector<uint8_t>& out)
{
    const int32_t rowBytes = image.Width * (info.BytesPerPixel / info.ChannelCount);
    std::vector<uint8_t> row(static_cast<size_t>(rowBytes));
    for (int32_t y = 0; y < image.Height; ++y) {
        GatherRow(image, info, slot, y, row);
        if (!packBits) {
            out.insert(out.end(), row.begin(), row.end());
            continue;
        }
        const size_t before = out.size();
        // The packed length is taken from how far out has grown, so nothing else may be appended
        // between the two lines.
        PsdEncodePackBits(row.data(), rowBytes, out);
        // The table is addressed by its offset, because packing can move the storage of out and
        // would leave a pointer dangling.
        PutBE16(out.data() + tableAt + size_t(y) * 2, uint16_t(out.size() - before));
    }
}

// The layer section with the one layer "Layer 0" holding the image's pixels.
std::vector<uint8_t> LayerSection(const TImageData& image, const FormatInfo& info, bool alpha)
{
    const int32_t channels = info.ChannelCount;
    std::vector<uint8_t> layers;
    // A negative layer count is the format's sign that the first alpha channel of the merged image
    // holds its transparency.
    AppendBE16(layers, uint16_t(alpha ? -1 : 1));
    // The layer's rectangle as top, left, bottom, right; it covers the whole image.
    for (uint32_t v : {0u, 0u, uint32_t(image.Height), uint32_t(image.Width)})
        AppendBE32(layers, v);
    AppendBE16(layers, uint16_t(channels));
    // Start of the channel entries, 6 bytes each: a 2-byte id and a 4-byte length.
    const size_t channelTable = layers.size();
    for (int32_t i = 0; i < channels; ++i) {
        // Colours are numbered from 0 and transparency has the id -1. The length after it is a
        // placeholder that the loop over the channel data fills in.
        AppendBE16(layers, uint16_t(alpha && i == channels - 1 ? -1 : i));
        AppendBE32(layers, 0);
    }
    // Signature and key of the normal blend mode.
    for (char c : std::string_view("8BIMnorm"))
        layers.push_back(uint8_t(c));
    // Full opacity, then clipping, flags and a filler byte at 0.
    layers.insert(layers.end(), {255, 0, 0, 0});
    // The size of the extra data that follows: 4 bytes for the empty mask, 4 for the empty
    // blending ranges and 8 for the name, which is one length byte and 7 characters. Another name
    // would change this number and might need padding to a multiple of 4.
    AppendBE32(layers, 16);
    AppendBE32(layers, 0);
    AppendBE32(layers, 0);
    layers.push_back(7);
    for (char c : std::string_view("Layer 0"))
        layers.push_back(uint8_t(c));
    // Unlike the merged image, each layer channel has its own compression code and its own
    // row-length table in front of its rows.
    for (int32_t i = 0; i < channels; ++i) {
        const size_t start = layers.size();
        AppendBE16(layers, 1);
        const size_t table = layers.size();
        layers.resize(layers.size() + size_t(image.Height) * 2);
        AppendChannel(image, info, PsdSlotOf(i, info, false), true, table, layers);
        // The stored length counts the compression code and the row-length table as well as the
        // packed rows. The offset i x 6 + 2 steps over the id of entry i.
        PutBE32(layers.data() + channelTable + size_t(i) * 6 + 2, uint32_t(layers.size() - start));
    }
    // Photoshop keeps the layer information at an even length.
    if (layers.size() % 2)
        layers.push_back(0);
    std::vector<uint8_t> section;
    // Taken after the padding, so the length includes the padding byte.
    AppendBE32(section, uint32_t(layers.size()));
    section.insert(section.end(), layers.begin(), layers.end());
    AppendBE32(section, 0);  // global layer-mask information
    return section;
}

}  // namespace

// Builds the document in a vector and writes it with one call, so an error while building leaves
// the output untouched.
bool TPSDFileFormat::WriteImages(IOHandle handle, TImageSpan images, int32_t index)
{
    TSaveableImage saveable;
    if (!MakeSaveable(images[size_t(index)], saveable))
        return false;
    const TImageData& image = saveable.Image();
    const FormatInfo& info = FormatInfoOf(image.Format);
    const int32_t channels = info.ChannelCount, channelSize = info.BytesPerPixel / channels;

    std::vector<uint8_t> out;
    for (char c : std::string_view("8BPS"))
        out.push_back(uint8_t(c));
    AppendBE16(out, 1);
    // The six reserved bytes of the header, as zeros.
    out.resize(out.size() + 6);
    AppendBE16(out, uint16_t(channels));
    AppendBE32(out, uint32_t(image.Height));
    AppendBE32(out, uint32_t(image.Width));
    AppendBE16(out, uint16_t(channelSize * 8));
    // A format with one channel and no gray flag, such as a single float, is saved as gray too.
    AppendBE16(out, info.IsIndexed ? cmIndexed : (info.HasGrayChannel || channels == 1) ? cmGray : cmRGB);
    if (info.IsIndexed) {
        AppendBE32(out, 768);
        // The file wants all reds, then greens, then blues; blue is first in memory, so the
        // channels are taken from 2 down to 0.
        for (int32_t c = 2; c >= 0; --c)
            for (int32_t i = 0; i < 256; ++i)
                out.push_back(image.Palette[i].Channels[c]);
    } else {
        AppendBE32(out, 0);
    }
    AppendBE32(out, 0);  // image resources
    // Indexed documents have no layers in Photoshop (other readers refuse them).
    if (FSaveAsLayer && channelSize < 4 && !info.IsIndexed) {
        // Reached for 8-bit and 16-bit samples; float images are saved without a layer. The merged
        // image below is written in either case.
        const std::vector<uint8_t> section = LayerSection(image, info, info.HasAlphaChannel);
        AppendBE32(out, uint32_t(section.size()));
        out.insert(out.end(), section.begin(), section.end());
    } else {
        AppendBE32(out, 0);
    }

    // Float samples are stored raw, all others with PackBits.
    const bool packBits = !info.IsFloatingPoint;
    AppendBE16(out, packBits ? 1 : 0);
    // The row lengths of all channels stand together before the first row, so their space is
    // reserved here and AppendChannel fills it in later.
    const size_t table = out.size();
    if (packBits)
        out.resize(out.size() + size_t(channels) * size_t(image.Height) * 2);
    // Each channel is given its own part of the table: with 100 rows, channel 2 starts 2 x 100 x 2
    // = 400 bytes in. Raw images reserve no table, and AppendChannel then ignores the offset.
    for (int32_t i = 0; i < channels; ++i)
        AppendChannel(image, info, PsdSlotOf(i, info, false), packBits, table + size_t(i) * size_t(image.Height) * 2,
                      out);
    // IOWrite takes a 32-bit size, so a larger document has to be refused before the cast.
    if (out.size() > size_t(INT32_MAX))
        throw EImagingError(QStringLiteral("The PSD document would pass 2 GiB."));
    IOWrite(handle, out.data(), int32_t(out.size()));
    return true;
}
