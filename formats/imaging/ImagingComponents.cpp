/*
 * Moves pixels between Imaging images and platform bitmaps, and lets bitmap classes load and save
 * through the Imaging formats. Loading reads the stream into a TSingleImage and copies it into the
 * bitmap; saving turns the bitmap into an image, converts it if SaveDataFormat asks for that, and
 * writes it under the class's DefaultExtension. Classes with options take their starting values
 * from the registered format object, then push them onto the shared option state for one save and
 * pop them afterwards.
 */
#include "formats/imaging/ImagingComponents.h"

#include "formats/imaging/ImagingClasses.h"
#include "formats/imaging/ImagingFormats.h"
#include "formats/imaging/ImagingPixels.h"
#include "platform/core/Streams.h"

#include <QScopeGuard>
#include <cstring>

namespace {

// pfCustom here means that no bitmap layout matches, which sends ConvertImageToBitmap down one of
// its converting paths.
TPixelFormat PixelFormatOf(DataFormat format)
{
    switch (format) {
    case ifIndex8: return pf8bit;
    case ifR5G6B5: return pf16bit;
    case ifR8G8B8: return pf24bit;
    case ifA8R8G8B8:
    case ifX8R8G8B8: return pf32bit;
    default: return pfCustom;
    }
}

// Picks a target that PixelFormatOf can map, so one conversion is enough. The first match wins:
// gray with alpha becomes ifA8R8G8B8 to keep its alpha, and plain gray becomes ifIndex8.
DataFormat CompatibleFormat(const FormatInfo& info)
{
    if (info.IsFloatingPoint || info.HasAlphaChannel || info.IsSpecial)
        return ifA8R8G8B8;
    if (info.IsIndexed || info.HasGrayChannel)
        return ifIndex8;
    if (info.UsePixelFormat)
        return ifR5G6B5;
    return ifR8G8B8;
}

}  // namespace

// The image's format must be a registered one, since its FormatInfo is used at once;
// CopyFromImageData checks validity before calling.
void ConvertImageToBitmap(const TImageData& image, TBitmap& bitmap)
{
    TImageData copy;
    const TImageData* work = &image;
    TPixelFormat format = PixelFormatOf(image.Format);
    const FormatInfo& source = *FindFormatInfo(image.Format);
    const FormatInfo& direct = *FindFormatInfo(CompatibleFormat(source));
    // Special formats are left to ImageConvert, which works on the whole image, and an indexed
    // target needs a palette that this path does not build.
    if (format == pfCustom && !source.IsSpecial && !direct.IsIndexed) {
        // Wide and float pixels go row by row into the bitmap: no copy of the image on the way.
        bitmap.SetSize(0, 0);
        bitmap.SetPixelFormat(PixelFormatOf(direct.Format));
        bitmap.SetSize(image.Width, image.Height);
        const int64_t rowBytes = int64_t(image.Width) * source.BytesPerPixel;
        for (int32_t y = 0; y < image.Height; ++y)
            ConvertPixels(image.Bits.get() + y * rowBytes, bitmap.ScanLine(y), image.Width, source, direct,
                          image.Palette.get(), nullptr);
        return;
    }
    // The caller's image is const, so the conversion runs on a clone; 16-bit gray, for example,
    // turns into ifIndex8 with a gray palette here.
    if (format == pfCustom) {
        ImageClone(image, copy);
        ImageConvert(copy, CompatibleFormat(*FindFormatInfo(image.Format)));
        work = &copy;
        format = PixelFormatOf(work->Format);
    }
    if (format == pfCustom)
        throw EImagingError(
            QStringLiteral("Cannot find compatible bitmap format for image %1").arg(ImageDescribe(*work)));
    // At size zero there are no old pixels for the format change to deal with.
    bitmap.SetSize(0, 0);
    bitmap.SetPixelFormat(format);
    bitmap.SetSize(work->Width, work->Height);
    const FormatInfo& info = *FindFormatInfo(work->Format);
    if (format == pf8bit && work->Palette) {
        // TRGBQuad is blue first and its fourth byte is reserved, so the palette's alpha is
        // dropped.
        std::vector<TRGBQuad> palette(size_t(info.PaletteEntries));
        for (size_t i = 0; i < palette.size(); ++i)
            palette[i] = TRGBQuad{work->Palette[i].B, work->Palette[i].G, work->Palette[i].R, 0};
        bitmap.SetPalette(palette);
    }
    const size_t rowBytes = size_t(work->Width) * size_t(info.BytesPerPixel);
    for (int32_t y = 0; y < work->Height; ++y)
        std::memcpy(bitmap.ScanLine(y), work->Bits.get() + rowBytes * size_t(y), rowBytes);
}

