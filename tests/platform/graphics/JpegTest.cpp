// TJPEGImage against libjpeg-turbo's own command-line decoder.

#include "Oracle.h"

#include "platform/core/Paths.h"
#include "platform/core/Streams.h"
#include "platform/core/SysUtils.h"
#include "platform/graphics/Canvas.h"
#include "platform/graphics/Jpeg.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <tuple>

namespace {

class JpegFiles : public ::testing::Test {
protected:
    void SetUp() override
    {
        WriteFile(Path("p.ppm"), PatternPpm(101, 67));
        // Encoded by libjpeg-turbo's cjpeg, with 4:2:0 chroma so that upsampling matters.
        WriteFile(Path("p.jpg"), RunTool(QStringLiteral("cjpeg"), {"-quality", "85", "-sample", "2x2", Path("p.ppm")}));
    }
    QString Path(const char* name) const { return dir_.filePath(QString::fromLatin1(name)); }
    std::unique_ptr<TJPEGImage> Load(const char* name) const
    {
        auto jpeg = std::make_unique<TJPEGImage>();
        jpeg->LoadFromFile(ToDrivePath(Path(name)));
        return jpeg;
    }
    QTemporaryDir dir_;
};

void ExpectEqual(const RgbImage& expected, const RgbImage& actual)
{
    ASSERT_EQ(expected.width, actual.width);
    ASSERT_EQ(expected.height, actual.height);
    for (size_t i = 0; i < expected.pixels.size(); ++i)
        ASSERT_EQ(expected.pixels[i], actual.pixels[i]) << "pixel " << i;
}

// Within 3 levels summed over red, green and blue at every pixel (CMYK
// conversions round differently).
void ExpectClose(const RgbImage& expected, const RgbImage& actual)
{
    ASSERT_EQ(expected.pixels.size(), actual.pixels.size());
    for (size_t i = 0; i < expected.pixels.size(); ++i) {
        const QRgb e = expected.pixels[i], a = actual.pixels[i];
        ASSERT_LE(std::abs(qRed(e) - qRed(a)) + std::abs(qGreen(e) - qGreen(a)) + std::abs(qBlue(e) - qBlue(a)), 3)
            << "pixel " << i;
    }
}

}  // namespace

TEST_F(JpegFiles, DecodesAsDjpegDoes)
{
    const auto loaded = Load("p.jpg");
    const TJPEGImage& jpeg = *loaded;
    EXPECT_EQ(jpeg.Width(), 101);
    EXPECT_EQ(jpeg.Height(), 67);
    ExpectEqual(ParsePpm(RunTool(QStringLiteral("djpeg"), {"-ppm", Path("p.jpg")})), PixelsOf(jpeg.Bitmap()));

    TBitmap bitmap;
    bitmap.Assign(jpeg);
    EXPECT_EQ(bitmap.PixelFormat(), pf24bit);
    EXPECT_EQ(bitmap.ToDIB(), jpeg.Bitmap().ToDIB());

    // Progressive and greyscale files too.
    RunTool(QStringLiteral("jpegtran"), {"-progressive", "-outfile", Path("prog.jpg"), Path("p.jpg")});
    ExpectEqual(ParsePpm(RunTool(QStringLiteral("djpeg"), {"-ppm", Path("prog.jpg")})),
                PixelsOf(Load("prog.jpg")->Bitmap()));
    RunTool(QStringLiteral("jpegtran"), {"-grayscale", "-outfile", Path("grey.jpg"), Path("p.jpg")});
    ExpectEqual(ParsePpm(RunTool(QStringLiteral("djpeg"), {"-ppm", "-rgb", Path("grey.jpg")})),
                PixelsOf(Load("grey.jpg")->Bitmap()));
}

// CMYK files (Adobe's, with the inks stored inverted) read as ImageMagick converts them.
TEST_F(JpegFiles, TheDecodeHandedOverIsDjpegsAndThePictureDecodesAgain)
{
    const RgbImage expected = ParsePpm(RunTool(QStringLiteral("djpeg"), {"-ppm", Path("p.jpg")}));
    for (bool decodedBefore : {false, true}) {
        const auto jpeg = Load("p.jpg");
        if (decodedBefore)
            jpeg->Bitmap();
        const TBitmap taken = jpeg->TakeBitmap();
        EXPECT_EQ(taken.PixelFormat(), pf24bit);
        ExpectEqual(expected, PixelsOf(taken));
        ExpectEqual(expected, PixelsOf(jpeg->Bitmap()));
        ExpectEqual(expected, PixelsOf(jpeg->TakeBitmap()));
    }
}

