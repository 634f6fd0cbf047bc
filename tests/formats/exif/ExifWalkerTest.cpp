// The directory walker on blocks built in both byte orders: display texts,
// fields, sub-directories, the section scan and hostile blocks.
#include "ExifBuilder.h"
#include "ExifTestUtil.h"

#include <gtest/gtest.h>

namespace {

QByteArray Jpeg(const TiffBlock& block) { return JpegWith({{0xE1, block.App1()}}); }

class ExifWalk : public ::testing::TestWithParam<bool> {
protected:
    TiffBlock block{GetParam()};
    const ByteOrder& order = block.order;
};

TEST_P(ExifWalk, DisplayTextsFollowTheTableRules)
{
    const int exif = block.AddIfd();
    block.Add(0, ShortEntry(order, 0x0106, {1}));               // PhotometricInterpretation
    block.Add(0, ShortEntry(order, 0x0112, {2}));               // Orientation 2 has no name
    block.Add(0, ShortEntry(order, 0x0128, {3}));               // ResolutionUnit
    block.Add(0, ShortEntry(order, 0x0102, {8, 8, 8}));         // BitsPerSample, three items
    block.Add(0, AsciiEntry(0x010E, QByteArray("ab\0cd", 5)));  // ImageDescription
    block.Add(0, AsciiEntry(0x013B, QByteArray(60, 'x')));      // Artist, cut to 50
    block.Add(0, ShortEntry(order, 0x0153, {0xFFFF}, 8));       // SSHORT shows unsigned
    block.Add(0, LongEntry(order, 0x0116, 0xFFFFFFFF));         // RowsPerStrip
    block.Add(0, {0x0301, 11, 1, order.U32(0x3F800000)});       // Gamma, FLOAT
    block.Add(0, {0xC000, 3, 1, order.U16(7)});                 // not in the table
    block.Link(0, 0x8769, exif);
    block.Add(exif, RationalEntry(order, 0x829A, {{1, 60}}));                    // ExposureTime
    block.Add(exif, RationalEntry(order, 0x829D, {{28, 10}}));                   // FNumber
    block.Add(exif, UndefinedEntry(0x9000, "0230"));                             // ExifVersion
    block.Add(exif, UndefinedEntry(0x9101, QByteArray("\x01\x02\x03\x00", 4)));  // ComponentsConfiguration
    block.Add(exif, RationalEntry(order, 0x9201, {{6, 1}}, 10));                 // ShutterSpeedValue
    block.Add(exif, ShortEntry(order, 0x9209, {0x41}));                          // Flash: fired, red-eye
    block.Add(exif, RationalEntry(order, 0x920A, {{50, 1}}));                    // FocalLength
    // A comment without a closing NUL keeps its last character.
    // A comment without a closing NUL keeps its last character.
    block.Add(exif, UndefinedEntry(0x9286, QByteArray("ASCII\0\0\0  Hello world", 21)));
    block.Add(exif, {0x9C9B, 1, 12, QByteArray("T\0i\0t\0l\0e\0!\0", 12)});  // Title, UCS-2
    block.Add(exif, ShortEntry(order, 0xA001, {1}));                         // ColorSpace

    const auto reader = ReadJpegBytes(Jpeg(block));
    const TImageInfo& info = *reader->ExifInfo;
    const std::pair<const char*, QString> expected[] = {
        {"PhotometricInterpretation", "Monochrome"},
        {"Orientation", ""},
        {"ResolutionUnit", "Centimeter"},
        {"BitsPerSample", "8, 8, 8"},
        {"ImageDescription", "ab.cd"},
        {"Artist", QString(50, 'x')},
        {"SampleFormat", "65535"},
        {"RowsPerStrip", "-1"},
        {"Gamma", "-9999.99"},
        {"ExposureTime", "1/60 sec"},
        {"FNumber", "F2.8"},
        {"ExifVersion", "\"0230\""},
        {"ComponentsConfiguration", "YCbCr"},
        {"ShutterSpeedValue", "0.0156 sec (1/64)"},
        {"Flash", "On, red-eye reduction"},
        {"FocalLength", "50.00 mm"},
        {"UserComment", "Hello world"},
        {"Title", "Title!"},  // the odd-numbered numbers but the last one
        {"ColorSpace", "sRGB"},
    };
    for (const auto& [name, value] : expected)
        EXPECT_EQ(info.TagValue(QLatin1String(name)), value) << name;
    EXPECT_EQ(info.ExifVersion, "0230");
    EXPECT_EQ(info.CommentText, "Hello world");
    for (const TTagEntry& entry : info.Tags)
        EXPECT_NE(entry.Tag, 0xC000);
    EXPECT_TRUE(info.ExifText.contains("\r\n = 7"));  // the unknown tag still has its report line
    EXPECT_TRUE(info.ExifText.contains("\r\nExposure Time = 1/60 sec"));
    const TTagEntry& exposure = info.Tags.at(size_t(info.TagIndex("exposuretime")));
    EXPECT_EQ(exposure.Format, 5);
    EXPECT_EQ(exposure.Size, 8);
    EXPECT_DOUBLE_EQ(info.TagNumber("ExposureTime"), 1.0 / 60);
}

TEST_P(ExifWalk, FieldsAndGpsDirectory)
{
    const int exif = block.AddIfd();
    const int gps = block.AddIfd();
    block.Add(0, LongEntry(order, 0x0100, 4000));
    block.Add(0, ShortEntry(order, 0x0101, {3000}));
    block.Add(0, AsciiEntry(0x010F, QByteArray(40, 'M')));
    block.Add(0, AsciiEntry(0x0110, QByteArray(45, 'm')));
    block.Add(0, AsciiEntry(0x0132, "2001:02:03 04:05:06"));
    block.Link(0, 0x8769, exif);
    block.Link(0, 0x8825, gps);
    block.Add(exif, ShortEntry(order, 0xA002, {640}));
    block.Add(gps, {0x0000, 1, 4, QByteArray("\x02\x02\0\0", 4)});
    block.Add(gps, RationalEntry(order, 0x0002, {{48, 1}, {1275, 100}, {0, 1}}));
    block.Add(gps, RationalEntry(order, 0x0007, {{23, 1}, {5, 1}, {7, 1}}));
    const auto reader = ReadJpegBytes(Jpeg(block));
    const TImageInfo& info = *reader->ExifInfo;
    EXPECT_EQ(info.Width, 640);  // the last width met wins
    EXPECT_EQ(info.Height, 3000);
    EXPECT_EQ(info.Make, QString(32, 'M'));
    EXPECT_EQ(info.Model, QString(40, 'm'));
    EXPECT_EQ(info.DateTime, "2001:02:03 04:05:06");
    // Seconds of 0: the fraction of the minutes becomes seconds.
    EXPECT_EQ(info.TagValue("GPSLatitude"), "48 Degrees 12 Minutes 45 Seconds");
    EXPECT_EQ(info.TagValue("GPSTimeStamp"), "23:5:7");
    EXPECT_EQ(info.TagIndex("GPSVersionID"), -1);
    EXPECT_EQ(info.TagValue("ImageWidth"), "4000");
    // The whole entry of a name, in any case; an empty one for a name not met.
    const TTagEntry width = info.TagByName("exifimagewidth");
    EXPECT_EQ(width.Tag, 0xA002);
    EXPECT_EQ(width.Name, "ExifImageWidth");
    EXPECT_EQ(width.Value, "640");
    EXPECT_EQ(width.Format, 3);
    const TTagEntry missing = info.TagByName("GPSVersionID");
    EXPECT_EQ(missing.Tag, 0);
    EXPECT_TRUE(missing.Name.isEmpty());
    EXPECT_TRUE(missing.Value.isEmpty());
}

TEST_P(ExifWalk, DirectoriesAreWalkedOnce)
{
    const int exif = block.AddIfd();
    block.Add(0, ShortEntry(order, 0x0112, {1}));
    block.Link(0, 0x8769, exif);
    block.Link(0, 0x014A, exif);  // a second tag pointing at the same directory
    block.Add(exif, ShortEntry(order, 0x8827, {100}));
    block.Link(exif, 0x8769, 0);     // back to IFD0
    block.Link(exif, 0xA005, exif);  // to itself
    const auto reader = ReadJpegBytes(Jpeg(block));
    const TImageInfo& info = *reader->ExifInfo;
    int orientations = 0, isos = 0;
    for (const TTagEntry& entry : info.Tags) {
        orientations += entry.Name == "Orientation";
        isos += entry.Name == "ISOSpeedRatings";
    }
    EXPECT_EQ(orientations, 1);
    EXPECT_EQ(isos, 1);
}

TEST_P(ExifWalk, HostileValuesGiveShortOrEmptyValues)
{
    block.Add(0, RawEntry(order, 0x010E, 2, 100, 0x7FFFFFF0));                   // offset far past the end
    block.Add(0, RawEntry(order, 0x0131, 2, 0xFFFFFFFF, 8));                     // a huge count
    block.Add(0, RawEntry(order, 0x0111, 4, 0x40000000, 8));                     // count x 4 past 32 bits
    block.Add(0, RawEntry(order, 0x8769, 4, 1, 0xFFFFFFF0));                     // sub-directory past the end
    block.Add(0, RawEntry(order, 0x8825, 4, 1, 0));                              // GPS directory = the header
    block.Add(0, RationalEntry(order, 0x9201, {{int64_t(0x7FFFFFFF), 1}}, 10));  // shutter of 2^-huge seconds
    block.Add(0, RationalEntry(order, 0x9202, {{1, 0}}));                        // division by zero
    block.Add(0, RationalEntry(order, 0x0100, {{int64_t(0x80000000), int64_t(0xFFFFFFFF)}}, 10));
    const auto reader = ReadJpegBytes(Jpeg(block));
    const TImageInfo& info = *reader->ExifInfo;
    EXPECT_EQ(info.TagValue("ImageDescription"), "");
    // The description past the end is left out or kept without bytes.
    const int description = info.TagIndex("ImageDescription");
    EXPECT_TRUE(description < 0 || info.Tags[size_t(description)].Size == 0);
    EXPECT_FALSE(info.TagValue("Software").isEmpty());  // as much as the block holds
    EXPECT_EQ(info.TagValue("ShutterSpeedValue"), "0.0000 sec");
    EXPECT_EQ(info.TagValue("ApertureValue"), "F0.0");
    EXPECT_EQ(info.Width, 2147483647);  // -2^31 / -1 held at the largest integer
}

TEST_P(ExifWalk, DirectoryLargerThanTheDataEndsTheWalk)
{
    block.Add(0, ShortEntry(order, 0x0112, {1}));
    QByteArray app1 = block.App1();
    app1.replace(6 + 8, 2, order.U16(5000));  // IFD0 claims 5000 entries
    const auto reader = ReadJpegBytes(JpegWith({{0xE1, app1}, {0xFE, "c"}}));
    EXPECT_EQ(reader->ErrorText, "Illegally sized directory");
    EXPECT_TRUE(reader->ExifInfo->Tags.empty());
    EXPECT_EQ(reader->CommentText(), "c");  // the scan goes on
}

TEST_P(ExifWalk, ThumbnailOfferedOnlyWithARealPlace)
{
    const int ifd1 = block.AddIfd();
    block.Add(0, ShortEntry(order, 0x0112, {1}));
    block.SetNext(0, ifd1);
    block.Add(ifd1, ShortEntry(order, 0x0103, {1}));  // uncompressed
    block.Add(ifd1, UndefinedEntry(0xC001, QByteArray("\xFF\xD8\xFF\xDB", 4) + QByteArray(300, 'a') + "\xFF\xD9"));
    const auto reader = ReadJpegBytes(Jpeg(block));
    ASSERT_TRUE(reader->HasThumbnail());
    reader->ExifInfo->ProcessThumbnailDirectory();
    EXPECT_EQ(reader->ExifInfo->ThumbnailCompression, 1);
    EXPECT_EQ(reader->ThumbnailBytes().size(), 306);
    EXPECT_EQ(reader->ThumbnailJpeg(), nullptr);  // not JPEG-compressed

    TiffBlock small(GetParam());
    const int tiny = small.AddIfd();
    small.SetNext(0, tiny);
    small.Add(tiny, ShortEntry(small.order, 0x0103, {6}));
    EXPECT_FALSE(ReadJpegBytes(Jpeg(small))->HasThumbnail());  // 256 bytes or fewer
}

TEST_P(ExifWalk, ThumbnailWithoutEndMarkerIsNone)
{
    const int ifd1 = block.AddIfd();
    block.Add(0, ShortEntry(order, 0x0112, {1}));
    block.SetNext(0, ifd1);
    block.Add(ifd1, ShortEntry(order, 0x0103, {6}));
    block.Add(ifd1, UndefinedEntry(0xC001, QByteArray("\xFF\xD8\xFF\xC4", 4) + QByteArray(400, 'b')));
    const auto reader = ReadJpegBytes(Jpeg(block));
    ASSERT_TRUE(reader->HasThumbnail());
    reader->ExifInfo->ProcessThumbnailDirectory();
    EXPECT_TRUE(reader->ThumbnailBytes().isEmpty());
    EXPECT_EQ(reader->ThumbnailJpeg(), nullptr);
}

INSTANTIATE_TEST_SUITE_P(ByteOrders, ExifWalk, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "BigEndian" : "LittleEndian"; });

