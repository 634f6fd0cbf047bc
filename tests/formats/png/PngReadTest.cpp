// Reading: chunk handling, damaged files and the cases that must not hang.
#include "PngTestSupport.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <functional>

using namespace pngtest;

namespace {

// A 4 x 3 RGB picture: rows of (filter byte, 12 bytes).
QByteArray RgbRows(uint8_t filter = 0)
{
    // Pixel (x, y) is (60x, 100y, 10x + y), so (2, 1) is (120, 100, 21) and no two pixels are
    // alike. The filter byte is written as given, but the row bytes are not filtered to match it.
    QByteArray raw;
    for (int y = 0; y < 3; ++y) {
        raw.append(char(filter));
        for (int x = 0; x < 4; ++x)
            raw.append(char(x * 60)).append(char(y * 100)).append(char(x * 10 + y));
    }
    return raw;
}

QByteArray SmallRgb(const QByteArray& extra = {}) { return Png(4, 3, 8, 2, RgbRows(), extra); }

// The handler for E stands before the one for Exception, so an error of another type is reported
// with its text instead of ending the test. A class derived from E also passes.
template <class E>
void ExpectLoadError(const QByteArray& file, const char* what)
{
    TPNGObject png;
    try {
        Load(png, file);
        ADD_FAILURE() << what << ": no error";
    } catch (const E& error) {
        EXPECT_FALSE(error.Message().isEmpty());
    } catch (const Exception& other) {
        ADD_FAILURE() << what << ": other error " << other.Message().toStdString();
    }
}

QByteArray WithIdat(const QByteArray& idatBodies)
{
    return Signature() + Ihdr(4, 3, 8, 2) + idatBodies + Chunk("IEND", {});
}

TEST(PngRead, MessagesAreTheFixedTexts)
{
    // The texts are compared letter for letter, line breaks included, so any rewording in the
    // classes breaks this test.
    EXPECT_EQ(EPNGInvalidFileHeader().Message(),
              QStringLiteral("The file being readed is not a valid \"Portable Network Graphics\" image because it "
                             "contains an invalid header. This file may be corruped, try obtaining it again."));
    EXPECT_EQ(EPNGIHDRNotFirst().Message(),
              QStringLiteral("This \"Portable Network Graphics\" image is not supported or it might be invalid.\r\n"
                             "(IHDR chunk is not the first)"));
    EXPECT_EQ(EPNGZLIBError(Z_DATA_ERROR).Message(),
              QStringLiteral("Could not decompress the image because it contains invalid compressed data.\r\n "
                             "Description: data error (-3)"));
}

TEST(PngRead, DamagedFilesRaiseTheirError)
{
    const QByteArray good = SmallRgb();
    QByteArray badCrc = good;
    // After 8 bytes of signature and 8 of chunk length and type, this is the third byte of the
    // width, and the change would turn 4 into 260. The stored CRC no longer fits, and that error
    // has to come before any use of the width.
    badCrc[8 + 8 + 2] = char(badCrc[8 + 8 + 2] ^ 1);  // inside the IHDR body
    // The compressed bytes are changed before the chunk is built around them, so its CRC fits the
    // changed data and the error is left for zlib to find.
    QByteArray badData = Deflate(RgbRows());
    badData[5] = char(0xFF);
    badData[6] = char(0xFF);

    ExpectLoadError<EPNGInvalidFileHeader>(QByteArray("GIF89a") + good.mid(6), "signature");
    ExpectLoadError<EPNGInvalidFileHeader>(good.left(5), "shorter than a signature");
    // The last 12 bytes are the whole IEND chunk. Cutting 20 also takes the CRC of IDAT and 4
    // bytes of its data, so IDAT promises more than the file holds.
    ExpectLoadError<EPngUnexpectedEnd>(good.left(good.size() - 12), "no IEND");
    ExpectLoadError<EPngUnexpectedEnd>(good.left(good.size() - 20), "cut inside IDAT");
    ExpectLoadError<EPngInvalidCRC>(badCrc, "crc");
    ExpectLoadError<EPNGIHDRNotFirst>(Signature() + Chunk("tEXt", "a\0b") + good.mid(8), "IHDR not first");
    ExpectLoadError<EPngInvalidIHDR>(Signature() + Chunk("IHDR", QByteArray(12, '\1')), "short IHDR");
    // The files from here to the pixel cap end right after the header, so getting the named error
    // instead of an unexpected end shows that IHDR is checked before more is read. 65536 is past
    // the limit on a side; 65535 x 65535 passes that limit but has too many pixels in all.
    ExpectLoadError<EPNGSizeExceeds>(Signature() + Ihdr(65536, 1, 8, 2), "width 65536");
    ExpectLoadError<EPNGUnknownInterlace>(Signature() + Ihdr(4, 3, 8, 2, 2), "interlace 2");
    ExpectLoadError<EPNGUnknownCompression>(Signature() + Ihdr(4, 3, 8, 2, 0, 1), "compression 1");
    ExpectLoadError<EPngInvalidIHDR>(Signature() + Ihdr(0, 3, 8, 2), "width 0");
    ExpectLoadError<EPngInvalidIHDR>(Signature() + Ihdr(4, 0, 8, 2), "height 0");
    ExpectLoadError<EPngInvalidIHDR>(Signature() + Ihdr(4, 3, 16, 3), "palette at 16 bits");
    ExpectLoadError<EPngInvalidIHDR>(Signature() + Ihdr(4, 3, 4, 2), "RGB at 4 bits");
    ExpectLoadError<EPngInvalidIHDR>(Signature() + Ihdr(4, 3, 8, 1), "colour type 1");
    ExpectLoadError<EOutOfResources>(Signature() + Ihdr(65535, 65535, 8, 2), "over the pixel cap");
    ExpectLoadError<EPNGUnknownCriticalChunk>(SmallRgb(Chunk("ABCD", "x")), "unknown critical");
    // 770 bytes are not a multiple of 3, and 771 are 257 entries, one more than an 8-bit index can
    // reach. The same limit of 256 holds for the alphas in tRNS.
    ExpectLoadError<EPNGInvalidPalette>(Png(1, 1, 8, 3, QByteArray(2, 0), Chunk("PLTE", QByteArray(770, 0))),
                                        "PLTE 770");
    ExpectLoadError<EPNGInvalidPalette>(Png(1, 1, 8, 3, QByteArray(2, 0), Chunk("PLTE", QByteArray(771, 0))),
                                        "PLTE 771");
    ExpectLoadError<EPNGInvalidPalette>(Png(1, 1, 8, 3, QByteArray(2, 0), Chunk("tRNS", QByteArray(257, 0))),
                                        "tRNS 257");
    ExpectLoadError<EPNGNoImageData>(Signature() + Ihdr(4, 3, 8, 2) + Chunk("IEND", {}), "no IDAT");
    ExpectLoadError<EPNGZLIBError>(WithIdat(Chunk("IDAT", badData)), "bad zlib");
    ExpectLoadError<EPngInvalidIHDR>(Signature() + Ihdr(4, 3, 8, 2) + Ihdr(4, 3, 8, 2) + good.mid(33), "two headers");
    // A chunk length far beyond the file is refused before anything is allocated.
    QByteArray huge = Signature() + Ihdr(4, 3, 8, 2) + QByteArray("\x7f\xff\xff\xf0tEXt", 8);
    ExpectLoadError<EPngUnexpectedEnd>(huge, "huge chunk length");
}

TEST(PngRead, CompressedStreamsThatWouldHangAreErrors)
{
    const QByteArray rows = RgbRows();
    // Ends one row early: the stream is complete but image parts are missing.
    ExpectLoadError<EPNGMissingMultipleIDAT>(WithIdat(Chunk("IDAT", Deflate(rows.left(26)))), "short stream");
    // The data runs on into a chunk that is not IDAT.
    const QByteArray packed = Deflate(rows);
    ExpectLoadError<EPNGMissingMultipleIDAT>(WithIdat(Chunk("IDAT", packed.left(10)) + Chunk("tEXt", "a\0b")),
                                             "cut at a chunk boundary");
    // A preset dictionary.
    z_stream z{};
    deflateInit(&z, 6);
    // The dictionary must be set after deflateInit and before the first deflate. On reading,
    // inflate answers Z_NEED_DICT, which is 2 and not negative, so a loop that stops on negative
    // codes alone would go round without progress.
    deflateSetDictionary(&z, reinterpret_cast<const Bytef*>("dictionary"), 10);
    QByteArray withDictionary(256, '\0');
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(rows.constData()));
    z.avail_in = uInt(rows.size());
    z.next_out = reinterpret_cast<Bytef*>(withDictionary.data());
    z.avail_out = 256;
    deflate(&z, Z_FINISH);
    withDictionary.resize(int(256 - z.avail_out));
    deflateEnd(&z);
    TPNGObject png;
    try {
        Load(png, WithIdat(Chunk("IDAT", withDictionary)));
        ADD_FAILURE() << "no error";
    } catch (const EPNGZLIBError& error) {
        EXPECT_TRUE(error.Message().endsWith(QStringLiteral("need dictionary (2)")));
    }
}

