/*
 * Loads and saves PNG, APNG, MNG and JNG files on top of a shared chunk handler. Reading goes from
 * chunks to frame records, which are decoded into images and then finished with palette and
 * transparency. Writing makes each image saveable, encodes it into a frame and sends out the
 * chunks only once the last frame is ready. The formats differ in signature, options and frame
 * rules, and FLossyCompression decides which pixel formats a save accepts. A small JPEG class
 * works on memory streams for the JPEG parts of JNG frames.
 */
#include "formats/imaging/ImagingNetworkGraphics.h"

#include "formats/imaging/ImagingFormats.h"
#include "formats/imaging/ImagingNGFile.h"
#include "formats/imaging/ImagingOperations.h"
#include "formats/imaging/ImagingStreamUtils.h"
#include "platform/core/Limits.h"
#include "platform/core/Streams.h"

#include <QScopeGuard>
#include <algorithm>
#include <cstring>

namespace {

TDataFormatSet FormatSet(std::initializer_list<DataFormat> formats)
{
    TDataFormatSet set;
    for (DataFormat f : formats)
        set.set(size_t(f));
    return set;
}

// Image i belongs to frame i. Finishing must follow decoding, as it works on the decoded image.
void DecodeFrames(const TNGFileHandler& handler, TDynImageDataArray& images)
{
    images.resize(handler.Frames.size());
    for (size_t i = 0; i < handler.Frames.size(); ++i) {
        const TFrameInfo& frame = handler.Frames[i];
        if (frame.IsJpegFrame)
            DecodeJngFrame(frame, images[i]);
        else
            DecodePngFrame(frame.FrameWidth, frame.FrameHeight, frame.ImageData, frame.PngHeader, images[i]);
        FinishFrameImage(frame, images[i]);
    }
}

}  // namespace

// --- TNetworkGraphicsFileFormat ---

TNetworkGraphicsFileFormat::TNetworkGraphicsFileFormat(const std::array<uint8_t, 8>& signature) : signature_(signature)
{
    FCanLoad = true;
    FCanSave = true;
}

// A null handle or a failed peek gives false before any comparison.
bool TNetworkGraphicsFileFormat::IsOwnContent(IOHandle handle)
{
    uint8_t head[8] = {};
    return handle && PeekBytes(handle, head, 8) && std::memcmp(head, signature_.data(), 8) == 0;
}

// Replaces an out-of-range option with its default instead of clamping it: a compression level of
// 12 becomes DefaultCompressLevel, not 9. Level -1, which zlib reads as its own default, is
// replaced too.
void TNetworkGraphicsFileFormat::ValidateOptions()
{
    if (FPreFilter < 0 || FPreFilter > 6)
        FPreFilter = DefaultPreFilter;
    if (FCompressLevel < 0 || FCompressLevel > 9)
        FCompressLevel = DefaultCompressLevel;
    if (FQuality < 1 || FQuality > 100)
        FQuality = DefaultQuality;
}

// Lossy saving is limited to the four 8-bit gray and colour formats for which EncodeFrame has JNG
// colour types. The other set adds indexed and 16-bit formats, which PNG data can hold.
TDataFormatSet TNetworkGraphicsFileFormat::SupportedFormats() const
{
    if (FLossyCompression != 0)
        return FormatSet({ifGray8, ifA8Gray8, ifR8G8B8, ifA8R8G8B8});
    return FormatSet({ifIndex8, ifGray8, ifA8Gray8, ifGray16, ifA16Gray16, ifR8G8B8, ifA8R8G8B8, ifR16G16B16,
                      ifA16R16G16B16, ifB16G16R16, ifA16B16G16R16});
}

