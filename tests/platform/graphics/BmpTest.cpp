// BMP reading and writing, checked against Pillow and ImageMagick.

#include "Oracle.h"

#include "platform/core/Paths.h"
#include "platform/core/Streams.h"
#include "platform/core/SysUtils.h"
#include "tests/support/Fixtures.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// tolerance: how far a channel may differ (readers widen 5-bit channels differently).
void ExpectSamePixels(const RgbImage& expected, const RgbImage& actual, const std::string& what, int tolerance = 0)
{
    ASSERT_EQ(expected.width, actual.width) << what;
    ASSERT_EQ(expected.height, actual.height) << what;
    for (int y = 0; y < expected.height; ++y)
        for (int x = 0; x < expected.width; ++x)
            if (tolerance == 0) {
                ASSERT_EQ(expected.At(x, y), actual.At(x, y)) << what << " at " << x << "," << y;
            } else {
                const QRgb e = expected.At(x, y), a = actual.At(x, y);
                ASSERT_LE(std::abs(qRed(e) - qRed(a)) + std::abs(qGreen(e) - qGreen(a)) + std::abs(qBlue(e) - qBlue(a)),
                          tolerance * 3)
                    << what << " at " << x << "," << y;
            }
}

// A bitmap of the format with a pattern using many of its colours.
TBitmap PatternBitmap(TPixelFormat format, int width, int height)
{
    TBitmap bitmap(width, height, format);
    if (format == pf4bit || format == pf8bit) {
        std::vector<TRGBQuad> palette;
        for (int i = 0; i < (format == pf4bit ? 16 : 256); ++i)
            palette.push_back({uint8_t(i * 7), uint8_t(255 - i), uint8_t(i * 13), 0});
        bitmap.SetPalette(palette);
    }
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            bitmap.SetPixelColor(x, y, RGB(uint8_t(x * 19 + y), uint8_t(y * 29), uint8_t((x ^ y) * 11)));
    return bitmap;
}

class BmpFiles : public ::testing::Test {
protected:
    QString Path(const QString& name) const { return dir_.filePath(name); }
    QTemporaryDir dir_;
};

}  // namespace

// Files written by ImageMagick in each BMP variant it makes (tests/fixtures/graphics,
// made by make_bmp.sh) are read as Pillow reads them, keeping the file's pixel format.
TEST(Bmp, ReadsWhatImageMagickWritesAsPillowDoes)
{
    const std::pair<const char*, TPixelFormat> cases[] = {
        {"mono", pf1bit}, {"os2core", pf4bit},    {"palette16", pf4bit}, {"palette200", pf8bit},
        {"rle8", pf8bit}, {"truecolor", pf24bit}, {"v5header", pf24bit}, {"alpha", pf32bit},
    };
    QStringList files;
    for (const auto& c : cases)
        files << FixtureFile(QStringLiteral("graphics/%1.bmp").arg(QLatin1String(c.first)));
    const std::vector<RgbImage> expected = PillowDecode(files);
    for (size_t i = 0; i < std::size(cases); ++i) {
        TBitmap bitmap;
        bitmap.LoadFromFile(ToDrivePath(files[int(i)]));
        EXPECT_EQ(bitmap.PixelFormat(), cases[i].second) << cases[i].first;
        ExpectSamePixels(expected[i], PixelsOf(bitmap), cases[i].first);
    }
}

// Every pixel format is written as a BMP that Pillow reads with the same pixels
// and that reads back with the same format, palette and rows.
TEST_F(BmpFiles, RoundTripOfEveryFormat)
{
    const TPixelFormat formats[] = {pf1bit, pf4bit, pf8bit, pf15bit, pf16bit, pf24bit, pf32bit};
    std::vector<TBitmap> originals;
    QStringList files;
    for (TPixelFormat format : formats) {
        originals.push_back(PatternBitmap(format, 13, 7));
        files << Path(QStringLiteral("f%1.bmp").arg(int(format)));
        originals.back().SaveToFile(ToDrivePath(files.back()));
    }
    const std::vector<RgbImage> decoded = PillowDecode(files);
    for (size_t i = 0; i < std::size(formats); ++i) {
        const std::string what = "format " + std::to_string(int(formats[i]));
        const bool words = formats[i] == pf15bit || formats[i] == pf16bit;
        ExpectSamePixels(PixelsOf(originals[i]), decoded[i], what, words ? 1 : 0);

        TBitmap reread;
        reread.LoadFromFile(ToDrivePath(files[int(i)]));
        EXPECT_EQ(reread.PixelFormat(), formats[i]) << what;
        EXPECT_EQ(reread.Palette(), originals[i].Palette()) << what;
        EXPECT_EQ(reread.ToDIB(), originals[i].ToDIB()) << what;
    }
}

