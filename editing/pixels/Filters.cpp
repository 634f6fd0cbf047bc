#include "editing/pixels/Filters.h"

#include "editing/pixels/ChannelTables.h"
#include "editing/pixels/Invert.h"
#include "editing/pixels/PixelProgress.h"
#include "editing/pixels/Pixels.h"
#include "editing/pixels/WideRows.h"
#include "platform/classes/Texts.h"
#include "platform/core/SysUtils.h"
#include "platform/graphics/Bitmap.h"

#include <algorithm>
#include <bit>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

FilterWeights FilterKernel{};
int FilterBias = 0;

namespace {

// A level truncated from a value limited to 0..255.
uint8_t ClampTrunc(long double value)
{
    if (value > 255)
        return 255;
    if (!(value > 0))
        return 0;
    return uint8_t(value);
}

// Runs rowWork on every row of the bitmap, the gauge at first + row.
template <class RowWork>
void EachRow(TBitmap& bitmap, RowPacer& pacer, int first, RowWork rowWork)
{
    const int rowBytes = bitmap.Width() * PixelBytes;
    for (int y = 0; y < bitmap.Height(); ++y) {
        rowWork(bitmap.ScanLine(y), rowBytes);
        pacer.Row(first + y);
    }
}

// The same with a gauge of the rows alone.
template <class RowWork>
void EachRow(TBitmap& bitmap, PixelProgress& progress, RowWork rowWork)
{
    bitmap.SetPixelFormat(pf24bit);
    RowPacer pacer(progress, std::max(0, bitmap.Height() - 1));
    EachRow(bitmap, pacer, 0, rowWork);
}

// --- The 3 x 3 convolution --------------------------------------------------

// The rows of the picture padded with white to the convolution's width,
// three at a time.
class PaddedRows {
public:
    PaddedRows(const TBitmap& picture, int paddedWidth) : picture_(picture), bytes_(size_t(paddedWidth) * PixelBytes)
    {
        for (auto& row : rows_)
            row.assign(bytes_, 255);
        Load(0);
        Load(1);
    }
    // Rows y, y + 1 and y + 2 of the padded picture (rows past the picture are white).
    void Window(int y, const uint8_t* (&rows)[3])
    {
        Load(y + 2);
        for (int i = 0; i < 3; ++i)
            rows[i] = rows_[size_t((y + i) % 3)].data();
    }

private:
    void Load(int y)
    {
        std::vector<uint8_t>& row = rows_[size_t(y % 3)];
        if (y < picture_.Height())
            std::memcpy(row.data(), picture_.ScanLine(y), size_t(picture_.Width()) * PixelBytes);
        else
            std::fill(row.begin(), row.end(), uint8_t(255));
    }

