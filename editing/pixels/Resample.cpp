#include "editing/pixels/Resample.h"

#include "editing/pixels/PixelProgress.h"
#include "editing/pixels/Pixels.h"
#include "editing/pixels/WideRows.h"
#include "platform/classes/Texts.h"
#include "platform/core/SysUtils.h"
#include "platform/graphics/Bitmap.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

namespace {

constexpr int64_t One = 65536;  // 1.0 in 16.16 fixed point

// a x b / c rounded to the nearest integer, halves away from zero, for
// non-negative a and b and a positive c, in 64 bits.
int64_t MulDiv64(int64_t a, int64_t b, int64_t c) { return (a * b + c / 2) / c; }

// Bytes from..to of a sharpened inner row: alpha x the level less beta x the
// sum of it and its four neighbours, both in 16.16 fixed point and rounded
// down from half less one.
void SharpenRow(const uint8_t* above, const uint8_t* row, const uint8_t* below, uint8_t* out, int from, int to,
                int32_t alpha, int32_t beta)
{
    for (int i = from; i < to; ++i) {
        const int32_t sum = row[i] + above[i] + below[i] + row[i - PixelBytes] + row[i + PixelBytes];
        out[i] = ClampByte(((alpha * row[i] + 32767) >> 16) - ((beta * sum + 32767) >> 16));
    }
}

#if defined(__x86_64__)
// (f x v + 32767) >> 16 in 16-bit lanes for f = whole x 65536 + part: whole x v
// plus the high half of part x v, one more when the low half passes 32768.
__attribute__((target("avx2"))) inline __m256i TimesFixed(__m256i v, __m256i whole, __m256i part)
{
    const __m256i low = _mm256_mullo_epi16(part, v);
    const __m256i carry
        = _mm256_cmpgt_epi16(_mm256_xor_si256(low, _mm256_set1_epi16(INT16_MIN)), _mm256_setzero_si256());
    return _mm256_sub_epi16(_mm256_add_epi16(_mm256_mullo_epi16(whole, v), _mm256_mulhi_epu16(part, v)), carry);
}

// SharpenRow sixteen bytes at a time while the row holds them (reading three
// past them); returns the first byte not written.
__attribute__((target("avx2"))) int SharpenRowAvx2(const uint8_t* above, const uint8_t* row, const uint8_t* below,
                                                   uint8_t* out, int from, int to, int32_t alpha, int32_t beta)
{
    const __m256i alphaWhole = _mm256_set1_epi16(int16_t(alpha >> 16));
    const __m256i alphaPart = _mm256_set1_epi16(int16_t(alpha & 0xFFFF));
    const __m256i betaWhole = _mm256_set1_epi16(int16_t(beta >> 16));
    const __m256i betaPart = _mm256_set1_epi16(int16_t(beta & 0xFFFF));
    int i = from;
    for (; i + 16 <= to; i += 16) {
        const __m256i v = WordsAt(row + i);
        __m256i sum = _mm256_add_epi16(v, WordsAt(above + i));
        sum = _mm256_add_epi16(sum, WordsAt(below + i));
        sum = _mm256_add_epi16(sum, WordsAt(row + i - PixelBytes));
        sum = _mm256_add_epi16(sum, WordsAt(row + i + PixelBytes));
        const __m256i value
            = _mm256_sub_epi16(TimesFixed(v, alphaWhole, alphaPart), TimesFixed(sum, betaWhole, betaPart));
        const __m128i levels = _mm_packus_epi16(_mm256_castsi256_si128(value), _mm256_extracti128_si256(value, 1));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), levels);
    }
    return i;
}
#endif

}  // namespace

