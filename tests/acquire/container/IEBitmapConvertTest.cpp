// The image container's conversions, copies from platform bitmaps, rectangles,
// canvas changes and its raw stream.
#include "acquire/container/IEBitmap.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

using Bytes = std::vector<uint8_t>;

// The float's own bytes are copied in the machine's order, so a table of cases can compare ie32f
// pixels as plain bytes like those of the other formats.
Bytes FloatBytes(float f)
{
    Bytes b(4);
    std::memcpy(b.data(), &f, 4);
    return b;
}

// The first bytes of row y (a file store maps a row per call, so once).
Bytes Row(TIEBitmap& image, int y, int count)
{
    // The bytes are copied out at once, because the pointer belongs to the row mapped by this call
    // and a later call may map another.
    const uint8_t* row = image.ScanlinePtr(y);
    return Bytes(row, row + count);
}

// One pixel of a format written as bytes, converted, read back as bytes.
Bytes Converted(TIEPixelFormat from, const Bytes& pixel, TIEPixelFormat to, size_t outBytes)
{
    // One pixel is enough, and it must fill whole bytes from the start of the row; for ie1g the
    // single pixel is the top bit of the first byte.
    TIEBitmap image(1, 1, from);
    std::memcpy(image.ScanlinePtr(0), pixel.data(), pixel.size());
    image.SetPixelFormat(to);
    // EXPECT rather than ASSERT: a fatal assertion returns without a value, so it can't be used in
    // a function that returns one.
    EXPECT_EQ(image.PixelFormat(), to);
    // The pointer is fetched again, since the conversion gives the image rows of another format.
    const uint8_t* row = image.ScanlinePtr(0);
    return Bytes(row, row + outBytes);
}

TEST(IEBitmapConvert, EachPairComputesThePixelsOfTheNewFormat)
{
    // The Lab expectations come from BgrToLab itself, so those cases check that the conversion
    // goes by way of colour, not the Lab arithmetic.
    const IELab white = BgrToLab({255, 255, 255}), black = BgrToLab({0, 0, 0});
    struct Case {
        TIEPixelFormat from;
        Bytes in;
        TIEPixelFormat to;
        Bytes out;
    };
    // Bytes stand as in memory: 16-bit words low byte first, 24-bit pixels blue, green, red. Grey
    // of {10, 20, 30} is (30 x 21 + 20 x 71 + 10 x 8) div 100 = 21. Red as 16-bit grey is 13893,
    // not the widened 53 x 257 = 13621, so the word isn't made from the 8-bit grey. Floats are
    // cut, not rounded: 0.5 x 255 = 127.5 gives 127.
    const Case cases[] = {
        {ie8g, {200}, ie16g, {0xC8, 0xC8}},                                    // 200 x 257 = 51400
        {ie8g, {200}, ie24RGB, {200, 200, 200}},                               //
        {ie8g, {200}, ie32RGB, {200, 200, 200, 255}},                          //
        {ie8g, {200}, ieRGB48, {0xC8, 0xC8, 0xC8, 0xC8, 0xC8, 0xC8}},          //
        {ie8g, {255}, ie32f, FloatBytes(1.0f)},                                //
        {ie24RGB, {0, 0, 255}, ie8g, {53}},                                    // pure red
        {ie24RGB, {0, 0, 255}, ie16g, {0x45, 0x36}},                           // 13893
        {ie24RGB, {10, 20, 30}, ie32RGB, {10, 20, 30, 255}},                   //
        {ie24RGB, {255, 255, 255}, ieCMYK, {0, 0, 0, 0}},                      //
        {ie24RGB, {0, 0, 0}, ieCMYK, {0, 0, 0, 255}},                          //
        {ie32RGB, {10, 20, 30, 7}, ie24RGB, {10, 20, 30}},                     //
        {ie32RGB, {10, 20, 30, 7}, ie8g, {21}},                                // through 24 bits
        {ieCMYK, {0, 0, 0, 255}, ie24RGB, {0, 0, 0}},                          //
        {ieCMYK, {0, 0, 0, 0}, ie32RGB, {255, 255, 255, 255}},                 //
        {ie16g, {0xCD, 0xAB}, ie8g, {0xAB}},                                   // high byte
        {ie16g, {0xCD, 0xAB}, ie32RGB, {0xAB, 0xAB, 0xAB, 255}},               //
        {ie16g, {0x34, 0x12}, ieRGB48, {0x34, 0x12, 0x34, 0x12, 0x34, 0x12}},  //
        {ie16g, {0xFF, 0xFF}, ie32f, FloatBytes(1.0f)},                        //
        {ieRGB48, {0, 0x10, 0, 0x20, 0, 0x30}, ie24RGB, {0x30, 0x20, 0x10}},   // red first in, blue first out
        {ieRGB48, {0, 0x10, 0, 0x20, 0, 0x30}, ie16g, {0xCE, 0x1D}},           // 7630
        {ieRGB48, {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}, ie32f, FloatBytes(1.0f)},
        {ie32f, FloatBytes(0.5f), ie8g, {127}},                 //
        {ie32f, FloatBytes(0.5f), ie16g, {0xFF, 0x7F}},         // 32767
        {ie32f, FloatBytes(7.0f), ie8g, {255}},                 // out of range: limited
        {ie1g, {0x80}, ie8g, {255}},                            //
        {ie1g, {0x00}, ie16g, {0, 0}},                          //
        {ie1g, {0x80}, ie8p, {1}},                              //
        {ie1g, {0x80}, ieCIELab, {white.l, white.a, white.b}},  // through 24 bits
        {ie1g, {0x00}, ieCIELab, {black.l, black.a, black.b}},  //
        {ie8g, {77}, ie8p, {77}},                               // the grey ramp
    };
    // The length of the expected bytes tells Converted how much of the new row to read back, so
    // each case must list a whole pixel.
    for (const Case& c : cases)
        EXPECT_EQ(Converted(c.from, c.in, c.to, c.out.size()), c.out) << int(c.from) << " -> " << int(c.to);
}

