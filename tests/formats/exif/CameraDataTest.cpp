// The camera data carried into an edited JPEG: the blocks taken from a file,
// the EXIF block fitted to the picture written (read back by exiftool), and
// damaged blocks that must neither crash nor leave a block pointing astray.
#include "formats/exif/CameraData.h"

#include "ExifBuilder.h"
#include "ExifTestUtil.h"

#include <QBuffer>
#include <QImage>
#include <gtest/gtest.h>

namespace {

using namespace ExifTag;
// It has the start and end markers of a JPEG with readable text between them, so a plain search of
// the written file tells whether the old thumbnail is still there. The lengths are given because
// the marker bytes are joined to text piece by piece.
const QByteArray Thumbnail = QByteArray("\xFF\xD8", 2) + QByteArray("OLD-THUMBNAIL-PIXELS") + QByteArray("\xFF\xD9", 2);

// Builds a Photoshop block holding one IPTC keyword. The lengths passed to QByteArray matter, as
// the literals contain zero bytes at which a plain C string would end.
QByteArray IptcBlock()
{
    const QByteArray dataset = QByteArray("\x1C\x02\x19\x00\x07", 5) + "Harbour";
    // The size field is four bytes, high byte first: three zeros and the length, which therefore
    // has to fit in one byte. Here it is 5 + 7 = 12. An odd length would get one zero byte as
    // padding; 12 needs none.
    return QByteArray("Photoshop 3.0\0008BIM\x04\x04\0\0", 22) + QByteArray("\0\0\0", 3) + char(dataset.size())
        + dataset + QByteArray(dataset.size() % 2, '\0');
}

// A picture as Qt writes it (SOI, JFIF, the picture data).
QByteArray PlainJpeg()
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    // The buffer writes straight into the byte array, so the finished file is there as soon as
    // save returns.
    buffer.open(QIODevice::WriteOnly);
    QImage image(24, 16, QImage::Format_RGB32);
    image.fill(qRgb(40, 90, 160));
    image.save(&buffer, "JPEG");
    return bytes;
}

// The JPEG file bytes with the camera data's blocks in their place, as the
// JPEG save puts them there.
QByteArray WithCameraData(const QByteArray& jpeg, const CameraData& camera, int width, int height)
{
    const qsizetype at = CameraBlocksPlace(jpeg.constData(), jpeg.size());
    // A place of -1 would mean the bytes were not taken for a JPEG, and nothing could be inserted.
    EXPECT_GE(at, 0);
    return jpeg.left(at) + CameraBlocks(camera, width, height) + jpeg.mid(at);
}

// The ways CameraBlock spoils its result: the first directory's link leads back to itself, the
// thumbnail's offset or the first directory's offset points far outside the block, or the block
// ends after the first four bytes of the TIFF header.
enum class Damage { None, ThumbnailLinksToFirst, ThumbnailPastTheEnd, FirstPastTheEnd, HeaderOnly };