    const TBitmap& picture_;
    size_t bytes_;
    std::vector<uint8_t> rows_[3];
};

// The neighbourhood sums of one result row, per channel byte, and what each
// sum becomes. The first bytes of each row may be done by a wider routine:
// done(a, b, c, out, bytes) returns how many it wrote.
template <class Sum, class Level, class Done>
void ConvolveRows(const TBitmap& picture, TBitmap& result, int paddedWidth, const std::array<Sum, 9>& k, Level level,
                  PixelProgress& progress, Done done)
{
    PaddedRows padded(picture, paddedWidth);
    const int bytes = result.Width() * PixelBytes;
    std::vector<Sum> sums(static_cast<size_t>(bytes));
    RowPacer pacer(progress, result.Height() + 1);
    for (int y = 0; y < result.Height(); ++y) {
        pacer.Row(y + 1);
        const uint8_t* rows[3];
        padded.Window(y, rows);
        const uint8_t* a = rows[0];
        const uint8_t* b = rows[1];
        const uint8_t* c = rows[2];
        uint8_t* out = result.ScanLine(y);
        const int first = done(a, b, c, out, bytes);
        Sum* s = sums.data();
        for (int i = first; i < bytes; ++i)
            s[i] = k[0] * a[i] + k[3] * a[i + 3] + k[6] * a[i + 6] + k[1] * b[i] + k[4] * b[i + 3] + k[7] * b[i + 6]
                + k[2] * c[i] + k[5] * c[i + 3] + k[8] * c[i + 6];
        for (int i = first; i < bytes; ++i)
            out[i] = level(s[i]);
    }
}

const auto NoneDone = [](const uint8_t*, const uint8_t*, const uint8_t*, uint8_t*, int) { return 0; };

// A kernel of small whole weights whose sums fit 16 bits, with a divisor S
// from 1 to 127, worked in 16-bit steps: a sum n gives
// floor(n / S) + bias limited to 0..255, that is floor(m / S) for
// m = n limited to [-bias x S, (256 - bias) x S - 1], plus bias x S. The
// division of m (0 to 256 x S - 1) is ((m << shiftIn) x multiplier) >> 16 >>
// shiftOut, the three found by trying each m.
struct ShortKernel {
    int16_t weights[9];
    int16_t low, high, offset;
    uint16_t multiplier;
    int shiftIn, shiftOut;
};

bool FindShortKernel(const std::array<int32_t, 9>& whole, int32_t divisor, int bias, ShortKernel& k)
{
    int32_t total = 0;
    for (int32_t w : whole)
        total += std::abs(w);
    if (total * 255 > INT16_MAX || divisor < 1 || divisor > 127 || std::abs(bias) > 256)
        return false;
    const int32_t low = -bias * divisor;
    const int32_t high = (256 - bias) * divisor - 1;
    if (low < INT16_MIN || high > INT16_MAX)
        return false;
    for (size_t i = 0; i < 9; ++i)
        k.weights[i] = int16_t(whole[i]);
    k.low = int16_t(low);
    k.high = int16_t(high);
    k.offset = int16_t(bias * divisor);
    const int32_t count = 256 * divisor;
    for (int shiftIn = 0; ((count - 1) << shiftIn) <= UINT16_MAX; ++shiftIn)
        for (int shiftOut = 0; shiftOut < 16; ++shiftOut) {
            const int64_t scaled = int64_t(divisor) << shiftIn;
            const int64_t multiplier = ((int64_t(1) << (16 + shiftOut)) + scaled - 1) / scaled;
            if (multiplier > UINT16_MAX)
                continue;
            bool exact = true;
            for (int32_t m = 0; m < count && exact; ++m)
                exact = ((((int64_t(m) << shiftIn) * multiplier) >> 16) >> shiftOut) == m / divisor;
            if (exact) {
                k.multiplier = uint16_t(multiplier);
                k.shiftIn = shiftIn;
                k.shiftOut = shiftOut;
                return true;
            }
        }
    return false;
}

#if defined(__x86_64__)
// Sixteen bytes of a result row at a time while the rows hold them (each row
// is read up to 8 bytes past the result's); returns the bytes written.
__attribute__((target("avx2"))) int ConvolveShortAvx2(const uint8_t* a, const uint8_t* b, const uint8_t* c,
                                                      uint8_t* out, int bytes, const ShortKernel& k)
{
    __m256i w[9];
    for (int i = 0; i < 9; ++i)
        w[i] = _mm256_set1_epi16(k.weights[i]);
    const __m256i low = _mm256_set1_epi16(k.low);
    const __m256i high = _mm256_set1_epi16(k.high);
    const __m256i offset = _mm256_set1_epi16(k.offset);
    const __m256i multiplier = _mm256_set1_epi16(int16_t(k.multiplier));
    const __m128i shiftIn = _mm_cvtsi32_si128(k.shiftIn);
    const __m128i shiftOut = _mm_cvtsi32_si128(k.shiftOut);
    int i = 0;
    for (; i + 16 <= bytes; i += 16) {
        __m256i s = _mm256_mullo_epi16(w[0], WordsAt(a + i));
        s = _mm256_add_epi16(s, _mm256_mullo_epi16(w[3], WordsAt(a + i + 3)));
        s = _mm256_add_epi16(s, _mm256_mullo_epi16(w[6], WordsAt(a + i + 6)));
        s = _mm256_add_epi16(s, _mm256_mullo_epi16(w[1], WordsAt(b + i)));
        s = _mm256_add_epi16(s, _mm256_mullo_epi16(w[4], WordsAt(b + i + 3)));
        s = _mm256_add_epi16(s, _mm256_mullo_epi16(w[7], WordsAt(b + i + 6)));
        s = _mm256_add_epi16(s, _mm256_mullo_epi16(w[2], WordsAt(c + i)));
        s = _mm256_add_epi16(s, _mm256_mullo_epi16(w[5], WordsAt(c + i + 3)));
        s = _mm256_add_epi16(s, _mm256_mullo_epi16(w[8], WordsAt(c + i + 6)));
        s = _mm256_add_epi16(_mm256_min_epi16(_mm256_max_epi16(s, low), high), offset);
        s = _mm256_srl_epi16(_mm256_mulhi_epu16(_mm256_sll_epi16(s, shiftIn), multiplier), shiftOut);
        const __m128i levels = _mm_packus_epi16(_mm256_castsi256_si128(s), _mm256_extracti128_si256(s, 1));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), levels);
    }
    return i;
}
#endif

