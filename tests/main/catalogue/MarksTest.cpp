// Ticks and comments written with the cache, Find Duplicate and the catalogue's
// reordering by similarity, as the list and the cache files show them.

#include "CatalogueFixture.h"

#include <QDir>

namespace {

// Runs Find Duplicate, ticking, commenting and Sort by Similarity on a small catalogue, then
// compares the view's rows, the catalogue's lists and the cache files. Rows come from Add, with a
// solid-colour cell where pictures are to be compared, and a command then acts on the focus and
// selection set in the view. Ticks and comments reach the cache before the rows are reordered, so
// the cache files show the old order while Names and Ticks show the new one.
class MarksFixture : public CatalogueFixture {
protected:
    void SetUp() override
    {
        CatalogueFixture::SetUp();
        shown.SetCurrentFolder(Folder);
    }
    QStringList Names() const { return view.rowTexts(); }
    // Reads the catalogue's list, not the view, so a check of Names beside Ticks shows that both
    // were put in the same order.
    QStringList Ticks() const
    {
        QStringList ticks;
        for (int i = 0; i < catalogue.Count(); ++i)
            ticks << catalogue.Lists().slFavorites[i];
        return ticks;
    }
    // The tick list's file stands for the whole cache here.
    bool CacheWritten() const { return QDir(Native(Cache())).exists(QStringLiteral("slFavorites.phr")); }
};

// Each is nearest to a different entry of the 16-colour comparison table, (220, 30, 30) to (255,
// 0, 0) for example, so cells of two different ones do not pass as duplicates at level 3500.
const TColor Red = RGB(220, 30, 30), Green = RGB(30, 200, 30), Blue = RGB(30, 30, 220), Yellow = RGB(240, 240, 20);

}  // namespace

// The focused row 2 is the reference and is ticked itself although nothing matches it. The mark
// order is stable, so c.jpg moves to the front and a, b, d keep their order.
TEST_F(MarksFixture, FindDuplicateOnDistinctPicturesTicksOnlyTheFocusedEntryAndPutsItFirst)
{
    Add({"a.jpg"}, SolidCell(Red));
    Add({"b.jpg"}, SolidCell(Green));
    Add({"c.jpg"}, SolidCell(Blue));
    Add({"d.jpg"}, SolidCell(Yellow));
    view.itemIndex = 2;
    view.select({2});

    catalogue.FindDuplicates(3500);

    EXPECT_EQ(Names(), QStringList({"c.jpg", "a.jpg", "b.jpg", "d.jpg"}));
    EXPECT_EQ(Ticks(), QStringList({"1", "0", "0", "0"}));
    EXPECT_EQ(view.selectedRows(), std::vector<int>{0});
    EXPECT_EQ(view.focusedAtClick, 0);
    EXPECT_EQ(view.caption(CatalogueCaption::sPanel5), "Sorted by Mark descending");
    EXPECT_FALSE(view.progressVisible);
    // A depth above 0 would mean that an update of the list was begun and not ended.
    EXPECT_EQ(view.updateDepth, 0);
    // The cache was written before the mark order: its lists keep the old order.
    EXPECT_EQ(CacheLines(QStringLiteral("slFavorites.phr")), QStringList({"0", "0", "1", "0"}));
    ExpectAligned();
}

