// The storage of bitmap rows: blocks start zero (also a block given back
// dirty), never overlap, and slabs go back to the system once emptied; a
// moved bitmap takes its pixels along and leaves an empty one.

#include "platform/graphics/PixelMemory.h"
#include "platform/graphics/Bitmap.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <gtest/gtest.h>
#include <thread>
#include <vector>

namespace {
bool AllBytesAre(const uint8_t* block, size_t size, uint8_t value)
{
    return std::all_of(block, block + size, [value](uint8_t b) { return b == value; });
}
}  // namespace

TEST(PixelArena, BlocksStartZeroStayApartAndEmptiedSlabsGoBack)
{
    // The smallest, a thumbnail cell's rows, and the largest block served.
    for (size_t size : {PixelArena::SmallestBlock, size_t(134 * 404), PixelArena::LargestBlock}) {
        PixelArena arena;
        const size_t classBytes = (size + PixelArena::ClassStep - 1) / PixelArena::ClassStep * PixelArena::ClassStep;
        const size_t perSlab = PixelArena::SlabBytes / classBytes;
        std::vector<uint8_t*> blocks;
        for (size_t i = 0; i < 2 * perSlab + 1; ++i) {
            blocks.push_back(arena.Take(size));
            ASSERT_TRUE(AllBytesAre(blocks.back(), size, 0)) << size << ", block " << i;
            std::memset(blocks.back(), int(i % 250 + 1), size);
        }
        for (size_t i = 0; i < blocks.size(); ++i)
            ASSERT_TRUE(AllBytesAre(blocks[i], size, uint8_t(i % 250 + 1))) << size << ", block " << i;
        EXPECT_EQ(arena.SlabCount(), 3u) << size;

        arena.Give(blocks[1], size);
        blocks[1] = arena.Take(size);
        EXPECT_TRUE(AllBytesAre(blocks[1], size, 0)) << size;
        EXPECT_EQ(arena.SlabCount(), 3u) << size;

        for (uint8_t* block : blocks)
            arena.Give(block, size);
        EXPECT_EQ(arena.SlabCount(), 1u) << size;  // one kept for the next block
        EXPECT_TRUE(AllBytesAre(arena.Take(size), size, 0)) << size;
    }
}

TEST(PixelArena, SlabsMadeReadyAheadServeZeroBlocksOfAnySizeClass)
{
    PixelArena arena;
    EXPECT_EQ(arena.ReadySlabCount(), 0u);  // nothing made ahead before a slab is needed
    const size_t cell = 134 * 404;
    std::vector<std::pair<uint8_t*, size_t>> blocks{{arena.Take(cell), cell}};
    const auto allReady = [&] {
        for (int wait = 0; wait < 500 && arena.ReadySlabCount() < PixelArena::ReadySlabs; ++wait)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        return arena.ReadySlabCount();
    };
    ASSERT_EQ(allReady(), PixelArena::ReadySlabs);
    // More slabs than were made ready, of two size classes: each block zero and
    // apart from the others, and the reserve made up again.
    const size_t perSlab = PixelArena::SlabBytes / (14 * PixelArena::ClassStep);
    for (size_t i = 0; i < (PixelArena::ReadySlabs + 2) * perSlab; ++i)
        for (size_t size : {cell, PixelArena::SmallestBlock}) {
            blocks.emplace_back(arena.Take(size), size);
            ASSERT_TRUE(AllBytesAre(blocks.back().first, size, 0)) << "block " << blocks.size();
            std::memset(blocks.back().first, int(blocks.size() % 250 + 1), size);
        }
    for (size_t i = 1; i < blocks.size(); ++i)
        ASSERT_TRUE(AllBytesAre(blocks[i].first, blocks[i].second, uint8_t((i + 1) % 250 + 1))) << "block " << i;
    EXPECT_EQ(allReady(), PixelArena::ReadySlabs);
    for (const auto& [block, size] : blocks)
        arena.Give(block, size);
}

TEST(Bitmap, MovingTakesThePixelsAndLeavesAnEmptyBitmap)
{
    for (TPixelFormat format : {pf8bit, pf24bit, pf32bit}) {
        TBitmap source(300, 200, format);
        source.SetPixelColor(5, 7, clRed);
        int changes = 0;
        source.OnChange = [&](void*) { ++changes; };
        const uint8_t* rows = source.ScanLine(0);
        const uint64_t version = source.ContentVersion();

        TBitmap moved(std::move(source));
        EXPECT_EQ(moved.ScanLine(0), rows) << "format " << format;  // not copied
        EXPECT_EQ(moved.Width(), 300);
        EXPECT_EQ(moved.PixelColor(5, 7), clRed);
        EXPECT_EQ(moved.PixelColor(6, 7), clWhite);
        EXPECT_NE(moved.ContentVersion(), version);

        EXPECT_TRUE(source.Empty());
        EXPECT_EQ(source.PixelFormat(), format);
        source.SetSize(2, 1);  // still usable: new area is white
        EXPECT_EQ(source.PixelColor(1, 0), clWhite);
        EXPECT_EQ(changes, 1);  // the handler stayed with its bitmap

        TBitmap target(1, 1, pf1bit);
        target = std::move(moved);
        EXPECT_EQ(target.PixelFormat(), format);
        EXPECT_EQ(target.Height(), 200);
        EXPECT_EQ(target.PixelColor(5, 7), clRed);
        EXPECT_TRUE(moved.Empty());
    }
}
