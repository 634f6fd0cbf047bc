/*
 * Loads and saves JPEG pictures by connecting libjpeg to the imaging I/O functions. Source and
 * destination managers move the data in 16 KiB blocks through the global JpegIO, which each load
 * and save fills before the first libjpeg call, so two operations must not overlap. The coding
 * calls run inside JpegProtected, and its false answer is turned into an EImagingError once
 * libjpeg's frames are left. Loading checks the header's dimensions before any pixel memory is
 * taken, lets libjpeg write straight into the image rows and converts CMYK afterwards. Saving
 * first brings the image to 8-bit grey or 24-bit colour.
 */
#include "formats/imaging/ImagingJpeg.h"

#include "formats/imaging/ImagingColors.h"
#include "formats/imaging/ImagingFormats.h"
#include "formats/imaging/ImagingStreamUtils.h"
#include "platform/core/Limits.h"
#include "platform/graphics/JpegGuard.h"

#include <memory>
#include <vector>

#include <jerror.h>

IOFunctionTable JpegIO = {};

namespace {

constexpr int32_t kBufferSize = 16384;

// libjpeg may hold the coefficients of a whole progressive picture: a few
// times the pixels the platform accepts at most, and no more.
constexpr long kMaxJpegMemory = long(limits::MaxPixelCount) * 8;

// The I/O calls made from inside libjpeg: a C++ error must not cross its
// frames, so each answers a failure instead and the caller reports it to
// libjpeg, whose error exit jumps back to the protected boundary.
int32_t ReadQuietly(IOHandle handle, void* buffer, int32_t count)
{
    try {
        return JpegIO.Read(handle, buffer, count);
    } catch (...) {
        return -1;
    }
}

// A short write counts as a failure, just like a raised error.
bool WriteQuietly(IOHandle handle, const void* buffer, int32_t count)
{
    try {
        return JpegIO.Write(handle, buffer, count) == count;
    } catch (...) {
        return false;
    }
}

// The offset is relative to the current position. A failure is ignored, because the picture is
// already decoded when TermSource calls this.
void SeekQuietly(IOHandle handle, int32_t offset)
{
    try {
        JpegIO.Seek(handle, offset, 1);
    } catch (...) {}
}

// Source manager: reads through JpegIO in blocks; at the end of the input it
// supplies an end-of-image marker so that a cut file decodes to its end.
struct SourceManager {
    // Must stay the first member: libjpeg keeps a pointer to it, and the callbacks cast that
    // pointer back to the whole structure.
    jpeg_source_mgr pub;
    IOHandle handle;
    bool endMarker;  // the buffer holds the supplied marker, not input bytes
    JOCTET buffer[kBufferSize];
};

// Nothing to prepare: the manager starts with zero bytes in its buffer, so libjpeg's first access
// calls FillInput.
void InitSource(j_decompress_ptr) {}

// Always delivers at least two bytes and TRUE, so libjpeg never suspends. A read error leaves
// through ERREXIT, which does not return.
boolean FillInput(j_decompress_ptr info)
{
    auto* source = reinterpret_cast<SourceManager*>(info->src);
    int32_t got = ReadQuietly(source->handle, source->buffer, kBufferSize);
    if (got < 0)
        ERREXIT(info, JERR_FILE_READ);
    // Recorded on each refill, so that TermSource does not step back over marker bytes that never
    // came from the input.
    source->endMarker = got == 0;
    if (got == 0) {
        source->buffer[0] = 0xFF;
        source->buffer[1] = JPEG_EOI;
        got = 2;
    }
    source->pub.next_input_byte = source->buffer;
    source->pub.bytes_in_buffer = size_t(got);
    return TRUE;
}

// Skips across as many refills as needed. With 5000 bytes buffered, a skip of 20000 uses them up,
// refills 16384 and steps over 15000, leaving 1384. Past the end of the input each refill brings
// the two marker bytes, so the loop still ends.
void SkipJpegInput(j_decompress_ptr info, long count)
{
    if (count <= 0)
        return;
    jpeg_source_mgr& source = *info->src;
    while (size_t(count) > source.bytes_in_buffer) {
        count -= long(source.bytes_in_buffer);
        FillInput(info);
    }
    source.next_input_byte += count;
    source.bytes_in_buffer -= size_t(count);
}

// Leaves the input right after the JPEG data.
void TermSource(j_decompress_ptr info)
{
    auto* source = reinterpret_cast<SourceManager*>(info->src);
    // libjpeg has usually been given more than it used. With 300 bytes unread the input goes back
    // by 300, so data behind the picture can be read next.
    if (!source->endMarker && source->pub.bytes_in_buffer > 0)
        SeekQuietly(source->handle, -int32_t(source->pub.bytes_in_buffer));
    source->pub.bytes_in_buffer = 0;
}

struct DestinationManager {
    // First member for the same reason as in SourceManager.
    jpeg_destination_mgr pub;
    IOHandle handle;
    JOCTET buffer[kBufferSize];
};

// Marks the whole buffer as free; EmptyOutput uses it again after each block.
void InitDestination(j_compress_ptr info)
{
    auto* destination = reinterpret_cast<DestinationManager*>(info->dest);
    destination->pub.next_output_byte = destination->buffer;
    destination->pub.free_in_buffer = kBufferSize;
}

boolean EmptyOutput(j_compress_ptr info)
{
    auto* destination = reinterpret_cast<DestinationManager*>(info->dest);
    // Writes the full buffer whatever free_in_buffer says, because libjpeg calls this function
    // only when the buffer counts as full and does not keep that field up to date here.
    if (!WriteQuietly(destination->handle, destination->buffer, kBufferSize))
        ERREXIT(info, JERR_FILE_WRITE);
    InitDestination(info);
    return TRUE;
}

void TermDestination(j_compress_ptr info)
{
    auto* destination = reinterpret_cast<DestinationManager*>(info->dest);
    // Only the used part of the last block goes out: with 16000 bytes still free, 384 are written.
    const auto used = int32_t(kBufferSize - destination->pub.free_in_buffer);
    if (used > 0 && !WriteQuietly(destination->handle, destination->buffer, used))
        ERREXIT(info, JERR_FILE_WRITE);
}

// A decompressor with its source manager over a handle, released however the load ends.
struct Decoder {
    explicit Decoder(IOHandle handle)
    {
        source.handle = handle;
        source.pub.init_source = InitSource;
        source.pub.fill_input_buffer = FillInput;
        source.pub.skip_input_data = SkipJpegInput;
        source.pub.resync_to_restart = jpeg_resync_to_restart;
        source.pub.term_source = TermSource;
    }
    JpegCodec<jpeg_decompress_struct, jpeg_destroy_decompress> codec;
    SourceManager source{};
};

struct Encoder {
    explicit Encoder(IOHandle handle)
    {
        destination.handle = handle;
        destination.pub.init_destination = InitDestination;
        destination.pub.empty_output_buffer = EmptyOutput;
        destination.pub.term_destination = TermDestination;
    }
    JpegCodec<jpeg_compress_struct, jpeg_destroy_compress> codec;
    DestinationManager destination{};
};

// The start of every row of an image, for libjpeg's calls of several rows.
std::vector<JSAMPROW> RowPointers(const TImageData& image, int32_t bytesPerPixel)
{
    // The rows point into the image's own block, so they are valid only until the image is
    // reallocated or released.
    const int64_t rowBytes = int64_t(image.Width) * bytesPerPixel;
    std::vector<JSAMPROW> rows(size_t(image.Height));
    for (int32_t y = 0; y < image.Height; ++y)
        rows[size_t(y)] = image.Bits.get() + y * rowBytes;
    return rows;
}

// Called only after JpegProtected has returned, so the exception does not pass through libjpeg's
// frames.
[[noreturn]] void RaiseJpegError(const JpegErrorManager& errors)
{
    throw EImagingError(
        QStringLiteral("JPEG Error %1: %2").arg(errors.pub.msg_code).arg(QString::fromLocal8Bit(errors.message)));
}

// Adobe's CMYK files store the inks inverted; the conversion takes the ink amounts.
void CmykRowsToBgra(TImageData& image)
{
    // Works in place, since both forms take 4 bytes a pixel. A stored 255 is passed on as ink
    // amount 0. The result is written as blue, green, red with full alpha.
    const int64_t count = int64_t(image.Width) * image.Height;
    uint8_t* p = image.Bits.get();
    for (int64_t i = 0; i < count; ++i, p += 4) {
        uint8_t r, g, b;
        CmykToRgb8(uint8_t(255 - p[0]), uint8_t(255 - p[1]), uint8_t(255 - p[2]), uint8_t(255 - p[3]), r, g, b);
        p[0] = b, p[1] = g, p[2] = r, p[3] = 255;
    }
}

}  // namespace

