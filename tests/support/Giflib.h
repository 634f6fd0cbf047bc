#pragma once
// giflib as the oracle of the GIF tests, benchmarks and fuzzers: GIF streams
// written by its encoder from a description, and its DGifSlurp decode.

#include <QByteArray>
#include <QString>
#include <array>
#include <cstdint>
#include <optional>
#include <vector>

using Rgb = std::array<uint8_t, 3>;

struct FrameSpec {
    int left = 0, top = 0, width = 0, height = 0;
    bool interlaced = false;
    std::vector<Rgb> localColors;  // empty: none
    std::vector<uint8_t> pixels;   // rows from the top
    int transparentIndex = -1;     // >= 0: a graphic control extension in front
    int disposal = 0;
    int delay = 0;
    QString comment;     // non-empty: a comment extension in front
    int loopCount = -1;  // >= 0: a NETSCAPE2.0 looping extension in front
};

struct GifSpec {
    int width = 0, height = 0;
    std::vector<Rgb> globalColors;  // empty: none
    int background = 0;
    std::vector<FrameSpec> frames;
};

// Written by giflib (version 89a).
QByteArray EncodeWithGiflib(const GifSpec& spec);

struct GiflibFrame {
    int left, top, width, height;
    bool interlaced;
    int localColors;
    std::vector<uint8_t> pixels;
};

struct GiflibPicture {
    bool ok = false;
    int width = 0, height = 0;
    int globalColors = 0;
    std::optional<Rgb> background;  // the global colour the background index names
    std::vector<GiflibFrame> frames;
};

GiflibPicture DecodeWithGiflib(const QByteArray& bytes);
// giflib's pixels of the only frame of a GIF stream; false when giflib refuses
// the stream or finds more than one frame.
bool GiflibSingleFrame(const QByteArray& bytes, std::vector<uint8_t>& pixels);

// giflib's decoder over bytes in memory, for callers that drive it themselves
// (DGifSlurp, DGifCloseFile); the source must outlive it.
struct GifFileType;
struct GiflibSource {
    const QByteArray* bytes;
    int position;
};
GifFileType* OpenWithGiflib(GiflibSource& source, int* error);
