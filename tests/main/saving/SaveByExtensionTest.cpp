// Saving a picture by its extension, checked with independent readers: cjpeg's
// quantisation tables, Pillow's decode of every written file.
#include "main/saving/SaveByExtension.h"
#include "formats/registration/Registration.h"
#include "platform/core/SafeWrite.h"
#include "platform/core/SysUtils.h"
#include "platform/graphics/Bitmap.h"
#include "platform/graphics/Canvas.h"
#include "platform/graphics/Metafile.h"
#include "tests/support/Files.h"
#include "tests/support/Tools.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <cerrno>
#include <gtest/gtest.h>

namespace {

// A picture whose every pixel differs from its neighbours, bottom-left (0, h-1)
// a colour of its own.
TBitmap Pattern(int width, int height)
{
    TBitmap bitmap(width, height, pf24bit);
    for (int y = 0; y < height; ++y) {
        uint8_t* row = bitmap.ScanLine(y);
        for (int x = 0; x < width; ++x) {
            // A 24-bit row holds blue, green, red, and each value wraps at 256: x = 40, y = 10
            // gives blue 290 - 256 = 34, green 50 and red 230.
            row[3 * x] = uint8_t(x * 7 + y);
            row[3 * x + 1] = uint8_t(y * 5);
            row[3 * x + 2] = uint8_t(x * 3 + y * 11);
        }
    }
    // Overwrites the computed pixel with a known colour, which the PNG test expects to find as the
    // transparent one.
    bitmap.SetPixelColor(0, height - 1, RGB(12, 200, 90));
    return bitmap;
}

// Four quadrants of plain colours; the top-left one white.
TBitmap Quadrants(int width, int height)
{
    TBitmap bitmap(width, height, pf24bit);
    const TColor colours[4] = {clWhite, RGB(255, 0, 0), RGB(0, 0, 255), RGB(0, 160, 0)};
    // The row half adds 2 and the column half adds 1 to the index. For 640 x 480, (320, 0) gives
    // 1, red; (0, 240) gives 2, blue; and (639, 479) gives 3, green.
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            bitmap.SetPixelColor(x, y, colours[(y >= height / 2) * 2 + (x >= width / 2)]);
    return bitmap;
}

// TColor keeps red in its lowest byte and QRgb keeps blue there, so the parts are taken out and
// put together again rather than the number compared directly.
QRgb Rgb(TColor colour) { return qRgb(GetRValue(colour), GetGValue(colour), GetBValue(colour)); }

// Pillow's view of a written file: format, size, mode, palette size, key colour.
QJsonObject PillowInfo(const QString& nativePath)
{
    // Converting to RGBA first lets the smallest alpha be read for any mode. The palette is
    // regrouped into triples, and is null for a picture without one. A transparency tuple becomes
    // a list, so that a key colour reaches the test as an array of three numbers.
    static const QString script = QStringLiteral(
        "import sys, json\n"
        "from PIL import Image\n"
        "im = Image.open(sys.argv[1])\n"
        "pal = im.getpalette() if im.mode == 'P' else None\n"
        "alpha = im.convert('RGBA').getchannel('A').getextrema()\n"
        "t = im.info.get('transparency')\n"
        "print(json.dumps({'format': im.format, 'width': im.size[0], 'height': im.size[1], 'mode': im.mode,\n"
        "  'palette': pal if pal is None else [pal[i:i+3] for i in range(0, len(pal), 3)],\n"
        "  'minAlpha': alpha[0], 'transparency': list(t) if isinstance(t, tuple) else t}))\n");
    // Output that is not JSON gives an empty object, whose fields read as undefined values.
    return QJsonDocument::fromJson(
               RunTool(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), script, nativePath}))
        .object();
}

