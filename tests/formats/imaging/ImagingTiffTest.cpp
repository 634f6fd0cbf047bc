// TIFF files: reading against Pillow and libtiff's tools, pages, damaged
// files, and the writer with each compression read back by Pillow.

#include "OracleSupport.h"

#include "formats/imaging/ImagingComponents.h"
#include "formats/imaging/ImagingOperations.h"
#include "formats/imaging/ImagingTiff.h"
#include "platform/graphics/Picture.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtEndian>
#include <cstring>

namespace {

// Checks the TIFF format in both directions: stored fixtures are loaded and compared with
// reference pixels, and images saved here are read back both by the same reader and by Pillow or
// tiffinfo. Single pictures go through LoadBytes and SaveBytes, so the registry picks the format,
// while multi-page cases call the TIFF format object directly. Each test registers the imaging
// units first, because the format lookup is dereferenced without a check. The compression option
// lives outside the tests and outlasts them, so a test that changes it has to leave LZW behind.
TTiffFileFormat& Tiff() { return *FormatRegistryFindByClass<TTiffFileFormat>(); }

// Every image of the bytes, through the TIFF format itself.
void LoadAll(const QByteArray& bytes, TDynImageDataArray& images)
{
    // A failed assertion here leaves only this helper, not the calling test. Callers therefore
    // assert the number of images before they index the array.
    TMemoryStream stream(bytes);
    ASSERT_TRUE(Tiff().LoadImagesFromStream(stream, images, false));
}

// Turns the outcome into text, so that one substring check covers both a wrong message and a
// missing error. The text "(loaded)" means that nothing was thrown, which includes LoadBytes
// returning false; it contains none of the expected messages.
QString TiffLoadError(const QByteArray& bytes)
{
    Image image;
    try {
        LoadBytes(bytes, image.d);
    } catch (const EImagingError& e) {
        return e.Message();
    }
    return QStringLiteral("(loaded)");
}

// Pillow's compression name and RGBA decode of a file.
QByteArray PillowCompression(const QString& path)
{
    // The path travels as sys.argv[1], so it needs no quoting inside the program. A file without
    // compression information prints an empty string, which shows up as a mismatch instead of a
    // Python error.
    return RunTool(QStringLiteral("/usr/bin/python3"),
                   {QStringLiteral("-c"),
                    QStringLiteral("import sys\nfrom PIL import Image\n"
                                   "sys.stdout.write(Image.open(sys.argv[1]).info.get('compression', ''))"),
                    path});
}

}  // namespace

TEST(ImagingTiff, ReadsWhatPillowReads)
{
    RegisterImaging();
    // The format column fixes which layouts load natively: plain RGB stays ifR8G8B8 and a palette
    // stays ifIndex8, while bilevel, CMYK, planar, tiled and JPEG files arrive as ifA8R8G8B8. Only
    // the CMYK and JPEG files get a tolerance of 2; the others must match exactly.
    struct Case {
        const char* fixture;
        DataFormat format;
        int tolerance;
    } cases[] = {
        {"tif_rgb_lzw.tif", ifR8G8B8, 0},  {"tif_rgb_raw.tif", ifR8G8B8, 0},    {"tif_rgba_deflate.tif", ifA8R8G8B8, 0},
        {"tif_palette.tif", ifIndex8, 0},  {"tif_pages.tif", ifR8G8B8, 0},  // the picture shows page 1
        {"tif_g4.tif", ifA8R8G8B8, 0},     {"tif_minwhite.tif", ifA8R8G8B8, 0}, {"tif_cmyk.tif", ifA8R8G8B8, 2},
        {"tif_planar.tif", ifA8R8G8B8, 0}, {"tif_tiled.tif", ifA8R8G8B8, 0},    {"tif_jpeg.tif", ifA8R8G8B8, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fixture);
        Image image;
        ASSERT_TRUE(LoadBytes(FixtureBytes(QString::fromLatin1(c.fixture)), image.d));
        EXPECT_EQ(image.d.Format, c.format) << DataFormatName(image.d.Format).toStdString();
        // The reference pixels sit beside each fixture under its full name plus ".rgba", so a new
        // case needs both files.
        ExpectWithin(image.d, FixtureBytes(QString::fromLatin1(c.fixture) + QStringLiteral(".rgba")), c.tolerance);
    }
    // Planes and tiles give the striped file's pixels.
    Image striped, planar, tiled;
    ASSERT_TRUE(LoadBytes(FixtureBytes(QStringLiteral("tif_rgb_raw.tif")), striped.d));
    ASSERT_TRUE(LoadBytes(FixtureBytes(QStringLiteral("tif_planar.tif")), planar.d));
    ASSERT_TRUE(LoadBytes(FixtureBytes(QStringLiteral("tif_tiled.tif")), tiled.d));
    // The striped file loads as ifR8G8B8 but the planar and tiled ones as ifA8R8G8B8, so it is
    // brought to their format before the images are compared.
    ImageConvert(striped.d, ifA8R8G8B8);
    ExpectSameImage(planar.d, striped.d);
    ExpectSameImage(tiled.d, striped.d);
}

