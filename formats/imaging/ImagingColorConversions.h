#pragma once
// Colour conversions of one pixel, used by the readers of CMYK and YCbCr data.
// The CMYK routines take ink amounts (0 = no ink); callers of files that store
// inverted inks pass 255 - stored value (65535 - stored value).

#include <cstdint>

void CmykToRgb8(uint8_t c, uint8_t m, uint8_t y, uint8_t k, uint8_t& r, uint8_t& g, uint8_t& b);
void CmykToRgb16(uint16_t c, uint16_t m, uint16_t y, uint16_t k, uint16_t& r, uint16_t& g, uint16_t& b);
// Full-range YCbCr (chroma centred on 128 or 32768) to RGB, rounded and clamped.
void YCbCrToRgb8(uint8_t y, uint8_t cb, uint8_t cr, uint8_t& r, uint8_t& g, uint8_t& b);
void YCbCrToRgb16(uint16_t y, uint16_t cb, uint16_t cr, uint16_t& r, uint16_t& g, uint16_t& b);
