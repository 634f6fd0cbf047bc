#pragma once
// Adobe Photoshop documents (".psd", ".pdd"): the merged image of grey,
// duotone, indexed, RGB, CMYK, multichannel and Lab documents of 8, 16 and 32
// bits a channel, raw or PackBits; the writer adds an optional single layer.

#include "formats/imaging/ImagingRegistry.h"

#include <cstdint>
#include <vector>

class TPSDFileFormat : public TImageFileFormat {
public:
    static constexpr int32_t SaveAsLayerOption = 70;

    TPSDFileFormat();
    bool IsOwnContent(IOHandle handle) override;

    // The writer adds the layer section "Layer 0" when not 0.
    int32_t FSaveAsLayer = 1;

protected:
    bool ReadImages(IOHandle handle, TDynImageDataArray& images, bool onlyFirstLevel) override;
    bool WriteImages(IOHandle handle, TImageSpan images, int32_t index) override;
};

// PackBits of one row. Decoding fills at most destSize bytes from at most
// sourceSize bytes; encoding appends the packets of the row to out.
void PsdDecodePackBits(const uint8_t* source, int32_t sourceSize, uint8_t* dest, int32_t destSize);
void PsdEncodePackBits(const uint8_t* row, int32_t size, std::vector<uint8_t>& out);
