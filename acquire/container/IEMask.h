#pragma once
// TIEMask: a selection mask, a grid of 1-bit (first pixel in the top bit) or
// 8-bit values kept top row first, with a flag saying that it is known to be
// full. The image container copies its alpha channel from and into one.

#include <cstdint>
#include <vector>

class TIEMask {
public:
    // A zero-filled mask of the size and depth (1 to 32 bits), no longer
    // full; false, and the mask unchanged, for a size beyond the pixel cap.
    bool Allocate(int width, int height, int bitsPerPixel);

    int Width() const { return width_; }
    int Height() const { return height_; }
    int BitsPerPixel() const { return bitsPerPixel_; }
    int RowLength() const { return rowLength_; }
    // Row y, 0 being the top; y within 0 .. Height() - 1.
    uint8_t* ScanLine(int y) { return bits_.data() + int64_t(y) * rowLength_; }
    const uint8_t* ScanLine(int y) const { return bits_.data() + int64_t(y) * rowLength_; }
    bool Full() const { return full_; }
    void SetFull(bool full) { full_ = full; }

private:
    int width_ = 0, height_ = 0, bitsPerPixel_ = 0, rowLength_ = 0;
    bool full_ = false;
    std::vector<uint8_t> bits_;
};
