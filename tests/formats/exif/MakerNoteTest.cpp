// Maker notes built as each maker lays them out, in both byte orders, read by
// TmsInfo and read back by exiftool.
#include "ExifBuilder.h"
#include "ExifTestUtil.h"

#include <QJsonArray>
#include <gtest/gtest.h>

namespace {

using NoteMaker = std::function<QByteArray(const ByteOrder& order, uint32_t noteOffset)>;

// A photo whose EXIF directory holds ExifVersion, the maker note and a width
// after it (to show the byte order is the block's again after the note).
QByteArray PhotoWithNote(bool bigEndian, const QByteArray& make, const QByteArray& model, const QByteArray& exifVersion,
                         const NoteMaker& note)
{
    TiffBlock block(bigEndian);
    const int exif = block.AddIfd();
    block.Add(0, AsciiEntry(0x010F, make));
    block.Add(0, AsciiEntry(0x0110, model));
    block.Link(0, 0x8769, exif);
    block.Add(exif, UndefinedEntry(0x9000, exifVersion));
    // The note is built twice: here with offset 0, just to learn its size for the count field, and
    // again through placed with the offset the block gives it. A NoteMaker must therefore return
    // the same number of bytes for every offset, or the count would not match the bytes written.
    BuiltEntry makerNote{0x927C, 7, uint32_t(note(block.order, 0).size()), QByteArray()};
    // The note maker is captured by reference and the byte order by value, so this entry must not
    // be used after PhotoWithNote has returned.
    makerNote.placed = [&note, order = block.order](uint32_t offset) { return note(order, offset); };
    block.Add(exif, makerNote);
    // 640 is 0x0280. In the wrong byte order it would read as 0x8002, which is 32770, and the tag
    // 0xA002 as 0x02A0, so an order left over from the note cannot pass for the right width.
    block.Add(exif, ShortEntry(block.order, 0xA002, {640}));
    return JpegWith({{0xE1, block.App1()}});
}

// Skipping empty parts drops the piece a closing line break would leave, and any blank line with
// it, so the tests compare lines with text only.
QStringList MakerLines(const TImageInfo& info) { return info.MakerNoteText.split("\r\n", Qt::SkipEmptyParts); }

int MakerEntries(const TImageInfo& info)
{
    int count = 0;
    // The comparison adds 1 for a match and 0 otherwise. The tests take Kind 1 as the mark of an
    // entry that came from the maker note.
    for (const TTagEntry& entry : info.Tags)
        count += entry.Kind == 1;
    return count;
}

// Every test runs once per byte order, the parameter being true for big endian. GoogleTest builds
// a new fixture for each run, so the scratch folder and its file are not shared between runs.
class MakerNote : public ::testing::TestWithParam<bool> {
protected:
    bool big = GetParam();
    ScratchFolder folder;

