#pragma once
// Independent decoders run as separate processes (Pillow, ImageMagick) for the
// PSD and TIFF tests, and comparison with a tolerance.

#include "ImagingTestSupport.h"

#include <QProcess>
#include <QStringList>
#include <cstdlib>

// Runs a program and returns its standard output; a failure to run fails the test.
inline QByteArray RunTool(const QString& program, const QStringList& arguments)
{
    QProcess process;
    process.start(program, arguments);
    EXPECT_TRUE(process.waitForFinished(60000)) << program.toStdString();
    EXPECT_EQ(process.exitCode(), 0) << program.toStdString() << ": " << process.readAllStandardError().toStdString();
    return process.readAllStandardOutput();
}

// Pillow's RGBA decode of the first image of a file.
inline QByteArray PillowRgba(const QString& path)
{
    return RunTool(QStringLiteral("/usr/bin/python3"),
                   {QStringLiteral("-c"),
                    QStringLiteral("import sys\nfrom PIL import Image\n"
                                   "sys.stdout.buffer.write(Image.open(sys.argv[1]).convert('RGBA').tobytes())"),
                    path});
}

// ImageMagick's RGBA decode of the first image of a file (or of the image
// its name picks with "name[n]").
inline QByteArray MagickRgba(const QString& path)
{
    return RunTool(QStringLiteral("convert"),
                   {path.endsWith(QLatin1Char(']')) ? path : path + QStringLiteral("[0]"), QStringLiteral("-depth"),
                    QStringLiteral("8"), QStringLiteral("rgba:-")});
}

// Every channel of every pixel within tolerance of the oracle's RGBA bytes.
inline void ExpectWithin(const TImageData& image, const QByteArray& rgba, int tolerance, bool compareAlpha = true)
{
    ASSERT_EQ(rgba.size(), qsizetype(image.Width) * image.Height * 4);
    int mismatches = 0;
    for (int32_t y = 0; y < image.Height; ++y)
        for (int32_t x = 0; x < image.Width; ++x) {
            const auto* o = reinterpret_cast<const uint8_t*>(rgba.constData()) + (int64_t(y) * image.Width + x) * 4;
            const Color32 c = ImageGetPixel32(image, x, y);
            const int got[4] = {c.R, c.G, c.B, c.A};
            for (int k = 0; k < (compareAlpha ? 4 : 3); ++k)
                if (std::abs(got[k] - o[k]) > tolerance && ++mismatches <= 5)
                    ADD_FAILURE() << "pixel " << x << "," << y << " channel " << k << ": " << got[k] << " vs "
                                  << int(o[k]);
        }
    EXPECT_EQ(mismatches, 0);
}

// The raw bytes of two images of one format are the same.
inline void ExpectSameImage(const TImageData& a, const TImageData& b)
{
    ASSERT_EQ(a.Format, b.Format);
    ASSERT_EQ(a.Width, b.Width);
    ASSERT_EQ(a.Height, b.Height);
    EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(a.Bits.get()), a.Size),
              QByteArray(reinterpret_cast<const char*>(b.Bits.get()), b.Size));
    if (a.Palette) {
        EXPECT_EQ(std::memcmp(a.Palette.get(), b.Palette.get(), 256 * 4), 0);
    }
}

// A picture of every format the writers take: varied pixels, a palette.
inline void FillPattern(TImageData& image)
{
    for (int32_t i = 0; i < image.Size; ++i)
        image.Bits[i] = uint8_t(i * 7 + i / 5);
    if (image.Palette)
        for (int32_t i = 0; i < 256; ++i)
            image.Palette[i].Color = 0xFF000000u | uint32_t(i * 0x010307);
    const FormatInfo& info = *FindFormatInfo(image.Format);
    if (info.IsFloatingPoint) {
        // Floats from bytes could be NaN: set every channel to a plain value.
        for (int32_t y = 0; y < image.Height; ++y)
            for (int32_t x = 0; x < image.Width; ++x)
                ImageSetPixelFP(image, x, y, ColorFP{x / 16.0f, y / 8.0f, 0.25f, 1.0f - x / 32.0f});
    }
}
