// The ribbon and the menus: every button's name, caption, page and shortcut,
// commands found and attached by their handler's name, the sort menus, the
// Refresh key, the right click on a cell, and the window's captions.
#include "WindowFixture.h"

#include "editing/EditingCommands.h"
#include "main/dialogs/FileNameForm.h"
#include "main/foldertree/ShellTree.h"
#include "main/window/About.h"
#include "platform/classes/FileSearch.h"
#include "platform/core/SysUtils.h"
#include "platform/win/Shell.h"
#include "tests/main/window/MainDoor.h"
#include "tests/support/WindowControls.h"

#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QDateTime>
#include <QFile>
#include <QGuiApplication>
#include <QHash>
#include <QIcon>
#include <QMenu>
#include <QRegularExpression>
#include <QScrollArea>
#include <QTest>
#include <QUrl>
#include <algorithm>
#include <iterator>

namespace {

// One expected button, held as plain text so that the table can be compared with what the window's
// controls report.
struct Button {
    // The tab's text as Qt stores it: "&&" stands for one visible ampersand, since a single one
    // would mark a shortcut letter.
    const char* page;
    const char* name;
    // Compared with the tooltip, which holds the caption on one line; the text on the button
    // itself may contain line breaks.
    const char* caption;
    // An empty text means no shortcut, and is checked as such because it makes an empty
    // QKeySequence.
    const char* shortcut;
    const char* icon;  // the freedesktop name of its icon
};

// The order of the rows is part of what is tested: pages follow the tabs from left to right, and
// buttons follow their order within a page. A new button has to be entered at its place, not at
// the end.
const Button Ribbon[] = {
    {"Files", "ToolButton61", "Open...", "Ctrl+O", "document-open"},
    {"Files", "ToolButton62", "Save As...", "F10", "document-save-as"},
    {"Files", "CopyFileButton", "Copy...", "F6", "document-send"},
    {"Files", "MoveFileButton", "Move...", "F7", "go-jump"},
    {"Files", "RenameButton", "Rename...", "F5", "accessories-text-editor"},
    {"Files", "ToolButton63", "Copy File(s)", "F8", "edit-copy"},
    {"Files", "ToolButton60", "Paste File(s)", "F9", "edit-paste"},
    {"Files", "DeleteButton", "Delete", "Del", "edit-delete"},
    {"Files", "ToolButton18", "Copy Image to Clipboard", "Ctrl+C", "image-x-generic"},
    {"Files", "ToolButton43", "Paste Image from Clipboard...", "Ctrl+V", "insert-image"},
    {"Files", "ToolButton11", "Select All", "Ctrl+A", "edit-select-all"},
    {"Files", "CompareButton", "Compare Images...", "Shift+F1", "view-dual-symbolic"},
    {"Files", "ToolButton29", "View Slideshow", "Ctrl+F2", "x-office-presentation"},
    {"Files", "ToolButton27", "View Exif", "", "document-properties"},
    {"Sort && Find", "ToolButton22", "Sort Ascending", "", "view-sort-ascending"},
    {"Sort && Find", "ToolButton23", "Sort Descending", "", "view-sort-descending"},
    {"Sort && Find", "ToolButton7", "Find Duplicate", "Ctrl+G", "edit-copy"},
    {"Sort && Find", "ToolButton66", "Sort by Similarity", "Ctrl+M", "emblem-photos"},
    {"Sort && Find", "ToolButton26", "Find in Files...", "Ctrl+F", "edit-find"},
    {"Sort && Find", "ToolButton52", "Calendar...", "Ctrl+L", "x-office-calendar"},
    {"Sort && Find", "ToolButton57", "Find on Disk...", "Ctrl+D", "folder-saved-search"},
    {"Flip", "ToolButton2", "Vertically", "Ctrl+Alt+V", "object-flip-vertical"},
    {"Flip", "ToolButton9", "Horizontally", "Ctrl+Alt+H", "object-flip-horizontal"},
    {"Flip", "ToolButton12", "Left", "Ctrl+Alt+L", "object-rotate-left"},
    {"Flip", "ToolButton17", "Right", "Ctrl+Alt+R", "object-rotate-right"},
    {"Color", "ToolButton38", "Brightness...", "Ctrl+Alt+B", "display-brightness-symbolic"},
    {"Color", "ToolButton39", "Contrast...", "Ctrl+Alt+C", "night-light-symbolic"},
    {"Color", "ToolButton41", "Gamma...", "Ctrl+Alt+G", "daytime-sunset-symbolic"},
    {"Color", "ToolButton40", "Saturation...", "Ctrl+Alt+S", "preferences-desktop-theme"},
    {"Color", "ToolButton46", "Color Balance...", "Ctrl+Alt+A", "preferences-color-symbolic"},
    {"Tools", "ToolButton45", "Gistogramm", "Ctrl+F1", "x-office-spreadsheet"},
    {"Tools", "ToolButton47", "Auto Contrast", "Ctrl+Alt+E", "system-run"},
    {"Tools", "ToolButton32", "Filters...", "Ctrl+Alt+F", "applications-science"},
    {"Tools", "ToolButton16", "Remove Noise...", "Shift+F11", "edit-clear-all"},
    {"Tools", "ToolButton4", "Resize...", "Shift+F2", "view-fullscreen"},
    {"Tools", "ToolButton48", "Red Eye...", "Shift+F7", "view-reveal-symbolic"},
    {"Tools", "ToolButton19", "Crop Board...", "Shift+F5", "edit-cut"},
    {"Tools", "ToolButton53", "Add Text...", "Shift+F4", "insert-text"},
    {"Tools", "ToolButton35", "Convert...", "F11", "emblem-synchronizing"},
    {"Design", "ToolButton73", "Little Painter...", "Shift+F6", "applications-graphics"},
    {"Design", "ToolButton49", "Add Canvas...", "Shift+F3", "zoom-fit-best"},
    {"Design", "ToolButton21", "Mask Effects...", "Shift+F12", "x-office-drawing"},
    {"Design", "ToolButton33", "Section Image...", "Shift+F9", "view-grid-symbolic"},
    {"Design", "ToolButton75", "Create Image List...", "Shift+F8", "folder-pictures"},
    {"Design", "ToolButton13", "Series in One...", "Shift+F10", "view-paged-symbolic"},
    {"Video", "ToolButton68", "Simple Grabber...", "", "camera-web"},
    {"Video", "ToolButton134", "Capture As Images...", "", "camera-photo"},
    {"Video", "ToolButton135", "Capture As Film Clip...", "", "camera-video"},
    {"Video", "ToolButton55", "Create Film Clip...", "", "video-x-generic"},
    {"Scan && Print", "ToolButton50", "Acquire...", "Ctrl+N", "scanner"},
    {"Scan && Print", "InternetButton", "Find in Internet...", "", "web-browser"},
    {"Scan && Print", "ToolButton37", "Print Image(s)...", "Ctrl+I", "document-print"},
    {"Scan && Print", "ToolButton30", "Print Thumbnails...", "Ctrl+T", "printer"},
    {"Scan && Print", "ToolButton24", "WallPaper...", "Ctrl+F4", "preferences-desktop-wallpaper"},
    {"Scan && Print", "ToolButton25", "ScreenShot...", "Ctrl+F3", "applets-screenshooter"},
    {"Scan && Print", "ToolButton67", "Create Exe", "Ctrl+F5", "application-x-executable"},
    {"Preferences", "ToolButton14", "Program...", "Ctrl+P", "preferences-system"},
    {"Preferences", "ToolButton31", "Edit Quick Save Manager...", "Ctrl+B", "preferences-other"},
    {"Help", "ToolButton152", "Help", "", "help-contents"},
    {"Help", "ToolButton153", "About", "", "help-about"},
};

// The commands built so far; every other button waits disabled for its command.
// "Paste File(s)" waits for a list of files on the clipboard.
const QStringList Built = {
    "ToolButton11", "ToolButton27", "ToolButton22", "ToolButton23", "ToolButton14", "ToolButton152", "ToolButton153",
    "ToolButton61", "CopyFileButton", "MoveFileButton", "RenameButton", "ToolButton63", "DeleteButton", "ToolButton62",
    "CompareButton", "ToolButton29", "ToolButton7", "ToolButton66", "ToolButton26", "ToolButton52", "ToolButton57",
    // the flips, Convert and Add Canvas
    "ToolButton2", "ToolButton9", "ToolButton12", "ToolButton17", "ToolButton35", "ToolButton49",
    // the quick-save manager
    "ToolButton31",
    // Auto Contrast, Filters, Remove Noise and Resize
    "ToolButton47", "ToolButton32", "ToolButton16", "ToolButton4",
    // crop board, red eye, section image
    "ToolButton19", "ToolButton48", "ToolButton33",
    // the colour adjustments and the histogram
    "ToolButton38", "ToolButton39", "ToolButton40", "ToolButton41", "ToolButton46", "ToolButton45",
    // Add Text and the little painter
    "ToolButton53", "ToolButton73",
    // mask effects, image list, series in one
    "ToolButton21", "ToolButton75", "ToolButton13"};

// Adds a small ready-made folder and a menu reader to the window fixture. Tests that need no
// pictures call StartUp themselves.
class RibbonTest : public WindowFixture {
protected:
    // Starts up showing C:\photos with a.bmp (20 x 10) and b.bmp (30 x 15).
    void ShowTwoPictures()
    {
        MakeFolder(QStringLiteral("C:\\photos"));
        // The two sizes differ so that a test can tell from the width alone which picture is
        // shown: 20 for a.bmp, 30 for b.bmp.
        WritePicture(QStringLiteral("C:\\photos\\a.bmp"), 20, 10, Qt::red);
        WritePicture(QStringLiteral("C:\\photos\\b.bmp"), 30, 15, Qt::green);
        StartUp();
        // The pictures have to be on the disk before this, because browsing to the folder starts
        // the build of its list, which FinishBuild then completes.
        ASSERT_TRUE(Control<TShellTree>(*form, "Treeview1")->BrowseTo(QStringLiteral("C:\\photos")));
        FinishBuild();
        // ASSERT needs a function that returns void, and on failure it leaves this helper, not the
        // test that called it.
        ASSERT_EQ(form->RowCount(), 2);
    }
    QStringList Captions(const QMenu* menu) const
    {
        QStringList captions;
        // A separator becomes "-", so comparing the result with a list of texts also checks where
        // the dividers stand.
        for (const QAction* action : menu->actions())
            captions << (action->isSeparator() ? QStringLiteral("-") : action->text());
        return captions;
    }
};

}  // namespace

