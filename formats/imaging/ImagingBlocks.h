#pragma once
// Block-compressed data formats (DXT1, DXT3, DXT5, BTC, ATI1N, ATI2N) and the
// median-cut reduction of colours to a palette.

#include "formats/imaging/ImagingTypes.h"

int64_t BlockPixelsSize(DataFormat format, int32_t width, int32_t height);
void BlockCheckDimensions(DataFormat format, int32_t& width, int32_t& height);

// Decodes or encodes a whole block image; pixels outside width x height are
// neither written nor read. Pixels are in the format's decompressed format.
void BlockDecode(const TImageData& blocks, uint8_t* pixels);
void BlockEncode(const uint8_t* pixels, TImageData& blocks);

// ImageConvert's road when either side is block-compressed.
void BlockConvert(TImageData& image, const FormatInfo& source, const FormatInfo& target);

enum MedianCutSteps : uint32_t {
    mcClearHash = 1,
    mcCountColors = 2,
    mcBuildPalette = 4,
    mcMapPixels = 8,
    mcAll = 15,
};

// Reduces count pixels of an ordinary non-indexed source to palette indices.
// Not reentrant: the reduction keeps its working state between steps.
void MedianCutReduce(int64_t count, const uint8_t* source, uint8_t* dest, const FormatInfo& sourceInfo,
                     const FormatInfo& destInfo, int32_t maxColors, uint8_t channelMask, Color32* destPalette,
                     uint32_t steps = mcAll);
