// A device that jams while the picture is read: the session ends without a
// picture instead of waiting, and says why in SANE's own words.
#include "acquire/twain/TwainSession.h"
#include "tests/support/Fixtures.h"

#include <gtest/gtest.h>

namespace {

TEST(SaneJam, AJammedFeederEndsTheScanWithoutAPictureInSanesWords)
{
    qputenv("SANE_CONFIG_DIR", FixtureFile(QStringLiteral("sane-jam")).toLocal8Bit());
    TIETWainParams params;
    ASSERT_EQ(params.SourceCount(), 1);
    TIEBitmap bitmap;
    TIOParamsVals io;
    EXPECT_FALSE(IETW_Acquire(bitmap, false, params, false, nullptr, nullptr, io));
    EXPECT_EQ(params.FailureText, QStringLiteral("Document feeder jammed"));
    // The next scan meets the same jam: the device was left ready for it.
    EXPECT_FALSE(IETW_Acquire(bitmap, false, params, false, nullptr, nullptr, io));
    EXPECT_EQ(params.FailureText, QStringLiteral("Document feeder jammed"));
    qunsetenv("SANE_CONFIG_DIR");
}

}  // namespace
