// Writing: chunk layout, row filters, IDAT splitting, what survives a rewrite,
// and failed writes.
#include "PngTestSupport.h"

#include "platform/core/Paths.h"
#include "platform/graphics/Bitmap.h"
#include "platform/graphics/Canvas.h"

#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <random>

using namespace pngtest;

namespace {

// Smooth, repeatable test picture in which neighbouring pixels differ. The casts wrap: at x = 52
// red is 260 and becomes 4.
TBitmap Pattern(int width, int height)
{
    TBitmap bitmap(width, height, pf24bit);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            bitmap.SetPixelColor(x, y, RGB(uint8_t(x * 5), uint8_t(y * 9), uint8_t(x ^ y)));
    return bitmap;
}

// The fixed seed makes two calls with the same size return the same picture, so a test can save
// one and compare against another. Random bytes hardly compress, which keeps the written image
// data large.
TBitmap Noise(int width, int height)
{
    TBitmap bitmap(width, height, pf24bit);
    std::mt19937 random(7);
    for (int y = 0; y < height; ++y)
        for (int i = 0; i < width * 3; ++i)
            bitmap.ScanLine(y)[i] = uint8_t(random());
    return bitmap;
}

std::vector<std::string> Types(const QByteArray& file)
{
    std::vector<std::string> types;
    for (const auto& chunk : Chunks(file))
        types.push_back(chunk.type);
    return types;
}

// Compares colours only; the alpha in p[3] is ignored. A failing ASSERT leaves this helper at the
// first difference, but the calling test runs on.
void ExpectPixelsOf(const TBitmap& bitmap, const Decoded& decoded)
{
    ASSERT_TRUE(decoded.ok);
    ASSERT_EQ(decoded.width, bitmap.Width());
    ASSERT_EQ(decoded.height, bitmap.Height());
    for (int y = 0; y < bitmap.Height(); ++y)
        for (int x = 0; x < bitmap.Width(); ++x) {
            const uint8_t* p = &decoded.rgba[size_t(y * decoded.width + x) * 4];
            ASSERT_EQ(RGB(p[0], p[1], p[2]), bitmap.PixelColor(x, y)) << x << "," << y;
        }
}

// Row filter types of a non-interlaced file.
std::vector<int> RowFilterTypes(const QByteArray& file, size_t rowBytes)
{
    // Inflated data holds one filter byte before each row, so the step is rowBytes + 1. For 100
    // RGB pixels that is 301, and the types sit at 0, 301, 602 and so on. Interlaced files don't
    // fit, as their passes have rows of different lengths.
    const QByteArray data = ImageData(file);
    std::vector<int> types;
    for (int at = 0; at < data.size(); at += int(rowBytes) + 1)
        types.push_back(uint8_t(data[at]));
    return types;
}

TEST(PngWrite, BitmapSavedWithDefaultsIsRgbWithSubFilteredRows)
{
    const TBitmap bitmap = Pattern(100, 50);
    TPNGObject png;
    EXPECT_EQ(png.DeflateLevel, 7);
    png.Assign(bitmap);
    EXPECT_EQ(png.TransparencyKind(), TPNGTransparencyKind::None);
    const QByteArray file = Save(png);
    EXPECT_EQ(Types(file), (std::vector<std::string>{"IHDR", "IDAT", "IEND"}));
    const QByteArray header = Chunks(file)[0].body;
    // Skipping the 8 bytes of width and height leaves depth 8, colour type 2 (RGB), then
    // compression, filter method and interlace, all 0.
    EXPECT_EQ(header.mid(8), QByteArray("\x08\x02\x00\x00\x00", 5));
    // A row has 100 * 3 = 300 bytes, and each of the 50 rows must carry type 1, Sub.
    EXPECT_EQ(RowFilterTypes(file, 300), std::vector<int>(50, 1));
    EXPECT_TRUE(PngCheck(file));
    ExpectPixelsOf(bitmap, LibpngDecode(file));
    // The picture draws the image's pixels.
    TBitmap drawn(100, 50, pf24bit);
    png.Draw(drawn.Canvas(), Rect(0, 0, 100, 50));
    EXPECT_EQ(drawn.PixelColor(7, 49), bitmap.PixelColor(7, 49));
}

TEST(PngWrite, KeyColourWritesTrnsBetweenHeaderAndData)
{
    TBitmap bitmap = Pattern(6, 4);
    bitmap.SetPixelColor(1, 1, clRed);
    bitmap.SetPixelColor(5, 3, clRed);
    TPNGObject png;
    png.Assign(bitmap);
    png.SetTransparentKeyColor(clRed);
    EXPECT_EQ(png.TransparencyKind(), TPNGTransparencyKind::KeyColor);
    EXPECT_EQ(png.TransparentKeyColor(), clRed);
    const QByteArray file = Save(png);
    EXPECT_EQ(Types(file), (std::vector<std::string>{"IHDR", "tRNS", "IDAT", "IEND"}));
    // For an RGB picture tRNS holds three 16-bit samples, high byte first, so 8-bit red 255 is
    // stored as 00 ff, with green and blue as 00 00.
    EXPECT_EQ(Chunks(file)[1].body, QByteArray("\x00\xff\x00\x00\x00\x00", 6));
    const Decoded decoded = LibpngDecode(file);
    ASSERT_TRUE(decoded.ok);
    // Index 3 of each RGBA group is the alpha: 0 where the source pixel has the key colour, 255
    // elsewhere.
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 6; ++x)
            EXPECT_EQ(decoded.rgba[size_t(y * 6 + x) * 4 + 3], bitmap.PixelColor(x, y) == clRed ? 0 : 255);
}