TEST(IEBitmapConvert, PalettesBuiltForGreyAndBlackAndWhiteShowTheSameColours)
{
    TIEBitmap grey(2, 1, ie8g);
    // The byte 77 is kept as a palette index by the conversion; it still shows grey 77 because
    // entry i of the new palette is the grey i.
    grey.SetByte(0, 0, 77);
    grey.SetPixelFormat(ie8p);
    EXPECT_EQ(grey.GetPixelRGB(0, 0), (IEBgr{77, 77, 77}));
    TIEBitmap mono(2, 1, ie1g);
    // 0x40 is binary 0100 0000: pixel 0 is clear and pixel 1 is set, as the first pixel sits in
    // the top bit. They become index 0, black, and index 1, white.
    mono.ScanlinePtr(0)[0] = 0x40;
    mono.SetPixelFormat(ie8p);
    EXPECT_EQ(mono.GetPixelRGB(0, 0), (IEBgr{0, 0, 0}));
    EXPECT_EQ(mono.GetPixelRGB(1, 0), (IEBgr{255, 255, 255}));
}

TEST(IEBitmapConvert, TheGreyWindowStretchesSixteenBitGreyBetweenBlackAndWhite)
{
    struct Case {
        uint16_t value;
        double black, white;
        uint8_t shown;
    };
    // Inside the window the value is scaled to 0 .. 255 and cut: 4096 x 255 / 8192 = 127.5 gives
    // 127. When both ends are equal there is no window, and 4096 shr 8 = 16 is shown. Swapped ends
    // don't invert the picture: 9000 still gives 255.
    const Case cases[] = {
        {4096, 0, 8192, 127}, {4096, 0, 0, 16},      // no window: the high byte
        {9000, 0, 8192, 255}, {100, 1000, 8192, 0},  // limited to the window
        {4096, 8192, 0, 127}, {9000, 8192, 0, 255},  // white below black: the same interval
    };
    for (const Case& c : cases) {
        TIEBitmap image(1, 1, ie16g);
        image.SetWord(0, 0, c.value);
        // Both ends must be set before the format changes, because the conversion is what applies
        // them; the 24-bit pixels hold the stretched result.
        image.SetBlackValue(c.black);
        image.SetWhiteValue(c.white);
        image.SetPixelFormat(ie24RGB);
        EXPECT_EQ(image.GetRGB(0, 0), (IEBgr{c.shown, c.shown, c.shown}))
            << c.value << " " << c.black << " " << c.white;
    }
}