// Whole weights whose sums stay small enough for a table of every sum.
constexpr long double MaxWholeWeights = 4096;

bool WholeWeights(const FilterWeights& kernel)
{
    long double total = 0;
    for (long double w : kernel) {
        if (!std::isfinite(w) || w != std::trunc(w))
            return false;
        total += std::fabs(w);
    }
    return total <= MaxWholeWeights;
}

}  // namespace

FilterWeights ColumnByColumn(const std::array<int, 9>& rows)
{
    FilterWeights weights{};
    for (int dx = 0; dx < 3; ++dx)
        for (int dy = 0; dy < 3; ++dy)
            weights[size_t(3 * dx + dy)] = rows[size_t(3 * dy + dx)];
    return weights;
}

void SetFilter(const NamedKernel& kernel)
{
    FilterKernel = ColumnByColumn(kernel.rows);
    FilterBias = kernel.bias;
}

TBitmap Convolve3x3(TBitmap& bitmap, const FilterWeights& kernel, int bias, PixelProgress& progress)
{
    bitmap.SetPixelFormat(pf24bit);
    const int width = bitmap.Width();
    const int height = bitmap.Height();
    if (width < 3 || height < 3)
        return bitmap;
    const int paddedWidth = 3 * (width / 3) + 2;
    const int paddedHeight = 3 * (height / 3) + 2;
    TBitmap result(paddedWidth - 3, paddedHeight - 3, pf24bit, TBitmap::RowsToFollow{});

    long double divisor = 0;
    for (long double w : kernel)
        divisor += w;
    if (divisor == 0)
        divisor = 1;
    const auto level = [divisor, bias](long double sum) { return ClampTrunc(sum / divisor + bias); };

    if (!WholeWeights(kernel)) {
        ConvolveRows(bitmap, result, paddedWidth, kernel, level, progress, NoneDone);
        return result;
    }
    // Whole weights give whole sums: one table holds the level of every sum
    // the kernel can make, worked out as for any other sum.
    std::array<int32_t, 9> whole{};
    int32_t lowest = 0;
    int32_t highest = 0;
    for (size_t i = 0; i < 9; ++i) {
        whole[i] = int32_t(kernel[i]);
        (whole[i] < 0 ? lowest : highest) += whole[i] * 255;
    }
    std::vector<uint8_t> levels(size_t(highest - lowest) + 1);
    for (int32_t sum = lowest; sum <= highest; ++sum)
        levels[size_t(sum - lowest)] = level(sum);
    const uint8_t* table = levels.data() - lowest;
    const auto fromTable = [table](int32_t sum) { return table[sum]; };
#if defined(__x86_64__)
    ShortKernel shortKernel;
    if (__builtin_cpu_supports("avx2") && FindShortKernel(whole, int32_t(divisor), bias, shortKernel)) {
        ConvolveRows(bitmap, result, paddedWidth, whole, fromTable, progress,
                     [&shortKernel](const uint8_t* a, const uint8_t* b, const uint8_t* c, uint8_t* out, int bytes) {
                         return ConvolveShortAvx2(a, b, c, out, bytes, shortKernel);
                     });
        return result;
    }
#endif
    ConvolveRows(bitmap, result, paddedWidth, whole, fromTable, progress, NoneDone);
    return result;
}