TEST(ExifSections, ExifMustComeAmongTheFirstFiveSections)
{
    TiffBlock block(false);
    block.Add(0, AsciiEntry(0x010F, "First"));
    TiffBlock second(false);
    second.Add(0, AsciiEntry(0x010F, "Second"));
    const QByteArray app1 = block.App1();
    const QByteArray other = "x";

    // A second APP1 (XMP, say) is dropped and its number reused.
    auto reader = ReadJpegBytes(JpegWith({{0xE0, other}, {0xE1, app1}, {0xE1, second.App1()}, {0xFE, "note"}}));
    EXPECT_EQ(reader->ExifInfo->Make, "First");
    EXPECT_EQ(reader->SectionsUsed, 4);  // APP0, APP1, COM, SOS
    EXPECT_EQ(reader->CommentSection, 3);

    // Four sections without metadata: the scan stops on the fifth, even an EXIF one.
    reader = ReadJpegBytes(JpegWith({{0xE0, other}, {0xDB, other}, {0xDB, other}, {0xC4, other}, {0xE1, app1}}));
    EXPECT_FALSE(reader->HasExif());
    EXPECT_EQ(reader->SectionsUsed, 5);

    // EXIF sixth, after a comment: dropped.
    reader = ReadJpegBytes(
        JpegWith({{0xFE, other}, {0xDB, other}, {0xDB, other}, {0xC4, other}, {0xC4, other}, {0xE1, app1}}));
    EXPECT_TRUE(reader->HasMetadata());
    EXPECT_FALSE(reader->HasExif());
}