// Picks a target that SupportedFormats lists under the same FLossyCompression value, so the result
// can be encoded. Gray is tested before floating point, so a gray float image becomes gray, not
// colour.
void TNetworkGraphicsFileFormat::MakeSupported(TImageData& image, const FormatInfo& info)
{
    DataFormat target;
    if (FLossyCompression != 0) {
        if (info.HasGrayChannel)
            target = info.HasAlphaChannel ? ifA8Gray8 : ifGray8;
        else
            target = info.HasAlphaChannel ? ifA8R8G8B8 : ifR8G8B8;
    } else if (info.HasGrayChannel) {
        // Gray with alpha in 2 bytes is 8 bits per channel and stays so; wider pixels go to 16
        // bits.
        target = info.HasAlphaChannel ? (info.BytesPerPixel > 2 ? ifA16Gray16 : ifA8Gray8) : ifGray16;
    } else if (info.IsFloatingPoint) {
        target = info.HasAlphaChannel ? ifA16B16G16R16 : ifB16G16R16;
    } else {
        target = info.HasAlphaChannel || info.IsSpecial ? ifA8R8G8B8 : ifR8G8B8;
    }
    ImageConvert(image, target);
}

namespace {

TNGSaveSettings SettingsOf(const TNetworkGraphicsFileFormat& format)
{
    // Values match the TNGSaveSettings fields by position, so a change of field order must be
    // repeated here; two swapped int32_t values would still compile.
    return {format.FPreFilter, format.FCompressLevel, format.FLossyAlpha != 0, format.FQuality,
            format.FProgressive != 0};
}

}  // namespace

// --- TPNGFileFormat ---

TPNGFileFormat::TPNGFileFormat() : TNetworkGraphicsFileFormat(kPngSignature)
{
    FName = QStringLiteral("Portable Network Graphics");
    FIsMultiImage = true;
    SetMasks(QStringLiteral("*.png"));
    RegisterOption(PreFilterOption, &FPreFilter);
    RegisterOption(CompressLevelOption, &FCompressLevel);
    RegisterOption(LoadAnimatedOption, &FLoadAnimated);
}

// Looks for JPEG frames before trimming the list, so a JNG image anywhere in the file refuses the
// load even when only the first image is wanted.
bool TPNGFileFormat::ReadImages(IOHandle handle, TDynImageDataArray& images, bool onlyFirstLevel)
{
    TNGFileHandler handler;
    if (!handler.ReadChunks(handle) || handler.Frames.empty())
        return false;
    for (const TFrameInfo& frame : handler.Frames)
        if (frame.IsJpegFrame)
            throw EImagingError(QStringLiteral("A PNG file cannot hold a JNG image."));
    // The first image shown needs the frames up to the first of the animation.
    if (onlyFirstLevel)
        handler.Frames.resize(std::min(handler.Frames.size(), size_t(HasHiddenDefaultImage(handler)) + 1));
    DecodeFrames(handler, images);
    if (handler.FileKind == ngAPNG && FLoadAnimated != 0)
        ComposeAnimation(handler, images);
    return true;
}

