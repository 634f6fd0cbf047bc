#pragma once
// The YUV frame decoders, one per four-character code of a device-independent
// bitmap: each turns a frame of the container's width and height into its
// 24-bit rows (blue, green, red), through the ITU-R BT.601 studio-range
// conversion (luma 16..235, chroma 16..240 around 128). Chroma shared by
// several pixels is given to each of them as it is.
//
// pixels, size: the frame's bytes. A frame shorter than its layout needs, or a
// container that is not 24-bit colour, decodes nothing (false).
// topDown: the frame's first row is the picture's top row; else its bottom row.

#include "acquire/container/IEBitmap.h"

#include <cstddef>
#include <cstdint>

// Planar 4:2:0, planes Y, U, V ("I420", "IYUV").
bool DecodeI420(const uint8_t* pixels, size_t size, TIEBitmap& bitmap, bool topDown);
// Planar 4:2:0, planes Y, V, U.
bool DecodeYV12(const uint8_t* pixels, size_t size, TIEBitmap& bitmap, bool topDown);
// Planar, chroma for 4 x 4 pixels, planes Y, V, U.
bool DecodeYVU9(const uint8_t* pixels, size_t size, TIEBitmap& bitmap, bool topDown);
// Packed 4:2:2, Y0 U Y1 V ("YUY2", "YUNV").
bool DecodeYUY2(const uint8_t* pixels, size_t size, TIEBitmap& bitmap, bool topDown);
// Packed 4:2:2, Y0 V Y1 U.
bool DecodeYVYU(const uint8_t* pixels, size_t size, TIEBitmap& bitmap, bool topDown);
// Packed 4:2:2, U Y0 V Y1 ("UYVY", "UYNV", "cyuv").
bool DecodeUYVY(const uint8_t* pixels, size_t size, TIEBitmap& bitmap, bool topDown);
// Packed 4:1:1, eight pixels in twelve bytes: U0 Y0 V0 Y1 U4 Y2 V4 Y3 Y4 Y5 Y6 Y7.
bool DecodeY41P(const uint8_t* pixels, size_t size, TIEBitmap& bitmap, bool topDown);
// Packed, luma for every second pixel and chroma for every fourth: Y0 U Y2 V.
bool DecodeY211(const uint8_t* pixels, size_t size, TIEBitmap& bitmap, bool topDown);
// Packed 4:1:1, four pixels in six bytes: U Y0 Y1 V Y2 Y3.
bool DecodeIYU1(const uint8_t* pixels, size_t size, TIEBitmap& bitmap, bool topDown);
// Packed 4:4:4, U Y V.
bool DecodeIYU2(const uint8_t* pixels, size_t size, TIEBitmap& bitmap, bool topDown);
// Four pixels in a 32-bit word stored high byte first: luma of pixels 3, 2, 1
// and 0 in five bits each from the top, then U and V in six bits each.
bool DecodeCLJR(const uint8_t* pixels, size_t size, TIEBitmap& bitmap, bool topDown);
