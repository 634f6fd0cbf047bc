// The Imaging picture classes as the picture holder uses them.

#include "ImagingTestSupport.h"

#include "formats/imaging/ImagingBitmap.h"
#include "formats/imaging/ImagingClasses.h"
#include "formats/imaging/ImagingComponents.h"
#include "platform/core/Paths.h"
#include "platform/graphics/Picture.h"

#include <QTemporaryDir>
#include <cstring>

namespace {
// Loads small fixtures through the picture holder and the picture classes, then checks class,
// pixel format, colours, error texts and saved bytes. The tests that read or write files and
// streams call RegisterImaging first; the one with hand-made records goes straight to
// CopyFromImageData. Fixtures are written to a temporary folder under chosen names, so that name
// and content can disagree. LoadError hands back the message of the Exception a load throws, or an
// empty string when it succeeds.
QString LoadError(const QString& path)
{
    try {
        TPicture picture;
        picture.LoadFromFile(path);
    } catch (const Exception& e) {
        return e.Message();
    }
    return QString();
}

}  // namespace

TEST(ImagingComponents, PictureHolderLoadsByContent)
{
    RegisterImaging();
    QTemporaryDir dir;
    // The extension picks the graphic class, whatever its case, while the bytes pick the decoder:
    // TGA bytes in b.BMP give a TImagingBitmap, and BMP bytes in c.tga give a TImagingTarga.
    struct Case {
        const char* fixture;
        const char* name;
        const char* graphicClass;
        TPixelFormat pixelFormat;
    } cases[] = {
        {"bmp24.bmp", "a.bmp", "TImagingBitmap", pf24bit},
        {"tga24_bottomup.tga", "b.BMP", "TImagingBitmap", pf24bit},  // a TGA in a ".bmp" file
        {"bmp8.bmp", "c.tga", "TImagingTarga", pf8bit},
        {"tga32_rle.tga", "d.tga", "TImagingTarga", pf32bit},
        {"bmp16_565.bmp", "e.dib", "TImagingBitmap", pf16bit},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fixture);
        TPicture picture;
        picture.LoadFromFile(
            WriteTemp(dir.path(), QString::fromLatin1(c.name), FixtureBytes(QString::fromLatin1(c.fixture))));
        ASSERT_NE(picture.Graphic(), nullptr);
        EXPECT_EQ(picture.Graphic()->ClassName(), QString::fromLatin1(c.graphicClass));
        auto* bitmap = dynamic_cast<TBitmap*>(picture.Graphic());
        ASSERT_NE(bitmap, nullptr);
        EXPECT_EQ(bitmap->PixelFormat(), c.pixelFormat);
        EXPECT_EQ(bitmap->Width(), 13);
        EXPECT_EQ(bitmap->Height(), 7);
        // What the user sees: the colours of the independent decoder.
        const QByteArray rgba = FixtureBytes(QString::fromLatin1(c.fixture) + QStringLiteral(".rgba"));
        const bool packed = c.pixelFormat == pf16bit;
        for (int y = 0; y < 7; ++y)
            for (int x = 0; x < 13; ++x) {
                const TColor color = bitmap->PixelColor(x, y);
                // The reference has four bytes a pixel and no row padding, so pixel (2, 1) starts
                // at byte (13 + 2) * 4 = 60.
                const auto* o = reinterpret_cast<const uint8_t*>(rgba.constData()) + (y * 13 + x) * 4;
                // A 5-6-5 pixel cannot hold the low three bits of red and blue, so both sides drop
                // them: 255 and 248 both give 31. Green is compared just as coarsely.
                const int shift = packed ? 3 : 0;
                ASSERT_EQ(GetRValue(color) >> shift, o[0] >> shift) << x << "," << y;
                ASSERT_EQ(GetGValue(color) >> shift, o[1] >> shift) << x << "," << y;
                ASSERT_EQ(GetBValue(color) >> shift, o[2] >> shift) << x << "," << y;
            }
        if (c.pixelFormat == pf32bit) {
            EXPECT_EQ(bitmap->ScanLine(0)[7], 20);  // alpha of pixel (1, 0) in the fourth byte
        }
    }
}

TEST(ImagingComponents, GreyImagesBecomeEightBitWithAGreyPalette)
{
    RegisterImaging();
    TImagingGraphic graphic;
    TMemoryStream stream(FixtureBytes(QStringLiteral("tga_gray.tga")));
    graphic.LoadFromStream(stream);
    ASSERT_EQ(graphic.PixelFormat(), pf8bit);
    ASSERT_EQ(graphic.Palette().size(), 256u);
    EXPECT_EQ(graphic.Palette()[200], (TRGBQuad{200, 200, 200, 0}));
    const QByteArray rgba = FixtureBytes(QStringLiteral("tga_gray.tga.rgba"));
    // Palette entry i is grey i, so the stored index is itself the brightness and can be compared
    // with the red byte of the reference.
    EXPECT_EQ(graphic.ScanLine(2)[5], uint8_t(rgba[(2 * 13 + 5) * 4]));
}

