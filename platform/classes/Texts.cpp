/*
 * Converts numbers to and from text and rounds to integers. TryStrToInt and TryStrToFloat do the
 * parsing and leave the output untouched on failure; the other readers build on them and either
 * raise or return a default. Float texts follow the default QLocale, integer texts do not. Round
 * and Trunc share toInt64 for their range check.
 */
#include "platform/classes/Texts.h"

#include "platform/core/SysUtils.h"

#include <QLocale>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>

// --- Integers -------------------------------------------------------------

QString IntToStr(int64_t value) { return QString::number(value); }

namespace {

int hexDigit(QChar c)
{
    const char16_t u = c.unicode();
    if (u >= '0' && u <= '9')
        return u - '0';
    if (u >= 'a' && u <= 'f')
        return u - 'a' + 10;
    if (u >= 'A' && u <= 'F')
        return u - 'A' + 10;
    return -1;
}

}  // namespace

bool TryStrToInt(const QString& text, int& value)
{
    qsizetype i = 0;
    const qsizetype n = text.size();
    while (i < n && (text.at(i) == ' ' || text.at(i) == '\t'))
        ++i;
    bool negative = false;
    if (i < n && (text.at(i) == '+' || text.at(i) == '-'))
        negative = text.at(i++) == '-';

    const bool hex
        = text.mid(i, 2).compare(QStringLiteral("0x"), Qt::CaseInsensitive) == 0 || (i < n && text.at(i) == '$');
    if (hex)
        i += text.at(i) == '$' ? 1 : 2;
    // Rejects an empty text as well as a bare sign or prefix such as "-" or "0x".
    if (i >= n)
        return false;

    uint64_t magnitude = 0;
    // The negative limit is one higher so that "-2147483648" is accepted.
    const uint64_t limit = hex ? 0xFFFFFFFFu : (negative ? 2147483648u : 2147483647u);
    for (; i < n; ++i) {
        const int digit = hexDigit(text.at(i));
        if (digit < 0 || (!hex && digit > 9))
            return false;
        magnitude = magnitude * (hex ? 16 : 10) + uint64_t(digit);
        // Checking after each digit keeps the magnitude far below 64-bit overflow, however long
        // the text is.
        if (magnitude > limit)
            return false;
    }
    // Hexadecimal texts are 32-bit patterns: "0xFF000005" is a negative number.
    const uint32_t bits = negative ? uint32_t(0u - uint32_t(magnitude)) : uint32_t(magnitude);
    // The sign was applied in unsigned arithmetic, where negating 2147483648 wraps to the right
    // bit pattern instead of overflowing an int.
    value = int32_t(bits);
    return true;
}

int StrToInt(const QString& text)
{
    int value = 0;
    if (!TryStrToInt(text, value))
        throw EConvertError(QStringLiteral("'%1' is not a valid integer value").arg(text));
    return value;
}

int StrToIntDef(const QString& text, int defaultValue)
{
    int value = 0;
    return TryStrToInt(text, value) ? value : defaultValue;
}

// --- Floats ---------------------------------------------------------------

QString FloatToStr(long double value)
{
    if (std::isnan(value))
        return QStringLiteral("NAN");
    if (std::isinf(value))
        return value > 0 ? QStringLiteral("INF") : QStringLiteral("-INF");
    // Negative zero also ends here and so loses its sign.
    if (value == 0)
        return QStringLiteral("0");

    // 15 significant digits, rounded by the C library: "-d.dddddddddddddde+XX".
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.14Le", value);
    const QString text = QString::fromLatin1(buffer);
    const bool negative = text.startsWith('-');
    const qsizetype e = text.indexOf('e');
    // Leaves the bare digits: 1234.5 prints as "1.23450000000000e+03", which becomes "12345" with
    // exponent 3 once the trailing zeros are cut.
    QString digits = text.mid(negative ? 1 : 0, e - (negative ? 1 : 0)).remove('.');
    const int exponent = text.mid(e + 1).toInt();
    while (digits.size() > 1 && digits.endsWith('0'))
        digits.chop(1);

    const QString point = QLocale().decimalPoint();
    QString result;
    // The exponent is the one after rounding, so 999999999999999.9 counts as 1E15 and takes this
    // branch.
    if (exponent >= 15 || exponent < -5) {
        result = digits.left(1);
        if (digits.size() > 1)
            result += point + digits.mid(1);
        result += 'E' + QString::number(exponent);
    } else if (exponent >= 0) {
        // Padding restores zeros cut above: 1200 has digits "12" and exponent 3, giving "1200".
        const QString whole = digits.left(exponent + 1).leftJustified(exponent + 1, '0');
        const QString fraction = digits.mid(exponent + 1);
        result = fraction.isEmpty() ? whole : whole + point + fraction;
    } else {
        // For 0.00012 the exponent is -4, so three zeros go between the point and "12".
        result = '0' + point + QString(-exponent - 1, '0') + digits;
    }
    return negative ? '-' + result : result;
}

bool TryStrToFloat(const QString& text, double& value)
{
    QLocale locale;
    // Without this option "1,234" would read as 1234 in a locale that groups with commas.
    locale.setNumberOptions(QLocale::RejectGroupSeparator);
    bool ok = false;
    const double parsed = locale.toDouble(text.trimmed(), &ok);
    if (ok)
        value = parsed;
    return ok;
}

double StrToFloat(const QString& text)
{
    double value = 0;
    if (!TryStrToFloat(text, value))
        throw EConvertError(QStringLiteral("'%1' is not a valid floating point value").arg(text));
    return value;
}

// --- Rounding -------------------------------------------------------------

namespace {

constexpr long double Int64Bound = 9223372036854775808.0L;  // 2^63

int64_t toInt64(long double whole)
{
    // The bounds differ because -2^63 fits an int64_t and 2^63 does not; converting a value
    // outside them would be undefined.
    if (std::isnan(whole) || whole >= Int64Bound || whole < -Int64Bound)
        return std::numeric_limits<int64_t>::min();
    return int64_t(whole);
}

}  // namespace

// nearbyint follows the current floating-point rounding mode, which by default sends halves to
// even.
int64_t Round(long double value) { return toInt64(std::nearbyint(value)); }

int64_t Trunc(long double value) { return toInt64(std::trunc(value)); }

int MulDiv(int a, int b, int c)
{
    if (c == 0)
        return -1;
    const int64_t product = int64_t(a) * b;
    int64_t quotient = product / c;
    const int64_t remainder = product % c;
    // The division truncates toward zero, so a remainder of at least half of c moves the result
    // one step outward: 7 * 1 / 2 is 3 remainder 1 and becomes 4. The direction comes from the
    // operands because the quotient may be 0, as in -1 * 1 / 2, which gives -1.
    if (2 * std::llabs(remainder) >= std::llabs(int64_t(c)))
        quotient += ((product < 0) != (c < 0)) ? -1 : 1;
    // A caller cannot tell this -1 from a true result of -1.
    if (quotient > std::numeric_limits<int>::max() || quotient < std::numeric_limits<int>::min())
        return -1;
    return int(quotient);
}