TEST(IEBitmapConvert, OrderedDitherAndThresholdChooseBlackAndWhite)
{
    TIEBitmap grey(8, 8, ie8g);
    grey.Fill(100);  // 100 shr 2 = 25
    // Mode 0 selects the ordered dither. The matrix is indexed by column first, (x mod 8) x 8 + y
    // mod 8, so pixel (1, 0) meets M[8] and not M[1].
    grey.SetMonoConversion(0);
    grey.SetPixelFormat(ie1g);
    EXPECT_EQ(grey.GetPixelRGB(0, 0).r, 255);  // M[0] = 0
    EXPECT_EQ(grey.GetPixelRGB(1, 0).r, 0);    // M[8] = 48
    EXPECT_EQ(grey.GetPixelRGB(7, 7).r, 255);  // M[63] = 21

    // The threshold is the grey of the mean colour: 10 and 200 average 105.
    TIEBitmap colour(10, 1, ie24RGB);
    // Odd columns are light. Without a call to SetMonoConversion the image is converted by the
    // threshold, so 200 > 105 turns white and 10 turns black.
    for (int x = 0; x < 10; ++x)
        colour.SetRGB(x, 0, x % 2 ? IEBgr{200, 200, 200} : IEBgr{10, 10, 10});
    colour.SetPixelFormat(ie1g);
    // Pixels 1, 3, 5 and 7 give 0101 0101 = 0x55. Pixel 9 is the second bit of the next byte,
    // 0x40, and the six bits after it stay 0.
    EXPECT_EQ(Row(colour, 0, 2), (Bytes{0x55, 0x40}));
}

// Black and white of a colour image by the rules themselves: grey is
// (R x 21 + G x 71 + B x 8) div 100; the dither makes a pixel white when its
// matrix entry lies below grey shr 2, the threshold when its grey lies above
// the grey of the mean colour. Rows are packed first pixel in the top bit,
// and the bytes after the last pixel are 0.
TEST(IEBitmapConvert, BlackAndWhiteOfEveryRowAndColumnFollowsTheRules)
{
    // Neither side is a multiple of 8, so the matrix has to repeat in both directions and the last
    // pixel byte of a row is only partly used: 21 pixels take two bytes and five bits.
    constexpr int width = 21, height = 11;
    // The entries are 0 .. 63, the same range as an 8-bit grey shifted right by 2. Its eight-entry
    // runs belong to columns, not rows.
    const uint8_t matrix[64] = {0,  32, 8,  40, 2,  34, 10, 42, 48, 16, 56, 24, 50, 18, 58, 26, 12, 44, 4,  36, 14, 46,
                                6,  38, 60, 28, 52, 20, 62, 30, 54, 22, 3,  35, 11, 43, 1,  33, 9,  41, 51, 19, 59, 27,
                                49, 17, 57, 25, 15, 47, 7,  39, 13, 45, 5,  37, 63, 31, 55, 23, 61, 29, 53, 21};
    const auto colour = [](int x, int y) {
        // The sums wrap at 256 on purpose of the cast, which spreads the colours: blue at (20, 10)
        // is 740 + 110 = 850, stored as 82.
        return IEBgr{uint8_t(x * 37 + y * 11), uint8_t(x * 13 + y * 29), uint8_t(x * 7 + y * 53)};
    };
    const auto grey = [](IEBgr c) { return (c.r * 21 + c.g * 71 + c.b * 8) / 100; };
    // The channel sums are kept apart, because the threshold is the grey of the mean colour and
    // not the mean of the pixels' greys; the two can differ through the cut divisions.
    int64_t sums[3] = {};
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const IEBgr c = colour(x, y);
            sums[0] += c.r, sums[1] += c.g, sums[2] += c.b;
        }
    const int count = width * height;
    // IEBgr lists blue first, so the sums go in as 2, 1, 0. Each mean is cut to a whole number
    // before the grey is taken.
    const int threshold = grey({uint8_t(sums[2] / count), uint8_t(sums[1] / count), uint8_t(sums[0] / count)});
    // Both stores run through the same expectations, so a row-by-row path can't differ from the
    // one in memory unnoticed.
    for (const bool inFile : {false, true}) {
        for (const uint8_t mode : {uint8_t(0), uint8_t(1)}) {
            TIEBitmap source, target;
            // The limit has to be set before Allocate, which chooses the store: 0 sends even this
            // small image to a file, while 2 to the power of 40 keeps it in memory.
            for (TIEBitmap* image : {&source, &target})
                image->SetFileStoreThreshold(inFile ? 0 : int64_t(1) << 40);
            ASSERT_TRUE(source.Allocate(width, height, ie24RGB));
            ASSERT_TRUE(target.Allocate(width, height, ie1g));
            ASSERT_EQ(source.Location(), inFile ? ieFile : ieMemory);
            for (int y = 0; y < height; ++y)
                for (int x = 0; x < width; ++x)
                    source.SetRGB(x, y, colour(x, y));
            source.ScanlinePtr(0);  // the last row written goes back to a file
            // The mode is set on the target, since it is the target's setting that ConvertFrom
            // goes by; the target also keeps its own format, ie1g.
            target.SetMonoConversion(mode);
            target.ConvertFrom(source);
            for (int y = 0; y < height; ++y) {
                // The row starts as zeros over its full length, so the unused bits and any padding
                // bytes are compared as well as the pixels.
                Bytes expected(size_t(target.RowLength()), 0);
                for (int x = 0; x < width; ++x) {
                    const int g = grey(colour(x, y));
                    // For example, pixel (0, 2) has blue 22, green 58 and red 106, so its grey is
                    // 6520 div 100 = 65. The dither compares matrix[2] = 8 with 65 shr 2 = 16 and
                    // makes it white. Both comparisons are strict: an equal value gives black.
                    const bool white = mode == 0 ? matrix[(x % 8) * 8 + y % 8] < (g >> 2) : g > threshold;
                    // Pixel 20, the last of a row, goes into byte 2 as 0x80 shr 4 = 0x08.
                    expected[size_t(x / 8)] = uint8_t(expected[size_t(x / 8)] | (white ? 0x80 >> (x % 8) : 0));
                }
                EXPECT_EQ(Row(target, y, target.RowLength()), expected)
                    << (inFile ? "file" : "memory") << ", mode " << int(mode) << ", row " << y;
            }
        }
    }
}