TEST_F(JpegFiles, CmykFilesBecomeRgb)
{
    RunTool(QStringLiteral("convert"), {Path("p.ppm"), "-colorspace", "CMYK", "-quality", "95", Path("cmyk.jpg")});
    const RgbImage expected = ParsePpm(
        RunTool(QStringLiteral("convert"), {Path("cmyk.jpg"), "-colorspace", "sRGB", "-depth", "8", "ppm:-"}));
    ExpectClose(expected, PixelsOf(Load("cmyk.jpg")->Bitmap()));
}

// Pillow's CMYK files store plain CMYK (no colour transform) with the inks
// inverted, as Adobe's do: without the Adobe marker (APP14) such a file shows
// the same picture as with it.
TEST_F(JpegFiles, CmykFilesWithoutTheAdobeMarkerShowTheSamePicture)
{
    RunTool(QStringLiteral("/usr/bin/python3"),
            {"-c",
             "import sys\nfrom PIL import Image\nImage.open(sys.argv[1]).convert('CMYK').save(sys.argv[2], quality=95)",
             Path("p.ppm"), Path("marked.jpg")});
    QByteArray stripped = ReadFile(Path("marked.jpg"));
    const qsizetype app14 = stripped.indexOf(QByteArray("\xFF\xEE", 2));
    ASSERT_GT(app14, 0);
    ASSERT_EQ(stripped.mid(app14 + 4, 5), QByteArray("Adobe"));
    ASSERT_EQ(stripped.at(app14 + 15), 0);  // no colour transform
    stripped.remove(app14, 2 + (uint8_t(stripped[app14 + 2]) << 8 | uint8_t(stripped[app14 + 3])));
    ASSERT_FALSE(stripped.contains("Adobe"));
    WriteFile(Path("plain.jpg"), stripped);
    const RgbImage marked = PixelsOf(Load("marked.jpg")->Bitmap());
    const RgbImage magick = ParsePpm(
        RunTool(QStringLiteral("convert"), {Path("marked.jpg"), "-colorspace", "sRGB", "-depth", "8", "ppm:-"}));
    ExpectClose(magick, marked);
    ExpectEqual(marked, PixelsOf(Load("plain.jpg")->Bitmap()));
}

// The size is read from the header alone: a file cut after its header still
// reports it, and decoding it later fills what is missing.
TEST_F(JpegFiles, SizeComesFromTheHeader)
{
    const QByteArray whole = ReadFile(Path("p.jpg"));
    TMemoryStream stream(whole.left(whole.indexOf(QByteArray("\xFF\xDA", 2)) + 20));
    TJPEGImage jpeg;
    jpeg.LoadFromStream(stream);
    EXPECT_EQ(jpeg.Width(), 101);
    EXPECT_EQ(jpeg.Height(), 67);
    EXPECT_EQ(jpeg.Bitmap().Width(), 101);
}

// A failure inside libjpeg after the header (here the second scan of a
// progressive file naming a component the frame does not have) raises with
// libjpeg's message from the decode, and libjpeg's state goes with it: the
// sanitizer run sees no leak. A file cut in the middle of its data still
// decodes: the rows before the cut as in the whole file.
TEST_F(JpegFiles, DamagedDataAfterTheHeader)
{
    RunTool(QStringLiteral("jpegtran"), {"-progressive", "-outfile", Path("prog.jpg"), Path("p.jpg")});
    QByteArray bytes = ReadFile(Path("prog.jpg"));
    const QByteArray sos("\xFF\xDA", 2);
    const qsizetype second = bytes.indexOf(sos, bytes.indexOf(sos) + 2);
    ASSERT_GT(second, 0);
    bytes[second + 5] = char(0x77);
    TMemoryStream damaged(bytes);
    TJPEGImage jpeg;
    jpeg.LoadFromStream(damaged);
    EXPECT_EQ(jpeg.Width(), 101);
    try {
        jpeg.Bitmap();
        ADD_FAILURE() << "a scan of a component the frame does not have decoded";
    } catch (const EInvalidGraphic& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("JPEG error: Invalid component ID 119 in SOS"));
    }

    const QByteArray whole = ReadFile(Path("p.jpg"));
    WriteFile(Path("cut.jpg"), whole.left(whole.size() * 2 / 3));
    const RgbImage full = PixelsOf(Load("p.jpg")->Bitmap());
    const RgbImage cut = PixelsOf(Load("cut.jpg")->Bitmap());
    ASSERT_EQ(cut.height, 67);
    for (int y = 0; y < 67 / 3; ++y)
        for (int x = 0; x < 101; ++x)
            ASSERT_EQ(cut.At(x, y), full.At(x, y)) << x << "," << y;
}

