/*
 * Loads and saves TIFF images through libtiff, which reaches the data by callbacks onto the
 * Imaging I/O functions. A load opens a client, selects a directory, reads its tags, checks that
 * the file could hold that much data, allocates the image and fills it by scanlines, by tiles or
 * by libtiff's RGBA decode. A save turns each image into a supported format and writes it as a
 * directory of its own. A TiffClient is shared by the callbacks and the error reports, so it must
 * outlive the TIFF opened on it. Colours are stored red first in the file and blue first in
 * memory, so RGB rows are swapped both ways.
 */
#include "formats/imaging/ImagingTiff.h"

#include "formats/imaging/ImagingFormats.h"
#include "formats/imaging/ImagingStreamUtils.h"
#include "formats/imaging/TiffLibrary.h"

#include "platform/core/Limits.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <limits>
#include <memory>
#include <vector>

namespace {

// What libtiff reaches the data through: the I/O functions and the handle of
// the load or save, and the last error libtiff reported on this handle.
struct TiffClient {
    // CurrentIO for loads and saves, FileIOTable when DirectoryCount opens a file by itself.
    IOFunctionTable io;
    IOHandle handle;
    // Each new error overwrites the one before, so messages built from it carry the latest report.
    QString lastError;
    // Lets SeekProc extend the data with zeros; only WriteImages sets it.
    bool writing = false;
};

// The handle libtiff passes back is the TiffClient address that OpenClient gave it, not the
// IOHandle of the data.
TiffClient* ClientOf(thandle_t h) { return static_cast<TiffClient*>(h); }

// No exception may cross libtiff's frames: every procedure answers failure instead.
tmsize_t ReadProc(thandle_t h, void* buffer, tmsize_t size)
{
    // Asks again after a partial read and stops at the end of the data or on an error, so a short
    // total tells libtiff that data is missing. Each request fits the 32-bit size of the Imaging
    // I/O: 3221225472 bytes are asked for as 2147483647 and then 1073741825.
    TiffClient* c = ClientOf(h);
    try {
        tmsize_t total = 0;
        while (total < size) {
            const auto chunk = int32_t(std::min<tmsize_t>(size - total, std::numeric_limits<int32_t>::max()));
            const int32_t got = c->io.Read(c->handle, static_cast<uint8_t*>(buffer) + total, chunk);
            if (got <= 0)
                break;
            total += got;
        }
        return total;
    } catch (...) {
        return -1;
    }
}

tmsize_t WriteProc(thandle_t h, void* buffer, tmsize_t size)
{
    TiffClient* c = ClientOf(h);
    try {
        // The size is narrowed to 32 bits below, so a larger block is refused whole instead of
        // being written with a wrong length.
        if (size > std::numeric_limits<int32_t>::max())
            return -1;
        return c->io.Write(c->handle, buffer, int32_t(size));
    } catch (...) {
        return -1;
    }
}

// toff_t is unsigned, so this is its largest value, the one libtiff takes as a failed seek.
constexpr toff_t kBadOffset = toff_t(-1);

// The largest single block libtiff may allocate while it reads or writes.
constexpr tmsize_t kMaxLibtiffAllocation = limits::kLowered ? tmsize_t(64) << 20 : tmsize_t(1) << 30;

// Offsets travel as 64-bit values (relative ones as their two's complement);
// the Imaging I/O takes 32-bit ones, so anything beyond answers -1.
toff_t SeekProc(thandle_t h, toff_t offset, int whence)
{
    TiffClient* c = ClientOf(h);
    // A step back of 8 arrives as 2^64 - 8 and becomes -8 again here. With SEEK_CUR at position
    // 100 the target is then 92.
    const auto signedOffset = int64_t(offset);
    if (offset == kBadOffset || signedOffset > std::numeric_limits<int32_t>::max()
        || signedOffset < std::numeric_limits<int32_t>::min() || whence < SEEK_SET || whence > SEEK_END)
        return kBadOffset;
    try {
        // The sum is kept in 64 bits, as a position and an offset that each fit 32 bits can add up
        // to more. Relative seeks are turned into absolute ones, so the range check below covers
        // all three modes.
        int64_t target = signedOffset;
        if (whence == SEEK_CUR)
            target += c->io.Tell(c->handle);
        else if (whence == SEEK_END)
            target += IOInputSize(c->io, c->handle);
        if (target < 0 || target > std::numeric_limits<int32_t>::max())
            return kBadOffset;
        int32_t position = c->io.Seek(c->handle, int32_t(target), SEEK_SET);
        // A writer may place data past the end (libtiff aligns its blocks): the gap is zeros.
        if (c->writing && position >= 0 && position < target) {
            // If the data ends at 101 and libtiff seeks to 102, Seek stops at 101, one zero is
            // written and 102 is returned. When the zeros cannot all be written, the returned
            // position stays below the target, which shows libtiff that the seek fell short.
            const std::vector<uint8_t> zeros(size_t(target - position), 0);
            position += std::max(c->io.Write(c->handle, zeros.data(), int32_t(zeros.size())), 0);
        }
        return position < 0 ? kBadOffset : toff_t(position);
    } catch (...) {
        return kBadOffset;
    }
}

// Closing the TIFF must leave the handle open: DirectoryCount closes its own file afterwards, and
// ReadImages and WriteImages were handed theirs.
int CloseProc(thandle_t) { return 0; }  // the handle belongs to the caller

toff_t SizeProc(thandle_t h)
{
    TiffClient* c = ClientOf(h);
    try {
        // A negative size would turn into a huge unsigned one, so it is answered as 0.
        return toff_t(std::max(IOInputSize(c->io, c->handle), 0));
    } catch (...) {
        return 0;
    }
}

// Answering 0 says that the data cannot be mapped into memory, so libtiff reads through ReadProc
// instead.
int MapProc(thandle_t, void**, toff_t*) { return 0; }
void UnmapProc(thandle_t, void*, toff_t) {}

// Runs inside libtiff's frames, and building a QString may throw, hence the catch that drops the
// message. Text beyond 511 characters is cut off by vsnprintf, which still ends it with a zero.
int ErrorProc(TIFF*, void* user, const char* module, const char* format, va_list args)
{
    try {
        char text[512];
        std::vsnprintf(text, sizeof text, format, args);
        auto* client = static_cast<TiffClient*>(user);
        client->lastError = module ? QString::fromUtf8(module) + QStringLiteral(": ") + QString::fromUtf8(text)
                                   : QString::fromUtf8(text);
    } catch (...) {}
    return 1;  // handled: nothing reaches libtiff's process-wide handlers
}

// Warnings are swallowed without touching lastError, so a later exception does not quote a
// harmless remark as its cause.
int WarningProc(TIFF*, void*, const char*, const char*, va_list) { return 1; }

// Closing may still write and so call back into the TiffClient. Callers therefore declare the
// client before the TiffPtr, which makes it be destroyed after it, also when an exception unwinds.
struct TiffCloser {
    void operator()(TIFF* tif) const { Tiff().Close(tif); }
};
using TiffPtr = std::unique_ptr<TIFF, TiffCloser>;

// Gives a null pointer when libtiff refuses the data; the reason is then in client.lastError. The
// address of the client is kept as I/O handle and as error context, so the client may not be moved
// or copied elsewhere while the TIFF is open. The options are needed only during the open call and
// are freed on return.
TiffPtr OpenClient(TiffClient& client, const char* mode)
{
    std::unique_ptr<TIFFOpenOptions, void (*)(TIFFOpenOptions*)> options(Tiff().OpenOptionsAlloc(),
                                                                         Tiff().OpenOptionsFree);
    if (!options)
        throw EOutOfResources(QStringLiteral("Out of memory for the TIFF options."));
    Tiff().OpenOptionsSetMaxSingleMemAlloc(options.get(), kMaxLibtiffAllocation);
    Tiff().OpenOptionsSetErrorHandlerExtR(options.get(), ErrorProc, &client);
    Tiff().OpenOptionsSetWarningHandlerExtR(options.get(), WarningProc, &client);
    return TiffPtr(Tiff().ClientOpenExt("LibTIFF", mode, &client, ReadProc, WriteProc, SeekProc, CloseProc, SizeProc,
                                        MapProc, UnmapProc, options.get()));
}

QString ErrorText(const TiffClient& client)
{
    return client.lastError.isEmpty() ? QStringLiteral("libtiff gave no reason") : client.lastError;
}

// bpp is the step from pixel to pixel, so a fourth channel is passed over untouched. The channels
// go through memcpy because a row of bytes need not be aligned for T.
template <class T>
void SwapFirstAndThird(uint8_t* row, int64_t pixels, int32_t bpp)
{
    for (int64_t i = 0; i < pixels; ++i, row += bpp) {
        T first, third;
        std::memcpy(&first, row, sizeof(T));
        std::memcpy(&third, row + 2 * sizeof(T), sizeof(T));
        std::memcpy(row, &third, sizeof(T));
        std::memcpy(row + 2 * sizeof(T), &first, sizeof(T));
    }
}

// Exchanges the first and third channel of each pixel of a row.
void SwapRedBlue(uint8_t* row, int64_t pixels, int32_t bpp, int32_t channelSize)
{
    // Floating-point channels are moved as integers of the same width, which keeps their bits
    // exactly. With 8 bytes per pixel and 4 channels the channel size is 2, so uint16_t also
    // serves half floats.
    if (channelSize == 1)
        SwapFirstAndThird<uint8_t>(row, pixels, bpp);
    else if (channelSize == 2)
        SwapFirstAndThird<uint16_t>(row, pixels, bpp);
    else
        SwapFirstAndThird<uint32_t>(row, pixels, bpp);
}

// The initial values stand for tags that a file leaves out. hasPhotometric is needed because
// photometric 0 is itself a valid value, white-is-zero, and could not be told from a missing tag.
struct Directory {
    uint32_t width = 0, height = 0;
    uint16_t orientation = ORIENTATION_TOPLEFT, bitsPerSample = 1, samplesPerPixel = 1,
             sampleFormat = SAMPLEFORMAT_UINT, photometric = 0, planar = PLANARCONFIG_CONTIG;
    bool hasPhotometric = false;
};

// Reads the directory libtiff has currently selected; number only serves the error text. Width and
// height are mandatory and must fit the signed 32-bit sizes of TImageData. GetField writes through
// untyped pointers, so each field must have exactly the width libtiff uses for its tag.
Directory ReadDirectory(TIFF* tif, int32_t number)
{
    Directory d;
    if (!Tiff().GetField(tif, TIFFTAG_IMAGEWIDTH, &d.width) || !Tiff().GetField(tif, TIFFTAG_IMAGELENGTH, &d.height)
        || d.width == 0 || d.height == 0 || d.width > uint32_t(std::numeric_limits<int32_t>::max())
        || d.height > uint32_t(std::numeric_limits<int32_t>::max()))
        throw EImagingError(QStringLiteral("TIFF directory %1 has no valid width and height (%2 x %3).")
                                .arg(number)
                                .arg(d.width)
                                .arg(d.height));
    CheckPixelCount(d.width, d.height);
    Tiff().GetFieldDefaulted(tif, TIFFTAG_ORIENTATION, &d.orientation);
    Tiff().GetFieldDefaulted(tif, TIFFTAG_BITSPERSAMPLE, &d.bitsPerSample);
    Tiff().GetFieldDefaulted(tif, TIFFTAG_SAMPLESPERPIXEL, &d.samplesPerPixel);
    Tiff().GetFieldDefaulted(tif, TIFFTAG_SAMPLEFORMAT, &d.sampleFormat);
    d.hasPhotometric = Tiff().GetFieldDefaulted(tif, TIFFTAG_PHOTOMETRIC, &d.photometric) == 1;
    Tiff().GetFieldDefaulted(tif, TIFFTAG_PLANARCONFIG, &d.planar);
    return d;
}

// A picture whose rows libtiff zero-fills may not need more than the file's
// data could give through its compression.
void CheckDataFills(TIFF* tif, const Directory& d, DataFormat format, int64_t fileBytes)
{
    uint16_t compression = COMPRESSION_NONE;
    Tiff().GetFieldDefaulted(tif, TIFFTAG_COMPRESSION, &compression);
    // Compressions not named below, such as JPEG, keep this value because no ratio is set for them
    // here.
    int64_t expansion = limits::UnboundedExpansion;
    if (compression == COMPRESSION_LZW)
        expansion = limits::LzwExpansion;
    else if (compression == COMPRESSION_NONE)
        expansion = limits::RawExpansion;
    else if (compression == COMPRESSION_PACKBITS)
        expansion = limits::RunLengthExpansion;
    else if (compression == COMPRESSION_ADOBE_DEFLATE || compression == COMPRESSION_DEFLATE)
        expansion = limits::DeflateExpansion;
    // Computed in 64 bits: 50000 x 50000 pixels of 3 bytes need 7500000000 bytes, more than 32
    // bits hold.
    const int64_t needed = int64_t(d.width) * d.height * FindFormatInfo(format)->BytesPerPixel;
    CheckDataCanFill(QStringLiteral("TIFF"), d.width, d.height, needed, fileBytes, expansion);
}

// The format a directory is read into row by row, or ifUnknown for the RGBA road.
DataFormat DirectFormat(TIFF* tif, const Directory& d)
{
    // Tiled data has no scanlines, and separate planes are not pixels.
    if (Tiff().IsTiled(tif) || !d.hasPhotometric || (d.planar != PLANARCONFIG_CONTIG && d.samplesPerPixel != 1))
        return ifUnknown;
    // Bits, samples and sample format must match a memory layout exactly. Black-is-zero grey with
    // 8 unsigned bits and 2 samples gives ifA8Gray8, while RGB with 3 float samples has no
    // counterpart and gives ifUnknown. A single separate plane is accepted, as it is laid out like
    // contiguous pixels. White-is-zero ends in the default case, because its values would need
    // inverting.
    const uint16_t bits = d.bitsPerSample, samples = d.samplesPerPixel;
    const bool uint = d.sampleFormat == SAMPLEFORMAT_UINT, ieee = d.sampleFormat == SAMPLEFORMAT_IEEEFP;
    switch (d.photometric) {
    case PHOTOMETRIC_MINISBLACK:
        if (uint && bits == 8)
            return samples == 1 ? ifGray8 : samples == 2 ? ifA8Gray8 : ifUnknown;
        if (uint && bits == 16)
            return samples == 1 ? ifGray16 : samples == 2 ? ifA16Gray16 : ifUnknown;
        if (uint && bits == 32 && samples == 1)
            return ifGray32;
        if (ieee && samples == 1)
            return bits == 16 ? ifR16F : bits == 32 ? ifR32F : ifUnknown;
        return ifUnknown;
    case PHOTOMETRIC_RGB:
        if (uint && bits == 8)
            return samples == 3 ? ifR8G8B8 : samples == 4 ? ifA8R8G8B8 : ifUnknown;
        if (uint && bits == 16)
            return samples == 3 ? ifR16G16B16 : samples == 4 ? ifA16R16G16B16 : ifUnknown;
        if (ieee && samples == 4)
            return bits == 16 ? ifA16R16G16B16F : bits == 32 ? ifA32R32G32B32F : ifUnknown;
        return ifUnknown;
    case PHOTOMETRIC_PALETTE: return uint && bits == 8 && samples == 1 ? ifIndex8 : ifUnknown;
    default: return ifUnknown;
    }
}

// Lists the colour formats DirectFormat can return, whose rows need the red and blue swap. A
// colour format added there must be added here too, or its channels come out exchanged.
bool IsRGB(DataFormat format)
{
    switch (format) {
    case ifR8G8B8:
    case ifA8R8G8B8:
    case ifR16G16B16:
    case ifA16R16G16B16:
    case ifA16R16G16B16F:
    case ifA32R32G32B32F: return true;
    default: return false;
    }
}

void ReadDirect(TIFF* tif, TiffClient& client, TImageData& image)
{
    const FormatInfo& info = *FindFormatInfo(image.Format);
    const tmsize_t scanline = Tiff().ScanlineSize(tif);
    if (scanline <= 0)
        throw EImagingError(QStringLiteral("The TIFF rows have no size: %1").arg(ErrorText(client)));
    if (image.Format == ifIndex8) {
        uint16_t *red = nullptr, *green = nullptr, *blue = nullptr;
        if (!Tiff().GetField(tif, TIFFTAG_COLORMAP, &red, &green, &blue))
            throw EImagingError(QStringLiteral("The palette TIFF has no colour map."));
        // DirectFormat gives ifIndex8 only for 8-bit samples, so each of the three maps has 256
        // entries. They are 16-bit values of which the high byte is kept: 65535 becomes 255 and
        // 32768 becomes 128. The map has no alpha, so every colour is made opaque.
        for (int32_t i = 0; i < 256; ++i) {
            Color32& c = image.Palette[i];
            c.R = uint8_t(red[i] >> 8), c.G = uint8_t(green[i] >> 8), c.B = uint8_t(blue[i] >> 8), c.A = 255;
        }
    }
    const int64_t rowBytes = int64_t(image.Width) * info.BytesPerPixel;
    // The row libtiff reports and the row of the image may differ in length; the shorter one
    // bounds the copy, so neither buffer is overrun.
    const size_t copied = size_t(std::min<int64_t>(rowBytes, scanline));
    const bool rgb = IsRGB(image.Format);
    // libtiff decodes a whole scanline at a time, so it gets a buffer of its own size instead of
    // the image row.
    std::vector<uint8_t> scratch(static_cast<size_t>(scanline));
    for (int32_t y = 0; y < image.Height; ++y) {
        // The rows after the first one libtiff cannot read stay zero; a file of
        // which no row can be read is no picture.
        if (Tiff().ReadScanline(tif, scratch.data(), uint32_t(y), 0) != 1) {
            if (y == 0)
                throw EImagingError(QStringLiteral("No row of the TIFF image can be read: %1").arg(ErrorText(client)));
            break;
        }
        uint8_t* row = image.Bits.get() + y * rowBytes;
        std::memcpy(row, scratch.data(), copied);
        if (rgb)
            SwapRedBlue(row, image.Width, info.BytesPerPixel, info.BytesPerPixel / info.ChannelCount);
    }
}

// Tiled 8-bit RGB with an alpha sample, read tile by tile as it is stored:
// the RGBA decode would multiply the colours by the alpha, darkening every
// pixel that is not opaque.
bool IsTiledRGBA8(TIFF* tif, const Directory& d)
{
    return Tiff().IsTiled(tif) && d.hasPhotometric && d.photometric == PHOTOMETRIC_RGB
        && d.planar == PLANARCONFIG_CONTIG && d.sampleFormat == SAMPLEFORMAT_UINT && d.bitsPerSample == 8
        && d.samplesPerPixel == 4;
}

void ReadTiles(TIFF* tif, TiffClient& client, TImageData& image)
{
    uint32_t tileWidth = 0, tileHeight = 0;
    Tiff().GetField(tif, TIFFTAG_TILEWIDTH, &tileWidth);
    Tiff().GetField(tif, TIFFTAG_TILELENGTH, &tileHeight);
    const tmsize_t tileSize = Tiff().TileSize(tif);
    // A tag that could not be read leaves its 0 and is refused, which also keeps the loops below
    // advancing. The size test ensures that the row copies stay inside the tile buffer; its
    // product is taken in 64 bits so that it cannot wrap.
    if (tileWidth == 0 || tileHeight == 0 || tileSize < tmsize_t(uint64_t(tileWidth) * tileHeight * 4))
        throw EImagingError(QStringLiteral("The TIFF tiles have no valid size: %1").arg(ErrorText(client)));
    std::vector<uint8_t> tile(static_cast<size_t>(tileSize));
    const int64_t rowBytes = int64_t(image.Width) * 4;
    for (uint32_t top = 0; top < uint32_t(image.Height); top += tileHeight)
        for (uint32_t left = 0; left < uint32_t(image.Width); left += tileWidth) {
            // A tile libtiff cannot read stays zero.
            if (Tiff().ReadTile(tif, tile.data(), left, top, 0, 0) < 0)
                continue;
            // Tiles at the right and bottom edges are stored whole but reach past the image. With
            // a width of 100 and tiles of 64, the second tile starts at 64 and gives 36 columns,
            // while its rows still lie 64 pixels apart in the buffer.
            const uint32_t columns = std::min(tileWidth, uint32_t(image.Width) - left);
            const uint32_t rows = std::min(tileHeight, uint32_t(image.Height) - top);
            for (uint32_t y = 0; y < rows; ++y) {
                uint8_t* row = image.Bits.get() + int64_t(top + y) * rowBytes + int64_t(left) * 4;
                std::memcpy(row, tile.data() + size_t(y) * tileWidth * 4, size_t(columns) * 4);
                SwapRedBlue(row, columns, 4, 1);
            }
        }
}

// The fallback for layouts that DirectFormat and IsTiledRGBA8 turn down. The image must be
// ifA8R8G8B8, since libtiff writes 4 bytes per pixel into it.
void ReadRGBA(TIFF* tif, TiffClient& client, const Directory& d, TImageData& image)
{
    // An error left from an earlier step would otherwise be given as the reason for this one.
    client.lastError.clear();
    // Asking for the orientation the file already has makes libtiff leave the rows unflipped, in
    // stored order as ReadDirect delivers them. The final 0 lets it go on after a decoding error
    // instead of stopping.
    if (!Tiff().ReadRGBAImageOriented(tif, d.width, d.height, reinterpret_cast<uint32_t*>(image.Bits.get()),
                                      d.orientation, 0))
        throw EImagingError(QStringLiteral("The TIFF image cannot be decoded: %1").arg(ErrorText(client)));
    // libtiff delivers red, green, blue, alpha bytes.
    SwapRedBlue(image.Bits.get(), int64_t(image.Width) * image.Height, 4, 1);
}

}  // namespace

