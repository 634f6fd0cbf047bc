// Transparency, pixel access, drawing, resizing, copies, conversion to and from
// bitmaps, and the registration with the picture holder.
#include "PngTestSupport.h"

#include "platform/core/Paths.h"
#include "platform/graphics/Bitmap.h"
#include "platform/graphics/Canvas.h"
#include "platform/graphics/Picture.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace pngtest;

namespace {

std::vector<std::string> DrawnChunkTypes(const QByteArray& file)
{
    std::vector<std::string> types;
    for (const auto& chunk : Chunks(file))
        types.push_back(chunk.type);
    return types;
}

TBitmap Filled(int width, int height, TColor color, TPixelFormat format = pf24bit)
{
    TBitmap bitmap(width, height, format);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            bitmap.SetPixelColor(x, y, color);
    return bitmap;
}

// A 2 x 2 RGBA picture: opaque red, clear green, half-transparent blue (128),
// and grey 200 at alpha 64.
QByteArray Rgba2x2()
{
    // Each row is a filter byte 0 and two RGBA pixels, 9 bytes, so two rows make 18. The length is
    // passed because the literal holds zero bytes, at which a C string would end.
    return Png(2, 2, 8, 6,
               QByteArray("\0\xff\0\0\xff\0\xff\0\0"
                          "\0\0\0\xff\x80\xc8\xc8\xc8\x40",
                          18));
}

// An 8-bit paletted picture of 3 x 1 with indices 0, 5, 1 and six palette entries.
QByteArray Palette6(const QByteArray& extra = {})
{
    // Entry i is (40i, 100, 255 - 40i): entry 1 is (40, 100, 215) and entry 5 is (200, 100, 55),
    // the colours the tests below look for.
    QByteArray palette;
    for (int i = 0; i < 6; ++i)
        palette.append(char(i * 40)).append(char(100)).append(char(255 - i * 40));
    return Png(3, 1, 8, 3, QByteArray("\0\0\5\1", 4), Chunk("PLTE", palette) + extra);
}

TEST(PngPicture, EmptyPicture)
{
    TPNGObject png;
    EXPECT_TRUE(png.Empty());
    EXPECT_EQ(png.Width(), 0);
    EXPECT_EQ(png.Height(), 0);
    EXPECT_THROW(png.Transparent(), EPNGHeaderNotPresent);
    EXPECT_EQ(png.TransparentKeyColor(), 0);
    png.SetTransparentKeyColor(clRed);  // nothing to mark
    EXPECT_TRUE(png.Empty());
    TBitmap target = Filled(3, 3, clBlue);
    png.Draw(target.Canvas(), Rect(0, 0, 3, 3));
    EXPECT_EQ(target.PixelColor(1, 1), clBlue);
}

TEST(PngPicture, KeyColourDrawsTheBackgroundThrough)
{
    TBitmap picture = Filled(4, 4, clYellow);
    picture.SetPixelColor(1, 2, clRed);
    picture.SetPixelColor(3, 0, clRed);
    TPNGObject png;
    png.Assign(picture);
    png.SetTransparentKeyColor(clRed);
    ASSERT_TRUE(png.Transparent());
    // The picture is drawn at twice its size, so a source pixel covers a 2 x 2 block: red (1, 2)
    // leaves blue at columns 2 to 3 of rows 4 to 5. Halving the target position finds the source
    // pixel again.
    TBitmap target = Filled(8, 8, clBlue);
    png.Draw(target.Canvas(), Rect(0, 0, 8, 8));
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            EXPECT_EQ(target.PixelColor(x, y), picture.PixelColor(x / 2, y / 2) == clRed ? clBlue : clYellow)
                << x << "," << y;
}

TEST(PngPicture, KeyColourOnPicturesWithAlphaIsRefused)
{
    TPNGObject png;
    Load(png, Rgba2x2());
    // The count is taken first to show that the refused call leaves no tRNS chunk behind. Colour
    // type 6 carries alpha per pixel, and PNG allows no tRNS chunk beside it.
    const int chunks = png.ChunkList.Count();
    EXPECT_THROW(png.SetTransparentKeyColor(clRed), EPNGCannotChangeTransparent);
    EXPECT_EQ(png.ChunkList.Count(), chunks);
    EXPECT_EQ(png.TransparencyKind(), TPNGTransparencyKind::Partial);
}

TEST(PngPicture, PaletteKeyColour)
{
    TPNGObject png;
    Load(png, Palette6());
    png.SetTransparentKeyColor(RGB(200, 100, 55));  // entry 5
    const auto* trns = png.ChunkList.FindChunk<TChunktRNS>();
    ASSERT_NE(trns, nullptr);
    // The table runs up to the key: entries 0 to 4 stay at 255 and entry 5, the matching colour,
    // gets 0.
    EXPECT_EQ(trns->Body, std::vector<uint8_t>({255, 255, 255, 255, 255, 0}));
    EXPECT_EQ(png.TransparencyKind(), TPNGTransparencyKind::KeyColor);
    EXPECT_EQ(png.TransparentKeyColor(), RGB(200, 100, 55));
    EXPECT_EQ(DrawnChunkTypes(Save(png)), (std::vector<std::string>{"IHDR", "PLTE", "tRNS", "IDAT", "IEND"}));

    // A colour that no palette entry has marks nothing.
    TPNGObject other;
    Load(other, Palette6());
    other.SetTransparentKeyColor(RGB(1, 2, 3));
    EXPECT_EQ(other.ChunkList.FindChunk<TChunktRNS>(), nullptr);
}

TEST(PngPicture, AlphaBlendsWithTheDocumentedFormula)
{
    TPNGObject png;
    Load(png, Rgba2x2());
    TBitmap target = Filled(4, 4, clWhite);
    png.Draw(target.Canvas(), Rect(0, 0, 4, 4));
    // The 255 added before the division keeps the ends exact: alpha 255 gives (255s + 255) / 256 =
    // s, and alpha 0 gives 65280 / 256 = 255, the white background. In between it rounds down: 0
    // at alpha 128 becomes 32640 / 256 = 127, and 200 at alpha 64 becomes 61760 / 256 = 241.
    auto blend = [](int s, int a) { return uint8_t((s * a + 255 + (255 - a) * 255) / 256); };
    const TColor expected[2][2]
        = {{clRed, clWhite},
           {RGB(blend(0, 128), blend(0, 128), blend(255, 128)), RGB(blend(200, 64), blend(200, 64), blend(200, 64))}};
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            EXPECT_EQ(ColorText(target.PixelColor(x, y)), ColorText(expected[y / 2][x / 2])) << x << "," << y;
    EXPECT_EQ(expected[1][0], RGB(127, 127, 255));

    // A rectangle given right to left and a zero-sized one.
    TBitmap mirrored = Filled(2, 2, clWhite);
    // Corners in reverse order are put right instead of flipping the picture: (0, 0) is still red,
    // where a flipped picture would put the grey pixel.
    png.Draw(mirrored.Canvas(), Rect(2, 2, 0, 0));
    EXPECT_EQ(mirrored.PixelColor(0, 0), clRed);
    // A rectangle of no width draws nothing. Pixel (1, 1) already holds the blended 241, and a
    // second blend over it would give 59086 / 256 = 230.
    png.Draw(mirrored.Canvas(), Rect(1, 1, 1, 2));
    EXPECT_EQ(mirrored.PixelColor(1, 1), expected[1][1]);
}

TEST(PngPicture, AssignToBitmap)
{
    TPNGObject rgba;
    Load(rgba, Rgba2x2());
    TBitmap blended;
    blended.Assign(rgba);
    EXPECT_EQ(blended.PixelFormat(), pf24bit);
    EXPECT_EQ(blended.PixelColor(0, 0), clRed);
    EXPECT_EQ(blended.PixelColor(1, 0), clWhite);  // clear pixel over the new bitmap's white

    TPNGObject keyed;
    // The two alphas cover entries 0 and 1; entries past the end of tRNS are opaque. So entry 1 is
    // the key, and the pixel at x = 2 carries it.
    Load(keyed, Palette6(Chunk("tRNS", QByteArray("\xff\0", 2))));
    ASSERT_EQ(keyed.TransparencyKind(), TPNGTransparencyKind::KeyColor);
    TBitmap paletted;
    paletted.Assign(keyed);
    EXPECT_EQ(paletted.PixelFormat(), pf8bit);
    EXPECT_TRUE(paletted.Transparent());
    EXPECT_EQ(paletted.TransparentColor(), RGB(40, 100, 215));
    // The indices and colours are taken as they are, the key pixel included.
    EXPECT_EQ(paletted.ScanLine(0)[1], 5);
    EXPECT_EQ(paletted.PixelColor(2, 0), RGB(40, 100, 215));

    TPNGObject grey;
    Load(grey, ReadFile(Fixture(QStringLiteral("grey16.png"))));
    TBitmap wide;
    wide.Assign(grey);
    EXPECT_EQ(wide.PixelFormat(), pf24bit);
    EXPECT_EQ(wide.PixelColor(4, 3), grey.PixelAt(4, 3));

    // An empty picture converts to an empty bitmap.
    TPNGObject empty;
    // The bitmap starts with a size, so it can be empty at the end only if the assignment cleared
    // it.
    TBitmap nothing(4, 4);
    nothing.Assign(empty);
    EXPECT_TRUE(nothing.Empty());
}

TEST(PngPicture, PixelAtGivesTheDrawnColourUnderAGamma)
{
    // gAMA 0.5 darkens: a sample v shows as 255 x (v / 255)^(1 / 1.1), once.
    const QByteArray gama = Chunk("gAMA", QByteArray("\0\0\xc3\x50", 4));
    // The gAMA bytes 0xc350 are 50000, a gamma of 0.5, and 0.5 x 2.2 = 1.1. A sample of 128
    // therefore shows as 136; a lookup applied twice would give 144 and fail.
    const auto shown = [](int v) { return uint8_t(std::nearbyint(255.0 * std::pow(v / 255.0, 1.0 / 1.1))); };
    QByteArray palette;
    for (int i = 0; i < 4; ++i)
        palette.append(char(i * 60)).append(char(100)).append(char(255 - i * 50));
    struct Case {
        const char* name;
        QByteArray file;
        std::vector<TColor> stored;  // the file's colours of the row
    };
    const Case cases[] = {
        {"palette",
         Png(4, 1, 8, 3, QByteArray("\0\3\0\2\1", 5), gama + Chunk("PLTE", palette)),
         {RGB(180, 100, 105), RGB(0, 100, 255), RGB(120, 100, 155), RGB(60, 100, 205)}},
        {"grey",
         Png(4, 1, 8, 0, QByteArray("\0\x10\x80\xc8\xff", 5), gama),
         {RGB(16, 16, 16), RGB(128, 128, 128), RGB(200, 200, 200), RGB(255, 255, 255)}},
        {"rgb",
         Png(2, 1, 8, 2, QByteArray("\0\x10\x80\xc8\x40\x00\xff", 7), gama),
         {RGB(16, 128, 200), RGB(64, 0, 255)}},
    };
    for (const Case& c : cases) {
        TPNGObject png;
        Load(png, c.file);
        TBitmap drawn;
        drawn.Assign(png);
        for (int x = 0; x < int(c.stored.size()); ++x) {
            const TColor file = c.stored[size_t(x)];
            const TColor expected = RGB(shown(GetRValue(file)), shown(GetGValue(file)), shown(GetBValue(file)));
            EXPECT_EQ(ColorText(png.PixelAt(x, 0)), ColorText(expected)) << c.name << " at " << x;
            EXPECT_EQ(ColorText(drawn.PixelColor(x, 0)), ColorText(expected)) << c.name << " at " << x;
        }
    }
}

TEST(PngPicture, BuildFromPalettedBitmap)
{
    TBitmap bitmap(5, 3, pf4bit);
    std::vector<TRGBQuad> palette(16);
    // TRGBQuad lists blue first, so entry i is RGB(8i, 255 - 16i, 16i). The row painted below uses
    // the same formula, which gives pixel x the palette index x.
    for (int i = 0; i < 16; ++i)
        palette[i] = {uint8_t(i * 16), uint8_t(255 - i * 16), uint8_t(i * 8), 0};
    bitmap.SetPalette(palette);
    for (int x = 0; x < 5; ++x)
        bitmap.SetPixelColor(x, 1, RGB(uint8_t(x * 8), uint8_t(255 - x * 16), uint8_t(x * 16)));
    bitmap.SetTransparent(true);
    bitmap.SetTransparentColor(RGB(16, 223, 32));  // entry 2
    TPNGObject png;
    png.Assign(bitmap);
    const QByteArray file = Save(png);
    EXPECT_EQ(DrawnChunkTypes(file), (std::vector<std::string>{"IHDR", "PLTE", "tRNS", "IDAT", "IEND"}));
    // Bytes 8 and 9 of the IHDR body are the bit depth and the colour type: 4 bits with a palette,
    // as in the bitmap.
    EXPECT_EQ(Chunks(file)[0].body.mid(8, 2), QByteArray("\x04\x03", 2));
    EXPECT_EQ(Chunks(file)[1].body.size(), 48);
    // The alpha table stops at the key, entry 2; the entries after it need no byte because PNG
    // takes them as opaque.
    EXPECT_EQ(Chunks(file)[2].body, QByteArray("\xff\xff\x00", 3));
    const Decoded decoded = LibpngDecode(file);
    ASSERT_TRUE(decoded.ok);
    for (int x = 0; x < 5; ++x) {
        // Row 1 starts after the 5 pixels of row 0, at 4 bytes a pixel. Decoding with libpng
        // exposes mistakes that our reader and writer might share.
        const uint8_t* p = &decoded.rgba[size_t(5 + x) * 4];
        EXPECT_EQ(RGB(p[0], p[1], p[2]), bitmap.PixelColor(x, 1));
        EXPECT_EQ(p[3], x == 2 ? 0 : 255);
    }
}

TEST(PngPicture, PixelAccess)
{
    TPNGObject png;
    png.Assign(Filled(3, 2, clGreen));
    EXPECT_EQ(png.PixelAt(-1, 0), 0);
    EXPECT_EQ(png.PixelAt(3, 0), 0);
    EXPECT_EQ(png.PixelAt(0, 2), 0);
    png.SetPixelAt(3, 0, clRed);
    png.SetPixelAt(-1, -1, clRed);
    png.SetPixelAt(2, 1, RGB(1, 2, 3));
    EXPECT_EQ(png.PixelAt(2, 1), RGB(1, 2, 3));
    EXPECT_EQ(png.PixelAt(2, 0), clGreen);

    // Grey pictures take the nearest level; 2-bit ones are addressed in their
    // 4-bit storage.
    TPNGObject grey;
    // 0x1b packs the 2-bit samples 0, 1, 2 and 3, which show as 0, 85, 170 and 255 because one
    // step is 255 / 3.
    Load(grey, Png(4, 1, 2, 0, QByteArray("\0\x1b", 2)));
    EXPECT_EQ(grey.PixelAt(1, 0), RGB(85, 85, 85));
    EXPECT_EQ(grey.PixelAt(3, 0), clWhite);
    grey.SetPixelAt(0, 0, RGB(160, 180, 170));
    EXPECT_EQ(grey.PixelAt(0, 0), RGB(170, 170, 170));

    // An index past the palette is an error for a pixel read, never for drawing.
    TPNGObject outside;
    Load(outside, Png(2, 1, 8, 3, QByteArray("\0\1\7", 3), Chunk("PLTE", QByteArray("\xff\0\0\0\xff\0", 6))));
    EXPECT_EQ(outside.PixelAt(0, 0), RGB(0, 255, 0));
    EXPECT_THROW(outside.PixelAt(1, 0), EPngError);
    TBitmap target = Filled(2, 1, clWhite);
    EXPECT_NO_THROW(outside.Draw(target.Canvas(), Rect(0, 0, 2, 1)));
    EXPECT_EQ(target.PixelColor(0, 0), RGB(0, 255, 0));
}

TEST(PngPicture, ChangeSizeKeepsTheTopLeft)
{
    TPNGObject png;
    Load(png, Rgba2x2());
    png.ChangeSize(3, 4);
    EXPECT_EQ(png.Width(), 3);
    EXPECT_EQ(png.Height(), 4);
    EXPECT_EQ(png.PixelAt(0, 0), clRed);
    // The plane is stored row by row at the new width of 3. The old alphas 255, 0 and 128, 64 stay
    // at the start of the first two rows; the added column and rows are opaque.
    EXPECT_EQ(png.HeaderChunk().AlphaPlane,
              std::vector<uint8_t>({255, 0, 255, 128, 64, 255, 255, 255, 255, 255, 255, 255}));
    png.SetWidth(1);
    EXPECT_EQ(png.Width(), 1);
    EXPECT_EQ(png.PixelAt(0, 1), RGB(0, 0, 255));
    EXPECT_THROW(png.ChangeSize(0, 4), EPNGInvalidNewSize);
    EXPECT_THROW(png.SetHeight(-2), EPNGInvalidNewSize);
    // The picture still writes a valid file.
    EXPECT_TRUE(PngCheck(Save(png)));
}

TEST(PngPicture, AddChunkPlacesAncillaryChunksAndRefusesCriticalOnes)
{
    TPNGObject png;
    png.Assign(Filled(2, 2, clNavy));
    // The order of these calls differs from the order expected below: gAMA and tRNS must stand
    // before IDAT, and tEXt lands between IDAT and IEND.
    png.ChunkList.AddChunk<TChunktRNS>(&png);
    png.ChunkList.AddChunk<TChunkgAMA>(&png);
    png.ChunkList.AddChunk<TChunktEXt>(&png);
    std::vector<std::string> types;
    for (int i = 0; i < png.ChunkList.Count(); ++i)
        types.push_back(png.ChunkList.Item(i)->ChunkType);
    EXPECT_EQ(types, (std::vector<std::string>{"IHDR", "gAMA", "tRNS", "IDAT", "tEXt", "IEND"}));
    try {
        // A second tRNS is refused. The message is compared because the same exception class also
        // reports other failures.
        png.ChunkList.AddChunk<TChunktRNS>(&png);
        ADD_FAILURE();
    } catch (const EPngError& error) {
        EXPECT_EQ(error.Message(), QString::fromLatin1(PngErrorExistentChunk));
    }
    EXPECT_THROW(png.ChunkList.AddChunk<TChunkPLTE>(&png), EPngError);
    TPNGObject empty;
    try {
        empty.ChunkList.AddChunk<TChunktEXt>(&empty);
        ADD_FAILURE();
    } catch (const EPngError& error) {
        EXPECT_EQ(error.Message(), QString::fromLatin1(PngErrorInvalidImage));
    }
}

TEST(PngPicture, CopiesTakeChunksButNotGammaLookups)
{
    TPNGObject source;
    QByteArray file = ReadFile(Fixture(QStringLiteral("rgb8_gamma.png")));
    // IEND takes 12 bytes (length, type and CRC, with no body), so inserting there puts the
    // private chunk just before it. That is why the copy is asked for item Count - 2.
    file.insert(file.size() - 12, Chunk("prVt", "kept"));
    Load(source, file);
    source.DeflateLevel = 3;
    // If the source's table left 100 unchanged, the check on the copy's table below would prove
    // nothing.
    ASSERT_NE(source.GammaLookup[100], 100);
    TPNGObject copy;
    copy.Assign(source);
    EXPECT_EQ(copy.DeflateLevel, 3);
    // The source's pixels already went through the lookup when they were read. The copy takes
    // those pixels, so its own table has to be the identity, while the gAMA chunk itself is still
    // copied.
    EXPECT_EQ(copy.GammaLookup[100], 100);
    EXPECT_EQ(copy.ChunkList.FindChunk<TChunkgAMA>()->GammaValue(), 100000u);
    EXPECT_EQ(copy.ChunkList.Count(), source.ChunkList.Count());
    const TChunk* kept = copy.ChunkList.Item(copy.ChunkList.Count() - 2);
    EXPECT_EQ(kept->ChunkType, "prVt");
    EXPECT_EQ(kept->Body, std::vector<uint8_t>({'k', 'e', 'p', 't'}));
    for (int y = 0; y < source.Height(); ++y)
        for (int x = 0; x < source.Width(); ++x)
            ASSERT_EQ(copy.PixelAt(x, y), source.PixelAt(x, y));
    TPNGObject other;
    source.AssignTo(other);
    EXPECT_EQ(other.Width(), 19);
}

TEST(PngPicture, PictureHolderLoadsPngFilesThroughTheClass)
{
    RegisterPNGUnit();
    const TGraphicClass* found = TPicture::FindFileFormat(QStringLiteral(".PNG"));
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found->name, QStringLiteral("TPNGObject"));
    // back() is the last entry of the format list, so this line depends on no other format
    // following PNG.
    EXPECT_EQ(TPicture::FileFormats().back().description, QStringLiteral("Portable Network Graphics"));
    TPicture picture;
    picture.LoadFromFile(ToDrivePath(Fixture(QStringLiteral("rgba8_adam7.png"))));
    ASSERT_NE(picture.Graphic(), nullptr);
    EXPECT_EQ(picture.Graphic()->ClassName(), QStringLiteral("TPNGObject"));
    EXPECT_EQ(picture.Width(), 19);
    EXPECT_EQ(picture.Height(), 13);
    // Errors of the PNG reader pass through the holder with their own types.
    TPicture damaged;
    EXPECT_THROW(damaged.LoadFromFile(ToDrivePath(Fixture(QStringLiteral("bad_crc.png")))), EPngInvalidCRC);
    EXPECT_THROW(damaged.LoadFromFile(ToDrivePath(Fixture(QStringLiteral("truncated.png")))), EPngUnexpectedEnd);
}

}  // namespace