// Drawing much smaller decodes at a reduced scale, as djpeg -scale does.
TEST_F(JpegFiles, SmallDrawUsesTheReducedDecode)
{
    const auto loaded = Load("p.jpg");
    TJPEGImage& jpeg = *loaded;
    TBitmap target(13, 9, pf24bit);
    target.Canvas().StretchDraw(Rect(0, 0, 13, 9), jpeg);
    ExpectEqual(ParsePpm(RunTool(QStringLiteral("djpeg"), {"-ppm", "-scale", "1/8", Path("p.jpg")})), PixelsOf(target));
    // What the picture keeps stays full size.
    EXPECT_EQ(jpeg.Bitmap().Width(), 101);
}

// A JPEG read from its file a buffer at a time gives the pixels the picture
// decodes in memory at every scale, the reduced one as djpeg -scale makes it:
// files longer than the buffer, a marker skipped across buffers, progressive,
// greyscale, CMYK and cut files.
TEST_F(JpegFiles, FileReaderDecodesAsThePictureDoes)
{
    WriteFile(Path("big.ppm"), PatternPpm(1203, 805));
    const QByteArray big = RunTool(QStringLiteral("cjpeg"), {"-quality", "97", Path("big.ppm")});
    ASSERT_GT(big.size(), 3 * 64 * 1024);
    QByteArray marker("\xFF\xE2\xFF\xF0", 4);
    marker += QByteArray(0xFFF0 - 2, 'm');
    WriteFile(Path("big.jpg"), big.left(2) + marker + marker + big.mid(2));
    RunTool(QStringLiteral("jpegtran"), {"-progressive", "-outfile", Path("prog.jpg"), Path("big.jpg")});
    RunTool(QStringLiteral("jpegtran"), {"-grayscale", "-outfile", Path("grey.jpg"), Path("p.jpg")});
    RunTool(QStringLiteral("convert"), {Path("p.ppm"), "-colorspace", "CMYK", "-quality", "95", Path("cmyk.jpg")});
    WriteFile(Path("cut.jpg"), big.left(big.size() / 2));

    for (const char* name : {"big.jpg", "prog.jpg", "grey.jpg", "cmyk.jpg", "cut.jpg", "p.jpg"}) {
        const auto picture = Load(name);
        for (const int scale : {1, 3, 8, 20}) {
            SCOPED_TRACE(std::string(name) + " at 1/" + std::to_string(scale));
            const int width = picture->Width() / scale, height = picture->Height() / scale;
            TJPEGFileReader file(ToDrivePath(Path(name)));
            EXPECT_EQ(file.Width(), picture->Width());
            EXPECT_EQ(file.Height(), picture->Height());
            const TBitmap decoded = file.DecodeCovering(width, height);
            EXPECT_EQ(file.CoveringBytes(width, height), int64_t(decoded.Width()) * decoded.Height() * 3);
            ExpectEqual(PixelsOf(picture->DecodeCovering(width, height)), PixelsOf(decoded));
        }
    }
    ExpectEqual(ParsePpm(RunTool(QStringLiteral("djpeg"), {"-ppm", "-scale", "1/8", Path("big.jpg")})),
                PixelsOf(TJPEGFileReader(ToDrivePath(Path("big.jpg"))).DecodeCovering(150, 100)));
}

TEST_F(JpegFiles, FileReaderFailsAsThePictureDoes)
{
    const QByteArray whole = ReadFile(Path("p.jpg"));
    for (const QByteArray& bytes :
         {QByteArray("GIF89a......"), QByteArray(), QByteArray("\xFF\xD8\xFF\xC0\x00\x02", 6), whole.left(100)}) {
        WriteFile(Path("bad.jpg"), bytes);
        QString expected;
        try {
            Load("bad.jpg")->Bitmap();
        } catch (const EInvalidGraphic& e) {
            expected = e.Message();
        }
        ASSERT_FALSE(expected.isEmpty()) << bytes.toHex().toStdString();
        try {
            TJPEGFileReader(ToDrivePath(Path("bad.jpg"))).DecodeCovering(10, 10);
            ADD_FAILURE() << "read " << expected.toStdString();
        } catch (const EInvalidGraphic& e) {
            EXPECT_EQ(e.Message(), expected);
        }
    }
    EXPECT_THROW(TJPEGFileReader(ToDrivePath(Path("missing.jpg"))), EFOpenError);
}