TEST(IEBitmapConvert, TheQuantiserGivesEachPixelItsNearestPaletteEntry)
{
    TIEBitmap image(3, 2, ie24RGB);
    // Three colours fit easily into a palette of 256, so each must come back exactly rather than
    // as a near match. Every one of them occurs twice in the 3 x 2 image.
    const IEBgr colours[3] = {{0, 0, 255}, {0, 255, 0}, {255, 0, 0}};
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x)
            image.SetRGB(x, y, colours[(x + y) % 3]);
    image.SetPixelFormat(ie8p);
    ASSERT_EQ(image.PixelFormat(), ie8p);
    // The colours are read through the palette, because the order in which the quantiser places
    // its entries isn't part of the test.
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x)
            EXPECT_EQ(image.GetPixelRGB(x, y), colours[(x + y) % 3]) << x << "," << y;
}

TEST(IEBitmapConvert, AnImageInATemporaryFileConvertsRowByRowLikeOneInMemory)
{
    TIEBitmap memory(40, 30, ie24RGB), file;
    // The limit comes before Allocate, so that the pixels go to a file from the start.
    file.SetFileStoreThreshold(0);
    file.Allocate(40, 30, ie24RGB);
    ASSERT_EQ(file.Location(), ieFile);
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 40; ++x) {
            // No channel wraps here: the largest values are 39 x 6 = 234, 29 x 8 = 232 and 39 + 29
            // = 68. Columns and rows differ, so a misplaced row would show.
            const IEBgr c{uint8_t(x * 6), uint8_t(y * 8), uint8_t(x + y)};
            memory.SetRGB(x, y, c);
            file.SetRGB(x, y, c);
        }
    file.ScanlinePtr(0);  // the last row written goes back to the file
    for (TIEPixelFormat to : {ie8g, ieCMYK, ie1g}) {
        TIEBitmap inMemory, inFile;
        // Each format starts from a fresh copy of the original. Converting one image three times
        // would feed the losses of one step into the next.
        inMemory.AssignImage(memory);
        // The copy has its own limit, set before AssignImage, so that it is stored in a file like
        // its source.
        inFile.SetFileStoreThreshold(0);
        inFile.AssignImage(file);
        inMemory.SetPixelFormat(to);
        inFile.SetPixelFormat(to);
        ASSERT_EQ(inFile.Location(), ieFile);
        for (int y = 0; y < 30; ++y) {
            // Each side uses its own row length, so a difference in length fails the comparison
            // too. The image in memory serves as the reference.
            EXPECT_EQ(Row(inFile, y, inFile.RowLength()), Row(inMemory, y, inMemory.RowLength()))
                << int(to) << " " << y;
        }
    }
}