TEST(ImagingComponents, WideAndFloatImagesBecomeBitmaps)
{
    Image wide(1, 1, ifR16G16B16);
    // Scaling by 255 / 65535 and cutting the fraction turns 32768 into 127, where taking the high
    // byte would give 128. The 100 falls to 0.
    const uint16_t words[3] = {65535, 32768, 100};  // B, G, R
    std::memcpy(wide.d.Bits.get(), words, 6);
    TImagingGraphic graphic;
    graphic.CopyFromImageData(wide.d);
    ASSERT_EQ(graphic.PixelFormat(), pf24bit);
    EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(graphic.ScanLine(0)), 3), QByteArray("\xFF\x7F\x00", 3));

    Image fp(1, 1, ifA32R32G32B32F);
    const float channels[4] = {2.0f, 0.0f, 1.5f, 1.0f};
    std::memcpy(fp.d.Bits.get(), channels, 16);
    // The same graphic is used again, so this copy has to replace the 24-bit layout. The channels
    // 2.0 and 1.5 are clamped to 255.
    graphic.CopyFromImageData(fp.d);
    ASSERT_EQ(graphic.PixelFormat(), pf32bit);
    EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(graphic.ScanLine(0)), 4), QByteArray("\xFF\x00\xFF\xFF", 4));
}

TEST(ImagingComponents, EmptyUnknownAndDamagedFiles)
{
    RegisterImaging();
    QTemporaryDir dir;
    EXPECT_EQ(LoadError(WriteTemp(dir.path(), QStringLiteral("empty.tga"), {})),
              QStringLiteral("Input stream has no data. Check Position property."));

    // Data that no format reads is an error, so the catalogue shows a failure, not a black picture.
    QByteArray random(100, 0);
    for (int i = 0; i < 100; ++i)
        random[i] = char(i * 37 + 11);
    EXPECT_TRUE(LoadError(WriteTemp(dir.path(), QStringLiteral("random.tga"), random))
                    .startsWith(QStringLiteral("No Imaging format can read")));

    // Only one header byte changes, so the data is still recognised as TGA and the failure comes
    // from decoding, with the format named in the message.
    QByteArray damaged = FixtureBytes(QStringLiteral("tga_mapped.tga"));
    damaged[7] = 0;  // colour-map entry size 0
    EXPECT_TRUE(LoadError(WriteTemp(dir.path(), QStringLiteral("damaged.tga"), damaged))
                    .contains(QStringLiteral("(file format: tga). Exception Message: ")));
}

TEST(ImagingComponents, SavesInTheFormatOfTheClass)
{
    RegisterImaging();
    TImagingBitmap bitmap;
    bitmap.SetSize(3, 2);
    bitmap.SetPixelColor(1, 1, RGB(10, 20, 30));
    TMemoryStream out;
    bitmap.SaveToStream(out);
    EXPECT_TRUE(out.Bytes().startsWith("BM"));

    TImagingTarga reread;
    // Saving leaves the position behind the written bytes, and without the rewind the load would
    // find no data.
    out.SetPosition(0);
    reread.LoadFromStream(out);
    EXPECT_EQ(reread.Width(), 3);
    EXPECT_EQ(reread.PixelColor(1, 1), RGB(10, 20, 30));
    EXPECT_EQ(reread.PixelColor(0, 0), clWhite);

    TMemoryStream tga;
    reread.UseRLE = true;
    reread.SaveToStream(tga);
    // Byte 2 of a TGA header is the image type, and 10 is run-length encoded true colour.
    EXPECT_EQ(uint8_t(tga.Bytes()[2]), 10);
    EXPECT_EQ(OptionGet(13), 0);  // the class's option is set only around its save

    // A 15-bit bitmap becomes an A1R5G5B5 image whose alpha bits are all 0.
    TBitmap fifteen(2, 1, pf15bit);
    Image image;
    ConvertBitmapToImage(fifteen, image.d);
    EXPECT_EQ(image.d.Format, ifA1R5G5B5);
    EXPECT_FALSE(WordsHaveTopBit(2, image.d.Bits.get()));

    TSingleImage single;
    single.Assign(bitmap);
    EXPECT_EQ(single.ImageDataPointer()->Format, ifR8G8B8);
    EXPECT_EQ(single.ImageDataPointer()->Width, 3);
    // Assign takes the Imaging class above but refuses a plain TBitmap.
    TBitmap plain(1, 1);
    EXPECT_THROW(single.Assign(plain), EConvertError);
}