TEST_F(RibbonTest, EveryButtonHasItsNameCaptionPageOrderAndShortcut)
{
    StartUp();
    // Attached before the walk because each button's enabled state is compared with Built, which
    // includes the editing commands.
    AttachEditingCommands(*form, {});
    std::vector<const Button*> expected;
    for (const Button& button : Ribbon)
        expected.push_back(&button);
    // Runs on across the pages instead of starting again on each, so the order of the pages is
    // checked too. Files takes entries 0 to 13, so the first button of the second tab must be
    // entry 14, ToolButton22.
    size_t next = 0;
    for (int page = 0; page < Control<QTabWidget>(*form, "PageControl21")->count(); ++page) {
        const QString pageCaption = Control<QTabWidget>(*form, "PageControl21")->tabText(page);
        const QWidget* sheet
            = qobject_cast<QScrollArea*>(Control<QTabWidget>(*form, "PageControl21")->widget(page))->widget();
        // Direct children come in the order in which they were added to the sheet, and that is the
        // order compared with the table. Tool buttons nested deeper inside other controls are left
        // out.
        for (const QToolButton* shown : sheet->findChildren<QToolButton*>(Qt::FindDirectChildrenOnly)) {
            // Has to stop the test, not just report, because the next line would index past the
            // end of the table.
            ASSERT_LT(next, expected.size()) << "an extra button " << shown->objectName().toStdString();
            const Button& button = *expected[next++];
            SCOPED_TRACE(button.name);
            EXPECT_EQ(pageCaption, QLatin1String(button.page));
            EXPECT_EQ(shown->objectName(), QLatin1String(button.name));
            EXPECT_EQ(shown->toolTip(), QLatin1String(button.caption));
            // A command is known by its button's name with "Click" added: CopyFileButton gives
            // CopyFileButtonClick.
            const QString handler = QLatin1String(button.name) + QStringLiteral("Click");
            EXPECT_EQ(form->CommandHandlerName(shown), handler);
            EXPECT_EQ(WindowShortcut(handler), QKeySequence(QLatin1String(button.shortcut)));
            // Checks both directions: a button listed in Built must be enabled, and one that is
            // not listed must be disabled.
            EXPECT_EQ(shown->isEnabled(), Built.contains(QLatin1String(button.name)));
        }
    }
    // Catches buttons missing at the end of the ribbon, where the loop simply stops early and no
    // comparison fails.
    EXPECT_EQ(next, expected.size());
    // A tab without buttons would pass through the loop unnoticed, so the pages are counted as
    // well.
    EXPECT_EQ(Control<QTabWidget>(*form, "PageControl21")->count(), 10);
}

