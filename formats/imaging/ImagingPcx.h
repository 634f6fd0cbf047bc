#pragma once
// ZSoft Paintbrush files (read only): 2, 4, 16 and 256 colours, EGA bit planes,
// true colour with and without alpha, raw or run-length encoded.

#include "formats/imaging/ImagingRegistry.h"

class TPCXFileFormat : public TImageFileFormat {
public:
    TPCXFileFormat();
    bool IsOwnContent(IOHandle handle) override;

protected:
    bool ReadImages(IOHandle handle, TDynImageDataArray& images, bool onlyFirstLevel) override;
};
