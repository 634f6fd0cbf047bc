// Photoshop documents: reading against Pillow and ImageMagick, damaged
// documents, PackBits, and the writer read back by both.

#include "OracleSupport.h"

#include "formats/imaging/ImagingComponents.h"
#include "formats/imaging/ImagingPsd.h"

#include <QTemporaryDir>
#include <QtEndian>
#include <bit>
#include <cstring>

namespace {

QByteArray BE16(uint16_t v)
{
    QByteArray b(2, 0);
    qToBigEndian(v, b.data());
    return b;
}
QByteArray BE32(uint32_t v)
{
    QByteArray b(4, 0);
    qToBigEndian(v, b.data());
    return b;
}

// A document of the given header and merged-image data (compression code first).
QByteArray Psd(uint16_t mode, uint16_t depth, uint16_t channels, uint32_t width, uint32_t height,
               const QByteArray& imageData, const QByteArray& colorData = {})
{
    return "8BPS" + BE16(1) + QByteArray(6, 0) + BE16(channels) + BE32(height) + BE32(width) + BE16(depth) + BE16(mode)
        + BE32(uint32_t(colorData.size())) + colorData + BE32(0) + BE32(0) + imageData;
}

QByteArray Raw(const QByteArray& samples) { return BE16(0) + samples; }

QString LoadError(const QByteArray& bytes)
{
    Image image;
    try {
        LoadBytes(bytes, image.d);
    } catch (const EImagingError& e) {
        return e.Message();
    }
    return QStringLiteral("(loaded)");
}

}  // namespace

TEST(ImagingPsd, ReadsWhatIndependentDecodersRead)
{
    RegisterImaging();
    struct Case {
        const char* fixture;
        DataFormat format;
        int tolerance;
        bool alpha = true;  // Pillow shows alpha only for exactly four RGB channels
    } cases[] = {
        {"psd_rgb_raw_2x1.psd", ifR8G8B8, 0},     {"psd_rgb_packbits_2x1.psd", ifR8G8B8, 0},
        {"psd_rgb5.psd", ifA8R8G8B8, 0, false},  // RGB, alpha and one extra channel that is passed over
        {"psd_gray2.psd", ifA8Gray8, 0, false},   {"psd_gray.psd", ifGray8, 0},
        {"psd_index.psd", ifIndex8, 0},           {"psd_magick_rgb.psd", ifR8G8B8, 0},
        {"psd_magick_rgba.psd", ifA8R8G8B8, 0},   {"psd_magick_gray.psd", ifGray8, 0},
        {"psd_magick_rgb16.psd", ifR16G16B16, 1}, {"psd_magick_cmyk.psd", ifA8R8G8B8, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fixture);
        Image image;
        ASSERT_TRUE(LoadBytes(FixtureBytes(QString::fromLatin1(c.fixture)), image.d));
        EXPECT_EQ(image.d.Format, c.format) << DataFormatName(image.d.Format).toStdString();
        ExpectWithin(image.d, FixtureBytes(QString::fromLatin1(c.fixture) + QStringLiteral(".rgba")), c.tolerance,
                     c.alpha);
    }
    // The alpha of those two: the picture's alpha of pixel (1, 0) is 20.
    for (const char* fixture : {"psd_rgb5.psd", "psd_gray2.psd"}) {
        Image image;
        ASSERT_TRUE(LoadBytes(FixtureBytes(QString::fromLatin1(fixture)), image.d));
        EXPECT_EQ(ImageGetPixel32(image.d, 1, 0).A, 20) << fixture;
    }
}

