// The Imaging JPEG format against libjpeg-turbo's own tools and Pillow: files
// made by cjpeg and ImageMagick decode to the same pixels, files we write read
// back in those tools, and damaged data raises.

#include "ImagingFolderTest.h"

#include "formats/imaging/ImagingComponents.h"
#include "formats/imaging/ImagingJpeg.h"
#include "platform/graphics/Picture.h"
#include "tests/support/Tools.h"

#include <cstdlib>

#include <jpeglib.h>

namespace {

class ImagingJpeg : public ImagingFolderTest {
protected:
    // cjpeg's file of the pattern picture with the given options.
    QByteArray Cjpeg(const QString& name, const QStringList& options, int width = 61, int height = 37) const
    {
        // The source picture is rewritten on each call under the same name, so calls with
        // different sizes do not affect one another.
        Write(QStringLiteral("pattern.ppm"), PatternPpm(width, height));
        RunTool(QStringLiteral("cjpeg"),
                options + QStringList{QStringLiteral("-outfile"), Native(name), Native(QStringLiteral("pattern.ppm"))});
        return Read(name);
    }

    // djpeg's decode as RGB (grey pictures as three equal channels).
    RgbImage Djpeg(const QString& name) const
    {
        return ParsePpm(
            RunTool(QStringLiteral("djpeg"), {QStringLiteral("-rgb"), QStringLiteral("-ppm"), Native(name)}, false));
    }
};

// Differences of our image's colours from an oracle's, at most tolerance each.
void ExpectSameRgb(const TImageData& image, const RgbImage& oracle, int tolerance = 0)
{
    // On a size mismatch the helper returns here, since the oracle could not be indexed by our
    // coordinates.
    ASSERT_EQ(image.Width, oracle.width);
    ASSERT_EQ(image.Height, oracle.height);
    int mismatches = 0;
    for (int y = 0; y < image.Height; ++y)
        for (int x = 0; x < image.Width; ++x) {
            // Reading through 32-bit colour lets grey and colour images share this check. Alpha is
            // left out of the comparison.
            const Color32 c = ImageGetPixel32(image, x, y);
            const QRgb o = oracle.At(x, y);
            // The counter stands last in the condition, so it rises only for pixels beyond the
            // tolerance; five are reported, the rest only counted.
            if ((std::abs(c.R - qRed(o)) > tolerance || std::abs(c.G - qGreen(o)) > tolerance
                 || std::abs(c.B - qBlue(o)) > tolerance)
                && ++mismatches <= 5)
                ADD_FAILURE() << "pixel " << x << "," << y << ": " << int(c.R) << "," << int(c.G) << "," << int(c.B)
                              << " != " << qRed(o) << "," << qGreen(o) << "," << qBlue(o);
        }
    EXPECT_EQ(mismatches, 0);
}

// The bytes of every quantisation-table segment of a JPEG file, in order.
QByteArray QuantisationTables(const QByteArray& jpeg)
{
    QByteArray tables;
    // Skips the two-byte start marker, which has no length field.
    qsizetype pos = 2;
    while (pos + 4 <= jpeg.size() && uchar(jpeg[pos]) == 0xFF) {
        const int marker = uchar(jpeg[pos + 1]);
        // The length counts its own two bytes but not the marker, so the next segment starts
        // length + 2 further on. A table segment of length 67 takes 69 bytes.
        const int length = uchar(jpeg[pos + 2]) << 8 | uchar(jpeg[pos + 3]);
        if (marker == 0xDB)
            tables += jpeg.mid(pos, length + 2);
        // Compressed data follows the scan header and has no segment lengths, so the walk cannot
        // go on past it.
        if (marker == 0xDA)
            break;
        pos += length + 2;
    }
    return tables;
}

// The component count and the frame marker of a JPEG file (0xC0 baseline, 0xC2 progressive).
std::pair<int, int> Frame(const QByteArray& jpeg)
{
    qsizetype pos = 2;
    while (pos + 4 <= jpeg.size() && uchar(jpeg[pos]) == 0xFF) {
        const int marker = uchar(jpeg[pos + 1]);
        // The component count comes after marker (2), length (2), precision (1), height (2) and
        // width (2), at offset 9. A file without one of these frames gives {0, 0}.
        if (marker >= 0xC0 && marker <= 0xC2)
            return {uchar(jpeg[pos + 9]), marker};
        pos += (uchar(jpeg[pos + 2]) << 8 | uchar(jpeg[pos + 3])) + 2;
    }
    return {0, 0};
}

// Two components and no Adobe marker: libjpeg cannot name the colour space.
QByteArray TwoComponentJpeg()
{
    jpeg_compress_struct info{};
    jpeg_error_mgr errors{};
    // The error manager has to be in place before jpeg_create_compress, which may already report
    // through it.
    info.err = jpeg_std_error(&errors);
    jpeg_create_compress(&info);
    unsigned char* out = nullptr;
    unsigned long size = 0;
    // With a null buffer and size 0 libjpeg allocates the memory itself, and the caller has to
    // free it.
    jpeg_mem_dest(&info, &out, &size);
    info.image_width = 8;
    info.image_height = 8;
    info.input_components = 2;
    // Must be set before jpeg_set_defaults, which derives the file's colour space from it. Unknown
    // stays unknown, and the components are stored unconverted.
    info.in_color_space = JCS_UNKNOWN;
    jpeg_set_defaults(&info);
    jpeg_start_compress(&info, TRUE);
    // Eight pixels of two components make 16 bytes; the same row is written for every line.
    std::vector<uint8_t> row(16, 100);
    while (info.next_scanline < info.image_height) {
        JSAMPROW r = row.data();
        jpeg_write_scanlines(&info, &r, 1);
    }
    jpeg_finish_compress(&info);
    // Pointer and size are final only after jpeg_finish_compress. The bytes are copied here so
    // that the buffer can be freed below.
    QByteArray bytes(reinterpret_cast<const char*>(out), qsizetype(size));
    jpeg_destroy_compress(&info);
    std::free(out);
    return bytes;
}

// At 45 x 29 no channel wraps around: the largest values are 220 red, 224 green, 132 + 112 = 244
// blue and 72 alpha. The smooth slopes suit a lossy format, which the check of closeness after
// saving depends on.
TImageData PatternImage(DataFormat format)
{
    TImageData image;
    EXPECT_TRUE(ImageAllocate(45, 29, format, image));
    for (int y = 0; y < image.Height; ++y)
        for (int x = 0; x < image.Width; ++x) {
            Color32 c;
            c.R = uint8_t(x * 5), c.G = uint8_t(y * 8), c.B = uint8_t(x * 3 + y * 4), c.A = uint8_t(x + y);
            ImageSetPixel32(image, x, y, c);
        }
    return image;
}

}  // namespace

