#pragma once
// The sizes that readers refuse to go beyond, in one place. Fuzz builds
// (PIXVALE_FUZZ) lower them so that a fuzzer spends its time on the logic, not
// on allocating what a real file may legitimately hold.

#include <cstdint>

namespace limits {

#ifdef PIXVALE_FUZZ
inline constexpr bool kLowered = true;
#else
inline constexpr bool kLowered = false;
#endif

// The most pixels one picture may hold: readers and TBitmap refuse larger
// pictures with an error instead of allocating.
inline constexpr long long MaxPixelCount = kLowered ? 1LL << 22 : 1LL << 28;

// The headers, masks and palette in front of a bitmap's pixels.
inline constexpr int64_t MaxBitmapPrefixBytes = kLowered ? int64_t(1) << 16 : int64_t(1) << 20;

// Largest text inflated from one compressed PNG text chunk.
inline constexpr int64_t MaxInflatedTextBytes = kLowered ? int64_t(1) << 16 : int64_t(8) << 20;

// Largest PNG chunk (the format's own bound is 2^31 - 1 bytes).
inline constexpr int64_t MaxPngChunkBytes = kLowered ? int64_t(1) << 20 : (int64_t(1) << 31) - 1;

}  // namespace limits