// Every button shows the icon its command is known by on the desktop, found
// in the installed theme, and no two commands of a page look alike.
TEST_F(RibbonTest, EveryCommandOfAPageShowsAnIconOfItsOwnFromTheIconTheme)
{
    StartUp();
    for (int page = 0; page < Control<QTabWidget>(*form, "PageControl21")->count(); ++page) {
        const QWidget* sheet
            = qobject_cast<QScrollArea*>(Control<QTabWidget>(*form, "PageControl21")->widget(page))->widget();
        // Created afresh for each page, so an icon may return on another page: edit-copy belongs
        // to ToolButton63 under Files and to ToolButton7 under Sort && Find.
        QHash<QString, QString> commandOfIcon;
        for (const QToolButton* shown : sheet->findChildren<QToolButton*>(Qt::FindDirectChildrenOnly)) {
            SCOPED_TRACE(shown->objectName().toStdString());
            // Looked up by name instead of position, so a button out of order does not upset the
            // comparison of icons.
            const auto listed = std::find_if(std::begin(Ribbon), std::end(Ribbon), [&](const Button& button) {
                return shown->objectName() == QLatin1String(button.name);
            });
            ASSERT_NE(listed, std::end(Ribbon));
            // The name is known for an icon made from a theme name. One made from a bare picture
            // would give an empty text and fail the comparison below.
            const QString icon = shown->icon().name();
            EXPECT_EQ(icon, QLatin1String(listed->icon));
            EXPECT_FALSE(commandOfIcon.contains(icon))
                << icon.toStdString() << " is also the icon of " << commandOfIcon.value(icon).toStdString();
            // Entered after the check above; the other way round, each icon would be found as its
            // own duplicate.
            commandOfIcon.insert(icon, shown->objectName());
            // Found in the theme, with a picture to paint at the ribbon's size.
            EXPECT_FALSE(QIcon::fromTheme(icon).isNull()) << icon.toStdString();
            // A theme may know a name and still yield nothing to paint, so a pixmap is asked for
            // at the size the button uses.
            EXPECT_FALSE(shown->icon().pixmap(shown->iconSize()).isNull()) << icon.toStdString();
        }
    }
}

