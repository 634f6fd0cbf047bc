/*
 * Checks TStringList: splitting and joining of lines, sorting, file errors, and the lifetime of
 * objects attached to entries. Text travels from bytes in a file or stream into entries and back
 * out as UTF-8 with CRLF ends. Attached objects are shared between copies of a list, so an owned
 * one dies when the last entry holding it goes, while one wrapped by NotOwned is left to its
 * owner.
 */
#include "platform/classes/StringList.h"
#include "platform/core/Streams.h"
#include "platform/core/SysUtils.h"
#include "tests/support/Files.h"
#include "tests/support/StringLists.h"

#include <gtest/gtest.h>

namespace {

TStringList listOf(const QStringList& texts)
{
    TStringList list;
    for (const QString& text : texts)
        list.Add(text);
    return list;
}

// Counts live instances, to see when the list frees an object.
struct Tracked {
    // The counter belongs to the test and must outlive the object, because the destructor writes
    // to it.
    explicit Tracked(int* alive) : alive(alive) { ++*alive; }
    ~Tracked() { --*alive; }
    int* alive;
};

}  // namespace

TEST(StringList, LoadSplitsLinesByTheFileRules)
{
    // A line end closes an entry and does not open a new one: "a\r\n" is one entry, while
    // "a\r\n\r\n" has a second, empty one.
    const struct {
        QByteArray bytes;
        QStringList expected;
    } cases[] = {
        {"a\r\nb\r\n", {"a", "b"}},
        {"a\r\nb", {"a", "b"}},  // a last line without an end counts
        {"a\nb\n", {"a", "b"}},  // LF alone
        {"a\rb", {"a", "b"}},    // CR alone
        {"\xEF\xBB\xBF"
         "a\r\n",
         {"a"}},  // the byte-order mark is dropped
        {"", {}},
        {"\r\n", {""}},  // one line end, one entry
        {"a\r\n\r\n", {"a", ""}},
        {"\r\n\r\nx", {"", "", "x"}},
        {"Gr\xC3\xBC\xC3\x9F"
         "e \xD0\x96.jpg\r\n",
         {QString::fromUtf8("Grüße Ж.jpg")}},
    };
    TempFolder folder;
    for (const auto& c : cases) {
        folder.write("list.phr", c.bytes);
        TStringList list;
        list.LoadFromFile(folder.path("list.phr"));
        EXPECT_EQ(Entries(list), c.expected) << c.bytes.toStdString();
    }
}

TEST(StringList, SaveWritesUtf8LinesEndedByCrLf)
{
    TempFolder folder;
    TStringList list = listOf({"a.jpg", QString::fromUtf8("Ü"), ""});
    list.SaveToFile(folder.path("out.phr"));
    // The empty last entry is written as a bare CRLF, which is what lets it survive the reload
    // below. No byte-order mark is written.
    EXPECT_EQ(folder.read("out.phr"), QByteArray("a.jpg\r\n\xC3\x9C\r\n\r\n"));

    TStringList back;
    back.LoadFromFile(folder.path("out.phr"));
    EXPECT_EQ(Entries(back), Entries(list));

    // A stream load starts at the stream's position.
    TMemoryStream stream(QByteArray("skip\r\nx\r\ny"));
    // Position 6 is just behind "skip" and its two line-end bytes.
    stream.SetPosition(6);
    back.LoadFromStream(stream);
    // Loading replaces the three entries that the list held before.
    EXPECT_EQ(Entries(back), QStringList({"x", "y"}));
}

TEST(StringList, FileErrorsRaise)
{
    TempFolder folder;
    TStringList list;
    EXPECT_THROW(list.LoadFromFile(folder.path("missing.phr")), EFOpenError);
    EXPECT_THROW(list.SaveToFile(folder.path("no-folder\\out.phr")), EStreamError);
    try {
        list[0];
        FAIL();
    } catch (const EListError& e) {
        EXPECT_EQ(e.Message(), "List index out of bounds (0)");
    }
}

TEST(StringList, SortIgnoresCaseAndBreaksTiesByExactText)
{
    // Digits compare as characters, so b10 comes before B2. Names equal except for case are
    // ordered by exact text, capitals first, which makes the result independent of the input
    // order.
    const QStringList sorted{"A.jpg", "a.jpg", "b10.jpg", "B2.jpg", "b2.jpg", "c.jpg"};
    for (const QStringList& input : {QStringList{"c.jpg", "b2.jpg", "a.jpg", "B2.jpg", "A.jpg", "b10.jpg"},
                                     QStringList{"B2.jpg", "A.jpg", "b10.jpg", "c.jpg", "a.jpg", "b2.jpg"}}) {
        TStringList list = listOf(input);
        list.Sort();
        EXPECT_EQ(Entries(list), sorted);
    }
}

TEST(StringList, ObjectsTravelWithTheirEntriesAndDieWithTheLastOne)
{
    int alive = 0;
    int outside = 0;
    Tracked kept(&outside);
    {
        TStringList list;
        list.AddObject("c", std::make_shared<Tracked>(&alive));
        list.AddObject("a", std::make_shared<Tracked>(&alive));
        list.AddObject("b", NotOwned(&kept));
        // Remembers the address, so the checks below prove that the same object moved along with
        // its entry.
        Tracked* a = list.ObjectAs<Tracked>(1);
        list.Sort();
        EXPECT_EQ(list.ObjectAs<Tracked>(0), a);
        EXPECT_EQ(list.ObjectAs<Tracked>(1), &kept);
        // Order a, b, c becomes b, c, a; the move back restores it.
        list.Move(0, 2);
        EXPECT_EQ(list.ObjectAs<Tracked>(2), a);
        list.Move(2, 0);
        EXPECT_EQ(list[0], "a");
        EXPECT_EQ(list.ObjectAs<Tracked>(0), a);

        // A copy shares the objects: removing them from one list frees nothing.
        TStringList copy = list;
        list.Delete(0);
        // The copy still holds the object of "a", so both owned objects live. Clearing the copy
        // frees that one, and "c" stays alive through the first list.
        EXPECT_EQ(alive, 2);
        copy.Clear();
        EXPECT_EQ(alive, 1);
        list.Clear();  // frees the last owned object, never the borrowed one
        EXPECT_EQ(alive, 0);
    }
    // The borrowed object outlives both lists; its count is still the one from its own
    // construction.
    EXPECT_EQ(outside, 1);
}

TEST(StringList, TextEndsEveryEntryWithCrLf)
{
    TMemoryStream stream(QByteArray("Width=640\r\nHeight=480\nplain"));
    TStringList list;
    list.LoadFromStream(stream);
    EXPECT_EQ(list.Text(), "Width=640\r\nHeight=480\r\nplain\r\n");
}
