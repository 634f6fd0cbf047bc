// The limits as a fuzz build (PIXVALE_FUZZ, set for this file alone) sees them.

#include "platform/core/Limits.h"

#include <gtest/gtest.h>

TEST(Limits, FuzzBuildsLowerEveryLimit)
{
    EXPECT_TRUE(limits::kLowered);
    EXPECT_EQ(limits::MaxPixelCount, 1LL << 22);
    EXPECT_EQ(limits::MaxBitmapPrefixBytes, int64_t(1) << 16);
    EXPECT_EQ(limits::MaxInflatedTextBytes, int64_t(1) << 16);
    EXPECT_EQ(limits::MaxPngChunkBytes, int64_t(1) << 20);
}