TEST(PngWrite, ImageDataIsSplitIntoFullChunks)
{
    TPNGObject png;
    // 300 rows of 900 sample bytes and a filter byte make 270300 bytes, which random content keeps
    // far above one chunk's limit of 65535.
    png.Assign(Noise(300, 300));
    const QByteArray file = Save(png);
    std::vector<int> lengths;
    for (const auto& chunk : Chunks(file))
        if (chunk.type == "IDAT")
            lengths.push_back(chunk.body.size());
    ASSERT_GE(lengths.size(), 3u);
    // Only the last chunk may be shorter than the limit; i + 1 < size leaves it out of this check.
    for (size_t i = 0; i + 1 < lengths.size(); ++i)
        EXPECT_EQ(lengths[i], 65535);
    EXPECT_GT(lengths.back(), 0);
    EXPECT_LE(lengths.back(), 65535);
    ExpectPixelsOf(Noise(300, 300), LibpngDecode(file));

    // Data that fills the last chunk exactly leaves no empty chunk behind.
    int total = 0;
    for (int length : lengths)
        total += length;
    // The earlier chunks prove that total lies above the floor of 65535, so the limit is taken as
    // given. The same picture at the same level must then fill one chunk to its last byte.
    png.SetIdatChunkLimit(total);
    const QByteArray exact = Save(png);
    EXPECT_EQ(Types(exact), (std::vector<std::string>{"IHDR", "IDAT", "IEND"}));
    EXPECT_EQ(Chunks(exact)[1].body.size(), total);
}

TEST(PngWrite, IdatChunkLimitHasAFloor)
{
    TPNGObject png;
    // A limit below 65535 is raised to it, while 100000 is kept unchanged.
    png.SetIdatChunkLimit(1000);
    EXPECT_EQ(png.IdatChunkLimit(), 65535);
    png.SetIdatChunkLimit(100000);
    EXPECT_EQ(png.IdatChunkLimit(), 100000);
}

TEST(PngWrite, LevelZeroStoresAndStillDecodes)
{
    const TBitmap bitmap = Pattern(40, 30);
    TPNGObject png;
    png.Assign(bitmap);
    png.DeflateLevel = 0;
    const QByteArray file = Save(png);
    const QByteArray data = Chunks(file)[1].body;
    // Bytes 0 and 1 are the zlib header, so byte 2 opens the first deflate block. Its lowest bit
    // marks a final block and the next two, masked by 0x06, give the type; 00 means stored.
    EXPECT_EQ(uint8_t(data[2]) & 0x06, 0) << "first deflate block is not stored";
    // Stored data can't shrink: 3600 sample bytes, 30 filter bytes and the block overhead all
    // remain.
    EXPECT_GT(data.size(), 40 * 30 * 3);
    ExpectPixelsOf(bitmap, LibpngDecode(file));
}

