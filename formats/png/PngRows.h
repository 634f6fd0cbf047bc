#pragma once
// Row geometry and the five PNG row filters, shared by the reader and the writer.

#include <cstddef>
#include <cstdint>

namespace pngrows {

// One Adam7 pass: starting row and row step, starting column and column step.
struct Adam7Pass {
    uint32_t row0, rowStep, col0, colStep;
};
extern const Adam7Pass Adam7[7];
uint32_t PassWidth(const Adam7Pass& pass, uint32_t width);

// Calls rows(y0, dy, x0, dx, count) for the whole image (one run when not
// interlaced) or for each Adam7 pass in order: image rows y0, y0 + dy, ... below
// the height, columns x0, x0 + dx, ..., count pixels per row.
template <class Rows>
void ForEachPass(bool interlaced, uint32_t width, Rows rows)
{
    if (!interlaced) {
        rows(0u, 1u, 0u, 1u, width);
        return;
    }
    for (const auto& pass : Adam7)
        rows(pass.row0, pass.rowStep, pass.col0, pass.colStep, PassWidth(pass, width));
}

// Bytes of a packed row of width pixels (filter byte not counted).
size_t PackedRowBytes(int colorType, int bitDepth, uint32_t width);
// Bytes of one complete pixel, at least 1: the distance the filters look back.
int FilterStride(int colorType, int bitDepth);

// Undoes filter type on row in place, prior being the previous row of the same
// length (all zeros for the first row). Types above 4 leave the row as it is.
void UnfilterRow(uint8_t type, uint8_t* row, const uint8_t* prior, size_t length, int stride);
// Writes raw minus the predictor of filter type (1 to 4) into out.
void FilterRow(uint8_t type, const uint8_t* raw, const uint8_t* prior, uint8_t* out, size_t length, int stride);
// The writer's score of a candidate row: byte positions from the third on that
// repeat the byte one or two places before.
size_t RepeatScore(const uint8_t* row, size_t length);

}  // namespace pngrows