TEST(ImagingTiff, TiledPicturesWithAlphaKeepTheirColours)
{
    // tiffcp cuts the striped RGBA file into tiles that overhang its edges:
    // the colours of pixels that are not opaque stay as stored.
    RegisterImaging();
    QTemporaryDir dir;
    for (const char* tile : {"16", "32"}) {
        SCOPED_TRACE(tile);
        const QString tiled = dir.filePath(QStringLiteral("tiled%1.tif").arg(QLatin1String(tile)));
        // With tiffcp, -t asks for tiles and -w and -l give their width and length. TIFF wants
        // both to be multiples of 16, which limits the sizes that can be added to the loop.
        RunTool(QStringLiteral("tiffcp"),
                {QStringLiteral("-t"), QStringLiteral("-w"), QLatin1String(tile), QStringLiteral("-l"),
                 QLatin1String(tile), FixturePath(QStringLiteral("tif_rgba_deflate.tif")), tiled});
        QFile file(tiled);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        Image striped, fromTiles;
        ASSERT_TRUE(LoadBytes(FixtureBytes(QStringLiteral("tif_rgba_deflate.tif")), striped.d));
        ASSERT_TRUE(LoadBytes(file.readAll(), fromTiles.d));
        EXPECT_EQ(fromTiles.d.Format, ifA8R8G8B8);
        // Two comparisons: the first against the stored reference pixels, the second against the
        // striped file as this reader loads it, so the striped and tiled ways must agree with each
        // other too.
        ExpectWithin(fromTiles.d, FixtureBytes(QStringLiteral("tif_rgba_deflate.tif.rgba")), 0);
        ExpectSameImage(fromTiles.d, striped.d);
    }
}

TEST(ImagingTiff, SixteenBitGreyKeepsItsSamples)
{
    RegisterImaging();
    Image image;
    ASSERT_TRUE(LoadBytes(FixtureBytes(QStringLiteral("tif_gray16.tif")), image.d));
    ASSERT_EQ(image.d.Format, ifGray16);
    // Compares raw 16-bit samples, since an 8-bit RGBA comparison would miss a lost low byte:
    // 0x1234 and 0x12FF share the high byte 0x12. The format is asserted first so that the bytes
    // are known to be 16-bit grey.
    EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(image.d.Bits.get()), image.d.Size),
              FixtureBytes(QStringLiteral("tif_gray16.tif.raw16")));
}

TEST(ImagingTiff, EveryDirectoryIsAnImage)
{
    RegisterImaging();
    TDynImageDataArray images;
    LoadAll(FixtureBytes(QStringLiteral("tif_pages.tif")), images);
    // Has to stop the test on a wrong count, because images[2] is flipped and read below.
    ASSERT_EQ(images.size(), 3u);
    EXPECT_EQ(images[0].Format, ifR8G8B8);
    EXPECT_EQ(images[1].Format, ifGray8);
    // Page 3 is page 1 upside down.
    ImageFlipVertical(images[2]);
    ExpectSameImage(images[2], images[0]);
}