// The options are bound to the addresses of the two fields, which therefore have to live as long
// as the registration.
TJpegFileFormat::TJpegFileFormat() : TJpegFileFormat(WithoutOptions{})
{
    RegisterOption(QualityOption, &FQuality);
    RegisterOption(ProgressiveOption, &FProgressive);
}

TJpegFileFormat::TJpegFileFormat(WithoutOptions)
{
    SetUpSingleImageFormat(QStringLiteral("Joint Photographic Experts Group Image"),
                           QStringLiteral("*.jpg,*.jpeg,*.jfif,*.jpe,*.jif"), {ifGray8, ifR8G8B8});
}

void TJpegFileFormat::SetJpegIO(const IOFunctionTable& io) { JpegIO = io; }

void TJpegFileFormat::ValidateOptions()
{
    // A value out of range is replaced by the default and not clamped: 150 becomes 90, not 100.
    if (FQuality < 1 || FQuality > 100)
        FQuality = DefaultQuality;
}

bool TJpegFileFormat::IsOwnContent(IOHandle handle)
{
    uint8_t head[10] = {};
    // Compares the start-of-image marker FF D8; the peek asks for ten bytes although only two
    // decide.
    return handle && PeekBytes(handle, head, 10) && head[0] == 0xFF && head[1] == 0xD8;
}

