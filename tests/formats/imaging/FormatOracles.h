#pragma once
// Independent tools as oracles of the portable map, PCX, XPM and DDS tests:
// shell pipelines of netpbm and ImageMagick run in a test folder, netpbm's
// plain PAM text of a file, Pillow's RGBA decode, and an image's samples in
// the order the Netpbm files store them.

#include "ImagingTestSupport.h"

#include "tests/support/Files.h"
#include "tests/support/Tools.h"

#include <QDir>
#include <vector>

// Runs a shell command line in the folder; its standard output.
inline QByteArray Shell(const TempFolder& folder, const QString& command)
{
    return RunTool(QStringLiteral("sh"),
                   {QStringLiteral("-c"), QStringLiteral("cd '%1' && %2").arg(folder.native(QString()), command)});
}

// A picture as netpbm reads it: samples in file order (red, green, blue, alpha or grey, alpha).
struct NetpbmSamples {
    int width = 0, height = 0, depth = 0, maxval = 0;
    QByteArray tupleType;
    std::vector<int> values;
};

// netpbm's reading of any Netpbm file of the folder: the header of its PAM
// form, then each channel as plain text (bilevel samples as PAM has them, 1 white).
inline NetpbmSamples NetpbmRead(const TempFolder& folder, const QString& name)
{
    const QByteArray header = Shell(folder, QStringLiteral("pamtopam < '%1'").arg(name));
    const QList<QByteArray> tokens = header.left(header.indexOf("ENDHDR")).simplified().split(' ');
    NetpbmSamples s;
    for (qsizetype i = 1; i + 1 < tokens.size(); i += 2) {
        const QByteArray& key = tokens[i];
        const QByteArray& value = tokens[i + 1];
        if (key == "WIDTH")
            s.width = value.toInt();
        else if (key == "HEIGHT")
            s.height = value.toInt();
        else if (key == "DEPTH")
            s.depth = value.toInt();
        else if (key == "MAXVAL")
            s.maxval = value.toInt();
        else if (key == "TUPLTYPE")
            s.tupleType = value;
    }
    const size_t pixels = size_t(s.width) * size_t(s.height);
    s.values.assign(pixels * size_t(s.depth), 0);
    for (int c = 0; c < s.depth; ++c) {
        const QByteArray plain = Shell(
            folder,
            QStringLiteral("pamchannel -infile '%1' -tupletype GRAYSCALE %2 | pamtopnm -plain").arg(name).arg(c));
        const QList<QByteArray> words = plain.simplified().split(' ');
        std::vector<int> channel;
        if (plain.startsWith("P1")) {
            for (qsizetype i = 3; i < words.size(); ++i)
                for (const char digit : words[i])
                    channel.push_back(digit == '0' ? 1 : 0);
        } else {
            for (qsizetype i = 4; i < words.size(); ++i)
                channel.push_back(words[i].toInt());
        }
        for (size_t p = 0; p < pixels && p < channel.size(); ++p)
            s.values[p * size_t(s.depth) + size_t(c)] = channel[p];
    }
    return s;
}

// The samples of a loaded image in Netpbm order: grey (alpha), or red, green, blue (alpha).
inline std::vector<int> ImageSamples(const TImageData& image)
{
    const FormatInfo& info = *FindFormatInfo(image.Format);
    const int sampleBytes = info.BytesPerPixel / info.ChannelCount;
    const bool colour = !info.HasGrayChannel;
    std::vector<int> values;
    const int64_t pixels = int64_t(image.Width) * image.Height;
    for (int64_t p = 0; p < pixels; ++p) {
        const uint8_t* pixel = image.Bits.get() + p * info.BytesPerPixel;
        for (int c = 0; c < info.ChannelCount; ++c) {
            const int at = colour && c < 3 ? 2 - c : c;
            const uint8_t* s = pixel + at * sampleBytes;
            values.push_back(sampleBytes == 2 ? int(s[0] | (s[1] << 8)) : int(s[0]));
        }
    }
    return values;
}

// Pillow's decode as RGBA bytes, rows from the top.
inline QByteArray PillowRgba(const QString& nativePath)
{
    static const QString script
        = QStringLiteral("import sys\n"
                         "from PIL import Image\n"
                         "sys.stdout.buffer.write(Image.open(sys.argv[1]).convert('RGBA').tobytes())\n");
    return RunTool(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), script, nativePath});
}

// Loads a file of the folder through the registry, by content.
inline bool LoadFile(const TempFolder& folder, const QString& name, TImageData& image)
{
    return LoadBytes(folder.read(name), image);
}