TEST(ImagingTiff, DamagedFilesRaise)
{
    RegisterImaging();
    const QByteArray good = FixtureBytes(QStringLiteral("tif_rgb_lzw.tif"));
    QByteArray noWidth = FixtureBytes(QStringLiteral("tif_minwhite.tif"));
    // A little-endian TIFF header holds the offset of the first directory in bytes 4 to 7. The
    // directory starts with a 2-byte entry count, followed by 12-byte entries, so ifd + 2 is the
    // tag of the first entry. The patch turns the bytes 00 01 (256, the width) into FF FE, which
    // reads as 65279.
    const int ifd = qFromLittleEndian<int32_t>(noWidth.constData() + 4);
    noWidth[ifd + 2] = char(0xFF);  // tag 256 becomes an unknown tag
    noWidth[ifd + 3] = char(0xFE);
    // Byte arrays with embedded zeros need their explicit length, or they would end at the first
    // zero. The second case is a complete 8-byte header whose directory offset is 0x7FFFFFFF, far
    // beyond the data.
    struct Case {
        const char* what;
        QByteArray bytes;
        const char* message;
    } cases[] = {
        {"header alone", QByteArray("II*\0", 4), "The TIFF file cannot be opened: "},
        {"directory past the end", QByteArray("II*\0\xFF\xFF\xFF\x7F", 8), "The TIFF file cannot be opened: "},
        {"no width", noWidth, "The TIFF file cannot be opened: TIFFReadDirectory: "},
        {"cut in half", good.left(good.size() / 2), "The TIFF file cannot be opened: "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QString message = TiffLoadError(c.bytes);
        EXPECT_TRUE(message.contains(QString::fromLatin1(c.message))) << message.toStdString();
    }
    // Samples of 3 bits fail the RGBA decode with libtiff's own reason.
    QByteArray threeBits = FixtureBytes(QStringLiteral("tif_minwhite.tif"));
    // The offset skips the 2-byte count, two 12-byte entries, and the tag, type and count of the
    // third (2 + 2 + 4 bytes), landing on the low byte of its value at ifd + 34. The offset found
    // in noWidth still holds because both arrays come from the same fixture.
    threeBits[ifd + 2 + 2 * 12 + 8] = 3;  // the third entry, 258 bits per sample
    EXPECT_TRUE(TiffLoadError(threeBits).contains(QStringLiteral("The TIFF image cannot be decoded: ")))
        << TiffLoadError(threeBits).toStdString();
    // BigTIFF is not TIFF for this reader.
    Image image;
    // BigTIFF has version 43 ('+') where classic TIFF has 42 ('*'). The expected result is a plain
    // false, meaning no format claims the bytes; an exception would fail the test.
    EXPECT_FALSE(LoadBytes(QByteArray("II+\0\x08\0\0\0", 8) + QByteArray(64, 0), image.d));
}

TEST(ImagingTiff, EachCompressionReadsBackInPillow)
{
    RegisterImaging();
    QTemporaryDir dir;
    Image source;
    ASSERT_TRUE(LoadBytes(FixtureBytes(QStringLiteral("tif_rgb_lzw.tif")), source.d));
    struct Case {
        int32_t option;
        const char* pillowName;
    } cases[] = {
        {TTiffFileFormat::CompressionNone, "raw"},          {TTiffFileFormat::CompressionLZW, "tiff_lzw"},
        {TTiffFileFormat::CompressionPackBits, "packbits"}, {TTiffFileFormat::CompressionDeflate, "tiff_adobe_deflate"},
        {TTiffFileFormat::CompressionJPEG, "jpeg"},         {9, "tiff_lzw"},  // out of range: LZW
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.option);
        // The writer takes its compression from this global option, so it must be set before
        // SaveBytes.
        OptionSet(TTiffFileFormat::CompressionOption, c.option);
        const QByteArray bytes = SaveBytes(QStringLiteral("tif"), source.d);
        const QString name = QStringLiteral("c%1.tif").arg(c.option);
        WriteTemp(dir.path(), name, bytes);
        const QString native = dir.filePath(name);
        EXPECT_EQ(PillowCompression(native), QByteArray(c.pillowName));
        Image back;
        ASSERT_TRUE(LoadBytes(bytes, back.d));
        // JPEG changes the pixels, so its result is compared only with Pillow's decode of the same
        // file, within 2. The lossless cases must also equal the source.
        const bool lossy = c.option == TTiffFileFormat::CompressionJPEG;
        ExpectWithin(back.d, PillowRgba(native), lossy ? 2 : 0);
        if (!lossy)
            ExpectSameImage(back.d, source.d);
    }
    // The last value set in the loop was 9, so this shows that an out-of-range value is replaced
    // by LZW in the option itself and not merely ignored while saving.
    EXPECT_EQ(OptionGet(TTiffFileFormat::CompressionOption), TTiffFileFormat::CompressionLZW);
    // JPEG only for 8-bit grey or RGB: A8Gray8 falls back to LZW.
    Image gray;
    ImageClone(source.d, gray.d);
    ImageConvert(gray.d, ifA8Gray8);
    OptionSet(TTiffFileFormat::CompressionOption, TTiffFileFormat::CompressionJPEG);
    WriteTemp(dir.path(), QStringLiteral("la.tif"), SaveBytes(QStringLiteral("tif"), gray.d));
    // Put back right after the save, before any check, so that later tests in the same process do
    // not write JPEG.
    OptionSet(TTiffFileFormat::CompressionOption, TTiffFileFormat::CompressionLZW);
    EXPECT_EQ(PillowCompression(dir.filePath(QStringLiteral("la.tif"))), QByteArray("tiff_lzw"));
}