TEST_F(ImagingJpeg, DecodesLikeDjpegAndPillow)
{
    struct Case {
        const char* name;
        QStringList options;
        DataFormat format;
    } cases[] = {
        {"baseline.jpg", {QStringLiteral("-quality"), QStringLiteral("85")}, ifR8G8B8},
        {"grey.jpg", {QStringLiteral("-grayscale")}, ifGray8},
        {"progressive.jpg", {QStringLiteral("-progressive")}, ifR8G8B8},
        {"full_chroma.jpg", {QStringLiteral("-sample"), QStringLiteral("1x1")}, ifR8G8B8},
        {"restarts.jpg", {QStringLiteral("-restart"), QStringLiteral("1")}, ifR8G8B8},
        {"optimized.jpg", {QStringLiteral("-optimize"), QStringLiteral("-quality"), QStringLiteral("40")}, ifR8G8B8},
    };
    // Pillow decodes the files in one run, so they are all made first; its pictures come back in
    // this order, and pillow[i] belongs to cases[i].
    QStringList files;
    for (const Case& c : cases)
        files << Native(QString::fromLatin1(c.name));
    for (const Case& c : cases)
        Cjpeg(QString::fromLatin1(c.name), c.options);
    const std::vector<RgbImage> pillow = PillowDecode(files);
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].name);
        Image image;
        ASSERT_TRUE(LoadBytes(Read(QString::fromLatin1(cases[i].name)), image.d));
        EXPECT_EQ(image.d.Format, cases[i].format);
        // No tolerance: the pixels must be equal to those of both decoders.
        ExpectSameRgb(image.d, Djpeg(QString::fromLatin1(cases[i].name)));
        ExpectSameRgb(image.d, pillow[i]);
    }
}