TEST(IEBitmapConvert, AWrappedPlatformBitmapConvertsOnlyTheThreeWaysItCan)
{
    // The platform bitmap is declared before the container that wraps it, so it is destroyed after
    // it and the container's pointer stays valid throughout.
    TBitmap picture(16, 2, pf24bit);
    picture.SetPixelColor(0, 0, RGB(255, 0, 0));
    picture.SetPixelColor(1, 0, RGB(252, 251, 253));
    TIEBitmap image;
    image.WrapVclBitmap(&picture, false);
    image.SetPixelFormat(ie8g);
    // The wrapped bitmap itself has changed depth: the conversion works on the platform bitmap in
    // place instead of giving the container pixels of its own.
    EXPECT_EQ(picture.PixelFormat(), pf8bit);
    EXPECT_EQ(image.PixelFormat(), ie8g);  // read back through the grey table
    EXPECT_EQ(image.GetByte(0, 0), 53);

    TBitmap light(8, 8, pf24bit);  // white everywhere
    light.SetPixelColor(1, 0, RGB(252, 251, 253));
    light.SetPixelColor(2, 0, RGB(100, 100, 100));
    TIEBitmap mono;
    mono.WrapVclBitmap(&light, false);
    // The dither must be chosen before the format changes, as for an image with its own pixels.
    mono.SetMonoConversion(0);
    mono.SetPixelFormat(ie1g);
    EXPECT_EQ(light.PixelFormat(), pf1bit);
    EXPECT_EQ(mono.PixelFormat(), ie1g);
    EXPECT_EQ(mono.GetPixelRGB(1, 0).r, 255);  // 251 and above: always white, though M[8] = 48 > 251 shr 2
    EXPECT_EQ(mono.GetPixelRGB(2, 0).r, 255);  // M[16] = 12 < 25

    TBitmap deep(2, 2, pf24bit);
    TIEBitmap refused;
    refused.WrapVclBitmap(&deep, false);
    refused.SetPixelFormat(ieCMYK);  // converts nothing: the bitmap's real format reads back
    EXPECT_EQ(refused.PixelFormat(), ie24RGB);
}

TEST(IEBitmapConvert, PlatformBitmapsOfEveryDepthAreCopiedIn)
{
    TBitmap b16(2, 1, pf16bit), b15(2, 1, pf15bit), b4(3, 1, pf4bit), b1(2, 1, pf1bit);
    // Fields are packed red, green, blue from the top bit down. p565 is red 31, green 10, blue 3;
    // p555 is red 5, green 31, blue 1.
    const uint16_t p565 = uint16_t(31 << 11 | 10 << 5 | 3), p555 = uint16_t(5 << 10 | 31 << 5 | 1);
    std::memcpy(b16.ScanLine(0), &p565, 2);
    std::memcpy(b15.ScanLine(0), &p555, 2);
    // Palette entries are written blue, green, red and a spare byte, the same colour order as
    // IEBgr, so {0, 0, 200, 0} is a red.
    std::vector<TRGBQuad> pal16(16), pal2 = {{0, 0, 200, 0}, {0, 200, 0, 0}};
    pal16[5] = {1, 2, 3, 0}, pal16[9] = {4, 5, 6, 0};
    b4.SetPalette(pal16);
    // Two pixels share a byte, the first in the high half: 0x59 is index 5 then 9, and 0x50 holds
    // the third pixel, index 5.
    b4.ScanLine(0)[0] = 0x59, b4.ScanLine(0)[1] = 0x50;
    b1.SetPalette(pal2);
    b1.ScanLine(0)[0] = 0x40;

    struct Case {
        TBitmap* bitmap;
        TIEPixelFormat format;
        int x;
        IEBgr colour;
    };
    // Short fields are shifted up with zeros below, not stretched: red 31 becomes 31 x 8 = 248,
    // not 255, and a six-bit green 10 becomes 10 x 4 = 40. Bitmaps of 4 bits and 1 bit become
    // ie8p, which keeps their palette colours; ie1g could show black and white only.
    const Case cases[] = {
        {&b16, ie24RGB, 0, {3 << 3, 10 << 2, 31 << 3}},
        {&b15, ie24RGB, 0, {1 << 3, 31 << 3, 5 << 3}},
        {&b4, ie8p, 0, {1, 2, 3}},
        {&b4, ie8p, 1, {4, 5, 6}},
        {&b4, ie8p, 2, {1, 2, 3}},
        {&b1, ie8p, 0, {0, 0, 200}},
        {&b1, ie8p, 1, {0, 200, 0}},
    };
    for (const Case& c : cases) {
        TIEBitmap image;
        image.AssignImage(*c.bitmap);
        EXPECT_EQ(image.PixelFormat(), c.format);
        EXPECT_EQ(image.Width(), c.bitmap->Width());
        EXPECT_EQ(image.GetPixelRGB(c.x, 0), c.colour) << c.bitmap->PixelFormat() << " " << c.x;
    }
}

