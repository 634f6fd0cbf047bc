#pragma once
// JPEG 2000 files (JP2) and raw code streams through OpenJPEG: grey and RGB
// pictures with or without alpha, 8 or 16 bits a channel.

#include "formats/imaging/ImagingRegistry.h"

class TJpeg2000FileFormat : public TImageFileFormat {
public:
    static constexpr int32_t QualityOption = 55;
    static constexpr int32_t LosslessCompressionOption = 57;
    // Its own id: 56 belongs to the GIF format's LoadAnimated.
    static constexpr int32_t CodeStreamOnlyOption = 58;
    static constexpr int32_t DefaultQuality = 80;

    TJpeg2000FileFormat();
    bool IsOwnContent(IOHandle handle) override;
    void ValidateOptions() override;

    int32_t FQuality = DefaultQuality;  // 1 to 100
    int32_t FCodeStreamOnly = 0;        // not 0: a raw code stream instead of a JP2 file
    int32_t FLosslessCompression = 0;   // not 0: reversible coding, no rate

protected:
    bool ReadImages(IOHandle handle, TDynImageDataArray& images, bool onlyFirstLevel) override;
    bool WriteImages(IOHandle handle, TImageSpan images, int32_t index) override;
    void MakeSupported(TImageData& image, const FormatInfo& info) override;
};

// The compression ratio of the single quality layer for a picture of raw bytes
// and the given channel count (0 = lossless).
float Jpeg2000Rate(int32_t quality, bool lossless, int64_t rawBytes, int32_t channels);