TEST(ImagingTiff, EveryWrittenFormatReadsBack)
{
    RegisterImaging();
    QTemporaryDir dir;
    for (const DataFormat format : {ifIndex8, ifGray8, ifA8Gray8, ifGray16, ifGray32, ifA16Gray16, ifR8G8B8, ifA8R8G8B8,
                                    ifR16G16B16, ifA16R16G16B16, ifR32F, ifA32R32G32B32F, ifR16F, ifA16R16G16B16F}) {
        SCOPED_TRACE(DataFormatName(format).toStdString());
        // The odd width makes an ifR8G8B8 row 63 bytes, not a multiple of 4, so padding slipped
        // into the rows would shift pixels and be noticed.
        Image source(21, 9, format);
        FillPattern(source.d);
        const QByteArray bytes = SaveBytes(QStringLiteral("tif"), source.d);
        Image back;
        ASSERT_TRUE(LoadBytes(bytes, back.d));
        ExpectSameImage(back.d, source.d);
        const FormatInfo& info = *FindFormatInfo(format);
        // Bytes per channel: ifR8G8B8 gives 3 / 3 = 1 and goes on to Pillow, ifGray16 gives 2 / 1
        // = 2 and stops here. Pillow's pixels are compared as 8-bit RGBA, which could not confirm
        // wider samples.
        if (info.BytesPerPixel / info.ChannelCount != 1)
            continue;
        WriteTemp(dir.path(), QStringLiteral("f.tif"), bytes);
        Image rgba;
        ImageClone(source.d, rgba.d);
        ImageConvert(rgba.d, ifA8R8G8B8);
        ExpectWithin(rgba.d, PillowRgba(dir.filePath(QStringLiteral("f.tif"))), 0);
    }
    // A swapped format is written as its twin; the caller's image is left as it was.
    Image bgr(4, 3, ifB16G16R16);
    FillPattern(bgr.d);
    // A deep copy taken before saving; a view of the same memory would change along with the image
    // and prove nothing.
    const QByteArray before(reinterpret_cast<const char*>(bgr.d.Bits.get()), bgr.d.Size);
    Image back;
    ASSERT_TRUE(LoadBytes(SaveBytes(QStringLiteral("tif"), bgr.d), back.d));
    EXPECT_EQ(back.d.Format, ifR16G16B16);
    EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(bgr.d.Bits.get()), bgr.d.Size), before);
    // Converts in place, so it has to come after the check that saving left the image untouched.
    ImageConvert(bgr.d, ifR16G16B16);
    ExpectSameImage(back.d, bgr.d);
}

TEST(ImagingTiff, SeveralImagesBecomePages)
{
    RegisterImaging();
    TDynImageDataArray images;
    images.resize(2);
    // The two pages differ in both size and format, so a writer that reused the first page's
    // description for the second would be caught.
    ImageAllocate(5, 4, ifR8G8B8, images[0]);
    ImageAllocate(3, 2, ifGray8, images[1]);
    FillPattern(images[0]);
    FillPattern(images[1]);
    TMemoryStream stream;
    const bool saved = Tiff().SaveImagesToStream(stream, images, false);
    ASSERT_TRUE(saved);
    TDynImageDataArray back;
    LoadAll(stream.Bytes(), back);
    ASSERT_EQ(back.size(), 2u);
    EXPECT_EQ(back[0].Format, ifR8G8B8);
    EXPECT_EQ(back[1].Width, 3);
    EXPECT_EQ(back[1].Format, ifGray8);
    QTemporaryDir dir;
    WriteTemp(dir.path(), QStringLiteral("p.tif"), stream.Bytes());
    // tiffinfo prints this heading once per directory, so the count is the number of pages as an
    // outside tool sees them.
    EXPECT_EQ(RunTool(QStringLiteral("tiffinfo"), {dir.filePath(QStringLiteral("p.tif"))}).count("TIFF Directory at"),
              2);
}