    QJsonObject Oracle(const QByteArray& jpeg, const QStringList& options)
    {
        return Exiftool(folder.Write("note.jpg", jpeg), options);
    }
};

TEST_P(MakerNote, CanonSettingsAndCustomFunctions)
{
    const NoteMaker note = [](const ByteOrder& o, uint32_t offset) {
        QByteArray settings;
        // Only 17 of the 34 items are listed and the others are zero. The first is the length in
        // bytes, 34 * 2 = 68. Counted from 0, item 13 is 65535, which is -1 as a signed 16-bit
        // number and shows as Contrast = Low; item 16 is 17 and shows as CCD ISO = 100.
        const uint32_t items[34] = {68, 1, 0, 1, 2, 1, 0, 0, 0, 0, 0, 0, 0, 65535, 0, 1, 17};
        for (uint32_t item : items)
            settings += o.U16(item);
        // An item of tag 0x0F has the function number in its high byte and the setting in its low
        // byte: 0x0101 gives Noise Reduction On and 0x0300 gives Mirror Lockup Disable. The raw
        // line shows the same items as 257, 768, 1025.
        return CanonNote(o, offset,
                         {
                             {0x01, 3, 34, settings},
                             {0x02, 3, 1, o.U16(9)},  // a Skip row
                             AsciiEntry(0x06, "IMG:EOS 10D JPEG"),
                             AsciiEntry(0x07, "Firmware 1.0.0"),
                             LongEntry(o, 0x08, 1001234),
                             AsciiEntry(0x09, "Jan Novak"),
                             ShortEntry(o, 0x0F, {0x0101, 0x0300, 0x0401}),  // three items: the last is never decoded
                             ShortEntry(o, 0x99, {5}),                       // not in the table
                         });
    };
    const QByteArray jpeg = PhotoWithNote(big, "Canon", "Canon EOS 10D", "0220", note);
    const auto reader = ReadJpegBytes(jpeg);
    // This refers to data the reader holds, so the reader has to outlive every use of info.
    const TImageInfo& info = *reader->ExifInfo;
    ASSERT_TRUE(info.MakerNoteDecoded);
    const QStringList lines = MakerLines(info);
    // Seventeen listed values and seventeen zeros make up the 34 items; the raw text includes the
    // length item too.
    const QString settingsText
        = "68, 1, 0, 1, 2, 1, 0, 0, 0, 0, 0, 0, 0, 65535, 0, 1, 17" + QString(", 0").repeated(17);
    // The order counts: the decoded lines of a tag come before its raw line, and the tags follow
    // each other as in the note. Focus Mode appears twice. Tag 0x99 still gets a line, as Unknown,
    // while the Skip row 0x02 gets none.
    const QStringList expected = {
        "Macro mode = Macro",
        "Self Timer = 1",
        "Compression Rate = Fine",
        "Flash Mode = On",
        "Drive Mode = Continuous",
        "Focus Mode = One-Shot",
        "Image Size = Large",
        "Easy Shoot = Full Auto",
        "Contrast = Low",
        "Saturation = Normal",
        "Sharpness = High",
        "CCD ISO = 100",
        "Metering Mode = Normal",
        "AF Point = Normal",
        "Exposure Mode = Normal",
        "Long focal = 0",
        "Short focal = 0",
        "Focal Units = 0",
        "Flash Details = 0",
        "Focus Mode = Normal",
        "ExposureInfo1 = " + settingsText,
        "ImageType = \"IMG:EOS 10D JPEG\"",
        "FirmwareVersion = \"Firmware 1.0.0\"",
        "ImageNumber = 1001234",
        "OwnerName = \"Jan Novak\"",
        "Noise Reduction =  On",
        "Mirror Lockup = Disable",
        "CustomFunctions = 257, 768, 1025",
        "Unknown = 5",
    };
    EXPECT_EQ(lines, expected);
    EXPECT_EQ(info.TagValue("ExposureInfo1"), settingsText);
    EXPECT_EQ(info.TagValue("OwnerName"), "\"Jan Novak\"");
    // The six are 0x01, 0x06 to 0x09 and 0x0F. The decoded settings are lines of text only and add
    // no entries of their own.
    EXPECT_EQ(MakerEntries(info), 6);  // no entry for the Skip and the unknown tag
    EXPECT_EQ(info.Width, 640);

    // With -n exiftool gives stored numbers instead of its own wording, so they can be compared
    // with the values put into the note.
    const QJsonObject oracle = Oracle(jpeg, {"-n", "-MakerNotes:all"});
    // TagValue keeps the quotes put round text values; exiftool's value has none, so they are
    // added before comparing.
    EXPECT_EQ("\"" + oracle["OwnerName"].toString() + "\"", info.TagValue("OwnerName"));
    EXPECT_EQ("\"" + oracle["CanonImageType"].toString() + "\"", info.TagValue("ImageType"));
    EXPECT_EQ(QString::number(oracle["FileNumber"].toInt()), info.TagValue("ImageNumber"));
    EXPECT_EQ(oracle["MacroMode"].toInt(), 1);
    EXPECT_EQ(oracle["ContinuousDrive"].toInt(), 1);
}

TEST_P(MakerNote, NikonWithExifVersion0220CountsOffsetsFromItsOwnHeader)
{
    // The offset goes unused because positions inside this note do not depend on where the block
    // places it.
    const NoteMaker note = [](const ByteOrder& o, uint32_t) {
        return NikonType3Note(o,
                              {
                                  UndefinedEntry(0x01, "0210"),
                                  ShortEntry(o, 0x02, {0, 200}),
                                  AsciiEntry(0x04, "FINE "),
                                  {0x0A, 5, 1, o.Rationals({{1, 1}})},  // a Skip row
                                  RationalEntry(o, 0x84, {{18, 1}, {70, 1}, {35, 10}, {45, 10}}),
                                  AsciiEntry(0x8D, "MODE1"),
                              });
    };
    const QByteArray jpeg = PhotoWithNote(big, "NIKON CORPORATION", "NIKON D70", "0220", note);
    const auto reader = ReadJpegBytes(jpeg);
    const TImageInfo& info = *reader->ExifInfo;
    // The rationals 18/1, 70/1, 35/10 and 45/10 become the focal range 18.0-70.0 and the apertures
    // F3.5-F4.5. Six entries give five lines, as the Skip row leaves none.
    EXPECT_EQ(MakerLines(info),
              QStringList({
                  "Family ID = \"0210\"",
                  "ISO Speed = 0, 200",
                  "Quality = \"FINE \"",
                  "Lens information = 18.0-70.0(mm)  F3.5-F4.5",
                  "Color Mode = Mode1 (sRGB)",
              }));
    // The lookup uses the tag's name, LensInformation, not the label Lens information that the
    // text line shows.
    EXPECT_EQ(info.TagValue("LensInformation"), "18.0-70.0(mm)  F3.5-F4.5");

    const QJsonObject oracle = Oracle(jpeg, {"-n", "-MakerNotes:all"});
    // The stored value ends in a blank, which the text above keeps; trimming makes this check
    // independent of what exiftool does with it.
    EXPECT_EQ(oracle["Quality"].toString().trimmed(), "FINE");
    EXPECT_EQ(oracle["ISO"].toString(), "0 200");
    EXPECT_EQ(oracle["Lens"].toString(), "18 70 3.5 4.5");
    EXPECT_EQ(oracle["ColorHue"].toString(), "MODE1");
}

TEST_P(MakerNote, OldNikonNoteWithHeaderUsesTheFirstTable)
{
    const NoteMaker note = [](const ByteOrder& o, uint32_t offset) {
        // The prefix holds zero bytes, so its length of 8 is given; without it the array would end
        // after "Nikon". Tag 0x04 tells the tables apart: here it is read as ColorMode, in the
        // test before as Quality.
        return PrefixedNote(QByteArray("Nikon\0\x01\0", 8), o, offset,
                            {ShortEntry(o, 0x03, {6}), ShortEntry(o, 0x04, {2}), ShortEntry(o, 0x0B, {1})});
    };
    const auto reader = ReadJpegBytes(PhotoWithNote(big, "NIKON", "E990", "0210", note));
    // The table's missing comma makes 6 run on into the next pair.
    EXPECT_EQ(MakerLines(*reader->ExifInfo),
              QStringList({"Quality = SXGA Fine10:2 Mpixel Basic", "ColorMode = Monochrome", "Converter = Used"}));
}

TEST_P(MakerNote, FujiNoteIsLittleEndianInEveryFile)
{
    const NoteMaker note = [](const ByteOrder&, uint32_t) {
        // The block's order is ignored and the entries are always built little endian, so the big
        // endian run mixes two orders in one file. Read the wrong way, the picture mode 256
        // (0x0100) would become 1.
        const ByteOrder little(false);
        return FujiNote({
            UndefinedEntry(0x0000, "0130"),
            AsciiEntry(0x1000, "NORMAL "),
            ShortEntry(little, 0x1001, {3}),
            ShortEntry(little, 0x1010, {1}),
            ShortEntry(little, 0x1031, {256}),
            ShortEntry(little, 0x1032, {0}),
        });
    };
    const QByteArray jpeg = PhotoWithNote(big, "FUJIFILM", "FinePix S1", "0220", note);
    const auto reader = ReadJpegBytes(jpeg);
    const TImageInfo& info = *reader->ExifInfo;
    // Six entries give five lines: 0x1032 leaves none.
    EXPECT_EQ(MakerLines(info),
              QStringList({
                  "Version = \"0130\"",
                  "Quality = \"NORMAL \"",
                  "Sharpness = Normal",
                  "FlashMode = On",
                  "PictureMode = Aperture prior AE",
              }));
    EXPECT_EQ(MakerEntries(info), 4);  // Version has tag number 0
    // Reading the little endian note must not change the order reported for the whole block.
    EXPECT_EQ(info.BigEndian, big);
    EXPECT_EQ(info.Width, 640);

    const QJsonObject oracle = Oracle(jpeg, {"-n", "-MakerNotes:all"});
    EXPECT_EQ(oracle["Quality"].toString().trimmed(), "NORMAL");
    EXPECT_EQ(oracle["Sharpness"].toInt(), 3);
    EXPECT_EQ(oracle["PictureMode"].toInt(), 256);
}

TEST_P(MakerNote, OlympusAndCasioCountOffsetsFromTheTiffHeader)
{
    const NoteMaker olympus = [](const ByteOrder& o, uint32_t offset) {
        // The three LONG values take 12 bytes and the firmware text is longer still. Neither fits
        // the four value bytes of an entry, so both are reached through an offset and would come
        // out wrong if it were counted from the note. The SHORT values sit inside their entries.
        return PrefixedNote(QByteArray("OLYMP\0\x01\0", 8), o, offset,
                            {
                                {0x200, 4, 3, o.U32(0) + o.U32(1) + o.U32(0)},
                                ShortEntry(o, 0x201, {2}),
                                ShortEntry(o, 0x202, {0}),
                                AsciiEntry(0x207, "Firmware Ver 1.0"),
                            });
    };
    QByteArray jpeg = PhotoWithNote(big, "OLYMPUS OPTICAL CO.,LTD", "C3040Z", "0210", olympus);
    auto reader = ReadJpegBytes(jpeg);
    EXPECT_EQ(MakerLines(*reader->ExifInfo),
              QStringList({
                  "SpecialMode = 0, 1, 0",
                  "JpegQual = HQ",
                  "Macro = ",  // "0=Normal" lacks its colon
                  "Firmware = \"Firmware Ver 1.0\"",
              }));
    QJsonObject oracle = Oracle(jpeg, {"-n", "-MakerNotes:all"});
    EXPECT_EQ(oracle["CameraType"].toString(), "Firmware Ver 1.0");
    EXPECT_EQ(oracle["Quality"].toInt(), 2);
    EXPECT_EQ(oracle["SpecialMode"].toString(), "0 1 0");

    const NoteMaker casio = [](const ByteOrder& o, uint32_t offset) {
        // The time zone text is the one value here too long for its entry, so it is what tests the
        // offset.
        return PrefixedNote(QByteArray("QVC\0\0\0", 6), o, offset,
                            {
                                ShortEntry(o, 0x08, {2}),
                                ShortEntry(o, 0x14, {3}),
                                ShortEntry(o, 0x1D, {72}),
                                ShortEntry(o, 0x2000, {1}),
                                AsciiEntry(0x3006, "Europe/Prague"),
                            });
    };
    jpeg = PhotoWithNote(big, "CASIO COMPUTER CO.,LTD.", "EX-Z750", "0221", casio);
    reader = ReadJpegBytes(jpeg);
    // Tag 0x2000 gives no line. The sensitivity is stored as 3 and shown as 50, while exiftool
    // with -n returns the 3.
    EXPECT_EQ(MakerLines(*reader->ExifInfo),
              QStringList({
                  "Quality = Super Fine",
                  "IsoSensitivity = 50",
                  "Focal Length (.1 mm) = 72",
                  "Time Zone = \"Europe/Prague\"",
              }));
    oracle = Oracle(jpeg, {"-n", "-MakerNotes:all"});
    EXPECT_EQ(oracle["HometownCity"].toString(), "Europe/Prague");
    EXPECT_EQ(oracle["QualityMode"].toInt(), 2);
    EXPECT_EQ(oracle["ISO"].toInt(), 3);
    EXPECT_EQ(oracle["FocalLength"].toInt(), 72);
}

TEST_P(MakerNote, UnknownMakerAndDamagedNotes)
{
    // The same kind of note is used under two makes: it stays undecoded for PENTAX, while
    // OwnerName is found for Canon further down, so the make decides and not the layout.
    const NoteMaker canonLike
        = [](const ByteOrder& o, uint32_t offset) { return CanonNote(o, offset, {AsciiEntry(0x09, "Owner")}); };
    auto reader = ReadJpegBytes(PhotoWithNote(big, "PENTAX", "Optio", "0220", canonLike));
    EXPECT_FALSE(reader->ExifInfo->MakerNoteDecoded);
    EXPECT_TRUE(reader->ExifInfo->MakerNoteText.isEmpty());

    // A note that claims more entries than it holds ends with an error text;
    // the entries before the damage stay.
    const NoteMaker damaged = [](const ByteOrder& o, uint32_t offset) {
        // A Canon note starts directly with its entry count. Overwriting those two bytes claims 40
        // entries where there is one and leaves the size unchanged, so the offset of the owner
        // text still holds.
        QByteArray bytes = CanonNote(o, offset, {AsciiEntry(0x09, "Owner")});
        bytes.replace(0, 2, o.U16(40));
        return bytes;
    };
    reader = ReadJpegBytes(PhotoWithNote(big, "Canon", "X", "0220", damaged));
    // Only the start of the text is fixed, so the wording of the cause may change.
    EXPECT_TRUE(reader->ErrorText.startsWith("Error Detected = ")) << reader->ErrorText.toStdString();
    EXPECT_EQ(reader->ExifInfo->TagValue("OwnerName"), "\"Owner\"");
    // The width comes after the note in the directory, so finding it shows that reading went on
    // past the damage.
    EXPECT_EQ(reader->ExifInfo->Width, 640);
}

// The generator gives each run a readable name, which has to be unique within the suite.
INSTANTIATE_TEST_SUITE_P(ByteOrders, MakerNote, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "BigEndian" : "LittleEndian"; });

}  // namespace
