/*
 * Converts image rows between their raw and filtered forms and works out the pixels and bytes a
 * row holds. No state is kept between calls: the caller supplies the previous row, which must be
 * unfiltered, and the stride from FilterStride. UnfilterRow restores what FilterRow produced only
 * when both get the same type, prior row and stride.
 */
#include "formats/png/PngRows.h"

#include <cstdlib>

namespace pngrows {

const Adam7Pass Adam7[7]
    = {{0, 8, 0, 8}, {0, 8, 4, 8}, {4, 8, 0, 4}, {0, 4, 2, 4}, {2, 4, 0, 2}, {0, 2, 1, 2}, {1, 2, 0, 1}};

// Counts the columns from col0 on in steps of colStep, rounding up. For column 4 and step 8, width
// 5 gives (5 + 8 - 4 - 1) / 8 = 1, while width 4 gives 7 / 8 = 0, an empty pass.
uint32_t PassWidth(const Adam7Pass& pass, uint32_t width)
{
    return uint32_t((uint64_t(width) + pass.colStep - pass.col0 - 1) / pass.colStep);
}

size_t PackedRowBytes(int colorType, int bitDepth, uint32_t width)
{
    const uint64_t bits = uint64_t(width) * uint64_t(bitDepth);
    switch (colorType) {
    case 2: return size_t(bits * 3 / 8);
    case 4: return size_t(bits * 2 / 8);
    case 6: return size_t(bits * 4 / 8);
    default: return size_t((bits + 7) / 8);
    }
}

int FilterStride(int colorType, int bitDepth)
{
    int stride = 1;
    switch (colorType) {
    case 0: stride = bitDepth == 16 ? 2 : 1; break;
    case 2: stride = bitDepth * 3 / 8; break;
    case 4: stride = bitDepth / 4; break;
    case 6: stride = bitDepth / 2; break;
    default: break;
    }
    return stride < 1 ? 1 : stride;
}

namespace {
inline uint8_t Paeth(int a, int b, int c)
{
    // These are the distances of a + b - c from a, b and c. Ties go to a, then b; reader and
    // writer must break them alike or rows decode wrongly.
    const int pa = std::abs(b - c);
    const int pb = std::abs(a - c);
    const int pc = std::abs(a + b - 2 * c);
    if (pa <= pb && pa <= pc)
        return uint8_t(a);
    return uint8_t(pb <= pc ? b : c);
}
}  // namespace

void UnfilterRow(uint8_t type, uint8_t* row, const uint8_t* prior, size_t length, int stride)
{
    const size_t s = size_t(stride) < length ? size_t(stride) : length;
    switch (type) {
    case 1:
        // Must run left to right, since row[i - s] has to be restored before it serves as
        // predictor.
        for (size_t i = s; i < length; ++i)
            row[i] = uint8_t(row[i] + row[i - s]);
        break;
    case 2:
        for (size_t i = 0; i < length; ++i)
            row[i] = uint8_t(row[i] + prior[i]);
        break;
    case 3:
        for (size_t i = 0; i < s; ++i)
            row[i] = uint8_t(row[i] + (prior[i] >> 1));
        for (size_t i = s; i < length; ++i)
            row[i] = uint8_t(row[i] + ((row[i - s] + prior[i]) >> 1));
        break;
    case 4:
        // With nothing to the left, Paeth(0, b, 0) is b, so the byte above is the whole predictor.
        for (size_t i = 0; i < s; ++i)
            row[i] = uint8_t(row[i] + prior[i]);
        for (size_t i = s; i < length; ++i)
            row[i] = uint8_t(row[i] + Paeth(row[i - s], prior[i], prior[i - s]));
        break;
    default: break;
    }
}

void FilterRow(uint8_t type, const uint8_t* raw, const uint8_t* prior, uint8_t* out, size_t length, int stride)
{
    const size_t s = size_t(stride) < length ? size_t(stride) : length;
    switch (type) {
    case 1:
        for (size_t i = 0; i < s; ++i)
            out[i] = raw[i];
        for (size_t i = s; i < length; ++i)
            out[i] = uint8_t(raw[i] - raw[i - s]);
        break;
    case 2:
        for (size_t i = 0; i < length; ++i)
            out[i] = uint8_t(raw[i] - prior[i]);
        break;
    case 3:
        for (size_t i = 0; i < s; ++i)
            out[i] = uint8_t(raw[i] - (prior[i] >> 1));
        for (size_t i = s; i < length; ++i)
            out[i] = uint8_t(raw[i] - ((raw[i - s] + prior[i]) >> 1));
        break;
    case 4:
        for (size_t i = 0; i < s; ++i)
            out[i] = uint8_t(raw[i] - prior[i]);
        for (size_t i = s; i < length; ++i)
            out[i] = uint8_t(raw[i] - Paeth(raw[i - s], prior[i], prior[i - s]));
        break;
    default:
        for (size_t i = 0; i < length; ++i)
            out[i] = raw[i];
        break;
    }
}

size_t RepeatScore(const uint8_t* row, size_t length)
{
    size_t score = 0;
    // The bytes 5 5 5 7 5 score 2, for positions 2 and 4.
    for (size_t i = 2; i < length; ++i)
        if (row[i] == row[i - 1] || row[i] == row[i - 2])
            ++score;
    return score;
}

}  // namespace pngrows