TEST_F(ImagingJpeg, AdobeCmykBecomesOpaqueRgb)
{
    Write(QStringLiteral("pattern.ppm"), PatternPpm(40, 24));
    RunTool(QStringLiteral("convert"),
            {Native(QStringLiteral("pattern.ppm")), QStringLiteral("-colorspace"), QStringLiteral("CMYK"),
             Native(QStringLiteral("cmyk.jpg"))});
    const QByteArray file = Read(QStringLiteral("cmyk.jpg"));
    // Makes sure that ImageMagick wrote the Adobe marker, without which the file would not be the
    // case under test.
    ASSERT_TRUE(file.contains("Adobe"));
    Image image;
    ASSERT_TRUE(LoadBytes(file, image.d));
    ASSERT_EQ(image.d.Format, ifA8R8G8B8);
    // The fourth byte of a pixel is alpha. ExpectSameRgb does not look at it, so it is checked
    // here.
    for (int i = 0; i < image.d.Width * image.d.Height; ++i)
        ASSERT_EQ(image.d.Bits[i * 4 + 3], 255) << i;
    // One level is allowed for rounding in the step from CMYK to RGB.
    ExpectSameRgb(image.d, PillowDecode({Native(QStringLiteral("cmyk.jpg"))})[0], 1);
}

TEST_F(ImagingJpeg, FileCutShortDecodesToItsEnd)
{
    const QByteArray whole = Cjpeg(QStringLiteral("whole.jpg"), {}, 64, 64);
    Write(QStringLiteral("half.jpg"), whole.left(whole.size() / 2));
    Image image;
    // libjpeg treats a premature end as a warning and fills in the rest, so the load has to
    // succeed at full size. The comparison with djpeg covers the filled part as well.
    ASSERT_TRUE(LoadBytes(whole.left(whole.size() / 2), image.d));
    EXPECT_EQ(image.d.Width, 64);
    EXPECT_EQ(image.d.Height, 64);
    ExpectSameRgb(image.d, Djpeg(QStringLiteral("half.jpg")));
}

