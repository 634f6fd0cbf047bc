// The image container's exchange with selection masks.
#include "acquire/IEBitmap.h"
#include "tests/acquire/IEPixels.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

std::vector<uint8_t> RowCopy(const uint8_t* row, int length) { return {row, row + length}; }

// One image passes through all four cases in turn, so each step also shows that the state left by
// the step before is replaced, or kept for the 4-bit mask.
TEST(IEBitmapMask, AlphaComesFromMasksOfOneAndEightBitsOnly)
{
    TIEBitmap image(3, 2, ie8g);
    image.Fill(7);
    image.AlphaFromMask(nullptr);
    EXPECT_EQ(RowCopy(image.ScanlinePtr(1), 3), (std::vector<uint8_t>{255, 255, 255}));

    TIEMask mono;
    ASSERT_TRUE(mono.Allocate(10, 2, 1));
    // Ten pixels need two bytes a row: 0xA5 holds the first eight, and the top two bits of 0xC0
    // the last two.
    mono.ScanLine(0)[0] = 0xA5;
    mono.ScanLine(0)[1] = 0xC0;
    mono.ScanLine(1)[0] = 0x0F;
    mono.SetFull(true);
    image.AlphaFromMask(&mono);
    ASSERT_EQ(image.PixelFormat(), ie1g);
    EXPECT_EQ(image.Width(), 10);
    EXPECT_EQ(RowCopy(image.ScanlinePtr(0), 2), (std::vector<uint8_t>{0xA5, 0xC0}));
    EXPECT_EQ(RowCopy(image.ScanlinePtr(1), 2), (std::vector<uint8_t>{0x0F, 0x00}));
    EXPECT_TRUE(image.Full());

    TIEMask grey;
    ASSERT_TRUE(grey.Allocate(3, 1, 8));
    grey.ScanLine(0)[0] = 10, grey.ScanLine(0)[1] = 128, grey.ScanLine(0)[2] = 255;
    image.AlphaFromMask(&grey);
    ASSERT_EQ(image.PixelFormat(), ie8g);
    EXPECT_EQ(RowCopy(image.ScanlinePtr(0), 3), (std::vector<uint8_t>{10, 128, 255}));
    // The image was full after the 1-bit mask, so the flag must follow the new mask.
    EXPECT_FALSE(image.Full());

    // The size differs from the image's 3 x 1, so a mask wrongly taken would show in the width.
    TIEMask nibbles;
    ASSERT_TRUE(nibbles.Allocate(5, 5, 4));
    image.AlphaFromMask(&nibbles);
    EXPECT_EQ(image.Width(), 3);
    EXPECT_EQ(RowCopy(image.ScanlinePtr(0), 3), (std::vector<uint8_t>{10, 128, 255}));
}

TEST(IEBitmapMask, AMaskTakesBlackAndWhiteAndGreyAsTheyAreAndColourAsAQuarterOfItsGrey)
{
    TIEBitmap mono(9, 1, ie1g);
    mono.ScanlinePtr(0)[0] = 0x81;
    mono.ScanlinePtr(0)[1] = 0x80;
    mono.SetFull(true);
    TIEMask mask;
    mono.MaskFromAlpha(mask);
    EXPECT_EQ(mask.BitsPerPixel(), 1);
    EXPECT_EQ(mask.Width(), 9);
    EXPECT_EQ(RowCopy(mask.ScanLine(0), 2), (std::vector<uint8_t>{0x81, 0x80}));
    EXPECT_TRUE(mask.Full());

    TIEBitmap colour(3, 2, ie24RGB);
    PutPixel(colour, 0, 1, {0, 0, 255});      // red: grey 53
    PutPixel(colour, 1, 1, {255, 255, 255});  // white: grey 255
    PutPixel(colour, 2, 1, {0, 255, 0});      // green: grey 181
    colour.MaskFromAlpha(mask);
    EXPECT_EQ(mask.BitsPerPixel(), 8);
    EXPECT_EQ(mask.Height(), 2);
    // A quarter with the fraction dropped: 53 / 4 = 13, 255 / 4 = 63, 181 / 4 = 45.
    EXPECT_EQ(RowCopy(mask.ScanLine(1), 3), (std::vector<uint8_t>{13, 63, 45}));
    EXPECT_EQ(RowCopy(mask.ScanLine(0), 3), (std::vector<uint8_t>{0, 0, 0}));
    EXPECT_FALSE(mask.Full());

    // A 16-bit grey image leaves the mask alone: its width stays 3 from the colour image instead
    // of becoming 4.
    TIEBitmap words(4, 4, ie16g);
    words.MaskFromAlpha(mask);
    EXPECT_EQ(mask.Width(), 3);
}

TEST(IEBitmapMask, MaskAndAlphaRoundTripThroughAFileStore)
{
    TIEBitmap image;
    // The threshold must be set before Allocate, which picks the store; at 0 even this 4 x 3 image
    // goes to a file.
    image.SetFileStoreThreshold(0);
    ASSERT_TRUE(image.Allocate(4, 3, ie8g));
    ASSERT_EQ(image.Location(), ieFile);
    // The rows hold 1, 41 and 81, so a row read from the wrong place in the file would not match.
    for (int y = 0; y < 3; ++y)
        std::memset(image.ScanlinePtr(y), 40 * y + 1, 4);
    TIEMask mask;
    image.MaskFromAlpha(mask);
    TIEBitmap copy;
    copy.SetFileStoreThreshold(0);
    copy.AlphaFromMask(&mask);
    for (int y = 0; y < 3; ++y)
        EXPECT_EQ(RowCopy(copy.ScanlinePtr(y), 4), std::vector<uint8_t>(4, uint8_t(40 * y + 1))) << y;
}

}  // namespace