// The bytes of every DQT segment of a JPEG file, in order.
QByteArray QuantisationTables(const QByteArray& jpeg)
{
    QByteArray tables;
    // Skips the two-byte start marker, which has no length field.
    qsizetype pos = 2;
    while (pos + 4 <= jpeg.size() && uint8_t(jpeg[pos]) == 0xFF) {
        const uint8_t marker = uint8_t(jpeg[pos + 1]);
        // The length is big-endian and counts its own two bytes but not the marker. A segment of
        // length 67 therefore holds 65 bytes of data from pos + 4 on, and the next marker stands
        // at pos + 69.
        const int length = (uint8_t(jpeg[pos + 2]) << 8) | uint8_t(jpeg[pos + 3]);
        if (marker == 0xDB)
            tables += jpeg.mid(pos + 4, length - 2);
        // Compressed image data follows the scan header without a length, so stepping from segment
        // to segment cannot go on past this point.
        if (marker == 0xDA)
            break;
        pos += 2 + length;
    }
    return tables;
}

// The deflate data of a PNG file's image (the IDAT chunks joined).
QByteArray ImageData(const QByteArray& png)
{
    QByteArray data;
    // Starts after the eight-byte signature; each round needs at least a length and a type to
    // read.
    for (qsizetype pos = 8; pos + 8 <= png.size();) {
        // The top byte is widened to unsigned before the shift, since a value of 128 or more would
        // not fit a signed int.
        const quint32 length = (quint32(uint8_t(png[pos])) << 24) | (uint8_t(png[pos + 1]) << 16)
            | (uint8_t(png[pos + 2]) << 8) | uint8_t(png[pos + 3]);
        if (png.mid(pos + 4, 4) == "IDAT")
            data += png.mid(pos + 8, length);
        // Length, type and checksum take 12 bytes around the data: the 13-byte header chunk at 8
        // is followed by the next chunk at 33.
        pos += 12 + qsizetype(length);
    }
    return data;
}

// Takes three bytes a pixel, so the bitmap has to be pf24bit. Any padding at the end of a row is
// left out, because its bytes are not part of the picture.
QByteArray RowBytes(const TBitmap& bitmap)
{
    QByteArray bytes;
    for (int y = 0; y < bitmap.Height(); ++y)
        bytes.append(reinterpret_cast<const char*>(bitmap.ScanLine(y)), bitmap.Width() * 3);
    return bytes;
}

// The sizes are compared first, so that the loops stay inside the decoded image. A failed ASSERT
// ends only this function, at the first differing pixel, and the caller goes on with its next
// file.
void ExpectPixelsOf(const TBitmap& bitmap, const RgbImage& image, const QString& name)
{
    ASSERT_EQ(image.width, bitmap.Width()) << name.toStdString();
    ASSERT_EQ(image.height, bitmap.Height()) << name.toStdString();
    for (int y = 0; y < bitmap.Height(); ++y)
        for (int x = 0; x < bitmap.Width(); ++x)
            ASSERT_EQ(image.At(x, y), Rgb(bitmap.PixelColor(x, y))) << name.toStdString() << " at " << x << "," << y;
}

// The program registers its picture classes and formats once at start-up.
class SaveByExtension : public ::testing::Test {
protected:
    // gtest calls this once before the first test of the suite, which keeps the registration from
    // being repeated for each test.
    static void SetUpTestSuite() { RegisterPictureClasses(); }
};

}  // namespace

