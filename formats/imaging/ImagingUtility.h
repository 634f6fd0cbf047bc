#pragma once
// Small routines shared by the Imaging core and its format readers and writers:
// clamping and integer arithmetic, byte order, CRC-32, memory fills, mip-map
// counts, file-name masks and rectangle clipping.

#include "platform/graphics/Types.h"

#include <QString>
#include <cmath>
#include <cstddef>
#include <cstdint>

constexpr int32_t LimitInt(int32_t value, int32_t low, int32_t high)
{
    return value < low ? low : (value > high ? high : value);
}
constexpr int32_t LimitToByte(int32_t value) { return LimitInt(value, 0, 255); }
constexpr int32_t LimitToWord(int32_t value) { return LimitInt(value, 0, 65535); }

constexpr uint32_t PowerOfTwo(int32_t n) { return 1u << (n & 31); }
// The exponent of an exact power of two up to 2^30, else -1.
int32_t Log2Exact(int32_t value);
int32_t FloorToInt(float value);
int32_t CeilToInt(float value);
// a * b / c on 16-bit unsigned values, truncated to 16 bits.
constexpr uint16_t MulDivWord(uint16_t a, uint16_t b, uint16_t c)
{
    return uint16_t(uint32_t(a) * uint32_t(b) / uint32_t(c));
}
// Nearest integer, halves to even (the platform's Round).
inline int64_t RoundEven(double value) { return std::llrint(value); }

constexpr uint16_t SwapWordBytes(uint16_t value) { return uint16_t((value >> 8) | (value << 8)); }
constexpr uint32_t SwapDwordBytes(uint32_t value)
{
    return (value >> 24) | ((value >> 8) & 0xFF00u) | ((value << 8) & 0xFF0000u) | (value << 24);
}
void SwapWordBytesArray(uint16_t* data, int32_t count);
void SwapDwordBytesArray(uint32_t* data, int32_t count);

// CRC-32 (reflected polynomial 0xEDB88320, zlib's), without pre- or post-inversion.
void Crc32Update(uint32_t& crc, const void* data, size_t size);

void FillBytes(void* dest, size_t size, uint8_t value);
void FillWords(void* dest, size_t size, uint16_t value);
void FillDwords(void* dest, size_t size, uint32_t value);

int32_t MipLevelCount(int32_t width, int32_t height);
int32_t VolumeSliceCount(int32_t depth, int32_t mipMapCount);

// The extension without its dot ("" when there is none, "." stays ".").
QString FileExtNoDot(const QString& fileName);
// "*" any run, "?" any one character; case-insensitive unless caseSensitive.
bool MatchFileMask(const QString& name, const QString& mask, bool caseSensitive);

// Left x, top y, right x + width, bottom y + height.
TRect RectFromBounds(int32_t x, int32_t y, int32_t width, int32_t height);
void ClipRange(int32_t& start, int32_t& length, int32_t low, int32_t high);
void ClipFillRect(int32_t& x, int32_t& y, int32_t& width, int32_t& height, const TRect& clip);
void ClipCopyRect(int32_t& srcX, int32_t& srcY, int32_t& width, int32_t& height, int32_t& dstX, int32_t& dstY,
                  int32_t srcImageWidth, int32_t srcImageHeight, const TRect& dstClip);
void ClipStretchRect(int32_t& srcX, int32_t& srcY, int32_t& srcWidth, int32_t& srcHeight, int32_t& dstX, int32_t& dstY,
                     int32_t& dstWidth, int32_t& dstHeight, int32_t srcImageWidth, int32_t srcImageHeight,
                     const TRect& dstClip);
