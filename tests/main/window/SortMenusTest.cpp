// Sorting from the window: every item of the ribbon's two sort menus and of the
// list menu's "Sort ascending" / "Sort descending" reorders the list, shows its
// order in the status bar, and the key sorts keep their key for the settings.
#include "WindowFixture.h"

#include "main/foldertree/ShellTree.h"
#include "tests/main/window/MainDoor.h"
#include "tests/support/WindowControls.h"

#include <QAction>
#include <QDateTime>
#include <QFile>
#include <QMenu>
#include <map>

namespace {

// Drives the sort commands through their menu actions and compares the outcome with a table keyed
// by command handler name. ShowFolder puts three pictures on disk, starts the window, browses to
// them and fills in the tick and the comments, so it has to run before a menu is touched. The
// first test walks the menus, looks up each action's handler in Cases() and returns to name order
// before triggering it. The second follows SortType from the catalogue into the settings text
// written on closing.
struct ExpectedMenus {
    QStringList order;
    const char* status;
    const char* sortType;  // empty: SortType stays as it was
};

// Three pictures whose every key differs: alpha.bmp 400 x 100 (reddish, the
// middle date), Beta.bmp 100 x 300 (greenish, the newest, ticked), gamma.jpg
// 250 x 200 (bluish, the oldest, the smallest file, a JPEG). Ties of the extension
// sorts keep the name order each case starts from.
const std::map<QString, ExpectedMenus>& Cases()
{
    // The name order expected here ignores case: a plain comparison of character codes would put
    // "Beta.bmp" first, as 'B' is 0x42 and 'a' is 0x61.
    const QString a = QStringLiteral("alpha.bmp"), b = QStringLiteral("Beta.bmp"), g = QStringLiteral("gamma.jpg");
    // Built on the first call and then shared, so an iterator from one call of Cases() can be
    // compared with end() from another. The luminosity rows fit plain channel sums (Beta 280,
    // gamma 290, alpha 375); a green-weighted brightness would put gamma lowest. In
    // "byExtensions2Click" alpha still precedes Beta: a descending sort must not reverse ties.
    static const std::map<QString, ExpectedMenus> cases = {
        {"byName1Click", {{a, b, g}, "Sorted by Name ascending", "byName"}},
        {"byName2Click", {{g, b, a}, "Sorted by Name descending", "byNameDesc"}},
        {"bySize1Click", {{g, b, a}, "Sorted by Size ascending", "bySize"}},
        {"bySize2Click", {{a, b, g}, "Sorted by Size descending", "bySizeDesc"}},
        {"byDateTime1Click", {{g, a, b}, "Sorted by Date/Time ascending", "byDateTime"}},
        {"byDateTime2Click", {{b, a, g}, "Sorted by Date/Time descending", "byDateTimeDesc"}},
        {"byExtensions1Click", {{a, b, g}, "Sorted by Extensions ascending", "byExtensions"}},
        {"byExtensions2Click", {{g, a, b}, "Sorted by Extensions descending", "byExtensionsDesc"}},
        {"byImageWidth1Click", {{b, g, a}, "Sorted by Image Width ascending", "byImageWidth"}},
        {"byImageWidth2Click", {{a, g, b}, "Sorted by Image Width descending", "byImageWidthDesc"}},
        {"ByImageHeight1Click", {{a, g, b}, "Sorted by Image Height ascending", "byImageHeight"}},
        {"byImageHeight2Click", {{b, g, a}, "Sorted by Image Height descending", "byImageHeightDesc"}},
        {"byMegapixels1Click", {{b, a, g}, "Sorted by Megapixels ascending", "byMegapixels"}},
        {"byMegapixels2Click", {{g, a, b}, "Sorted by Megapixels descending", "byMegapixelsDesc"}},
        {"byLuminosity1Click", {{b, g, a}, "Sorted by Luminosity ascending", ""}},
        {"byLuminosity2Click", {{a, g, b}, "Sorted by Luminosity descending", ""}},
        {"byRedColor1Click", {{g, b, a}, "Sorted by Red color ascending", ""}},
        {"byRedColor2Click", {{a, b, g}, "Sorted by Red color descending", ""}},
        {"byGreenColor1Click", {{g, a, b}, "Sorted by Green color ascending", ""}},
        {"byGreenColor2Click", {{b, a, g}, "Sorted by Green color descending", ""}},
        {"byBlueColor1Click", {{b, a, g}, "Sorted by Blue color ascending", ""}},
        {"byBlueColor2Click", {{g, a, b}, "Sorted by Blue color descending", ""}},
        {"byMark1Click", {{a, g, b}, "Sorted by Mark ascending", ""}},
        {"byMark2Click", {{b, a, g}, "Sorted by Mark descending", ""}},
        {"byComments1Click", {{b, g, a}, "Sorted by Comments ascending", ""}},
        {"byComments2Click", {{a, g, b}, "Sorted by Comments descending", ""}},
    };
    return cases;
}

class SortMenusTest : public WindowFixture {
protected:
    // Returns void because the ASSERT macros leave the function with a bare return.
    void ShowFolder()
    {
        const QString folder = QStringLiteral("C:\\photos\\");
        MakeFolder(folder);
        struct Picture {
            const char* name;
            int width, height;
            QColor colour;
            int daysOld;
        };
        // The sizes are chosen so that width, height and area each give another order: the areas
        // are 40000, 30000 and 50000 pixels, so Beta has the fewest pixels although it is the
        // tallest.
        const Picture pictures[] = {{"alpha.bmp", 400, 100, QColor(255, 60, 60), 2},
                                    {"Beta.bmp", 100, 300, QColor(40, 200, 40), 1},
                                    {"gamma.jpg", 250, 200, QColor(30, 30, 230), 3}};
        for (const Picture& picture : pictures) {
            const QString path = folder + QLatin1String(picture.name);
            QImage image(picture.width, picture.height, QImage::Format_RGB32);
            image.fill(picture.colour);
            ASSERT_TRUE(image.save(Native(path)));  // Qt's writer of the extension's format
            // The time is set after the save, because writing the picture would stamp it with the
            // present moment. QFile needs the file open to change its times.
            QFile file(Native(path));
            ASSERT_TRUE(file.open(QIODevice::ReadWrite));
            ASSERT_TRUE(file.setFileTime(QDateTime::currentDateTime().addDays(-picture.daysOld),
                                         QFileDevice::FileModificationTime));
        }
        StartUp();
        ASSERT_TRUE(Control<TShellTree>(*form, "Treeview1")->BrowseTo(QStringLiteral("C:\\photos")));
        // Browsing only begins the build of the list, so the row count and the catalogue's lists
        // can be relied on after this call.
        FinishBuild();
        ASSERT_EQ(form->RowCount(), 3);
        // A tick on Beta, comments on alpha and gamma.
        FolderCatalogue& lists = Door(*form).ShownCatalogue().Lists();
        // The lists run parallel, one entry per row. Looking up the name at each index keeps the
        // tick and the comments on the right pictures whatever order the folder was listed in.
        for (int i = 0; i < lists.Count(); ++i) {
            const QString name = lists.slBitMap[i];
            lists.slFavorites.SetString(i,
                                        name == QLatin1String("Beta.bmp") ? QStringLiteral("1") : QStringLiteral("0"));
            // With Beta's comment empty, the ascending order is "", "aa", "zz", that is Beta,
            // gamma, alpha, which differs from the name order the case starts from.
            lists.slComment.SetString(i,
                                      name == QLatin1String("alpha.bmp")       ? QStringLiteral("zz")
                                          : name == QLatin1String("gamma.jpg") ? QStringLiteral("aa")
                                                                               : QString());
        }
    }
};

}  // namespace

