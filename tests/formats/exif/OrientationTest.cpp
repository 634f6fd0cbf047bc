// The orientation a photo is shown in, from its EXIF block and the size its
// frame stores: the eight values in both byte orders, values no camera
// writes, a tag contradicted by the camera's pixel sizes, damaged blocks, and
// files that hold no photo.
#include "formats/exif/CameraData.h"

#include "ExifBuilder.h"
#include "platform/core/Paths.h"
#include "tests/support/Fixtures.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

using namespace ExifTag;

// An EXIF block with the orientation (none when 0, of the given field type)
// and, when pixelX is not 0, the camera's pixel sizes.
QByteArray Block(bool bigEndian, uint32_t orientation, uint32_t pixelX = 0, uint32_t pixelY = 0, uint16_t type = 3)
{
    TiffBlock block(bigEndian);
    block.Add(0, AsciiEntry(0x010F, "Camera"));
    if (orientation)
        block.Add(0,
                  type == 3 ? ShortEntry(block.order, Orientation, {orientation})
                            : LongEntry(block.order, Orientation, orientation));
    if (pixelX) {
        const int camera = block.AddIfd();
        block.Link(0, ExifPointer, camera);
        block.Add(camera, LongEntry(block.order, PixelX, pixelX));
        block.Add(camera, ShortEntry(block.order, PixelY, {pixelY}));
    }
    return block.App1();
}

TEST(ShownOrientation, TheTagInBothByteOrdersAndOnlyItsEightValues)
{
    for (bool bigEndian : {false, true}) {
        for (uint32_t tag = 1; tag <= 8; ++tag)
            EXPECT_EQ(ExifOrientation(Block(bigEndian, tag), 640, 480), int(tag)) << bigEndian << ' ' << tag;
        for (uint32_t tag : {0u, 9u, 18u, 0xFFFFu})
            EXPECT_EQ(ExifOrientation(Block(bigEndian, tag), 640, 480), 1) << bigEndian << ' ' << tag;
        EXPECT_EQ(ExifOrientation(Block(bigEndian, 6, 0, 0, 4), 640, 480), 1) << "a LONG is no orientation field";
    }
}

TEST(ShownOrientation, ATagThatSwapsTheSidesOfAPictureTurnedAlreadyCountsAsNormal)
{
    struct Case {
        uint32_t tag, pixelX, pixelY;
        int storedWidth, storedHeight, shown;
    };
    const Case cases[] = {
        {6, 640, 480, 640, 480, 6},  // the camera's own file
        {6, 640, 480, 480, 640, 1},  // turned upright by a program that kept the tag
        {8, 640, 480, 480, 640, 1},   {5, 640, 480, 480, 640, 1}, {7, 640, 480, 480, 640, 1},
        {3, 640, 480, 480, 640, 3},    // a half turn keeps the sides: nothing contradicts it
        {6, 4000, 3000, 640, 480, 6},  // made smaller: the sizes say nothing
        {6, 0, 0, 480, 640, 6},        // no pixel sizes
        {6, 480, 480, 480, 480, 6},    // a square
    };
    for (const Case& c : cases)
        for (bool bigEndian : {false, true})
            EXPECT_EQ(ExifOrientation(Block(bigEndian, c.tag, c.pixelX, c.pixelY), c.storedWidth, c.storedHeight),
                      c.shown)
                << c.tag << ' ' << c.pixelX << 'x' << c.pixelY << " stored " << c.storedWidth << 'x' << c.storedHeight;
}

TEST(ShownOrientation, DamagedBlocksAndOtherFilesShowAsStored)
{
    const QByteArray good = Block(false, 6);
    EXPECT_EQ(ExifOrientation(QByteArray(), 640, 480), 1);
    EXPECT_EQ(ExifOrientation(good.mid(6), 640, 480), 1);  // no "Exif" signature
    for (qsizetype cut = 6; cut < good.size(); ++cut) {
        const int shown = ExifOrientation(good.left(cut), 640, 480);
        EXPECT_TRUE(shown == 1 || shown == 6) << cut;
    }
    QByteArray astray = good;
    astray.replace(10, 4, QByteArray("\xF0\xFF\xFF\x00", 4));  // IFD0 past the end
    EXPECT_EQ(ExifOrientation(astray, 640, 480), 1);
    // A cut block loses the tag once its entry is cut.
    EXPECT_EQ(ExifOrientation(good.left(20), 640, 480), 1);

    QTemporaryDir dir;
    const QString picture = ToDrivePath(FixtureFile(QStringLiteral("orientation/o6.jpg")));
    EXPECT_EQ(ReadExifOrientation(picture), 6);
    EXPECT_EQ(ReadExifOrientation(ToDrivePath(FixtureFile(QStringLiteral("orientation/turned6.jpg")))), 1);
    EXPECT_EQ(ReadExifOrientation(ToDrivePath(FixtureFile(QStringLiteral("exif/exif.tif")))), 1);
    EXPECT_EQ(ReadExifOrientation(ToDrivePath(dir.filePath(QStringLiteral("missing.jpg")))), 1);
}

}  // namespace
