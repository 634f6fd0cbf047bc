// Reading photos written by exiftool: tags and display texts, the summary, the
// embedded thumbnail, IPTC records, the TIFF road and the file-level rules.
#include "ExifBuilder.h"
#include "ExifTestUtil.h"

#include "platform/graphics/Bitmap.h"
#include "tests/support/CaseNames.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QJsonArray>
#include <gtest/gtest.h>

namespace {

// The parameter is a fixture's file name. Each test below runs on a little-endian and on a
// big-endian photo and must find the same values in both.
class ExifPhoto : public ::testing::TestWithParam<const char*> {};

TEST_P(ExifPhoto, TagsShowTheirTexts)
{
    const auto reader = ReadFile(FixturePath(GetParam()));
    ASSERT_EQ(reader->ErrorText, "<none>");
    // Checked with ASSERT, because the next line goes through ExifInfo and has to find it there.
    ASSERT_TRUE(reader->HasExif());
    const TImageInfo& info = *reader->ExifInfo;
    // These are the texts the user sees, so blanks and quotation marks count: the focal length
    // keeps its leading space, and the version is shown in quotes. 1/64 of a second is 0.015625
    // and appears as 0.0156.
    const std::pair<const char*, QString> expected[] = {
        {"Make", "Canon"},
        {"Model", "Canon PowerShot A80"},
        {"Orientation", QStringLiteral("CounterClockwise 90°")},
        {"XResolution", "72.00"},
        {"ResolutionUnit", "Inch"},
        {"YCbCrPositioning", "Centered"},
        {"ExposureTime", "1/60 sec"},
        {"FNumber", "F2.8"},
        {"ISOSpeedRatings", "200"},
        {"ExifVersion", "\"0220\""},
        {"ComponentsConfiguration", "YCbCr"},
        {"ShutterSpeedValue", "0.0156 sec (1/64)"},
        {"MaxApertureValue", "F3.1"},
        {"MeteringMode", "MultiSegment"},
        {"Flash", "On, auto mode"},
        {"FocalLength", " 7.20 mm"},
        {"UserComment", "My user comment"},
        {"ColorSpace", ""},  // 65535 (uncalibrated) has no name in the table
        {"GPSLatitudeRef", "N"},
        {"GPSLatitude", "50 Degrees 30 Minutes 15 Seconds"},
        {"GPSLongitude", "14 Degrees 30 Minutes 0 Seconds"},
        {"GPSAltitudeRef", "Sealevel"},
        {"GPSAltitude", "250/1"},
        {"GPSTimeStamp", "12:34:56"},
    };
    for (const auto& [name, value] : expected)
        EXPECT_EQ(info.TagValue(QLatin1String(name)), value) << name;
    EXPECT_EQ(info.TagIndex("GPSVersionID"), -1);  // tag number 0 is never stored
    EXPECT_EQ(info.Make, "Canon");
    // The size comes from the EXIF tags and not from the picture data.
    EXPECT_EQ(info.Width, 2048);
    EXPECT_EQ(info.Height, 1536);
    EXPECT_EQ(info.DateTime, "2008:07:14 10:20:31");  // DateTimeOriginal comes later and wins
    // The field holds the bare version, whereas the tag's display text above has quotes around it.
    EXPECT_EQ(info.ExifVersion, "0220");
    // 25 is 0x19: the lowest bit says that the flash fired, and the 0x18 stands for auto mode,
    // which matches the text "On, auto mode".
    EXPECT_EQ(info.FlashValue, 25);
    EXPECT_EQ(info.CommentText, "My user comment");
    EXPECT_EQ(info.BigEndian, QString(GetParam()) == "exif_mm.jpg");
}

// Exiftool reads the same file on its own, so a mistake shared by the expected texts and the
// reader would come to light here. Where the display differs by a fixed addition, such as " sec",
// a leading "F" or quotes, that is added to exiftool's value.
TEST_P(ExifPhoto, AgreesWithExiftoolWhereTheFormatsMatch)
{
    const QString path = FixturePath(GetParam());
    const auto reader = ReadFile(path);
    const TImageInfo& info = *reader->ExifInfo;
    const QJsonObject oracle = Exiftool(path);
    EXPECT_EQ(info.TagValue("Make"), oracle["Make"].toString());
    EXPECT_EQ(info.TagValue("Model"), oracle["Model"].toString());
    EXPECT_EQ(info.TagValue("DateTime"), oracle["ModifyDate"].toString());
    EXPECT_EQ(info.TagValue("DateTimeOriginal"), oracle["DateTimeOriginal"].toString());
    // Exiftool gives this as a JSON number, not as a string, so it is converted before the texts
    // are compared.
    EXPECT_EQ(info.TagValue("ISOSpeedRatings"), QString::number(oracle["ISO"].toInt()));
    EXPECT_EQ(info.TagValue("ExposureTime"), oracle["ExposureTime"].toString() + " sec");
    EXPECT_EQ(info.TagValue("FNumber"), "F" + QString::number(oracle["FNumber"].toDouble()));
    EXPECT_EQ(info.TagValue("ExifImageWidth"), QString::number(oracle["ExifImageWidth"].toInt()));
    EXPECT_EQ(info.TagValue("UserComment"), oracle["UserComment"].toString());
    EXPECT_EQ(info.TagValue("GPSTimeStamp"), oracle["GPSTimeStamp"].toString());
    EXPECT_EQ(info.TagValue("ExifVersion"), "\"" + oracle["ExifVersion"].toString() + "\"");
}

// GoogleTest accepts just letters, digits and underscores in test names, so a file name with a dot
// has to go through CaseName first.
INSTANTIATE_TEST_SUITE_P(BothByteOrders, ExifPhoto, ::testing::Values("exif_ii.jpg", "exif_mm.jpg"),
                         [](const auto& info) { return CaseName(QString::fromLatin1(info.param)); });

TEST(ExifSummary, ListsTheCameraLines)
{
    ScratchFolder folder;
    // Works on a copy, because the file's time is changed below and the fixture must stay as it
    // is.
    const QString path = folder.CopyFixture("exif_mm.jpg", "photo.jpg");
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    file.setFileTime(QDateTime(QDate(2020, 5, 6), QTime(12, 0)), QFileDevice::FileModificationTime);
    // Closed before reading, so the new time is in place when the reader looks at the file.
    file.close();
    const auto reader = ReadFile(path);
    // The file date is written month first: 6 May 2020 is 5/6/2020. The size is taken from the
    // file and cut to whole units of 1024 bytes. The two spaces after "Focal Length:" are the
    // separator and the value's own leading space. No line break follows the last line.
    const QString expected = QStringList{
        "File Name: photo.jpg",
        QStringLiteral("File Size: %1k").arg(QFileInfo(path).size() / 1024),
        "File Date: 5/6/2020",
        "Daviv Date: 2008:07:14 10:20:31",
        "Make (Model): Canon (Canon PowerShot A80)",
        "Dimensions: 2048 x 1536",
        "Exposure Time: 1/60 sec",
        "Focal Length:  7.20 mm",
        "Focal Length (35mm): 35.00 mm",
        "FNumber: F2.8",
        "ISO: 200",
        "Flash: Yes",
    }.join("\r\n");
    EXPECT_EQ(reader->ExifInfo->SummaryText(), expected);
}

TEST(ExifSummary, DerivesThe35mmFocalLengthOnceWhenTheFileGivesNone)
{
    // exif_ii.jpg has focal-plane resolutions in inches and no 35 mm tag:
    // 2048 x 1536 pixels at 2285.71 per inch is a 22.76 x 17.07 mm sensor.
    const auto derived = ReadFile(FixturePath("exif_ii.jpg"));
    // The entries are counted, not just looked up, because a value added twice would still be
    // found by name.
    int entries = 0;
    for (const TTagEntry& tag : derived->ExifInfo->Tags)
        entries += tag.Name == "FocalLengthin35mmFilm";
    EXPECT_EQ(entries, 1);
    // The sensor above has a diagonal of 28.45 mm and a 36 x 24 mm frame one of 43.27 mm, so the
    // 7.20 mm lens comes to 7.20 x 43.27 / 28.45 = 10.95.
    EXPECT_EQ(derived->ExifInfo->TagValue("FocalLengthin35mmFilm"), "10.95");
    EXPECT_TRUE(derived->ExifInfo->SummaryText().contains("\r\nFocal Length (35mm): 10.95\r\n"));

    const auto given = ReadFile(FixturePath("exif_mm.jpg"));
    entries = 0;
    for (const TTagEntry& tag : given->ExifInfo->Tags)
        entries += tag.Name == "FocalLengthin35mmFilm";
    // This photo brings its own 35 mm tag, so no derived entry may be put beside it.
    EXPECT_EQ(entries, 1);
}

TEST(ExifSummary, ShowsTheErrorOfAFailedRead)
{
    // The TIFF header starts with "XX", which is neither II nor MM, so no byte order can be told.
    // The comment segment after it is sound, and the error must still be the one reported.
    const QByteArray jpeg = JpegWith({{0xE1, QByteArray("Exif\0\0XX", 8) + QByteArray(20, '\0')}, {0xFE, "note"}});
    auto reader = ReadJpegBytes(jpeg);
    // The reader was given bytes and has no file, so the name for the summary is set by hand.
    reader->SourceFile = "C:\\x.jpg";
    // After an error the summary holds the name as given and the error, without any camera lines.
    EXPECT_EQ(reader->ExifInfo->SummaryText(), "File Name: C:\\x.jpg\r\nExif Error: Invalid Exif alignment marker");
}

// Keeps everything up to and including the first end marker: with FF D9 at position 6, the first 8
// bytes remain. Bytes without the marker come back whole.
QByteArray CutAtFirstEnd(const QByteArray& bytes)
{
    const int end = bytes.indexOf("\xFF\xD9");
    return end < 0 ? bytes : bytes.left(end + 2);
}

TEST(ExifThumbnail, BytesEqualExiftoolsThumbnailCutAtItsFirstEndMarker)
{
    for (const char* name : {"exif_ii.jpg", "exif_mm.jpg", "progressive.jpg"}) {
        const QString path = FixturePath(name);
        const auto reader = ReadFile(path);
        // ASSERT ends the test at the first photo without a thumbnail, since the comparisons below
        // would say nothing about it.
        ASSERT_TRUE(reader->HasThumbnail()) << name;
        const QByteArray bytes = reader->ThumbnailBytes();
        // A start marker followed directly by a quantisation table, with no JFIF or EXIF segment
        // between them.
        EXPECT_TRUE(bytes.startsWith("\xFF\xD8\xFF\xDB")) << name;
        // Exiftool returns the full stored length, while the reader stops at the end marker, so
        // exiftool's bytes are cut the same way before comparing.
        EXPECT_EQ(bytes, CutAtFirstEnd(ExiftoolBinary(path, "ThumbnailImage"))) << name;
    }
}

TEST(ExifThumbnail, JpegPictureComesFromTheThumbnailDirectory)
{
    const QString path = FixturePath("progressive.jpg");
    const auto reader = ReadFile(path);
    EXPECT_EQ(reader->ThumbnailJpeg(), nullptr);  // compression unknown until the walk
    // This walk fills in the compression, so it has to come before ThumbnailJpeg can give a
    // picture.
    reader->ExifInfo->ProcessThumbnailDirectory();
    EXPECT_EQ(reader->ExifInfo->ThumbnailCompression, 6);
    const std::unique_ptr<TJPEGImage> picture = reader->ThumbnailJpeg();
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(picture->Width(), 160);
    EXPECT_EQ(picture->Height(), 120);
    // The thumbnail's pixels are those of the picture exiftool stored.
    const QImage decoded = picture->Bitmap().ToQImage();
    // Qt decodes the bytes exiftool took out, which gives a picture the reader had no part in. Two
    // points far apart would also show a shifted or mirrored image.
    QImage oracle;
    ASSERT_TRUE(oracle.loadFromData(ExiftoolBinary(path, "ThumbnailImage"), "JPG"));
    EXPECT_EQ(decoded.pixel(10, 10), oracle.pixel(10, 10));
    EXPECT_EQ(decoded.pixel(150, 100), oracle.pixel(150, 100));
}

TEST(ExifThumbnail, TagsOfTheThumbnailDirectory)
{
    const QString path = FixturePath("exif_ii.jpg");
    const auto reader = ReadFile(path);
    reader->ExifInfo->ProcessThumbnailDirectory();
    // exiftool gives the thumbnail's place in the file; the tag counts from the TIFF header.
    const QJsonObject oracle = Exiftool(path, {"-n", "-IFD1:all"});
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // The six bytes "Exif" and two zeros stand before the TIFF header, so the header begins right
    // after them. A thumbnail at 1000 in a file whose header is at 12 has 988 in its tag.
    const int tiffHeader = file.readAll().indexOf(QByteArray("Exif\0\0", 6)) + 6;
    QStringList lines;
    TTagEntry entry;
    // The cursor goes back to the start first; NextTag then moves it on by one entry per call and
    // returns false at the end.
    reader->ExifInfo->ResetTagCursor();
    while (reader->ExifInfo->NextTag(0, entry))
        lines << entry.Description + " = " + entry.Value;
    EXPECT_EQ(lines,
              QStringList({
                  "Compression = Jpeg",
                  "XResolution = 72.00",
                  "YResolution = 72.00",
                  "Resolution Unit = Inch",
                  "JPEGInterchange Format = " + QString::number(oracle["ThumbnailOffset"].toInt() - tiffHeader),
                  "JPEGInterchange Format Length = " + QString::number(oracle["ThumbnailLength"].toInt()),
              }));
}

TEST(ExifThumbnail, JfifThumbnailIsNotOffered)
{
    const auto reader = ReadFile(FixturePath("thumb_jfif.jpg"));
    // There is a thumbnail as far as HasThumbnail can tell, yet neither its bytes nor a picture
    // are handed out. Callers must therefore test the result of ThumbnailJpeg, too.
    ASSERT_TRUE(reader->HasThumbnail());
    reader->ExifInfo->ProcessThumbnailDirectory();
    // The compression is known at this point, so the missing picture below cannot be put down to a
    // walk that was not done.
    EXPECT_EQ(reader->ExifInfo->ThumbnailCompression, 6);
    EXPECT_TRUE(reader->ThumbnailBytes().isEmpty());
    EXPECT_EQ(reader->ThumbnailJpeg(), nullptr);
}

// The return value and the pointer say different things. False means that there is no embedded
// thumbnail to use, and true with a null pointer means that one was indicated but gave no picture.
TEST(ExifThumbnail, CatalogueReaderGivesThePictureOrTellsWhyNot)
{
    std::unique_ptr<TGraphic> thumbnail;
    EXPECT_TRUE(ReadEmbeddedThumbnail(Drive(FixturePath("progressive.jpg")), thumbnail));
    ASSERT_NE(thumbnail, nullptr);
    EXPECT_EQ(thumbnail->ClassName(), "TJPEGImage");
    EXPECT_EQ(thumbnail->Width(), 160);
    EXPECT_EQ(thumbnail->Height(), 120);

    // The pointer still holds the picture of the call before, so this also checks that an old
    // picture is not left in it.
    EXPECT_TRUE(ReadEmbeddedThumbnail(Drive(FixturePath("thumb_jfif.jpg")), thumbnail));
    EXPECT_EQ(thumbnail, nullptr);  // usable place, but no picture to be had: load the file
    EXPECT_FALSE(ReadEmbeddedThumbnail(Drive(FixturePath("comment_only.jpg")), thumbnail));
    EXPECT_FALSE(ReadEmbeddedThumbnail(Drive(FixturePath("no-such-file.jpg")), thumbnail));

    // Bytes that look like a thumbnail but are no JPEG: no picture, no exception.
    TiffBlock block(false);
    // A second directory that says compression 6 but has no offset or length for a thumbnail. The
    // bytes with a JPEG's beginning and end sit in an unrelated tag, with 300 letters between them
    // that cannot be decoded.
    const int ifd1 = block.AddIfd();
    block.Add(0, ShortEntry(block.order, 0x0112, {1}));
    // Without this link the second directory would be in the block, but no reader would get to it.
    block.SetNext(0, ifd1);
    block.Add(ifd1, ShortEntry(block.order, 0x0103, {6}));
    block.Add(ifd1, UndefinedEntry(0xC001, QByteArray("\xFF\xD8\xFF\xDB", 4) + QByteArray(300, 'z') + "\xFF\xD9"));
    ScratchFolder folder;
    const QString damaged = folder.Write("damaged.jpg", JpegWith({{0xE1, block.App1()}}));
    EXPECT_TRUE(ReadEmbeddedThumbnail(Drive(damaged), thumbnail));
    EXPECT_EQ(thumbnail, nullptr);
}

TEST(ExifIptc, LinesAndMergedKeywordsMatchExiftool)
{
    const QString path = FixturePath("exif_ii.jpg");
    const auto reader = ReadFile(path);
    // Section 0 stands for no IPTC data, as the last check of this test shows with a file that has
    // none.
    ASSERT_NE(reader->IptcSection, 0);
    ASSERT_NE(reader->IptcInfo, nullptr);
    // Parsing to strings gives one line for each dataset, so the two keywords stay apart and keep
    // their spelling.
    const QStringList lines = reader->IptcInfo->ParseToStrings(reader->Sections[reader->IptcSection].Data);
    const QJsonObject oracle = Exiftool(path, {"-IPTC:all"});
    const QJsonArray keywords = oracle["Keywords"].toArray();
    EXPECT_EQ(lines,
              QStringList({
                  "Object name = " + oracle["ObjectName"].toString(),
                  "Keywords = " + keywords.at(0).toString(),
                  "Keywords = " + keywords.at(1).toString(),
                  "ByLine = " + oracle["By-line"].toString(),
                  "City = " + oracle["City"].toString(),
                  "Image caption = " + oracle["Caption-Abstract"].toString(),
              }));
    EXPECT_EQ(lines.at(2), "Keywords = Sea, sun");
    // Parsing the owner's section fills the named fields instead, where the keywords share one
    // value.
    reader->IptcInfo->ParseOwnerSection();
    // The keyword "Sea, sun" contains a comma itself. In the merged value the words are in small
    // letters, and no space follows the comma.
    EXPECT_EQ(IptcValue(*reader->IptcInfo, "keywords"), "sea,sun");
    // A field for which the file has no dataset reads as a dash.
    EXPECT_EQ(IptcValue(*reader->IptcInfo, "Urgency"), "-");

    // Another file: its own datasets, or none.
    const auto other = ReadFile(FixturePath("exif_mm.jpg"));
    ASSERT_NE(other->IptcInfo, nullptr);
    // Each reader has to parse its own section before its fields can be asked for; the city here
    // must come from this file.
    other->IptcInfo->ParseOwnerSection();
    EXPECT_EQ(IptcValue(*other->IptcInfo, "City"), "Praha");
    EXPECT_EQ(ReadFile(FixturePath("comment_only.jpg"))->IptcSection, 0);
}

TEST(ExifFile, CommentOnlyJpeg)
{
    const auto reader = ReadFile(FixturePath("comment_only.jpg"));
    EXPECT_EQ(reader->ErrorText, "<none>");
    // A comment alone counts as metadata and makes the read succeed, although there is neither
    // EXIF data nor a thumbnail.
    EXPECT_TRUE(reader->HasMetadata());
    EXPECT_FALSE(reader->HasExif());
    EXPECT_FALSE(reader->HasThumbnail());
    EXPECT_EQ(reader->CommentText(), "Only a comment");
}

TEST(ExifFile, JpegWithoutMetadataStopsOnTheFifthSection)
{
    const auto reader = ReadFile(FixturePath("plain.jpg"));
    EXPECT_FALSE(reader->HasMetadata());
    EXPECT_EQ(reader->ErrorText, "Not an EXIF file");
    // The reader gives up after five sections when none of them held metadata; it does not go on
    // through the whole picture.
    EXPECT_EQ(reader->SectionsUsed, 5);
}

TEST(ExifFile, RoadIsChosenByTheLowerCasedExtension)
{
    ScratchFolder folder;
    // The same JPEG is copied under each name, so any difference in the result comes from the
    // extension alone.
    const struct {
        const char* name;
        bool read;
        const char* error;
    } cases[] = {
        {"a.JPG", true, "<none>"},
        {"b.jpe", true, "<none>"},
        {"c.jpeg", true, "<none>"},
        {"d.jif", false, "Not an EXIF file"},
        {"e.png", false, "Not an EXIF file"},
        {"f.tif", false, "Not an EXIF file"},  // JPEG bytes do not start with II or MM
    };
    for (const auto& c : cases) {
        // A new reader for each case, so that no error text or EXIF data is carried over from the
        // one before.
        TimgData reader(255);
        EXPECT_EQ(reader.ReadMetadata(Drive(folder.CopyFixture("exif_ii.jpg", c.name))), c.read) << c.name;
        EXPECT_EQ(reader.ErrorText, c.error) << c.name;
        EXPECT_EQ(reader.HasExif(), c.read) << c.name;
    }
    TimgData missing(255);
    // A missing file makes the read return false and raises nothing.
    EXPECT_FALSE(missing.ReadMetadata(Drive(FixturePath("no-such-file.jpg"))));
    EXPECT_EQ(missing.ErrorText, "");
}

TEST(ExifFile, TiffFileGivesItsFirstDirectoryAndNoThumbnail)
{
    ScratchFolder folder;
    // The same TIFF under two extensions, the second in capitals: a NEF file is read as a TIFF as
    // well, and the case of the letters makes no difference.
    for (const char* name : {"camera.tif", "camera.NEF"}) {
        const QString path = folder.CopyFixture("exif.tif", name);
        const auto reader = ReadFile(path);
        EXPECT_EQ(reader->ErrorText, "<none>") << name;
        const QJsonObject oracle = Exiftool(path);
        EXPECT_EQ(reader->ExifInfo->TagValue("Make"), oracle["Make"].toString());
        EXPECT_EQ(reader->ExifInfo->TagValue("Model"), oracle["Model"].toString());
        EXPECT_EQ(reader->ExifInfo->TagValue("Artist"), oracle["Artist"].toString());
        EXPECT_EQ(reader->ExifInfo->DateTime, "2009:01:02 03:04:05");
        // Unlike in the JPEG photos, these are the dimensions of the TIFF's small picture itself.
        EXPECT_EQ(reader->ExifInfo->Width, 16);
        EXPECT_EQ(reader->ExifInfo->Height, 12);
        EXPECT_FALSE(reader->HasThumbnail());
        // Looked at after the read is over: the mode must not still be on by then.
        EXPECT_FALSE(reader->TiffMode);
    }
}

TEST(ExifFile, TruncatedFilesReadWithoutRaising)
{
    QFile file(FixturePath("exif_ii.jpg"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray whole = file.readAll();
    ScratchFolder folder;
    // The shortest cut falls inside the start marker, the next ones in or just after the first
    // segment's header, and the longer ones further into the file, so different steps of the
    // reader run out of bytes.
    for (int length : {1, 2, 3, 6, 30, 200, 700, 2000, 6000}) {
        TimgData reader(255);
        // The result is not checked, since a cut file may or may not yield something. The test
        // fails if an exception gets out of one of these calls or the program crashes.
        reader.ReadMetadata(Drive(folder.Write(QStringLiteral("cut%1.jpg").arg(length), whole.left(length))));
        reader.HasThumbnail();
        reader.ThumbnailBytes();
        // When the cut comes before the EXIF block, no ExifInfo is made, and there is no summary
        // to ask for.
        if (reader.ExifInfo)
            reader.ExifInfo->SummaryText();
    }
}

}  // namespace
