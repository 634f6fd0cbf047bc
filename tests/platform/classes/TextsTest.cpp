/*
 * Checks conversions between values and text: floats, integers, dates and file times, along with
 * the rounding helpers. Float and date texts depend on the current locale, so the tests set one
 * with PinnedLocale where the result would differ. Try and Def variants report bad text by their
 * result, while the plain ones raise EConvertError with the text quoted.
 */
#include "platform/classes/Texts.h"
#include "platform/core/SysUtils.h"
#include "tests/support/Environment.h"

#include <QLocale>
#include <cmath>
#include <gtest/gtest.h>
#include <limits>

namespace {

const QLocale English(QLocale::English, QLocale::UnitedStates);
const QLocale German(QLocale::German, QLocale::Germany);

// Runs f, which must raise EConvertError with the message.
template <class F>
void expectConvertError(F f, const char* message)
{
    try {
        f();
        ADD_FAILURE() << "no EConvertError";
    } catch (const EConvertError& e) {
        // The whole message is compared, so its wording is part of what is tested. An exception of
        // another type is not caught here.
        EXPECT_EQ(e.Message(), message);
    }
}

}  // namespace

TEST(Texts, FloatTextsInTheGeneralFormat)
{
    // Values are rounded to 15 significant digits and trailing zeros are dropped: 2.0 / 3 ends in
    // 7, and 0.1 + 0.2 becomes 0.3. The exponent form starts at 1E15 and below 0.00001, without a
    // plus sign or padding zeros.
    const struct {
        long double value;
        const char* english;
        const char* german;
    } cases[] = {
        {1.5, "1.5", "1,5"},
        {0.98, "0.98", "0,98"},
        {0, "0", "0"},
        {-2.25, "-2.25", "-2,25"},
        {1000, "1000", "1000"},
        {10000, "10000", "10000"},
        {100000, "100000", "100000"},
        {3145728, "3145728", "3145728"},
        {3145.73, "3145.73", "3145,73"},
        {0.1 + 0.2, "0.3", "0,3"},  // 15 significant digits hide the binary noise
        {1.0 / 3, "0.333333333333333", "0,333333333333333"},
        {2.0 / 3, "0.666666666666667", "0,666666666666667"},
        {999999999999999.0, "999999999999999", "999999999999999"},
        {1e15, "1E15", "1E15"},  // more than 15 integer digits
        {1.25e20, "1.25E20", "1,25E20"},
        {0.00001, "0.00001", "0,00001"},
        {0.0000015, "1.5E-6", "1,5E-6"},  // below 0.00001
        {std::numeric_limits<double>::quiet_NaN(), "NAN", "NAN"},
        {-std::numeric_limits<double>::infinity(), "-INF", "-INF"},
    };
    for (const auto& c : cases) {
        {
            // The inner block ends this pin before the German one is set.
            PinnedLocale pin(English);
            EXPECT_EQ(FloatToStr(c.value), c.english);
        }
        PinnedLocale pin(German);
        EXPECT_EQ(FloatToStr(c.value), c.german);
    }
}

TEST(Texts, FloatsReadWithTheLocaleSeparator)
{
    PinnedLocale pin(German);
    EXPECT_DOUBLE_EQ(StrToFloat("9,5"), 9.5);
    EXPECT_DOUBLE_EQ(StrToFloat(" 1,5E3 "), 1500);
    double value = 0;
    // In German the dot groups thousands; it is rejected rather than read as 1500 or as 1.5.
    EXPECT_FALSE(TryStrToFloat("1.500", value));  // no group separators
    EXPECT_FALSE(TryStrToFloat(",", value));
    expectConvertError([] { StrToFloat("abc"); }, "'abc' is not a valid floating point value");
}

TEST(Texts, IntegerTexts)
{
    EXPECT_EQ(IntToStr(-16777211), "-16777211");
    EXPECT_EQ(IntToStr(5000000000LL), "5000000000");
    EXPECT_EQ(StrToInt(" -12"), -12);
    EXPECT_EQ(StrToInt("$FF"), 255);
    // Like the INI reader, hexadecimal wraps into the sign: 4278190095 less 4294967296 is
    // -16777201.
    EXPECT_EQ(StrToInt("0xFF00000F"), -16777201);
    // A leading blank is accepted, as in " -12" above, but a trailing one makes the text invalid.
    EXPECT_EQ(StrToIntDef("12 ", 9), 9);
    EXPECT_EQ(StrToIntDef("", 9), 9);
    expectConvertError([] { StrToInt("1.5"); }, "'1.5' is not a valid integer value");
}

