// Block-compressed formats and the median-cut reduction.

#include "ImagingTestSupport.h"

#include "formats/imaging/ImagingBlocks.h"
#include "formats/imaging/ImagingOperations.h"

#include <cstring>
#include <set>

// Blocks cover 4 x 4 pixels, so 10 x 10 grows to 12 x 12, or 9 blocks. At 8 bytes a block ifDXT1
// takes 72 bytes, ifDXT5 at 16 takes 144 and ifBTC at 4 takes 36. The size changes both when an
// image is created and when it is converted.
TEST(ImagingBlocks, SizesRoundUpToWholeBlocks)
{
    Image dxt1(10, 10, ifDXT1);
    EXPECT_EQ(dxt1.d.Width, 12);
    EXPECT_EQ(dxt1.d.Height, 12);
    EXPECT_EQ(dxt1.d.Size, 72);

    Image argb(10, 10, ifA8R8G8B8);
    ASSERT_TRUE(ImageConvert(argb.d, ifDXT5));
    EXPECT_EQ(argb.d.Width, 12);
    EXPECT_EQ(argb.d.Size, 144);
    ASSERT_TRUE(ImageConvert(argb.d, ifBTC));
    EXPECT_EQ(argb.d.Size, 36);
}

TEST(ImagingBlocks, DecodingFollowsTheBlockRules)
{
    // DXT1 with equal end points: three-colour mode, index 3 transparent.
    Image dxt1(4, 4, ifDXT1);
    // Both end points are 0x001F, full blue in 5-6-5. Each pixel has two index bits starting from
    // the low end, so 0xC0 in the first index byte gives pixels 0 to 2 index 0 and pixel 3 index
    // 3.
    std::memcpy(dxt1.d.Bits.get(), "\x1F\x00\x1F\x00\xC0\x00\x00\x00", 8);  // blue, blue; pixel 3 index 3
    ASSERT_TRUE(ImageConvert(dxt1.d, ifA8R8G8B8));
    EXPECT_EQ(ImageGetPixel32(dxt1.d, 0, 0).Color, 0xFF0000FFu);
    EXPECT_EQ(ImageGetPixel32(dxt1.d, 3, 0).A, 0);

    // BTC of sixteen equal values: low level = value, no mask bit.
    Image gray(4, 4, ifGray8);
    std::memset(gray.d.Bits.get(), 77, 16);
    ASSERT_TRUE(ImageConvert(gray.d, ifBTC));
    // The first byte is 77 (0x4D), and the other three, the high level and the 16 mask bits, stay
    // zero.
    EXPECT_EQ(QByteArray(reinterpret_cast<char*>(gray.d.Bits.get()), 4), QByteArray("\x4D\x00\x00\x00", 4));
    ASSERT_TRUE(ImageConvert(gray.d, ifGray8));
    EXPECT_EQ(std::count(gray.d.Bits.get(), gray.d.Bits.get() + 16, 77), 16);
}

