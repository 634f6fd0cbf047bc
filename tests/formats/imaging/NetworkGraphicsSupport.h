#pragma once
// Helpers of the PNG, MNG, JNG and GIF tests of the Imaging library: files
// written by Python (Pillow, pypng), the chunk list of a written file, and
// loading every image of a file through one format.

#include "ImagingFolderTest.h"
#include "OracleSupport.h"

#include <QtEndian>
#include <vector>

// Runs a Python program with the folder as its working directory.
inline QByteArray RunPython(const QString& folder, const QString& program, const QStringList& arguments = {})
{
    QProcess process;
    process.setWorkingDirectory(folder);
    process.start(QStringLiteral("/usr/bin/python3"), QStringList{QStringLiteral("-c"), program} + arguments);
    EXPECT_TRUE(process.waitForFinished(60000));
    EXPECT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
    return process.readAllStandardOutput();
}

// Runs a program in a folder; its standard output and error together.
inline QString RunIn(const QString& folder, const QString& program, const QStringList& arguments,
                     int* exitCode = nullptr)
{
    QProcess process;
    process.setWorkingDirectory(folder);
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, arguments);
    EXPECT_TRUE(process.waitForFinished(60000)) << program.toStdString();
    if (exitCode)
        *exitCode = process.exitCode();
    return QString::fromUtf8(process.readAll());
}

struct Chunk {
    QByteArray type;
    QByteArray data;
    uint32_t BE32(int at) const { return qFromBigEndian<uint32_t>(data.constData() + at); }
    uint16_t BE16(int at) const { return qFromBigEndian<uint16_t>(data.constData() + at); }
};

// The chunks of a PNG, MNG or JNG file after its 8-byte signature.
inline std::vector<Chunk> ChunksOf(const QByteArray& file)
{
    std::vector<Chunk> chunks;
    qsizetype at = 8;
    while (at + 12 <= file.size()) {
        const auto length = qsizetype(qFromBigEndian<uint32_t>(file.constData() + at));
        chunks.push_back({file.mid(at + 4, 4), file.mid(at + 8, length)});
        at += 12 + length;
    }
    return chunks;
}

inline QStringList ChunkTypes(const QByteArray& file)
{
    QStringList types;
    for (const Chunk& c : ChunksOf(file))
        types << QString::fromLatin1(c.type);
    return types;
}

// Every image of a file through the format of the given class.
template <class Format>
void LoadAll(const QString& nativePath, TDynImageDataArray& images)
{
    Format* format = FormatRegistryFindByClass<Format>();
    ASSERT_NE(format, nullptr);
    ASSERT_TRUE(format->LoadImagesFromFile(ToDrivePath(nativePath), images, false));
}

// Saves copies of images, which stay with their owners, through the format
// registered for the extension.
inline QByteArray SaveAll(const QString& extension, std::initializer_list<const TImageData*> images)
{
    TDynImageDataArray copies;
    for (const TImageData* image : images)
        EXPECT_TRUE(ImageClone(*image, copies.emplace_back()));
    TMemoryStream stream;
    EXPECT_TRUE(FormatRegistryFindByExt(extension)->SaveImagesToStream(stream, copies, false));
    return stream.Bytes();
}

// Pillow's RGBA decode of every frame of an animated file, frame after frame.
inline std::vector<QByteArray> PillowFrames(const QString& path)
{
    const QByteArray out = RunTool(QStringLiteral("/usr/bin/python3"),
                                   {QStringLiteral("-c"),
                                    QStringLiteral("import sys\nfrom PIL import Image, ImageSequence\n"
                                                   "im = Image.open(sys.argv[1])\n"
                                                   "for f in ImageSequence.Iterator(im):\n"
                                                   "    b = f.convert('RGBA').tobytes()\n"
                                                   "    sys.stdout.buffer.write(b'%d\\n' % len(b) + b)\n"),
                                    path});
    std::vector<QByteArray> frames;
    qsizetype at = 0;
    while (at < out.size()) {
        const qsizetype eol = out.indexOf('\n', at);
        const qsizetype length = out.mid(at, eol - at).toLongLong();
        frames.push_back(out.mid(eol + 1, length));
        at = eol + 1 + length;
    }
    return frames;
}

// An image filled with smooth colours through its 32-bit colours, alpha from
// alphaBase up (255: opaque); an Index8 image gets a palette of distinct colours.
inline void FillColors(TImageData& image, uint8_t alphaBase = 255)
{
    if (image.Format == ifIndex8)
        for (int i = 0; i < 256; ++i)
            image.Palette[i].Color = 0xFF000000u | uint32_t(i * 0x010305 + 0x203040) % 0xFFFFFF;
    for (int32_t y = 0; y < image.Height; ++y)
        for (int32_t x = 0; x < image.Width; ++x) {
            Color32 c;
            c.R = uint8_t(x * 7 + y * 3), c.G = uint8_t(x * 4 + y * 6), c.B = uint8_t(255 - x * 5 - y);
            c.A = uint8_t(alphaBase == 255 ? 255 : alphaBase + (x * 13 + y * 17) % (256 - alphaBase));
            if (image.Format == ifIndex8)
                image.Bits[int64_t(y) * image.Width + x] = uint8_t(x * 5 + y * 9);
            else
                ImageSetPixel32(image, x, y, c);
        }
}