TTiffFileFormat::TTiffFileFormat()
{
    FName = QStringLiteral("Tagged Image File Format");
    FCanLoad = true;
    FCanSave = true;
    FIsMultiImage = true;
    // Holds every format DirectFormat can return and every fixed target of MakeSupported; those
    // three places have to change together.
    for (DataFormat format : {ifIndex8, ifGray8, ifA8Gray8, ifGray16, ifGray32, ifA16Gray16, ifR8G8B8, ifA8R8G8B8,
                              ifR16G16B16, ifA16R16G16B16, ifR32F, ifA32R32G32B32F, ifR16F, ifA16R16G16B16F})
        FSupportedFormats.set(size_t(format));
    SetMasks(QStringLiteral("*.tif,*.tiff"));
    RegisterOption(CompressionOption, &FCompression);
    RegisterOption(ResolutionXOption, &FResolutionX);
    RegisterOption(ResolutionYOption, &FResolutionY);
}

bool TTiffFileFormat::IsOwnContent(IOHandle handle)
{
    uint8_t id[4];
    if (!handle || !PeekBytes(handle, id, 4))
        return false;
    // Byte order mark and the number 42 in that order. The marks contain a zero byte, so they are
    // compared by length and not as strings. BigTIFF carries 43 and is not claimed.
    return std::memcmp(id, "MM\x00\x2A", 4) == 0 || std::memcmp(id, "II\x2A\x00", 4) == 0;
}

