#pragma once
// Little-endian field writes and whole reads and writes through CurrentIO, for
// the format readers and writers.

#include "formats/imaging/ImagingIO.h"
#include "platform/core/ByteWriter.h"

#include <QString>

#include <cstdint>
#include <cstring>

// Readers take their fields through ByteReader (platform/core/ByteReader.h).

// Reads up to count bytes, as many calls as it takes; returns the bytes read.
int32_t IORead(IOHandle handle, void* buffer, int32_t count);
// Reads count bytes and moves back by what was read: true when all were there.
bool PeekBytes(IOHandle handle, void* buffer, int32_t count);
// Writes all bytes or raises EImagingError.
void IOWrite(IOHandle handle, const void* buffer, int32_t count);
// Bytes between the position and the end of the input.
int32_t IOBytesLeft(IOHandle handle);

// Readers keep zero the pixels a cut file lacks, but refuse (EImagingError
// naming the kind of file) a picture of width x height whose neededBytes the
// heldBytes of its data could never fill through a coding of the given
// expansion (limits::DataCanFill), before anything is allocated.
void CheckDataCanFill(const QString& kind, int64_t width, int64_t height, int64_t neededBytes, int64_t heldBytes,
                      int64_t expansion);