TEST_F(JpegFiles, SavesAtTheCompressionQuality)
{
    const auto source = Load("p.jpg");
    qint64 sizes[2] = {};
    int i = 0;
    for (int quality : {30, 95}) {
        TJPEGImage jpeg;
        jpeg.CompressionQuality = quality;
        jpeg.Assign(source->Bitmap());
        const QString file = Path(quality == 30 ? "q30.jpg" : "q95.jpg");
        jpeg.SaveToFile(ToDrivePath(file));
        EXPECT_EQ(RunTool(QStringLiteral("identify"), {"-format", "%Q %w %h", file}),
                  QStringLiteral("%1 101 67").arg(quality).toLatin1());
        sizes[i++] = ReadFile(file).size();
        // Close to the original pixels.
        const RgbImage saved = ParsePpm(RunTool(QStringLiteral("djpeg"), {"-ppm", file}));
        const RgbImage original = PixelsOf(source->Bitmap());
        long long error = 0;
        for (size_t p = 0; p < saved.pixels.size(); ++p)
            error += std::abs(qGreen(saved.pixels[p]) - qGreen(original.pixels[p]));
        EXPECT_LT(error / (101 * 67), quality == 95 ? 2 : 8);
    }
    EXPECT_LT(sizes[0], sizes[1]);
}

TEST_F(JpegFiles, WrittenStraightIntoAStreamAsCjpegWritesThePicture)
{
    // libjpeg-turbo's cjpeg compresses the same pixels at the same quality
    // into the same bytes, also where they span several of the writer's
    // buffers (the large picture); an 8-bit picture is written as its 24-bit
    // copy.
    for (const auto& [width, height, quality] : {std::tuple{101, 67, 75}, std::tuple{1500, 1000, 97}}) {
        SCOPED_TRACE(width);
        const QString ppm = Path("w.ppm");
        WriteFile(ppm, PatternPpm(width, height));
        const RgbImage pixels = ParsePpm(ReadFile(ppm));
        TBitmap bitmap(width, height, pf24bit);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                uint8_t* pixel = bitmap.ScanLine(y) + 3 * x;
                const QRgb rgb = pixels.At(x, y);
                pixel[0] = uint8_t(qBlue(rgb));
                pixel[1] = uint8_t(qGreen(rgb));
                pixel[2] = uint8_t(qRed(rgb));
            }
        const QByteArray cjpeg = RunTool(QStringLiteral("cjpeg"), {"-quality", QString::number(quality), ppm});
        TMemoryStream written;
        WriteJpeg(bitmap, quality, written);
        EXPECT_TRUE(written.Bytes() == cjpeg) << written.Bytes().size() << " against " << cjpeg.size();
        if (width > 1000) {
            EXPECT_GT(cjpeg.size(), 64 * 1024);
        }
    }
    TBitmap grey(40, 30, pf8bit);
    TBitmap copy(grey);
    copy.SetPixelFormat(pf24bit);
    TMemoryStream fromGrey, fromCopy;
    WriteJpeg(grey, 90, fromGrey);
    WriteJpeg(copy, 90, fromCopy);
    EXPECT_FALSE(fromGrey.Bytes().isEmpty());
    EXPECT_TRUE(fromGrey.Bytes() == fromCopy.Bytes());
}

TEST(Jpeg, DamagedDataGivesLibjpegsMessage)
{
    const struct {
        QByteArray bytes;
        const char* message;
    } cases[] = {
        {QByteArray("GIF89a......"), "JPEG error: Not a JPEG file: starts with 0x47 0x49"},
        {QByteArray(), "JPEG error: Empty input file"},
        {QByteArray("\xFF\xD8\xFF\xC0\x00\x02", 6), "JPEG error:"},
    };
    for (const auto& c : cases) {
        TJPEGImage jpeg;
        TMemoryStream stream(c.bytes);
        try {
            jpeg.LoadFromStream(stream);
            ADD_FAILURE() << c.message;
        } catch (const EInvalidGraphic& e) {
            EXPECT_TRUE(e.Message().startsWith(QLatin1String(c.message))) << e.what();
        }
        EXPECT_TRUE(jpeg.Empty());
    }
}
