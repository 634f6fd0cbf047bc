// Sorting by every key and colour, with the selection and focus left behind.

#include "CatalogueFixture.h"
#include "platform/graphics/Bitmap.h"
#include "platform/graphics/Canvas.h"

#include <QDateTime>
#include <QLocale>

namespace {

// Sorts small catalogues by text key, mark, comment and thumbnail colour and checks the row order,
// the status text and what is left selected. SortCatalogue takes a sort type by name and clears
// the selection, while the menu commands go on to select the focused file at its new place. Both
// reorder the view's rows and the catalogue's parallel lists together, which ExpectAligned checks.
// Sorts are stable, so an expected order often depends on the sort run before it.
class SortFixture : public CatalogueFixture {};

}  // namespace

TEST_F(SortFixture, EverySortTypeOrdersByItsKeyWithItsStatusText)
{
    // The fields are name, size, date, width, height, tick and comment. The values tell number
    // order from text order: as texts the sizes would run 0.98, 10, 120, 9.5, as numbers they run
    // 0.98, 9.5, 10, 120. The names and extensions mix upper and lower case, and README has no
    // extension.
    Add({"b.png", "9.5", "2/3/2021 9:00:00 AM", "300", "10", "0", ""});
    Add({"IMG_2.jpg", "10", "2/3/2021 8:59:58 AM", "20", "400", "1", ""});
    Add({"img_10.JPG", "0.98", "12/31/2020", "100", "100", "0", ""});
    Add({"README", "120", "1/1/2022 1:00:00 PM", "40", "30", "0", ""});

    struct Case {
        const char* sortType;
        const char* status;
        QStringList order;
    };
    // The cases run in this order on one catalogue, each starting from the rows the last one left.
    // Names compare without regard to case, or README would come before b.png. Megapixels follow
    // width times height: README 1200, b.png 3000, IMG_2.jpg 8000, img_10.JPG 10000.
    const Case cases[] = {
        {"byName", "Sorted by Name ascending", {"b.png", "img_10.JPG", "IMG_2.jpg", "README"}},
        {"byNameDesc", "Sorted by Name descending", {"README", "IMG_2.jpg", "img_10.JPG", "b.png"}},
        {"bySize", "Sorted by Size ascending", {"img_10.JPG", "b.png", "IMG_2.jpg", "README"}},
        {"bySizeDesc", "Sorted by Size descending", {"README", "IMG_2.jpg", "b.png", "img_10.JPG"}},
        {"byDateTime", "Sorted by Date/Time ascending", {"img_10.JPG", "IMG_2.jpg", "b.png", "README"}},
        {"byDateTimeDesc", "Sorted by Date/Time descending", {"README", "b.png", "IMG_2.jpg", "img_10.JPG"}},
        {"byImageWidth", "Sorted by Image Width ascending", {"IMG_2.jpg", "README", "img_10.JPG", "b.png"}},
        {"byImageWidthDesc", "Sorted by Image Width descending", {"b.png", "img_10.JPG", "README", "IMG_2.jpg"}},
        {"byImageHeight", "Sorted by Image Height ascending", {"b.png", "README", "img_10.JPG", "IMG_2.jpg"}},
        {"byImageHeightDesc", "Sorted by Image Height descending", {"IMG_2.jpg", "img_10.JPG", "README", "b.png"}},
        {"byMegapixels", "Sorted by Megapixels ascending", {"README", "b.png", "IMG_2.jpg", "img_10.JPG"}},
        {"byMegapixelsDesc", "Sorted by Megapixels descending", {"img_10.JPG", "IMG_2.jpg", "b.png", "README"}},
        // After "byMegapixelsDesc": equal extensions keep that order.
        {"byExtensions", "Sorted by Extensions ascending", {"README", "img_10.JPG", "IMG_2.jpg", "b.png"}},
        {"byExtensionsDesc", "Sorted by Extensions descending", {"b.png", "img_10.JPG", "IMG_2.jpg", "README"}},
    };
    for (const Case& c : cases) {
        catalogue.SortCatalogue(QLatin1String(c.sortType));
        EXPECT_EQ(view.rowTexts(), c.order) << c.sortType;
        EXPECT_EQ(view.caption(CatalogueCaption::sPanel5), QLatin1String(c.status));
        ExpectAligned();
    }
    // After the sorts the updates are balanced, the controls work again and the info panel is
    // hidden, though its label keeps the last text.
    EXPECT_EQ(view.updateDepth, 0);
    EXPECT_TRUE(view.controlsEnabled);
    EXPECT_FALSE(view.infoPanelVisible);
    EXPECT_EQ(view.caption(CatalogueCaption::InfoLabel), QStringLiteral("Processing..."));

    const QStringList before = view.rowTexts();
    // Type names are matched with their case, so "byname" is not "byName"; rows and status text
    // both stay.
    catalogue.SortCatalogue(QStringLiteral("byname"));  // unknown: nothing changes
    EXPECT_EQ(view.rowTexts(), before);
    EXPECT_EQ(view.caption(CatalogueCaption::sPanel5), QStringLiteral("Sorted by Extensions descending"));
}