void ConvertBitmapToImage(const TBitmap& bitmap, TImageData& image)
{
    DataFormat format;
    switch (bitmap.PixelFormat()) {
    case pf8bit: format = ifIndex8; break;
    case pf15bit: format = ifA1R5G5B5; break;
    case pf16bit: format = ifR5G6B5; break;
    case pf24bit: format = ifR8G8B8; break;
    case pf32bit: format = ifA8R8G8B8; break;
    default: format = ifUnknown; break;
    }
    if (format == ifUnknown) {
        // A copy in a format with a matching image format; the bitmap stays as it is.
        TBitmap converted(bitmap);
        // pfCustom goes to 32 bits and other unmatched layouts to 8 bits with a palette. Both
        // targets are in the switch above, so the call recurses just once.
        converted.SetPixelFormat(bitmap.PixelFormat() == pfCustom ? pf32bit : pf8bit);
        ConvertBitmapToImage(converted, image);
        return;
    }
    ImageAllocate(bitmap.Width(), bitmap.Height(), format, image);
    if (format == ifIndex8) {
        const std::vector<TRGBQuad>& palette = bitmap.Palette();
        // At most 256 entries are copied; quads carry no alpha, so each copied colour is made
        // opaque.
        for (size_t i = 0; i < std::min<size_t>(palette.size(), 256); ++i) {
            Color32& c = image.Palette[i];
            c.A = 255, c.R = palette[i].rgbRed, c.G = palette[i].rgbGreen, c.B = palette[i].rgbBlue;
        }
    }
    const size_t rowBytes = size_t(image.Size / image.Height);
    for (int32_t y = 0; y < image.Height; ++y)
        std::memcpy(image.Bits.get() + rowBytes * size_t(y), bitmap.ScanLine(y), rowBytes);
}

// --- TImagingGraphic ---

TImagingGraphic::TImagingGraphic() { SetPixelFormat(pf24bit); }

void TImagingGraphic::LoadFromStream(TStream& stream) { ReadImageStream(stream); }

void TImagingGraphic::ReadImageStream(TStream& stream)
{
    TSingleImage image;
    // Taken before loading, because a failed attempt may move the stream and the message should
    // give the starting point.
    const int64_t position = stream.Position();
    if (!image.LoadFromStream(stream))
        throw EImagingError(QStringLiteral("No Imaging format can read an image from stream %1 at position %2.")
                                .arg(PointerText(&stream))
                                .arg(position));
    CopyFromImage(image);
}

void TImagingGraphic::CopyFromImage(const TBaseImage& image)
{
    if (image.Valid())
        CopyFromImageData(*image.ImageDataPointer());
}

void TImagingGraphic::CopyFromImageData(const TImageData& data)
{
    // An invalid image leaves the current bitmap as it was, with no error and no Changed call.
    if (ImageIsValid(data)) {
        ConvertImageToBitmap(data, *this);
        Changed();
    }
}

void TImagingGraphic::CopyToImage(TBaseImage& image) const
{
    if (TImageData* data = image.ImageDataPointer())
        CopyToImageData(*data);
}

void TImagingGraphic::CopyToImageData(TImageData& data) const
{
    ImageRelease(data);
    ConvertBitmapToImage(*this, data);
}

// --- TImagingGraphicForSave ---

TImagingGraphicForSave::TImagingGraphicForSave(TImageFileFormat* format)
{
    // A null format means the class is not registered. DefaultExtension then stays empty,
    // construction still succeeds, and the error comes from WriteBitmapStream at the first save.
    if (format) {
        DefaultExtension = format->Extensions().value(0);
        format->ValidateOptions();
    }
}

void TImagingGraphicForSave::SaveToStream(TStream& stream) { WriteImageStream(stream); }

void TImagingGraphicForSave::WriteImageStream(TStream& stream) { WriteBitmapStream(*this, stream); }

void TImagingGraphicForSave::WriteBitmapStream(const TBitmap& bitmap, TStream& stream)
{
    if (DefaultExtension.isEmpty())
        throw EImagingError(
            QStringLiteral("Error while saving image: the file format of %1 is not registered.").arg(ClassName()));
    TSingleImage image;
    ConvertBitmapToImage(bitmap, *image.ImageDataPointer());
    if (SaveDataFormat != ifUnknown)
        image.SetFormat(SaveDataFormat);
    // A save that writes nothing is a failure the caller must see.
    if (!image.SaveToStream(DefaultExtension, stream))
        throw EImagingError(QStringLiteral("Error while saving image (file format: %1).").arg(DefaultExtension));
}