TEST(Texts, RoundingAndMulDiv)
{
    // Round sends halves to the even neighbour, so 1.5 and 2.5 both give 2, while Trunc cuts
    // toward zero. The value 1e10 + 0.5 shows that results go beyond 32 bits.
    const struct {
        long double value;
        int64_t round;
        int64_t trunc;
    } cases[] = {
        {0.5, 0, 0},    {1.5, 2, 1},    {2.5, 2, 2},    {3.5, 4, 3},    {-0.5, 0, 0},
        {-1.5, -2, -1}, {-2.5, -2, -2}, {2.4999, 2, 2}, {-2.7, -3, -2}, {1e10 + 0.5, 10000000000, 10000000000},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Round(c.value), c.round) << double(c.value);
        EXPECT_EQ(Trunc(c.value), c.trunc) << double(c.value);
    }
    // NaN and values outside the 64-bit range give the smallest int64_t instead of raising.
    EXPECT_EQ(Round(std::numeric_limits<long double>::quiet_NaN()), std::numeric_limits<int64_t>::min());
    EXPECT_EQ(Trunc(1e30L), std::numeric_limits<int64_t>::min());

    // 2100 / 9 is 233.33, rounded to 233.
    EXPECT_EQ(MulDiv(300, 7, 9), 233);
    EXPECT_EQ(MulDiv(5, 1, 2), 3);  // halves away from zero
    EXPECT_EQ(MulDiv(-5, 1, 2), -3);
    // The sign is that of the exact quotient: -5 / -2 is 2.5, which rounds to 3. Note that MulDiv
    // treats halves differently from Round, which would give 2.
    EXPECT_EQ(MulDiv(5, -1, -2), 3);
    EXPECT_EQ(MulDiv(100000, 100000, 100000), 100000);  // 64-bit intermediate
    // Division by zero and a result that does not fit an int both return -1.
    EXPECT_EQ(MulDiv(1, 1, 0), -1);
    EXPECT_EQ(MulDiv(std::numeric_limits<int>::max(), 2, 1), -1);
}

TEST(Texts, DateTimeTextsFollowTheLocale)
{
    const QDateTime afternoon(QDate(2024, 3, 5), QTime(13, 2, 4));
    const QDateTime midnight(QDate(2024, 12, 31), QTime(0, 0));
    const struct {
        QLocale locale;
        const char* afternoon;
        const char* midnight;
    } cases[] = {
        {English, "3/5/2024 1:02:04 PM", "12/31/2024"},
        {German, "05.03.2024 13:02:04", "31.12.2024"},
    };
    for (const auto& c : cases) {
        PinnedLocale pin(c.locale);
        EXPECT_EQ(DateTimeToStr(afternoon), c.afternoon);
        EXPECT_EQ(DateTimeToStr(midnight), c.midnight);  // midnight leaves the date alone
        EXPECT_EQ(StrToDateTime(c.afternoon), afternoon);
        // A text without a time reads as midnight, which makes leaving the time out reversible.
        EXPECT_EQ(StrToDateTime(c.midnight), midnight);
        // The dots in the pattern are literal, so the result is the same in both locales.
        EXPECT_EQ(FormatDateTime("dd.mm.yyyy", afternoon), "05.03.2024");
    }
    EXPECT_EQ(FormatDateTime("d.m.yy hh:nn:ss", afternoon), "5.3.24 13:02:04");
    EXPECT_EQ(FormatDateTime("yyyy-mm-dd h:mm", afternoon), "2024-03-05 13:02");  // m after an hour: minutes
    // German text in the English locale.
    expectConvertError([] { StrToDateTime("31.12.2024"); }, "'31.12.2024' is not a valid date and time");
}

TEST(Texts, FileTimesComeInTwoSecondSteps)
{
    const QDate day(2024, 3, 5);
    // Rounds down to an even second and drops the milliseconds: 5.999 seconds become 4, not 6.
    EXPECT_EQ(ToFileTime(QDateTime(day, QTime(13, 2, 5, 999))), QDateTime(day, QTime(13, 2, 4)));
    EXPECT_EQ(ToFileTime(QDateTime(day, QTime(13, 2, 4, 1))), QDateTime(day, QTime(13, 2, 4)));
    EXPECT_EQ(ToFileTime(QDateTime(day, QTime(0, 0, 1))), QDateTime(day, QTime(0, 0)));
    // A file time's text reads back as the same time.
    const QDateTime fileTime = ToFileTime(QDateTime(day, QTime(23, 59, 59, 500)));
    // The text has no milliseconds, so the round trip is exact only because ToFileTime has already
    // removed them.
    EXPECT_EQ(StrToDateTime(DateTimeToStr(fileTime)), fileTime);
}
