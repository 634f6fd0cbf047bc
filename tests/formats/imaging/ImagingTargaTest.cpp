// TGA reading and writing, compared with Pillow's files and decodes.

#include "ImagingTestSupport.h"

#include "formats/imaging/ImagingStreamUtils.h"
#include "formats/imaging/ImagingTarga.h"

#include <QtEndian>
#include <cstring>

namespace {

// Puts an 18-byte header, the colour map and the pixel data together as one file. The header
// starts zeroed, so the fields not set here, such as the ID length in byte 0, stay 0 and the map
// follows the header directly. mapLength counts entries, not bytes, and nothing is checked against
// map or data, so a test can describe more than it supplies.
QByteArray MakeTga(int type, int width, int height, int pixelSize, int descriptor, const QByteArray& data,
                   int mapType = 0, int mapLength = 0, int mapEntrySize = 0, const QByteArray& map = {})
{
    QByteArray h(18, 0);
    auto* p = reinterpret_cast<uint8_t*>(h.data());
    p[1] = uint8_t(mapType);
    p[2] = uint8_t(type);
    PutLE16(p + 5, uint16_t(mapLength));
    p[7] = uint8_t(mapEntrySize);
    PutLE16(p + 12, uint16_t(width));
    PutLE16(p + 14, uint16_t(height));
    p[16] = uint8_t(pixelSize);
    p[17] = uint8_t(descriptor);
    return h + map + data;
}

}  // namespace

