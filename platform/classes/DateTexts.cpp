// The date half of Texts.h: file times and the locale's date-time texts.

#include "platform/classes/Texts.h"

#include "platform/core/SysUtils.h"

#include <QLocale>
#include <QRegularExpression>
#include <algorithm>
#include <optional>

namespace {

// Rewrites a Qt date-time pattern letter run by letter run, leaving quoted
// literal text alone. change(letter, count) returns the replacement of a run
// of one pattern letter.
template <class Change>
QString rewritePattern(const QString& pattern, Change change)
{
    QString out;
    for (qsizetype i = 0; i < pattern.size();) {
        const QChar c = pattern.at(i);
        if (c == '\'') {
            const qsizetype close = pattern.indexOf('\'', i + 1);
            const qsizetype end = close < 0 ? pattern.size() : close + 1;
            out += pattern.mid(i, end - i);
            i = end;
            continue;
        }
        qsizetype run = 1;
        while (i + run < pattern.size() && pattern.at(i + run) == c)
            ++run;
        out += c.isLetter() ? change(c, run) : pattern.mid(i, run);
        i += run;
    }
    return out;
}

// The locale's short date with the year always in four digits.
QString datePattern(const QLocale& locale)
{
    return rewritePattern(locale.dateFormat(QLocale::ShortFormat),
                          [](QChar c, qsizetype run) { return c == 'y' ? QStringLiteral("yyyy") : QString(run, c); });
}

// The locale's long time without the time zone ("t" and the blanks beside it).
QString timePattern(const QLocale& locale)
{
    const QString withoutZone = rewritePattern(locale.timeFormat(QLocale::LongFormat), [](QChar c, qsizetype run) {
        return c == 't' ? QStringLiteral("\x01") : QString(run, c);
    });
    QString pattern = withoutZone;
    pattern.replace(QRegularExpression(QStringLiteral("\\s*\\x01\\s*")), QStringLiteral(" "));
    return pattern.trimmed();
}

// The patterns of a locale, made once for each locale in use: a date text is
// made for every file of a listing, a time text for every step of a seek bar.
struct Patterns {
    QLocale locale;
    QString date;
    QString time;
    QString dateTime;
};

const Patterns& patternsOf(const QLocale& locale)
{
    thread_local std::optional<Patterns> made;
    if (!made || made->locale != locale) {
        const QString date = datePattern(locale);
        const QString time = timePattern(locale);
        made = Patterns{locale, date, time, date + ' ' + time};
    }
    return *made;
}

}  // namespace

QDateTime ToFileTime(const QDateTime& time)
{
    if (!time.isValid())
        return time;
    const QDateTime local = time.toLocalTime();
    const QTime t = local.time();
    return local.addMSecs(-(t.msec() + (t.second() % 2) * 1000));
}

QString DateTimeToStr(const QDateTime& time)
{
    const QLocale locale;
    const QDateTime local = time.toLocalTime();
    if (local.time() == QTime(0, 0))
        return locale.toString(local.date(), patternsOf(locale).date);
    return locale.toString(local, patternsOf(locale).dateTime);
}

QString TimeToStr(const QTime& time)
{
    const QLocale locale;
    return locale.toString(time, patternsOf(locale).time);
}

bool TryStrToDateTime(const QString& text, QDateTime& time)
{
    const QLocale locale;
    const QString trimmed = text.trimmed();
    const QDateTime full = locale.toDateTime(trimmed, patternsOf(locale).dateTime);
    if (full.isValid()) {
        time = full;
        return true;
    }
    const QDate date = locale.toDate(trimmed, patternsOf(locale).date);
    if (!date.isValid())
        return false;
    time = QDateTime(date, QTime(0, 0));
    return true;
}

QDateTime StrToDateTime(const QString& text)
{
    QDateTime time;
    if (!TryStrToDateTime(text, time))
        throw EConvertError(QStringLiteral("'%1' is not a valid date and time").arg(text));
    return time;
}

QString FormatDateTime(const QString& format, const QDateTime& time)
{
    QString pattern;
    bool afterHour = false;
    for (qsizetype i = 0; i < format.size();) {
        const QChar c = format.at(i).toLower();
        qsizetype run = 1;
        while (i + run < format.size() && format.at(i + run).toLower() == c)
            ++run;
        const qsizetype two = std::min<qsizetype>(run, 2);
        switch (c.unicode()) {
        case 'd': pattern += QString(std::min<qsizetype>(run, 4), 'd'); break;
        case 'm': pattern += QString(afterHour ? two : std::min<qsizetype>(run, 4), afterHour ? 'm' : 'M'); break;
        case 'y': pattern += run <= 2 ? QStringLiteral("yy") : QStringLiteral("yyyy"); break;
        case 'h': pattern += QString(two, 'H'); break;
        case 'n': pattern += QString(two, 'm'); break;
        case 's': pattern += QString(two, 's'); break;
        default: {
            // Anything else is literal text: quoted, with quotes doubled.
            QString literal = format.mid(i, run);
            literal.replace('\'', QStringLiteral("''"));
            pattern += '\'' + literal + '\'';
        }
        }
        if (QStringLiteral("dmyhns").contains(c))
            afterHour = c == 'h';
        i += run;
    }
    return QLocale().toString(time, pattern);
}