TEST(IEBitmapConvert, TheViewsBitmapIsCopiedAsBlackAndWhiteGreyOrColour)
{
    TBitmap grey(3, 2, pf8bit), colour(2, 2, pf24bit), deep(2, 2, pf32bit);
    grey.ScanLine(1)[2] = 77;
    colour.SetPixelColor(1, 1, RGB(1, 2, 3));
    // One image takes all three bitmaps in turn, so each copy has to replace size and format, and
    // the refused one must leave the colour copy before it intact.
    TIEBitmap image;
    image.CopyFromDibBitmap(grey);
    EXPECT_EQ(image.PixelFormat(), ie8g);
    EXPECT_EQ(image.GetByte(2, 1), 77);
    image.CopyFromDibBitmap(colour);
    EXPECT_EQ(image.PixelFormat(), ie24RGB);
    // RGB takes red first while IEBgr lists blue first, so RGB(1, 2, 3) reads back as {3, 2, 1}.
    EXPECT_EQ(image.GetRGB(1, 1), (IEBgr{3, 2, 1}));
    image.CopyFromDibBitmap(deep);  // no such depth in the view: nothing copied
    EXPECT_EQ(image.PixelFormat(), ie24RGB);
    EXPECT_EQ(image.GetRGB(1, 1), (IEBgr{3, 2, 1}));

    // When the container wraps a bitmap, the copy lands in that bitmap: it grows from 1 x 1 to 2 x
    // 2 and takes the pixels.
    TBitmap wrapped(1, 1, pf24bit);
    TIEBitmap view;
    view.WrapVclBitmap(&wrapped, false);
    view.CopyFromDibBitmap(colour);
    EXPECT_EQ(wrapped.Width(), 2);
    EXPECT_EQ(wrapped.PixelColor(1, 1), RGB(1, 2, 3));
}

TEST(IEBitmapGeometry, RectanglesAreClippedAndCopiedByFormat)
{
    TIEBitmap source(5, 1, ie8g), target(4, 1, ie8g);
    for (int x = 0; x < 5; ++x)
        source.SetByte(x, 0, uint8_t(10 + x));
    // The arguments are source corner, size, then target corner. A target x of -2 cuts two of the
    // five columns, so 12, 13 and 14 land in columns 0 .. 2 and column 3 keeps its 0.
    source.CopyRectTo(target, 0, 0, 5, 1, -2, 0);  // from source column 2 into target column 0
    EXPECT_EQ(Row(target, 0, 4), (Bytes{12, 13, 14, 0}));

    TIEBitmap rgba(2, 1, ie32RGB), rgbaTarget(2, 1, ie32RGB);
    // The four bytes differ, so the check also proves that the fourth byte of a 32-bit pixel is
    // copied along with the colour.
    rgba.SetInt32(1, 0, 0x11223344);
    rgba.CopyRectTo(rgbaTarget, 1, 0, 1, 1, 0, 0);
    EXPECT_EQ(rgbaTarget.GetInt32(0, 0), 0x11223344);

    TIEBitmap bits(16, 1, ie1g), bitsTarget(16, 1, ie1g), expanded(3, 1, ie24RGB);
    // 0xA0 starts with the bits 1 0 1. Copied to column 5 they don't begin on a byte, so the
    // neighbouring bits must be preserved: 1111 1101 = 0xFD.
    bits.ScanlinePtr(0)[0] = 0xA0;
    bitsTarget.Fill(1);
    bits.CopyRectTo(bitsTarget, 0, 0, 3, 1, 5, 0);  // bits 5..7 become 1 0 1, the rest stay set
    EXPECT_EQ(bitsTarget.ScanlinePtr(0)[0], 0xFD);
    EXPECT_EQ(bitsTarget.ScanlinePtr(0)[1], 0xFF);
    // Between different formats the copy converts: a clear bit becomes black and a set bit white
    // in 24 bits.
    bits.CopyRectTo(expanded, 0, 0, 3, 1, 0, 0);
    EXPECT_EQ(expanded.GetRGB(1, 0), (IEBgr{0, 0, 0}));
    EXPECT_EQ(expanded.GetRGB(2, 0), (IEBgr{255, 255, 255}));
}