TEST_F(RibbonTest, EveryCaptionOfTheFilesPageReadsInFull)
{
    StartUp();
    // A fixed size makes the widths the same from run to run, and handling the pending events lets
    // the layout settle before any geometry is read.
    form->resize(1000, 700);
    QApplication::processEvents();
    auto* page = qobject_cast<QScrollArea*>(Control<QTabWidget>(*form, "PageControl21")->widget(0));
    // Searches at any depth, unlike the walks above, so the count of 14, the number of Files
    // entries in Ribbon, would also reveal a nested tool button.
    const QList<QToolButton*> buttons = page->widget()->findChildren<QToolButton*>();
    ASSERT_EQ(buttons.size(), 14);
    for (const QToolButton* button : buttons) {
        SCOPED_TRACE(button->objectName().toStdString());
        EXPECT_GE(button->width(), button->sizeHint().width());  // no caption cut short
        // Each button is compared with the one before it. The first has no predecessor and gets an
        // empty rectangle, which intersects nothing.
        EXPECT_FALSE(button->geometry().intersects(
            buttons.front() == button ? QRect() : buttons[buttons.indexOf(button) - 1]->geometry()));
        // A caption may be broken over several lines on its button; with the breaks turned into
        // spaces it has to read like the tooltip.
        EXPECT_EQ(QString(button->text()).replace('\n', ' '), button->toolTip());
    }
}

