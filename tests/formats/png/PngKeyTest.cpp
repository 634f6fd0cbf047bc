// Which pixels a key colour hides, compressed data beyond the picture, the
// texts of decompression errors and the clipboard exchange.
#include "PngTestSupport.h"

#include "platform/graphics/Bitmap.h"
#include "platform/graphics/Canvas.h"

#include <zlib.h>

#include <gtest/gtest.h>

using namespace pngtest;

namespace {

// The picture drawn over blue: what a user sees of a keyed picture.
TBitmap DrawnOverBlue(const QByteArray& file)
{
    TPNGObject png;
    Load(png, file);
    TBitmap target(png.Width(), png.Height(), pf24bit);
    for (int y = 0; y < png.Height(); ++y)
        for (int x = 0; x < png.Width(); ++x)
            target.SetPixelColor(x, y, clBlue);
    png.Draw(target.Canvas(), Rect(0, 0, png.Width(), png.Height()));
    return target;
}

QByteArray Be16(int v) { return QByteArray(1, char(v >> 8)) + char(v & 0xFF); }

struct KeyCase {
    const char* what;
    QByteArray file;
    std::vector<bool> hidden;  // per pixel of the one row, left to right
};

TEST(PngKey, HidesOnlyThePixelsThatCarryTheKey)
{
    // Palette entries 0 and 2 share a colour; only entry 0 is clear.
    const QByteArray palette("\xff\0\0"
                             "\0\xff\0"
                             "\xff\0\0",
                             9);
    const QByteArray byIndex
        = Png(3, 1, 8, 3, QByteArray("\0\0\1\2", 4), Chunk("PLTE", palette) + Chunk("tRNS", QByteArray("\0", 1)));
    // 16-bit grey: 0x1234 is the key, 0x12FF shares its high byte.
    const QByteArray grey16
        = Png(2, 1, 16, 0, QByteArray("\0", 1) + Be16(0x1234) + Be16(0x12FF), Chunk("tRNS", Be16(0x1234)));
    // 16-bit RGB: the key (0x1000, 0x2000, 0x3000) and a colour one low byte off.
    const QByteArray rgb16 = Png(2, 1, 16, 2,
                                 QByteArray("\0", 1) + Be16(0x1000) + Be16(0x2000) + Be16(0x3000) + Be16(0x1000)
                                     + Be16(0x2000) + Be16(0x3001),
                                 Chunk("tRNS", Be16(0x1000) + Be16(0x2000) + Be16(0x3000)));
    // With this gamma, 254 looks up to 255: white 254 must not take the key white 255.
    const QByteArray gamma
        = Png(2, 1, 8, 2, QByteArray("\0\xff\xff\xff\xfe\xfe\xfe", 7),
              Chunk("gAMA", QByteArray("\0\x01\x86\xa0", 4)) + Chunk("tRNS", Be16(255) + Be16(255) + Be16(255)));
    // 2-bit grey: sample 1 is the key, 2 is not.
    const QByteArray grey2 = Png(2, 1, 2, 0, QByteArray("\0\x60", 2), Chunk("tRNS", Be16(1)));
    const KeyCase cases[] = {
        {"palette by index", byIndex, {true, false, false}},
        {"16-bit grey by the whole sample", grey16, {true, false}},
        {"16-bit RGB by the whole samples", rgb16, {true, false}},
        {"RGB before the gamma lookup", gamma, {true, false}},
        {"2-bit grey", grey2, {true, false}},
    };
    for (const KeyCase& c : cases) {
        SCOPED_TRACE(c.what);
        TPNGObject png;
        Load(png, c.file);
        const TBitmap drawn = DrawnOverBlue(c.file);
        for (size_t x = 0; x < c.hidden.size(); ++x) {
            const TColor seen = drawn.PixelColor(int(x), 0);
            if (c.hidden[x])
                EXPECT_EQ(seen, clBlue) << "pixel " << x;
            else
                EXPECT_EQ(seen, png.PixelAt(int(x), 0)) << "pixel " << x << " shows " << ColorText(seen);
        }
        // libpng agrees on which pixels are clear.
        const Decoded oracle = LibpngDecode(c.file);
        ASSERT_TRUE(oracle.ok);
        for (size_t x = 0; x < c.hidden.size(); ++x)
            EXPECT_EQ(oracle.rgba[4 * x + 3] == 0, c.hidden[x]) << "libpng, pixel " << x;
    }
}

TEST(PngKey, AKeySetLaterIsMatchedByColour)
{
    TPNGObject png;
    Load(png, Png(2, 1, 16, 0, QByteArray("\0", 1) + Be16(0x1234) + Be16(0x8000), Chunk("tRNS", Be16(0x1234))));
    png.SetTransparentKeyColor(RGB(0x80, 0x80, 0x80));
    const TBitmap drawn = [&] {
        TBitmap target(2, 1, pf24bit);
        target.SetPixelColor(0, 0, clBlue);
        target.SetPixelColor(1, 0, clBlue);
        png.Draw(target.Canvas(), Rect(0, 0, 2, 1));
        return target;
    }();
    EXPECT_EQ(drawn.PixelColor(0, 0), RGB(0x12, 0x12, 0x12));
    EXPECT_EQ(drawn.PixelColor(1, 0), clBlue);
}

TEST(PngRead, CompressedDataBeyondThePictureIsIgnored)
{
    // 4 x 3 RGB rows, then 13 more bytes in the same compressed stream, split
    // over two IDAT chunks.
    QByteArray rows;
    for (int y = 0; y < 3; ++y) {
        rows += '\0';
        for (int x = 0; x < 12; ++x)
            rows += char(y * 40 + x * 9);
    }
    const QByteArray packed = Deflate(rows + QByteArray(13, '\x11'));
    const QByteArray file = Signature() + Ihdr(4, 3, 8, 2) + Chunk("IDAT", packed.left(10))
        + Chunk("IDAT", packed.mid(10)) + Chunk("IEND", {});
    TPNGObject png;
    Load(png, file);
    const Decoded oracle = LibpngDecode(Png(4, 3, 8, 2, rows));
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 4; ++x) {
            const uint8_t* o = &oracle.rgba[size_t(y * 4 + x) * 4];
            EXPECT_EQ(png.PixelAt(x, y), RGB(o[0], o[1], o[2])) << x << "," << y;
        }
}

