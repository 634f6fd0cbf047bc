#pragma once
// The video compressors an AVI clip can be written with: a table of FFmpeg
// encoders, each under the four-character code a player looks for ("MJPG",
// "XVID", "H264", ...). A compressor is usable for a frame format when
// libavcodec has its encoder, the AVI muxer takes its codec under that code,
// and the encoder opens for the frame size and pixel depth (1, 4, 8, 24 or 32
// bits; paletted frames only for an encoder that takes palette pictures).

#include <QString>
#include <QStringList>

#include <cmath>
#include <cstdint>
#include <vector>

// A compressor as the compression manager describes it: its handler code (four
// characters, the first in the lowest byte, "MJPG" is 0x47504A4D) and its short
// name, at most 16 characters.
struct CompressorInfo {
    uint32_t handler;
    QString name;
};

// The usable compressors, in the table's order.
std::vector<CompressorInfo> UsableCompressors(int width, int height, int bitsPerPixel);

// True when the code (compared exactly) names a compressor usable as above.
bool CompressorUsable(const QString& code, int width, int height, int bitsPerPixel);

// The encoder's quantiser (2..31) or constant rate factor (15..40) for a
// quality of 0..10000: higher quality, smaller number.
inline int QuantiserFor(int quality) { return 31 - int(std::nearbyint(29.0 * quality / 10000.0)); }
inline int RateFactorFor(int quality) { return 40 - int(std::nearbyint(25.0 * quality / 10000.0)); }