// A camera's block: Make, orientation 6, 640 x 480 as SHORTs, a thumbnail at
// the end (IFD1 with its offset and length).
QByteArray CameraBlock(bool bigEndian, Damage damage)
{
    if (damage == Damage::HeaderOnly)
        return QByteArray("Exif\0\0II*\0", 10);
    // The thumbnail's offset is stored in a directory whose own size decides that offset, so the
    // block is built twice. The offset is a LONG held inside its entry, so the size is the same
    // for any value.
    const auto build = [&](uint32_t thumbnailOffset) {
        TiffBlock block(bigEndian);
        block.Add(0, AsciiEntry(0x010F, "Camera Maker"));
        block.Add(0, ShortEntry(block.order, Orientation, {6}));
        const int camera = block.AddIfd();
        block.Link(0, ExifPointer, camera);
        block.Add(camera, ShortEntry(block.order, PixelX, {640}));
        block.Add(camera, ShortEntry(block.order, PixelY, {480}));
        const int thumbnail = block.AddIfd();
        block.Add(thumbnail, ShortEntry(block.order, 0x0103, {6}));
        block.Add(thumbnail, RationalEntry(block.order, 0x011A, {{72, 1}}));
        block.Add(thumbnail, LongEntry(block.order, 0x0201, thumbnailOffset));
        block.Add(thumbnail, LongEntry(block.order, 0x0202, uint32_t(Thumbnail.size())));
        // The first directory's link sent back to itself, or to the thumbnail's.
        block.SetNext(0, damage == Damage::ThumbnailLinksToFirst ? 0 : thumbnail);
        return block.Tiff();
    };
    QByteArray tiff = build(0);
    // The first build's size is exactly where the thumbnail lands once it is appended, so that is
    // its offset in the second build.
    tiff = build(damage == Damage::ThumbnailPastTheEnd ? 0x7FFFFF00u : uint32_t(tiff.size())) + Thumbnail;
    // Bytes 4 to 7 of the TIFF header hold the offset of the first directory. They are overwritten
    // in the block's own byte order, so the number reads as meant and is wrong just by its size.
    if (damage == Damage::FirstPastTheEnd)
        tiff.replace(4, 4, ByteOrder(bigEndian).U32(0x00FFFFFF));
    return QByteArray("Exif\0\0", 6) + tiff;
}

// The JPEG is really 24 x 16 while the blocks are fitted to 1000 x 70000, so the sizes read from
// EXIF can have come from nowhere but the arguments. 70000 does not fit the SHORT the camera wrote
// (65535 at most), so the entry has to change its type as well as its value.
TEST(CameraData, TheExifBlockFitsThePictureWrittenAndTheIptcBlockComesAlong)
{
    struct Case {
        const char* what;
        bool bigEndian;
        Damage damage;
        bool exifKept;
        bool thumbnailGone;  // the old thumbnail's bytes are not in the file
    };
    // With a bad thumbnail link or offset the EXIF block is kept and the old bytes may stay in it,
    // but no directory may lead to them. When the first directory cannot be reached, the whole
    // EXIF block is dropped and the thumbnail goes with it.
    const Case cases[] = {
        {"little-endian camera block", false, Damage::None, true, true},
        {"big-endian camera block", true, Damage::None, true, true},
        {"thumbnail link back to the first directory", false, Damage::ThumbnailLinksToFirst, true, false},
        {"thumbnail past the end", true, Damage::ThumbnailPastTheEnd, true, false},
        {"first directory past the end", false, Damage::FirstPastTheEnd, false, true},
        {"header without directories", false, Damage::HeaderOnly, false, true},
    };
    ScratchFolder folder;
    for (const Case& c : cases) {
        const CameraData camera{CameraBlock(c.bigEndian, c.damage), IptcBlock()};
        const QByteArray written = WithCameraData(PlainJpeg(), camera, 1000, 70000);
        EXPECT_EQ(written.contains("OLD-THUMBNAIL-PIXELS"), !c.thumbnailGone) << c.what;
        // With -n exiftool gives plain numbers, so the orientation reads 1 and not a phrase; with
        // -G1 each key names its directory, which tells IFD0 from IFD1.
        const QJsonObject tags
            = Exiftool(folder.Write(QStringLiteral("w.jpg"), written), {QStringLiteral("-n"), QStringLiteral("-G1")});
        // Checked before the EXIF block is looked at, because the keyword has to survive even
        // where that block is dropped.
        EXPECT_EQ(tags.value(QStringLiteral("IPTC:Keywords")).toString(), QStringLiteral("Harbour")) << c.what;
        EXPECT_EQ(tags.value(QStringLiteral("File:ImageWidth")).toInt(), 24) << c.what;
        EXPECT_FALSE(tags.contains(QStringLiteral("IFD1:ThumbnailLength"))) << c.what;
        // A pointer leading outside the block, or other broken structure, would show up as a
        // warning from exiftool.
        EXPECT_FALSE(tags.contains(QStringLiteral("ExifTool:Warning")))
            << c.what << " " << tags.value(QStringLiteral("ExifTool:Warning")).toString().toStdString();
        if (!c.exifKept) {
            EXPECT_FALSE(tags.contains(QStringLiteral("IFD0:Make"))) << c.what;
            continue;
        }
        EXPECT_EQ(tags.value(QStringLiteral("IFD0:Make")).toString(), QStringLiteral("Camera Maker")) << c.what;
        // The camera block said 6; the picture written counts as upright, so viewers must not turn
        // it again.
        EXPECT_EQ(tags.value(QStringLiteral("IFD0:Orientation")).toInt(), 1) << c.what;
        EXPECT_EQ(tags.value(QStringLiteral("ExifIFD:ExifImageWidth")).toInt(), 1000) << c.what;
        EXPECT_EQ(tags.value(QStringLiteral("ExifIFD:ExifImageHeight")).toInt(), 70000) << c.what;
    }
}