TEST_F(BmpFiles, EmptyBitmapsRoundTrip)
{
    for (auto [width, height] : {std::pair{0, 134}, std::pair{5, 0}, std::pair{0, 0}}) {
        TBitmap empty(width, height, pf24bit);
        TMemoryStream stream;
        empty.SaveToStream(stream);
        const TBitmap reread = LoadBitmap(stream.Bytes());
        EXPECT_EQ(reread.Width(), width);
        EXPECT_EQ(reread.Height(), height);
        EXPECT_TRUE(reread.Empty());
    }
}

// A top-down file (negative height) holds its rows first-to-last; Pillow agrees.
TEST_F(BmpFiles, TopDownRowsReadInOrder)
{
    const TPixelFormat formats[] = {pf4bit, pf8bit, pf24bit};
    std::vector<TBitmap> originals;
    QStringList files;
    for (TPixelFormat format : formats) {
        originals.push_back(PatternBitmap(format, 11, 6));
        const TBitmap& original = originals.back();
        // Turn the bottom-up file into a top-down one: reverse the rows, negate the height.
        TMemoryStream stream;
        originals.back().SaveToStream(stream);
        QByteArray file = stream.Bytes();
        const int stride = original.BytesPerRow();
        const int bitsAt = file.size() - stride * original.Height();
        QByteArray rows;
        for (int y = original.Height() - 1; y >= 0; --y)
            rows += file.mid(bitsAt + y * stride, stride);
        file.replace(bitsAt, rows.size(), rows);
        const int32_t negative = -original.Height();
        file.replace(22, 4, QByteArray(reinterpret_cast<const char*>(&negative), 4));
        files << Path(QStringLiteral("topdown%1.bmp").arg(int(format)));
        WriteFile(files.back(), file);
    }
    const std::vector<RgbImage> decoded = PillowDecode(files);
    for (size_t i = 0; i < std::size(formats); ++i) {
        TBitmap reread;
        reread.LoadFromFile(ToDrivePath(files[int(i)]));
        EXPECT_EQ(reread.ToDIB(), originals[i].ToDIB());
        ExpectSamePixels(decoded[i], PixelsOf(reread), "top-down");
    }
}

// 16-bit files: 5-5-5 without masks, 5-6-5 with masks (both kept as they are),
// and other masks decoded to true colour.
TEST(Bmp, SixteenBitMasks)
{
    const uint16_t words[2] = {0x7C00 | 0x001F, 0xF800};  // magenta in 5-5-5; red (5-6-5) / blue-less in others
    const QByteArray row(reinterpret_cast<const char*>(words), 4);

    TBitmap plain = LoadBitmap(MakeBmp({2, 1, 16, 0, {}, {}, row}));
    EXPECT_EQ(plain.PixelFormat(), pf15bit);
    EXPECT_EQ(plain.PixelColor(0, 0), RGB(255, 0, 255));

    TBitmap masked565 = LoadBitmap(MakeBmp({2, 1, 16, 3, {0xF800, 0x07E0, 0x001F}, {}, row}));
    EXPECT_EQ(masked565.PixelFormat(), pf16bit);
    EXPECT_EQ(masked565.PixelColor(1, 0), RGB(255, 0, 0));

    // Other masks (4-4-4): 0xF800 has red 0x8; 0x7C1F has red 0xC, green 0x1, blue 0xF.
    TBitmap argb4444 = LoadBitmap(MakeBmp({2, 1, 16, 3, {0x0F00, 0x00F0, 0x000F}, {}, row}));
    EXPECT_EQ(argb4444.PixelFormat(), pf24bit);
    EXPECT_EQ(argb4444.PixelColor(1, 0), RGB(0x88, 0, 0));
    EXPECT_EQ(argb4444.PixelColor(0, 0), RGB(0xCC, 0x11, 0xFF));
}

