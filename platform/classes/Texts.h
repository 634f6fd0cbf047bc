#pragma once
// Number and date texts and the integer conversions of the platform.
//
// The locale is QLocale() (the user's locale unless QLocale::setDefault pinned
// another). Float texts never carry a group separator.

#include <QDateTime>
#include <QString>
#include <cstdint>

// --- Integers -------------------------------------------------------------

QString IntToStr(int64_t value);
// Decimal with an optional sign, or hexadecimal as "0x..." or "$..." (up to 32
// bits, taken as a signed number: "0xFF000005" is -16777211). Leading blanks
// are allowed, trailing ones are not. Decimal values outside the 32-bit range fail.
bool TryStrToInt(const QString& text, int& value);
// Raises EConvertError "'<text>' is not a valid integer value".
int StrToInt(const QString& text);
int StrToIntDef(const QString& text, int defaultValue);

// --- Floats ---------------------------------------------------------------

// The general format: up to 15 significant digits, no trailing zeros, the
// locale's decimal separator; fixed notation unless the value has more than 15
// integer digits or is below 0.00001 in size, then "1.5E-6" or "1E20".
// "NAN", "INF" and "-INF" for the special values.
QString FloatToStr(long double value);
// Reads a decimal number written with the locale's decimal separator (an
// exponent is allowed, group separators are not; blanks around it are ignored).
bool TryStrToFloat(const QString& text, double& value);
// Raises EConvertError "'<text>' is not a valid floating point value".
double StrToFloat(const QString& text);

// --- Rounding -------------------------------------------------------------

// To the nearest integer, halves to the even neighbour (2.5 -> 2, 3.5 -> 4).
// A value that is not a number or out of range gives INT64_MIN, as the
// masked floating-point unit does.
int64_t Round(long double value);
// Toward zero; INT64_MIN like Round for values it cannot hold.
int64_t Trunc(long double value);
// a * b / c with a 64-bit intermediate, rounded to the nearest integer with
// halves away from zero; -1 when c is 0 or the result does not fit 32 bits.
int MulDiv(int a, int b, int c);

// --- Dates ----------------------------------------------------------------

// A modification time as file times are kept: local time, seconds rounded down
// to even, no milliseconds.
QDateTime ToFileTime(const QDateTime& time);

// The locale's short date with a four-digit year, a blank and the locale's long
// time without a time zone ("3/5/2024 1:02:04 PM", "05.03.2024 13:02:04").
// A time of exactly midnight gives the date alone.
QString DateTimeToStr(const QDateTime& time);
// A time of day in the locale's long time format without a time zone ("1:05:00 PM").
QString TimeToStr(const QTime& time);
// Reads a text made by DateTimeToStr: date and time, else the date alone
// (midnight). The result is a local time.
bool TryStrToDateTime(const QString& text, QDateTime& time);
// Raises EConvertError "'<text>' is not a valid date and time".
QDateTime StrToDateTime(const QString& text);

// Formats with the platform's pattern letters: d dd (day), m mm (month, or
// minutes right after an hour), yy yyyy, h hh, n nn (minutes), s ss; any other
// character is copied. FormatDateTime("dd.mm.yyyy", t) gives "05.03.2024".
QString FormatDateTime(const QString& format, const QDateTime& time);
