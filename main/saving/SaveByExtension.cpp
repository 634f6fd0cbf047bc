#include "main/saving/SaveByExtension.h"

#include "formats/exif/CameraData.h"
#include "formats/gif/GifImage.h"
#include "formats/imaging/ImagingComponents.h"
#include "formats/imaging/ImagingPsd.h"
#include "formats/imaging/ImagingTiff.h"
#include "formats/png/PngObject.h"
#include "platform/classes/FileSearch.h"
#include "platform/core/SafeWrite.h"
#include "platform/core/Streams.h"
#include "platform/core/SysUtils.h"
#include "platform/graphics/Bitmap.h"
#include "platform/graphics/Canvas.h"
#include "platform/graphics/Icon.h"
#include "platform/graphics/Jpeg.h"
#include "platform/graphics/Metafile.h"

#include <cmath>
#include <functional>
#include <utility>

#include <QStringList>

namespace {

// GIF pictures get the optimised system palette (the stock palette's first and
// last ten colours and 236 quantised ones) with Floyd-Steinberg dithering.
constexpr uint8_t GifReductionMethod = 8;
constexpr uint8_t GifDitherMethod = 1;

// A picture that writes itself through one Imaging format (its default options).
template <class Format>
class ImagingWriter : public TImagingGraphicForSave {
public:
    ImagingWriter() : TImagingGraphicForSave(FormatRegistryFindByClass<Format>()) {}
};

// TIFF files carry the picture's resolution. A bitmap is written from where
// it is, without a copy of its own on the way (a large scan).
class TiffWriter : public ImagingWriter<TTiffFileFormat> {
public:
    explicit TiffWriter(const TBitmap& source) : source_(source) {}
    void SaveToStream(TStream& stream) override
    {
        SaveWithOptions(stream,
                        {{TTiffFileFormat::ResolutionXOption, source_.DpiX()},
                         {TTiffFileFormat::ResolutionYOption, source_.DpiY()}});
    }
    void WriteImageStream(TStream& stream) override { WriteBitmapStream(source_, stream); }

private:
    const TBitmap& source_;
};

void SaveAsTiff(TGraphic& graphic, const QString& fileName)
{
    if (const auto* bitmap = dynamic_cast<const TBitmap*>(&graphic)) {
        TiffWriter(*bitmap).SaveToFile(fileName);
        return;
    }
    TBitmap converted;
    converted.Assign(graphic);
    TiffWriter(converted).SaveToFile(fileName);
}

template <class Writer>
void SaveThrough(TGraphic& graphic, const QString& fileName)
{
    Writer writer;
    writer.Assign(graphic);
    writer.SaveToFile(fileName);
}

void SaveAsBitmap(TGraphic& graphic, const QString& fileName)
{
    if (dynamic_cast<TBitmap*>(&graphic)) {
        graphic.SaveToFile(fileName);
        return;
    }
    TBitmap bitmap;
    bitmap.Assign(graphic);
    bitmap.SetPixelFormat(pf24bit);
    bitmap.SaveToFile(fileName);
}

void SaveAsPng(TGraphic& graphic, const QString& fileName, const SaveOptions& options)
{
    TPNGObject png;
    png.Assign(graphic);
    png.DeflateLevel = uint8_t(options.PngLevel);
    // A picture's resolution, in pixels per metre.
    if (const auto* bitmap = dynamic_cast<const TBitmap*>(&graphic);
        bitmap && bitmap->DpiX() > 0 && bitmap->DpiY() > 0) {
        auto* physical = png.ChunkList.FindChunk<TChunkpHYs>();
        if (!physical)
            physical = png.ChunkList.AddChunk<TChunkpHYs>(&png);
        physical->PixelsPerUnitX = uint32_t(std::nearbyint(bitmap->DpiX() * 10000.0 / 254.0));
        physical->PixelsPerUnitY = uint32_t(std::nearbyint(bitmap->DpiY() * 10000.0 / 254.0));
        physical->UnitSpecifier = 1;
    }
    if (options.PngKeyColour)
        png.SetTransparentKeyColor(png.PixelAt(0, png.Height() - 1));
    png.SaveToFile(fileName);
}

// Passes what is written on to a file's stream, the camera data's blocks put
// into their place in the first piece (the header): no copy of the picture.
class CameraDataStream : public TStream {
public:
    CameraDataStream(TStream& file, QByteArray blocks) : file_(file), blocks_(std::move(blocks)) {}

