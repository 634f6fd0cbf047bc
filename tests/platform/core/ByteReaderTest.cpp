// The bounded byte reader and the readers' limits.

#include "platform/core/ByteReader.h"
#include "platform/core/Limits.h"
#include "platform/core/SysUtils.h"

#include <gtest/gtest.h>

namespace {

// A type of its own proves that the reader raises the class given as its template argument.
class ETestError : public Exception {
public:
    using Exception::Exception;
};

using Reader = ByteReader<ETestError>;

// All bytes differ, so a wrong order or offset changes the value read.
const uint8_t kBytes[] = {0x12, 0x34, 0x56, 0x78, 0x9A, 0xBC, 0xDE, 0xF0};

TEST(ByteReader, ReadsBothByteOrdersAndMovesOn)
{
    Reader r(kBytes, sizeof kBytes, QStringLiteral("test data"));
    EXPECT_EQ(r.Size(), 8);
    EXPECT_EQ(r.U8(), 0x12);
    // One byte is already consumed, so this takes 34 56; the reader accepts 16-bit values at odd
    // offsets.
    EXPECT_EQ(r.LE16(), 0x5634);
    EXPECT_EQ(r.Position(), 3);
    EXPECT_EQ(r.BE16(), 0x789A);
    EXPECT_EQ(r.Remaining(), 3);
    r.Seek(0);
    EXPECT_EQ(r.LE32(), 0x78563412u);
    EXPECT_EQ(r.BE32(), 0x9ABCDEF0u);
    EXPECT_TRUE(r.AtEnd());

    // Reads at an offset leave the position alone.
    EXPECT_EQ(r.BE32At(2), 0x56789ABCu);
    EXPECT_EQ(r.LE16At(6), 0xF0DE);
    EXPECT_EQ(r.U8At(7), 0xF0);
    EXPECT_EQ(r.Position(), 8);

    r.Seek(1);
    r.Skip(2);
    uint8_t out[2] = {};
    // Starts at offset 3, one from Seek plus two from Skip, and leaves 5, where the last three
    // bytes begin.
    r.Read(out, 2);
    EXPECT_EQ(out[0], 0x78);
    EXPECT_EQ(out[1], 0x9A);
    EXPECT_EQ(r.Bytes(3)[2], 0xF0);
}

TEST(ByteReader, ReadsPastTheEndRaiseTheCallersErrorAndKeepThePosition)
{
    Reader r(kBytes, sizeof kBytes, QStringLiteral("test data"));
    // Two bytes remain, so a 4-byte read would end at 10 in a buffer of 8.
    r.Seek(6);
    try {
        r.LE32();
        ADD_FAILURE() << "no error";
    } catch (const ETestError& error) {
        EXPECT_EQ(error.Message(), QStringLiteral("test data: 4 bytes at offset 6 run past its end (8 bytes)"));
    }
    EXPECT_EQ(r.Position(), 6);
    EXPECT_EQ(r.LE16(), 0xF0DE);  // the last two bytes are still there

    // Near INT64_MAX, offset plus size would overflow, so a bounds check that simply added them
    // could let the read through. Seeking to 8 is allowed, since the end is a valid position;
    // seeking to 9 is not.
    struct Case {
        const char* what;
        std::function<void(Reader&)> read;
    } cases[] = {
        {"U8 at the end", [](Reader& x) { x.Seek(8), x.U8(); }},
        {"BE32 at 5", [](Reader& x) { x.BE32At(5); }},
        {"negative offset", [](Reader& x) { x.LE16At(-1); }},
        {"huge offset", [](Reader& x) { x.LE16At(INT64_MAX - 1); }},
        {"skip past the end", [](Reader& x) { x.Skip(9); }},
        {"negative skip", [](Reader& x) { x.Skip(-1); }},
        {"seek past the end", [](Reader& x) { x.Seek(9); }},
        {"negative count", [](Reader& x) { x.Bytes(-1); }},
    };
    for (const Case& c : cases) {
        Reader fresh(kBytes, sizeof kBytes, QStringLiteral("test data"));
        EXPECT_THROW(c.read(fresh), ETestError) << c.what;
        // The first case ends at 8 because its Seek succeeded before U8 failed; the other failures
        // leave the position at 0.
        EXPECT_EQ(fresh.Position(), c.what == std::string("U8 at the end") ? 8 : 0) << c.what;
    }

    // A null pointer is accepted with size 0, and taking zero bytes from it is no error.
    Reader empty(nullptr, 0, QStringLiteral("nothing"));
    EXPECT_TRUE(empty.AtEnd());
    EXPECT_NO_THROW(empty.Bytes(0));
    EXPECT_THROW(empty.U8(), ETestError);
}

TEST(Limits, ThePixelCapIsThePlatformsAndFuzzBuildsLowerIt)
{
    EXPECT_EQ(MaxPixelCount, limits::MaxPixelCount);
    EXPECT_FALSE(limits::kLowered);  // tests run with the real limits
    EXPECT_EQ(limits::MaxPixelCount, 1LL << 28);
    // 2^14 by 2^14 is exactly the cap of 2^28 and passes; one more row exceeds it.
    EXPECT_THROW(CheckPixelCount(1LL << 14, (1LL << 14) + 1), EOutOfResources);
    EXPECT_NO_THROW(CheckPixelCount(1LL << 14, 1LL << 14));
    EXPECT_EQ(limits::MaxPngChunkBytes, (int64_t(1) << 31) - 1);
    // These are lower bounds, so the limits may be raised without changing the test.
    EXPECT_GE(limits::MaxBitmapPrefixBytes, int64_t(1) << 20);
    EXPECT_GE(limits::MaxInflatedTextBytes, int64_t(8) << 20);
}

}  // namespace
