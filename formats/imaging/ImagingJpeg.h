#pragma once
// JPEG files through libjpeg: greyscale, RGB and CMYK reading, greyscale and
// YCbCr writing with a quality and an optional progressive scan script.

#include "formats/imaging/ImagingRegistry.h"

// The I/O functions through which libjpeg's source and destination managers
// read, write and seek; filled by the I/O hook before each load and save.
extern IOFunctionTable JpegIO;

class TJpegFileFormat : public TImageFileFormat {
public:
    static constexpr int32_t QualityOption = 10;
    static constexpr int32_t ProgressiveOption = 11;
    static constexpr int32_t DefaultQuality = 90;

    TJpegFileFormat();
    bool IsOwnContent(IOHandle handle) override;
    void ValidateOptions() override;

    int32_t FQuality = DefaultQuality;  // 1 to 100
    int32_t FProgressive = 0;           // not 0: the simple progressive scan script

protected:
    // A JPEG format that leaves the numbered options to the registered one.
    struct WithoutOptions {};
    explicit TJpegFileFormat(WithoutOptions);

    bool ReadImages(IOHandle handle, TDynImageDataArray& images, bool onlyFirstLevel) override;
    bool WriteImages(IOHandle handle, TImageSpan images, int32_t index) override;
    void MakeSupported(TImageData& image, const FormatInfo& info) override;
    // The I/O hook: receives the registry's I/O functions before each load and
    // save and copies them into JpegIO. A format that embeds JPEG data supplies
    // its own functions here.
    virtual void SetJpegIO(const IOFunctionTable& io);
};
