#pragma once
// Truevision TGA files: colour-mapped, true-colour and grey images, raw or
// run-length encoded, either origin.

#include "formats/imaging/ImagingRegistry.h"

class TTargaFileFormat : public TImageFileFormat {
public:
    static constexpr int32_t UseRLEOption = 13;

    TTargaFileFormat();
    bool IsOwnContent(IOHandle handle) override;

    // The writer uses the run-length image types when not 0.
    int32_t FUseRLE = 0;

protected:
    bool ReadImages(IOHandle handle, TDynImageDataArray& images, bool onlyFirstLevel) override;
    bool WriteImages(IOHandle handle, TImageSpan images, int32_t index) override;
    void MakeSupported(TImageData& image, const FormatInfo& info) override;
};
