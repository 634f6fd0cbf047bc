#pragma once
// DirectDraw Surface files: mip-map levels, cube-map faces and volume slices
// become separate images; uncompressed, floating-point and block-compressed
// pixel formats.

#include "formats/imaging/ImagingRegistry.h"

class TDDSFileFormat : public TImageFileFormat {
public:
    static constexpr int32_t LoadedCubeMapOption = 14;
    static constexpr int32_t LoadedVolumeOption = 15;
    static constexpr int32_t LoadedMipMapCountOption = 16;
    static constexpr int32_t LoadedDepthOption = 17;
    static constexpr int32_t SaveCubeMapOption = 18;
    static constexpr int32_t SaveVolumeOption = 19;
    static constexpr int32_t SaveMipMapCountOption = 20;
    static constexpr int32_t SaveDepthOption = 21;

    TDDSFileFormat();
    bool IsOwnContent(IOHandle handle) override;
    void ValidateOptions() override;

    // What the last file read held (true is -1).
    int32_t FLoadedCubeMap = 0;
    int32_t FLoadedVolume = 0;
    int32_t FLoadedMipMapCount = 1;
    int32_t FLoadedDepth = 1;
    // What the writer makes of the images it gets.
    int32_t FSaveCubeMap = 0;
    int32_t FSaveVolume = 0;
    int32_t FSaveMipMapCount = 1;
    int32_t FSaveDepth = 1;

protected:
    bool ReadImages(IOHandle handle, TDynImageDataArray& images, bool onlyFirstLevel) override;
    bool WriteImages(IOHandle handle, TImageSpan images, int32_t index) override;
    void MakeSupported(TImageData& image, const FormatInfo& info) override;
};
