// BMP reading and writing, compared with Pillow's and ImageMagick's files and decodes.

#include "ImagingTestSupport.h"

#include "formats/imaging/ImagingBitmap.h"
#include "formats/imaging/ImagingStreamUtils.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QtEndian>
#include <cstring>

namespace {

// A BMP file: 40-byte header, optional palette and masks, then data.
QByteArray MakeBmp(int32_t width, int32_t height, int bits, uint32_t compression, const QByteArray& data,
                   const QByteArray& palette = {}, uint32_t sizeImage = ~0u)
{
    // The 54 bytes are the 14-byte file header and the 40-byte info header. They start as zeros,
    // so fields not set below, such as the palette entry count, stay 0, which in a BMP means the
    // full palette for the bit count.
    QByteArray header(54, 0);
    auto* h = reinterpret_cast<uint8_t*>(header.data());
    // Pixel data follows the headers and whatever was passed as palette. With a 256-entry palette
    // the offset is 54 + 1024 = 1078; a caller wanting bit masks has to pass them in the same
    // argument.
    const uint32_t offset = 54 + uint32_t(palette.size());
    h[0] = 'B', h[1] = 'M';
    PutLE32(h + 2, offset + uint32_t(data.size()));
    PutLE32(h + 10, offset);
    PutLE32(h + 14, 40);
    PutLE32(h + 18, uint32_t(width));
    // The cast keeps the two's complement bits, so a negative height reaches the file unchanged
    // and marks rows stored from the top.
    PutLE32(h + 22, uint32_t(height));
    PutLE16(h + 26, 1);
    PutLE16(h + 28, uint16_t(bits));
    PutLE32(h + 30, compression);
    // ~0u stands for "use the real data size". A caller can still pass 0, which the run-length
    // test does to check that the reader copes without this field.
    PutLE32(h + 34, sizeImage == ~0u ? uint32_t(data.size()) : sizeImage);
    return header + palette + data;
}

// Entry i is the four bytes i, i, i, 0 (blue, green, red, reserved), so an index equals its grey
// level.
QByteArray GrayPalette(int entries)
{
    QByteArray p;
    for (int i = 0; i < entries; ++i)
        p += QByteArray(3, char(i)) + '\0';
    return p;
}

}  // namespace

