// A shrunk copy averages the block of source pixels under each of its pixels,
// rounding halves up, whatever the source's row layout; sizes it cannot make
// are refused with a message.

#include "platform/graphics/Shrink.h"
#include "platform/core/SysUtils.h"
#include "platform/graphics/Bitmap.h"

#include <QColor>
#include <gtest/gtest.h>
#include <vector>

namespace {

// A bitmap whose pixel (x, y) has the value of the rows given in blue and red,
// and no green.
TBitmap FromValues(TPixelFormat format, const std::vector<std::vector<int>>& rows)
{
    // The first row sets the width, so there must be at least one row and the others must be no
    // shorter, or the reads below run past their end.
    TBitmap bitmap(int(rows[0].size()), int(rows.size()), format);
    // Any format other than pf32bit is written as three bytes a pixel, so paletted and 16-bit
    // formats don't belong here.
    const int bytes = format == pf32bit ? 4 : 3;
    for (int y = 0; y < bitmap.Height(); ++y) {
        uint8_t* row = bitmap.ScanLine(y);
        for (int x = 0; x < bitmap.Width(); ++x) {
            const int value = rows[size_t(y)][size_t(x)];
            row[bytes * x] = uint8_t(value);
            row[bytes * x + 1] = 0;
            row[bytes * x + 2] = uint8_t(value);
            if (bytes == 4)
                row[bytes * x + 3] = uint8_t(x * 91 + y);  // never read
        }
    }
    return bitmap;
}

}  // namespace

// Each case runs from a 24-bit and from a 32-bit source and must give the same 24-bit copy. Blue
// and red carry the value while green stays 0, so a slip between channels or a wrong pixel step
// shows up as a wrong colour.
TEST(Shrink, EachPixelIsTheRoundedAverageOfItsBlock)
{
    struct Case {
        const char* what;
        std::vector<std::vector<int>> source;
        int width, height;
        std::vector<std::vector<int>> values;  // of each pixel of the copy
    };
    // The first block of the first case is 0, 10, 40, 50: 100 / 4 = 25. Where the size doesn't
    // divide evenly, the later block is the larger: five columns into two give (10 + 20) / 2 = 15
    // and (30 + 60 + 90) / 3 = 60. The halves are 0.5, which gives 1, and 127.5, which gives 128.
    // The bright line gives 4 * 255 / 16 = 63.75, so 64.
    const Case cases[] = {
        {"2 x 2 blocks", {{0, 10, 20, 30}, {40, 50, 60, 70}}, 2, 1, {{25, 45}}},
        {"a half rounds up", {{0, 1}}, 1, 1, {{1}}},
        {"uneven blocks: 2 then 3 columns", {{10, 20, 30, 60, 90}}, 2, 1, {{15, 60}}},
        {"uneven blocks: 1 then 2 rows", {{9}, {0}, {255}}, 1, 2, {{9}, {128}}},
        {"one thin bright line stays visible",
         {{0, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}, {255, 255, 255, 255}},
         1,
         1,
         {{64}}},
        {"its own size is a copy", {{1, 2}, {3, 4}}, 2, 2, {{1, 2}, {3, 4}}},
    };
    for (const Case& test : cases) {
        for (TPixelFormat format : {pf24bit, pf32bit}) {
            const TBitmap copy = ShrinkBitmap(FromValues(format, test.source), test.width, test.height);
            ASSERT_EQ(copy.PixelFormat(), pf24bit) << test.what;
            ASSERT_EQ(copy.Width(), test.width) << test.what;
            ASSERT_EQ(copy.Height(), test.height) << test.what;
            for (int y = 0; y < test.height; ++y) {
                for (int x = 0; x < test.width; ++x) {
                    // The bytes lie blue, green, red, while QColor takes red first, hence the
                    // reversed indices below.
                    const uint8_t* pixel = copy.ScanLine(y) + 3 * x;
                    const int value = test.values[size_t(y)][size_t(x)];
                    EXPECT_EQ(QColor(pixel[2], pixel[1], pixel[0]), QColor(value, 0, value))
                        << test.what << " at " << x << "," << y << (format == pf32bit ? " (32 bits)" : "");
                }
            }
        }
    }
}

TEST(Shrink, SizesItCannotMakeAreRefused)
{
    const TBitmap picture(4, 3, pf24bit);
    const TBitmap paletted(4, 3, pf8bit);
    struct Case {
        const TBitmap* source;
        int width, height;
        const char* message;
    };
    // A side of zero and a side longer than the source's are refused, each tried on its own. The
    // last case asks for a size that would fit, so there it is the 8-bit format that is refused,
    // with the same wording.
    const Case cases[] = {
        {&picture, 0, 1, "Cannot shrink a bitmap of 4 x 3 pixels to 0 x 1"},
        {&picture, 5, 3, "Cannot shrink a bitmap of 4 x 3 pixels to 5 x 3"},
        {&picture, 2, 4, "Cannot shrink a bitmap of 4 x 3 pixels to 2 x 4"},
        {&paletted, 2, 1, "Cannot shrink a bitmap of 4 x 3 pixels to 2 x 1"},
    };
    for (const Case& test : cases) {
        try {
            ShrinkBitmap(*test.source, test.width, test.height);
            // Reached only when nothing was thrown; an exception of another type leaves the try
            // block and fails the test as well.
            ADD_FAILURE() << test.message;
        } catch (const EInvalidGraphic& error) {
            EXPECT_EQ(error.Message(), QString::fromLatin1(test.message));
        }
    }
}
