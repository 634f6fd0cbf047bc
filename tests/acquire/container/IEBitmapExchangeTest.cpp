// The image container's exchange with selection masks and the view's drawing
// of an image into a platform bitmap or another container.
#include "acquire/container/IEBitmap.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

// The braces pick the constructor from a pair of pointers, as pointers can't become uint8_t
// elements. The result is a copy that stays valid when another row is mapped.
std::vector<uint8_t> RowCopy(const uint8_t* row, int length) { return {row, row + length}; }

TEST(IEBitmapMask, AlphaComesFromMasksOfOneAndEightBitsOnly)
{
    TIEBitmap image(3, 2, ie8g);
    image.Fill(7);
    // With no mask the image becomes fully opaque: the earlier 7s are overwritten by 255 while the
    // size stays.
    image.AlphaFromMask(nullptr);
    EXPECT_EQ(RowCopy(image.ScanlinePtr(1), 3), (std::vector<uint8_t>{255, 255, 255}));

    TIEMask mono;
    // Ten pixels of one bit take two bytes, of which the second uses only the top two bits; 0xC0
    // sets exactly those.
    ASSERT_TRUE(mono.Allocate(10, 2, 1));
    mono.ScanLine(0)[0] = 0xA5;
    mono.ScanLine(0)[1] = 0xC0;
    mono.ScanLine(1)[0] = 0x0F;
    mono.SetFull(true);
    image.AlphaFromMask(&mono);
    // The image takes the mask's size, depth, bits and full flag, whatever it held before.
    ASSERT_EQ(image.PixelFormat(), ie1g);
    EXPECT_EQ(image.Width(), 10);
    EXPECT_EQ(RowCopy(image.ScanlinePtr(0), 2), (std::vector<uint8_t>{0xA5, 0xC0}));
    EXPECT_EQ(RowCopy(image.ScanlinePtr(1), 2), (std::vector<uint8_t>{0x0F, 0x00}));
    EXPECT_TRUE(image.Full());

    TIEMask grey;
    ASSERT_TRUE(grey.Allocate(3, 1, 8));
    grey.ScanLine(0)[0] = 10, grey.ScanLine(0)[1] = 128, grey.ScanLine(0)[2] = 255;
    // This mask isn't full, so the flag set by the previous one has to be cleared again.
    image.AlphaFromMask(&grey);
    ASSERT_EQ(image.PixelFormat(), ie8g);
    EXPECT_EQ(RowCopy(image.ScanlinePtr(0), 3), (std::vector<uint8_t>{10, 128, 255}));
    EXPECT_FALSE(image.Full());

    TIEMask nibbles;
    // A depth of 4 bits changes nothing: the image keeps the three values of the grey mask before
    // it.
    ASSERT_TRUE(nibbles.Allocate(5, 5, 4));
    image.AlphaFromMask(&nibbles);
    EXPECT_EQ(image.Width(), 3);
    EXPECT_EQ(RowCopy(image.ScanlinePtr(0), 3), (std::vector<uint8_t>{10, 128, 255}));
}

TEST(IEBitmapMask, AMaskTakesBlackAndWhiteAndGreyAsTheyAreAndColourAsAQuarterOfItsGrey)
{
    TIEBitmap mono(9, 1, ie1g);
    // The ninth pixel lies in the second byte, so both bytes must be copied.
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
    colour.SetRGB(0, 1, {0, 0, 255});      // red: grey 53
    colour.SetRGB(1, 1, {255, 255, 255});  // white: grey 255
    colour.SetRGB(2, 1, {0, 255, 0});      // green: grey 181
    // The same mask is used again and must change size, depth and flag. The greys are divided by 4
    // and cut: 53 gives 13, 255 gives 63 and 181 gives 45.
    colour.MaskFromAlpha(mask);
    EXPECT_EQ(mask.BitsPerPixel(), 8);
    EXPECT_EQ(mask.Height(), 2);
    EXPECT_EQ(RowCopy(mask.ScanLine(1), 3), (std::vector<uint8_t>{13, 63, 45}));
    EXPECT_EQ(RowCopy(mask.ScanLine(0), 3), (std::vector<uint8_t>{0, 0, 0}));
    EXPECT_FALSE(mask.Full());

    TIEBitmap words(4, 4, ie16g);
    // A 16-bit grey image isn't copied to the mask, which stays 3 wide as the colour image left
    // it.
    words.MaskFromAlpha(mask);
    EXPECT_EQ(mask.Width(), 3);
}

TEST(IEBitmapMask, MaskAndAlphaRoundTripThroughAFileStore)
{
    TIEBitmap image;
    image.SetFileStoreThreshold(0);
    ASSERT_TRUE(image.Allocate(4, 3, ie8g));
    ASSERT_EQ(image.Location(), ieFile);
    // The rows are 1, 41 and 81, each different, so a row read twice or written to the wrong place
    // would be noticed.
    for (int y = 0; y < 3; ++y)
        std::memset(image.ScanlinePtr(y), 40 * y + 1, 4);
    TIEMask mask;
    image.MaskFromAlpha(mask);
    TIEBitmap copy;
    // Set before AlphaFromMask, because that call allocates the copy's pixels.
    copy.SetFileStoreThreshold(0);
    copy.AlphaFromMask(&mask);
    for (int y = 0; y < 3; ++y)
        EXPECT_EQ(RowCopy(copy.ScanlinePtr(y), 4), std::vector<uint8_t>(4, uint8_t(40 * y + 1))) << y;
}