void TTiffFileFormat::ValidateOptions()
{
    // CompressionCode uses the option as an array index, so a value out of range has to be
    // replaced before anything is written.
    if (FCompression < CompressionNone || FCompression > CompressionJPEG)
        FCompression = CompressionLZW;
}

int32_t TTiffFileFormat::DirectoryCount(const QString& fileName)
{
    QString name = fileName;
    // Declared before the TIFF, so the file is closed only after libtiff has finished with it.
    const std::unique_ptr<void, void (*)(IOHandle)> file(FileIOTable.OpenRead(&name), FileIOTable.Close);
    TiffClient client{FileIOTable, file.get(), {}};
    const TiffPtr tif = OpenClient(client, "r");
    return tif ? int32_t(Tiff().NumberOfDirectories(tif.get())) : 0;
}

bool TTiffFileFormat::ReadImages(IOHandle handle, TDynImageDataArray& images, bool onlyFirstLevel)
{
    TiffClient client{CurrentIO, handle, {}};
    // Taken before libtiff moves the position, so it counts all the bytes from where the TIFF
    // starts.
    const int64_t fileBytes = IOBytesLeft(handle);
    TiffPtr tif = OpenClient(client, "r");
    if (!tif)
        throw EImagingError(QStringLiteral("The TIFF file cannot be opened: %1").arg(ErrorText(client)));
    // Only the first directory is walked when only the first image is wanted.
    const int32_t count = onlyFirstLevel ? 1 : uint16_t(Tiff().NumberOfDirectories(tif.get()));
    images.resize(size_t(count));
    for (int32_t i = 0; i < count; ++i) {
        // Tag and pixel calls work on the selected directory, so this must come before everything
        // else in the pass.
        if (!Tiff().SetDirectory(tif.get(), tdir_t(i)))
            throw EImagingError(QStringLiteral("TIFF directory %1 cannot be read: %2").arg(i).arg(ErrorText(client)));
        const Directory d = ReadDirectory(tif.get(), i);
        const DataFormat format = DirectFormat(tif.get(), d);
        TImageData& image = images[size_t(i)];
        // Stands before the allocation so that a tiny file claiming a huge picture is turned away
        // before memory is taken for it. The fallback roads are measured as ifA8R8G8B8, the format
        // they are decoded into.
        CheckDataFills(tif.get(), d, format == ifUnknown ? ifA8R8G8B8 : format, fileBytes);
        ImageAllocate(int32_t(d.width), int32_t(d.height), format == ifUnknown ? ifA8R8G8B8 : format, image);
        if (format == ifUnknown && IsTiledRGBA8(tif.get(), d))
            ReadTiles(tif.get(), client, image);
        else if (format == ifUnknown)
            ReadRGBA(tif.get(), client, d, image);
        else
            ReadDirect(tif.get(), client, image);
    }
    return true;
}