TEST(PngRead, ImageDataSplitAnyWayDecodesAlike)
{
    TPNGObject reference;
    Load(reference, SmallRgb());
    const QByteArray packed = Deflate(RgbRows());
    QByteArray split;
    // Pieces of at most 3 bytes, each after an empty IDAT, with one more empty IDAT at the end:
    // the reader has to carry the zlib state across chunks and must not take a chunk of no length
    // for the end of the data.
    for (int i = 0; i < packed.size(); i += 3)
        split += Chunk("IDAT", {}) + Chunk("IDAT", packed.mid(i, 3));
    split += Chunk("IDAT", {});
    TPNGObject png;
    Load(png, WithIdat(split));
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 4; ++x)
            EXPECT_EQ(png.PixelAt(x, y), reference.PixelAt(x, y));
    EXPECT_EQ(reference.PixelAt(2, 1), RGB(120, 100, 21));

    // A CRC error in any of the pieces is caught, also in the last one, which
    // holds only the end of the compressed stream.
    QByteArray damaged = WithIdat(split);
    // Counted from the end, IEND takes 12 bytes and the last empty IDAT 12 more, so offset 26
    // falls in the 4 CRC bytes of the last piece with data.
    damaged[damaged.size() - 26] = char(damaged[damaged.size() - 26] ^ 0x40);
    ExpectLoadError<EPngInvalidCRC>(damaged, "crc in a later IDAT");
}

