#pragma once
// Colour conversions of single pixels shared by the format readers: CMYK (PSD,
// JPEG) and YCbCr (JPEG 2000) to red, green, blue.

#include <cstdint>

// R = floor((255 - C) x (255 - K) / 255), G and B likewise with M and Y. The
// callers pass inverted samples where the file stores 255 as no ink.
void CmykToRgb8(uint8_t c, uint8_t m, uint8_t y, uint8_t k, uint8_t& r, uint8_t& g, uint8_t& b);
// The same on 16-bit samples, with 65535 in place of 255.
void CmykToRgb16(uint16_t c, uint16_t m, uint16_t y, uint16_t k, uint16_t& r, uint16_t& g, uint16_t& b);
// R = Y + 1.402 (Cr - 128), G = Y - 0.34414 (Cb - 128) - 0.71414 (Cr - 128),
// B = Y + 1.772 (Cb - 128), each rounded and clamped to 0..255.
void YCbCrToRgb8(uint8_t y, uint8_t cb, uint8_t cr, uint8_t& r, uint8_t& g, uint8_t& b);
// The same on 16-bit samples, with 32768 in place of 128, clamped to 0..65535.
void YCbCrToRgb16(uint16_t y, uint16_t cb, uint16_t cr, uint16_t& r, uint16_t& g, uint16_t& b);
