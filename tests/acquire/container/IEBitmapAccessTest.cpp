// The image container's pixel accessors, queries, alpha channel, base
// operations and platform bitmap: what each writes into the rows and reads back.
#include "acquire/container/IEBitmap.h"
#include "platform/graphics/Canvas.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>

namespace {

using Bytes = std::vector<uint8_t>;

// Copies the first count bytes of row y. The caller gives the bytes of the pixels, which leaves
// out the padding at the row's end; count must not exceed the row's length.
Bytes RowBytes(TIEBitmap& image, int y, int count) { return Bytes(image.ScanlinePtr(y), image.ScanlinePtr(y) + count); }

TEST(IEBitmapAccess, EachAccessorWritesItsPixelAndReadsItBack)
{
    struct Case {
        const char* name;
        TIEPixelFormat format;
        std::function<void(TIEBitmap&)> set;  // pixel 1 of row 1
        Bytes bytes;                          // pixel 1's bytes in the row
        std::function<bool(TIEBitmap&)> reads;
        bool full;  // Full after the write, from a full image
    };
    // Multi-byte values are expected low byte first, so 0xABCD is stored as CD AB. In the grey,
    // float and 48-bit formats a value below the maximum clears Full, and the maximum leaves it
    // set. The 24-bit and 32-bit colour cases leave it set whatever the value.
    const Case cases[] = {
        {"byte",
         ie8g,
         [](TIEBitmap& b) { b.SetByte(1, 1, 200); },
         {200},
         [](TIEBitmap& b) { return b.GetByte(1, 1) == 200; },
         false},
        {"byte at the maximum",
         ie8g,
         [](TIEBitmap& b) { b.SetByte(1, 1, 255); },
         {255},
         [](TIEBitmap& b) { return b.GetByte(1, 1) == 255; },
         true},
        {"word",
         ie16g,
         [](TIEBitmap& b) { b.SetWord(1, 1, 0xABCD); },
         {0xCD, 0xAB},
         [](TIEBitmap& b) {
             // As a colour, a 16-bit grey keeps its high byte: 0xABCD becomes 0xAB in all three
             // channels.
             return b.GetWord(1, 1) == 0xABCD && b.GetPixelRGB(1, 1) == IEBgr{0xAB, 0xAB, 0xAB};
         },
         false},
        {"word at the maximum",
         ie16g,
         [](TIEBitmap& b) { b.SetWord(1, 1, 65535); },
         {255, 255},
         [](TIEBitmap& b) { return b.GetWord(1, 1) == 65535; },
         true},
        {"float",
         ie32f,
         [](TIEBitmap& b) { b.SetFloat(1, 1, 0.5f); },
         {0, 0, 0, 0x3F},
         [](TIEBitmap& b) {
             // 0.5 x 255 = 127.5, cut to 127 and not rounded up.
             return b.GetFloat(1, 1) == 0.5f && b.GetPixelRGB(1, 1) == IEBgr{127, 127, 127};
         },
         false},
        {"float at one",
         ie32f,
         [](TIEBitmap& b) { b.SetFloat(1, 1, 1.0f); },
         {0, 0, 0x80, 0x3F},
         [](TIEBitmap& b) { return b.GetFloat(1, 1) == 1.0f; },
         true},
        {"32 bits",
         ie32RGB,
         [](TIEBitmap& b) { b.SetInt32(1, 1, 0x11223344); },
         {0x44, 0x33, 0x22, 0x11},
         [](TIEBitmap& b) {
             // The lowest byte is blue, so 0x11223344 reads as blue 0x44, green 0x33, red 0x22;
             // the top byte 0x11 is no part of the colour.
             return b.GetInt32(1, 1) == 0x11223344 && b.GetPixelRGB(1, 1) == IEBgr{0x44, 0x33, 0x22};
         },
         true},
        {"colour",
         ie24RGB,
         [](TIEBitmap& b) {
             b.SetRGB(1, 1, {1, 2, 3});
         },
         {1, 2, 3},
         [](TIEBitmap& b) {
             return b.GetRGB(1, 1) == IEBgr{1, 2, 3};
         },
         true},
        {"48 bits, red first",
         ieRGB48,
         [](TIEBitmap& b) { b.SetRGB48(1, 1, 0x1234, 0x5678, 0x9ABC); },
         {0x34, 0x12, 0x78, 0x56, 0xBC, 0x9A},
         [](TIEBitmap& b) {
             uint16_t r = 0, g = 0, bl = 0;
             b.GetRGB48(1, 1, r, g, bl);
             // The row holds red first but IEBgr lists blue first, so the high bytes come back in
             // reverse: 0x9A, 0x56, 0x12.
             return r == 0x1234 && g == 0x5678 && bl == 0x9ABC && b.GetPixelRGB(1, 1) == IEBgr{0x9A, 0x56, 0x12};
         },
         false},
        {"48 bits at the maximum", ieRGB48, [](TIEBitmap& b) { b.SetRGB48(1, 1, 65535, 65535, 65535); }, Bytes(6, 255),
         [](TIEBitmap& b) {
             return b.GetPixelRGB(1, 1) == IEBgr{255, 255, 255};
         },
         true},
    };
    for (const Case& c : cases) {
        TIEBitmap image(3, 2, c.format);
        // Set by hand although the pixels are zero, so that the flag read after the write shows
        // what the accessor did to it.
        image.SetFull(true);
        c.set(image);
        const int bytes = IEBitsPerPixel(c.format) / 8;
        // The expected row is zero except for pixel 1. With three pixels in the row there is a
        // neighbour on both sides, so a write of the wrong width or at the wrong offset is
        // noticed.
        EXPECT_EQ(RowBytes(image, 1, 3 * bytes), [&] {
            Bytes row(size_t(3 * bytes), 0);
            std::copy(c.bytes.begin(), c.bytes.end(), row.begin() + bytes);
            return row;
        }()) << c.name;
        EXPECT_TRUE(c.reads(image)) << c.name;
        EXPECT_EQ(image.Full(), c.full) << c.name;
    }
}

TEST(IEBitmapAccess, ChannelsFollowTheFormatAndAWrappedBitmapChangedBehindIt)
{
    // A palette format has one channel, because its pixels hold an index and not a colour.
    const std::pair<TIEPixelFormat, int> cases[] = {{ie1g, 1},  {ie8p, 1},   {ie8g, 1},    {ie16g, 1},    {ie24RGB, 3},
                                                    {ie32f, 1}, {ieCMYK, 4}, {ieRGB48, 3}, {ieCIELab, 3}, {ie32RGB, 4}};
    for (const auto& [format, channels] : cases)
        EXPECT_EQ(TIEBitmap(2, 2, format).ChannelCount(), channels) << int(format);
    TBitmap picture(4, 4, pf24bit);
    TIEBitmap wrapped;
    wrapped.WrapVclBitmap(&picture, true);
    EXPECT_EQ(wrapped.ChannelCount(), 3);
    // The wrapper has to follow the bitmap's present format: a channel count remembered from the
    // wrapping would still be 3.
    picture.SetPixelFormat(pf32bit);
    EXPECT_EQ(wrapped.ChannelCount(), 4);
    EXPECT_EQ(TIEBitmap().ChannelCount(), 0);
}

TEST(IEBitmapAccess, QueriesLookAtEveryRowsPixelsOnly)
{
    // 9 pixels of 8-bit alpha: rows of 12 bytes, the last 3 padding.
    TIEBitmap alpha(9, 3, ie8g);
    alpha.Fill(255);
    // The flag is cleared while the pixels are all 255, so a true answer has to come from the
    // pixels, and the check then sets the flag again.
    alpha.SetFull(false);
    EXPECT_TRUE(alpha.CheckFullAlpha());
    EXPECT_TRUE(alpha.Full());
    alpha.ScanlinePtr(2)[9] = 0;  // padding does not count
    EXPECT_TRUE(alpha.CheckFullAlpha());
    // Column 8 is the last real pixel, and 254 is one below full. The failed check also takes the
    // flag back.
    alpha.ScanlinePtr(2)[8] = 254;
    EXPECT_FALSE(alpha.CheckFullAlpha());
    EXPECT_FALSE(alpha.Full());

    TIEBitmap mono(9, 2, ie1g);  // two bytes of pixels a row: the second's last 7 bits count too
    EXPECT_TRUE(mono.IsAllZero());
    mono.ScanlinePtr(1)[1] = 0x01;
    EXPECT_FALSE(mono.IsAllZero());
    mono.ScanlinePtr(1)[1] = 0;
    // Nine pixels need two bytes and the row is padded to four, so byte 2 holds no pixels.
    mono.ScanlinePtr(1)[2] = 0xFF;  // padding
    EXPECT_TRUE(mono.IsAllZero());
}

TEST(IEBitmapAccess, AnAttachedAlphaChannelIsTheOneReadAndMerged)
{
    TIEBitmap image(2, 1, ie24RGB);
    image.Fill(double(RGB(200, 100, 0)));
    auto alpha = std::make_unique<TIEBitmap>(2, 1, ie8g);
    alpha->ScanlinePtr(0)[0] = 128;
    alpha->ScanlinePtr(0)[1] = 255;
    // Ownership moves into the image below; this plain pointer stays valid as long as the image
    // keeps the channel.
    TIEBitmap* attached = alpha.get();
    image.AttachAlphaChannel(std::move(alpha));
    EXPECT_EQ(&image.AlphaChannel(), attached);
    EXPECT_EQ(image.GetAlpha(0, 0), 128);
    image.SetAlpha(1, 0, 0);
    EXPECT_EQ(attached->ScanlinePtr(0)[1], 0);
    // An alpha channel itself takes none.
    attached->AttachAlphaChannel(std::make_unique<TIEBitmap>(2, 1, ie8g));
    EXPECT_FALSE(attached->HasAlphaChannel());
    // Merges the image over white by its alpha. Red 200 at alpha 128 gives 200 x 128 / 255 + 255 x
    // 127 / 255 = 227.4, so 227; green 100 gives 177 and blue 0 gives 127. Pixel 1 has alpha 0 and
    // becomes the background.
    image.RemoveAlphaChannel(true, clWhite);
    EXPECT_EQ(image.GetRGB(0, 0), (IEBgr{127, 177, 227}));
    EXPECT_EQ(image.GetRGB(1, 0), (IEBgr{255, 255, 255}));
}

// What a routine written for any container sees.
Bytes ThroughTheBase(TIEBaseBitmap& image)
{
    // The figures are narrowed to bytes so that they compare as one list; that is enough for the
    // small images used here, though a palette count of 256 turns into 0.
    Bytes seen{uint8_t(image.Width()),       uint8_t(image.Height()),    uint8_t(image.BitsPerPixel()),
               uint8_t(image.PixelFormat()), uint8_t(image.RowLength()), uint8_t(image.PaletteCount())};
    seen.push_back(image.ScanlinePtr(1)[0]);
    // Starts from a colour the test does not use, so a palette read that writes nothing would show
    // up in the result.
    IEBgr colour{9, 9, 9};
    image.GetPaletteColor(3, colour);
    seen.insert(seen.end(), {colour.b, colour.g, colour.r});
    return seen;
}

TEST(IEBitmapAccess, EveryContainerIsReachedThroughItsBaseOperations)
{
    TIEBitmap palette(3, 2, ie8p);
    TIEBaseBitmap& base = palette;
    base.SetPaletteColor(3, {1, 2, 3});
    base.SetPaletteColor(256, {7, 7, 7});  // outside: nothing
    palette.ScanlinePtr(1)[0] = 3;
    // Width 3, height 2, 8 bits, the format, rows of 4 bytes (3 padded), the palette count 256
    // narrowed to 0, the pixel's index 3, then entry 3 in the order blue, green, red.
    EXPECT_EQ(ThroughTheBase(base), (Bytes{3, 2, 8, ie8p, 4, 0, 3, 1, 2, 3}));
    // Entries take 3 bytes with blue first, so entry 3 starts at byte 9.
    EXPECT_EQ(base.PaletteBuffer()[9], 1);

    TIEBitmap copy;
    TIEBaseBitmap& target = copy;
    target.AssignImage(base);
    EXPECT_EQ(ThroughTheBase(target), ThroughTheBase(base));
    TIEBitmap other(1, 1, ie8p);
    base.CopyPaletteTo(other);
    // Copying a palette leaves the pixels alone: index 0 is still black, and the new colour
    // appears once the pixel holds index 3.
    EXPECT_EQ(other.GetPixelRGB(0, 0), (IEBgr{0, 0, 0}));
    other.ScanlinePtr(0)[0] = 3;
    EXPECT_EQ(other.GetPixelRGB(0, 0), (IEBgr{1, 2, 3}));
    // A width of zero is refused, and the image that was there before is given up too.
    EXPECT_FALSE(target.Allocate(0, 5, ie24RGB));
    EXPECT_TRUE(copy.IsEmpty());
}

TEST(IEBitmapAccess, ThePlatformBitmapAndItsCanvasHoldTheImage)
{
    TIEBitmap image(4, 3, ie24RGB);
    image.SetRGB(3, 2, {10, 20, 30});
    ASSERT_EQ(image.Location(), ieMemory);
    // Asking for the platform bitmap moves the image out of plain memory and into that bitmap; the
    // pixel set before must survive the move.
    TBitmap* bitmap = image.GetVclBitmap();
    ASSERT_NE(bitmap, nullptr);
    EXPECT_EQ(image.Location(), ieTBitmap);
    // RGB takes red first and IEBgr blue first, so {10, 20, 30} is RGB(30, 20, 10).
    EXPECT_EQ(bitmap->PixelColor(3, 2), RGB(30, 20, 10));
    // Drawing on the canvas is drawing on the image.
    TCanvas* canvas = image.Canvas();
    ASSERT_NE(canvas, nullptr);
    canvas->Brush.Color = RGB(255, 0, 0);
    // The right and bottom edges are not filled: columns 0 and 1 of row 0 turn red, and column 2
    // stays black.
    canvas->FillRect(TRect{0, 0, 2, 1});
    EXPECT_EQ(image.GetPixelRGB(1, 0), (IEBgr{0, 0, 255}));
    EXPECT_EQ(image.GetPixelRGB(2, 0), (IEBgr{0, 0, 0}));
    EXPECT_EQ(image.GetPixelRGB(3, 2), (IEBgr{10, 20, 30}));
    // A platform bitmap holds no 48-bit image: the image stays where it was.
    TIEBitmap deep(2, 2, ieRGB48);
    deep.SetRGB48(0, 0, 1, 2, 3);
    // Both requests answer null for this format, and the pixel read afterwards shows that the
    // refusal did not disturb the image.
    EXPECT_EQ(deep.GetVclBitmap(), nullptr);
    EXPECT_EQ(deep.Canvas(), nullptr);
    uint16_t r = 0, g = 0, b = 0;
    deep.GetRGB48(0, 0, r, g, b);
    EXPECT_EQ(b, 3);
}

TEST(IEBitmapAccess, PlatformBitmapsOfEveryDepthAreCopiedIntoTheirFormat)
{
    struct Case {
        TPixelFormat from;
        std::vector<uint8_t> row;  // the first pixels of the bitmap's row 0
        std::vector<TRGBQuad> palette;
        TIEPixelFormat format;
        IEBgr pixel;  // pixel 1 of row 0
    };
    // Pixel 1 is read in all cases. 0x40 is 01000000 in binary, so with 1 bit a pixel it picks
    // entry 1; a black and white palette stays ie1g, while other colours turn the image into ie8p.
    // In 0x12 pixel 1 is the low half, entry 2. The 15-bit word 0x7C1F has red and blue at 31, and
    // 31 x 8 = 248. The 16-bit word 0x07E0 has green at 63, and 63 x 4 = 252. The low bits stay
    // zero, so full strength does not reach 255.
    const Case cases[] = {
        {pf1bit, {0x40}, {{0, 0, 0, 0}, {255, 255, 255, 0}}, ie1g, {255, 255, 255}},
        {pf1bit, {0x40}, {{0, 0, 200, 0}, {0, 90, 0, 0}}, ie8p, {0, 90, 0}},
        {pf4bit, {0x12}, {{0, 0, 0, 0}, {1, 1, 1, 0}, {5, 6, 7, 0}}, ie8p, {5, 6, 7}},
        {pf8bit, {0, 2}, {{0, 0, 0, 0}, {1, 1, 1, 0}, {5, 6, 7, 0}}, ie8p, {5, 6, 7}},
        {pf15bit, {0, 0, 0x1F, 0x7C}, {}, ie24RGB, {248, 0, 248}},
        {pf16bit, {0, 0, 0xE0, 0x07}, {}, ie24RGB, {0, 252, 0}},
        {pf24bit, {0, 0, 0, 1, 2, 3}, {}, ie24RGB, {1, 2, 3}},
        {pf32bit, {0, 0, 0, 0, 1, 2, 3, 4}, {}, ie32RGB, {1, 2, 3}},
    };
    for (const Case& c : cases) {
        TBitmap bitmap(3, 2, c.from);
        if (!c.palette.empty()) {
            std::vector<TRGBQuad> table = c.palette;
            // The short tables above are filled up with zero entries to the size the depth calls
            // for: 2, 16 or 256.
            table.resize(size_t(1) << BitsPerPixel(c.from));
            bitmap.SetPalette(table);
        }
        // Writes the start of the row straight into the bitmap, so the bytes are tested as they
        // are stored, without going through a pixel setter.
        std::memcpy(bitmap.ScanLine(0), c.row.data(), c.row.size());
        TIEBitmap image;
        image.CopyFromTBitmap(bitmap);
        EXPECT_EQ(image.PixelFormat(), c.format) << c.from;
        EXPECT_EQ(image.Width(), 3) << c.from;
        EXPECT_EQ(image.GetPixelRGB(1, 0), c.pixel) << c.from;
        EXPECT_FALSE(image.Full()) << c.from;
    }
}

TEST(IEBitmapAccess, MemoryOfSomeoneElseIsUsedAndLeftToThem)
{
    Bytes block(2 * 8, 0);  // two colour rows of 8 bytes, the bottom row first
    // The block begins with the bottom row, so its first byte is the blue of pixel (0, 1).
    block[0] = 7;
    TIEBitmap image;
    ASSERT_TRUE(image.WrapMemory(block.data(), 2, 2, ie24RGB));
    EXPECT_TRUE(image.MemoryShared());
    EXPECT_EQ(image.GetRGB(0, 1), (IEBgr{7, 0, 0}));
    image.SetRGB(1, 0, {1, 2, 3});
    // A row of two colour pixels is 6 bytes, padded to 8. Row 0 is the second in the block, and
    // pixel 1 starts 3 bytes into it. Writing through the image changes the caller's memory
    // directly.
    EXPECT_EQ(block[8 + 3], 1);
    image.FreeImage(true);  // freeing the caller's block would be a bad free
    EXPECT_FALSE(image.MemoryShared());
    EXPECT_EQ(block[0], 7);
    // Moved elsewhere or allocated again, the image has memory of its own.
    ASSERT_TRUE(image.WrapMemory(block.data(), 2, 2, ie24RGB));
    // The move copies the pixels, so the value written at (1, 0) is still there although the block
    // is no longer used.
    image.SetLocation(ieTBitmap);
    EXPECT_FALSE(image.MemoryShared());
    EXPECT_EQ(image.GetPixelRGB(1, 0), (IEBgr{1, 2, 3}));
    ASSERT_TRUE(image.WrapMemory(block.data(), 2, 2, ie24RGB));
    ASSERT_TRUE(image.Allocate(3, 1, ie8g));
    EXPECT_FALSE(image.MemoryShared());
    // A null block is refused, and the 3 x 1 image allocated just before is gone as well.
    EXPECT_FALSE(image.WrapMemory(nullptr, 2, 2, ie24RGB));
    EXPECT_TRUE(image.IsEmpty());
}

TEST(IEBitmapAccess, AMovedRectangleLeavesTheClearValueBehind)
{
    TIEBitmap image(5, 2, ie8g);
    for (int x = 0; x < 5; ++x)
        image.SetByte(x, 0, uint8_t(x + 1));
    // Row 0 starts as 1 2 3 4 5. Columns 0 and 1 go to column 3, over the 4 and the 5, and the two
    // places they left take the clear value 9.
    image.MoveRect(0, 0, 1, 0, 3, 0, true, 9);
    EXPECT_EQ(RowBytes(image, 0, 5), (Bytes{9, 9, 3, 1, 2}));
    // Columns 2 to 4 of row 0 hold 3, 1, 2. Placed from column -1 of row 1, the 3 falls outside,
    // and 1 and 2 land in columns 0 and 1. With clearing off, the source row stays as it was.
    image.MoveRect(2, 0, 4, 0, -1, 1, false, 0);  // cut at the left edge, nothing cleared
    EXPECT_EQ(RowBytes(image, 1, 5), (Bytes{1, 2, 0, 0, 0}));
    EXPECT_EQ(RowBytes(image, 0, 5), (Bytes{9, 9, 3, 1, 2}));
}

}  // namespace