TEST(PngRead, LastChunkOverOneBufferChecksItsCrc)
{
    // 200 x 200 RGB stored uncompressed: one IDAT of 120 kB whose last bytes
    // (the zlib checksum) are still unread when the last row is complete.
    QByteArray raw;
    for (int y = 0; y < 200; ++y) {
        raw.append(char(y % 5));
        for (int i = 0; i < 600; ++i)
            raw.append(char((i * 7 + y) % 251));
    }
    TPNGObject png;
    Load(png, Png(200, 200, 8, 2, raw));
    EXPECT_EQ(png.Width(), 200);
    const Decoded oracle = LibpngDecode(Png(200, 200, 8, 2, raw));
    ASSERT_TRUE(oracle.ok);
    // Steps of 37 reach rows 0, 37, 74, 111, 148 and 185, whose filter bytes (y % 5) are 0, 2, 4,
    // 1, 3 and 0, so a sample of the rows still covers all five filter types.
    for (int y = 0; y < 200; y += 37)
        for (int x = 0; x < 200; x += 13) {
            const uint8_t* p = &oracle.rgba[size_t(y * 200 + x) * 4];
            EXPECT_EQ(png.PixelAt(x, y), RGB(p[0], p[1], p[2])) << x << "," << y;
        }
}

TEST(PngRead, AncillaryChunksAreDecodedKeptOrSkipped)
{
    QByteArray phys("\0\0\x0b\x13\0\0\x0b\x13\x01", 9);
    QByteArray time("\x07\xea\x0c\x0c\x08\x10\x2a", 7);
    QByteArray ztxt = QByteArray("Comment\0\0", 9) + Deflate("a compressed comment");
    const QByteArray extra = Chunk("cHRM", QByteArray(32, 1)) + Chunk("pHYs", phys) + Chunk("tIME", time)
        + Chunk("tEXt", QByteArray("Title\0Lake", 10)) + Chunk("zTXt", ztxt) + Chunk("prVt", "private");
    QByteArray file = SmallRgb(extra);
    file.insert(file.size() - 12, Chunk("IDAT", Deflate("ignored")));  // a second run of image data
    TPNGObject png;
    Load(png, file);
    std::vector<std::string> types;
    for (int i = 0; i < png.ChunkList.Count(); ++i)
        types.push_back(png.ChunkList.Item(i)->ChunkType);
    // The extra chunks keep the order of the file, except that cHRM is dropped. The private prVt
    // is kept with its raw bytes, and the second IDAT adds no entry.
    EXPECT_EQ(types, (std::vector<std::string>{"IHDR", "pHYs", "tIME", "tEXt", "zTXt", "prVt", "IDAT", "IEND"}));
    EXPECT_EQ(png.ChunkList.FindChunk<TChunkpHYs>()->PixelsPerUnitX, 2835u);
    EXPECT_EQ(png.ChunkList.FindChunk<TChunktIME>()->Year, 2026);
    EXPECT_EQ(png.ChunkList.FindChunk<TChunktIME>()->Second, 42);
    const auto* text = png.ChunkList.FindChunk<TChunktEXt>();
    EXPECT_EQ(text->Keyword, "Title");
    EXPECT_EQ(text->Text, "Lake");
    const auto* compressed = png.ChunkList.FindChunk<TChunkzTXt>();
    EXPECT_EQ(compressed->Text, "a compressed comment");
    EXPECT_EQ(png.ChunkList.Item(5)->Body, std::vector<uint8_t>({'p', 'r', 'i', 'v', 'a', 't', 'e'}));
}