TEST(IEBitmapGeometry, ACanvasGrownAroundTheCentreFillsBothSides)
{
    TIEBitmap image(4, 2, ie8g);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 4; ++x)
            image.SetByte(x, y, uint8_t(1 + x));
    // Horizontal position 1 centres the old content: (6 - 4) / 2 = 1 new column on each side,
    // filled with 9.
    image.ResizeCanvas(6, 2, 9, 255, 1, 0);
    ASSERT_EQ(image.Width(), 6);
    for (int y = 0; y < 2; ++y)
        EXPECT_EQ(Row(image, y, 6), (Bytes{9, 1, 2, 3, 4, 9}));
    // Position 2 keeps the right-hand side, so columns 4 and 5 of {9, 1, 2, 3, 4, 9} survive: the
    // 4 and the fill from the step before.
    image.ResizeCanvas(2, 1, 0, 255, 2, 0);  // shrunk to the right-hand columns
    EXPECT_EQ(image.Height(), 1);
    EXPECT_EQ(Row(image, 0, 2), (Bytes{4, 9}));
}

TEST(IEBitmapGeometry, AlignmentWidthAndHeightKeepTheTopLeftContent)
{
    TIEBitmap image(3, 3, ie8g);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 3; ++x)
            image.ScanlinePtr(y)[x] = uint8_t(10 * y + x);
    // The alignment is counted in bits. At 8, three 8-bit pixels take exactly 3 bytes, and the
    // rows are laid out anew with their content kept.
    image.SetRowAlignment(8);
    EXPECT_EQ(image.RowLength(), 3);
    EXPECT_EQ(Row(image, 2, 3), (Bytes{20, 21, 22}));
    image.SetRowAlignment(12);  // not whole bytes: refused
    EXPECT_EQ(image.RowAlignment(), 8);
    // Changing one side must leave the other alone. With the alignment still 8, a width of 5 gives
    // rows of 5 bytes.
    image.SetHeight(2);
    EXPECT_EQ(image.Width(), 3);
    image.SetWidth(5);
    EXPECT_EQ(image.Height(), 2);
    EXPECT_EQ(image.RowLength(), 5);
    EXPECT_EQ(Row(image, 1, 3), (Bytes{10, 11, 12}));
}

TEST(IEBitmapGeometry, MergingAlphaKeepsTheMoreOpaqueOfBoth)
{
    TIEBitmap source(2, 1, ie24RGB), target(2, 1, ie24RGB);
    source.SetAlpha(0, 0, 30);
    source.SetAlpha(1, 0, 200);
    target.SetAlpha(0, 0, 100);
    target.SetAlpha(1, 0, 100);
    // The larger alpha wins pixel by pixel: of 30 and 100 the target keeps 100, of 200 and 100 it
    // takes 200.
    source.MergeAlphaRectTo(target, 0, 0, 2, 1, 0, 0);
    EXPECT_EQ(target.GetAlpha(0, 0), 100);
    EXPECT_EQ(target.GetAlpha(1, 0), 200);
}

