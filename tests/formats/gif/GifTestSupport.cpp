/*
 * Builds the GIF streams and pixel patterns that tests feed in, and wraps loading and saving in
 * memory streams so that a test handles plain byte arrays. Frame specifications hold their pixels
 * row by row as colour indices, and the colour helpers give tables as red, green, blue triples to
 * go with them. Taking out a global table works at fixed byte positions, so it expects a stream
 * with the full 13-byte head of signature and screen descriptor.
 */
#include "GifTestSupport.h"

#include "platform/core/Streams.h"
#include "tests/support/Fixtures.h"

#include <QFile>
#include <algorithm>
#include <stdexcept>

QByteArray WithoutGlobalTable(const QByteArray& bytes)
{
    const auto packed = static_cast<uint8_t>(bytes[10]);
    if (!(packed & 0x80))
        return bytes;
    QByteArray stripped = bytes;
    // Keeps the colour resolution bits and drops the table flag, the sort flag and the size. A
    // size of n stands for 2 << n colours of 3 bytes: 0x81 has n = 1, so 12 bytes go, starting
    // right after the head.
    stripped[10] = static_cast<char>(packed & 0x70);
    stripped.remove(13, 3 * (2 << (packed & 7)));
    return stripped;
}

Loaded LoadGif(const QByteArray& bytes)
{
    Loaded loaded{std::make_unique<TGIFImage>(), {}};
    loaded.picture->WarningHandler = [warnings = &loaded.warnings](const void*, int severity, const QString& message) {
        warnings->append(message);
    };
    TMemoryStream stream(bytes);
    loaded.picture->LoadFromStream(stream);
    return loaded;
}

QByteArray Save(TGIFImage& picture)
{
    TMemoryStream stream;
    picture.SaveToStream(stream);
    return stream.Bytes();
}

QByteArray ReadFixture(const QString& name)
{
    QFile file(FixtureFile(QStringLiteral("gif/") + name));
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error("missing fixture " + name.toStdString());
    return file.readAll();
}

std::vector<uint8_t> PixelsOf(const TGIFSubImage& frame)
{
    return std::vector<uint8_t>(frame.Pixels.begin(), frame.Pixels.end());
}

FrameSpec PatternFrame(int width, int height, int colors, int a, int b)
{
    FrameSpec frame;
    frame.width = width;
    frame.height = height;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            frame.pixels.push_back(static_cast<uint8_t>((x * a + y * b) % colors));
    return frame;
}

const std::vector<Rgb> Four{{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {255, 255, 255}};

std::vector<Rgb> Colors(const TGIFColorMap& map)
{
    std::vector<Rgb> colors;
    for (int i = 0; i < map.Count; ++i)
        colors.push_back({map.Entries[size_t(i) * 3], map.Entries[size_t(i) * 3 + 1], map.Entries[size_t(i) * 3 + 2]});
    return colors;
}

std::vector<Rgb> GreyRamp(int colors)
{
    std::vector<Rgb> ramp;
    for (int i = 0; i < colors; ++i) {
        // Spreads the greys from 0 to 255, four colours giving 0, 85, 170, 255; a single colour
        // divides by 1 instead of 0 and stays black.
        const auto v = static_cast<uint8_t>(i * 255 / std::max(1, colors - 1));
        ramp.push_back({v, v, v});
    }
    return ramp;
}

FrameSpec Solid(int left, int top, int width, int height, uint8_t index)
{
    FrameSpec frame;
    frame.left = left;
    frame.top = top;
    frame.width = width;
    frame.height = height;
    frame.pixels.assign(size_t(width * height), index);
    return frame;
}

QByteArray TinyHead()
{
    return QByteArray::fromHex("474946383961"
                               "0200"
                               "0200"
                               "81"
                               "00"
                               "00"
                               "ff0000"
                               "00ff00"
                               "0000ff"
                               "ffffff"
                               "2c"
                               "0000"
                               "0000"
                               "0200"
                               "0200"
                               "00");
}

// Hex text, not bytes. The codes 4 0 1 2 in 3 bits and 3 5 in 4 bits make 20 bits, stored as 44 34
// 05.
const char* const TinyData = "02"
                             "03"
                             "443405"
                             "00";