TEST_F(SaveByExtension, JpegTakesTheQualityAsItStands)
{
    TempFolder folder;
    TBitmap picture = Pattern(48, 40);
    // Input for cjpeg. Only the quality decides the tables, so the comparison does not depend on
    // how either encoder treats the pixels.
    folder.write(QStringLiteral("in.ppm"), PatternPpm(48, 40));
    // cjpeg clamps quality 0 to 1, as libjpeg does for every caller.
    for (const auto& [quality, cjpegQuality] : {std::pair{50, 50}, {96, 96}, {0, 1}}) {
        SCOPED_TRACE(quality);
        // The extension in capitals must be recognised too. Each quality writes over the file of
        // the one before.
        SaveBitmapByExtension(picture, folder.path(QStringLiteral("OUT.JPG")), SaveOptions{quality, 7, false});
        const QByteArray ours = folder.read(QStringLiteral("OUT.JPG"));
        const QByteArray reference = RunTool(QStringLiteral("cjpeg"),
                                             {QStringLiteral("-baseline"), QStringLiteral("-quality"),
                                              QString::number(cjpegQuality), folder.native(QStringLiteral("in.ppm"))});
        // QuantisationTables takes the start marker for granted and returns nothing unless another
        // marker follows, so this is made sure of first.
        ASSERT_TRUE(ours.startsWith("\xFF\xD8\xFF"));
        EXPECT_EQ(QuantisationTables(ours).toHex(), QuantisationTables(reference).toHex());
    }
}

TEST_F(SaveByExtension, PngLevelAndKeyColour)
{
    TempFolder folder;
    TBitmap picture = Pattern(30, 20);
    // The two files differ in both options: level 9 with a key colour, and level 0 without one.
    SaveBitmapByExtension(picture, folder.path(QStringLiteral("keyed.png")), SaveOptions{96, 9, true});
    SaveBitmapByExtension(picture, folder.path(QStringLiteral("plain.Png")), SaveOptions{96, 0, false});

    const QJsonObject keyed = PillowInfo(folder.native(QStringLiteral("keyed.png")));
    EXPECT_EQ(keyed[QStringLiteral("transparency")].toArray(), (QJsonArray{12, 200, 90}));  // the bottom-left pixel
    const QJsonObject plain = PillowInfo(folder.native(QStringLiteral("plain.Png")));
    // Python's None arrives as a JSON null. A field missing because the script failed would be
    // undefined, for which isNull is false, so that case does not pass here.
    EXPECT_TRUE(plain[QStringLiteral("transparency")].isNull());
    EXPECT_TRUE(PngCheck(folder.read(QStringLiteral("plain.Png"))));

    // Level 0 stores: the first deflate block after the zlib header has type 0.
    const QByteArray stored = ImageData(folder.read(QStringLiteral("plain.Png")));
    ASSERT_GT(stored.size(), 3);
    // Bytes 0 and 1 are the zlib header. In the next byte bit 0 marks the last block and bits 1
    // and 2 hold the type: 0x01 gives type 0, stored, while 0x05 gives type 2.
    EXPECT_EQ((uint8_t(stored[2]) >> 1) & 3, 0);
    EXPECT_NE((uint8_t(ImageData(folder.read(QStringLiteral("keyed.png")))[2]) >> 1) & 3, 0);

    const auto decoded
        = PillowDecode({folder.native(QStringLiteral("keyed.png")), folder.native(QStringLiteral("plain.Png"))});
    // The key colour must only mark pixels as transparent; their colour, the bottom-left one
    // included, still has to match.
    ExpectPixelsOf(picture, decoded[0], QStringLiteral("keyed.png"));
    ExpectPixelsOf(picture, decoded[1], QStringLiteral("plain.Png"));
}

TEST_F(SaveByExtension, BitmapTargaTiffAndPhotoshopHoldThePixels)
{
    TempFolder folder;
    // A width of 37 makes rows of 111 bytes, not a multiple of four, so a mistake in row padding
    // would shift the pixels.
    TBitmap picture = Pattern(37, 23);
    // Kept to show after all four saves that no writer changed the picture it was given.
    const QByteArray before = RowBytes(picture);
    const std::pair<QString, QString> files[] = {{QStringLiteral("a.bmp"), QStringLiteral("BMP")},
                                                 {QStringLiteral("b.TGA"), QStringLiteral("TGA")},
                                                 {QStringLiteral("c.tif"), QStringLiteral("TIFF")},
                                                 {QStringLiteral("d.Psd"), QStringLiteral("PSD")}};
    QStringList natives;
    for (const auto& [name, format] : files) {
        SaveBitmapByExtension(picture, folder.path(name), SaveOptions{});
        EXPECT_EQ(PillowInfo(folder.native(name))[QStringLiteral("format")].toString(), format);
        natives << folder.native(name);
    }
    EXPECT_EQ(RowBytes(picture), before);
    const auto decoded = PillowDecode(natives);
    // Results come in the order of natives, which was filled in the order of files, so one index
    // serves both.
    for (size_t i = 0; i < decoded.size(); ++i)
        ExpectPixelsOf(picture, decoded[i], files[i].first);
}

