// Placing strips and unpacking device-independent bitmaps into the container.
#include "acquire/twain/TwainSession.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace twain;

namespace {

// Describes the bytes without copying them: Memory points into the vector, which must outlive the
// strip and must not be resized meanwhile. BytesWritten covers the whole vector unless a test
// lowers it afterwards.
TW_IMAGEMEMXFER Strip(TW_UINT32 columns, TW_UINT32 rows, TW_UINT32 x, TW_UINT32 y, TW_UINT32 bytesPerRow,
                      std::vector<uint8_t>& bytes)
{
    TW_IMAGEMEMXFER xfer{};
    xfer.Columns = columns;
    xfer.Rows = rows;
    xfer.XOffset = x;
    xfer.YOffset = y;
    xfer.BytesPerRow = bytesPerRow;
    xfer.BytesWritten = TW_UINT32(bytes.size());
    xfer.Memory = {TWMF_APPOWNS | TWMF_POINTER, TW_UINT32(bytes.size()), bytes.data()};
    return xfer;
}

TEST(TwainStrips, EachDepthLandsAsTheViewShowsIt)
{
    struct Case {
        const char* name;
        int bitsPerPixel;
        std::vector<uint8_t> bytes;
        IEBgr pixel;
    };
    // Samples of 16 bits are little-endian. In the 48-bit case red is 0x1234, green 0x5678 and
    // blue 0x9ABC, so the high bytes 0x12, 0x56 and 0x9A end up as IEBgr{0x9A, 0x56, 0x12}.
    const Case cases[] = {
        {"24 bits swap red and blue", 24, {10, 20, 30}, {30, 20, 10}},
        {"48 bits keep the high bytes", 48, {0x34, 0x12, 0x78, 0x56, 0xBC, 0x9A}, {0x9A, 0x56, 0x12}},
        {"16-bit grey keeps its high byte", 16, {0xCD, 0xAB}, {0xAB, 0xAB, 0xAB}},
        {"8-bit grey", 8, {77}, {77, 77, 77}},
    };
    for (const Case& c : cases) {
        TWainSession s;
        TIEBitmap bitmap(3, 2, ie24RGB);
        TW_IMAGEINFO info{};
        info.BitsPerPixel = TW_INT16(c.bitsPerPixel);
        std::vector<uint8_t> bytes = c.bytes;
        // The one pixel goes to x = 2, y = 1, the last of the 3 x 2 bitmap. Its left neighbour
        // must stay black.
        CopyBuffer(s, bitmap, info, false, Strip(1, 1, 2, 1, TW_UINT32(bytes.size()), bytes));
        EXPECT_EQ(bitmap.GetRGB(2, 1), c.pixel) << c.name;
        EXPECT_EQ(bitmap.GetRGB(1, 1), (IEBgr{0, 0, 0})) << c.name;
    }
}

TEST(TwainStrips, ColourRowsOfEveryLengthSwapEachPixelAndTouchNothingBeside)
{
    // Short rows and lengths on both sides of 16 pixels: code that swaps several pixels at a time
    // would have to get the remainder right too.
    for (const int width : {1, 5, 6, 7, 10, 11, 16, 17, 33}) {
        TWainSession s;
        // Two columns wider than the strip, which is placed at x = 1, so a black column on either
        // side shows a write outside the row.
        TIEBitmap bitmap(width + 2, 1, ie24RGB);
        TW_IMAGEINFO info{};
        info.BitsPerPixel = 24;
        std::vector<uint8_t> bytes(size_t(3 * width));
        // The longest row has 99 bytes, so the values 1 to 99 stay distinct within a row and none
        // is 0, the colour of untouched pixels.
        for (size_t i = 0; i < bytes.size(); ++i)
            bytes[i] = uint8_t(i + 1);
        CopyBuffer(s, bitmap, info, false, Strip(TW_UINT32(width), 1, 1, 0, TW_UINT32(bytes.size()), bytes));
        for (int x = 0; x < width; ++x) {
            const uint8_t* rgb = bytes.data() + 3 * x;
            EXPECT_EQ(bitmap.GetRGB(x + 1, 0), (IEBgr{rgb[2], rgb[1], rgb[0]})) << width << " pixels, at " << x;
        }
        EXPECT_EQ(bitmap.GetRGB(0, 0), (IEBgr{0, 0, 0})) << width;
        EXPECT_EQ(bitmap.GetRGB(width + 1, 0), (IEBgr{0, 0, 0})) << width;
    }
}

TEST(TwainStrips, OnlyWhatFitsIsPlacedAndOnlyWhatWasWrittenIsRead)
{
    TWainSession s;
    TW_IMAGEINFO info{};
    info.BitsPerPixel = 24;
    struct Case {
        const char* name;
        TW_UINT32 columns, rows, x, y, bytesWritten;
        int placed;  // pixels that are not black afterwards
    };
    // The rows are 6 bytes long, two pixels. Four rows from y = 1 leave one inside the bitmap, 2
    // pixels; five columns from x = 1 leave one. Nine bytes are a full row and one more pixel, 3
    // in all. An offset of -1 drops the whole strip: clipping it would still have placed the
    // second column at x = 0.
    const Case cases[] = {
        {"rows beyond the height", 2, 4, 0, 1, 24, 2},
        {"columns beyond the width", 5, 1, 1, 0, 24, 1},
        {"fewer bytes written than the rows need", 2, 2, 0, 0, 9, 3},
        {"a negative offset", 2, 1, TW_UINT32(-1), 0, 24, 0},
    };
    for (const Case& c : cases) {
        TIEBitmap bitmap(2, 2, ie24RGB);
        std::vector<uint8_t> bytes(24, 200);
        TW_IMAGEMEMXFER xfer = Strip(c.columns, c.rows, c.x, c.y, 6, bytes);
        xfer.BytesWritten = c.bytesWritten;
        CopyBuffer(s, bitmap, info, false, xfer);
        int placed = 0;
        for (int y = 0; y < 2; ++y) {
            for (int x = 0; x < 2; ++x)
                placed += bitmap.GetRGB(x, y) == IEBgr{200, 200, 200};
        }
        EXPECT_EQ(placed, c.placed) << c.name;
    }
}

TEST(TwainStrips, BitRunsKeepTheBitsAroundThem)
{
    uint8_t target[2] = {0xFF, 0x00};
    const uint8_t source[1] = {0b10100000};
    // Counted from the left, bits 3 to 5 of the target take the first three source bits, 1, 0 and
    // 1, so only bit 4 changes.
    CopyBitRun(target, source, 3, 1, 3, 0);
    EXPECT_EQ(target[0], 0b11110111);
    CopyBitRun(target, source, 7, 1, 2, 0);
    EXPECT_EQ(target[0], 0b11110111);
    EXPECT_EQ(target[1], 0b00000000);
    // A run that starts before the target is left out as a whole; placing its second bit, a 0,
    // would have cleared the first bit of the target.
    CopyBitRun(target, source, -1, 1, 2, 0);
    EXPECT_EQ(target[0], 0b11110111);
}

// Builds a 40-byte header, then the colour table at 4 bytes an entry, then the pixels. A negative
// height marks rows stored from the top down. Callers pad each row to a multiple of 4 bytes
// themselves. The number of table entries goes to offset 32; the fields not set stay 0, which for
// the compression means none.
std::vector<uint8_t> Dib(int width, int height, int bits, std::vector<uint8_t> table, std::vector<uint8_t> pixels)
{
    std::vector<uint8_t> dib(40, 0);
    const int32_t fields[] = {40, width, height};
    std::memcpy(dib.data(), fields, sizeof fields);
    dib[12] = 1;
    dib[14] = uint8_t(bits);
    const uint32_t used = uint32_t(table.size() / 4);
    std::memcpy(dib.data() + 32, &used, 4);
    dib.insert(dib.end(), table.begin(), table.end());
    dib.insert(dib.end(), pixels.begin(), pixels.end());
    return dib;
}

TEST(TwainDib, BitmapsUnpackTheWayTheyAreStored)
{
    struct Case {
        const char* name;
        std::vector<uint8_t> dib;
        int result;
        IEBgr top, bottom;
    };
    // In a bottom-up bitmap the first stored row is the lowest, so {1, 2, 3} is expected at the
    // bottom. The 16-bit pixel is 0x7C1F: red 31, green 0, blue 31, and 31 shifted up by 3 bits
    // gives 248. The bitmap with pixels cut short would need two rows of 8 bytes and has 3 bytes.
    const Case cases[] = {
        {"bottom-up 24 bits", Dib(1, 2, 24, {}, {1, 2, 3, 0, 4, 5, 6, 0}), 24, {4, 5, 6}, {1, 2, 3}},
        {"top-down 24 bits", Dib(1, -2, 24, {}, {1, 2, 3, 0, 4, 5, 6, 0}), 24, {1, 2, 3}, {4, 5, 6}},
        {"8 bits through the table",
         Dib(1, 2, 8, {0, 0, 0, 0, 9, 8, 7, 0}, {1, 0, 0, 0, 0, 0, 0, 0}),
         8,
         {0, 0, 0},
         {9, 8, 7}},
        {"1 bit, black then white",
         Dib(1, 1, 1, {0, 0, 0, 0, 255, 255, 255, 0}, {0x80, 0, 0, 0}),
         1,
         {255, 255, 255},
         {255, 255, 255}},
        {"1 bit, white then black",
         Dib(1, 1, 1, {255, 255, 255, 0, 0, 0, 0, 0}, {0x80, 0, 0, 0}),
         1,
         {0, 0, 0},
         {0, 0, 0}},
        {"16 bits 5-5-5", Dib(1, 1, 16, {}, {0x1F, 0x7C, 0, 0}), 16, {248, 0, 248}, {248, 0, 248}},
        {"pixels cut short", Dib(2, 2, 24, {}, {1, 2, 3}), 0, {0, 0, 0}, {0, 0, 0}},
        {"header cut short", std::vector<uint8_t>(20, 0), 0, {0, 0, 0}, {0, 0, 0}},
    };
    for (const Case& c : cases) {
        TIEBitmap bitmap;
        EXPECT_EQ(CopyDIBToBitmap(c.dib.data(), c.dib.size(), bitmap), c.result) << c.name;
        // 0 reports failure, and the bitmap must then hold no picture, not a partly filled one.
        if (c.result == 0) {
            EXPECT_TRUE(bitmap.IsEmpty()) << c.name;
            continue;
        }
        EXPECT_EQ(bitmap.GetPixelRGB(0, 0), c.top) << c.name;
        EXPECT_EQ(bitmap.GetPixelRGB(0, bitmap.Height() - 1), c.bottom) << c.name;
    }
}

TEST(TwainDib, InvertingMonochromeTurnsEveryBit)
{
    TIEBitmap bitmap(9, 2, ie1g);
    bitmap.ScanlinePtr(1)[0] = 0xF0;
    InvertMonoBitmap(bitmap);
    EXPECT_EQ(bitmap.ScanlinePtr(1)[0], 0x0F);
    // Nine pixels take up bytes 0 and 1 of a row, so byte 3 is padding: it is turned along with
    // the rest.
    EXPECT_EQ(bitmap.ScanlinePtr(0)[3], 0xFF);
}

}  // namespace
