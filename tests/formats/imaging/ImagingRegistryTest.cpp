// The format registry: detection, loading and saving by content, options, errors.

#include "ImagingTestSupport.h"

#include "formats/imaging/ImagingBitmap.h"
#include "formats/imaging/ImagingClasses.h"
#include "formats/imaging/ImagingTarga.h"
#include "platform/core/Paths.h"
#include "platform/graphics/Picture.h"

#include <QTemporaryDir>

// The registry is checked from two sides: the formats themselves, by index, class and extension,
// and the entries they lead to in TPicture, where order matters as well.
TEST(ImagingRegistry, FormatsInTheirOrderWithNamesAndMasks)
{
    RegisterImaging();
    // Every registered format stands in the library's fixed detection order.
    const QStringList order = {"X Window Pixmap",
                               "ZSoft Paintbrush Image",
                               "Photoshop Image",
                               "Tagged Image File Format",
                               "JPEG 2000 Image",
                               "Portable Bit Map",
                               "Portable Gray Map",
                               "Portable Pixel Map",
                               "Portable Arbitrary Map",
                               "Portable Float Map",
                               "Truevision Targa Image",
                               "DirectDraw Surface",
                               "Graphics Interchange Format",
                               "Joint Photographic Experts Group Image",
                               "Portable Network Graphics",
                               "Multiple Network Graphics",
                               "JPEG Network Graphics",
                               "Windows Bitmap Image"};
    QStringList names;
    for (int32_t i = 0; i < FormatRegistryCount(); ++i)
        names << FormatRegistryAt(i)->Name();
    // An unknown name gives index -1, which is not greater than the starting -1, so the one
    // comparison catches unknown, repeated and misplaced names.
    qsizetype last = -1;
    for (const QString& name : names) {
        EXPECT_GT(order.indexOf(name), last) << name.toStdString();
        last = order.indexOf(name);
    }
    // The loop above accepts a registry with gaps; this one requires each format to be present.
    for (const char* name :
         {"X Window Pixmap", "ZSoft Paintbrush Image", "Photoshop Image", "Tagged Image File Format", "JPEG 2000 Image",
          "Portable Bit Map", "Portable Gray Map", "Portable Pixel Map", "Portable Arbitrary Map", "Portable Float Map",
          "Truevision Targa Image", "DirectDraw Surface", "Graphics Interchange Format",
          "Joint Photographic Experts Group Image", "Portable Network Graphics", "Multiple Network Graphics",
          "JPEG Network Graphics", "Windows Bitmap Image"})
        EXPECT_TRUE(names.contains(QString::fromLatin1(name))) << name;
    // The index one past the end yields null instead of failing.
    EXPECT_EQ(FormatRegistryAt(FormatRegistryCount()), nullptr);
    TImageFileFormat* bmp = FormatRegistryFindByClass<TBitmapFileFormat>();
    EXPECT_EQ(bmp->Extensions(), QStringList({QStringLiteral("bmp"), QStringLiteral("dib")}));
    // The search ignores case and also finds a format by an extension other than its first.
    EXPECT_EQ(FormatRegistryFindByExt(QStringLiteral("DIB")), bmp);
    EXPECT_EQ(FormatRegistryFindByExt(QStringLiteral("jpc"))->Name(), QStringLiteral("JPEG 2000 Image"));
    EXPECT_EQ(FormatRegistryFindByExt(QStringLiteral("pdd"))->Extensions(),
              QStringList({QStringLiteral("psd"), QStringLiteral("pdd")}));
    EXPECT_EQ(FormatRegistryFindByExt(QStringLiteral("TIFF"))->Extensions(),
              QStringList({QStringLiteral("tif"), QStringLiteral("tiff")}));
    EXPECT_TRUE(FormatRegistryFindByClass<TTargaFileFormat>()->MatchesFileName(QStringLiteral("C:\\Photos\\A.TGA")));

    // The picture holder: the all-in-one class for every extension, then the classes of single formats.
    QStringList entries;
    // Only entries whose class name starts with TImaging are compared; entries of other graphic
    // classes may stand between them without effect.
    for (const TFileFormatEntry& e : TPicture::FileFormats())
        if (e.graphicClass.name.startsWith(QStringLiteral("TImaging")))
            entries << e.extension + QLatin1Char(' ') + e.graphicClass.name + QLatin1Char(' ') + e.description;
    // The all-in-one class takes the formats' extensions from the last registered format to the first.
    const QString jpeg = QStringLiteral(" Joint Photographic Experts Group Image");
    QStringList expected;
    // The formats run backwards, but the extensions within one format keep their own order: "bmp"
    // still comes before "dib".
    for (const char* ext :
         {"bmp", "dib", "jng", "mng", "png", "jpg", "jpeg", "jfif", "jpe", "jif",  "gif", "dds", "tga", "pfm", "pam",
          "ppm", "pgm", "pbm", "jp2", "j2k", "j2c", "jpx",  "jpc",  "tif", "tiff", "psd", "pdd", "pcx", "xpm"})
        expected << QString::fromLatin1(ext) + QStringLiteral(" TImagingGraphic Imaging Graphic AllInOne");
    expected << QStringLiteral("tga TImagingTarga Truevision Targa Image")
             << QStringLiteral("dds TImagingDDS DirectDraw Surface")
             << QStringLiteral("jng TImagingJNG JPEG Network Graphics")
             << QStringLiteral("mng TImagingMNG Multiple Network Graphics")
             << QStringLiteral("gif TImagingGIF Graphics Interchange Format")
             << QStringLiteral("png TImagingPNG Portable Network Graphics");
    // A class is entered once for each extension, so JPEG alone gives five entries with the same
    // class and description.
    for (const char* ext : {"jpg", "jpeg", "jfif", "jpe", "jif"})
        expected << QString::fromLatin1(ext) + QStringLiteral(" TImagingJpeg") + jpeg;
    expected << QStringLiteral("bmp TImagingBitmap Windows Bitmap Image")
             << QStringLiteral("dib TImagingBitmap Windows Bitmap Image");
    // Comparing whole lists also catches an extra or doubled entry; on failure the actual entries
    // are printed one to a line.
    EXPECT_EQ(entries, expected) << entries.join(QLatin1Char('\n')).toStdString();
}

