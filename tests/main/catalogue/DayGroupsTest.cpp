// The calendar's day rows: runs of one day, latest first, unreadable dates left
// out, and the image pane's columns.

#include "main/catalogue/DayGroups.h"
#include "platform/classes/Texts.h"
#include "tests/support/Environment.h"

#include <QDateTime>
#include <gtest/gtest.h>

namespace {

TStringList DateTexts(const QStringList& texts)
{
    TStringList list;
    for (const QString& text : texts)
        list.Add(text);
    return list;
}

QStringList RowTexts(const std::vector<DayRow>& rows)
{
    QStringList texts;
    for (const DayRow& row : rows)
        texts << DayRowText(row);
    return texts;
}

}  // namespace

TEST(DayRows, RunsOfOneDayGiveOneRowEachLatestFirst)
{
    // As the date sort leaves them: two images of 15 March 2008 at different
    // times, then one of the 14th.
    const TStringList texts = DateTexts({"3/15/2008 6:30:00 PM", "3/15/2008 9:05:10 AM", "3/14/2008 11:00:00 PM"});
    EXPECT_EQ(RowTexts(DayRows(texts)), QStringList({"15.03.2008        2", "14.03.2008        1"}));
    EXPECT_EQ(EntriesOfDay(texts, QDate(2008, 3, 15)), (std::vector<int>{0, 1}));
    EXPECT_EQ(EntriesOfDay(texts, QDate(2008, 3, 14)), (std::vector<int>{2}));
}

TEST(DayRows, RowsAreOrderedLatestFirstByMovingLaterDaysUp)
{
    // Runs 14, 15, 13, 15 (the second 15 apart from the first): the two rows of
    // the 15th come first in their order, then the 14th and the 13th.
    const TStringList texts
        = DateTexts({"3/14/2008", "3/15/2008 1:00:00 AM", "3/13/2008", "3/15/2008 2:00:00 AM", "3/15/2008 3:00:00 AM"});
    EXPECT_EQ(
        RowTexts(DayRows(texts)),
        QStringList({"15.03.2008        1", "15.03.2008        2", "14.03.2008        1", "13.03.2008        1"}));
}

TEST(DayRows, UnreadableDatesAreLeftOut)
{
    const TStringList texts = DateTexts({"2008-03-15", "", "1/2/2003 10:00:00 AM", "not a date"});
    EXPECT_EQ(RowTexts(DayRows(texts)), QStringList({"02.01.2003        1"}));
    EXPECT_TRUE(EntriesOfDay(texts, QDate()).empty());
}

TEST(DayRows, TheDayTextIgnoresTheLocale)
{
    PinnedLocale german(QLocale(QLocale::German, QLocale::Germany));
    const TStringList texts = DateTexts({DateTimeToStr(QDateTime(QDate(1999, 12, 5), QTime(8, 0)))});
    EXPECT_EQ(RowTexts(DayRows(texts)), QStringList({"05.12.1999        1"}));
}

TEST(DayPaneColumns, WidthDividedBy312Or152RoundedHalfToEvenAtLeastOne)
{
    struct Case {
        int width;
        bool attributes;
        int columns;
    };
    const Case cases[] = {{680, true, 2},  {680, false, 4}, {780, true, 2}, {1092, true, 4},
                          {228, false, 2}, {76, false, 1},  {0, true, 1},   {0, false, 1}};
    for (const Case& c : cases)
        EXPECT_EQ(DayPaneColumns(c.width, c.attributes), c.columns) << c.width << (c.attributes ? " with" : " without");
}
