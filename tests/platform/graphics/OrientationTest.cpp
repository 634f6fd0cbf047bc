// The eight camera orientations against Pillow's exif_transpose, in every
// pixel format a bitmap keeps, and a JPEG picture told its orientation.

#include "Oracle.h"

#include "platform/core/Paths.h"
#include "platform/core/Streams.h"
#include "platform/graphics/Canvas.h"
#include "platform/graphics/Jpeg.h"
#include "platform/graphics/Orientation.h"
#include "tests/support/Fixtures.h"

#include <QImage>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

QByteArray Ppm(const RgbImage& image)
{
    QByteArray ppm = QStringLiteral("P6 %1 %2 255\n").arg(image.width).arg(image.height).toLatin1();
    for (QRgb pixel : image.pixels)
        ppm.append(char(qRed(pixel))).append(char(qGreen(pixel))).append(char(qBlue(pixel)));
    return ppm;
}

// Pillow's exif_transpose of the picture with the orientation tags 1 to 8.
std::vector<RgbImage> PillowOrientations(const QString& ppmPath)
{
    static const QString script
        = QStringLiteral("import sys\n"
                         "from PIL import Image, ImageOps\n"
                         "for tag in range(1, 9):\n"
                         "    im = Image.open(sys.argv[1])\n"
                         "    im.getexif()[0x0112] = tag\n"
                         "    im = ImageOps.exif_transpose(im).convert('RGB')\n"
                         "    sys.stdout.buffer.write(b'P6 %d %d 255\\n' % im.size + im.tobytes())\n");
    const QByteArray out = RunTool(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), script, ppmPath});
    std::vector<RgbImage> images;
    qsizetype pos = 0;
    for (int tag = 1; tag <= 8; ++tag)
        images.push_back(ParsePpm(out, &pos));
    return images;
}

TEST(Orientation, EveryTagTurnsAndMirrorsAsPillowDoesInEveryFormat)
{
    QTemporaryDir dir;
    TBitmap pattern;
    pattern.FromQImage(QImage::fromData(PatternPpm(13, 7), "PPM"));
    ASSERT_EQ(pattern.Width(), 13);
    struct Case {
        TPixelFormat format, result;
    };
    for (const Case c : {Case{pf24bit, pf24bit}, Case{pf32bit, pf32bit}, Case{pf16bit, pf16bit}, Case{pf15bit, pf15bit},
                         Case{pf8bit, pf8bit}, Case{pf4bit, pf24bit}, Case{pf1bit, pf24bit}}) {
        TBitmap stored = pattern;
        stored.SetPixelFormat(c.format);
        const RgbImage storedPixels = PixelsOf(stored);
        const QString path = dir.filePath(QStringLiteral("p%1.ppm").arg(int(c.format)));
        WriteFile(path, Ppm(storedPixels));
        const std::vector<RgbImage> expected = PillowOrientations(path);
        for (int tag = 1; tag <= 8; ++tag) {
            const TBitmap meant = ApplyExifOrientation(stored, tag);
            EXPECT_EQ(meant.PixelFormat(), tag == 1 ? c.format : c.result) << c.format << ' ' << tag;
            const RgbImage pixels = PixelsOf(meant);
            EXPECT_EQ(pixels.width, expected[size_t(tag - 1)].width) << c.format << ' ' << tag;
            EXPECT_TRUE(pixels.pixels == expected[size_t(tag - 1)].pixels) << c.format << ' ' << tag;
        }
        // A value the field never holds leaves the picture as stored.
        for (int tag : {0, 9, -6})
            EXPECT_TRUE(PixelsOf(ApplyExifOrientation(stored, tag)).pixels == storedPixels.pixels) << tag;
    }
    EXPECT_TRUE(ApplyExifOrientation(TBitmap(0, 5), 6).Empty());
}

// A 256 x 160 photo tagged 6 (tests/fixtures/orientation): told its
// orientation, the picture measures, decodes and draws upright, small draws
// through the reduced decode too; its bytes stay the file's.
TEST(Orientation, AJpegPictureToldItsOrientationStandsUpright)
{
    const QString file = FixtureFile(QStringLiteral("orientation/o6.jpg"));
    const RgbImage upright = PillowUpright({file}).at(0);
    const RgbImage small = PillowUpright({file}, 128).at(0);
    TJPEGImage jpeg;
    jpeg.LoadFromFile(ToDrivePath(file));
    EXPECT_EQ(jpeg.Orientation(), OrientationNormal);
    jpeg.Bitmap();  // a decode kept from before is dropped
    jpeg.SetOrientation(6);
    EXPECT_EQ(jpeg.Width(), 160);
    EXPECT_EQ(jpeg.Height(), 256);
    EXPECT_LT(MeanDifference(upright, jpeg.Bitmap()), 1);
    TBitmap drawn(80, 128, pf24bit);
    drawn.Canvas().StretchDraw(Rect(0, 0, 80, 128), jpeg);
    EXPECT_LT(MeanDifference(small, drawn, 0, 0, 1), 4);
    EXPECT_LT(MeanDifference(upright, jpeg.TakeBitmap()), 1);

    TJPEGImage copy;
    copy.Assign(jpeg);
    EXPECT_EQ(copy.Orientation(), 6);
    EXPECT_EQ(copy.Width(), 160);
    TMemoryStream bytes;
    copy.SaveToStream(bytes);
    EXPECT_EQ(bytes.Bytes(), ReadFile(file));

    // Tags that are no orientation count as 1; loading and bitmaps start at 1.
    jpeg.SetOrientation(9);
    EXPECT_EQ(jpeg.Width(), 256);
    jpeg.SetOrientation(8);
    jpeg.LoadFromFile(ToDrivePath(file));
    EXPECT_EQ(jpeg.Orientation(), OrientationNormal);
    copy.Assign(TBitmap(4, 3));
    EXPECT_EQ(copy.Orientation(), OrientationNormal);
    EXPECT_EQ(copy.Width(), 4);
}

}  // namespace
