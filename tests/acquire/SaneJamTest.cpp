// A device that jams while the picture is read: the session ends without a
// picture instead of waiting.
#include "acquire/TwainSession.h"
#include "tests/support/Fixtures.h"

#include <gtest/gtest.h>

namespace {

TEST(SaneJam, AJammedFeederEndsTheScanWithoutAPicture)
{
    qputenv("SANE_CONFIG_DIR", FixtureFile(QStringLiteral("sane-jam")).toLocal8Bit());
    TIETWainParams params;
    ASSERT_EQ(params.SourceCount(), 1);
    TIEBitmap bitmap;
    TIOParamsVals io;
    EXPECT_FALSE(IETW_Acquire(bitmap, false, params, false, nullptr, nullptr, io));
    EXPECT_TRUE(bitmap.IsEmpty());
    qunsetenv("SANE_CONFIG_DIR");
}

}  // namespace
