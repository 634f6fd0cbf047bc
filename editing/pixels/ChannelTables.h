#pragma once
// Every byte of a 24-bit picture through its channel's table of 256 levels,
// 64 bytes at a time on processors that can look them up so.

#include <cstdint>

class RowPacer;
class TBitmap;

// A table of 256 levels for each channel: blue, green, red.
using ChannelTables = uint8_t[3][256];

// Every byte of a row of 24-bit pixels through its channel's table.
void MapRowBytes(uint8_t* row, int bytes, const ChannelTables& tables);

// Every byte of the bitmap's rows through its channel's table, the gauge at
// first + step x row (step positions a row).
void MapBytes(TBitmap& bitmap, RowPacer& pacer, int first, int step, const ChannelTables& tables);
