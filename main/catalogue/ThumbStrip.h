#pragma once
// The cache's strip file "BMPThumb.bmp": a 24-bit uncompressed Windows bitmap,
// 134 pixels high, one 134 x 134 cell per entry side by side. It is written and
// read a row at a time, so a large folder's strip is never held whole.

#include "platform/core/Streams.h"

#include <QString>
#include <cstdint>
#include <functional>
#include <memory>

constexpr int ThumbCellSize = 134;

class ThumbStripReader {
public:
    // Raises EFOpenError when the file cannot be opened and EInvalidGraphic
    // when it is no 24-bit uncompressed bitmap 134 pixels high.
    explicit ThumbStripReader(const QString& fileName);

    int Width() const { return width_; }
    // Copies row y (0 = top) of the strip, Width() x 3 blue-green-red bytes,
    // into dest. Raises EReadError when the file ends early.
    void ReadRow(int y, uint8_t* dest);

private:
    std::unique_ptr<TFileStream> stream_;
    int width_ = 0;
    bool bottomUp_ = true;
    int64_t dataOffset_ = 0;
    int64_t stride_ = 0;
};

// True when row y (0 = top) of a strip shows, for each of its first cellCount
// cells, the white outer frame every cell is drawn with at both ends. A strip
// whose top or bottom row fails this was damaged (its pixels wiped).
bool ThumbStripRowFramed(const uint8_t* row, int cellCount);

// True when the strip file can be read, has room for cellCount cells, and its
// top and bottom rows are framed.
bool ThumbStripHolds(const QString& fileName, int cellCount);

// Writes a strip of cellCount cells. fillRow(y, row) fills row y (0 = top) with
// cellCount x 134 x 3 bytes. The file replaces the old one only when complete.
void WriteThumbStrip(const QString& fileName, int cellCount, const std::function<void(int y, uint8_t* row)>& fillRow);