// Descending is not the ascending order turned round, which would give c, d, b, a. Equal sizes
// keep the order they had before, so d stays ahead of c and a ahead of b in both directions.
TEST_F(SortFixture, SortIsStableInBothDirections)
{
    Add({"d.jpg", "2"});
    Add({"a.jpg", "1"});
    Add({"c.jpg", "2"});
    Add({"b.jpg", "1"});
    catalogue.SortCatalogue(QStringLiteral("bySize"));
    EXPECT_EQ(view.rowTexts(), (QStringList{"a.jpg", "b.jpg", "d.jpg", "c.jpg"}));
    catalogue.SortCatalogue(QStringLiteral("bySizeDesc"));
    EXPECT_EQ(view.rowTexts(), (QStringList{"d.jpg", "c.jpg", "a.jpg", "b.jpg"}));
    // Thumbnails travel with their names.
    const TBitmap* cellOfC = catalogue.Lists().Cell(1);
    catalogue.SortCatalogue(QStringLiteral("byName"));
    // The same pointer, now at c.jpg's new row: the sort moves the cells and makes no copies.
    EXPECT_EQ(catalogue.Lists().Cell(2), cellOfC);
}

// In the German locale "9,5" is 9.5 and sorts below 10, where a text comparison would put it
// above. "1.5 KB" and "yesterday" cannot be read as a number or a date; they rank below the
// readable values, so c.jpg is first ascending and last descending.
TEST_F(SortFixture, SizesAndDatesSortAsNumbersInTheLocaleAndBadTextsNeverStopTheSort)
{
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    Add({"a.jpg", "10", "03.02.2021 09:00:00"});
    Add({"b.jpg", "9,5", "03.02.2021 08:00:00"});
    Add({"c.jpg", "1.5 KB", "yesterday"});
    catalogue.SortCatalogue(QStringLiteral("bySize"));
    EXPECT_EQ(view.rowTexts(), (QStringList{"c.jpg", "b.jpg", "a.jpg"}));
    catalogue.SortCatalogue(QStringLiteral("byDateTimeDesc"));
    EXPECT_EQ(view.rowTexts(), (QStringList{"a.jpg", "b.jpg", "c.jpg"}));
    // The default locale is shared by the whole process, and other tests here write their sizes
    // and dates the American way, so it has to be set back.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    EXPECT_EQ(view.updateDepth, 0);
    EXPECT_TRUE(view.controlsEnabled);
}

// 65536 x 65536 is 2^32, which wraps to 0 in 32 bits and would put huge.jpg before the 10000
// pixels of small.jpg.
TEST_F(SortFixture, MegapixelsNeverOverflow)
{
    Add({"huge.jpg", "1", "", "65536", "65536"});
    Add({"small.jpg", "1", "", "100", "100"});
    catalogue.SortCatalogue(QStringLiteral("byMegapixels"));
    EXPECT_EQ(view.rowTexts(), (QStringList{"small.jpg", "huge.jpg"}));
}