// A critical chunk of the caller's own: the picture reads it through the class
// the caller registered for it, and keeps its bytes.
class TChunkPXVa : public TChunkOf<TChunkPXVa> {
public:
    using TChunkOf::TChunkOf;
    static const char* ChunkTypeOf() { return "PXVa"; }
    std::string Note;
    // The base call has to come first: it fills Body, from which Note is copied. Its result is
    // passed on, so a failed read still counts as failed.
    bool ReadBody(TStream& stream, const std::string& type, uint32_t length) override
    {
        const bool read = TChunk::ReadBody(stream, type, length);
        Note.assign(Body.begin(), Body.end());
        return read;
    }
};

TEST(PngRead, ChunkClassesOfTheCallerJoinTheTenOfTheUnit)
{
    const QByteArray file = SmallRgb(Chunk("PXVa", "own data"));
    // This has to run before the registration below, after which such a file loads. The capital P
    // marks the chunk as critical, so a reader that does not know it may not skip it.
    ExpectLoadError<EPNGUnknownCriticalChunk>(file, "critical chunk before its class is registered");

    RegisterChunkClass(
        {TChunkPXVa::ChunkTypeOf(), [](TPNGObject* owner) { return std::unique_ptr<TChunk>(new TChunkPXVa(owner)); }});
    // A later class for a type of the unit is never taken: the unit's ten come first.
    RegisterChunkClass({"gAMA", [](TPNGObject* owner) { return std::unique_ptr<TChunk>(new TChunkPXVa(owner)); }});
    TPNGObject png;
    Load(png, SmallRgb(Chunk("gAMA", QByteArray("\0\0\xb1\x8f", 4)) + Chunk("PXVa", "own data")));
    const auto* own = png.ChunkList.FindChunk<TChunkPXVa>();
    ASSERT_NE(own, nullptr);
    EXPECT_EQ(own->ChunkType, "PXVa");
    EXPECT_EQ(own->Note, "own data");
    // Finding a real TChunkgAMA shows that the later registration for gAMA was not used; its bytes
    // 0xb18f are 45455.
    ASSERT_NE(png.ChunkList.FindChunk<TChunkgAMA>(), nullptr);
    EXPECT_EQ(png.ChunkList.FindChunk<TChunkgAMA>()->GammaValue(), 45455u);
    // Written again, the chunk keeps its place and bytes.
    const std::vector<FileChunk> written = Chunks(Save(png));
    const auto at = std::find_if(written.begin(), written.end(), [](const FileChunk& c) { return c.type == "PXVa"; });
    ASSERT_NE(at, written.end());
    EXPECT_EQ(at->body, QByteArray("own data"));
}

TEST(PngRead, CompressedTextIsBoundedAndFailuresLeaveItEmpty)
{
    // The text is one byte over the limit and packed at level 9, so the chunk itself stays small:
    // the limit has to apply to the unpacked text, not to the chunk length.
    const QByteArray bomb = QByteArray("Bomb\0\0", 6) + Deflate(QByteArray(TChunkzTXt::MaxTextBytes + 1, 'x'), 9);
    const QByteArray broken = QByteArray("Broken\0\0", 8) + "not zlib at all";
    TPNGObject png;
    Load(png, SmallRgb(Chunk("zTXt", bomb) + Chunk("zTXt", broken)));
    EXPECT_TRUE(png.ChunkList.FindChunk<TChunkzTXt>()->Text.isEmpty());
    // Item 0 is IHDR and item 1 the oversized text, which FindChunk returned as the first of its
    // type; item 2 is the broken one.
    EXPECT_TRUE(dynamic_cast<TChunkzTXt*>(png.ChunkList.Item(2))->Text.isEmpty());
    EXPECT_EQ(png.PixelAt(3, 2), RGB(180, 200, 32));
}