// Blue, green, red of a 24-bit platform bitmap's pixel.
std::vector<uint8_t> Pixel(const TBitmap& bitmap, int x, int y)
{
    // Three bytes to a pixel: this holds for pf24bit only.
    const uint8_t* p = bitmap.ScanLine(y) + 3 * x;
    return {p[0], p[1], p[2]};
}

TEST(IEBitmapRender, AnImageIsStretchedOverTheTargetRectangleOfAPlatformBitmap)
{
    TIEBitmap image(2, 2, ie8g);
    image.ScanlinePtr(0)[0] = 10, image.ScanlinePtr(0)[1] = 20;
    image.ScanlinePtr(1)[0] = 30, image.ScanlinePtr(1)[1] = 40;
    TBitmap bitmap(6, 5, pf24bit);
    // 18 bytes are the six pixels of a row. The 99s mark what the drawing must not touch.
    for (int y = 0; y < 5; ++y)
        std::memset(bitmap.ScanLine(y), 99, 18);
    // Target rectangle first, then source, each as corner and size. Target column 3 is 2 columns
    // into the rectangle and maps to source column 2 x 2 / 4 = 1. Grey is written to all three
    // channels.
    image.RenderToTBitmap(bitmap, 1, 1, 4, 4, 0, 0, 2, 2);
    // Each source pixel covers two by two target pixels; the rest is untouched.
    const std::vector<std::vector<int>> expected = {{99, 99, 99, 99, 99, 99},
                                                    {99, 10, 10, 20, 20, 99},
                                                    {99, 10, 10, 20, 20, 99},
                                                    {99, 30, 30, 40, 40, 99},
                                                    {99, 30, 30, 40, 40, 99}};
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 6; ++x) {
            const auto v = uint8_t(expected[size_t(y)][size_t(x)]);
            EXPECT_EQ(Pixel(bitmap, x, y), (std::vector<uint8_t>{v, v, v})) << x << "," << y;
        }
    EXPECT_EQ(bitmap.PixelFormat(), pf24bit);
    EXPECT_EQ(bitmap.Width(), 6);
}

TEST(IEBitmapRender, RectanglesBeyondEitherImageDrawOnlyWhatLiesInBoth)
{
    TIEBitmap image(3, 1, ie24RGB);
    image.SetRGB(0, 0, {1, 2, 3});
    image.SetRGB(1, 0, {4, 5, 6});
    image.SetRGB(2, 0, {7, 8, 9});
    TIEBitmap target(3, 1, ie32RGB);
    // The filler covers the fourth bytes as well, to show whether drawing changes them.
    std::memset(target.ScanlinePtr(0), 0xEE, 12);
    // Target x -1 cuts the first column; source x 1 .. 3 runs one past the image.
    image.RenderToTIEBitmap(target, -1, 0, 3, 1, 1, 0, 3, 1);
    // Only target column 0 has a source inside the image: it is the second column of the rectangle
    // and takes source column 2. Column 1 would need source column 3. The fourth byte of the drawn
    // pixel keeps its 0xEE.
    EXPECT_EQ(RowCopy(target.ScanlinePtr(0), 12),
              (std::vector<uint8_t>{7, 8, 9, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE}));
    // Empty rectangles and targets of other formats draw nothing.
    TIEBitmap grey(3, 1, ie8g);
    // An 8-bit grey target is refused; next come a width of 0 and a negative height.
    image.RenderToTIEBitmap(grey, 0, 0, 3, 1, 0, 0, 3, 1);
    image.RenderToTIEBitmap(target, 0, 0, 0, 1, 0, 0, 3, 1);
    image.RenderToTIEBitmap(target, 0, 0, 3, 1, 0, 0, 3, -1);
    EXPECT_EQ(RowCopy(grey.ScanlinePtr(0), 3), (std::vector<uint8_t>{0, 0, 0}));
    EXPECT_EQ(target.ScanlinePtr(0)[3], 0xEE);
}

TEST(IEBitmapRender, BlackAndWhiteIsDrawnShrunkIntoAFileStore)
{
    TIEBitmap mono(8, 2, ie1g);
    mono.ScanlinePtr(0)[0] = 0xF0;  // top row: four white, four black
    TIEBitmap target;
    target.SetFileStoreThreshold(0);
    ASSERT_TRUE(target.Allocate(2, 1, ie24RGB));
    // Four columns and two rows fall on each target pixel. The lower source row is black, yet the
    // first pixel is pure 255, so shrinking picks a source pixel and doesn't average.
    mono.RenderToTIEBitmap(target, 0, 0, 2, 1, 0, 0, 8, 2);
    EXPECT_EQ(RowCopy(target.ScanlinePtr(0), 6), (std::vector<uint8_t>{255, 255, 255, 0, 0, 0}));
}

}  // namespace