TEST_F(RibbonTest, CommandsAttachAndRunByTheirHandlersName)
{
    StartUp();
    // A command that is not in Built, so nothing is attached to it after StartUp and the disabled
    // state can be seen first.
    const QString handler = QStringLiteral("ToolButton37Click");
    const QList<QObject*> controls = form->CommandControls(handler);
    ASSERT_EQ(controls.size(), 2);  // the ribbon button and the "Common..." menu's "Print Image(s)..."
    // The order counts: the ribbon button comes first and the menu item second, and the casts
    // below rely on it.
    EXPECT_EQ(controls[0], form->findChild<QToolButton*>(QStringLiteral("ToolButton37")));
    auto* item = qobject_cast<QAction*>(controls[1]);
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->text(), QStringLiteral("Print Image(s)..."));
    EXPECT_FALSE(item->isEnabled());
    // With nothing attached, RunCommand answers false and does not fail.
    EXPECT_FALSE(form->RunCommand(handler));

    int runs = 0;
    form->AttachCommand(handler, [&] { ++runs; });
    EXPECT_TRUE(form->CommandAttached(handler));
    // Attaching is what enables the controls; the test does not touch the item's state itself.
    EXPECT_TRUE(item->isEnabled());
    item->trigger();
    qobject_cast<QToolButton*>(controls[0])->click();
    EXPECT_TRUE(form->RunCommand(handler));
    // One run from each way in: the menu item, the ribbon button and the direct call by name, so 1
    // + 1 + 1 = 3.
    EXPECT_EQ(runs, 3);

    // An error of a command goes to the application's handler, not further.
    form->AttachCommand(QStringLiteral("ToolButton38Click"),
                        [] { throw Exception(QStringLiteral("No picture here")); });
    // The result is true although the command threw: it tells that a command was attached and
    // started, not that it succeeded.
    EXPECT_TRUE(form->RunCommand(QStringLiteral("ToolButton38Click")));
    // Exactly one message also shows that the earlier runs in this test reported nothing.
    ASSERT_EQ(dialogs->Messages().size(), 1u);
    EXPECT_EQ(dialogs->Messages()[0].text, QStringLiteral("No picture here"));
}

TEST_F(RibbonTest, ListMenuHoldsTheSortSubmenusAndRefreshWithCtrlR)
{
    StartUp();
    // Looked up beneath PopupMenu1, so the test also proves that the submenu belongs to the list's
    // own menu.
    QMenu* sortFind = Control<QMenu>(*form, "PopupMenu1")->findChild<QMenu*>(QStringLiteral("SortFind1"));
    ASSERT_NE(sortFind, nullptr);
    EXPECT_EQ(Captions(sortFind),
              QStringList({"Sort ascending", "Sort descending", "-", "Find Similar Image(s)",
                           "Sort Images by Similarity", "Find in Files..."}));
    // Shared by both sort submenus and the descending ribbon menu; the separators count as
    // entries, so they take up an index too.
    const QStringList items = {"by Name",
                               "by Size",
                               "by Date/Time",
                               "by Extensions",
                               "by Image Width",
                               "by Image Height",
                               "by Megapixels",
                               "-",
                               "by Luminosity",
                               "by Red Color",
                               "by Green Color",
                               "by Blue Color",
                               "-",
                               "by Mark",
                               "by Comments"};
    EXPECT_EQ(Captions(Control<QMenu>(*form, "SortAscending1")), items);
    EXPECT_EQ(Captions(Control<QMenu>(*form, "SortDescending1")), items);
    EXPECT_EQ(Captions(Control<QMenu>(*form, "PopupMenu22")), items);
    QStringList ribbonAscending = items;
    // Index 5, counted from zero, is "by Image Height". The ascending ribbon menu writes it with a
    // capital B, and that is its one difference from the shared list.
    ribbonAscending[5] = QStringLiteral("By Image Height");
    EXPECT_EQ(Captions(Control<QMenu>(*form, "PopupMenu21")), ribbonAscending);
    EXPECT_EQ(Control<QToolButton>(*form, "ToolButton22")->menu(), Control<QMenu>(*form, "PopupMenu21"));
    EXPECT_EQ(Control<QToolButton>(*form, "ToolButton23")->menu(), Control<QMenu>(*form, "PopupMenu22"));

    EXPECT_EQ(Control<QAction>(*form, "Refresh2")->text(), QStringLiteral("Refresh"));
    EXPECT_EQ(Control<QAction>(*form, "Refresh2")->shortcut(), QKeySequence(QStringLiteral("Ctrl+R")));
    EXPECT_EQ(Control<QAction>(*form, "Refresh1")->shortcut(), QKeySequence(QStringLiteral("Ctrl+R")));
    EXPECT_TRUE(Control<QAction>(*form, "Refresh2")->isEnabled());
    // Both Refresh items answer to one handler name, which differs from their own names, so
    // attaching that command reaches the two together.
    EXPECT_EQ(form->CommandControls(QStringLiteral("RefreshButtonClick")),
              QList<QObject*>({Control<QAction>(*form, "Refresh1"), Control<QAction>(*form, "Refresh2")}));
}

