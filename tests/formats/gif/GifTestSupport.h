#pragma once
// Building GIF streams with giflib's encoder, decoding them with giflib's
// DGifSlurp, and loading them with our reader.

#include "formats/gif/GifImage.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <array>
#include <memory>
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
    QString comment;               // non-empty: a comment extension in front
    int loopCount = -1;            // >= 0: a NETSCAPE2.0 looping extension in front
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
    std::vector<GiflibFrame> frames;
};

GiflibPicture DecodeWithGiflib(const QByteArray& bytes);
// The stream with its global colour table taken out (frames without tables of
// their own then have no colours at all).
QByteArray WithoutGlobalTable(const QByteArray& bytes);

struct Loaded {
    std::unique_ptr<TGIFImage> picture;
    QStringList warnings;
};

// Loads with our reader, recording the warnings; errors pass on.
Loaded LoadGif(const QByteArray& bytes);
QByteArray ReadFixture(const QString& name);
std::vector<uint8_t> PixelsOf(const TGIFSubImage& frame);

// A frame of the given size with pixels (x * a + y * b) mod colours.
FrameSpec PatternFrame(int width, int height, int colors, int a = 1, int b = 3);
std::vector<Rgb> GreyRamp(int colors);