TEST(PngWrite, FilterChoice)
{
    // Rows of an 8-bit paletted picture: a row of one index, and a row whose
    // bytes and differences never repeat.
    TBitmap bitmap(8, 2, pf8bit);
    // The differences run 1, 2, 3 up to 7. As the top row it has nothing above it, so Up leaves
    // the bytes as they are and Paeth acts like Sub, giving 0, 1, 2 to 7. Neither result repeats a
    // byte.
    const uint8_t rising[8] = {0, 1, 3, 6, 10, 15, 21, 28};
    for (int x = 0; x < 8; ++x) {
        bitmap.ScanLine(0)[x] = 9;
        bitmap.ScanLine(1)[x] = rising[x];
    }
    // Saves the two rows with the given filter set and returns the type chosen for each. One
    // palette index per pixel makes a row 8 bytes long. With risingFirst the rows trade places, in
    // a copy, so that later calls start from the same picture.
    auto filtersWith = [&](uint8_t set, bool risingFirst) {
        TBitmap rows = bitmap;
        if (risingFirst)
            std::swap_ranges(rows.ScanLine(0), rows.ScanLine(0) + 8, rows.ScanLine(1));
        TPNGObject png;
        png.Assign(rows);
        png.RowFilters = set;
        const QByteArray file = Save(png);
        EXPECT_TRUE(LibpngDecode(file).ok);
        return RowFilterTypes(file, 8);
    };
    const uint8_t all = pfNone | pfSub | pfUp | pfAverage | pfPaeth;
    // A repeated byte already scores highest unfiltered; later kinds must beat it.
    EXPECT_EQ(filtersWith(all, false)[0], 0);
    // No kind scores above 0: the row goes out unfiltered even without None.
    EXPECT_EQ(filtersWith(pfUp | pfPaeth, true)[0], 0);
    // A single kind is taken without scoring.
    EXPECT_EQ(filtersWith(pfUp, false), (std::vector<int>{2, 2}));
    EXPECT_EQ(filtersWith(pfNone, false), (std::vector<int>{0, 0}));
}

TEST(PngWrite, InterlacedWritingReadsBackThroughLibpng)
{
    // Neither 13 nor 11 is a multiple of 8, so the interlace passes also meet incomplete 8 x 8
    // blocks at the right and bottom edges.
    const TBitmap bitmap = Pattern(13, 11);
    TPNGObject png;
    png.Assign(bitmap);
    png.InterlaceKind = 1;
    png.RowFilters = pfNone | pfSub | pfUp | pfAverage | pfPaeth;
    const QByteArray file = Save(png);
    // Byte 12, the last of the header body, is the interlace method; 1 is Adam7.
    EXPECT_EQ(uint8_t(Chunks(file)[0].body[12]), 1);
    EXPECT_TRUE(PngCheck(file));
    ExpectPixelsOf(bitmap, LibpngDecode(file));
}

TEST(PngWrite, NarrowAndWideSamples)
{
    // A 2-bit grey picture is written as 4-bit grey, its key sample moved along.
    QByteArray rows("\x00\x1b\x00\xe4", 4);  // levels 0 1 2 3 and 3 2 1 0
    TPNGObject grey;
    Load(grey, Png(4, 2, 2, 0, rows, Chunk("tRNS", QByteArray("\0\3", 2))));
    const QByteArray original = Png(4, 2, 2, 0, rows, Chunk("tRNS", QByteArray("\0\3", 2)));
    const QByteArray file = Save(grey);
    EXPECT_EQ(uint8_t(Chunks(file)[0].body[8]), 4);
    // Going from 2 to 4 bits multiplies a level by 5, so that full white stays full white: key 3
    // becomes 15, or 0x0f. Left at 3, the key would no longer match its pixels.
    EXPECT_EQ(Chunks(file)[1].body, QByteArray("\0\x0f", 2));
    // Comparing decoded RGBA checks both the widened levels and the transparency, although the
    // stored bytes differ.
    EXPECT_TRUE(LibpngDecode(file).rgba == LibpngDecode(original).rgba);

    // A 16-bit picture keeps only its high bytes: every low byte becomes 0.
    TPNGObject wide;
    Load(wide, ReadFile(Fixture(QStringLiteral("rgb16.png"))));
    const auto written = LibpngRawRows(Save(wide));
    const auto source = LibpngRawRows(ReadFile(Fixture(QStringLiteral("rgb16.png"))));
    ASSERT_EQ(written.size(), source.size());
    // 16-bit samples are stored high byte first, so even indexes hold the high bytes and i + 1 the
    // low ones.
    for (size_t y = 0; y < written.size(); ++y)
        for (size_t i = 0; i < written[y].size(); i += 2) {
            EXPECT_EQ(written[y][i], source[y][i]);
            EXPECT_EQ(written[y][i + 1], 0);
        }
}