// The options are shared state, so they are set between push and pop; the guard pops even when the
// save throws.
void TImagingGraphicForSave::SaveWithOptions(TStream& stream, const std::vector<std::pair<int32_t, int32_t>>& options)
{
    OptionsPush();
    const auto pop = qScopeGuard([] { OptionsPop(); });
    for (const auto& [id, value] : options)
        OptionSet(id, value);
    // The qualified name bypasses virtual dispatch. A plain SaveToStream would land in the derived
    // override, which calls this method again without end.
    TImagingGraphicForSave::SaveToStream(stream);
}

// --- TImagingJpeg ---

TImagingJpeg::TImagingJpeg() : TImagingGraphicForSave(FileFormat())
{
    // The base constructor has already run ValidateOptions on this same object before its values
    // are copied here. Without a registered format the header's defaults stay.
    if (TJpegFileFormat* format = FormatRegistryFindByClass<TJpegFileFormat>()) {
        Quality = format->FQuality;
        Progressive = format->FProgressive != 0;
    }
}

void TImagingJpeg::SaveToStream(TStream& stream)
{
    SaveWithOptions(
        stream, {{TJpegFileFormat::QualityOption, Quality}, {TJpegFileFormat::ProgressiveOption, Progressive ? 1 : 0}});
}

// --- TImagingDDS ---

void TImagingDDS::SaveToStream(TStream& stream)
{
    // Indexed by TDDSCompression, so the order must follow the enum: dcDXT5 is 3 and picks ifDXT5.
    // dcNone gives ifUnknown, which also clears a choice left by an earlier save.
    static constexpr DataFormat kFormats[] = {ifUnknown, ifDXT1, ifDXT3, ifDXT5};
    SaveDataFormat = kFormats[Compression];
    SaveWithOptions(stream,
                    {{TDDSFileFormat::SaveCubeMapOption, 0},
                     {TDDSFileFormat::SaveVolumeOption, 0},
                     {TDDSFileFormat::SaveMipMapCountOption, 1},
                     {TDDSFileFormat::SaveDepthOption, 1}});
}

// --- the network-graphics classes ---

TImagingPNG::TImagingPNG() : TImagingGraphicForSave(FileFormat())
{
    if (TPNGFileFormat* format = FormatRegistryFindByClass<TPNGFileFormat>())
        PreFilter = format->FPreFilter, CompressLevel = format->FCompressLevel;
}

void TImagingPNG::SaveToStream(TStream& stream)
{
    SaveWithOptions(
        stream, {{TPNGFileFormat::PreFilterOption, PreFilter}, {TPNGFileFormat::CompressLevelOption, CompressLevel}});
}

TImagingMNG::TImagingMNG() : TImagingGraphicForSave(FileFormat())
{
    // The format's switches are compared with zero, so nonzero reads as true; SaveToStream turns
    // them back into 1 or 0.
    if (TMNGFileFormat* format = FormatRegistryFindByClass<TMNGFileFormat>()) {
        LossyCompression = format->FLossyCompression != 0, LossyAlpha = format->FLossyAlpha != 0;
        PreFilter = format->FPreFilter, CompressLevel = format->FCompressLevel;
        Quality = format->FQuality, Progressive = format->FProgressive != 0;
    }
}

void TImagingMNG::SaveToStream(TStream& stream)
{
    SaveWithOptions(stream,
                    {{TMNGFileFormat::LossyCompressionOption, LossyCompression ? 1 : 0},
                     {TMNGFileFormat::LossyAlphaOption, LossyAlpha ? 1 : 0},
                     {TMNGFileFormat::PreFilterOption, PreFilter},
                     {TMNGFileFormat::CompressLevelOption, CompressLevel},
                     {TMNGFileFormat::QualityOption, Quality},
                     {TMNGFileFormat::ProgressiveOption, Progressive ? 1 : 0}});
}

TImagingJNG::TImagingJNG() : TImagingGraphicForSave(FileFormat())
{
    if (TJNGFileFormat* format = FormatRegistryFindByClass<TJNGFileFormat>()) {
        LossyAlpha = format->FLossyAlpha != 0;
        PreFilter = format->FPreFilter, CompressLevel = format->FCompressLevel;
        Quality = format->FQuality, Progressive = format->FProgressive != 0;
    }
}

// Sets the same options as the MNG save except lossy compression, which this class has no field
// for.
void TImagingJNG::SaveToStream(TStream& stream)
{
    SaveWithOptions(stream,
                    {{TJNGFileFormat::LossyAlphaOption, LossyAlpha ? 1 : 0},
                     {TJNGFileFormat::PreFilterOption, PreFilter},
                     {TJNGFileFormat::CompressLevelOption, CompressLevel},
                     {TJNGFileFormat::QualityOption, Quality},
                     {TJNGFileFormat::ProgressiveOption, Progressive ? 1 : 0}});
}
