#pragma once
// The Netpbm family: PBM (read only), PGM, PPM, PAM and the portable float map
// PFM. One shared header reader, pixel reader and writer; each small class
// registers one format.

#include "formats/imaging/ImagingRegistry.h"

enum class TTupleType : int32_t {
    Invalid,
    BlackAndWhite,
    Grayscale,
    RGB,
    BlackAndWhiteAlpha,
    GrayscaleAlpha,
    RGBAlpha,
    GrayscaleFP,
    RGBFP,
};

// What links header, reader and writer.
struct TPortableMapInfo {
    int32_t Width = 0;
    int32_t Height = 0;
    int32_t MaxVal = 0;
    int32_t BitCount = 0;  // bits per sample: 1, 8, 16, 32 or 96
    int32_t Depth = 0;     // samples a pixel
    TTupleType TupleType = TTupleType::Invalid;
    char Magic = 0;
    bool Binary = false;
    bool HasPAMHeader = false;
    bool IsBigEndian = false;
};

class TPortableMapFileFormat : public TImageFileFormat {
public:
    bool IsOwnContent(IOHandle handle) override;

protected:
    TPortableMapFileFormat(const QString& name, const QString& mask, char plainMagic, char rawMagic,
                           std::initializer_list<DataFormat> supported);
    bool ReadImages(IOHandle handle, TDynImageDataArray& images, bool onlyFirstLevel) override;
    bool WriteImages(IOHandle handle, TImageSpan images, int32_t index) override;
    // The class's part of the map information before the shared writer runs.
    virtual void SetUpSave(TPortableMapInfo& info, const FormatInfo& format) = 0;

    char FPlainMagic;
    char FRawMagic;
};

class TPBMFileFormat : public TPortableMapFileFormat {
public:
    TPBMFileFormat();

protected:
    void SetUpSave(TPortableMapInfo&, const FormatInfo&) override {}
};

// PGM and PPM: plain or raw by their SaveBinary option, with one data format
// for 8-bit and one for 16-bit samples.
class TPlainOrRawMapFormat : public TPortableMapFileFormat {
public:
    int32_t FSaveBinary = 1;

protected:
    TPlainOrRawMapFormat(const QString& name, const QString& mask, char plainMagic, char rawMagic, DataFormat narrow,
                         DataFormat wide, int32_t saveBinaryOption);
    void SetUpSave(TPortableMapInfo& info, const FormatInfo& format) override;
    void MakeSupported(TImageData& image, const FormatInfo& info) override;

private:
    DataFormat narrow_;
    DataFormat wide_;
};

class TPGMFileFormat : public TPlainOrRawMapFormat {
public:
    static constexpr int32_t SaveBinaryOption = 50;
    TPGMFileFormat();
};

class TPPMFileFormat : public TPlainOrRawMapFormat {
public:
    static constexpr int32_t SaveBinaryOption = 51;
    TPPMFileFormat();
};

class TPAMFileFormat : public TPortableMapFileFormat {
public:
    TPAMFileFormat();

protected:
    void SetUpSave(TPortableMapInfo& info, const FormatInfo& format) override;
    void MakeSupported(TImageData& image, const FormatInfo& info) override;
};

class TPFMFileFormat : public TPortableMapFileFormat {
public:
    TPFMFileFormat();

protected:
    void SetUpSave(TPortableMapInfo& info, const FormatInfo& format) override;
    void MakeSupported(TImageData& image, const FormatInfo& info) override;
};