TEST_F(RibbonTest, CtrlRRebuildsTheShownFolderAndF5DoesNot)
{
    ShowTwoPictures();
    // Written after the list was built, so the third picture can appear only through a rebuild.
    // The row count thus tells whether a key caused one.
    WritePicture(QStringLiteral("C:\\photos\\c.bmp"), 20, 10, Qt::blue);
    form->activateWindow();
    // Qt delivers shortcuts to the active window, so without this wait the key presses below could
    // go unanswered.
    ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    Control<TThumbList>(*form, "ThumbListView")->setFocus();

    QTest::keyClick(Control<TThumbList>(*form, "ThumbListView"), Qt::Key_F5);  // "Rename File(s)...", cancelled
    ASSERT_EQ(dialogs->Forms().size(), 1u);
    EXPECT_EQ(dialogs->Forms()[0].caption, QStringLiteral("Rename File(s)"));
    // The build runs on this timer, so a stopped timer and still two rows show that F5 started no
    // rebuild.
    EXPECT_FALSE(form->Timer1Enabled());
    EXPECT_EQ(form->RowCount(), 2);

    QTest::keyClick(Control<TThumbList>(*form, "ThumbListView"), Qt::Key_R, Qt::ControlModifier);
    // The key press only starts the build; the third row is there once FinishBuild has run the
    // timer's work to its end.
    EXPECT_TRUE(form->Timer1Enabled());
    FinishBuild();
    EXPECT_EQ(form->RowCount(), 3);
    // Rows and catalogue are filled side by side, so both are counted: 3 rows over 2 entries would
    // shift later lookups.
    EXPECT_EQ(Door(*form).ShownCatalogue().Count(), 3);
}

TEST_F(RibbonTest, RightClickOnACellSelectsAndPreviewsIt)
{
    ShowTwoPictures();
    // The starting point: a.bmp is already previewed, so b.bmp appearing further down must come
    // from the click.
    ASSERT_EQ(Control<TPanel>(*form, "Panel24")->Caption(), QStringLiteral("a.bmp"));

    // An item view receives its mouse events on the viewport, and visualItemRect answers in the
    // viewport's coordinates, so the point needs no conversion.
    QWidget* viewport = Control<TThumbList>(*form, "ThumbListView")->viewport();
    const QPoint at = Control<TThumbList>(*form, "ThumbListView")
                          ->visualItemRect(Control<TThumbList>(*form, "ThumbListView")->item(1))
                          .center();
    QTest::mousePress(viewport, Qt::RightButton, {}, at);
    // QTest's mouse press does not bring a context menu event with it, so it is sent by hand
    // between press and release, with the same point in local and global coordinates.
    QContextMenuEvent menu(QContextMenuEvent::Mouse, at, viewport->mapToGlobal(at));
    QCoreApplication::sendEvent(viewport, &menu);
    QTest::mouseRelease(viewport, Qt::RightButton, {}, at);

    EXPECT_EQ(form->ItemIndex(), 1);
    EXPECT_TRUE(form->RowSelected(1));
    // The right click replaces the selection instead of adding to it.
    EXPECT_FALSE(form->RowSelected(0));
    EXPECT_EQ(Control<TPanel>(*form, "Panel24")->Caption(), QStringLiteral("b.bmp"));
    EXPECT_EQ(Control<QLabel>(*form, "sPanel3")->text(), QStringLiteral(" Selected 1 file(s)"));
    // The width is that of b.bmp, so the picture has changed and not just the caption.
    EXPECT_EQ(Control<TImage>(*form, "Image1")->Picture.Width(), 30);
    EXPECT_TRUE(Control<QMenu>(*form, "PopupMenu1")->isVisible());
    // Closed here so that the open popup does not outlast the test.
    Control<QMenu>(*form, "PopupMenu1")->hide();
}

