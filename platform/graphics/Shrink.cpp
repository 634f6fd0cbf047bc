/*
 * Shrinks a bitmap by averaging blocks of source pixels, one band of source rows for each target
 * row. Rows are added into 32-bit totals per source byte, which fold then gathers into 64-bit sums
 * per target pixel and channel. Dividing those sums by the block's pixel count gives the target
 * row.
 */
#include "platform/graphics/Shrink.h"

#include "platform/core/SysUtils.h"
#include "platform/graphics/Bitmap.h"

#include <algorithm>
#include <cstdint>
#include <vector>

TBitmap ShrinkBitmap(const TBitmap& source, int width, int height)
{
    const int sourceWidth = source.Width(), sourceHeight = source.Height();
    const int bytes = source.PixelFormat() == pf24bit ? 3 : source.PixelFormat() == pf32bit ? 4 : 0;
    if (bytes == 0 || width < 1 || height < 1 || width > sourceWidth || height > sourceHeight)
        throw EInvalidGraphic(QStringLiteral("Cannot shrink a bitmap of %1 x %2 pixels to %3 x %4")
                                  .arg(sourceWidth)
                                  .arg(sourceHeight)
                                  .arg(width)
                                  .arg(height));
    // Column x of the copy covers the source columns from starts[x] to starts[x + 1].
    std::vector<int> starts(size_t(width) + 1);
    // Shrinking 10 columns to 4 gives starts 0, 2, 5, 7, 10, so blocks are 2 or 3 wide. As width
    // never exceeds sourceWidth, no block is empty; the 64-bit product cannot overflow.
    for (int x = 0; x <= width; ++x)
        starts[size_t(x)] = int(int64_t(x) * sourceWidth / width);
    // The rows of a band are added byte by byte first (a loop the compiler
    // widens), then each block's columns once per band.
    const size_t rowBytes = size_t(sourceWidth) * size_t(bytes);
    std::vector<uint32_t> columns(rowBytes);
    std::vector<uint64_t> sums(size_t(width) * 3);
    const auto fold = [&] {
        const uint32_t* column = columns.data();
        uint64_t* sum = sums.data();
        for (int x = 0; x < width; ++x, sum += 3) {
            // The blocks adjoin, so column runs on from one to the next; stepping by bytes skips
            // the alpha of 32-bit pixels.
            for (int end = starts[size_t(x) + 1], at = starts[size_t(x)]; at < end; ++at, column += bytes) {
                sum[0] += column[0];
                sum[1] += column[1];
                sum[2] += column[2];
            }
        }
        // Cleared totals keep rows already folded from being counted twice.
        std::fill(columns.begin(), columns.end(), 0);
    };
    // A column total stays below 2^32 for this many rows of bytes.
    constexpr int RowsPerFold = 16'000'000;
    TBitmap target(width, height, pf24bit, TBitmap::RowsToFollow{});
    for (int y = 0; y < height; ++y) {
        const int top = int(int64_t(y) * sourceHeight / height);
        const int bottom = int(int64_t(y + 1) * sourceHeight / height);
        std::fill(sums.begin(), sums.end(), 0);
        for (int row = top; row < bottom; ++row) {
            const uint8_t* pixel = source.ScanLine(row);
            uint32_t* column = columns.data();
            for (size_t i = 0; i < rowBytes; ++i)
                column[i] += pixel[i];
            // 16,000,000 rows of 255 add up to 4,080,000,000, which still fits in 32 bits.
            if ((row - top + 1) % RowsPerFold == 0)
                fold();
        }
        // Adds the rows left since the last full fold; after an exact multiple it adds only zeros.
        fold();
        uint8_t* out = target.ScanLine(y);
        const uint64_t rows = uint64_t(bottom - top);
        for (int x = 0; x < width; ++x) {
            // Adding half the count rounds to nearest: a sum of 10 over 4 pixels gives (10 + 2) /
            // 4 = 3.
            const uint64_t count = rows * uint64_t(starts[size_t(x) + 1] - starts[size_t(x)]);
            for (int c = 0; c < 3; ++c)
                out[3 * x + c] = uint8_t((sums[size_t(3 * x + c)] + count / 2) / count);
        }
    }
    return target;
}