namespace {

uint16_t CompressionCode(int32_t option, const FormatInfo& info)
{
    // Indexed by the option, so the order must follow the constants from CompressionNone to
    // CompressionJPEG.
    static constexpr uint16_t kCodes[]
        = {COMPRESSION_NONE, COMPRESSION_LZW, COMPRESSION_PACKBITS, COMPRESSION_ADOBE_DEFLATE, COMPRESSION_JPEG};
    const uint16_t code = kCodes[option];
    const int32_t channelSize = info.BytesPerPixel / info.ChannelCount;
    // JPEG is used for 8-bit samples in one or three channels. ifR8G8B8 has 3 / 3 = 1 byte per
    // channel and keeps it; ifA8R8G8B8 has four channels and ifGray16 has 2 bytes per channel, so
    // both fall back to LZW. Palette indices are excluded because lossy coding would turn them
    // into unrelated colours.
    const bool jpegable = channelSize == 1 && (info.ChannelCount == 1 || info.ChannelCount == 3) && !info.IsIndexed
        && !info.IsFloatingPoint;
    return code == COMPRESSION_JPEG && !jpegable ? uint16_t(COMPRESSION_LZW) : code;
}

void WriteDirectory(TIFF* tif, TiffClient& client, const TImageData& image, int32_t compressionOption, int32_t dpiX,
                    int32_t dpiY)
{
    const FormatInfo& info = *FindFormatInfo(image.Format);
    const int32_t channels = info.ChannelCount, channelSize = info.BytesPerPixel / channels;
    // The palette test comes first, as an indexed image with one channel would otherwise pass for
    // grey. ifR32F is written as black-is-zero, which is how DirectFormat recognises it.
    const uint16_t photometric = info.IsIndexed  ? PHOTOMETRIC_PALETTE
        : (info.HasGrayChannel || channels == 1) ? PHOTOMETRIC_MINISBLACK
                                                 : PHOTOMETRIC_RGB;
    // Asking for the full height puts the whole image into one strip.
    const uint32_t rowsPerStrip = Tiff().DefaultStripSize(tif, uint32_t(image.Height));
    // The tags have to be set before the first scanline, since libtiff refuses to change the
    // layout once writing has begun. SetField takes untyped arguments, so the casts are what gives
    // each value the type its tag expects.
    Tiff().SetField(tif, TIFFTAG_IMAGEWIDTH, uint32_t(image.Width));
    Tiff().SetField(tif, TIFFTAG_IMAGELENGTH, uint32_t(image.Height));
    Tiff().SetField(tif, TIFFTAG_PHOTOMETRIC, photometric);
    Tiff().SetField(tif, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    Tiff().SetField(tif, TIFFTAG_ORIENTATION, ORIENTATION_TOPLEFT);
    Tiff().SetField(tif, TIFFTAG_BITSPERSAMPLE, uint16_t(channelSize * 8));
    Tiff().SetField(tif, TIFFTAG_SAMPLESPERPIXEL, uint16_t(channels));
    Tiff().SetField(tif, TIFFTAG_SAMPLEFORMAT, info.IsFloatingPoint ? SAMPLEFORMAT_IEEEFP : SAMPLEFORMAT_UINT);
    Tiff().SetField(tif, TIFFTAG_COMPRESSION, CompressionCode(compressionOption, info));
    Tiff().SetField(tif, TIFFTAG_ROWSPERSTRIP, rowsPerStrip);
    if (dpiX > 0 && dpiY > 0) {
        Tiff().SetField(tif, TIFFTAG_XRESOLUTION, double(dpiX));
        Tiff().SetField(tif, TIFFTAG_YRESOLUTION, double(dpiY));
        Tiff().SetField(tif, TIFFTAG_RESOLUTIONUNIT, uint16_t(RESUNIT_INCH));
    }
    if (info.HasAlphaChannel && !info.IsIndexed) {
        // Other readers take the extra sample as alpha only when told so.
        const uint16_t extra = EXTRASAMPLE_UNASSALPHA;
        Tiff().SetField(tif, TIFFTAG_EXTRASAMPLES, uint16_t(1), &extra);
    }
    if (info.IsIndexed) {
        // Three tables in a row: red from 0, green from 256, blue from 512. A component of 255 is
        // stored as 65280, and the shift by 8 in ReadDirect brings back 255.
        std::vector<uint16_t> map(3 * 256);
        for (int32_t i = 0; i < 256; ++i) {
            map[size_t(i)] = uint16_t(image.Palette[i].R << 8);
            map[size_t(256 + i)] = uint16_t(image.Palette[i].G << 8);
            map[size_t(512 + i)] = uint16_t(image.Palette[i].B << 8);
        }
        Tiff().SetField(tif, TIFFTAG_COLORMAP, map.data(), map.data() + 256, map.data() + 512);
    }
    // libtiff may change the row it is given, and the caller's image stays as it was.
    const int64_t rowBytes = int64_t(image.Width) * info.BytesPerPixel;
    std::vector<uint8_t> row(static_cast<size_t>(rowBytes));
    for (int32_t y = 0; y < image.Height; ++y) {
        std::memcpy(row.data(), image.Bits.get() + y * rowBytes, size_t(rowBytes));
        if (photometric == PHOTOMETRIC_RGB)
            SwapRedBlue(row.data(), image.Width, info.BytesPerPixel, channelSize);
        if (Tiff().WriteScanline(tif, row.data(), uint32_t(y), 0) != 1)
            throw EImagingError(QStringLiteral("TIFF row %1 cannot be written: %2").arg(y).arg(ErrorText(client)));
    }
    // Completes this directory and starts an empty one, so the next image can be written to the
    // same TIFF.
    if (!Tiff().WriteDirectory(tif))
        throw EImagingError(QStringLiteral("The TIFF directory cannot be written: %1").arg(ErrorText(client)));
}

}  // namespace

bool TTiffFileFormat::WriteImages(IOHandle handle, TImageSpan images, int32_t)
{
    ValidateOptions();
    TiffClient client{CurrentIO, handle, {}, true};
    TiffPtr tif = OpenClient(client, "w");
    if (!tif)
        return false;
    // Both ends are included. An image that MakeSaveable turns down gets no directory, and the
    // ones after it are still written.
    for (int32_t i = FFirstIndex; i <= FLastIndex; ++i) {
        TSaveableImage saveable;
        if (MakeSaveable(images[size_t(i)], saveable))
            WriteDirectory(tif.get(), client, saveable.Image(), FCompression, FResolutionX, FResolutionY);
    }
    // Closing writes what libtiff still holds.
    Tiff().Flush(tif.get());
    return true;
}

// Picks the replacement for a format the writer lacks. The red-blue swapped counterpart is
// preferred when it is supported. Otherwise the choice keeps the kind of data: float with one
// channel becomes ifR32F, other float ifA32R32G32B32F, grey with alpha ifA16Gray16, grey alone
// ifGray32, and the rest 8-bit colour with or without alpha.
void TTiffFileFormat::MakeSupported(TImageData& image, const FormatInfo& info)
{
    DataFormat target;
    TImageData swapped;
    swapped.Format = info.RBSwapFormat;
    if (info.RBSwapFormat != ifUnknown && IsFormatSupported(swapped))
        target = info.RBSwapFormat;
    else if (info.IsFloatingPoint)
        target = info.ChannelCount == 1 ? ifR32F : ifA32R32G32B32F;
    else if (info.HasGrayChannel)
        target = info.HasAlphaChannel ? ifA16Gray16 : ifGray32;
    else
        target = info.HasAlphaChannel ? ifA8R8G8B8 : ifR8G8B8;
    ImageConvert(image, target);
}