// --- Tones ------------------------------------------------------------------

namespace {

PV_WIDE_ROWS void GreyRow(uint8_t* row, int bytes)
{
    for (int i = 0; i < bytes; i += PixelBytes) {
        const uint8_t grey = uint8_t((row[i] + row[i + 1] + row[i + 2]) / 3);
        row[i] = row[i + 1] = row[i + 2] = grey;
    }
}

// Adds a level from -10 to +9 to the channels of each pixel of a row
// (limited to 0..255) and writes the pixel's new mean to means, once for each
// of its channels. The levels come from the row's number and each pixel's
// column through a 32-bit mixing function.
PV_WIDE_ROWS void ShiftRow(uint32_t seed, uint8_t* row, uint8_t* means, int width)
{
    for (int x = 0; x < width; ++x) {
        uint32_t h = seed + uint32_t(x) * 0x9E3779B9u;
        h ^= h >> 16;
        h *= 0x85EBCA6Bu;
        h ^= h >> 13;
        h *= 0xC2B2AE35u;
        h ^= h >> 16;
        const int d = int((h >> 16) * 20u >> 16) - 10;
        uint8_t* pixel = row + PixelBytes * x;
        const uint8_t b = ClampByte(pixel[0] + d);
        const uint8_t g = ClampByte(pixel[1] + d);
        const uint8_t r = ClampByte(pixel[2] + d);
        pixel[0] = b;
        pixel[1] = g;
        pixel[2] = r;
        const uint8_t mean = uint8_t((b + g + r) / 3);
        means[PixelBytes * x] = mean;
        means[PixelBytes * x + 1] = mean;
        means[PixelBytes * x + 2] = mean;
    }
}

// Each byte of a row plus its mean, at most 255.
PV_WIDE_ROWS void AddMeans(uint8_t* row, const uint8_t* means, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        row[i] = uint8_t(std::min(255, row[i] + means[i]));
}

}  // namespace

void GrayScaleBitmap(TBitmap& bitmap, PixelProgress& progress) { EachRow(bitmap, progress, GreyRow); }

namespace {

// The sepia matrix in thousandths, a row per channel (blue, green, red), a
// column per level (red, green, blue).
constexpr int SepiaThousandths[3][3] = {{272, 534, 131}, {349, 686, 168}, {393, 769, 189}};

// A channel's sepia level as the matrix gives it in long double.
uint8_t SepiaLevel(int channel, long double r, long double g, long double b)
{
    switch (channel) {
    case 0: return ClampTrunc(0.272L * r + 0.534L * g + 0.131L * b);
    case 1: return ClampTrunc(0.349L * r + 0.686L * g + 0.168L * b);
    default: return ClampTrunc(0.393L * r + 0.769L * g + 0.189L * b);
    }
}

// The sum n of a channel's matrix row times the levels in thousandths: the
// long double sum lies within far less than a thousandth of n / 1000, so it
// truncates to n div 1000 unless n is a whole multiple of 1000 above 0 (then
// the sum may fall just below the whole number).
inline int SepiaSum(int channel, const uint8_t* pixel)
{
    const int* m = SepiaThousandths[channel];
    return m[0] * pixel[2] + m[1] * pixel[1] + m[2] * pixel[0];
}

// The levels n div 1000 (capped at 255) of the pixels of in, written to out;
// returns whether some n was a multiple of 1000 above 0, whose level may be
// one less. The quotient comes from n x 0.001 in single precision, within
// 0.0001 of n / 1000 for every n here: its whole part is n div 1000 but where
// n is a multiple of 1000, where it may be one less (then flagged as well).
PV_WIDE_ROWS bool SepiaWholeRow(const uint8_t* in, uint8_t* out, int bytes)
{
    int unsure = 0;
    for (int i = 0; i < bytes; i += PixelBytes)
        for (int channel = 0; channel < 3; ++channel) {
            const int n = SepiaSum(channel, in + i);
            const int q = int(float(n) * 0.001f);
            const int rest = n - 1000 * q;
            unsure |= int(n > 0 && (rest <= 0 || rest >= 1000));
            out[i + channel] = uint8_t(std::min(q, 255));
        }
    return unsure != 0;
}

}  // namespace