TEST(PngWrite, GammaAndAncillaryChunksAreWrittenAgain)
{
    TPNGObject png;
    Load(png, ReadFile(Fixture(QStringLiteral("rgb8_gamma.png"))));
    png.ChunkList.AddChunk<TChunkpHYs>(&png)->PixelsPerUnitX = 3780;
    auto* text = png.ChunkList.AddChunk<TChunkzTXt>(&png);
    text->Keyword = "Comment";
    text->Text = "written by the test";
    auto* time = png.ChunkList.AddChunk<TChunktIME>(&png);
    time->Year = 2026;
    time->Month = 12;
    time->Day = 24;
    const QByteArray file = Save(png);
    QString message;
    EXPECT_TRUE(PngCheck(file, &message)) << message.toStdString();

    TPNGObject again;
    Load(again, file);
    // gAMA stores gamma times 100000, so this value means 1.0.
    EXPECT_EQ(again.ChunkList.FindChunk<TChunkgAMA>()->GammaValue(), 100000u);
    EXPECT_EQ(again.ChunkList.FindChunk<TChunkpHYs>()->PixelsPerUnitX, 3780u);
    EXPECT_EQ(again.ChunkList.FindChunk<TChunkzTXt>()->Text, "written by the test");
    EXPECT_EQ(again.ChunkList.FindChunk<TChunktIME>()->Month, 12);
    // Samples go out through the inverse lookup: close to the original file's.
    const auto before = LibpngRawRows(ReadFile(Fixture(QStringLiteral("rgb8_gamma.png"))));
    const auto after = LibpngRawRows(file);
    ASSERT_EQ(before.size(), after.size());
    for (size_t y = 0; y < before.size(); ++y)
        for (size_t i = 0; i < before[y].size(); ++i)
            ASSERT_LE(std::abs(before[y][i] - after[y][i]), 3) << y << "," << i;
}

// Accepts a few bytes and then no more, like a full disk.
class FullStream : public TMemoryStream {
public:
    // Takes what still fits below 100 bytes and reports the short count instead of throwing. With
    // 90 bytes held, a write of 20 stores 10, and later ones store 0. The saving code has to
    // notice the short count and raise EWriteError.
    int64_t Write(const void* buffer, int64_t count) override
    {
        const int64_t room = std::max<int64_t>(0, std::min<int64_t>(count, 100 - Size()));
        return TMemoryStream::Write(buffer, room);
    }
};

TEST(PngWrite, FailedAndEmptyWritesRaise)
{
    TPNGObject empty;
    TMemoryStream out;
    EXPECT_THROW(empty.SaveToStream(out), EPNGHeaderNotPresent);

    TPNGObject png;
    // 64 * 64 * 3 = 12288 random bytes can't be squeezed into the 100 that the stream accepts.
    png.Assign(Noise(64, 64));
    FullStream full;
    EXPECT_THROW(png.SaveToStream(full), EWriteError);

    QTemporaryDir dir;
    // The parent folders don't exist, so the file can't be created; the save must raise and leave
    // nothing at the target.
    const QString target = dir.filePath(QStringLiteral("missing/folder/out.png"));
    EXPECT_THROW(png.SaveToFile(ToDrivePath(target)), EStreamError);
    EXPECT_FALSE(QFileInfo::exists(target));
}

}  // namespace