// The loader gets just a stream and no file name, so the contents must be enough to recognise the
// format.
TEST(ImagingTarga, MatchesAnIndependentDecoder)
{
    RegisterImaging();
    struct Case {
        const char* file;
        DataFormat format;
    } cases[] = {
        {"tga24_bottomup.tga", ifR8G8B8},
        {"tga24_topdown.tga", ifR8G8B8},
        {"tga32_rle.tga", ifA8R8G8B8},
        {"tga32_rle_topdown.tga", ifA8R8G8B8},
        {"tga_gray.tga", ifGray8},
        {"tga_gray_rle.tga", ifGray8},
        {"tga_mapped.tga", ifIndex8},
        {"tga_mapped_rle.tga", ifIndex8},
        // Stored right to left: the same pictures as tga24_bottomup and tga_gray.
        {"tga24_right_to_left.tga", ifR8G8B8},
        {"tga_gray_right_to_left.tga", ifGray8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        TMemoryStream stream(FixtureBytes(QString::fromLatin1(c.file)));
        Image image;
        ASSERT_TRUE(ImageLoadFromStream(stream, image.d));
        EXPECT_EQ(image.d.Format, c.format);
        // The expected pixels lie beside each picture under its full name plus a suffix, as in
        // tga_gray.tga.rgba.
        ExpectMatchesOracle(image.d, FixtureBytes(QString::fromLatin1(c.file) + QStringLiteral(".rgba")));
        EXPECT_EQ(stream.Position(), stream.Size());  // the footer is skipped
    }
}

TEST(ImagingTarga, ContentTest)
{
    RegisterImaging();
    // Each header has pixel size 24 and no colour map, so detection depends on the type alone:
    // type 0 is accepted, and so is type 1 without a map.
    for (int type = 0; type < 16; ++type) {
        TMemoryStream stream(MakeTga(type, 1, 1, 24, 0, QByteArray(3, 0)));
        const bool accepted = DetectStreamFormat(stream) == QStringLiteral("tga");
        EXPECT_EQ(accepted, type <= 3 || (type >= 9 && type <= 11)) << type;
    }
    // Three bytes are enough for one 12-bit pixel, so it is the pixel size that is refused, not a
    // lack of data.
    TMemoryStream badPixelSize(MakeTga(2, 1, 1, 12, 0, QByteArray(3, 0)));
    EXPECT_EQ(DetectStreamFormat(badPixelSize), QString());
    // One byte short of a whole header.
    TMemoryStream seventeen(MakeTga(2, 1, 1, 24, 0, {}).left(17));
    EXPECT_EQ(DetectStreamFormat(seventeen), QString());
}

TEST(ImagingTarga, SixteenBitTrueColour)
{
    RegisterImaging();
    Image plain, alpha;
    // Both files declare no alpha bits in the descriptor, so the pixels decide the format. Here
    // the words are 0x001F and 0x03E0 with bit 15 clear; below, the first becomes 0x801F, and one
    // set bit is enough for the format with alpha.
    ASSERT_TRUE(LoadBytes(MakeTga(2, 2, 1, 16, 0x20, QByteArray("\x1F\x00\xE0\x03", 4)), plain.d));
    EXPECT_EQ(plain.d.Format, ifX1R5G5B5);
    ASSERT_TRUE(LoadBytes(MakeTga(2, 2, 1, 16, 0x20, QByteArray("\x1F\x80\xE0\x03", 4)), alpha.d));
    EXPECT_EQ(alpha.d.Format, ifA1R5G5B5);
}

TEST(ImagingTarga, ColourMaps)
{
    RegisterImaging();
    QByteArray map;
    // Entries are stored blue, green, red. Entry 255 is FF 7F 00, giving 0xFF007FFF.
    for (int i = 0; i < 300; ++i)
        map += QByteArray(1, char(i)) + char(i / 2) + char(255 - i % 256);
    Image image;
    ASSERT_TRUE(LoadBytes(MakeTga(1, 2, 1, 8, 0x20, QByteArray("\x01\xFF", 2), 1, 300, 24, map), image.d));
    EXPECT_EQ(image.d.Palette[255].Color, 0xFF007FFFu);
    // Index 1 must still show entry 1. If the entries past 255 wrapped round, entry 257 would
    // replace it and green would be 0x80. The reader must also pass all 900 map bytes to find the
    // pixels.
    EXPECT_EQ(ImageGetPixel32(image.d, 0, 0).Color, 0xFFFE0001u);

    Image empty;
    ASSERT_TRUE(LoadBytes(MakeTga(1, 2, 1, 8, 0x20, QByteArray("\x01\x02", 2), 1, 0, 24), empty.d));
    for (int i = 0; i < 256; ++i)
        ASSERT_EQ(empty.d.Palette[i].Color, 0u);

    Image sixteen;
    ASSERT_TRUE(LoadBytes(MakeTga(1, 1, 1, 8, 0x20, QByteArray("\x01", 1), 1, 2, 16, QByteArray("\x00\x00\x1F\x7C", 4)),
                          sixteen.d));
    // The entry is 0x7C1F: red and blue 31, green 0. Five bits widen by a shift, 31 to 0xF8 and
    // not 0xFF, and alpha is opaque although bit 15 is clear.
    EXPECT_EQ(sixteen.d.Palette[1].Color, 0xFFF800F8u);

    // A map of other images is skipped; a map with 0-bit entries is refused.
    Image skipped;
    ASSERT_TRUE(
        LoadBytes(MakeTga(3, 2, 1, 8, 0x20, QByteArray("\x10\x20", 2), 1, 2, 24, QByteArray(6, '\x7F')), skipped.d));
    EXPECT_EQ(QByteArray(reinterpret_cast<char*>(skipped.d.Bits.get()), 2), QByteArray("\x10\x20", 2));
    EXPECT_THROW(LoadBytes(MakeTga(1, 2, 1, 8, 0x20, QByteArray(2, 0), 1, 40, 0), image.d), EImagingError);
}

TEST(ImagingTarga, RunLengthPacketsCrossRowsAndStopAtTheImage)
{
    RegisterImaging();
    // 3 x 2 grey: a raw packet of 2, a run of 3 that crosses into row 1, a run of 9 that overflows.
    const QByteArray data("\x01\x0A\x0B\x82\x0C\x88\x0D", 7);
    Image image;
    ASSERT_TRUE(LoadBytes(MakeTga(11, 3, 2, 8, 0x20, data), image.d));
    // A packet's length is its low seven bits plus one. Five pixels are filled before 0x88, so one
    // pixel of its nine is used.
    EXPECT_EQ(QByteArray(reinterpret_cast<char*>(image.d.Bits.get()), 6), QByteArray("\x0A\x0B\x0C\x0C\x0C\x0D", 6));

    // Data that ends in the middle of a raw packet leaves the rest zero.
    Image truncated;
    // Header 0x03 promises four pixels, 12 bytes, but four bytes follow. The first pixel is kept,
    // and the lone byte 04 of the second is dropped rather than stored.
    ASSERT_TRUE(LoadBytes(MakeTga(10, 4, 1, 24, 0x20, QByteArray("\x03\x01\x02\x03\x04", 5)), truncated.d));
    EXPECT_EQ(QByteArray(reinterpret_cast<char*>(truncated.d.Bits.get()), 6),
              QByteArray("\x01\x02\x03\x00\x00\x00", 6));
}

TEST(ImagingTarga, ExtensionAreaAndFooterAreSkipped)
{
    RegisterImaging();
    QByteArray extension(495, 0);
    extension[0] = char(495 & 0xFF);
    extension[1] = char(495 >> 8);
    QByteArray footer(26, 0);
    // The first eight footer bytes, the offsets of the extension and developer areas, stay zero,
    // so they do not point to the extension.
    footer.replace(8, 18, QByteArray("TRUEVISION-XFILE.\0", 18));
    TMemoryStream stream(MakeTga(3, 2, 2, 8, 0, QByteArray("\x01\x02\x03\x04", 4)) + extension + footer);
    Image image;
    ASSERT_TRUE(ImageLoadFromStream(stream, image.d));
    EXPECT_EQ(stream.Position(), stream.Size());
    // Descriptor 0 means bottom row first, so the two stored rows come out swapped.
    EXPECT_EQ(QByteArray(reinterpret_cast<char*>(image.d.Bits.get()), 4), QByteArray("\x03\x04\x01\x02", 4));
}

TEST(ImagingTarga, GreyWithAlphaKeepsItsGrey)
{
    RegisterImaging();
    Image image;
    // Descriptor 0x28 is top row first with 8 alpha bits. The pixels are grey and alpha pairs, and
    // grey 0x80 survives its alpha of 0, so it is not multiplied.
    ASSERT_TRUE(LoadBytes(MakeTga(3, 2, 1, 16, 0x28, QByteArray("\x40\xFF\x80\x00", 4)), image.d));
    EXPECT_EQ(image.d.Format, ifGray8);
    EXPECT_EQ(QByteArray(reinterpret_cast<char*>(image.d.Bits.get()), 2), QByteArray("\x40\x80", 2));
}

TEST(ImagingTarga, WritesHeadersAndRoundTrips)
{
    RegisterImaging();
    // The run-length type is the plain type plus 8. In the descriptor, 0x20 marks top row first
    // and the low four bits count alpha bits: 8, 1 or 0.
    struct Case {
        DataFormat format;
        int type, rleType, descriptor, mapType;
    } cases[] = {
        {ifA8R8G8B8, 2, 10, 0x28, 0}, {ifIndex8, 1, 9, 0x20, 1},    {ifGray8, 3, 11, 0x20, 0},
        {ifR8G8B8, 2, 10, 0x20, 0},   {ifA1R5G5B5, 2, 10, 0x21, 0},
    };
    for (const Case& c : cases)
        for (int rle : {0, 1}) {
            Image image(9, 4, c.format);
            // Stretches of seven equal bytes, 0, 40 or 80, are broken by adding 1 at every
            // eleventh byte, so the data has both repeats and changes.
            for (int32_t i = 0; i < image.d.Size; ++i)
                image.d.Bits[i] = uint8_t(i / 7 % 3 * 40 + (i % 11 == 0));
            // The fill never exceeds 81, so bit 15 would be clear in every pixel and the file
            // would load as ifX1R5G5B5. This sets it in the first pixel.
            if (c.format == ifA1R5G5B5)
                image.d.Bits[1] |= 0x80;
            if (image.d.Palette)
                for (int i = 0; i < 256; ++i)
                    image.d.Palette[i].Color = 0xFF000000u | uint32_t(i * 0x030201);
            OptionSet(TTargaFileFormat::UseRLEOption, rle);
            const QByteArray bytes = SaveBytes(QStringLiteral("tga"), image.d);
            SCOPED_TRACE(::testing::Message() << int(c.format) << " rle " << rle);
            EXPECT_EQ(int(uint8_t(bytes[2])), rle ? c.rleType : c.type);
            EXPECT_EQ(int(uint8_t(bytes[17])), c.descriptor);
            EXPECT_EQ(int(uint8_t(bytes[1])), c.mapType);
            if (c.mapType) {
                EXPECT_EQ(qFromLittleEndian<uint16_t>(bytes.constData() + 5), 256);
                EXPECT_EQ(int(uint8_t(bytes[7])), 24);
            }
            Image loaded;
            ASSERT_TRUE(LoadBytes(bytes, loaded.d));
            EXPECT_EQ(loaded.d.Format, c.format);
            EXPECT_EQ(QByteArray(reinterpret_cast<char*>(loaded.d.Bits.get()), loaded.d.Size),
                      QByteArray(reinterpret_cast<char*>(image.d.Bits.get()), image.d.Size));
            if (c.mapType) {
                EXPECT_EQ(std::memcmp(loaded.d.Palette.get(), image.d.Palette.get(), 1024), 0);
            }
        }
    // The option is not tied to an image, so it is put back for later saves.
    OptionSet(TTargaFileFormat::UseRLEOption, 0);
}

TEST(ImagingTarga, RunLengthRowsAsSpecified)
{
    RegisterImaging();
    Image image(6, 2, ifGray8);
    std::memcpy(image.d.Bits.get(), "\x01\x02\x02\x02\x03\x04\x05\x05\x05\x05\x05\x05", 12);
    OptionSet(TTargaFileFormat::UseRLEOption, 1);
    const QByteArray bytes = SaveBytes(QStringLiteral("tga"), image.d);
    OptionSet(TTargaFileFormat::UseRLEOption, 0);
    // Row 0 becomes a raw 01, a run of three 02 and a raw pair 03 04; row 1 is one run of six. The
    // comparison reaches the end of the file, so nothing may follow the pixels.
    EXPECT_EQ(bytes.mid(18), QByteArray("\x00\x01\x82\x02\x01\x03\x04\x85\x05", 9));
}

TEST(ImagingTarga, RightToLeftRunLengthRowsAreMirrored)
{
    RegisterImaging();
    // 3 x 1 grey stored right to left, top first: a run of two 7s, then 9.
    Image image;
    // In descriptor 0x30, bit 4 marks right to left. The packets decode to 7, 7, 9 before the row
    // is reversed.
    ASSERT_TRUE(LoadBytes(MakeTga(11, 3, 1, 8, 0x30, QByteArray("\x81\x07\x00\x09", 4)), image.d));
    EXPECT_EQ(QByteArray(reinterpret_cast<char*>(image.d.Bits.get()), 3), QByteArray("\x09\x07\x07", 3));
}

TEST(ImagingTarga, AFileWithoutPixelsIsRefused)
{
    RegisterImaging();
    // The limit is one whole row: 4 pixels of 3 bytes need 12, so 11 are refused. Run-length files
    // with no data are refused too.
    struct Case {
        QByteArray file;
        const char* message;
    } cases[] = {
        {MakeTga(2, 875, 842, 24, 0, {}), "The TGA file holds 0 bytes of pixel data, less than one row."},
        {MakeTga(10, 875, 842, 24, 0, {}), "The TGA file holds 0 bytes of pixel data, less than one row."},
        {MakeTga(2, 4, 2, 24, 0, QByteArray(11, 1)), "The TGA file holds 11 bytes of pixel data, less than one row."},
    };
    for (const Case& c : cases)
        ExpectRefused(c.file, c.message);
    // Cut partway, the rest stays zero.
    Image cut;
    // Three bytes cover the first row of two and half of the second, which is enough to load.
    ASSERT_TRUE(LoadBytes(MakeTga(3, 2, 2, 8, 0x20, QByteArray("\x05\x06\x07", 3)), cut.d));
    EXPECT_EQ(QByteArray(reinterpret_cast<char*>(cut.d.Bits.get()), 4), QByteArray("\x05\x06\x07\x00", 4));
}