// Most files are saved under a misleading name or none at all, so an answer taken from the
// extension would be wrong.
TEST(ImagingRegistry, DetectionGoesByContent)
{
    RegisterImaging();
    QTemporaryDir dir;
    struct Case {
        const char* fixture;
        const char* savedAs;
        const char* detected;
    } cases[] = {
        {"tga24_topdown.tga", "photo.bmp", "tga"},
        {"bmp24.bmp", "photo.tga", "bmp"},
        {"bmp8.bmp", "photo.BMP", "bmp"},
        {"tga_gray.tga", "noext", "tga"},
    };
    for (const Case& c : cases) {
        const QString path
            = WriteTemp(dir.path(), QString::fromLatin1(c.savedAs), FixtureBytes(QString::fromLatin1(c.fixture)));
        EXPECT_EQ(DetectFileFormat(path), QString::fromLatin1(c.detected)) << c.fixture;
        TMemoryStream stream(FixtureBytes(QString::fromLatin1(c.fixture)));
        EXPECT_EQ(DetectStreamFormat(stream), QString::fromLatin1(c.detected)) << c.fixture;
        // Detection has to put the stream back where it was, or a load that follows would start in
        // the middle of the file.
        EXPECT_EQ(stream.Position(), 0);

        Image image;
        EXPECT_TRUE(ImageLoadFromFile(path, image.d)) << c.fixture;
        EXPECT_EQ(image.d.Width, 13);
    }
    // A missing file gives an empty name, not an exception, although its extension belongs to a
    // known format.
    EXPECT_EQ(DetectFileFormat(ToDrivePath(dir.filePath(QStringLiteral("missing.bmp")))), QString());
}

