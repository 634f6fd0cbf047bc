// IPTC datasets: the two parsers, merging of repeatable datasets, the table
// operations and damaged blocks.
#include "formats/exif/Iptc.h"
#include "ExifTestUtil.h"
#include "formats/exif/CameraData.h"

#include <QBuffer>
#include <QImage>
#include <QJsonArray>

#include <gtest/gtest.h>

namespace {

QByteArray Dataset(int record, int dataset, const QByteArray& value)
{
    QByteArray bytes;
    bytes += char(0x1C);
    bytes += char(record);
    bytes += char(dataset);
    bytes += char(value.size() >> 8);
    bytes += char(value.size() & 0xFF);
    return bytes + value;
}

// An APP13 section: length bytes, the Photoshop signature and one IPTC resource.
QByteArray Block(const QByteArray& datasets)
{
    return QByteArray("\0\0Photoshop 3.0\0008BIM\x04\x04\0\0", 24) + QByteArray(4, '\0') + datasets
        + QByteArray(2, '\0');
}

TEST(Iptc, ParsersListNamedDatasetsAndMergeRepeatableOnes)
{
    const QByteArray block
        = Block(Dataset(1, 90, "\x1B%G") + Dataset(2, 0, QByteArray("\0\x04", 2)) + Dataset(2, 5, "Beach")
                + Dataset(2, 25, "sea") + Dataset(2, 25, "Sea, sun") + Dataset(2, 200, "private")
                + Dataset(1, 20, "envelope") + Dataset(8, 10, "ab") + Dataset(2, 25, "New York"));
    TIPTCdata iptc(nullptr);
    EXPECT_EQ(iptc.ParseToStrings(block),
              QStringList({
                  "Object name = Beach",
                  "Keywords = sea",
                  "Keywords = Sea, sun",
                  "Subfile = ab",
                  "Keywords = New York",
              }));
    iptc.ParseBlock(block);
    ASSERT_EQ(iptc.IptcTags.size(), 4u);
    EXPECT_EQ(iptc.IptcTags.at(0).Name, "ObjectName");
    EXPECT_EQ(iptc.IptcTags.at(1).Name, "Keywords");
    EXPECT_EQ(iptc.IptcTags.at(1).Value, "sea,sun,New,York");  // blanks end items too
    EXPECT_EQ(iptc.IptcTags.at(2).Name, "");                   // 2:200 is kept without a name
    EXPECT_EQ(iptc.IptcTags.at(2).Tag, 200);
    EXPECT_EQ(iptc.IptcTags.at(2).Value, "private");
    EXPECT_EQ(iptc.IptcTags.at(2).Size, 64);
    EXPECT_EQ(iptc.IptcTags.at(3).Name, "Subfile");
    EXPECT_EQ(iptc.IptcTags.at(3).Record, 8);
    EXPECT_EQ(iptc.IptcTags.at(3).Size, 2);
}

TEST(Iptc, DamagedBlocks)
{
    TIPTCdata iptc(nullptr);
    // Without the signature the search starts at position 13.
    EXPECT_EQ(iptc.ParseToStrings(QByteArray(12, 'x') + Dataset(2, 90, "Praha") + "..."),
              QStringList({"City = Praha"}));
    EXPECT_TRUE(iptc.ParseToStrings(QByteArray(11, 'x') + Dataset(2, 90, "Praha").left(3) + "...").isEmpty());
    // A dataset running past the end gives what is there.
    EXPECT_EQ(iptc.ParseToStrings(QByteArray("Photoshop 3.0\0", 14) + Dataset(2, 90, "Prague").left(8)),
              QStringList({"City = Pra"}));
    // No marker followed by record 2 or 8: nothing.
    EXPECT_TRUE(iptc.ParseToStrings(Block(Dataset(1, 90, "x") + Dataset(3, 5, "y"))).isEmpty());
    QByteArray huge = Block(Dataset(2, 5, "a"));
    huge.append(QByteArray("\x1C\x02\x05\xFF\xFF", 5));
    iptc.ParseBlock(huge);
    EXPECT_EQ(IptcValue(iptc, "ObjectName"), "a");
}

TEST(Iptc, TableOperations)
{
    TIPTCdata iptc(nullptr);
    EXPECT_EQ(iptc.SetTagValue("Unknown", "x"), -1);
    EXPECT_EQ(iptc.AppendTagValue("Unknown", "x"), -1);
    EXPECT_EQ(iptc.SetTagValue("city", "Brno"), 0);
    EXPECT_EQ(iptc.IptcTags.at(0).Name, "City");
    EXPECT_EQ(iptc.IptcTags.at(0).Description, "City");
    EXPECT_EQ(iptc.SetTagValue("City", "Praha"), 0);  // replaced
    EXPECT_EQ(iptc.SetTagValue("City", ""), 0);       // an empty value changes nothing
    EXPECT_EQ(IptcValue(iptc, "CITY"), "Praha");
    EXPECT_EQ(iptc.AppendTagValue("SuppCategory", "a b"), 1);
    EXPECT_EQ(iptc.AppendTagValue("SuppCategory", "B,c"), 1);
    EXPECT_EQ(IptcValue(iptc, "SuppCategory"), "a,b,c");
    EXPECT_EQ(iptc.AppendTagValue("Keywords", "\"New York\""), 2);
    EXPECT_EQ(IptcValue(iptc, "Keywords"), "\"New York\"");
    EXPECT_EQ(iptc.TagIndex("keywords"), 2);
    EXPECT_EQ(iptc.TagIndex("Urgency"), -1);

    // AddTagValue merges into repeatable datasets and replaces the others.
    EXPECT_EQ(iptc.AddTagValue("Keywords", "sea"), 2);
    EXPECT_EQ(IptcValue(iptc, "Keywords"), "\"New York\",sea");
    EXPECT_EQ(iptc.AddTagValue("city", "Brno"), 0);
    EXPECT_EQ(IptcValue(iptc, "City"), "Brno");
    EXPECT_EQ(iptc.AddTagValue("Urgency", "5"), 3);
    EXPECT_EQ(iptc.AddTagValue("Unknown", "x"), -1);
    EXPECT_EQ(iptc.TagValueOrDefault("URGENCY", "none"), "5");
    EXPECT_EQ(iptc.TagValueOrDefault("ObjectName", "none"), "none");
    EXPECT_EQ(iptc.SetTagDescription("City", "Town"), 0);
    EXPECT_EQ(iptc.SetTagDescription("City", ""), 0);  // an empty text changes nothing
    EXPECT_EQ(iptc.IptcTags.at(0).Description, "Town");
    EXPECT_EQ(iptc.SetTagDescription("ObjectName", "Title"), -1);
    iptc.RemoveTag("suppcategory");
    iptc.RemoveTag("ObjectName");  // not there: nothing happens
    ASSERT_EQ(iptc.IptcTags.size(), 3u);
    EXPECT_EQ(iptc.IptcTags.at(1).Name, "Keywords");  // the later ones moved down
    EXPECT_EQ(iptc.TagIndex("Urgency"), 2);
    EXPECT_EQ(iptc.IptcTagCount(), 3);
    EXPECT_EQ(iptc.GetTag(2).Value, "5");
    EXPECT_TRUE(iptc.HasData());
    iptc.SetIptcTagCount(1);  // the entries past the count go
    EXPECT_EQ(iptc.IptcTagCount(), 1);
    EXPECT_EQ(iptc.GetTag(0).Name, "City");
    iptc.Clear();
    EXPECT_TRUE(iptc.IptcTags.empty());
    EXPECT_FALSE(iptc.HasData());
}

// The table as the APP13 block of a JPEG file: one dataset per entry in one
// IPTC resource of the Photoshop block.
QByteArray App13Of(const TIPTCdata& iptc)
{
    QByteArray datasets;
    for (const TTagEntry& entry : iptc.IptcTags)
        datasets += Dataset(entry.Record, entry.Tag, entry.Value.toLatin1());
    const int size = datasets.size();
    QByteArray resource = QByteArray("8BIM\x04\x04\0\0", 8);
    resource += char(size >> 24);
    resource += char(size >> 16);
    resource += char(size >> 8);
    resource += char(size);
    resource += datasets;
    if (size % 2)
        resource += '\0';
    return QByteArray("Photoshop 3.0\0", 14) + resource;
}

// A JPEG picture written by Qt carrying the table's datasets in the place the
// camera data goes.
QByteArray JpegCarrying(const TIPTCdata& iptc)
{
    QImage image(8, 8, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPG");
    CameraData camera;
    camera.Iptc = App13Of(iptc);
    const qsizetype at = CameraBlocksPlace(jpeg.constData(), jpeg.size());
    return jpeg.left(at) + CameraBlocks(camera, 8, 8) + jpeg.mid(at);
}

// Tags added, written into a photo, read back by exiftool and by ReadFromFile,
// then one removed and the photo written again.
TEST(Iptc, TagsAddedWrittenReadBackAndRemoved)
{
    ScratchFolder folder;
    TIPTCdata iptc(nullptr);
    ASSERT_EQ(iptc.AddTagValue("ObjectName", "Beach"), 0);
    ASSERT_EQ(iptc.AddTagValue("City", "Praha"), 1);
    ASSERT_EQ(iptc.AddTagValue("Keywords", "sea"), 2);
    ASSERT_EQ(iptc.AddTagValue("Keywords", "Sea sun"), 2);
    const QString first = folder.Write("first.jpg", JpegCarrying(iptc));
    QJsonObject read = Exiftool(first, {"-IPTC:all"});
    EXPECT_EQ(read.value("ObjectName").toString(), "Beach");
    EXPECT_EQ(read.value("City").toString(), "Praha");
    EXPECT_EQ(read.value("Keywords").toString(), "sea,sun");

    TIPTCdata back(nullptr);
    ASSERT_TRUE(back.ReadFromFile(Drive(first)));
    EXPECT_EQ(back.TagValueOrDefault("city", "-"), "Praha");
    EXPECT_EQ(back.TagValueOrDefault("Keywords", "-"), "sea,sun");
    EXPECT_EQ(back.TagValueOrDefault("Urgency", "-"), "-");

    back.RemoveTag("City");
    const QString second = folder.Write("second.jpg", JpegCarrying(back));
    read = Exiftool(second, {"-IPTC:all"});
    EXPECT_FALSE(read.contains("City"));
    EXPECT_EQ(read.value("ObjectName").toString(), "Beach");
    ASSERT_TRUE(back.ReadFromFile(Drive(second)));
    EXPECT_EQ(back.TagIndex("City"), -1);
    EXPECT_EQ(back.IptcTags.size(), 2u);

    // A photo without IPTC data leaves the table empty; so does an empty file.
    TIPTCdata none(nullptr);
    const QString plain = folder.Write("plain.jpg", JpegCarrying(none));
    EXPECT_FALSE(back.ReadFromFile(Drive(plain)));
    EXPECT_TRUE(back.IptcTags.empty());
    EXPECT_FALSE(back.ReadFromFile(Drive(folder.Write("empty.jpg", {}))));
}

TEST(Iptc, MergedValuesQuoteWhatNeedsQuoting)
{
    EXPECT_EQ(MergeCommaText("", "sea"), "sea");
    EXPECT_EQ(MergeCommaText("sea", "Sea, sun"), "sea,sun");
    EXPECT_EQ(MergeCommaText("\"a, b\"", "\"say \"\"hi\"\"\""), "\"a, b\",\"say \"\"hi\"\"\"");
}

}  // namespace