TEST_F(RibbonTest, DriveChangeDuringABuildLeavesListCatalogueAndCacheOfTheNewFolderInStep)
{
    const QString oldAlbum = QStringLiteral("C:\\My Daviv Archive Vorna\\Travel\\Cities");
    const QString newAlbum = QStringLiteral("F:\\My Daviv Archive Vorna\\People\\Friends");
    MakeFolder(oldAlbum);
    MakeFolder(newAlbum);
    for (const char* name : {"c1.bmp", "c2.bmp", "c3.bmp", "c4.bmp"})
        WritePicture(oldAlbum + QStringLiteral("\\") + QLatin1String(name), 20, 10, Qt::red);
    // Turned on their side compared with the pictures on C:, 10 wide instead of 20, so a leftover
    // entry of the old album would show by its width.
    for (const char* name : {"f1.bmp", "f2.bmp"})
        WritePicture(newAlbum + QStringLiteral("\\") + QLatin1String(name), 10, 20, Qt::blue);
    StartUp();
    Control<QTabWidget>(*form, "PageControl1")->setCurrentWidget(Control<QWidget>(*form, "TabSheet2"));
    ASSERT_EQ(Control<QListWidget>(*form, "ListView1")->count(), 2);
    Control<QListWidget>(*form, "ListView1")->setCurrentRow(0);  // C:
    ASSERT_TRUE(Control<TShellTree>(*form, "ExplorerTree")->BrowseTo(oldAlbum));
    // Browsing has to have started a build, or the drive change below would interrupt nothing and
    // the test would pass without proving anything.
    ASSERT_TRUE(form->Timer1Enabled());
    // Called directly instead of waiting for the timer, so the build stops at a known halfway
    // point.
    Door(*form).ShownCatalogue().Timer1Timer();  // two of four thumbnails made

    Control<QListWidget>(*form, "ListView1")->setCurrentRow(1);  // F: while C:'s album is being built
    // Changing the drive has to stop the timer and empty rows and catalogue together; if one kept
    // its entries, the next build would add to lists of unequal length.
    EXPECT_FALSE(form->Timer1Enabled());
    EXPECT_EQ(form->RowCount(), 0);
    EXPECT_EQ(Door(*form).ShownCatalogue().Count(), 0);
    Door(*form).ShownCatalogue().Timer1Timer();  // a tick that was already due does nothing
    EXPECT_EQ(form->RowCount(), 0);

    ASSERT_TRUE(Control<TShellTree>(*form, "ExplorerTree")->BrowseTo(newAlbum));
    FinishBuild();
    ASSERT_EQ(form->RowCount(), 2);
    ASSERT_EQ(Door(*form).ShownCatalogue().Count(), 2);
    // Compares row by row, since equal counts alone would not show names standing in a different
    // order in the two lists.
    for (int row = 0; row < 2; ++row)
        EXPECT_EQ(form->RowText(row), Door(*form).ShownCatalogue().Lists().slBitMap[row]);
    EXPECT_EQ(form->RowText(0), QStringLiteral("f1.bmp"));
    // 10 is the width of the pictures on F:; an entry left over from C: would read 20.
    EXPECT_EQ(Door(*form).ShownCatalogue().Lists().slImageWidth[0], QStringLiteral("10"));

    // The cache mirrors the album's path with the drive letter as a plain folder: F:\My Daviv
    // Archive Vorna becomes F\My Daviv Archive Vorna below the cache folder.
    const QString newCache = Door(*form).ShownCatalogue().ThumbCacheFolder
        + QStringLiteral("F\\My Daviv Archive Vorna\\People\\Friends\\");
    // Accepts either kind of line end and drops empty parts, so a final line break does not count
    // as a name.
    QStringList cached = QString::fromUtf8(ReadBytes(newCache + QStringLiteral("slBitMap.phr")))
                             .split(QRegularExpression("\\r?\\n"), Qt::SkipEmptyParts);
    // Sorted because this check is about which names were saved, not about their order.
    cached.sort();
    EXPECT_EQ(cached, QStringList({"f1.bmp", "f2.bmp"}));
    // Neither the drive's archive folder nor the old album got a cache of the wrong files.
    EXPECT_FALSE(FileExists(Door(*form).ShownCatalogue().ThumbCacheFolder
                            + QStringLiteral("F\\My Daviv Archive Vorna\\slBitMap.phr")));
    // The old album's build was cut off after two of four pictures, and a list saved then would
    // have passed for the whole folder.
    EXPECT_FALSE(FileExists(Door(*form).ShownCatalogue().ThumbCacheFolder
                            + QStringLiteral("C\\My Daviv Archive Vorna\\Travel\\Cities\\slBitMap.phr")));
}

TEST_F(RibbonTest, WindowCaptionsAreTheirOwnAndTheAboutBoxHoldsItsLines)
{
    // Set before StartUp because the window's caption is made from it: "Pixvale" becomes "Pixvale
    // v.1.1".
    Application->SetTitle(QStringLiteral("Pixvale"));
    StartUp();
    EXPECT_EQ(form->windowTitle(), QStringLiteral("Pixvale v.1.1"));
    // The program's title is not Qt's display name, which the desktop appends to every title.
    EXPECT_NE(QGuiApplication::applicationDisplayName(), QStringLiteral("Pixvale"));
    EXPECT_EQ(Application->Title(), QStringLiteral("Pixvale"));

    TAboutBox about;
    // The box is never shown in this test, so its contents have to be asked for before its labels
    // can be read.
    about.EnsureContents();
    QStringList texts;
    // Labels without text are passed over, so only wording is compared, in the order in which the
    // labels are found.
    for (const QLabel* label : about.findChildren<QLabel*>())
        if (!label->text().isEmpty())
            texts << label->text();
    EXPECT_EQ(texts, QStringList({"Pixvale", "Version 1.1"}));
    EXPECT_EQ(about.windowTitle(), QStringLiteral("About"));
}