// Three outcomes are kept apart: no data raises an exception, unrecognised data returns false, and
// a recognised but damaged file raises one that names the format.
TEST(ImagingRegistry, EmptyUnknownAndDamagedStreams)
{
    RegisterImaging();
    Image image(3, 3, ifGray8);
    TMemoryStream empty;
    try {
        ImageLoadFromStream(empty, image.d);
        // Reached only if no exception came, which would otherwise let the test pass unnoticed.
        ADD_FAILURE();
    } catch (const EImagingError& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Input stream has no data. Check Position property."));
    }
    TMemoryStream atEnd(FixtureBytes(QStringLiteral("bmp24.bmp")));
    // The file has bytes, but none after the current position, and that counts as no data.
    atEnd.Seek(0, soEnd);
    EXPECT_THROW(ImageLoadFromStream(atEnd, image.d), EImagingError);

    // The bytes follow a fixed rule (11, 48, 85 and so on, modulo 256), so each run sees the same
    // data.
    QByteArray random(100, 0);
    for (int i = 0; i < 100; ++i)
        random[i] = char(i * 37 + 11);
    EXPECT_FALSE(LoadBytes(random, image.d));
    EXPECT_EQ(image.d.Width, 3);  // the record keeps its earlier image
    EXPECT_TRUE(ImageIsValid(image.d));

    QByteArray damaged = FixtureBytes(QStringLiteral("bmp24.bmp"));
    // The signature stays intact, so the file is still detected as a bitmap and fails only once
    // its header is read.
    damaged[28] = 7;  // bit count
    TMemoryStream stream(damaged);
    stream.SetPosition(0);
    try {
        ImageLoadFromStream(stream, image.d);
        ADD_FAILURE();
    } catch (const EImagingError& e) {
        // The message contains the address of the stream, so the expected text has to be built
        // from the same object.
        EXPECT_EQ(e.Message(),
                  QStringLiteral("Error while loading images from stream %1 (file format: bmp). "
                                 "Exception Message: Unsupported bit count 7.")
                      .arg(PointerText(&stream)));
    }
    // A failed load returns the stream to its starting position, so the caller can try something
    // else with it.
    EXPECT_EQ(stream.Position(), 0);
}

TEST(ImagingRegistry, NumberedOptionsAndTheirStack)
{
    RegisterImaging();
    // Setting succeeds even when the value does not fit; it is adjusted instead: 300 becomes 255,
    // an unknown format number becomes 0 and -4 becomes 0.
    EXPECT_TRUE(OptionSet(128, 300));
    EXPECT_EQ(OptionGet(128), 255);
    EXPECT_TRUE(OptionSet(129, 12345));
    EXPECT_EQ(OptionGet(129), 0);
    EXPECT_TRUE(OptionSet(131, -4));
    EXPECT_EQ(OptionGet(131), 0);
    // An unknown option reads as the marker 0x80000001, which is -2147483647 as a signed number;
    // setting one is refused.
    EXPECT_EQ(OptionGet(5000), int32_t(0x80000001));
    EXPECT_FALSE(OptionSet(5000, 1));
    EXPECT_FALSE(OptionSet(-1, 1));

    EXPECT_TRUE(OptionSet(TBitmapFileFormat::UseRLEOption, 0));
    // The stack holds eight sets of options. The ninth push is refused and must leave the eight
    // below it intact.
    for (int i = 0; i < 8; ++i)
        EXPECT_TRUE(OptionsPush());
    EXPECT_FALSE(OptionsPush());
    EXPECT_TRUE(OptionSet(TBitmapFileFormat::UseRLEOption, 1));
    for (int i = 0; i < 8; ++i)
        EXPECT_TRUE(OptionsPop());
    EXPECT_FALSE(OptionsPop());
    // The value was 0 at each push and changed to 1 afterwards, so reading 0 shows that popping
    // restored it.
    EXPECT_EQ(OptionGet(TBitmapFileFormat::UseRLEOption), 0);
    // The options outlive this test, so they are set again for the tests that run after it.
    OptionSet(TBitmapFileFormat::UseRLEOption, 1);
    OptionSet(131, 1);
}

