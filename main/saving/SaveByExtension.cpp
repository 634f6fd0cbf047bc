#include "main/saving/SaveByExtension.h"

#include "formats/gif/GifImage.h"
#include "formats/imaging/ImagingComponents.h"
#include "formats/png/PngObject.h"
#include "platform/classes/FileSearch.h"
#include "platform/core/SysUtils.h"
#include "platform/graphics/Bitmap.h"
#include "platform/graphics/Canvas.h"
#include "platform/graphics/Icon.h"
#include "platform/graphics/Jpeg.h"
#include "platform/graphics/Metafile.h"

#include <QStringList>

namespace {

// GIF pictures get the optimised system palette (the stock palette's first and
// last ten colours and 236 quantised ones) with Floyd-Steinberg dithering.
constexpr uint8_t GifReductionMethod = 8;
constexpr uint8_t GifDitherMethod = 1;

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
    if (options.PngKeyColour)
        png.SetTransparentKeyColor(png.PixelAt(0, png.Height() - 1));
    png.SaveToFile(fileName);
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

}  // namespace

void SaveBitmapByExtension(TGraphic& graphic, const QString& fileName, const SaveOptions& options)
{
    const QString extension = ExtractFileExt(fileName).toLower();
    if (extension == QLatin1String(".bmp")) {
        SaveAsBitmap(graphic, fileName);
    } else if (extension == QLatin1String(".tga")) {
        TImagingTarga targa;
        targa.Assign(graphic);
        targa.SaveToFile(fileName);
    } else if (extension == QLatin1String(".psd") || extension == QLatin1String(".tif")) {
        throw EInvalidGraphicOperation(QStringLiteral("Cannot save a picture as \"%1\": no writer for this format").arg(extension));
    } else if (extension == QLatin1String(".jpg") || extension == QLatin1String(".jpeg")) {
        TJPEGImage jpeg;
        jpeg.CompressionQuality = options.JpegQuality;
        jpeg.Assign(graphic);
        jpeg.SaveToFile(fileName);
    } else if (extension == QLatin1String(".png")) {
        SaveAsPng(graphic, fileName, options);
    } else if (extension == QLatin1String(".gif")) {
        TGIFImage gif;
        gif.ReductionMethod = GifReductionMethod;
        gif.DitherMethod = GifDitherMethod;
        gif.Assign(graphic);
        gif.SaveToFile(fileName);
    } else if (extension == QLatin1String(".emf")) {
        TMetafile metafile;
        metafile.Assign(graphic);
        metafile.SaveToFile(fileName);
    } else if (extension == QLatin1String(".ico")) {
        SaveAsIcon(graphic, fileName);
    }
}

bool SavesByExtension(const QString& fileName)
{
    static const QStringList written = {".bmp", ".tga", ".psd", ".tif", ".jpg", ".jpeg", ".png", ".gif", ".emf", ".ico"};
    return written.contains(ExtractFileExt(fileName).toLower());
}