void SepiaBitmap(TBitmap& bitmap, PixelProgress& progress)
{
    std::vector<uint8_t> original(size_t(bitmap.Width()) * PixelBytes);
    EachRow(bitmap, progress, [&original](uint8_t* row, int bytes) {
        std::memcpy(original.data(), row, size_t(bytes));
        if (!SepiaWholeRow(original.data(), row, bytes))
            return;
        for (int i = 0; i < bytes; i += PixelBytes)
            for (int channel = 0; channel < 3; ++channel) {
                const uint8_t* pixel = original.data() + i;
                const int n = SepiaSum(channel, pixel);
                if (n > 0 && n % 1000 == 0)
                    row[i + channel] = SepiaLevel(channel, pixel[2], pixel[1], pixel[0]);
            }
    });
}

void OldDavivBitmap(TBitmap& bitmap, PixelProgress& progress)
{
    bitmap.SetPixelFormat(pf24bit);
    const int width = bitmap.Width();
    const int height = bitmap.Height();
    RowPacer pacer(progress, std::max(0, 2 * height - 2));

    // Each channel becomes Trunc(f x c + m) for its level c and the pixel's
    // mean m, f being the channel's factor in long double. Since m is whole,
    // that is Trunc(f x c) + m (the same for every level and mean): the
    // product comes from a table per channel, made once.
    struct Tints {
        ChannelTables levels;
    };
    static const Tints tinted = [] {
        Tints made{};
        const long double factors[3] = {0.05L, 0.45L, 0.62L};  // blue, green, red
        for (int channel = 0; channel < 3; ++channel)
            for (int c = 0; c < 256; ++c)
                made.levels[channel][c] = uint8_t(Trunc(factors[channel] * c));
        return made;
    }();

    // One level from -10 to +9 per pixel, added to its channels first; a
    // row's levels come from a number drawn for the row from a generator
    // seeded from the clock, mixed with each pixel's column.
    uint64_t state = uint64_t(std::chrono::steady_clock::now().time_since_epoch().count()) | 1;
    const int bytes = width * PixelBytes;
    std::vector<uint8_t> means(static_cast<size_t>(bytes));
    for (int y = 0; y < height; ++y) {
        state ^= state << 13;
        state ^= state >> 7;
        state ^= state << 17;
        uint8_t* row = bitmap.ScanLine(y);
        ShiftRow(uint32_t(state >> 32), row, means.data(), width);
        MapRowBytes(row, bytes, tinted.levels);
        AddMeans(row, means.data(), bytes);
        // The row has had both steps.
        pacer.Row(2 * y);
        pacer.Row(2 * y + 1);
    }
}

void DarkContrastBitmap(TBitmap& bitmap)
{
    constexpr int Dark = 96;
    // The new level of channel c in a pixel of mean a, for every a below 96.
    std::vector<uint8_t> table(Dark * 256);
    for (int a = 0; a < Dark; ++a)
        for (int c = 0; c < 256; ++c) {
            const int64_t t = Round(static_cast<long double>((Dark - a) * c) / Dark);
            const int64_t value = Round(c - static_cast<long double>(t) * (Dark + 1 - a) / Dark);
            table[size_t(a * 256 + c)] = ClampByte(int(value));
        }
    NoProgress quiet;
    EachRow(bitmap, quiet, [&table](uint8_t* row, int bytes) {
        for (int i = 0; i < bytes; i += PixelBytes) {
            const int a = (row[i] + row[i + 1] + row[i + 2]) / 3;
            if (a >= Dark)
                continue;
            const uint8_t* levels = table.data() + a * 256;
            row[i] = levels[row[i]];
            row[i + 1] = levels[row[i + 1]];
            row[i + 2] = levels[row[i + 2]];
        }
    });
}