void ResampleBitmap(TBitmap& source, TBitmap& target, PixelProgress& progress)
{
    source.SetPixelFormat(pf24bit);
    target.SetPixelFormat(pf24bit);
    const TBitmap& s = source;
    const int sw = s.Width();
    const int sh = s.Height();
    const int tw = target.Width();
    const int th = target.Height();
    RowPacer pacer(progress, std::max(0, th - 1));
    if (sw == tw && sh == th) {
        target = source;
        return;
    }
    if (sw == 0 || sh == 0 || tw == 0 || th == 0)
        return;

    const int64_t dx = MulDiv64(sw - 1, One, tw);
    const int64_t dy = MulDiv64(sh - 1, One, th);
    // Per target column: the source column's byte offset, the next column's
    // (the last column stands for itself) and the fraction f.
    std::vector<int> left(static_cast<size_t>(tw));
    std::vector<int> right(static_cast<size_t>(tw));
    std::vector<uint32_t> fraction(static_cast<size_t>(tw));
    for (int x = 0; x < tw; ++x) {
        const int64_t fx = x * dx;
        const int c = int(std::min<int64_t>(fx / One, sw - 1));
        left[size_t(x)] = c * PixelBytes;
        right[size_t(x)] = std::min(c + 1, sw - 1) * PixelBytes;
        fraction[size_t(x)] = uint32_t(fx % One);
    }
    // Every product fits 32 bits: f < 65536 and the row weights are at most
    // 65536, so f x weight + 32768 < 2^32; the four weights add up to 65537,
    // so a channel's sum stays below 2^24.
    constexpr uint32_t Half = One / 2;
    for (int y = 0; y < th; ++y) {
        const int64_t fy = y * dy;
        const int r1 = int(std::min<int64_t>(fy / One, sh - 1));
        const int r2 = std::min(r1 + 1, sh - 1);
        const auto wy = uint32_t(fy % One + 1);
        const auto wy2 = uint32_t(One - fy % One);
        const uint8_t* top = s.ScanLine(r1);
        const uint8_t* bottom = s.ScanLine(r2);
        uint8_t* out = target.ScanLine(y);
        for (int x = 0; x < tw; ++x) {
            const uint32_t f = fraction[size_t(x)];
            const uint32_t w2 = (f * wy2 + Half) >> 16;
            const uint32_t w1 = wy2 - w2;
            const uint32_t w4 = (f * wy + Half) >> 16;
            const uint32_t w3 = wy - w4;
            const uint8_t* a = top + left[size_t(x)];
            const uint8_t* b = top + right[size_t(x)];
            const uint8_t* c = bottom + left[size_t(x)];
            const uint8_t* d = bottom + right[size_t(x)];
            out[0] = uint8_t((a[0] * w1 + b[0] * w2 + c[0] * w3 + d[0] * w4) >> 16);
            out[1] = uint8_t((a[1] * w1 + b[1] * w2 + c[1] * w3 + d[1] * w4) >> 16);
            out[2] = uint8_t((a[2] * w1 + b[2] * w2 + c[2] * w3 + d[2] * w4) >> 16);
            out += PixelBytes;
        }
        pacer.Row(y);
    }
}

void SharpenBitmap(TBitmap& source, TBitmap& target, float alpha, PixelProgress& progress)
{
    if (source.Width() < 3 || source.Height() < 3)
        throw EInvalidGraphicOperation(QStringLiteral("Bitmap must be at least 3x3"));
    if (!(alpha > 1 && alpha < 6))
        throw EInvalidGraphicOperation(QStringLiteral("Alpha must be >1 and <6"));
    const float beta = (alpha - 1) / 5;
    const int64_t b = Round(beta * 65536.0f);
    const int64_t a = Round(alpha * 65536.0f);
    source.SetPixelFormat(pf24bit);
    const TBitmap& s = source;
    const int width = s.Width();
    const int height = s.Height();
    target = TBitmap(width, height, pf24bit, TBitmap::RowsToFollow{});
    const size_t rowBytes = size_t(width) * PixelBytes;
    std::memcpy(target.ScanLine(0), s.ScanLine(0), rowBytes);
    std::memcpy(target.ScanLine(height - 1), s.ScanLine(height - 1), rowBytes);
    const int inner = int(rowBytes) - PixelBytes;
#if defined(__x86_64__)
    const bool wide = __builtin_cpu_supports("avx2");
#endif
    for (int y = 1; y + 1 < height; ++y) {
        const uint8_t* above = s.ScanLine(y - 1);
        const uint8_t* row = s.ScanLine(y);
        const uint8_t* below = s.ScanLine(y + 1);
        uint8_t* out = target.ScanLine(y);
        std::memcpy(out, row, PixelBytes);
        std::memcpy(out + inner, row + inner, PixelBytes);
        int first = PixelBytes;
#if defined(__x86_64__)
        if (wide)
            first = SharpenRowAvx2(above, row, below, out, first, inner, int32_t(a), int32_t(b));
#endif
        SharpenRow(above, row, below, out, first, inner, int32_t(a), int32_t(b));
    }
    progress.Pump();
}

float SharpenAlpha(int newWidth, int loadedWidth)
{
    const int64_t r = Round(static_cast<long double>(newWidth) * 10 / loadedWidth);
    if (r < 5)
        return 1.5f;
    if (r <= 10)
        return 2.0f;
    if (r <= 20)
        return 2.5f;
    return 5.9f;
}