namespace {

// Stands in for the desktop: answers whether a program takes a type and
// records what it is asked to open.
class RecordingLauncher : public Win::DesktopLauncher {
public:
    // With both answers left at true this is a desktop on which everything works; a test switches
    // off the one it wants to see fail.
    bool takes = true;
    bool opens = true;
    QStringList askedTypes;
    QList<QUrl> opened;
    bool TakesType(const QString& mimeType) override
    {
        // Recorded before answering, so a refused type is still seen to have been asked about.
        askedTypes << mimeType;
        return takes;
    }
    bool OpenUrl(const QUrl& url) override
    {
        // Recorded even when the answer is false, which lets a test tell a failed attempt from no
        // attempt.
        opened << url;
        return opens;
    }
};

}  // namespace

// Help hands the help document to the desktop; only when no program takes
// PDF documents, or the desktop cannot be asked, does it say so, naming the file.
TEST_F(RibbonTest, HelpOpensTheHelpDocumentOnTheDesktopAndNamesItWhenNothingTakesPdf)
{
    MakeFolder(QStringLiteral("C:\\program"));
    WriteBytes(QStringLiteral("C:\\program\\pixvale_help.pdf"), "%PDF-1.4\n%%EOF\n");
    // Set before StartUp so that the window already starts with this program folder. Native turns
    // the path into the one the host's file system uses.
    ScopedEnv program("PIXVALE_PROGRAM_FOLDER", QFile::encodeName(Native(QStringLiteral("C:\\program"))));
    StartUp();
    const QString missing
        = QStringLiteral("Sorry, but there is no Adobe Acrobat or Adobe Acrobat Reader is installed on your system.\r"
                         "C:\\program\\pixvale_help.pdf");
    const QUrl document = QUrl::fromLocalFile(Native(QStringLiteral("C:\\program\\pixvale_help.pdf")));
    struct Case {
        bool takes, opens;
        QList<QUrl> opened;
        QStringList messages;
    };
    // The lists tell the two failures apart: when the type is refused nothing is opened, but when
    // opening fails the attempt is still on record. The message is the same for both.
    const Case cases[] = {
        {true, true, {document}, {}},          // a PDF viewer opens it
        {false, true, {}, {missing}},          // no program takes PDF documents
        {true, false, {document}, {missing}},  // the desktop could not be asked
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.messages.size());
        // New for each case, so its lists start empty, and declared before the seam, so it is
        // still alive when the seam is taken down.
        RecordingLauncher desktop;
        desktop.takes = c.takes;
        desktop.opens = c.opens;
        Win::ScopedDesktopLauncher seam(desktop);
        // Messages add up over the cases, so their number is noted first and mid(shown) below
        // looks at the new ones alone.
        const qsizetype shown = MessageTexts().size();
        form->findChild<QToolButton*>(QStringLiteral("ToolButton152"))->click();
        // The whole list is compared, so the type must be asked about exactly once per click.
        EXPECT_EQ(desktop.askedTypes, QStringList{QStringLiteral("application/pdf")});
        EXPECT_EQ(desktop.opened, c.opened);
        EXPECT_EQ(MessageTexts().mid(shown), c.messages);
        // The first case brings no message, and back() on an empty list would be undefined.
        if (!c.messages.isEmpty()) {
            EXPECT_EQ(dialogs->Messages().back().caption, QStringLiteral("Warning"));
        }
    }
    // Without the document nothing is opened and nothing is said.
    QFile::remove(document.toLocalFile());
    // Both answers stay at true here, so if nothing is opened the reason is the removed file and
    // not the desktop.
    RecordingLauncher desktop;
    Win::ScopedDesktopLauncher seam(desktop);
    const qsizetype shown = MessageTexts().size();
    form->findChild<QToolButton*>(QStringLiteral("ToolButton152"))->click();
    EXPECT_TRUE(desktop.opened.isEmpty());
    EXPECT_EQ(MessageTexts().size(), shown);
}