void EmbossBitmap(TBitmap& bitmap, int repeats)
{
    bitmap.SetPixelFormat(pf24bit);
    constexpr int Reach = 3 * PixelBytes;  // three columns to the right
    const int bytes = bitmap.Width() * PixelBytes - Reach;
    for (int pass = 0; pass <= repeats; ++pass)
        for (int y = 0; y + 1 < bitmap.Height(); ++y) {
            uint8_t* row = bitmap.ScanLine(y);
            const uint8_t* below = std::as_const(bitmap).ScanLine(y + 1) + Reach;
            for (int i = 0; i < bytes; ++i)
                row[i] = uint8_t((row[i] + 255 - below[i]) / 2);
        }
}

void ColorTintBitmap(TBitmap& bitmap, TColor dark, TColor light, PixelProgress& progress)
{
    const TColor d = ColorToRGB(dark);
    const TColor l = ColorToRGB(light);
    const int darks[3] = {GetBValue(d), GetGValue(d), GetRValue(d)};
    const int lights[3] = {GetBValue(l), GetGValue(l), GetRValue(l)};
    ChannelTables tables;
    for (int channel = 0; channel < 3; ++channel)
        for (int c = 0; c < 256; ++c)
            tables[channel][c]
                = ClampTrunc(static_cast<long double>(c) / 255 * (lights[channel] - darks[channel]) + darks[channel]);
    bitmap.SetPixelFormat(pf24bit);
    RowPacer pacer(progress, std::max(0, bitmap.Height() - 1));
    MapBytes(bitmap, pacer, 0, 1, tables);
}

// --- Auto contrast ----------------------------------------------------------

namespace {

struct Levels {
    int low = 0;
    int high = 0;
};

// The lowest level present and the one below the highest present, a level
// being present when counted at least a hundredth as often as the most
// frequent one; 0 and 0 when nothing was counted.
Levels PresentLevels(const uint64_t (&counts)[256])
{
    const uint64_t peak = *std::max_element(counts + 1, counts + 256);
    Levels levels;
    if (peak == 0)
        return levels;
    const auto present = [&](int level) { return counts[level] * 100 / peak > 0; };
    for (int level = 1; level < 256; ++level)
        if (present(level)) {
            levels.low = level;
            break;
        }
    for (int level = 255; level >= 1; --level)
        if (present(level)) {
            levels.high = level - 1;
            break;
        }
    return levels;
}

// How often each level appears in each channel. The bytes of a row are
// counted two at a time: the 16-bit words of a pair of pixels are (first,
// second), (third, first of the next) and (second, third), each kind in its
// own table of 256 x 256, from which both channels' counts are added up at the
// end. A pixel thus takes one and a half increments instead of three. The
// tables are added up before a 32-bit count could overflow.
void CountLevels(const TBitmap& bitmap, uint64_t (&counts)[3][256])
{
    constexpr size_t PairCount = 256 * 256;
    // The channels of a word's low and high byte, for each kind of word.
    constexpr int Channels[3][2] = {{0, 1}, {2, 0}, {1, 2}};
    std::vector<uint32_t> pairs(3 * PairCount);
    uint32_t* const table[3] = {pairs.data(), pairs.data() + PairCount, pairs.data() + 2 * PairCount};
    const auto addUp = [&] {
        for (int kind = 0; kind < 3; ++kind) {
            uint64_t* const low = counts[Channels[kind][0]];
            uint64_t* const high = counts[Channels[kind][1]];
            for (int h = 0; h < 256; ++h) {
                const uint32_t* words = table[kind] + size_t(h) * 256;
                uint64_t sum = 0;
                for (int l = 0; l < 256; ++l) {
                    low[l] += words[l];
                    sum += words[l];
                }
                high[h] += sum;
            }
        }
        std::fill(pairs.begin(), pairs.end(), 0u);
    };
    const int width = bitmap.Width();
    int64_t pending = 0;
    for (int y = 0; y < bitmap.Height(); ++y) {
        if (pending + width > int64_t(UINT32_MAX)) {
            addUp();
            pending = 0;
        }
        pending += width;
        const uint8_t* row = bitmap.ScanLine(y);
        int x = 0;
        // Four pixels from an 8-byte and a 4-byte read, first byte lowest.
        for (; std::endian::native == std::endian::little && x + 4 <= width; x += 4, row += 4 * PixelBytes) {
            uint64_t a;
            uint32_t b;
            std::memcpy(&a, row, sizeof a);
            std::memcpy(&b, row + sizeof a, sizeof b);
            ++table[0][a & 0xFFFF];
            ++table[1][(a >> 16) & 0xFFFF];
            ++table[2][(a >> 32) & 0xFFFF];
            ++table[0][a >> 48];
            ++table[1][b & 0xFFFF];
            ++table[2][b >> 16];
        }
        for (; x < width; ++x, row += PixelBytes) {
            ++counts[0][row[0]];
            ++counts[1][row[1]];
            ++counts[2][row[2]];
        }
    }
    addUp();
}

}  // namespace