bool TJpegFileFormat::ReadImages(IOHandle handle, TDynImageDataArray& images, bool)
{
    // Has to come before the decoder reads anything, since the source manager's calls go through
    // JpegIO.
    SetJpegIO(CurrentIO);
    // Taken before the header is read, as buffering moves the input position.
    const int64_t heldBytes = IOBytesLeft(handle);
    // Kept on the heap because of its 16 KiB buffer; its destructor releases the decompressor when
    // one of the errors below leaves the function.
    const auto decoder = std::make_unique<Decoder>(handle);
    jpeg_decompress_struct& info = decoder->codec.info;
    JpegErrorManager& errors = decoder->codec.errors;
    SourceManager& source = decoder->source;
    const bool headerRead = JpegProtected(errors, [&] {
        jpeg_create_decompress(&info);
        // Memory limit and source are set after the create call, which clears the structure and
        // sets up its memory manager.
        info.mem->max_memory_to_use = kMaxJpegMemory;
        info.src = &source.pub;
        jpeg_read_header(&info, TRUE);
    });
    if (!headerRead)
        RaiseJpegError(errors);
    // Runs between header and start, before libjpeg or ImageAllocate takes memory for the declared
    // size.
    CheckPixelCount(info.image_width, info.image_height);
    if (!JpegBytesCanCode(info, heldBytes))
        throw EImagingError(QStringLiteral("The JPEG file holds %1 bytes, too few for %2 x %3 pixels.")
                                .arg(heldBytes)
                                .arg(info.image_width)
                                .arg(info.image_height));
    info.scale_num = 1;
    info.scale_denom = 1;
    info.do_block_smoothing = TRUE;
    DataFormat format;
    // jpeg_read_header has already chosen the output space: YCbCr files arrive here as RGB and
    // YCCK files as CMYK, so three cases are enough.
    switch (info.out_color_space) {
    case JCS_GRAYSCALE: format = ifGray8; break;
    case JCS_RGB:
        info.out_color_space = JCS_EXT_BGR;  // the image's own byte order
        format = ifR8G8B8;
        break;
    case JCS_CMYK: format = ifA8R8G8B8; break;
    default:
        throw EImagingError(QStringLiteral("JPEG colour space %1 is not supported.").arg(int(info.out_color_space)));
    }
    if (!JpegProtected(errors, [&] { jpeg_start_decompress(&info); }))
        RaiseJpegError(errors);

    images.resize(1);
    TImageData& image = images[0];
    ImageAllocate(int32_t(info.output_width), int32_t(info.output_height), format, image);
    // Built outside the protected call, so a jump out of libjpeg does not skip the vector's
    // destructor.
    std::vector<JSAMPROW> rows = RowPointers(image, FormatInfoOf(format).BytesPerPixel);
    const bool decoded = JpegProtected(errors, [&] {
        // One call may deliver fewer rows than asked for, so the loop goes on from
        // output_scanline.
        while (info.output_scanline < info.output_height)
            jpeg_read_scanlines(&info, rows.data() + info.output_scanline, info.output_height - info.output_scanline);
        // Also runs TermSource, which puts the input position behind the picture.
        jpeg_finish_decompress(&info);
    });
    if (!decoded)
        RaiseJpegError(errors);
    if (format == ifA8R8G8B8)
        CmykRowsToBgra(image);
    return true;
}