TEST(PngRead, GammaLookups)
{
    auto gama = [](uint32_t value) {
        QByteArray body(4, '\0');
        body[0] = char(value >> 24), body[1] = char(value >> 16), body[2] = char(value >> 8), body[3] = char(value);
        return Chunk("gAMA", body);
    };
    TPNGObject png;
    // 45455 stands for 0.45455, and times 2.2 that is almost exactly 1, so the lookup is close to
    // the identity; the check allows each entry to be off by 1.
    Load(png, SmallRgb(gama(45455)));
    for (int i = 0; i < 256; ++i)
        EXPECT_LE(std::abs(png.GammaLookup[i] - i), 1) << i;
    // A gamma of 0 would mean a division by zero in the exponent, so it has to give the identity
    // table.
    Load(png, SmallRgb(gama(0)));
    for (int i = 0; i < 256; ++i)
        EXPECT_EQ(png.GammaLookup[i], i);
    // A body of the wrong length is ignored instead of darkening the picture.
    Load(png, SmallRgb(Chunk("gAMA", QByteArray("\0\1\x86", 3))));
    EXPECT_EQ(png.PixelAt(1, 2), RGB(60, 200, 12));
    // Gamma 1.0: mid grey brightens by the 2.2 display exponent.
    Load(png, SmallRgb(gama(100000)));
    EXPECT_EQ(png.GammaLookup[128], uint8_t(std::nearbyint(255 * std::pow(128 / 255.0, 1 / 2.2))));
    EXPECT_EQ(png.UngammaLookup[png.GammaLookup[200]], 200);
    EXPECT_EQ(png.PixelAt(1, 0), RGB(png.GammaLookup[60], 0, png.GammaLookup[10]));
}

TEST(PngRead, PaletteTransparencyKinds)
{
    const QByteArray palette = Chunk("PLTE", QByteArray("\xff\0\0\0\xff\0\0\0\xff", 9));
    auto kindWith = [&](const QByteArray& alphas) {
        TPNGObject png;
        Load(png, Png(1, 1, 8, 3, QByteArray(2, 0), palette + Chunk("tRNS", alphas)));
        return png.TransparencyKind();
    };
    // One entry at 0 with the others at 255 can be expressed as a key colour; two clear entries of
    // different colours cannot, since a key names one colour.
    EXPECT_EQ(kindWith(QByteArray("\xff\0\xff", 3)), TPNGTransparencyKind::KeyColor);
    EXPECT_EQ(kindWith(QByteArray("\0\0\xff", 3)), TPNGTransparencyKind::Partial);
    // One entry that is only half transparent is blended, not a key colour.
    EXPECT_EQ(kindWith(QByteArray("\xff\x80", 2)), TPNGTransparencyKind::Partial);
}

TEST(PngRead, FilterTypesAndSixteenBitSamples)
{
    // The same picture with every row filter must decode alike; types above 4
    // leave the row as it is.
    const QByteArray plain = RgbRows(0);
    TPNGObject reference;
    Load(reference, Png(4, 3, 8, 2, plain));
    for (uint8_t filter = 1; filter <= 5; ++filter) {
        QByteArray raw;
        QByteArray prior(12, '\0');
        for (int y = 0; y < 3; ++y) {
            const QByteArray row = plain.mid(y * 13 + 1, 12);
            QByteArray out(12, '\0');
            for (int i = 0; i < 12; ++i) {
                // These are the byte one pixel (3 bytes) to the left, the byte above, and the byte
                // above the left one; outside the picture they count as 0.
                const int a = i >= 3 ? uint8_t(row[i - 3]) : 0, b = uint8_t(prior[i]),
                          c = i >= 3 ? uint8_t(prior[i - 3]) : 0;
                const int p = a + b - c, pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
                const int paeth = pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
                const int predictor[] = {0, a, b, (a + b) / 2, paeth};
                // The cast to char keeps the difference modulo 256, and the reader adds the
                // predictor back: blue 20 with 10 to its left is written as 10 by type 1. Type 5
                // must not index the table, which ends at 4.
                out[i] = char(uint8_t(row[i]) - (filter <= 4 ? predictor[filter] : 0));
            }
            raw.append(char(filter)).append(out);
            // Filters predict from the unfiltered row above, so the plain row is kept here, not
            // the filtered output.
            prior = row;
        }
        TPNGObject png;
        Load(png, Png(4, 3, 8, 2, raw));
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < 4; ++x)
                ASSERT_EQ(png.PixelAt(x, y), reference.PixelAt(x, y)) << "filter " << int(filter);
    }
    // 16-bit RGB shows the high bytes.
    TPNGObject wide;
    Load(wide, Png(1, 1, 16, 2, QByteArray("\0\x12\x34\x56\x78\x9a\xbc", 7)));
    EXPECT_EQ(wide.PixelAt(0, 0), RGB(0x12, 0x56, 0x9a));
}

}  // namespace