// The table pins the format the loader picks as well as the pixels. Files of 1 and 4 bits expand
// to ifIndex8, and 16-bit files whose masks fit none of the library's 16-bit layouts used here
// widen to a 32-bit format, with or without alpha as the masks say.
TEST(ImagingBitmap, MatchesAnIndependentDecoder)
{
    RegisterImaging();
    struct Case {
        const char* file;
        DataFormat format;
    } cases[] = {
        {"bmp1.bmp", ifIndex8},
        {"bmp4.bmp", ifIndex8},
        {"bmp4rle.bmp", ifIndex8},
        {"bmp8.bmp", ifIndex8},
        {"bmp8rle.bmp", ifIndex8},
        {"bmp8_os2.bmp", ifIndex8},
        {"bmp16_565.bmp", ifR5G6B5},
        {"bmp16_555.bmp", ifX1R5G5B5},
        {"bmp16_1555.bmp", ifA1R5G5B5},
        {"bmp24.bmp", ifR8G8B8},
        {"bmp24_topdown.bmp", ifR8G8B8},
        {"bmp32.bmp", ifA8R8G8B8},
        {"bmp32_topdown.bmp", ifA8R8G8B8},
        // Bit fields other than the bit count's own layout: red in the low byte,
        // red in the high byte, and 16-bit files in blue-green-red and 4-4-4-4.
        {"bmp32_bitfields_rgba.bmp", ifA8R8G8B8},
        {"bmp32_bitfields_xbgr.bmp", ifX8R8G8B8},
        {"bmp16_bitfields_bgr565.bmp", ifX8R8G8B8},
        {"bmp16_bitfields_4444.bmp", ifA8R8G8B8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        Image image;
        ASSERT_TRUE(LoadBytes(FixtureBytes(QString::fromLatin1(c.file)), image.d));
        EXPECT_EQ(image.d.Format, c.format);
        // The expected pixels sit beside the picture under the same name with ".rgba" added, so a
        // new case needs both fixture files.
        ExpectMatchesOracle(image.d, FixtureBytes(QString::fromLatin1(c.file) + QStringLiteral(".rgba")));
    }
}

TEST(ImagingBitmap, KeepsTheAlphaOfPlain32BitFiles)
{
    // The independent decoder ignores the fourth byte of a 32-bit file without
    // bit fields; this library keeps it as alpha once any pixel has one.
    RegisterImaging();
    Image image;
    ASSERT_TRUE(LoadBytes(FixtureBytes(QStringLiteral("bmp32_rgb.bmp")), image.d));
    EXPECT_EQ(image.d.Format, ifA8R8G8B8);
    ExpectMatchesOracle(image.d, FixtureBytes(QStringLiteral("bmp32_rgb.bmp.rgba")), false);
    // The fixture's alpha is a ramp that wraps at 256: pixel (12, 6) has 240 + 180 = 420, so 164.
    // It is checked here by itself because the stored decode cannot supply it.
    for (int y = 0; y < 7; ++y)
        for (int x = 0; x < 13; ++x)
            ASSERT_EQ(ImageGetPixel32(image.d, x, y).A, (x * 20 + y * 30) % 256);

    // Both fourth bytes are 0, so no pixel claims alpha and the format must be the X variant.
    // Otherwise an ordinary opaque file would load as fully transparent.
    Image opaque;
    ASSERT_TRUE(LoadBytes(MakeBmp(2, 1, 32, 0, QByteArray("\x01\x02\x03\x00\x04\x05\x06\x00", 8)), opaque.d));
    EXPECT_EQ(opaque.d.Format, ifX8R8G8B8);
}

// Without masks a 16-bit file is 5-5-5 and its top bit is ambiguous, so the loader decides by
// looking at the pixels. The words here are 0x001F and 0x03E0; the second file changes the first
// to 0x801F, and that single set bit turns the whole image into ifA1R5G5B5.
TEST(ImagingBitmap, SixteenBitsWithoutMasks)
{
    RegisterImaging();
    Image plain, withTopBit;
    ASSERT_TRUE(LoadBytes(MakeBmp(2, 1, 16, 0, QByteArray("\x1F\x00\xE0\x03", 4)), plain.d));
    EXPECT_EQ(plain.d.Format, ifX1R5G5B5);
    ASSERT_TRUE(LoadBytes(MakeBmp(2, 1, 16, 0, QByteArray("\x1F\x80\xE0\x03", 4)), withTopBit.d));
    EXPECT_EQ(withTopBit.d.Format, ifA1R5G5B5);
}

TEST(ImagingBitmap, PalettesOfSmallBitCounts)
{
    RegisterImaging();
    Image image;
    // A 1-bit file supplies two palette entries, but an ifIndex8 image has 256. The rest must be
    // opaque black and not leftover memory.
    ASSERT_TRUE(LoadBytes(FixtureBytes(QStringLiteral("bmp1.bmp")), image.d));
    EXPECT_EQ(image.d.Palette[0].Color, 0xFF000000u);
    EXPECT_EQ(image.d.Palette[1].Color, 0xFFFFFFFFu);
    for (int i = 2; i < 256; ++i)
        ASSERT_EQ(image.d.Palette[i].Color, 0xFF000000u) << i;
}

TEST(ImagingBitmap, RunLengthDeltaAndHeaderSizeZero)
{
    RegisterImaging();
    // Two pixels of 7, then a delta of (3, 2), then one pixel of 9; rows count from the bottom.
    const QByteArray rle("\x02\x07\x00\x02\x03\x02\x01\x09\x00\x01", 10);
    // Runs the same data with the true size and with 0 in the header's image size field; both must
    // decode alike.
    for (uint32_t sizeImage : {uint32_t(rle.size()), 0u}) {
        Image image;
        ASSERT_TRUE(LoadBytes(MakeBmp(6, 4, 8, 1, rle, GrayPalette(256), sizeImage), image.d));
        QByteArray expected(24, 0);
        // Image rows run from the top, so the first stored row is row 3 and its two pixels land at
        // 3 * 6 = 18 and 19. The cursor is then at x = 2; the delta moves it to x = 5 and two rows
        // up to row 1, which is index 6 + 5 = 11.
        expected[18] = 7, expected[19] = 7, expected[6 + 5] = 9;
        EXPECT_EQ(QByteArray(reinterpret_cast<char*>(image.d.Bits.get()), 24), expected) << sizeImage;
    }
    // Runs and absolute runs past the row's end and rows past the image are not written.
    const QByteArray wild("\xFF\x01"                                          // a run longer than the row
                          "\x00\x09\x01\x02\x03\x04\x05\x06\x07\x08\x09\x00"  // an absolute run past its end
                          "\x00\x00\x03\x04"                                  // end of line, three pixels
                          "\x00\x02\x00\x05\x02\x06\x00\x01",                 // a delta out of the image
                          26);
    Image clipped;
    ASSERT_TRUE(LoadBytes(MakeBmp(3, 2, 8, 1, wild, GrayPalette(256)), clipped.d));
    // The long run fills the bottom row with three 1s and the absolute run adds nothing, yet its
    // bytes must still be consumed, padding included, or the following codes would be misread.
    // After the end of line the three 4s fill the top row, and the 6s after the delta fall
    // outside.
    EXPECT_EQ(QByteArray(reinterpret_cast<char*>(clipped.d.Bits.get()), 6), QByteArray("\x04\x04\x04\x01\x01\x01", 6));
}

// Each refusal is matched by its message, so a file rejected for another reason fails the test.
// The first four files hold 64 bytes, more than the 3 rows of 16 bytes that 5 pixels of 24 bits
// need, which leaves the compression field as the cause. The last two have too little data for one
// row: 3158064 * 3 = 9474192 bytes, and 4 * 3 = 12.
TEST(ImagingBitmap, RefusesWhatItCannotShow)
{
    RegisterImaging();
    struct Case {
        QByteArray file;
        const char* message;
    } cases[] = {
        {MakeBmp(5, 3, 24, 4, QByteArray(64, '\x7F')), "Bitmaps holding JPEG data are not supported."},
        {MakeBmp(5, 3, 24, 5, QByteArray(64, '\x7F')), "Bitmaps holding PNG data are not supported."},
        {MakeBmp(5, 3, 24, 9, QByteArray(64, '\x7F')), "Bitmap compression 9 is not supported."},
        {MakeBmp(5, 3, 24, 1, QByteArray(64, '\x7F')),
         "Bitmap bit count 24 does not match its run-length compression."},
        // A 57-byte file claiming 3158064 x 48 pixels: refused before allocating.
        {MakeBmp(3158064, 48, 24, 0, QByteArray(3, '\x30')),
         "The bitmap holds 3 bytes of pixel data, less than one row of 9474192 bytes."},
        {MakeBmp(4, 4, 24, 0, QByteArray(10, '\x55')),
         "The bitmap holds 10 bytes of pixel data, less than one row of 12 bytes."},
    };
    for (const Case& c : cases)
        ExpectRefused(c.file, c.message);
}

TEST(ImagingBitmap, ContentTestAndDamagedHeaders)
{
    RegisterImaging();
    // 13 bytes is one short of the 14-byte file header, so the "BM" signature alone must not be
    // enough to recognise the format.
    TMemoryStream shortStream(QByteArray("BM\0\0\0\0\0\0\0\0\0\0\0", 13));
    EXPECT_EQ(DetectStreamFormat(shortStream), QString());

    Image image;
    // Width 0, a huge height, a truncated file: an error or zeros, never a crash or a huge allocation.
    EXPECT_THROW(LoadBytes(MakeBmp(0, 5, 24, 0, QByteArray(16, 0)), image.d), EImagingError);
    // 60000 * 60000 * 3 is about 10.8 billion bytes, beyond 32 bits. The negative height also
    // checks that the size test works on the row count and not on its sign.
    EXPECT_THROW(LoadBytes(MakeBmp(60000, -60000, 24, 0, QByteArray(16, 0)), image.d), EImagingError);
    // A row takes 12 bytes and the file holds 16 of the 48 it needs. One complete row is enough to
    // load, unlike the 10-byte file refused above, and the rows without data stay zero.
    ASSERT_TRUE(LoadBytes(MakeBmp(4, 4, 24, 0, QByteArray(16, '\x55')), image.d));
    EXPECT_EQ(image.d.Bits[3 * 12], 0x55);  // the first stored row is the bottom one
    EXPECT_EQ(image.d.Bits[0], 0);
}

// Checks the written bytes themselves, which a round trip through this library's own reader could
// not: a mistake shared by reader and writer would cancel out there.
TEST(ImagingBitmap, WritesRle8AndHeadersAsSpecified)
{
    RegisterImaging();
    Image index(6, 1, ifIndex8);
    std::memcpy(index.d.Bits.get(), "\x05\x05\x05\x07\x08\x09", 6);
    // No option is set here, so this relies on run-length writing being switched on. Tests that
    // change the option put it back to 1 for that reason.
    const QByteArray rle = SaveBytes(QStringLiteral("bmp"), index.d);
    const uint32_t offset = qFromLittleEndian<uint32_t>(rle.constData() + 10);
    EXPECT_EQ(offset, 14u + 40 + 1024);
    // 03 05 is the run of three 5s. 00 03 07 08 09 00 is an absolute run of three values padded to
    // an even length, 00 00 ends the line and 00 01 ends the bitmap.
    EXPECT_EQ(rle.mid(int(offset)), QByteArray("\x03\x05\x00\x03\x07\x08\x09\x00\x00\x00\x00\x01", 12));
    EXPECT_EQ(qFromLittleEndian<uint32_t>(rle.constData() + 2), uint32_t(rle.size()));

    struct Case {
        DataFormat format;
        uint32_t headerSize, compression;
    } cases[] = {{ifA1R5G5B5, 108, 3}, {ifX1R5G5B5, 40, 0}, {ifR5G6B5, 40, 3}, {ifA8R8G8B8, 40, 0}};
    // Plain 16-bit files mean 5-5-5, so ifX1R5G5B5 needs no masks. ifR5G6B5 needs bit fields
    // (compression 3) after a 40-byte header, and ifA1R5G5B5 needs the 108-byte header because
    // that one has room for an alpha mask.
    for (const Case& c : cases) {
        Image image(3, 2, c.format);
        const QByteArray bytes = SaveBytes(QStringLiteral("bmp"), image.d);
        const auto* h = reinterpret_cast<const uint8_t*>(bytes.constData());
        EXPECT_EQ(qFromLittleEndian<uint32_t>(h + 14), c.headerSize) << int(c.format);
        EXPECT_EQ(qFromLittleEndian<uint32_t>(h + 30), c.compression) << int(c.format);
    }
}

TEST(ImagingBitmap, RoundTripsEverySupportedFormat)
{
    RegisterImaging();
    for (DataFormat format :
         {ifIndex8, ifR5G6B5, ifA1R5G5B5, ifA4R4G4B4, ifX1R5G5B5, ifX4R4G4B4, ifR8G8B8, ifA8R8G8B8}) {
        for (int useRle : {0, 1}) {
            // The odd width makes stored rows need padding to 4 bytes: 7 bytes become 8 for
            // ifIndex8, 14 become 16 for 16-bit formats and 21 become 24 for ifR8G8B8. The
            // comparison below fails if padding leaks into the pixels.
            Image image(7, 3, format);
            for (int32_t i = 0; i < image.d.Size; ++i)
                image.d.Bits[i] = uint8_t(i * 13 / 3);
            // Byte 1 is the high byte of the first pixel, so this guarantees at least one pixel
            // with its alpha bit set.
            if (format == ifA1R5G5B5)
                image.d.Bits[1] |= 0x80;
            if (format == ifX1R5G5B5)  // an unused top bit set would read back as alpha
                for (int32_t i = 1; i < image.d.Size; i += 2)
                    image.d.Bits[i] &= 0x7F;
            if (image.d.Palette)
                for (int i = 0; i < 256; ++i)
                    image.d.Palette[i].Color = 0xFF000000u | uint32_t(i * 0x010203);
            // The option is global and outlives the image, so it is set on each pass and restored
            // after the loops.
            OptionSet(TBitmapFileFormat::UseRLEOption, useRle);
            Image loaded;
            ASSERT_TRUE(LoadBytes(SaveBytes(QStringLiteral("bmp"), image.d), loaded.d));
            EXPECT_EQ(loaded.d.Format, format);
            EXPECT_EQ(QByteArray(reinterpret_cast<char*>(loaded.d.Bits.get()), loaded.d.Size),
                      QByteArray(reinterpret_cast<char*>(image.d.Bits.get()), image.d.Size))
                << int(format) << " rle " << useRle;
        }
    }
    OptionSet(TBitmapFileFormat::UseRLEOption, 1);

    // Unsupported formats are converted first: gray to Index8, floats to R8G8B8.
    Image gray(2, 2, ifGray16);
    Image loaded;
    ASSERT_TRUE(LoadBytes(SaveBytes(QStringLiteral("bmp"), gray.d), loaded.d));
    EXPECT_EQ(loaded.d.Format, ifIndex8);
    Image fp(2, 2, ifR32F);
    ASSERT_TRUE(LoadBytes(SaveBytes(QStringLiteral("dib"), fp.d), loaded.d));
    EXPECT_EQ(loaded.d.Format, ifR8G8B8);
}

// Saves one picture in three formats, lets Pillow decode them in a single process and compares the
// joined output with the stored decode of the source file.
TEST(ImagingBitmap, WrittenFilesReadBackInAnIndependentDecoder)
{
    RegisterImaging();
    Image source;
    ASSERT_TRUE(LoadBytes(FixtureBytes(QStringLiteral("bmp8.bmp")), source.d));
    QTemporaryDir dir;
    QStringList names;
    for (auto [format, rle] : {std::pair{ifIndex8, 1}, std::pair{ifR8G8B8, 0}, std::pair{ifR5G6B5, 0}}) {
        Image image;
        ImageClone(source.d, image.d);
        ImageConvert(image.d, format);
        OptionSet(TBitmapFileFormat::UseRLEOption, rle);
        const QString name = dir.filePath(QStringLiteral("out%1.bmp").arg(int(format)));
        // The file object lives for one pass of the loop, so its destructor has flushed and closed
        // the file before Pillow opens it.
        QFile f(name);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(SaveBytes(QStringLiteral("bmp"), image.d));
        names << name;
    }
    OptionSet(TBitmapFileFormat::UseRLEOption, 1);
    QProcess pillow;
    pillow.start(QStringLiteral("/usr/bin/python3"),
                 QStringList{QStringLiteral("-c"),
                             QStringLiteral("import sys\nfrom PIL import Image\nfor n in sys.argv[1:]: "
                                            "sys.stdout.buffer.write(Image.open(n).convert('RGBA').tobytes())")}
                     + names);
    ASSERT_TRUE(pillow.waitForFinished(30000));
    const QByteArray decoded = pillow.readAllStandardOutput();
    const QByteArray expected = FixtureBytes(QStringLiteral("bmp8.bmp.rgba"));
    // The output is three decodes of equal size, end to end in the order of the names. The total
    // is checked first because the slices below would be meaningless if one file had failed;
    // Pillow's error text goes into the message.
    ASSERT_EQ(decoded.size(), expected.size() * 3) << pillow.readAllStandardError().toStdString();
    EXPECT_EQ(decoded.left(expected.size()), expected);                  // Index8, RLE8
    EXPECT_EQ(decoded.mid(expected.size(), expected.size()), expected);  // R8G8B8
    // Five and six bits per channel lose precision, so this part cannot equal the source's decode.
    // It is compared with the library's own ifR5G6B5 conversion of the same picture.
    Image r565;
    ImageClone(source.d, r565.d);
    ImageConvert(r565.d, ifR5G6B5);
    ExpectMatchesOracle(r565.d, decoded.right(expected.size()));
}
