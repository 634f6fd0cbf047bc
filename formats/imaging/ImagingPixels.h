#pragma once
// Reading and writing single pixels by format class: the intermediate forms
// (Color64 for channel formats, 16-bit gray and alpha for gray formats, ColorFP
// for floating-point formats) through which conversions and pixel access pass.

#include "formats/imaging/ImagingTypes.h"

struct Gray64 {
    uint16_t Gray;
    uint16_t Alpha;
};

Color64 ChannelGetColor64(const uint8_t* pixel, const FormatInfo& info);
void ChannelSetColor64(uint8_t* pixel, const FormatInfo& info, Color64 color);
Gray64 GrayGet(const uint8_t* pixel, const FormatInfo& info);
void GraySet(uint8_t* pixel, const FormatInfo& info, Gray64 gray);
ColorFP FloatGet(const uint8_t* pixel, const FormatInfo& info);
void FloatSet(uint8_t* pixel, const FormatInfo& info, const ColorFP& color);

// Gray of 8-bit or 16-bit channels through the gray weights, rounded.
uint16_t GrayOf(uint32_t r, uint32_t g, uint32_t b);

// Converts count pixels between two ordinary (not block-compressed) formats.
// Pairs with an indexed target that need colour reduction are not handled here.
// ConvertPixels takes a tight loop for the common pairs and falls back to the
// per-pixel rules; ConvertPixelsGeneric always applies the per-pixel rules.
void ConvertPixels(const uint8_t* source, uint8_t* dest, int64_t count, const FormatInfo& sourceInfo,
                   const FormatInfo& destInfo, const Color32* sourcePalette, Color32* destPalette);
void ConvertPixelsGeneric(const uint8_t* source, uint8_t* dest, int64_t count, const FormatInfo& sourceInfo,
                          const FormatInfo& destInfo, const Color32* sourcePalette, Color32* destPalette);