TEST_F(SaveByExtension, GifHasTheSystemColoursAndAFullPalette)
{
    TempFolder folder;
    TBitmap picture = Pattern(64, 48);
    SaveBitmapByExtension(picture, folder.path(QStringLiteral("a.gif")), SaveOptions{});
    const QJsonObject info = PillowInfo(folder.native(QStringLiteral("a.gif")));
    EXPECT_EQ(info[QStringLiteral("format")].toString(), QStringLiteral("GIF"));
    const QJsonArray palette = info[QStringLiteral("palette")].toArray();
    // Has to hold before the loop, which reads entries up to 255.
    ASSERT_EQ(palette.size(), 256);
    // The stock palette's static colours: its first ten and last ten entries.
    const int first[10][3] = {{0, 0, 0},     {128, 0, 0},   {0, 128, 0},     {128, 128, 0},   {0, 0, 128},
                              {128, 0, 128}, {0, 128, 128}, {192, 192, 192}, {192, 220, 192}, {166, 202, 240}};
    const int last[10][3] = {{255, 251, 240}, {160, 160, 164}, {128, 128, 128}, {255, 0, 0},   {0, 255, 0},
                             {255, 255, 0},   {0, 0, 255},     {255, 0, 255},   {0, 255, 255}, {255, 255, 255}};
    // The last ten entries start at 256 - 10 = 246, so i = 9 checks entries 9 and 255.
    for (int i = 0; i < 10; ++i) {
        EXPECT_EQ(palette[i].toArray(), (QJsonArray{first[i][0], first[i][1], first[i][2]})) << i;
        EXPECT_EQ(palette[246 + i].toArray(), (QJsonArray{last[i][0], last[i][1], last[i][2]})) << 246 + i;
    }
}

TEST_F(SaveByExtension, IconIsStandardSizeOpaqueAndStretched)
{
    TempFolder folder;
    // Wider than high, while the icon is square: only a picture stretched to the full square puts
    // a quadrant's colour in every corner, where bars at the edges would show up.
    TBitmap picture = Quadrants(640, 480);
    SaveBitmapByExtension(picture, folder.path(QStringLiteral("a.ico")), SaveOptions{});
    const QJsonObject info = PillowInfo(folder.native(QStringLiteral("a.ico")));
    EXPECT_EQ(info[QStringLiteral("format")].toString(), QStringLiteral("ICO"));
    EXPECT_EQ(info[QStringLiteral("width")].toInt(), IconSize);
    EXPECT_EQ(info[QStringLiteral("height")].toInt(), IconSize);
    EXPECT_EQ(info[QStringLiteral("minAlpha")].toInt(), 255);  // white is not see-through
    const RgbImage icon = PillowDecode({folder.native(QStringLiteral("a.ico"))})[0];
    // The corners lie farthest from the borders between quadrants, where scaling may mix colours,
    // so exact values can be asked for.
    EXPECT_EQ(icon.At(0, 0), qRgb(255, 255, 255));
    EXPECT_EQ(icon.At(IconSize - 1, 0), qRgb(255, 0, 0));
    EXPECT_EQ(icon.At(0, IconSize - 1), qRgb(0, 0, 255));
    EXPECT_EQ(icon.At(IconSize - 1, IconSize - 1), qRgb(0, 160, 0));
}