// Bit-field files whose masks differ from the bit count's usual layout (made
// with tests/fixtures/imaging/make_fixtures.py) show the colours of the
// independent decode stored beside each one.
TEST(Bmp, BitFieldsOfAnyLayout)
{
    for (const char* name : {"bmp32_bitfields_rgba.bmp", "bmp32_bitfields_xbgr.bmp", "bmp16_bitfields_bgr565.bmp",
                             "bmp16_bitfields_4444.bmp"}) {
        const QString path = FixtureFile(QStringLiteral("imaging/%1").arg(QLatin1String(name)));
        TBitmap bitmap;
        bitmap.LoadFromFile(ToDrivePath(path));
        QFile oracle(path + QStringLiteral(".rgba"));
        ASSERT_TRUE(oracle.open(QIODevice::ReadOnly)) << name;
        const QByteArray rgba = oracle.readAll();
        const RgbImage shown = PixelsOf(bitmap);
        ASSERT_EQ(qsizetype(shown.width) * shown.height * 4, rgba.size()) << name;
        for (int y = 0; y < shown.height; ++y)
            for (int x = 0; x < shown.width; ++x) {
                const auto* o = reinterpret_cast<const uint8_t*>(rgba.constData()) + (y * shown.width + x) * 4;
                ASSERT_EQ(shown.At(x, y) & 0xFFFFFF, qRgb(o[0], o[1], o[2]) & 0xFFFFFF)
                    << name << " at " << x << "," << y;
            }
    }
}

// RLE4 with every kind of record. Runs that would cross the row end and a delta
// that jumps past the picture write nothing outside it; the same stream without
// them reads as ImageMagick reads it (Pillow 9.4 misreads RLE4 deltas).
TEST_F(BmpFiles, RunLengthFourBitRecords)
{
    std::vector<TRGBQuad> palette(16, TRGBQuad{0, 0, 0, 0});
    for (int i = 0; i < 16; ++i)
        palette[size_t(i)] = {uint8_t(i * 16), uint8_t(255 - i * 16), uint8_t(i * 8), 0};
    const auto stream = [](const char* secondRow, const char* lastDelta) {
        return QByteArray::fromHex(QByteArray("0312")     // bottom row: 1 2 1
                                   + "00033456"           // absolute: 3 4 5 (two bytes, already even)
                                   + "0000"               // end of line
                                   + secondRow            // 7 F 7 F 7 F
                                   + "0000" + "00020100"  // delta: right 1, up 0
                                   + "02AB"               // third row from x=1: A B
                                   + lastDelta + "0001"   // end of bitmap
                                   + "00000000");         // ImageMagick reads a little past the end
    };
    const QByteArray overflowing = MakeBmp({6, 4, 4, 2, {}, palette, stream("0A7F", "0002FF00")});
    const QByteArray plain = MakeBmp({6, 4, 4, 2, {}, palette, stream("067F", "")});
    WriteFile(Path(QStringLiteral("rle4.bmp")), plain);
    const int expected[4][6] = {{0, 0, 0, 0, 0, 0}, {0, 10, 11, 0, 0, 0}, {7, 15, 7, 15, 7, 15}, {1, 2, 1, 3, 4, 5}};
    for (const QByteArray& file : {overflowing, plain}) {
        const TBitmap bitmap = LoadBitmap(file);
        EXPECT_EQ(bitmap.PixelFormat(), pf4bit);
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 6; ++x) {
                const TRGBQuad& q = palette[size_t(expected[y][x])];
                ASSERT_EQ(bitmap.PixelColor(x, y), RGB(q.rgbRed, q.rgbGreen, q.rgbBlue)) << x << "," << y;
            }
    }
    const QByteArray magick
        = RunTool(QStringLiteral("convert"), {Path(QStringLiteral("rle4.bmp")), "-depth", "8", "ppm:-"});
    ExpectSamePixels(ParsePpm(magick), PixelsOf(LoadBitmap(plain)), "rle4");
}