TEST(ExifSections, AtMostTwentySectionsAndNothingAfterTheScan)
{
    std::vector<std::pair<uint8_t, QByteArray>> segments{{0xFE, "first"}};
    for (int i = 0; i < 30; ++i)
        segments.push_back({0xFE, QByteArray::number(i)});
    auto reader = ReadJpegBytes(JpegWith(segments));
    EXPECT_EQ(reader->SectionsUsed, 20);
    EXPECT_EQ(reader->CommentText(), "18");  // the last comment read wins

    reader = ReadJpegBytes(JpegWith({{0xFE, "before"}}) + JpegWith({{0xFE, "after"}}).mid(2));
    EXPECT_EQ(reader->CommentText(), "before");
}

TEST(ExifSections, BadHeadersSetTheirErrorTexts)
{
    EXPECT_EQ(ReadJpegBytes(JpegWith({{0xE1, "Exiq\0\0II*\0\x08\0\0\0\0\0"}}))->ErrorText, "Incorrect Exif header");
    EXPECT_EQ(ReadJpegBytes(JpegWith({{0xE1, QByteArray("Exif\0\0IM*\0\x08\0\0\0\0\0", 16)}}))->ErrorText,
              "Invalid Exif alignment marker");
    EXPECT_FALSE(ReadJpegBytes("\xFF\xD9 not a jpeg")->HasMetadata());
    EXPECT_FALSE(ReadJpegBytes(QByteArray("\xFF\xD8\xFF\xFF\xFF", 5))->HasMetadata());  // ends inside fill bytes
}

