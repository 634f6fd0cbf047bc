#pragma once
// X Window pixmaps (XPM 3 text files), read and written as A8R8G8B8.

#include "formats/imaging/ImagingRegistry.h"

class TXPMFileFormat : public TImageFileFormat {
public:
    TXPMFileFormat();
    bool IsOwnContent(IOHandle handle) override;

protected:
    bool ReadImages(IOHandle handle, TDynImageDataArray& images, bool onlyFirstLevel) override;
    bool WriteImages(IOHandle handle, TImageSpan images, int32_t index) override;
    void MakeSupported(TImageData& image, const FormatInfo& info) override;
};