TEST(ImagingBlocks, EncodingKeepsSimpleBlocks)
{
    Image argb(4, 4, ifA8R8G8B8);
    for (int i = 0; i < 16; ++i) {
        const uint32_t c = (i % 2 ? 0xC8FF0000u : 0xC80000FFu);  // red and blue, alpha 200
        std::memcpy(argb.d.Bits.get() + i * 4, &c, 4);
    }
    // Conversion works in place, so the encoder gets a copy and argb stays as the reference for
    // the comparisons below.
    Image dxt5(4, 4, ifA8R8G8B8);
    ImageCopyRect(argb.d, 0, 0, 4, 4, dxt5.d, 0, 0);
    ASSERT_TRUE(ImageConvert(dxt5.d, ifDXT5));
    // An ifDXT5 block begins with its two alpha end points. With one alpha in the whole block both
    // are 200, so alpha survives exactly, and pure red and blue fit 5-6-5 end points without loss.
    EXPECT_EQ(dxt5.d.Bits[0], 200);
    EXPECT_EQ(dxt5.d.Bits[1], 200);
    ASSERT_TRUE(ImageConvert(dxt5.d, ifA8R8G8B8));
    EXPECT_EQ(std::memcmp(dxt5.d.Bits.get(), argb.d.Bits.get(), 64), 0);

    // Alpha is left out of these checks: ifDXT1 has at most one bit for it and ifDXT3 four, so 200
    // cannot come back exactly.
    for (DataFormat f : {ifDXT1, ifDXT3, ifATI2N}) {
        Image copy(4, 4, ifA8R8G8B8);
        ImageCopyRect(argb.d, 0, 0, 4, 4, copy.d, 0, 0);
        ASSERT_TRUE(ImageConvert(copy.d, f));
        ASSERT_TRUE(ImageConvert(copy.d, ifA8R8G8B8));
        const Color32 red = ImageGetPixel32(copy.d, 1, 0), blue = ImageGetPixel32(copy.d, 0, 0);
        if (f == ifATI2N) {  // red and green only
            EXPECT_EQ(red.R, 255);
            EXPECT_EQ(blue.R, 0);
        } else {
            EXPECT_EQ(red.Color & 0xFFFFFF, 0xFF0000u) << int(f);
            EXPECT_EQ(blue.Color & 0xFFFFFF, 0x0000FFu) << int(f);
        }
    }
}

TEST(ImagingMedianCut, FewColoursAreKeptExactly)
{
    Image image(20, 13, ifR8G8B8);
    for (int i = 0; i < 20 * 13; ++i) {
        // 7 and 200 share no factor, so the 260 pixels run through all 200 values of k before
        // repeating. That fits in 256 palette entries, so going to ifIndex8 and back must change
        // no byte.
        const int k = (i * 7) % 200;  // 200 distinct colours
        image.d.Bits[i * 3] = uint8_t(k), image.d.Bits[i * 3 + 1] = uint8_t(255 - k),
                         image.d.Bits[i * 3 + 2] = uint8_t(k / 2);
    }
    Image original;
    ImageClone(image.d, original.d);
    ASSERT_TRUE(ImageConvert(image.d, ifIndex8));
    ASSERT_TRUE(ImageConvert(image.d, ifR8G8B8));
    EXPECT_EQ(std::memcmp(image.d.Bits.get(), original.d.Bits.get(), size_t(original.d.Size)), 0);
}

TEST(ImagingMedianCut, OneColourGivesOnePaletteEntry)
{
    Image image(3, 3, ifA8R8G8B8);
    for (int i = 0; i < 9; ++i)
        std::memcpy(image.d.Bits.get() + i * 4, "\x10\x20\x30\x40", 4);
    ASSERT_TRUE(ImageConvert(image.d, ifIndex8));
    // The bytes are blue, green, red, alpha in memory, which read as 0x40302010. The entry keeps
    // the alpha of 0x40, while unused entries are opaque black.
    EXPECT_EQ(image.d.Palette[0].Color, 0x40302010u);
    for (int i = 1; i < 256; ++i)
        ASSERT_EQ(image.d.Palette[i].Color, 0xFF000000u) << i;
    EXPECT_EQ(std::count(image.d.Bits.get(), image.d.Bits.get() + 9, 0), 9);
}

TEST(ImagingMedianCut, ManyColoursShareTheirBoxes)
{
    Image image(64, 64, ifR8G8B8);
    // The low byte and i >> 4 together identify i, so all 4096 pixels differ in colour and the
    // palette has to merge them. The bound of 200 lets the cut leave some entries unused but
    // catches a collapse into a few boxes.
    for (int i = 0; i < 64 * 64; ++i)
        image.d.Bits[i * 3] = uint8_t(i), image.d.Bits[i * 3 + 1] = uint8_t(i >> 4),
                         image.d.Bits[i * 3 + 2] = uint8_t(i * 3);
    ASSERT_TRUE(ImageConvert(image.d, ifIndex8));
    std::set<uint8_t> used(image.d.Bits.get(), image.d.Bits.get() + 64 * 64);
    EXPECT_GT(used.size(), 200u);
}
