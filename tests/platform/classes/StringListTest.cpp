#include "platform/classes/StringList.h"
#include "platform/core/Streams.h"
#include "platform/core/SysUtils.h"
#include "tests/support/Files.h"

#include <gtest/gtest.h>

namespace {

QStringList entries(const TStringList& list)
{
    QStringList result;
    for (int i = 0; i < list.Count(); ++i)
        result.append(list[i]);
    return result;
}

TStringList listOf(const QStringList& texts)
{
    TStringList list;
    for (const QString& text : texts)
        list.Add(text);
    return list;
}

// Counts live instances, to see when the list frees an object.
struct Tracked {
    explicit Tracked(int* alive) : alive(alive) { ++*alive; }
    ~Tracked() { --*alive; }
    int* alive;
};

}  // namespace

TEST(StringList, LoadSplitsLinesByTheFileRules)
{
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
        EXPECT_EQ(entries(list), c.expected) << c.bytes.toStdString();
    }
}

TEST(StringList, SaveWritesUtf8LinesEndedByCrLf)
{
    TempFolder folder;
    TStringList list = listOf({"a.jpg", QString::fromUtf8("Ü"), ""});
    list.SaveToFile(folder.path("out.phr"));
    EXPECT_EQ(folder.read("out.phr"), QByteArray("a.jpg\r\n\xC3\x9C\r\n\r\n"));

    TStringList back;
    back.LoadFromFile(folder.path("out.phr"));
    EXPECT_EQ(entries(back), entries(list));

    // A stream load starts at the stream's position.
    TMemoryStream stream(QByteArray("skip\r\nx\r\ny"));
    stream.SetPosition(6);
    back.LoadFromStream(stream);
    EXPECT_EQ(entries(back), QStringList({"x", "y"}));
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
    const QStringList sorted{"A.jpg", "a.jpg", "b10.jpg", "B2.jpg", "b2.jpg", "c.jpg"};
    for (const QStringList& input : {QStringList{"c.jpg", "b2.jpg", "a.jpg", "B2.jpg", "A.jpg", "b10.jpg"},
                                     QStringList{"B2.jpg", "A.jpg", "b10.jpg", "c.jpg", "a.jpg", "b2.jpg"}}) {
        TStringList list = listOf(input);
        list.Sort();
        EXPECT_EQ(entries(list), sorted);
    }

    TStringList exact = listOf({"b", "B", "a"});
    exact.SetCaseSensitive(true);
    exact.Sort();
    EXPECT_EQ(entries(exact), QStringList({"B", "a", "b"}));
}

TEST(StringList, FindAndIndexOfPreferTheExactText)
{
    TStringList list = listOf({"x.jpg", "IMG.jpg", "img.jpg", "Pic.png"});
    EXPECT_EQ(list.IndexOf("img.jpg"), 2);
    EXPECT_EQ(list.IndexOf("IMG.JPG"), 1);  // first entry equal without regard to case
    EXPECT_EQ(list.IndexOf("none"), -1);

    list.SetSorted(true);
    EXPECT_EQ(entries(list), QStringList({"IMG.jpg", "img.jpg", "Pic.png", "x.jpg"}));
    int index = -1;
    EXPECT_TRUE(list.Find("img.jpg", index));
    EXPECT_EQ(index, 1);
    EXPECT_TRUE(list.Find("Img.JPG", index));
    EXPECT_EQ(index, 0);
    EXPECT_FALSE(list.Find("m.jpg", index));
    EXPECT_EQ(index, 2);  // where it would go
    EXPECT_EQ(list.IndexOf("PIC.PNG"), 2);
}

TEST(StringList, SortedListPlacesEntriesAndHandlesDuplicates)
{
    TStringList list;
    list.SetSorted(true);
    EXPECT_EQ(list.Add("b"), 0);
    EXPECT_EQ(list.Add("a"), 0);
    EXPECT_EQ(list.Add("B"), 1);  // dupIgnore: the existing entry's index
    EXPECT_EQ(entries(list), QStringList({"a", "b"}));

    list.Duplicates = dupError;
    EXPECT_THROW(list.Add("A"), EListError);
    list.Duplicates = dupAccept;
    list.Add("A");
    list.Add("c");
    EXPECT_EQ(entries(list), QStringList({"A", "a", "b", "c"}));

    EXPECT_THROW(list.Insert(0, "z"), EListError);
    EXPECT_THROW(list.SetString(0, "z"), EListError);
    EXPECT_THROW(list.Move(0, 1), EListError);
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
        Tracked* a = list.ObjectAs<Tracked>(1);
        list.Sort();
        EXPECT_EQ(list.ObjectAs<Tracked>(0), a);
        EXPECT_EQ(list.ObjectAs<Tracked>(1), &kept);
        list.Exchange(0, 2);
        EXPECT_EQ(list.ObjectAs<Tracked>(2), a);
        list.Move(2, 0);
        EXPECT_EQ(list[0], "a");
        EXPECT_EQ(list.ObjectAs<Tracked>(0), a);

        // A copy shares the objects: removing them from one list frees nothing.
        TStringList copy = list;
        list.Delete(0);
        EXPECT_EQ(alive, 2);
        copy.Clear();
        EXPECT_EQ(alive, 1);
        list.Clear();  // frees the last owned object, never the borrowed one
        EXPECT_EQ(alive, 0);
    }
    EXPECT_EQ(outside, 1);
}

TEST(StringList, CustomSortIsStableAndReadsTheListByIndex)
{
    TStringList list = listOf({"bb", "a", "ccc", "dd", "e"});
    list.CustomSort([](const TStringList& l, int i, int j) { return int(l[j].size() - l[i].size()); });
    EXPECT_EQ(entries(list), QStringList({"ccc", "bb", "dd", "a", "e"}));
}

TEST(StringList, TextAndNameValueEntries)
{
    TStringList list;
    list.SetText("Width=640\r\nHeight=480\nplain");
    EXPECT_EQ(list.Text(), "Width=640\r\nHeight=480\r\nplain\r\n");
    EXPECT_EQ(list.Names(1), "Height");
    EXPECT_EQ(list.Names(2), "plain");
    EXPECT_EQ(list.ValueFromIndex(0), "640");
    EXPECT_EQ(list.Values("height"), "480");
    EXPECT_EQ(list.Values("plain"), "");
    list.SetValue("WIDTH", "800");
    list.SetValue("Depth", "24");
    list.SetValue("Height", "");
    EXPECT_EQ(entries(list), QStringList({"WIDTH=800", "plain", "Depth=24"}));
}