TEST(ImagingPsd, SamplesLandInTheirSlots)
{
    RegisterImaging();
    // 16-bit RGB, 1 x 1: red 0x0102, green 0x0304, blue 0x0506, in machine order.
    Image rgb16;
    ASSERT_TRUE(LoadBytes(Psd(3, 16, 3, 1, 1, Raw(QByteArray::fromHex("010203040506"))), rgb16.d));
    ASSERT_EQ(rgb16.d.Format, ifR16G16B16);
    uint16_t words[3];
    std::memcpy(words, rgb16.d.Bits.get(), 6);
    EXPECT_EQ(words[0], 0x0506);  // blue first in memory
    EXPECT_EQ(words[1], 0x0304);
    EXPECT_EQ(words[2], 0x0102);

    // CMYK whose stored samples are all 255 (no ink) is white and opaque.
    Image white;
    ASSERT_TRUE(LoadBytes(Psd(4, 8, 4, 2, 1, Raw(QByteArray(8, char(255)))), white.d));
    EXPECT_EQ(ImageGetPixel32(white.d, 1, 0).Color, 0xFFFFFFFFu);
    // Stored cyan 0 (full ink), others 255: red goes, green and blue stay; 16-bit the same.
    Image cyan;
    ASSERT_TRUE(LoadBytes(Psd(4, 8, 4, 1, 1, Raw(QByteArray::fromHex("00ffffff"))), cyan.d));
    EXPECT_EQ(ImageGetPixel32(cyan.d, 0, 0).Color, 0xFF00FFFFu);
    Image cyan16;
    ASSERT_TRUE(LoadBytes(Psd(4, 16, 4, 1, 1, Raw(QByteArray::fromHex("0000ffffffffffff"))), cyan16.d));
    EXPECT_EQ(cyan16.d.Format, ifA16R16G16B16);
    EXPECT_EQ(ImageGetPixel32(cyan16.d, 0, 0).Color, 0xFF00FFFFu);

    // PackBits, five channels: the fourth is alpha, the fifth is passed over.
    QByteArray rows = BE16(1);
    for (int i = 0; i < 5; ++i)
        rows += BE16(3);
    rows += QByteArray::fromHex("010102"
                                "010304"
                                "010506"
                                "010708"
                                "010909");
    Image five;
    ASSERT_TRUE(LoadBytes(Psd(3, 8, 5, 2, 1, rows), five.d));
    ASSERT_EQ(five.d.Format, ifA8R8G8B8);
    EXPECT_EQ(ImageGetPixel32(five.d, 0, 0).Color, 0x07010305u);
    EXPECT_EQ(ImageGetPixel32(five.d, 1, 0).Color, 0x08020406u);

    // Lab and multichannel are read channel by channel as red, green, blue.
    for (uint16_t mode : {7, 9}) {
        Image lab;
        ASSERT_TRUE(LoadBytes(Psd(mode, 8, 3, 1, 1, Raw(QByteArray::fromHex("102030"))), lab.d));
        EXPECT_EQ(ImageGetPixel32(lab.d, 0, 0).Color, 0xFF102030u);
    }

    // 32-bit RGB with three channels gets alpha 1.0; 32-bit grey is one float.
    Image rgbF;
    QByteArray floats;
    for (float f : {0.25f, 0.5f, 1.0f})
        floats += BE32(std::bit_cast<uint32_t>(f));
    ASSERT_TRUE(LoadBytes(Psd(3, 32, 3, 1, 1, Raw(floats)), rgbF.d));
    ASSERT_EQ(rgbF.d.Format, ifA32R32G32B32F);
    const ColorFP c = ImageGetPixelFP(rgbF.d, 0, 0);
    EXPECT_EQ(c.R, 0.25f);
    EXPECT_EQ(c.G, 0.5f);
    EXPECT_EQ(c.B, 1.0f);
    EXPECT_EQ(c.A, 1.0f);
    Image grayF;
    ASSERT_TRUE(LoadBytes(Psd(1, 32, 1, 1, 1, Raw(BE32(std::bit_cast<uint32_t>(0.75f)))), grayF.d));
    EXPECT_EQ(grayF.d.Format, ifR32F);
    EXPECT_EQ(ImageGetPixelFP(grayF.d, 0, 0).R, 0.75f);
    EXPECT_EQ(ImageGetPixel32(grayF.d, 0, 0).Color, 0xFFBFBFBFu);  // grey 191, not red

    // A short file keeps the rows it holds: the red channel of row 0 only.
    Image cut;
    ASSERT_TRUE(LoadBytes(Psd(3, 8, 3, 2, 2, Raw(QByteArray::fromHex("aabb"))), cut.d));
    EXPECT_EQ(ImageGetPixel32(cut.d, 1, 0).Color, 0xFFBB0000u);
    EXPECT_EQ(ImageGetPixel32(cut.d, 1, 1).Color, 0xFF000000u);
}