TEST(ExifSections, AnXmpBlockBeforeTheExifBlockIsPassedOver)
{
    // IFD0 -> EXIF directory with the photo's 640 x 480; IFD1, the thumbnail
    // directory, gives its own 160 x 120 and padding so that it is offered.
    TiffBlock block(false);
    const ByteOrder& order = block.order;
    block.Add(0, AsciiEntry(0x010F, "Maker"));
    const int exif = block.AddIfd();
    block.Link(0, 0x8769, exif);
    block.Add(exif, ShortEntry(order, 0xA002, {640}));
    block.Add(exif, ShortEntry(order, 0xA003, {480}));
    const int thumbnail = block.AddIfd();
    block.SetNext(0, thumbnail);
    block.Add(thumbnail, ShortEntry(order, 0x0100, {160}));
    block.Add(thumbnail, ShortEntry(order, 0x0101, {120}));
    block.Add(thumbnail, UndefinedEntry(0x9286, QByteArray(400, 'x')));
    const QByteArray xmp = QByteArray("http://ns.adobe.com/xap/1.0/\0<x:xmpmeta/>", 41);

    ScratchFolder folder;
    for (const auto& segments :
         {std::vector<std::pair<uint8_t, QByteArray>>{{0xE1, xmp}, {0xE1, block.App1()}},
          std::vector<std::pair<uint8_t, QByteArray>>{{0xE0, "JFIF"}, {0xE1, xmp}, {0xE1, block.App1()}}}) {
        auto reader = ReadFile(folder.Write(QStringLiteral("xmp_first.jpg"), JpegWith(segments)));
        ASSERT_TRUE(reader->HasExif());
        EXPECT_EQ(reader->ErrorText, "<none>");
        EXPECT_EQ(reader->ExifInfo->Make, "Maker");
        ASSERT_TRUE(reader->HasThumbnail());
        reader->ExifInfo->ProcessThumbnailDirectory();
        EXPECT_TRUE(reader->ExifInfo->SummaryText().contains("Dimensions: 640 x 480"))
            << reader->ExifInfo->SummaryText().toStdString();
    }
}

}  // namespace
