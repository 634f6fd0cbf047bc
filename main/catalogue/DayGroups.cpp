/*
 * Reads each date text through EntryDay and builds from the results the calendar's day rows, their
 * captions and the entries behind a day.
 */
#include "main/catalogue/DayGroups.h"

#include "platform/classes/Texts.h"

#include <QDateTime>
#include <algorithm>

QDate EntryDay(const QString& dateTimeText)
{
    QDateTime time;
    return TryStrToDateTime(dateTimeText, time) ? time.date() : QDate();
}

std::vector<DayRow> DayRows(const TStringList& dateTimeTexts)
{
    std::vector<DayRow> rows;
    for (int i = 0; i < dateTimeTexts.Count(); ++i) {
        const QDate day = EntryDay(dateTimeTexts[i]);
        if (!day.isValid())
            continue;
        if (!rows.empty() && rows.back().day == day)
            ++rows.back().count;
        else
            rows.push_back({day, 1});
    }
    for (size_t i = 0; i < rows.size(); ++i) {
        for (size_t j = i + 1; j < rows.size(); ++j) {
            // Moves row j up to i and shifts those between down by one, keeping their order. Days
            // 13, 14, 15 become 14, 13, 15 and then 15, 14, 13.
            if (rows[j].day > rows[i].day)
                std::rotate(rows.begin() + long(i), rows.begin() + long(j), rows.begin() + long(j) + 1);
        }
    }
    return rows;
}

QString DayRowText(const DayRow& row)
{
    return QStringLiteral("%1.%2.%3        %4")
        .arg(row.day.day(), 2, 10, QLatin1Char('0'))
        .arg(row.day.month(), 2, 10, QLatin1Char('0'))
        .arg(row.day.year(), 4, 10, QLatin1Char('0'))
        .arg(row.count);
}

std::vector<int> EntriesOfDay(const TStringList& dateTimeTexts, const QDate& day)
{
    std::vector<int> entries;
    // Two invalid dates compare equal, so without this check an invalid day would match every
    // entry whose text cannot be read.
    if (!day.isValid())
        return entries;
    for (int i = 0; i < dateTimeTexts.Count(); ++i)
        if (EntryDay(dateTimeTexts[i]) == day)
            entries.push_back(i);
    return entries;
}

int DayPaneColumns(int clientWidth, bool attributes)
{
    // Without attributes, a width of 380 gives 2.5 and so 2 columns; 70 rounds to 0 and is raised
    // to 1.
    const long double columns = clientWidth / (attributes ? 312.0L : 152.0L);
    return int(std::max<int64_t>(1, Round(columns)));
}