TEST_F(ImagingJpeg, DamagedDataRaisesLibjpegsMessage)
{
    const QByteArray good = Cjpeg(QStringLiteral("good.jpg"), {}, 16, 16);
    QByteArray noFrame = good;
    // cjpeg writes a baseline frame by default, so this finds the frame marker. Height follows at
    // offset 5 and width at 7, and 0x7530 is 30000.
    const qsizetype sof = noFrame.indexOf("\xFF\xC0");
    noFrame[sof + 1] = char(0xC3);  // lossless frames are not decoded
    QByteArray hugeFrame = good;
    hugeFrame[sof + 5] = char(0x75), hugeFrame[sof + 6] = char(0x30);  // 30000 x 30000 pixels
    hugeFrame[sof + 7] = char(0x75), hugeFrame[sof + 8] = char(0x30);
    // The first literal has nine bytes and the length of 10 takes in its closing zero, just enough
    // for the content test to accept the data as JPEG. The second ends right after its start
    // marker.
    const struct {
        QByteArray bytes;
        const char* message;
    } cases[] = {
        {QByteArray("\xFF\xD8\xFF\xE0\x00\x10JFI", 10), "JPEG Error 51: JPEG datastream contains no image"},
        {QByteArray("\xFF\xD8\xFF\xD9\x00\x00\x00\x00\x00\x00", 10), "JPEG Error"},
        {noFrame, "JPEG Error"},
        {hugeFrame, "Picture of 30000 x 30000 pixels is too large"},
        {TwoComponentJpeg(), "JPEG colour space 0 is not supported."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        Image image;
        try {
            LoadBytes(c.bytes, image.d);
            ADD_FAILURE() << "loaded";
        } catch (const EImagingError& error) {
            EXPECT_TRUE(error.Message().contains(QString::fromLatin1(c.message))) << error.Message().toStdString();
        }
    }
}

TEST_F(ImagingJpeg, ContentTestNeedsTenBytes)
{
    // The same leading bytes one short of ten must not be recognised, so the length alone decides
    // between the two streams.
    TMemoryStream ten(QByteArray("\xFF\xD8\xFF\xE0\x00\x10JFIF", 10));
    EXPECT_EQ(DetectStreamFormat(ten), QStringLiteral("jpg"));
    TMemoryStream nine(QByteArray("\xFF\xD8\xFF\xE0\x00\x10JFI", 9));
    EXPECT_EQ(DetectStreamFormat(nine), QString());
}

TEST_F(ImagingJpeg, StreamStandsRightAfterTheJpegData)
{
    const QByteArray jpeg = Cjpeg(QStringLiteral("a.jpg"), {}, 200, 120);
    // The long tail leaves a reader that fetches whole blocks holding bytes beyond the picture,
    // which it must give back for the position to be right.
    TMemoryStream stream(jpeg + QByteArray(40000, 'x'));
    TDynImageDataArray images;
    ASSERT_TRUE(FormatRegistryFindByClass<TJpegFileFormat>()->LoadImagesFromStream(stream, images, true));
    EXPECT_EQ(stream.Position(), jpeg.size());
}

TEST_F(ImagingJpeg, WrittenFilesReadBackInDjpeg)
{
    const struct {
        DataFormat source;
        int components;
        bool progressive;
    } cases[] = {
        {ifR8G8B8, 3, false}, {ifA8R8G8B8, 3, true}, {ifGray8, 1, false}, {ifGray16, 1, true}, {ifIndex8, 3, false},
    };
    // The registered object is shared with SaveBytes. The progressive option is cleared straight
    // after the save, before an ASSERT can leave the test.
    auto* format = FormatRegistryFindByClass<TJpegFileFormat>();
    for (const auto& c : cases) {
        SCOPED_TRACE(FindFormatInfo(c.source)->Name);
        Image source;
        source.d = PatternImage(c.source);
        format->FProgressive = c.progressive;
        const QByteArray file = Write(QStringLiteral("ours.jpg"), SaveBytes(QStringLiteral("jpg"), source.d));
        format->FProgressive = 0;
        // Both grey formats are written with one component; the alpha and palette sources become
        // three-component files.
        EXPECT_EQ(Frame(file), std::make_pair(c.components, c.progressive ? 0xC2 : 0xC0));
        Image back;
        ASSERT_TRUE(LoadBytes(file, back.d));
        ExpectSameRgb(back.d, Djpeg(QStringLiteral("ours.jpg")));
        // Lossy, but close to what was saved.
        Image expected;
        // ImageConvert works in place, so a copy is converted to the format the file loads as.
        // Sizes then match and bytes can be compared by index.
        ImageClone(source.d, expected.d);
        ImageConvert(expected.d, c.components == 1 ? ifGray8 : ifR8G8B8);
        int worst = 0;
        for (int i = 0; i < back.d.Size; ++i)
            worst = std::max(worst, std::abs(int(back.d.Bits[i]) - int(expected.d.Bits[i])));
        EXPECT_LT(worst, 40);
    }
}

TEST_F(ImagingJpeg, QualityGivesCjpegsTables)
{
    Image source;
    source.d = PatternImage(ifR8G8B8);
    // 1 to 100 is used as it stands; 0, 101 and -5 lie outside and must give the tables of quality
    // 90.
    const struct {
        int quality;
        int cjpegQuality;
    } cases[] = {{25, 25}, {50, 50}, {75, 75}, {100, 100}, {0, 90}, {101, 90}, {-5, 90}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.quality);
        // Through the picture class, which sets the option around its save.
        TImagingJpeg graphic;
        graphic.CopyFromImageData(source.d);
        graphic.Quality = c.quality;
        TMemoryStream stream;
        graphic.SaveToStream(stream);
        // The pattern file shows another picture than the saved one, which does not matter: the
        // tables depend on the quality and not on the pixels.
        const QByteArray expected
            = Cjpeg(QStringLiteral("q.jpg"), {QStringLiteral("-quality"), QString::number(c.cjpegQuality)});
        // Two empty results would compare as equal, so the walk must have found tables.
        EXPECT_FALSE(QuantisationTables(expected).isEmpty());
        EXPECT_EQ(QuantisationTables(stream.Bytes()).toHex().toStdString(),
                  QuantisationTables(expected).toHex().toStdString());
    }
    // None of the qualities set through the picture class may remain in the shared format object.
    EXPECT_EQ(FormatRegistryFindByClass<TJpegFileFormat>()->FQuality, TJpegFileFormat::DefaultQuality);
}

TEST_F(ImagingJpeg, JpegDataUnderAnyImagingNameOpensByContent)
{
    const QByteArray jpeg = Cjpeg(QStringLiteral("a.jpg"), {}, 30, 20);
    const RgbImage expected = Djpeg(QStringLiteral("a.jpg"));
    for (const char* name : {"photo.tga", "photo.bmp", "photo.jfif", "photo.jpe"}) {
        SCOPED_TRACE(name);
        // The bytes are JPEG under names of other formats too, so loading by extension alone would
        // choose the wrong reader for photo.tga and photo.bmp.
        Write(QString::fromLatin1(name), jpeg);
        TPicture picture;
        picture.LoadFromFile(ToDrivePath(Native(QString::fromLatin1(name))));
        auto* graphic = dynamic_cast<TImagingGraphic*>(picture.Graphic());
        // The cast gives null if the picture chose a graphic class outside Imaging, and the copy
        // below needs the object.
        ASSERT_NE(graphic, nullptr);
        Image shown;
        graphic->CopyToImageData(shown.d);
        ExpectSameRgb(shown.d, expected);
    }
}
