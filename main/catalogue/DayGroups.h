#pragma once
// The calendar's grouping of a folder's entries by the day of their file date.

#include "platform/classes/StringList.h"

#include <QDate>
#include <QString>
#include <vector>

struct DayRow {
    QDate day;
    int count = 0;
};

// The calendar day of a catalogue date text (as the cache writes it); an
// invalid date when the text cannot be read.
QDate EntryDay(const QString& dateTimeText);

// One row per run of consecutive entries of the same day, then ordered latest
// first: for each position i from the top, every later row of a later day is
// moved to position i. Entries whose date text cannot be read are left out.
std::vector<DayRow> DayRows(const TStringList& dateTimeTexts);

// "dd.mm.yyyy", eight blanks, the count: "15.03.2008        2".
QString DayRowText(const DayRow& row);

// The indexes of the entries whose date falls on day, in catalogue order.
std::vector<int> EntriesOfDay(const TStringList& dateTimeTexts, const QDate& day);

// The image pane's columns: its client width divided by 312 with attributes,
// else by 152, rounded half to even; at least 1.
int DayPaneColumns(int clientWidth, bool attributes);
