#pragma once
// Platform bitmaps that fill themselves from an Imaging image: the picture
// holder creates them by extension and they read any Imaging format by content.

#include "formats/imaging/ImagingBitmap.h"
#include "formats/imaging/ImagingDds.h"
#include "formats/imaging/ImagingGif.h"
#include "formats/imaging/ImagingJpeg.h"
#include "formats/imaging/ImagingNetworkGraphics.h"
#include "formats/imaging/ImagingRegistry.h"
#include "formats/imaging/ImagingTarga.h"
#include "formats/imaging/ImagingTypes.h"
#include "platform/graphics/Bitmap.h"

class TBaseImage;

// Copies an image into a bitmap (converting it first when the bitmap has no
// matching pixel format), and a bitmap into a new image.
void ConvertImageToBitmap(const TImageData& image, TBitmap& bitmap);
void ConvertBitmapToImage(const TBitmap& bitmap, TImageData& image);

class TImagingGraphic : public TBitmap {
public:
    TImagingGraphic();
    QString ClassName() const override { return QStringLiteral("TImagingGraphic"); }

    // Reads by content, whatever the class and the extension. Raises
    // EImagingError when no Imaging format can read the data.
    void LoadFromStream(TStream& stream) override;
    virtual void ReadImageStream(TStream& stream);

    void CopyFromImage(const TBaseImage& image);
    void CopyFromImageData(const TImageData& data);
    void CopyToImage(TBaseImage& image) const;
    void CopyToImageData(TImageData& data) const;
};

class TImagingGraphicForSave : public TImagingGraphic {
public:
    // Saves in the format of the class.
    void SaveToStream(TStream& stream) override;
    virtual void WriteImageStream(TStream& stream);
    // Writes bitmap (its pixels read where they are) in the format of the class.
    void WriteBitmapStream(const TBitmap& bitmap, TStream& stream);

    QString DefaultExtension;
    DataFormat SaveDataFormat = ifUnknown;

protected:
    explicit TImagingGraphicForSave(TImageFileFormat* format);
    // Runs save with the options of the class set (OptionsPush .. OptionsPop).
    void SaveWithOptions(TStream& stream, const std::vector<std::pair<int32_t, int32_t>>& options);
};

// A class of one format whose writer has a UseRLE option (BMP, TGA): the
// field starts as the format object's value and is set around each save.
template <class Format>
class TImagingRleGraphic : public TImagingGraphicForSave {
public:
    TImagingRleGraphic() : TImagingGraphicForSave(FileFormat())
    {
        if (Format* format = FormatRegistryFindByClass<Format>())
            UseRLE = format->FUseRLE != 0;
    }
    static TImageFileFormat* FileFormat() { return FormatRegistryFindByClass<Format>(); }
    void SaveToStream(TStream& stream) override { SaveWithOptions(stream, {{Format::UseRLEOption, UseRLE ? 1 : 0}}); }

    bool UseRLE = false;
};

class TImagingBitmap : public TImagingRleGraphic<TBitmapFileFormat> {
public:
    QString ClassName() const override { return QStringLiteral("TImagingBitmap"); }
};

class TImagingTarga : public TImagingRleGraphic<TTargaFileFormat> {
public:
    QString ClassName() const override { return QStringLiteral("TImagingTarga"); }
};

// The Imaging JPEG format: quality and progressive scans set around each save.
class TImagingJpeg : public TImagingGraphicForSave {
public:
    TImagingJpeg();
    QString ClassName() const override { return QStringLiteral("TImagingJpeg"); }
    static TImageFileFormat* FileFormat() { return FormatRegistryFindByClass<TJpegFileFormat>(); }
    void SaveToStream(TStream& stream) override;

    int32_t Quality = TJpegFileFormat::DefaultQuality;
    bool Progressive = false;
};

class TImagingDDS : public TImagingGraphicForSave {
public:
    enum TDDSCompression { dcNone, dcDXT1, dcDXT3, dcDXT5 };

    TImagingDDS() : TImagingGraphicForSave(FileFormat()) {}
    QString ClassName() const override { return QStringLiteral("TImagingDDS"); }
    static TImageFileFormat* FileFormat() { return FormatRegistryFindByClass<TDDSFileFormat>(); }
    // One plain texture: no cube map, no volume, one level, depth 1.
    void SaveToStream(TStream& stream) override;

    TDDSCompression Compression = dcNone;
};

// The Imaging PNG format: pre-filter and compression level set around each save.
class TImagingPNG : public TImagingGraphicForSave {
public:
    TImagingPNG();
    QString ClassName() const override { return QStringLiteral("TImagingPNG"); }
    static TImageFileFormat* FileFormat() { return FormatRegistryFindByClass<TPNGFileFormat>(); }
    void SaveToStream(TStream& stream) override;

    int32_t PreFilter = TNetworkGraphicsFileFormat::DefaultPreFilter;
    int32_t CompressLevel = TNetworkGraphicsFileFormat::DefaultCompressLevel;
};

class TImagingGIF : public TImagingGraphicForSave {
public:
    TImagingGIF() : TImagingGraphicForSave(FileFormat()) {}
    QString ClassName() const override { return QStringLiteral("TImagingGIF"); }
    static TImageFileFormat* FileFormat() { return FormatRegistryFindByClass<TGIFFileFormat>(); }
};

class TImagingMNG : public TImagingGraphicForSave {
public:
    TImagingMNG();
    QString ClassName() const override { return QStringLiteral("TImagingMNG"); }
    static TImageFileFormat* FileFormat() { return FormatRegistryFindByClass<TMNGFileFormat>(); }
    void SaveToStream(TStream& stream) override;

    bool LossyCompression = false;
    bool LossyAlpha = false;
    int32_t PreFilter = TNetworkGraphicsFileFormat::DefaultPreFilter;
    int32_t CompressLevel = TNetworkGraphicsFileFormat::DefaultCompressLevel;
    int32_t Quality = TNetworkGraphicsFileFormat::DefaultQuality;
    bool Progressive = false;
};

class TImagingJNG : public TImagingGraphicForSave {
public:
    TImagingJNG();
    QString ClassName() const override { return QStringLiteral("TImagingJNG"); }
    static TImageFileFormat* FileFormat() { return FormatRegistryFindByClass<TJNGFileFormat>(); }
    void SaveToStream(TStream& stream) override;

    bool LossyAlpha = false;
    int32_t PreFilter = TNetworkGraphicsFileFormat::DefaultPreFilter;
    int32_t CompressLevel = TNetworkGraphicsFileFormat::DefaultCompressLevel;
    int32_t Quality = TNetworkGraphicsFileFormat::DefaultQuality;
    bool Progressive = false;
};
