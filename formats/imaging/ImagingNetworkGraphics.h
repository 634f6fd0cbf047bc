#pragma once
// Portable Network Graphics (with animated PNG frames), Multiple-image Network
// Graphics (the PNG and JNG images embedded in it) and JPEG Network Graphics.

#include "formats/imaging/ImagingJpeg.h"
#include "formats/imaging/ImagingRegistry.h"

#include <array>

class TStream;

class TNetworkGraphicsFileFormat : public TImageFileFormat {
public:
    static constexpr int32_t DefaultPreFilter = 5;
    static constexpr int32_t DefaultCompressLevel = 5;
    static constexpr int32_t DefaultQuality = 90;

    bool IsOwnContent(IOHandle handle) override;
    void ValidateOptions() override;
    TDataFormatSet SupportedFormats() const override;

    int32_t FPreFilter = DefaultPreFilter;          // 0 to 4 one filter, 5 by colour type, 6 adaptive
    int32_t FCompressLevel = DefaultCompressLevel;  // zlib level 0 to 9
    int32_t FLossyCompression = 0;                  // MNG: JNG images instead of PNG ones
    int32_t FLossyAlpha = 0;                        // JNG: alpha as JPEG
    int32_t FQuality = DefaultQuality;
    int32_t FProgressive = 0;

protected:
    explicit TNetworkGraphicsFileFormat(const std::array<uint8_t, 8>& signature);
    void MakeSupported(TImageData& image, const FormatInfo& info) override;

private:
    std::array<uint8_t, 8> signature_;
};

class TPNGFileFormat : public TNetworkGraphicsFileFormat {
public:
    static constexpr int32_t PreFilterOption = 25;
    static constexpr int32_t CompressLevelOption = 26;
    static constexpr int32_t LoadAnimatedOption = 27;

    TPNGFileFormat();
    int32_t FLoadAnimated = 1;  // compose animated PNG frames

protected:
    bool ReadImages(IOHandle handle, TDynImageDataArray& images, bool onlyFirstLevel) override;
    bool WriteImages(IOHandle handle, TImageSpan images, int32_t index) override;
};

class TMNGFileFormat : public TNetworkGraphicsFileFormat {
public:
    static constexpr int32_t LossyCompressionOption = 28;
    static constexpr int32_t LossyAlphaOption = 29;
    static constexpr int32_t PreFilterOption = 30;
    static constexpr int32_t CompressLevelOption = 31;
    static constexpr int32_t QualityOption = 32;
    static constexpr int32_t ProgressiveOption = 33;

    TMNGFileFormat();

protected:
    bool ReadImages(IOHandle handle, TDynImageDataArray& images, bool onlyFirstLevel) override;
    bool WriteImages(IOHandle handle, TImageSpan images, int32_t index) override;
};

class TJNGFileFormat : public TNetworkGraphicsFileFormat {
public:
    static constexpr int32_t LossyAlphaOption = 40;
    static constexpr int32_t PreFilterOption = 41;
    static constexpr int32_t CompressLevelOption = 42;
    static constexpr int32_t QualityOption = 43;
    static constexpr int32_t ProgressiveOption = 44;

    TJNGFileFormat();

protected:
    bool ReadImages(IOHandle handle, TDynImageDataArray& images, bool onlyFirstLevel) override;
    bool WriteImages(IOHandle handle, TImageSpan images, int32_t index) override;
};

// The JPEG format over a stream of its own: reads and writes the JPEG data
// held in a memory stream through the stream I/O table, whatever table the
// surrounding load or save uses. It registers no options.
class TCustomIOJpegFileFormat : public TJpegFileFormat {
public:
    TCustomIOJpegFileFormat();
    // The first image of the JPEG data in the stream, from its start.
    bool ReadFromStream(TStream& stream, TDynImageDataArray& images);
    // One image written as JPEG at the stream's position.
    bool WriteToStream(TStream& stream, const TImageData& image);

protected:
    void SetJpegIO(const IOFunctionTable& io) override;

private:
    IOFunctionTable io_;
};