// Damaged headers are refused with a clear message; the bitmap keeps what it held.
TEST(Bmp, DamagedFilesAreRefused)
{
    const QByteArray row3 = QByteArray(4, '\0');
    const struct {
        const char* name;
        QByteArray file;
        const char* message;
    } cases[] = {
        {"negative width", MakeBmp({-1, 1, 24, 0, {}, {}, row3}), "width -1 is not valid"},
        {"INT_MIN height", MakeBmp({1, INT32_MIN, 24, 0, {}, {}, row3}), "height -2147483648 is not valid"},
        {"over the cap", MakeBmp({65536, 65536, 24, 0, {}, {}, row3}), "65536 x 65536 pixels is too large"},
        {"over the cap top-down", MakeBmp({100000, -100000, 1, 0, {}, {}, row3}), "too large"},
        {"huge width, no rows", MakeBmp({INT32_MAX, 0, 32, 0, {}, {}, row3}), "2147483647 x 0 pixels is too large"},
        {"truncated rows", MakeBmp({1, 3, 24, 0, {}, {}, row3}), "data is truncated"},
        {"bit count 7", MakeBmp({1, 1, 7, 0, {}, {}, row3}), "bit count 7 is not supported"},
        {"bit count 0", MakeBmp({1, 1, 0, 0, {}, {}, row3}), "bit count 0 is not supported"},
        {"RLE8 with 4 bits", MakeBmp({1, 1, 4, 1, {}, {}, row3}), "does not match its run-length"},
        {"masks on 24 bits", MakeBmp({1, 1, 24, 3, {1, 2, 4}, {}, row3}), "does not match its colour masks"},
        {"embedded JPEG", MakeBmp({1, 1, 0, 4, {}, {}, row3}), "JPEG or PNG"},
        {"compression 9", MakeBmp({1, 1, 24, 9, {}, {}, row3}), "compression 9 is not supported"},
        {"palette cut", MakeBmp({1, 1, 8, 0, {}, {}, {}}).left(14 + 40 + 100), "palette is truncated"},
        {"header cut", MakeBmp({1, 1, 24, 0, {}, {}, row3}).left(30), "header is truncated"},
        {"no signature", QByteArray("XM") + MakeBmp({1, 1, 24, 0, {}, {}, row3}).mid(2), "signature"},
        {"empty", QByteArray(), "truncated"},
    };
    for (const auto& c : cases) {
        TBitmap bitmap(2, 2, pf24bit);
        bitmap.SetPixelColor(1, 1, clRed);
        TMemoryStream stream(c.file);
        try {
            bitmap.LoadFromStream(stream);
            ADD_FAILURE() << c.name << ": no error";
        } catch (const EInvalidGraphic& e) {
            EXPECT_TRUE(e.Message().contains(QLatin1String(c.message))) << c.name << ": " << e.what();
        }
        EXPECT_EQ(bitmap.Width(), 2) << c.name;
        EXPECT_EQ(bitmap.PixelColor(1, 1), clRed) << c.name;
    }
}

// The DIB export is bottom-up with 4-byte rows, whatever the row storage.
TEST(Bmp, DibExportIsBottomUp)
{
    TBitmap bitmap(1, 2, pf24bit);
    bitmap.SetPixelColor(0, 0, RGB(1, 2, 3));
    const QByteArray dib = bitmap.ToDIB();
    ASSERT_EQ(dib.size(), 40 + 2 * 4);
    EXPECT_EQ(dib.mid(40),
              QByteArray::fromHex("ffffff00"
                                  "03020100"));
    TBitmap copy;
    copy.LoadFromDIB(dib);
    EXPECT_EQ(copy.PixelColor(0, 0), RGB(1, 2, 3));
    EXPECT_EQ(copy.PixelColor(0, 1), clWhite);
}

// Reading stops at the end of the bitmap, so pictures can follow each other in
// one stream; a file whose pixel offset is 0 has its pixels after the palette.
TEST(Bmp, StreamPositionAndPixelOffset)
{
    TBitmap first(3, 2, pf8bit), second(2, 5, pf24bit);
    first.SetPixelColor(2, 1, clRed);
    second.SetPixelColor(1, 4, clBlue);
    TMemoryStream stream;
    first.SaveToStream(stream);
    second.SaveToStream(stream);
    stream.WriteBuffer("tail", 4);
    stream.SetPosition(0);
    TBitmap a, b;
    a.LoadFromStream(stream);
    b.LoadFromStream(stream);
    EXPECT_EQ(a.PixelColor(2, 1), clRed);
    EXPECT_EQ(b.PixelColor(1, 4), clBlue);
    EXPECT_EQ(stream.Remaining(), 4);

    TMemoryStream saved;
    first.SaveToStream(saved);
    QByteArray noOffset = saved.Bytes();
    noOffset.replace(10, 4, QByteArray(4, '\0'));
    EXPECT_EQ(LoadBitmap(noOffset).ToDIB(), first.ToDIB());
}