// Rows 2 and 5 are selected while the focus is on row 0; the sort clears both marks and takes the
// last of them, 5, as the new focus. The names are in order already, so no row moves.
TEST_F(SortFixture, SortCatalogueLeavesNoSelectionAndTheFocusOnTheLastSelected)
{
    for (const char* name : {"a", "b", "c", "d", "e", "f", "g"})
        Add({name});
    view.select({2, 5});
    view.itemIndex = 0;
    catalogue.SortCatalogue(QStringLiteral("byName"));
    EXPECT_TRUE(view.selectedRows().empty());
    EXPECT_EQ(view.itemIndex, 5);

    catalogue.SortCatalogue(QStringLiteral("byName"));
    EXPECT_EQ(view.itemIndex, 5) << "no row selected: the focus stays";
}

// The focus decides, not the selection: c.jpg in row 0 is focused and moves to row 2, while the
// mark on b.jpg is dropped. Unlike the mark and colour sorts, this command also stores its key in
// SortType.
TEST_F(SortFixture, MenuKeySortSelectsTheFocusedFileAtItsNewPlace)
{
    Add({"c.jpg", "3"});
    Add({"a.jpg", "1"});
    Add({"b.jpg", "2"});
    view.select({0, 2});
    view.itemIndex = 0;
    catalogue.KeySortCommand(QStringLiteral("byName"));
    EXPECT_EQ(catalogue.SortType, QStringLiteral("byName"));
    EXPECT_EQ(view.rowTexts(), (QStringList{"a.jpg", "b.jpg", "c.jpg"}));
    EXPECT_EQ(view.selectedRows(), std::vector<int>{2});
    EXPECT_EQ(view.itemIndex, 2);
    // The click comes after the focus has moved, so its handler already sees row 2.
    EXPECT_EQ(view.focusedAtClick, 2);
}

// The ticked b and d come first, each pair in its old order, and the focused a.jpg lands in row 2.
// SortType stays byName throughout, which lets the last call bring the name order back.
TEST_F(SortFixture, MarkAndCommentSortsKeepTheSortTypeUntilTheNextSortCatalogue)
{
    Add({"a.jpg", "1", "", "10", "10", "0", "zebra"});
    Add({"b.jpg", "1", "", "10", "10", "1", ""});
    Add({"c.jpg", "1", "", "10", "10", "0", "Apple"});
    Add({"d.jpg", "1", "", "10", "10", "1", "apple"});
    view.itemIndex = 0;
    catalogue.MarkSortCommand(SortKey::Mark, SortDirection::Descending);
    EXPECT_EQ(view.rowTexts(), (QStringList{"b.jpg", "d.jpg", "a.jpg", "c.jpg"}));
    EXPECT_EQ(view.caption(CatalogueCaption::sPanel5), QStringLiteral("Sorted by Mark descending"));
    EXPECT_EQ(view.selectedRows(), std::vector<int>{2});
    EXPECT_EQ(catalogue.SortType, QStringLiteral("byName"));

    catalogue.MarkSortCommand(SortKey::Comment, SortDirection::Ascending);
    // The empty comment sorts first. d.jpg stood before c.jpg until now, so "Apple" ahead of
    // "apple" comes from the comparison itself and not from stability.
    EXPECT_EQ(view.rowTexts(), (QStringList{"b.jpg", "c.jpg", "d.jpg", "a.jpg"}));
    EXPECT_EQ(view.caption(CatalogueCaption::sPanel5), QStringLiteral("Sorted by Comments ascending"));
    ExpectAligned();
    // c.jpg is in row 1 and b.jpg in row 0, so comment and tick have travelled with their files.
    EXPECT_EQ(catalogue.Lists().slComment[1], QStringLiteral("Apple"));
    EXPECT_EQ(catalogue.Lists().slFavorites[0], QStringLiteral("1"));

    catalogue.SortCatalogue(catalogue.SortType);
    EXPECT_EQ(view.rowTexts(), (QStringList{"a.jpg", "b.jpg", "c.jpg", "d.jpg"}));
}