    int64_t Read(void*, int64_t) override { return 0; }
    int64_t Write(const void* buffer, int64_t count) override
    {
        const auto* bytes = static_cast<const char*>(buffer);
        const qsizetype place = blocks_.isEmpty() ? -1 : CameraBlocksPlace(bytes, qsizetype(count));
        if (place < 0)
            return file_.Write(buffer, count);
        file_.WriteBuffer(bytes, place);
        file_.WriteBuffer(blocks_.constData(), blocks_.size());
        file_.WriteBuffer(bytes + place, count - place);
        blocks_.clear();
        return count;
    }
    int64_t Seek(int64_t offset, TSeekOrigin origin) override { return file_.Seek(offset, origin); }
    void SetSize(int64_t size) override { file_.SetSize(size); }

private:
    TStream& file_;
    QByteArray blocks_;
};

// A bitmap is compressed straight into the file; any other picture as
// TJPEGImage takes it (a JPEG picture keeps its own bytes).
void SaveAsJpeg(TGraphic& graphic, const QString& fileName, const SaveOptions& options)
{
    TJPEGImage jpeg;
    std::function<void(TStream&)> write;
    if (const auto* bitmap = dynamic_cast<const TBitmap*>(&graphic)) {
        write = [bitmap, &options](TStream& stream) { WriteJpeg(*bitmap, options.JpegQuality, stream); };
    } else {
        jpeg.CompressionQuality = options.JpegQuality;
        jpeg.Assign(graphic);
        write = [&jpeg](TStream& stream) { jpeg.SaveToStream(stream); };
    }
    if (!options.Camera || options.Camera->Empty()) {
        ReplaceFile(fileName, write);
        return;
    }
    const QByteArray blocks = CameraBlocks(*options.Camera, graphic.Width(), graphic.Height());
    ReplaceFile(fileName, [&](TStream& file) {
        CameraDataStream stream(file, blocks);
        write(stream);
    });
}

// The reduction is set before the picture is assigned, where it happens.
void SaveAsGif(TGraphic& graphic, const QString& fileName)
{
    TGIFImage gif;
    gif.ReductionMethod = GifReductionMethod;
    gif.DitherMethod = GifDitherMethod;
    gif.Assign(graphic);
    gif.SaveToFile(fileName);
}

// A one-image icon of the standard size: the picture stretched over the colour
// bitmap. Its AND mask stays all opaque, so white pixels stay white.
void SaveAsIcon(TGraphic& graphic, const QString& fileName)
{
    TBitmap mask(IconSize, IconSize, pf1bit);
    mask.Canvas().Brush.Color = clBlack;
    mask.Canvas().FillRect(TRect{0, 0, IconSize, IconSize});
    TBitmap colour(IconSize, IconSize, pf24bit);
    colour.Canvas().StretchDraw(TRect{0, 0, IconSize, IconSize}, graphic);
    TIcon icon;
    icon.CreateIconIndirect(colour, mask);
    icon.SaveToFile(fileName);
}

using Writer = void (*)(TGraphic& graphic, const QString& fileName, const SaveOptions& options);

// The writer of each extension that is written; any other writes nothing.
const std::pair<const char*, Writer> Writers[] = {
    {".bmp", [](TGraphic& graphic, const QString& fileName, const SaveOptions&) { SaveAsBitmap(graphic, fileName); }},
    {".tga",
     [](TGraphic& graphic, const QString& fileName, const SaveOptions&) {
         SaveThrough<TImagingTarga>(graphic, fileName);
     }},
    {".tif", [](TGraphic& graphic, const QString& fileName, const SaveOptions&) { SaveAsTiff(graphic, fileName); }},
    {".psd",
     [](TGraphic& graphic, const QString& fileName, const SaveOptions&) {
         SaveThrough<ImagingWriter<TPSDFileFormat>>(graphic, fileName);
     }},
    {".jpg", SaveAsJpeg},
    {".jpeg", SaveAsJpeg},
    {".png", SaveAsPng},
    {".gif", [](TGraphic& graphic, const QString& fileName, const SaveOptions&) { SaveAsGif(graphic, fileName); }},
    {".emf",
     [](TGraphic& graphic, const QString& fileName, const SaveOptions&) { SaveThrough<TMetafile>(graphic, fileName); }},
    {".ico", [](TGraphic& graphic, const QString& fileName, const SaveOptions&) { SaveAsIcon(graphic, fileName); }},
};

Writer WriterOf(const QString& fileName)
{
    const QString extension = ExtractFileExt(fileName).toLower();
    for (const auto& [name, writer] : Writers) {
        if (extension == QLatin1String(name))
            return writer;
    }
    return nullptr;
}

}  // namespace

void SaveBitmapByExtension(TGraphic& graphic, const QString& fileName, const SaveOptions& options)
{
    if (const Writer writer = WriterOf(fileName))
        writer(graphic, fileName, options);
}

bool SavesByExtension(const QString& fileName) { return WriterOf(fileName) != nullptr; }
