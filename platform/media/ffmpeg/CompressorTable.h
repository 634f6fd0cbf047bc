#pragma once
// The table of the compressors (platform/media/Compressors.h): FFmpeg
// encoders, each under the four-character code a player looks for.

#include <QString>

#include <cstdint>
#include <vector>

extern "C" {
#include <libavutil/pixfmt.h>
}

struct AVCodec;

struct Compressor {
    enum Scale { Quantiser, RateFactor, Lossless };
    const char* code;         // four characters, as the AVI file tags the stream
    const char* encoder;      // the libavcodec encoder's name
    const char* name;         // shown after the code, at most 16 characters
    Scale scale;              // how the quality 0..10000 reaches the encoder
    AVPixelFormat preferred;  // the format a lossy encoder gets; NONE: the nearest to the frames
};

// The 32-bit code of four characters, the first in the lowest byte.
uint32_t FourCC(const char* code);

// Every row of the table, in the order the list shows them.
const std::vector<Compressor>& CompressorTable();

// The row of a code (compared exactly), or null.
const Compressor* FindCompressor(const QString& code);

// The FFmpeg pixel format of frames of that many bits per pixel (1, 4 and 8
// bits arrive as 8-bit palette indices).
AVPixelFormat SourcePixelFormat(int bitsPerPixel);

// The pixel format the encoder gets for such frames; NONE when it cannot take them.
AVPixelFormat EncoderPixelFormat(const Compressor& row, const AVCodec& codec, int bitsPerPixel);

// True when the row can compress frames of this size and depth: libavcodec
// has the encoder, the AVI muxer takes its codec under the row's code, and the
// encoder opens for them.
bool CompressorUsable(const Compressor& row, int width, int height, int bitsPerPixel);
