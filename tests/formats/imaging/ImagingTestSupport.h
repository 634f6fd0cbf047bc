#pragma once
// Shared helpers of the Imaging tests: fixtures, images that free themselves,
// and comparison with an independent decoder's RGBA bytes.

#include "formats/imaging/ImagingFormats.h"
#include "formats/imaging/ImagingRegistration.h"
#include "formats/imaging/ImagingRegistry.h"
#include "platform/core/Paths.h"
#include "platform/core/Streams.h"
#include "tests/support/Fixtures.h"

#include <QByteArray>
#include <QFile>
#include <QString>
#include <gtest/gtest.h>

inline void RegisterImaging()
{
    RegisterImagingUnits();
    RegisterImagingComponents();
}

inline QString FixturePath(const QString& name) { return FixtureFile(QStringLiteral("imaging/") + name); }

inline QByteArray FixtureBytes(const QString& name)
{
    QFile f(FixturePath(name));
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << name.toStdString();
    return f.readAll();
}

// Writes bytes into a file of a temporary folder and returns its drive path.
inline QString WriteTemp(const QString& folder, const QString& name, const QByteArray& bytes)
{
    const QString native = folder + QLatin1Char('/') + name;
    QFile f(native);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly)) << native.toStdString();
    f.write(bytes);
    return ToDrivePath(native);
}

// An image record, allocated zeroed when given a size and a format.
struct Image {
    TImageData d;
    Image() = default;
    Image(int32_t w, int32_t h, DataFormat f) { EXPECT_TRUE(ImageAllocate(w, h, f, d)); }
    uint8_t* Bits() { return d.Bits.get(); }
};

// Loads bytes by content through the registry; false when no format reads them.
inline bool LoadBytes(const QByteArray& bytes, TImageData& image)
{
    TMemoryStream stream(bytes);
    return ImageLoadFromStream(stream, image);
}

// A file the registry refuses: loading it raises EImagingError whose text
// ends with the reader's message.
inline void ExpectRefused(const QByteArray& bytes, const char* message)
{
    Image image;
    try {
        LoadBytes(bytes, image.d);
        ADD_FAILURE() << "loaded: " << message;
    } catch (const EImagingError& error) {
        EXPECT_TRUE(error.Message().endsWith(QString::fromLatin1(message))) << error.Message().toStdString();
    }
}

inline QByteArray SaveBytes(const QString& extension, const TImageData& image)
{
    TMemoryStream stream;
    EXPECT_TRUE(ImageSaveToStream(extension, stream, image));
    return stream.Bytes();
}

// Compares a loaded image with an oracle's RGBA decode. Bit-field formats are
// compared field by field (the oracle's byte shifted down to the field's width),
// the others through their 8-bit colour; compareAlpha off skips alpha.
inline void ExpectMatchesOracle(const TImageData& image, const QByteArray& rgba, bool compareAlpha = true)
{
    ASSERT_EQ(rgba.size(), qsizetype(image.Width) * image.Height * 4);
    const FormatInfo& info = *FindFormatInfo(image.Format);
    int mismatches = 0;
    for (int32_t y = 0; y < image.Height; ++y)
        for (int32_t x = 0; x < image.Width; ++x) {
            const auto* o = reinterpret_cast<const uint8_t*>(rgba.constData()) + (int64_t(y) * image.Width + x) * 4;
            int expect[4], got[4];
            if (info.UsePixelFormat) {
                const BitFieldLayout& pf = *info.PixelFormat;
                const uint8_t* p = image.Bits.get() + (int64_t(y) * image.Width + x) * info.BytesPerPixel;
                const uint32_t v = info.BytesPerPixel == 1 ? p[0] : uint32_t(p[0] | (p[1] << 8));
                got[0] = int((v & pf.RMask) >> pf.RShift), expect[0] = o[0] >> (8 - pf.RBitCount);
                got[1] = int((v & pf.GMask) >> pf.GShift), expect[1] = o[1] >> (8 - pf.GBitCount);
                got[2] = int((v & pf.BMask) >> pf.BShift), expect[2] = o[2] >> (8 - pf.BBitCount);
                got[3] = expect[3] = 0;
            } else {
                const Color32 c = ImageGetPixel32(image, x, y);
                got[0] = c.R, got[1] = c.G, got[2] = c.B, got[3] = compareAlpha ? c.A : 0;
                expect[0] = o[0], expect[1] = o[1], expect[2] = o[2], expect[3] = compareAlpha ? o[3] : 0;
            }
            for (int k = 0; k < 4; ++k)
                if (got[k] != expect[k] && ++mismatches <= 5)
                    ADD_FAILURE() << "pixel " << x << "," << y << " channel " << k << ": " << got[k]
                                  << " != " << expect[k];
        }
    EXPECT_EQ(mismatches, 0);
}