// Option 129 names the format that loaded images are converted to and 130 the one used for saving;
// 0 turns either off. Each is reset right after use, as it would otherwise affect later loads and
// saves.
TEST(ImagingRegistry, OverrideFormatsConvertOnLoadAndSave)
{
    RegisterImaging();
    OptionSet(129, ifA8R8G8B8);
    Image loaded;
    ASSERT_TRUE(LoadBytes(FixtureBytes(QStringLiteral("tga_gray.tga")), loaded.d));
    OptionSet(129, 0);
    EXPECT_EQ(loaded.d.Format, ifA8R8G8B8);

    OptionSet(130, ifR5G6B5);
    const QByteArray bmp = SaveBytes(QStringLiteral("bmp"), loaded.d);
    OptionSet(130, 0);
    // The size is asserted first because the next line reads byte 28, the bit count in the bitmap
    // header; R5G6B5 makes it 16.
    ASSERT_GT(bmp.size(), 30);
    EXPECT_EQ(uint8_t(bmp[28]), 16);
}

TEST(ImagingClasses, SingleImageLifecycle)
{
    RegisterImaging();
    TSingleImage image;
    EXPECT_TRUE(image.Valid());
    EXPECT_EQ(image.ImageDataPointer()->Width, 16);
    EXPECT_EQ(image.ImageDataPointer()->Format, ifA8R8G8B8);
    // The counters show how often each event fires: not at all for size on the failed load, and
    // once each on the successful one.
    int sizeChanges = 0, pixelChanges = 0;
    image.OnDataSizeChanged = [&](TBaseImage&) { ++sizeChanges; };
    image.OnPixelsChanged = [&](TBaseImage&) { ++pixelChanges; };

    TMemoryStream junk(QByteArray(64, 'x'));
    EXPECT_FALSE(image.LoadFromStream(junk));
    EXPECT_EQ(sizeChanges, 0);

    TMemoryStream tga(FixtureBytes(QStringLiteral("tga_gray.tga")));
    EXPECT_TRUE(image.LoadFromStream(tga));
    EXPECT_EQ(image.ImageDataPointer()->Format, ifGray8);
    EXPECT_EQ(sizeChanges, 1);
    EXPECT_EQ(pixelChanges, 1);

    TSingleImage copy(*image.ImageDataPointer());
    // Different buffers prove that the constructor copied the pixels and does not share them with
    // the source.
    EXPECT_NE(copy.ImageDataPointer()->Bits.get(), image.ImageDataPointer()->Bits.get());
    EXPECT_EQ(copy.ImageDataPointer()->Width, 13);
    // Assigning null does not leave the object empty but gives it the default image again, 16
    // pixels wide in A8R8G8B8.
    copy.Assign(static_cast<const TSingleImage*>(nullptr));
    EXPECT_EQ(copy.ImageDataPointer()->Width, 16);
    EXPECT_EQ(copy.ImageDataPointer()->Format, ifA8R8G8B8);

    // This empties the record inside the object, so there is nothing to save: the call returns
    // false and must not write even a header.
    ImageRelease(*copy.ImageDataPointer());
    TMemoryStream out;
    EXPECT_FALSE(copy.SaveToStream(QStringLiteral("bmp"), out));
    EXPECT_EQ(out.Size(), 0);
    EXPECT_TRUE(image.SaveToStream(QStringLiteral("tga"), out));
    // The stream was still empty, so its size is that of the Targa file alone; 13 x 7 = 91 is one
    // byte for each grey pixel.
    EXPECT_GT(out.Size(), 13 * 7);
}