// The blue c.jpg is the reference and d.jpg its match. The green b.jpg and e.jpg equal each other
// but not the reference, so they stay unticked, and a.jpg keeps the tick it came with.
TEST_F(MarksFixture, FindDuplicateKeepsEarlierTicksAndSelectsThemWithTheNewOnes)
{
    Add({"a.jpg", "1", "1/1/2020 10:00:00 AM", "10", "10", "1"}, SolidCell(Red));
    Add({"b.jpg"}, SolidCell(Green));
    Add({"c.jpg"}, SolidCell(Blue));
    Add({"d.jpg"}, SolidCell(Blue));
    Add({"e.jpg"}, SolidCell(Green));
    view.itemIndex = 2;

    catalogue.FindDuplicates(3500);

    EXPECT_EQ(Names(), QStringList({"a.jpg", "c.jpg", "d.jpg", "b.jpg", "e.jpg"}));
    EXPECT_EQ(Ticks(), QStringList({"1", "1", "1", "0", "0"}));
    EXPECT_EQ(view.selectedRows(), (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(view.focusedAtClick, 2) << "the last ticked row has the focus";
    // In the old order a, b, c, d, e the ticks stand at a, c and d.
    EXPECT_EQ(CacheLines(QStringLiteral("slFavorites.phr")), QStringList({"1", "0", "1", "1", "0"}));
}

// With itemIndex -1 the first selected row, b.jpg, becomes the reference; c.jpg matches it and the
// blue a.jpg drops to the end.
TEST_F(MarksFixture, FindDuplicateWithoutAFocusTakesTheFirstSelectedRowAndWithNoneDoesNothing)
{
    Add({"a.jpg"}, SolidCell(Blue));
    Add({"b.jpg"}, SolidCell(Green));
    Add({"c.jpg"}, SolidCell(Green));
    view.itemIndex = -1;
    view.select({1, 2});
    catalogue.FindDuplicates(3500);
    EXPECT_EQ(Names(), QStringList({"b.jpg", "c.jpg", "a.jpg"}));
    EXPECT_EQ(Ticks(), QStringList({"1", "1", "0"}));
}

// The two cells are equal and the level is the widest, so any comparison would have ticked them.
// Zero ticks, no cache and no click show that the command ended before doing anything.
TEST_F(MarksFixture, FindDuplicateWithNeitherFocusNorSelectionChangesNothing)
{
    Add({"a.jpg"}, SolidCell(Blue));
    Add({"b.jpg"}, SolidCell(Blue));
    view.itemIndex = -1;
    catalogue.FindDuplicates(36000);
    EXPECT_EQ(Ticks(), QStringList({"0", "0"}));
    EXPECT_FALSE(CacheWritten());
    EXPECT_EQ(view.clicks, 0);
}

TEST_F(MarksFixture, TicksAndCommentsOfTheSelectedRowsAreWrittenToTheCacheAndResorted)
{
    catalogue.SortType = QStringLiteral("byNameDesc");
    Add({"a.jpg"});
    Add({"b.jpg"});
    Add({"c.jpg"});
    Add({"d.jpg"});
    view.select({0, 2, 3});
    ASSERT_TRUE(catalogue.CommentSelected(QStringLiteral("Rome")));
    // Still in the order a, b, c, d, as the cache is written before the descending sort turns the
    // rows round.
    EXPECT_EQ(CacheLines(QStringLiteral("slComment.phr")), QStringList({"Rome", "", "Rome", "Rome"}));
    EXPECT_EQ(Names(), QStringList({"d.jpg", "c.jpg", "b.jpg", "a.jpg"}));
    EXPECT_EQ(view.caption(CatalogueCaption::sPanel5), "Sorted by Name descending");

    // Each command sorts again, so the rows to act on are selected afresh before the next one.
    view.select({0, 3});  // d.jpg and a.jpg
    ASSERT_TRUE(catalogue.TickSelected(true));
    EXPECT_EQ(CacheLines(QStringLiteral("slFavorites.phr")), QStringList({"1", "0", "0", "1"}));
    view.select({0});
    ASSERT_TRUE(catalogue.TickSelected(false));
    EXPECT_EQ(CacheLines(QStringLiteral("slFavorites.phr")), QStringList({"0", "0", "0", "1"}));
    // Row 1 is c.jpg by now; an empty text removes its comment and leaves those of d.jpg and
    // a.jpg.
    view.select({1});
    ASSERT_TRUE(catalogue.CommentSelected(QString()));
    EXPECT_EQ(CacheLines(QStringLiteral("slComment.phr")), QStringList({"Rome", "", "", "Rome"}));
}

// An empty selection is no failure: the command returns true, marks nothing and still writes and
// sorts.
TEST_F(MarksFixture, TickOnWithNothingSelectedStillWritesTheCacheAndSorts)
{
    catalogue.SortType = QStringLiteral("byName");
    Add({"b.jpg"});
    Add({"a.jpg"});
    ASSERT_TRUE(catalogue.TickSelected(true));
    EXPECT_TRUE(CacheWritten());
    EXPECT_EQ(CacheLines(QStringLiteral("slFavorites.phr")), QStringList({"0", "0"}));
    EXPECT_EQ(Names(), QStringList({"a.jpg", "b.jpg"}));
}

TEST_F(MarksFixture, MarksAreRefusedWhileThumbnailsAreBuilt)
{
    WritePicture(QStringLiteral("a.bmp"), 20, 20, Qt::red);
    WritePicture(QStringLiteral("b.bmp"), 20, 20, Qt::blue);
    view.ClearRows();
    catalogue.ClearCatalogue();
    // The build must still be running when the marks are tried, hence the checks for Building and
    // the timer before FinishBuild.
    ASSERT_EQ(catalogue.LoadOrBuildFolder(Folder, false), FolderShow::Building);
    ASSERT_TRUE(view.timer1);
    view.select({0});
    EXPECT_FALSE(catalogue.TickSelected(true));
    EXPECT_FALSE(catalogue.CommentSelected(QStringLiteral("x")));
    // One message for each refused command.
    EXPECT_EQ(view.messages, QStringList(2, "Thumbnails are being built. Please wait until they are done."));
    FinishBuild();
    EXPECT_EQ(CacheLines(QStringLiteral("slFavorites.phr")), QStringList({"0", "0"}));
}

// Pass 0 moves a1, then a2, before a0, giving a2, a1, a0, b; pass 1 takes a1 as reference and
// moves a0 before it. The type stays byName, since this order is not a sort type.
TEST_F(MarksFixture, SortBySimilarityGathersCloseCellsAndMovedRowsLoseTheirSelection)
{
    Add({"a0.jpg"}, SolidCell(Red));
    Add({"b.jpg"}, SolidCell(Blue));
    Add({"a1.jpg"}, SolidCell(Red));
    Add({"a2.jpg"}, SolidCell(Red));
    view.select({1, 3});
    catalogue.SortBySimilarity(3500);
    EXPECT_EQ(Names(), QStringList({"a2.jpg", "a0.jpg", "a1.jpg", "b.jpg"}));
    EXPECT_EQ(view.selectedRows(), std::vector<int>{3}) << "b.jpg kept its mark, the moved a2.jpg lost it";
    EXPECT_EQ(catalogue.SortType, "byName");
    ExpectAligned();
}
