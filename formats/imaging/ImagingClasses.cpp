/*
 * Manages an image record through FPData and passes the actual work to the Image functions. A
 * change counts only when the underlying call succeeds; it is then reported through
 * DoDataSizeChanged. The descendant must set FPData before anything else happens, which is why
 * both constructors begin with UpdateImageDataPointer.
 */
#include "formats/imaging/ImagingClasses.h"

#include "formats/imaging/ImagingComponents.h"
#include "formats/imaging/ImagingFormats.h"
#include "formats/imaging/ImagingRegistry.h"

bool TBaseImage::Valid() const { return FPData && ImageIsValid(*FPData); }

void TBaseImage::RecreateImageData(int32_t width, int32_t height, DataFormat format)
{
    // With no record, or when allocation fails, nothing is reported.
    if (FPData && ImageAllocate(width, height, format, *FPData))
        DoDataSizeChanged();
}

void TBaseImage::SetFormat(DataFormat format)
{
    if (Valid() && ImageConvert(*FPData, format))
        DoDataSizeChanged();
}

bool TBaseImage::LoadFromFile(const QString& fileName)
{
    if (!FPData || !ImageLoadFromFile(fileName, *FPData))
        return false;
    DoDataSizeChanged();
    return true;
}

bool TBaseImage::LoadFromStream(TStream& stream)
{
    if (!FPData || !ImageLoadFromStream(stream, *FPData))
        return false;
    DoDataSizeChanged();
    return true;
}

bool TBaseImage::SaveToStream(const QString& extension, TStream& stream) const
{
    return Valid() && ImageSaveToStream(extension, stream, *FPData);
}

// A new size or format implies new pixels, so the pixel event always follows the size event.
void TBaseImage::DoDataSizeChanged()
{
    if (OnDataSizeChanged)
        OnDataSizeChanged(*this);
    DoPixelsChanged();
}

void TBaseImage::DoPixelsChanged()
{
    if (OnPixelsChanged)
        OnPixelsChanged(*this);
}

TSingleImage::TSingleImage()
{
    UpdateImageDataPointer();
    ResetToDefault();
}

TSingleImage::TSingleImage(const TImageData& data)
{
    UpdateImageDataPointer();
    if (ImageIsValid(data)) {
        ImageClone(data, FImageData);
        // No handler can be attached yet during construction, so this raises no event.
        DoDataSizeChanged();
    } else {
        ResetToDefault();
    }
}

void TSingleImage::ResetToDefault() { RecreateImageData(16, 16, ifDefault); }

void TSingleImage::Assign(const TSingleImage* source)
{
    if (!source) {
        // Assigning an image to itself does nothing, so its record is never cloned onto itself.
        ResetToDefault();
    } else if (source != this) {
        if (source->Valid()) {
            ImageClone(*source->FPData, FImageData);
            DoDataSizeChanged();
        } else {
            ResetToDefault();
        }
    }
}

void TSingleImage::Assign(const TGraphic& source)
{
    // A null result means the graphic is of another class and cannot convert itself.
    const auto* graphic = dynamic_cast<const TImagingGraphic*>(&source);
    if (!graphic)
        throw EConvertError(QStringLiteral("Cannot assign a %1 to a TSingleImage").arg(source.ClassName()));
    graphic->CopyToImage(*this);
}