TEST(CameraData, TheBlocksAreTakenFromInFrontOfThePictureData)
{
    const QByteArray exif = CameraBlock(false, Damage::None);
    // XMP uses the same marker, 0xE1, as EXIF, so the reader has to go by a block's first bytes
    // and not by its marker.
    const QByteArray xmp = QByteArray("http://ns.adobe.com/xap/1.0/\0<x/>", 33);
    struct Case {
        const char* what;
        QByteArray file;
        QByteArray exif, iptc;
    };
    QByteArray cut = JpegWith({{0xE1, exif}});
    // The segment's length still promises the whole block, but the file ends after 40 bytes. Such
    // a block is left out entirely, not handed over in part.
    cut.truncate(40);
    // In the case with blocks after the picture data, mid(2) takes off the second file's start
    // marker, so its segments follow straight on the end of the first picture. The PNG case holds
    // a good EXIF block that must not be found by searching the bytes.
    const Case cases[] = {
        {"XMP before EXIF, IPTC after", JpegWith({{0xE1, xmp}, {0xE1, exif}, {0xED, IptcBlock()}}), exif, IptcBlock()},
        {"a second EXIF block is not the first",
         JpegWith({{0xE1, exif}, {0xE1, QByteArray("Exif\0\0MM", 8)}}),
         exif,
         {}},
        {"blocks after the picture data", PlainJpeg() + JpegWith({{0xE1, exif}}).mid(2), {}, {}},
        {"a block cut short by the file's end", cut, {}, {}},
        {"no JPEG", QByteArray("\x89PNG\r\n\x1a\n", 8) + exif, {}, {}},
        {"empty", QByteArray(), {}, {}},
    };
    ScratchFolder folder;
    for (const Case& c : cases) {
        const CameraData camera = ReadCameraData(Drive(folder.Write(QStringLiteral("f.jpg"), c.file)));
        EXPECT_EQ(camera.Exif, c.exif) << c.what;
        EXPECT_EQ(camera.Iptc, c.iptc) << c.what;
    }
    // A file that cannot be opened gives empty camera data, not an exception.
    EXPECT_TRUE(ReadCameraData(QStringLiteral("C:\\no such folder\\f.jpg")).Empty());
}

TEST(CameraData, TheBlocksGoAfterTheStartOfAJpegFileOnly)
{
    const QByteArray plain = PlainJpeg();
    // Where char is signed, 0xFF would come out as -1 and fail the comparisons, hence the step
    // through uint8_t.
    const auto byte = [&plain](int i) { return int(uint8_t(plain[i])); };
    ASSERT_EQ(byte(0), 0xFF);
    ASSERT_EQ(byte(1), 0xD8);
    // After the start of image and a leading JFIF block, when there is one.
    const qsizetype expected = byte(2) == 0xFF && byte(3) == 0xE0 ? 4 + (byte(4) << 8 | byte(5)) : 2;
    // A segment's length counts its own two bytes but not the two marker bytes. A JFIF block of
    // length 16 thus ends at 2 + 2 + 16 = 20, and the blocks go there.
    EXPECT_EQ(CameraBlocksPlace(plain.constData(), plain.size()), expected);
    const QByteArray notJpeg("GIF89a", 6);
    EXPECT_EQ(CameraBlocksPlace(notJpeg.constData(), notJpeg.size()), -1);
}

}  // namespace