TEST(IEBitmapGeometry, FillRectWritesTheValueInsideTheImageOnly)
{
    TIEBitmap grey(3, 3, ie32f);
    // The arguments are two corners, both included: columns -5 .. 1 and rows 1 .. 9 are limited to
    // columns 0 .. 1 and rows 1 .. 2. So (1, 1) is filled while (2, 1) and (0, 0) stay 0.
    grey.FillRect(-5, 1, 1, 9, 0.5);
    EXPECT_EQ(grey.GetFloat(0, 2), 0.5f);
    EXPECT_EQ(grey.GetFloat(1, 1), 0.5f);
    EXPECT_EQ(grey.GetFloat(2, 1), 0.0f);
    EXPECT_EQ(grey.GetFloat(0, 0), 0.0f);
}

TEST(IEBitmapRaw, AStreamLoadsBackTheSameImage)
{
    TIEBitmap image(3, 2, ie8p);
    // The image carries a palette entry, a black value and an alpha value besides its pixels, so
    // that a part left out of the stream shows up after loading.
    image.SetPaletteColor(7, {1, 2, 3});
    image.SetByte(2, 1, 7);
    image.SetBlackValue(12.5);
    image.AlphaChannel().SetByte(1, 0, 40);
    TMemoryStream stream;
    image.SaveRawToStream(stream);
    EXPECT_EQ(stream.Bytes().left(12), QByteArray("TIEBITMAPRAW"));
    // Back to the start, so that loading meets the magic first.
    stream.SetPosition(0);
    // The receiving image begins with another size and format, which loading must replace with
    // those of the stream.
    TIEBitmap loaded(9, 9, ie24RGB);
    ASSERT_TRUE(loaded.LoadRawFromStream(stream));
    EXPECT_EQ(loaded.Width(), 3);
    EXPECT_EQ(loaded.Height(), 2);
    EXPECT_EQ(loaded.PixelFormat(), ie8p);
    EXPECT_EQ(loaded.GetPixelRGB(2, 1), (IEBgr{1, 2, 3}));
    EXPECT_EQ(loaded.BlackValue(), 12.5);
    EXPECT_EQ(loaded.GetAlpha(1, 0), 40);
    for (int y = 0; y < 2; ++y)
        EXPECT_EQ(Row(loaded, y, 4), Row(image, y, 4));
}

TEST(IEBitmapRaw, ABrokenStreamIsRefusedAndTheImageKept)
{
    TIEBitmap source(4, 4, ie24RGB);
    TMemoryStream good;
    source.SaveRawToStream(good);
    const QByteArray bytes = good.Bytes();
    // A patch overwrites as many bytes as it brings, so the later fields keep their offsets. It
    // works on a copy, leaving the good bytes for the next case.
    const auto patched = [&bytes](int offset, const QByteArray& field) {
        return QByteArray(bytes).replace(offset, field.size(), field);
    };
    const auto int32 = [](int32_t v) { return QByteArray(reinterpret_cast<const char*>(&v), 4); };
    // Offsets: version 12, palette count 16, width 20, height 24, format 28, row alignment 71.
    const QByteArray broken[] = {
        patched(11, "X"),                                            // the magic's last byte
        patched(12, int32(-1)),                                      // negative version
        patched(16, int32(257)),                                     // more palette entries than there can be
        patched(28, QByteArray(1, char(11))),                        // no such format
        patched(20, int32(1 << 20)).replace(24, 4, int32(1 << 20)),  // beyond the pixel cap
        patched(20, int32(-4)),                                      // negative width
        patched(71, int32(0)),                                       // no row alignment
        bytes.left(bytes.size() - 10),                               // rows cut short
        bytes.left(bytes.size() - 1),                                // no alpha flag
    };
    for (const QByteArray& b : broken) {
        // A new image with a known pixel is used each time. Its format, width and value must
        // survive a failed load, even one that fails late, after the header and some of the rows.
        TIEBitmap image(2, 1, ie8g);
        image.SetByte(1, 0, 99);
        TMemoryStream stream(b);
        EXPECT_FALSE(image.LoadRawFromStream(stream)) << b.toHex().left(80).toStdString();
        EXPECT_EQ(image.PixelFormat(), ie8g);
        EXPECT_EQ(image.Width(), 2);
        EXPECT_EQ(image.GetByte(1, 0), 99);
    }
}

}  // namespace