void AutoContrastBitmap(TBitmap& bitmap, PixelProgress& progress)
{
    bitmap.SetPixelFormat(pf24bit);
    const int height = bitmap.Height();
    RowPacer pacer(progress, std::max(0, 2 * height - 2));

    // Zeros are counted too, but never looked at.
    uint64_t counts[3][256] = {};
    CountLevels(bitmap, counts);
    int low = 255;
    int high = 0;
    for (const auto& channel : counts) {
        const Levels levels = PresentLevels(channel);
        low = std::min(low, levels.low);
        high = std::max(high, levels.high);
    }
    if (high <= low)
        return;

    // Each level lowered by low (not below 0), then stretched by the factor:
    // both steps in one table, a row standing for two rows of the gauge. The
    // factor is a double, the product extended: a double product would round
    // 3 x (255 / 9) up to 85 where the exact one is 84.99...
    const double factor = 255.0 / (high - low);
    ChannelTables tables;
    for (int c = 0; c < 256; ++c)
        tables[0][c] = tables[1][c] = tables[2][c]
            = ClampTrunc(static_cast<long double>(std::max(0, c - low)) * factor);
    MapBytes(bitmap, pacer, 0, 2, tables);
}

// --- The chooser's filters --------------------------------------------------

const std::array<FilterItem, 15> FilterItems = {{
    {"Gray Scale", 0, nullptr},
    {"Sepia", 1, nullptr},
    {"Old Daviv", 2, nullptr},
    {"Invert", 3, nullptr},
    {"Dark Contrast", 13, nullptr},
    {"Laplace", 4, &LaplaceKernel},
    {"Hipass", 5, &HipassKernel},
    {"Find Edges", 6, &FindEdgesKernel},
    {"Sharpen", 7, &SharpenKernel},
    {"Edge Enhance", 8, &EdgeEnhanceKernel},
    {"Color Emboss", 9, &ColorEmbossKernel},
    {"Soften", 10, &SoftenKernel},
    {"Blur", 11, &BlurKernel},
    {"Emboss", 14, nullptr},
    {"Night Vision", 12, nullptr},
}};

void ApplyFilter(int item, TBitmap& bitmap, const FilterWeights& kernel, int bias, PixelProgress& progress)
{
    if (item < 0 || item >= int(FilterItems.size()))
        throw EInvalidGraphicOperation(QStringLiteral("There is no filter %1").arg(item));
    if (FilterItems[size_t(item)].kernel) {
        bitmap = Convolve3x3(bitmap, kernel, bias, progress);
        return;
    }
    switch (item) {
    case 0: GrayScaleBitmap(bitmap, progress); break;
    case 1: SepiaBitmap(bitmap, progress); break;
    case 2: OldDavivBitmap(bitmap, progress); break;
    case 3: InvertBitmap(bitmap, progress); break;
    case 4: DarkContrastBitmap(bitmap); break;
    case 13: EmbossBitmap(bitmap, 1); break;
    case 14: ColorTintBitmap(bitmap, TColor(0x00FF00), clBlack, progress); break;  // Night Vision
    }
}
