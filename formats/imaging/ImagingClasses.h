#pragma once
// Image objects over the image record: TSingleImage owns one image and loads
// and saves it by content through the format registry.

#include "formats/imaging/ImagingTypes.h"

#include <QString>
#include <functional>

class TStream;
class TGraphic;

class TBaseImage {
public:
    using TImageEvent = std::function<void(TBaseImage& sender)>;

    virtual ~TBaseImage() = default;

    // The current image record (nullptr until a descendant sets it).
    TImageData* ImageDataPointer() const { return FPData; }
    bool Valid() const;

    void RecreateImageData(int32_t width, int32_t height, DataFormat format);
    void SetFormat(DataFormat format);
    // True when an image was loaded; a failed load leaves the image as it was
    // and raises no notification. Errors of the registry pass through.
    bool LoadFromFile(const QString& fileName);
    bool LoadFromStream(TStream& stream);
    bool SaveToStream(const QString& extension, TStream& stream) const;

    TImageEvent OnDataSizeChanged;
    TImageEvent OnPixelsChanged;

protected:
    virtual void UpdateImageDataPointer() = 0;
    virtual void DoDataSizeChanged();
    virtual void DoPixelsChanged();

    TImageData* FPData = nullptr;
};

class TSingleImage : public TBaseImage {
public:
    // A 16 x 16 image in the default data format.
    TSingleImage();
    // A copy of a valid record, else the 16 x 16 default image.
    explicit TSingleImage(const TImageData& data);
    TSingleImage(const TSingleImage&) = delete;
    TSingleImage& operator=(const TSingleImage&) = delete;

    // nullptr resets to the 16 x 16 default image; another image is cloned.
    void Assign(const TSingleImage* source);
    // A graphic that can convert itself into an image (the Imaging picture
    // classes); any other graphic raises EConvertError.
    void Assign(const TGraphic& source);

protected:
    void UpdateImageDataPointer() override { FPData = &FImageData; }

private:
    void ResetToDefault();

    TImageData FImageData;
};
