#pragma once
// The LZW decoder of GIF image data.

#include "platform/core/Streams.h"

#include <cstdint>
#include <functional>

// Receives the decoder's warnings (severity 1) by their fixed text.
using TGifWarn = std::function<void(const char* message)>;

// Decodes the image data at the stream's position (the minimum code size byte
// and the data sub-blocks) into width x height zeroed pixels, rows from the
// top; pixels the data does not reach get the fill value. An interlaced frame fills
// its rows in the four GIF passes. Afterwards
// the stream stands behind the block terminator (or at the end of the stream),
// so a frame whose data lacks an end code or holds extra codes does not hide the
// blocks that follow. Damaged data gives warnings ("Invalid GIF data" once for
// codes past the table, which are read as the next free code); a code right
// after a clear code that is no literal names no entry and raises GIFException
// "Circular decoder table entry".
void DecodeLzw(TStream& stream, uint8_t* pixels, int width, int height, bool interlaced, uint8_t fill,
               const TGifWarn& warn);

// Row of the frame that the n-th decoded row fills (n counted from 0).
// Interlaced passes start at rows 0, 4, 2, 1 with steps 8, 8, 4, 2.
int InterlacedRow(int n, int height);