// Writes a single image as PNG and two or more as APNG. An APNG has one header for all its frames,
// so the first is enlarged to the greatest width and height and later ones are converted to its
// format. Images of 100 x 40 and 60 x 80 give a first frame of 100 x 80. If an image cannot be
// made saveable, the method returns before WriteChunks.
bool TPNGFileFormat::WriteImages(IOHandle handle, TImageSpan images, int32_t)
{
    TNGFileHandler saver;
    const int32_t count = FLastIndex - FFirstIndex + 1;
    int32_t width = 0, height = 0;
    saver.FileKind = count < 2 ? ngPNG : ngAPNG;
    if (saver.FileKind == ngAPNG) {
        saver.AnimationControl = {uint32_t(count), 1};
        for (int32_t i = FFirstIndex; i <= FLastIndex; ++i)
            width = std::max(width, images[size_t(i)].Width), height = std::max(height, images[size_t(i)].Height);
    }
    const TNGSaveSettings settings = SettingsOf(*this);
    DataFormat firstFormat = ifUnknown;
    for (int32_t i = FFirstIndex; i <= FLastIndex; ++i) {
        TSaveableImage saveable;
        if (!MakeSaveable(images[size_t(i)], saveable))
            return false;
        const TImageData* image = &saveable.Image();
        // image may point into saveable or adjusted, so both must live until EncodeFrame returns.
        TImageData adjusted;
        if (saver.FileKind == ngAPNG && i == FFirstIndex) {
            firstFormat = image->Format;
            if (image->Width != width || image->Height != height) {
                ImageAllocate(width, height, firstFormat, adjusted);
                // ImageCopyRect is given pixels to copy, and for an indexed image those mean
                // nothing without the source palette.
                if (image->Palette && adjusted.Palette)
                    std::memcpy(adjusted.Palette.get(), image->Palette.get(),
                                size_t(FindFormatInfo(firstFormat)->PaletteEntries) * sizeof(Color32));
                ImageCopyRect(*image, 0, 0, image->Width, image->Height, adjusted, 0, 0);
                image = &adjusted;
            }
        } else if (saver.FileKind == ngAPNG && image->Format != firstFormat) {
            ImageClone(*image, adjusted);
            ImageConvert(adjusted, firstFormat);
            image = &adjusted;
        }
        EncodeFrame(saver, *image, false, settings);
    }
    saver.WriteChunks(handle);
    return true;
}

// --- TMNGFileFormat ---

TMNGFileFormat::TMNGFileFormat() : TNetworkGraphicsFileFormat(kMngSignature)
{
    FName = QStringLiteral("Multiple Network Graphics");
    FIsMultiImage = true;
    SetMasks(QStringLiteral("*.mng"));
    RegisterOption(LossyCompressionOption, &FLossyCompression);
    RegisterOption(LossyAlphaOption, &FLossyAlpha);
    RegisterOption(PreFilterOption, &FPreFilter);
    RegisterOption(CompressLevelOption, &FCompressLevel);
    RegisterOption(QualityOption, &FQuality);
    RegisterOption(ProgressiveOption, &FProgressive);
}

bool TMNGFileFormat::ReadImages(IOHandle handle, TDynImageDataArray& images, bool onlyFirstLevel)
{
    TNGFileHandler handler;
    // Measured before ReadChunks consumes the input, since the blank image check below needs the
    // full size.
    const int64_t fileBytes = IOBytesLeft(handle);
    if (!handler.ReadChunks(handle))
        return false;
    if (handler.Frames.empty()) {
        const TMngHeader& h = handler.MngHeader;
        if (h.FrameWidth == 0 || h.FrameHeight == 0)
            throw EImagingError(
                QStringLiteral("An MNG file of %1 x %2 pixels cannot be read.").arg(h.FrameWidth).arg(h.FrameHeight));
        // Must precede the byte count and the casts: with sides up to 65535 the product fits
        // int64_t and each side fits int32_t.
        CheckNGSides(h.FrameWidth, h.FrameHeight);
        // The blank image stands for a file that holds no image at all: it may
        // not need more than such a small file can stand for.
        const int64_t blankBytes
            = int64_t(h.FrameWidth) * h.FrameHeight * FormatInfoOf(DefaultDataFormat).BytesPerPixel;
        CheckDataCanFill(QStringLiteral("MNG"), h.FrameWidth, h.FrameHeight, blankBytes, fileBytes,
                         limits::RawExpansion);
        images.resize(1);
        ImageAllocate(int32_t(h.FrameWidth), int32_t(h.FrameHeight), DefaultDataFormat, images[0]);
        return true;
    }
    if (onlyFirstLevel)
        handler.Frames.resize(1);
    DecodeFrames(handler, images);
    return true;
}