// What the picture-saving road writes for ".tif" and ".psd": a 24-bit bitmap
// through each writer, read back by Pillow.
TEST(ImagingTiff, TwentyFourBitBitmapSavesAsTiffAndPsd)
{
    RegisterImaging();
    TBitmap bitmap;
    bitmap.SetPixelFormat(pf24bit);
    bitmap.SetSize(6, 4);
    // The factors keep each channel within a byte and make every pixel different: (0,0) is 0, 0,
    // 200 and (5,3) is 200, 180, 50. Swapped channels or flipped rows therefore cannot pass.
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 6; ++x)
            bitmap.SetPixelColor(x, y, RGB(uint8_t(x * 40), uint8_t(y * 60), uint8_t(200 - x * 30)));
    TImageData image;
    ConvertBitmapToImage(bitmap, image);
    QTemporaryDir dir;
    for (const QString& extension : {QStringLiteral("tif"), QStringLiteral("psd")}) {
        const QString name = QStringLiteral("a.") + extension;
        WriteTemp(dir.path(), name, SaveBytes(extension, image));
        const QByteArray rgba = PillowRgba(dir.filePath(name));
        // Guards the pointer reads below: 6 x 4 pixels of 4 bytes must give 96 bytes.
        ASSERT_EQ(rgba.size(), 6 * 4 * 4) << name.toStdString();
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 6; ++x) {
                const auto* p = reinterpret_cast<const uint8_t*>(rgba.constData()) + (y * 6 + x) * 4;
                EXPECT_EQ(RGB(p[0], p[1], p[2]), bitmap.PixelColor(x, y)) << name.toStdString() << " " << x << "," << y;
            }
    }
}

TEST(ImagingTiff, PictureHolderOpensTiffAndPsdByContent)
{
    RegisterImaging();
    QTemporaryDir dir;
    struct Case {
        const char* fixture;
        const char* name;
        int width;
    } cases[] = {
        {"tif_rgb_lzw.tif", "a.tif", 37}, {"tif_tiled.tif", "b.tiff", 37}, {"psd_magick_rgba.psd", "c.psd", 37},
        {"psd_index.psd", "d.pdd", 37},   {"bmp24.bmp", "e.tif", 13},  // a ".tif" holding BMP data still opens
        {"psd_gray.psd", "f.tif", 37},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fixture);
        TPicture picture;
        picture.LoadFromFile(
            WriteTemp(dir.path(), QString::fromLatin1(c.name), FixtureBytes(QString::fromLatin1(c.fixture))));
        // The cast gives null for any other kind of graphic, so the assertion also checks that the
        // picture holds a bitmap.
        auto* bitmap = dynamic_cast<TBitmap*>(picture.Graphic());
        ASSERT_NE(bitmap, nullptr);
        EXPECT_EQ(bitmap->Width(), c.width);
        const QByteArray rgba = FixtureBytes(QString::fromLatin1(c.fixture) + QStringLiteral(".rgba"));
        // One pixel off the diagonal, x = 5 and y = 2, stands for the whole picture. For a width
        // of 37 its reference bytes start at (2 * 37 + 5) * 4 = 316.
        const auto* o = reinterpret_cast<const uint8_t*>(rgba.constData()) + (2 * c.width + 5) * 4;
        EXPECT_EQ(bitmap->PixelColor(5, 2), RGB(o[0], o[1], o[2]));
    }
    // A damaged ".tif" is an error the catalogue shows as a failure, never a picture.
    QByteArray cut = FixtureBytes(QStringLiteral("tif_rgb_lzw.tif")).left(100);
    TPicture picture;
    EXPECT_THROW(picture.LoadFromFile(WriteTemp(dir.path(), QStringLiteral("cut.tif"), cut)), EImagingError);
}