TEST(ImagingPsd, DamagedAndUnsupportedDocumentsRaise)
{
    RegisterImaging();
    const QByteArray pixel = Raw(QByteArray(4, 1));
    struct Case {
        const char* what;
        QByteArray bytes;
        const char* message;
    } cases[] = {
        {"bitmap mode", Psd(0, 1, 1, 8, 1, pixel), "PSD colour mode 0 with 1 bits and 1 channels is not supported."},
        {"grey 32 bits, 2 channels", Psd(1, 32, 2, 1, 1, Raw(QByteArray(8, 0))),
         "PSD colour mode 1 with 32 bits and 2 channels is not supported."},
        {"CMYK with 3 channels", Psd(4, 8, 3, 1, 1, pixel),
         "A CMYK document needs four channels of 8 or 16 bits, not 3 of 8 bits."},
        {"CMYK of 32 bits", Psd(4, 32, 4, 1, 1, Raw(QByteArray(16, 0))),
         "A CMYK document needs four channels of 8 or 16 bits, not 4 of 32 bits."},
        {"no channels", Psd(3, 8, 0, 1, 1, pixel), "A PSD document holds 1 to 56 channels, not 0."},
        {"100 channels", Psd(3, 8, 100, 1, 1, pixel), "A PSD document holds 1 to 56 channels, not 100."},
        {"width 0", Psd(3, 8, 3, 0, 1, pixel), "The PSD document's size 0 x 1 lies outside 1 to 30000 pixels a side."},
        {"compression 2", Psd(3, 8, 3, 1, 1, BE16(2) + QByteArray(3, 0)), "PSD compression 2 is not supported."},
        {"colour data past the end", Psd(2, 8, 1, 1, 1, pixel).left(26) + BE32(5000) + QByteArray(100, 0),
         "The PSD colour-mode data of 5000 bytes runs past the end of the file (100 bytes left)."},
        {"row table past the end", Psd(3, 8, 3, 4, 1000, BE16(1) + QByteArray(10, 0)),
         "The PSD row-length table of 3000 rows runs past the end of the file."},
        {"no pixel data", Psd(3, 8, 3, 4, 4, Raw({})), "The PSD file holds less than one row of its merged image."},
        {"cut in the sections", Psd(3, 8, 3, 1, 1, pixel).left(30), "The PSD file ends in its image resources."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QString message = LoadError(c.bytes);
        EXPECT_TRUE(message.endsWith(QString::fromLatin1(c.message))) << message.toStdString();
    }
    // Version 2 (large documents) is not a PSD for this reader: no format reads it.
    QByteArray v2 = Psd(3, 8, 3, 1, 1, pixel);
    v2[5] = 2;
    Image image;
    EXPECT_FALSE(LoadBytes(v2, image.d));
}

TEST(ImagingPsd, PackBitsRows)
{
    std::vector<uint8_t> out;
    const uint8_t row[] = {7, 7, 7, 7, 1, 2};
    PsdEncodePackBits(row, 6, out);
    EXPECT_EQ(out, (std::vector<uint8_t>{uint8_t(-3), 7, 0, 1, 0, 2}));

    // -128 is skipped, a repeat without its byte ends the row, the destination bounds both kinds.
    const uint8_t packed[] = {0x80, 0x01, 9, 8, 0xFE, 5, 0xFF};
    uint8_t dest[7] = {};
    PsdDecodePackBits(packed, sizeof packed, dest, 4);
    EXPECT_EQ(QByteArray(reinterpret_cast<char*>(dest), 7), QByteArray::fromHex("09080505000000"));

    // Rows of runs, literals and 200 equal bytes come back as they were, at most twice their size.
    for (int kind = 0; kind < 3; ++kind) {
        std::vector<uint8_t> source(300);
        for (size_t i = 0; i < source.size(); ++i)
            source[i] = kind == 0 ? uint8_t(i * 37) : kind == 1 ? uint8_t(i / 5) : uint8_t(i < 200 ? 9 : i);
        std::vector<uint8_t> encoded;
        PsdEncodePackBits(source.data(), 300, encoded);
        EXPECT_LE(encoded.size(), 600u);
        std::vector<uint8_t> decoded(300);
        PsdDecodePackBits(encoded.data(), int32_t(encoded.size()), decoded.data(), 300);
        EXPECT_EQ(decoded, source) << kind;
    }
}

TEST(ImagingPsd, WrittenDocumentsReadBack)
{
    RegisterImaging();
    QTemporaryDir dir;
    for (const DataFormat format : {ifR8G8B8, ifA8R8G8B8, ifGray8, ifA8Gray8, ifIndex8, ifGray16, ifA16Gray16,
                                    ifR16G16B16, ifA16R16G16B16, ifR32F, ifA32R32G32B32F}) {
        for (int layer : {1, 0}) {
            SCOPED_TRACE(DataFormatName(format).toStdString() + (layer ? " with layer" : " without layer"));
            Image source(19, 11, format);
            FillPattern(source.d);
            OptionSet(TPSDFileFormat::SaveAsLayerOption, layer);
            const QByteArray bytes = SaveBytes(QStringLiteral("psd"), source.d);
            OptionSet(TPSDFileFormat::SaveAsLayerOption, 1);
            Image back;
            ASSERT_TRUE(LoadBytes(bytes, back.d));
            ExpectSameImage(back.d, source.d);
            const FormatInfo& info = *FindFormatInfo(format);
            if (info.BytesPerPixel / info.ChannelCount != 1)
                continue;  // Pillow reads 8-bit documents
            WriteTemp(dir.path(), QStringLiteral("out.psd"), bytes);
            const QString native = dir.filePath(QStringLiteral("out.psd"));
            Image rgba;
            ImageClone(source.d, rgba.d);
            ImageConvert(rgba.d, ifA8R8G8B8);
            // Pillow sizes a PackBits row table by the channels it shows, so grey
            // with alpha is left to ImageMagick.
            const bool grayAlpha = format == ifA8Gray8;
            if (!grayAlpha)
                ExpectWithin(rgba.d, PillowRgba(native), 0);
            // ImageMagick reads no indexed documents, takes a merged RGB image with
            // alpha as matted on white, and grey with alpha only beside a layer;
            // its second image is the layer.
            if (!info.HasAlphaChannel || (grayAlpha && layer))
                ExpectWithin(rgba.d, MagickRgba(native), 0);
            if (layer && !info.IsIndexed)
                ExpectWithin(rgba.d, MagickRgba(native + QStringLiteral("[1]")), 0);
        }
    }
}

TEST(ImagingPsd, WriterLayout)
{
    RegisterImaging();
    // A8R8G8B8 with the layer: mode 3, layer count -1, channel ids 0, 1, 2, -1, the name "Layer 0".
    Image argb(3, 2, ifA8R8G8B8);
    FillPattern(argb.d);
    const QByteArray a = SaveBytes(QStringLiteral("psd"), argb.d);
    EXPECT_EQ(a.left(26), "8BPS" + BE16(1) + QByteArray(6, 0) + BE16(4) + BE32(2) + BE32(3) + BE16(8) + BE16(3));
    const int layerInfo = 26 + 4 + 4 + 4 + 4;  // colour data, resources, section and layer-info lengths
    EXPECT_EQ(a.mid(layerInfo, 2), BE16(0xFFFF));
    const int table = layerInfo + 2 + 16 + 2;
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(a.mid(table + i * 6, 2), BE16(uint16_t(i == 3 ? -1 : i)));
    EXPECT_EQ(a.mid(table + 24, 8), QByteArray("8BIMnorm"));
    EXPECT_EQ(a.mid(table + 24 + 8 + 4 + 12, 8), QByteArray("\x07Layer 0", 8));

    // Index8: mode 2 and the 768-byte table of reds, greens, blues.
    Image index(2, 2, ifIndex8);
    FillPattern(index.d);
    const QByteArray i = SaveBytes(QStringLiteral("psd"), index.d);
    EXPECT_EQ(i.mid(24, 2), BE16(2));
    EXPECT_EQ(i.mid(26, 4), BE32(768));
    EXPECT_EQ(uint8_t(i[30 + 5]), index.d.Palette[5].R);
    EXPECT_EQ(uint8_t(i[30 + 256 + 5]), index.d.Palette[5].G);
    EXPECT_EQ(uint8_t(i[30 + 512 + 5]), index.d.Palette[5].B);

    // R32F: an empty layer section and raw data.
    Image gray(2, 1, ifR32F);
    FillPattern(gray.d);
    const QByteArray f = SaveBytes(QStringLiteral("psd"), gray.d);
    EXPECT_EQ(f.mid(26, 14), BE32(0) + BE32(0) + BE32(0) + BE16(0));
    EXPECT_EQ(f.size(), 40 + 8);
}
