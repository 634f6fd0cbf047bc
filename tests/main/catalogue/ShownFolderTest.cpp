// The shown folder: CurrentFolder in its one form, and the selected entries
// read from the list and the catalogue as one value.

#include "CatalogueFixture.h"

#include <QDir>

namespace {

// Checks the one form in which the current folder is kept, and the entries that SelectedEntries
// joins from the view's rows and the catalogue's lists. Selected turns those entries into short
// texts, so a test can compare file, size and cell together after a selection, a sort or a
// removal. An entry is tied to its row number, which is why the tests that move rows read the
// entries again instead of keeping them.
class ShownFolderTest : public CatalogueFixture {
protected:
    // name:width x height per selected entry, in the value's order; "*" marks
    // an entry whose cell is the catalogue's cell of that file.
    QStringList Selected() const
    {
        const FolderCatalogue& lists = catalogue.Lists();
        QStringList texts;
        for (const SelectedEntry& entry : shown.SelectedEntries()) {
            // The row is checked against Count first, since the view can hold a row the catalogue
            // lacks and the lists must not be indexed there. Cells are compared by pointer, so an
            // equal picture from another entry earns no star.
            const bool ownCell = entry.row < lists.Count() && lists.slBitMap[entry.row] == entry.name && entry.Cell()
                && entry.Cell() == lists.Cell(entry.row);
            EXPECT_EQ(view.RowText(entry.row), entry.name);
            texts << entry.name + ':' + entry.width + 'x' + entry.height + (ownCell ? "*" : "");
        }
        return texts;
    }
};

// One backslash is added where it is missing and none is doubled; a bare drive "C:" becomes its
// root. The empty text stays empty, so "no folder" is not turned into a root.
TEST_F(ShownFolderTest, CurrentFolderEndsInOneBackslashHoweverItIsGiven)
{
    struct Case {
        const char* given;
        const char* kept;
    };
    const Case cases[] = {
        {"C:\\photos", "C:\\photos\\"},
        {"C:\\photos\\", "C:\\photos\\"},
        {"C:\\photos\\2008", "C:\\photos\\2008\\"},
        {"C:\\", "C:\\"},
        {"C:", "C:\\"},
        {"D:\\My Daviv Archive Vorna", "D:\\My Daviv Archive Vorna\\"},
        {"", ""},
    };
    for (const Case& c : cases) {
        shown.SetCurrentFolder(QString::fromUtf8(c.given));
        EXPECT_EQ(shown.CurrentFolder(), QString::fromUtf8(c.kept)) << c.given;
        EXPECT_EQ(catalogue.CurrentFolder(), QString::fromUtf8(c.kept)) << c.given;
    }
}

TEST_F(ShownFolderTest, AFolderShownOrRenamedKeepsTheSameForm)
{
    WritePicture(QStringLiteral("a.png"), 20, 10, Qt::red);
    view.ClearRows();
    catalogue.ClearCatalogue();
    // Given without the closing backslash on purpose; Folder, compared below, has it.
    catalogue.LoadOrBuildFolder(QStringLiteral("T:\\photos"), false);
    FinishBuild();
    EXPECT_EQ(shown.CurrentFolder(), Folder);
    EXPECT_TRUE(catalogue.HoldsFileOf(Folder + "a.png"));
    // A file of the folder above does not belong to the shown one.
    EXPECT_FALSE(catalogue.HoldsFileOf(QStringLiteral("T:\\a.png")));

    catalogue.FollowRenamedFolder(QStringLiteral("T:\\"), QStringLiteral("U:\\"));
    EXPECT_EQ(shown.CurrentFolder(), QStringLiteral("U:\\photos\\"));
    // "U:\photo\" is no start of "U:\photos\", because its backslash meets the "s". Without the
    // closing backslash the two would match and a neighbouring folder's rename would be followed.
    catalogue.FollowRenamedFolder(QStringLiteral("U:\\photo\\"), QStringLiteral("V:\\"));
    EXPECT_EQ(shown.CurrentFolder(), QStringLiteral("U:\\photos\\")) << "only the folder or one above it";

    shown.SetCurrentFolder(QString());
    // A bare name has an empty folder part, equal to the empty current folder, so comparing the
    // two alone would say yes.
    EXPECT_FALSE(catalogue.HoldsFileOf(QStringLiteral("a.png"))) << "no folder shown holds no file";
}

TEST_F(ShownFolderTest, SelectedEntriesFollowSelectDeselectSortAndRemoval)
{
    Add({"c.jpg", "3", "", "30", "300"}, SolidCell(clRed));
    Add({"a.jpg", "1", "", "10", "100"}, SolidCell(clGreen));
    Add({"b.jpg", "2", "", "20", "200"}, SolidCell(clBlue));
    Add({"d.jpg", "4", "", "40", "400"}, SolidCell(clYellow));
    EXPECT_TRUE(shown.SelectedEntries().empty());

    // Selected in the order 3, 0 to show that the entries follow the rows, not the order of
    // selection.
    view.select({3, 0});
    EXPECT_EQ(Selected(), (QStringList{"c.jpg:30x300*", "d.jpg:40x400*"})) << "in the list's order";
    view.SetRowSelected(3, false);
    view.SetRowSelected(2, true);
    EXPECT_EQ(Selected(), (QStringList{"c.jpg:30x300*", "b.jpg:20x200*"}));
    ASSERT_EQ(shown.SelectedEntries().size(), 2u);
    // Pixel (66, 66) lies near the middle of the 134 x 134 cell, so its colour tells whose picture
    // this is.
    EXPECT_EQ(CellPixel(*shown.SelectedEntries()[1].Cell(), 66, 66), Colour(clBlue));

    // The focused file is selected at its new place; the rows that moved lose their marks.
    view.itemIndex = 0;
    catalogue.KeySortCommand(QStringLiteral("byName"));
    EXPECT_EQ(view.rowTexts(), (QStringList{"a.jpg", "b.jpg", "c.jpg", "d.jpg"}));
    EXPECT_EQ(Selected(), QStringList{"c.jpg:30x300*"});
    EXPECT_EQ(shown.SelectedEntries()[0].row, 2);
    EXPECT_EQ(CellPixel(*shown.SelectedEntries()[0].Cell(), 66, 66), Colour(clRed));

    // c.jpg is still selected from the sort, so together with rows 0 and 3 three entries go and
    // b.jpg alone is left.
    view.select({0, 3});
    shown.SetCurrentFolder(Folder);
    ASSERT_TRUE(QDir().mkpath(Native(Cache())));
    ASSERT_TRUE(catalogue.RemoveSelectedEntries(Cache()));
    // The entry left takes the focus and the selection.
    EXPECT_EQ(view.rowTexts(), QStringList{"b.jpg"});
    EXPECT_EQ(Selected(), QStringList{"b.jpg:20x200*"});
    EXPECT_EQ(CellPixel(*shown.SelectedEntries()[0].Cell(), 66, 66), Colour(clBlue));
}

// The view has two rows and the catalogue one entry, so row 1 has no data behind it. Its width and
// height come back empty, which Selected writes as a lone "x", and its cell is null instead of a
// read past the lists.
TEST_F(ShownFolderTest, ARowAheadOfItsEntryIsSelectedWithoutCellOrSize)
{
    // A file entered in the list before its catalogue entry is complete.
    Add({"a.jpg", "1", "", "10", "100"});
    view.AddRow(QStringLiteral("late.jpg"));
    view.select({0, 1});
    EXPECT_EQ(Selected(), (QStringList{"a.jpg:10x100*", "late.jpg:x"}));
    EXPECT_EQ(shown.SelectedEntries()[1].Cell(), nullptr);
}

}  // namespace