bool TJpegFileFormat::WriteImages(IOHandle handle, TImageSpan images, int32_t index)
{
    SetJpegIO(CurrentIO);
    TSaveableImage saveable;
    if (!MakeSaveable(images[size_t(index)], saveable))
        return false;
    const TImageData& image = saveable.Image();
    const bool grey = image.Format == ifGray8;
    // The rows belong to the image held by saveable, which must stay alive until the encoder has
    // finished.
    std::vector<JSAMPROW> rows = RowPointers(image, grey ? 1 : 3);
    const auto encoder = std::make_unique<Encoder>(handle);
    jpeg_compress_struct& info = encoder->codec.info;
    DestinationManager& destination = encoder->destination;
    const int quality = FQuality;
    const bool progressive = FProgressive != 0;
    const bool written = JpegProtected(encoder->codec.errors, [&] {
        jpeg_create_compress(&info);
        info.dest = &destination.pub;
        info.image_width = JDIMENSION(image.Width);
        info.image_height = JDIMENSION(image.Height);
        info.input_components = grey ? 1 : 3;
        info.in_color_space = grey ? JCS_GRAYSCALE : JCS_EXT_BGR;
        // The defaults depend on the input colour space and overwrite quality and scan settings,
        // so they come after the first and before the others.
        jpeg_set_defaults(&info);
        jpeg_set_quality(&info, quality, TRUE);
        if (progressive)
            jpeg_simple_progression(&info);
        jpeg_start_compress(&info, TRUE);
        while (info.next_scanline < info.image_height)
            jpeg_write_scanlines(&info, rows.data() + info.next_scanline, info.image_height - info.next_scanline);
        // Writes the last partial block through TermDestination; without it the file would lack
        // its end.
        jpeg_finish_compress(&info);
    });
    if (!written)
        RaiseJpegError(encoder->codec.errors);
    return true;
}

// Grey images keep one channel and others become 24-bit colour, so alpha is dropped and deeper
// channels are reduced to 8 bits.
void TJpegFileFormat::MakeSupported(TImageData& image, const FormatInfo& info)
{
    ImageConvert(image, info.HasGrayChannel ? ifGray8 : ifR8G8B8);
}