TEST(PngRead, DecompressionErrorsSayWhatZlibFound)
{
    QByteArray rows(3 * 13, '\0');
    QByteArray bad = Deflate(rows);
    bad[0] = char(0x79);  // not a zlib header
    TPNGObject png;
    try {
        Load(png, Signature() + Ihdr(4, 3, 8, 2) + Chunk("IDAT", bad) + Chunk("IEND", {}));
        ADD_FAILURE() << "no error";
    } catch (const EPNGZLIBError& error) {
        EXPECT_TRUE(error.Message().endsWith(QStringLiteral("data error (-3): incorrect header check")))
            << error.Message().toStdString();
    } catch (const Exception& other) {
        ADD_FAILURE() << other.Message().toStdString();
    }
}

TEST(PngClipboard, ExchangesPicturesThroughBitmaps)
{
    // Saving: the picture drawn on a new bitmap of its size; its key pixels
    // keep the bitmap's white.
    TPNGObject png;
    Load(png, Png(2, 1, 8, 2, QByteArray("\0\x10\x20\x30\xff\0\0", 7), Chunk("tRNS", Be16(255) + Be16(0) + Be16(0))));
    unsigned format = 0;
    QByteArray data;
    std::vector<TRGBQuad> palette{{1, 2, 3, 0}};
    png.SaveToClipboardFormat(format, data, palette);
    EXPECT_EQ(format, unsigned(CF_BITMAP));
    EXPECT_TRUE(palette.empty());
    TBitmap saved;
    saved.LoadFromDIB(data);
    ASSERT_EQ(saved.Width(), 2);
    EXPECT_EQ(saved.PixelColor(0, 0), RGB(0x10, 0x20, 0x30));
    EXPECT_EQ(saved.PixelColor(1, 0), clWhite);

    // Loading: an opaque picture with the bitmap's pixels.
    TBitmap source(3, 2, pf24bit);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x)
            source.SetPixelColor(x, y, RGB(x * 80, y * 100, 7));
    TPNGObject loaded;
    loaded.LoadFromClipboardFormat(CF_DIB, source.ToDIB(), {});
    EXPECT_FALSE(loaded.Transparent());
    ASSERT_EQ(loaded.Width(), 3);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x)
            EXPECT_EQ(loaded.PixelAt(x, y), source.PixelColor(x, y)) << x << "," << y;

    EXPECT_THROW(loaded.LoadFromClipboardFormat(CF_ENHMETAFILE, source.ToDIB(), {}), EInvalidGraphic);
}

}  // namespace