// Moving row 3 to row 1 pushes b and c down by one. The width field holds the entry's own name, so
// the check below can see that this list was shifted along with the names.
TEST_F(SortFixture, MoveCatalogueEntryShiftsTheEntriesBetween)
{
    for (const char* name : {"a", "b", "c", "d"})
        Add({name, "1", "", name});
    view.select({1});
    catalogue.MoveCatalogueEntry(3, 1);
    EXPECT_EQ(view.rowTexts(), (QStringList{"a", "d", "b", "c"}));
    EXPECT_EQ(catalogue.Lists().slImageWidth[1], QStringLiteral("d"));
    EXPECT_EQ(view.selectedRows(), std::vector<int>{2}) << "the shifted row keeps its mark, the moved one has none";
}

// A channel sort ranks by the channel's share of the mean brightness, not by its plain value.
// light.jpg has more red (230) than red.jpg (200), yet red.jpg leads with 200 / 80 = 250 against
// 230 / 220 = 104. The blank cell has no points to count and ranks lowest, first ascending and
// last descending.
TEST_F(SortFixture, ColourSortsOrderByTheThumbnailsColours)
{
    Add({"mid.jpg"}, SolidCell(RGB(120, 120, 120)));
    Add({"dark.jpg"}, SolidCell(RGB(20, 30, 40)));
    Add({"blank.jpg"}, [&] {
        auto cell = std::make_shared<TBitmap>();
        MakeBlankCell(*cell, catalogue.Colours);  // ground only: no point counts
        return cell;
    }());
    Add({"light.jpg"}, SolidCell(RGB(230, 220, 210)));
    Add({"red.jpg"}, SolidCell(RGB(200, 20, 20)));

    view.itemIndex = 0;
    catalogue.ColourSortCommand(ColourChannel::Luminosity, SortDirection::Ascending);
    EXPECT_EQ(view.rowTexts(), (QStringList{"blank.jpg", "dark.jpg", "red.jpg", "mid.jpg", "light.jpg"}));
    EXPECT_EQ(view.caption(CatalogueCaption::sPanel5), QStringLiteral("Sorted by Luminosity ascending"));
    EXPECT_EQ(view.selectedRows(), std::vector<int>{3}) << "mid.jpg was focused";
    EXPECT_EQ(catalogue.SortType, QStringLiteral("byName"));
    // Controls, pages, list updates and progress display must all be back to rest when the command
    // returns.
    EXPECT_TRUE(view.controlsEnabled);
    EXPECT_TRUE(view.pagesEnabled);
    EXPECT_EQ(view.updateDepth, 0);
    EXPECT_FALSE(view.progressVisible);
    ExpectAligned();

    catalogue.ColourSortCommand(ColourChannel::Red, SortDirection::Descending);
    EXPECT_EQ(view.rowTexts().first(), QStringLiteral("red.jpg"));
    EXPECT_EQ(view.rowTexts().last(), QStringLiteral("blank.jpg"));
    EXPECT_EQ(view.caption(CatalogueCaption::sPanel5), QStringLiteral("Sorted by Red color descending"));
    catalogue.ColourSortCommand(ColourChannel::Blue, SortDirection::Descending);
    EXPECT_EQ(view.rowTexts().first(), QStringLiteral("dark.jpg"));  // blue share 40 / 30 = 133
    EXPECT_EQ(view.caption(CatalogueCaption::sPanel5), QStringLiteral("Sorted by Blue color descending"));
}

// With no rows the commands stop early: "bySize" is not stored as the sort type, no status text
// appears and no click is sent.
TEST_F(SortFixture, EmptyListIgnoresTheMenuSorts)
{
    catalogue.KeySortCommand(QStringLiteral("bySize"));
    catalogue.ColourSortCommand(ColourChannel::Green, SortDirection::Ascending);
    EXPECT_EQ(catalogue.SortType, QStringLiteral("byName"));
    EXPECT_EQ(view.caption(CatalogueCaption::sPanel5), QString());
    EXPECT_EQ(view.clicks, 0);
}
