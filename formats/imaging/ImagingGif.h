#pragma once
// GIF files in the Imaging library: every frame read as an indexed image or
// composed onto the logical screen, and frames written as GIF89a.

#include "formats/imaging/ImagingRegistry.h"

class TGIFFileFormat : public TImageFileFormat {
public:
    static constexpr int32_t LoadAnimatedOption = 56;

    TGIFFileFormat();
    bool IsOwnContent(IOHandle handle) override;

    // Not 0: frames are composed onto the screen as A8R8G8B8 images.
    int32_t FLoadAnimated = 1;

protected:
    bool ReadImages(IOHandle handle, TDynImageDataArray& images, bool onlyFirstLevel) override;
    bool WriteImages(IOHandle handle, TImageSpan images, int32_t index) override;
    void MakeSupported(TImageData& image, const FormatInfo& info) override;
};

// The LZW codec of GIF image data, on its own for the tests and the fuzzers.
// Decoding fills width x height indices row by row (interlaced rows in the
// four-pass order) from the sub-block bytes joined together; raises
// EImagingError "Error when decoding GIF LZW data" for a corrupt stream.
void DecodeGifLzw(const uint8_t* data, int64_t size, int32_t minCodeSize, bool interlaced, int32_t width,
                  int32_t height, uint8_t* pixels);
// The code size byte, the packed codes in sub-blocks and the terminator.
QByteArray EncodeGifLzw(const uint8_t* pixels, int64_t count);
