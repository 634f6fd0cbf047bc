#pragma once
// Picture sizes read from file headers without decoding: the frame size of a
// JPEG's first baseline or extended sequential frame, and an AVI's frame size.

#include "platform/core/Streams.h"

#include <QString>
#include <cstdint>

// The next two bytes of the stream as a big-endian number (missing bytes read as 0).
uint16_t ReadBigEndianWord(TStream& stream);

// Width and height from the first SOF0 or SOF1 marker; both stay 0 when none is
// found. Raises the platform's file error when the file cannot be opened.
void ReadJpegSize(const QString& path, int& width, int& height);

// The 32-bit little-endian numbers at offsets 64 and 68 (the main AVI header's
// frame width and height). A damaged or short header (either number outside
// 1..65535, a missing byte reading as 0) gives 134 x 134, the size fields of
// the failure cell. Raises the platform's file error when the file cannot be
// opened.
void ReadAviFrameSize(const QString& path, int& width, int& height);