// Unlike in an APNG, frames are not enlarged or converted to match the first one. The header is
// filled in after the loop because it needs the greatest sides and the final frame count.
bool TMNGFileFormat::WriteImages(IOHandle handle, TImageSpan images, int32_t)
{
    TNGFileHandler saver;
    saver.FileKind = ngMNG;
    const TNGSaveSettings settings = SettingsOf(*this);
    uint32_t width = 0, height = 0;
    for (int32_t i = FFirstIndex; i <= FLastIndex; ++i) {
        TSaveableImage saveable;
        if (!MakeSaveable(images[size_t(i)], saveable))
            return false;
        EncodeFrame(saver, saveable.Image(), FLossyCompression != 0, settings);
        width = std::max(width, uint32_t(saveable.Image().Width));
        height = std::max(height, uint32_t(saveable.Image().Height));
    }
    saver.MngHeader = {width, height, 0, 0, uint32_t(saver.Frames.size()), 0, 473};
    saver.WriteChunks(handle);
    return true;
}

// --- TJNGFileFormat ---

TJNGFileFormat::TJNGFileFormat() : TNetworkGraphicsFileFormat(kJngSignature)
{
    FName = QStringLiteral("JPEG Network Graphics");
    // Not registered as an option below, so users of the options cannot switch a JNG save to
    // formats its JPEG frames cannot take.
    FLossyCompression = 1;
    SetMasks(QStringLiteral("*.jng"));
    RegisterOption(LossyAlphaOption, &FLossyAlpha);
    RegisterOption(PreFilterOption, &FPreFilter);
    RegisterOption(CompressLevelOption, &FCompressLevel);
    RegisterOption(QualityOption, &FQuality);
    RegisterOption(ProgressiveOption, &FProgressive);
}

// Decodes only the first frame, which must be a JPEG one; later frames are ignored.
bool TJNGFileFormat::ReadImages(IOHandle handle, TDynImageDataArray& images, bool)
{
    TNGFileHandler handler;
    if (!handler.ReadChunks(handle) || handler.Frames.empty())
        return false;
    const TFrameInfo& frame = handler.Frames[0];
    if (!frame.IsJpegFrame)
        throw EImagingError(QStringLiteral("The first image of a JNG file is not a JPEG image."));
    images.resize(1);
    DecodeJngFrame(frame, images[0]);
    FinishFrameImage(frame, images[0]);
    return true;
}

// Saves the one image at index, not the range from FFirstIndex to FLastIndex.
bool TJNGFileFormat::WriteImages(IOHandle handle, TImageSpan images, int32_t index)
{
    TSaveableImage saveable;
    if (!MakeSaveable(images[size_t(index)], saveable))
        return false;
    TNGFileHandler saver;
    saver.FileKind = ngJNG;
    EncodeFrame(saver, saveable.Image(), true, SettingsOf(*this));
    saver.WriteChunks(handle);
    return true;
}

// --- TCustomIOJpegFileFormat ---

TCustomIOJpegFileFormat::TCustomIOJpegFileFormat() : TJpegFileFormat(WithoutOptions{}), io_(StreamIOTable) {}

// Ignores the table passed in and installs the stream table, so JPEG data keeps going through
// streams whichever table is offered.
void TCustomIOJpegFileFormat::SetJpegIO(const IOFunctionTable&) { JpegIO = io_; }

// Rewinds first, so a stream that was just filled is read from its start. The guard closes the
// handle on a return and on an exception alike.
bool TCustomIOJpegFileFormat::ReadFromStream(TStream& stream, TDynImageDataArray& images)
{
    stream.Seek(0, soBeginning);
    IOHandle handle = io_.OpenRead(&stream);
    auto close = qScopeGuard([this, handle] { io_.Close(handle); });
    return ReadImages(handle, images, true);
}

// Passes the image as a span of one, hence index 0. The guard closes the handle before control
// returns, so WriteJpeg collects the bytes only after closing.
bool TCustomIOJpegFileFormat::WriteToStream(TStream& stream, const TImageData& image)
{
    const TImageSpan images(&image, 1);
    IOHandle handle = io_.OpenWrite(&stream);
    auto close = qScopeGuard([this, handle] { io_.Close(handle); });
    return WriteImages(handle, images, 0);
}
