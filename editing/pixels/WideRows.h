#pragma once
// Routines over rows of pixels built twice, for processors with AVX2 and for
// any other; the program picks the one its processor runs when it starts.
// The two give the same bytes: only the width of the steps differs.

#include <cstdint>

#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>

#define PV_WIDE_ROWS __attribute__((target_clones("avx2", "default")))

// Sixteen bytes from p as 16-bit numbers (for routines built for AVX2).
__attribute__((target("avx2"))) inline __m256i WordsAt(const uint8_t* p)
{
    return _mm256_cvtepu8_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p)));
}
#else
#define PV_WIDE_ROWS
#endif
