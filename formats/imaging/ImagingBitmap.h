#pragma once
// Windows bitmap files (".bmp", ".dib"): 1, 4, 8 (RLE4, RLE8), 16 (bit fields),
// 24 and 32 bits, OS/2 core and Windows information headers.

#include "formats/imaging/ImagingRegistry.h"

class TBitmapFileFormat : public TImageFileFormat {
public:
    static constexpr int32_t UseRLEOption = 12;

    TBitmapFileFormat();
    bool IsOwnContent(IOHandle handle) override;

    // The writer compresses Index8 images with RLE8 when not 0.
    int32_t FUseRLE = 1;

protected:
    bool ReadImages(IOHandle handle, TDynImageDataArray& images, bool onlyFirstLevel) override;
    bool WriteImages(IOHandle handle, TImageSpan images, int32_t index) override;
    void MakeSupported(TImageData& image, const FormatInfo& info) override;
};