TEST_F(SortMenusTest, EveryItemOfTheFourMenusReordersTheList)
{
    ShowFolder();
    int items = 0;
    for (QMenu* menu : {Control<QMenu>(*form, "PopupMenu21"), Control<QMenu>(*form, "PopupMenu22"),
                        Control<QMenu>(*form, "SortAscending1"), Control<QMenu>(*form, "SortDescending1")}) {
        for (QAction* action : menu->actions()) {
            if (action->isSeparator())
                continue;
            ++items;
            const QString handler = form->CommandHandlerName(action);
            SCOPED_TRACE(handler.toStdString() + " from " + menu->objectName().toStdString());
            // An action whose handler is not in the table ends the test here, before the end
            // iterator could be dereferenced.
            const auto found = Cases().find(handler);
            ASSERT_NE(found, Cases().end());
            const ExpectedMenus& expected = found->second;
            ASSERT_TRUE(form->RunCommand(QStringLiteral("byName1Click")));  // each case starts in name order
            form->SetRowSelected(1, true);
            // After the reset to name order row 1 is Beta.bmp, so the focus has to move in many
            // cases: "byDateTime2Click", for one, takes it to row 0.
            form->SetItemIndex(1);
            const QString focused = form->RowText(1);
            // Read after the reset, so it holds "byName". A sort with an empty sortType, such as
            // by red, must leave exactly that value behind.
            const QString typeBefore = Door(*form).ShownCatalogue().SortType;

            // Triggering a disabled QAction does nothing, so this check tells a disabled item from
            // a sort that failed.
            ASSERT_TRUE(action->isEnabled());
            action->trigger();
            EXPECT_EQ(Rows(), expected.order);
            EXPECT_EQ(Control<QLabel>(*form, "sPanel5")->text(), QLatin1String(expected.status));
            EXPECT_EQ(Door(*form).ShownCatalogue().SortType,
                      *expected.sortType ? QLatin1String(expected.sortType) : typeBefore);
            // The focused file stays focused, now at its new place, and is previewed.
            EXPECT_EQ(form->RowText(form->ItemIndex()), focused);
            EXPECT_EQ(Control<TPanel>(*form, "Panel24")->Caption(), focused);
            // The catalogue's names must move together with the visible rows, or a row index would
            // lead to another picture's data.
            for (int row = 0; row < form->RowCount(); ++row)
                EXPECT_EQ(Door(*form).ShownCatalogue().Lists().slBitMap[row], form->RowText(row));
        }
    }
    // Thirteen keys in each of four menus make 52 items. The count also catches an empty menu,
    // which the loop would pass over without a failure.
    EXPECT_EQ(items, 4 * 13);
}

TEST_F(SortMenusTest, TheKeyOfTheLastKeySortIsWrittenAsType)
{
    ShowFolder();
    for (QAction* action : Control<QMenu>(*form, "PopupMenu22")->actions())
        if (form->CommandHandlerName(action) == QLatin1String("byMegapixels2Click"))
            action->trigger();
    // Also proves that the loop found its item: without a match nothing would have been triggered
    // and the key would be a different one.
    ASSERT_EQ(Door(*form).ShownCatalogue().SortType, QStringLiteral("byMegapixelsDesc"));
    form->RunCommand(QStringLiteral("byRedColor1Click"));  // a colour sort keeps the key
    CloseWindow();
    // The line breaks on both sides make this match a whole line, so neither a longer key name
    // ending in "Type" nor a longer value can satisfy it.
    EXPECT_TRUE(SettingsText().contains(QStringLiteral("\r\nType=byMegapixelsDesc\r\n")))
        << SettingsText().toStdString();
}
