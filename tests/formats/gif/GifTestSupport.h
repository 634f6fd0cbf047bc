#pragma once
// Loading GIF streams with our reader, beside giflib's encoder and decoder
// (the shared test support).

#include "formats/gif/GifImage.h"
#include "tests/support/Giflib.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <array>
#include <memory>
#include <vector>

// The stream with its global colour table taken out (frames without tables of
// their own then have no colours at all).
QByteArray WithoutGlobalTable(const QByteArray& bytes);

struct Loaded {
    std::unique_ptr<TGIFImage> picture;
    QStringList warnings;
};

// Loads with our reader, recording the warnings; errors pass on.
Loaded LoadGif(const QByteArray& bytes);
// The bytes our writer saves of the picture.
QByteArray Save(TGIFImage& picture);
// A frame of one colour index at the given place.
FrameSpec Solid(int left, int top, int width, int height, uint8_t index);
QByteArray ReadFixture(const QString& name);
std::vector<uint8_t> PixelsOf(const TGIFSubImage& frame);

// A frame of the given size with pixels (x * a + y * b) mod colours.
FrameSpec PatternFrame(int width, int height, int colors, int a = 1, int b = 3);
std::vector<Rgb> GreyRamp(int colors);
// Red, green, blue, white.
extern const std::vector<Rgb> Four;
// The entries of a colour table.
std::vector<Rgb> Colors(const TGIFColorMap& map);

// A 2 x 2 picture with a global table of four colours, up to the image data.
QByteArray TinyHead();
// Image data of pixels 0 1 / 2 3 with an end code: codes clear, 0, 1, 2 at 3
// bits and 3 at 4 bits (the table reached 8 entries), packed least significant
// bit first.
extern const char* const TinyData;