TEST_F(SaveByExtension, MetafileReadsBackPixelForPixel)
{
    TempFolder folder;
    TBitmap picture = Pattern(41, 27);
    // An existing file under the name shows that the save replaces it rather than only creating
    // new ones.
    folder.write(QStringLiteral("a.EMF"), "old bytes");
    SaveBitmapByExtension(picture, folder.path(QStringLiteral("a.EMF")), SaveOptions{});
    const QByteArray emf = folder.read(QStringLiteral("a.EMF"));
    // The signature fills bytes 40 to 43, so at least 44 are needed to read it.
    ASSERT_GE(emf.size(), 44);
    EXPECT_EQ(emf.mid(40, 4), QByteArray(" EMF"));  // the header record's signature
    TMetafile metafile;
    metafile.LoadFromFile(folder.path(QStringLiteral("a.EMF")));
    ASSERT_EQ(metafile.Width(), picture.Width());
    ASSERT_EQ(metafile.Height(), picture.Height());
    // Same size as the metafile, so drawing involves no scaling and the rows can be compared byte
    // for byte.
    TBitmap drawn(picture.Width(), picture.Height(), pf24bit);
    drawn.Canvas().Draw(0, 0, metafile);
    EXPECT_EQ(RowBytes(drawn).toHex(), RowBytes(picture).toHex());
}

// Close spellings count as unknown: .tiff and .jpe have no writer, although .tif and .jpg do. Such
// a save does nothing and throws nothing, as an exception here would fail the test.
TEST_F(SaveByExtension, NamesWithoutAWriterLeaveTheFileAlone)
{
    TempFolder folder;
    TBitmap picture = Pattern(8, 8);
    for (const QString& name :
         {QStringLiteral("a.wmf"), QStringLiteral("a.jpe"), QStringLiteral("a.tiff"), QStringLiteral("noext")}) {
        // Known content makes even a file that was merely emptied show up.
        folder.write(name, "old bytes");
        SaveBitmapByExtension(picture, folder.path(name), SaveOptions{});
        EXPECT_EQ(folder.read(name), QByteArray("old bytes")) << name.toStdString();
    }
}

TEST_F(SaveByExtension, AWriterFailingHalfwayKeepsTheOldFile)
{
    TempFolder folder;
    TBitmap picture = Pattern(200, 150);
    // One name for each extension that has a writer in these tests, because the formats reach the
    // file through different encoders and each has to leave the old file whole.
    for (const QString& name : {QStringLiteral("a.bmp"), QStringLiteral("a.jpg"), QStringLiteral("a.png"),
                                QStringLiteral("a.gif"), QStringLiteral("a.tga"), QStringLiteral("a.tif"),
                                QStringLiteral("a.psd"), QStringLiteral("a.ico"), QStringLiteral("a.emf")}) {
        SCOPED_TRACE(name.toStdString());
        folder.write(name, "the old picture");
        {
            // Lives only in the inner block, so the failure is over before the old file is read
            // back.
            WriteFault full(ENOSPC, name, 0, WriteFault::Write, 100);
            try {
                SaveBitmapByExtension(picture, folder.path(name), SaveOptions{});
                // Records the failure without leaving the loop, so the remaining formats are still
                // tried.
                ADD_FAILURE() << "no error";
            } catch (const Exception& error) {  // the Imaging writers wrap the file's error in their own
                EXPECT_TRUE(error.Message().contains(QStringLiteral("No space left on device"))
                            || error.Message().contains(QStringLiteral("cannot be written")))
                    << error.Message().toStdString();
            }
        }
        EXPECT_EQ(folder.read(name), QByteArray("the old picture"));
    }
    // Nine names were written, each to a file of its own, so nine files have to remain.
    EXPECT_EQ(QDir(folder.native(QString())).entryList(QDir::Files).size(), 9);  // no temporary file left
}
