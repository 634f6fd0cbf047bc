// The quick save over a table of temporary drives: albums chosen from the
// category menus take the selected files into the archive, copied or moved,
// with the album folders made on first use and shown in the archive tree.
#include "WindowFixture.h"

#include "main/catalogue/CacheFiles.h"
#include "main/foldertree/ShellTree.h"
#include "main/quicksave/ButManager.h"
#include "platform/classes/FileSearch.h"
#include "platform/core/Paths.h"
#include "platform/core/SafeWrite.h"
#include "platform/forms/Dialogs.h"
#include "tests/main/window/MainDoor.h"
#include "tests/support/Files.h"
#include "tests/support/WindowControls.h"

#include <QApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QMenu>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>
#include <QTreeWidgetItem>
#include <cerrno>

namespace {

// Runs quick saves through the real main window: a test puts pictures on temporary drives, starts
// the window, selects rows by name and triggers an album's menu item. The outcome is then read
// back from the disk, from the cache files of the folders and from what the window shows, so a
// save that updates one and forgets another fails. Whatever the start-up has to find, such as the
// archive folder or the settings file, must be written before StartUp runs. The checks follow
// straight after the trigger, so a save has to be complete when trigger() returns.
const QString Photos = QStringLiteral("C:\\photos\\");
// Unlike Photos this has no closing backslash, so paths below it must add their own separator.
const QString Archive = QStringLiteral("C:\\My Daviv Archive Vorna");

class QuickSaveTest : public WindowFixture {
protected:
    // Starts up with an archive on C: (unless told otherwise) and shows a
    // folder of pictures named as given, each of its own size.
    void ShowPictures(const QString& folder, const QStringList& names, bool withArchive = true)
    {
        // Made before StartUp so that the window finds an archive; passing false leaves the drives
        // without one.
        if (withArchive)
            MakeFolder(Archive);
        MakeFolder(folder);
        // The index sets the width, so a picture can be told by its size in the cache: the first
        // is 10 wide, the third 12. The hue grows by 40 a picture and must stay below 360, which
        // holds for up to nine names.
        for (int i = 0; i < names.size(); ++i)
            WritePicture(folder + names[i], 10 + i, 8, QColor::fromHsv(40 * i, 200, 200));
        StartUp();
        // The folder must end in a backslash, since its last character is cut off for the tree. A
        // failed assertion leaves only this helper, not the test that called it.
        ASSERT_TRUE(Control<TShellTree>(*form, "Treeview1")->BrowseTo(folder.chopped(1)));
        FinishBuild();
    }

    // Every picture file on the drives but the data folder's, as native paths below the drives' folder.
    QStringList AllPictures() const
    {
        // Only *.bmp files count, so a saved JPEG would not show up here. Paths are cut after the
        // temporary folder and start with a slash, and they are sorted because the iterator
        // promises no order; two calls can therefore be compared directly.
        QStringList found;
        QDirIterator it(temp.path(), {QStringLiteral("*.bmp")}, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next().mid(temp.path().size());
            if (!path.startsWith(QStringLiteral("/d/appdata/")))
                found << path;
        }
        found.sort();
        return found;
    }

    // The folders (drive paths, ending in a backslash) that hold pictures
    // which were not among before: where a quick save put its files.
    QStringList FoldersGaining(const QStringList& before) const
    {
        // The list given must come from AllPictures before the save, as the paths are compared in
        // that same form. A folder is listed once however many files it gained.
        QStringList folders;
        for (const QString& path : AllPictures()) {
            const QString folder = ExtractFilePath(ToDrivePath(temp.path() + path));
            if (!before.contains(path) && !folders.contains(folder))
                folders << folder;
        }
        return folders;
    }

    // The album item of category n's menu with that caption.
    QAction* Album(int category, const QString& caption) const
    {
        // Items are matched by AlbumItemCaption, not by their displayed text. Callers trigger the
        // result at once, so the caption has to exist in that category's menu; a missing one is
        // recorded by name before null is returned.
        for (QAction* item : AlbumMenu(*form, category)->actions())
            if (TForm1::AlbumItemCaption(item) == caption)
                return item;
        ADD_FAILURE() << "no album " << caption.toStdString();
        return nullptr;
    }

    // The captions of a node's children as the tree holds them now (nothing is read).
    static QStringList Children(const QTreeWidgetItem* node)
    {
        // A null node gives an empty list, because the loop condition tests it first.
        QStringList captions;
        for (int i = 0; node && i < node->childCount(); ++i)
            captions << node->child(i)->text(0);
        return captions;
    }
};

TEST_F(QuickSaveTest, WithoutAnArchiveTheArchivePageComesForwardAndNothingIsCopied)
{
    ShowPictures(Photos, {"a.bmp"}, false);
    // Something must be selected here: with an empty selection the save ends without a message,
    // and the missing archive would not be what is tested.
    Select({"a.bmp"});
    const QStringList before = AllPictures();
    Album(1, "City")->trigger();

    EXPECT_EQ(Control<QTabWidget>(*form, "PageControl1")->currentWidget(), Control<QWidget>(*form, "TabSheet2"));
    ASSERT_EQ(dialogs->Messages().size(), 1u);
    EXPECT_EQ(dialogs->Messages()[0].text,
              QStringLiteral("The Daviv Archive not found on disks!\r  You must create Daviv Archive:\r"
                             "  Press button 'Create New Archive'."));
    EXPECT_EQ(dialogs->Messages()[0].results, std::vector<int>({IDOK}));
    EXPECT_EQ(AllPictures(), before);
}

TEST_F(QuickSaveTest, WithNothingSelectedNothingHappens)
{
    ShowPictures(Photos, {"a.bmp"});
    // The archive exists in this test, so the empty selection alone is what stops the save.
    Select({});
    Album(1, "City")->trigger();
    EXPECT_TRUE(MessageTexts().isEmpty());
    // Not even the category folder may be made when there is nothing to save.
    EXPECT_TRUE(QDir(Native(Archive)).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).isEmpty());
}

TEST_F(QuickSaveTest, CopyMakesTheAlbumFolderFillsItsCacheAndShowsItInTheArchiveTree)
{
    ShowPictures(Photos, {"a.bmp", "b.bmp", "c.bmp"});
    const QTreeWidgetItem* root = Control<TShellTree>(*form, "ExplorerTree")->topLevelItem(0);
    ASSERT_NE(root, nullptr);
    EXPECT_TRUE(Children(root).isEmpty());
    // Leaving out b.bmp in the middle shows that the save goes by the selection and not by a run
    // of rows.
    Select({"a.bmp", "c.bmp"});
    const QStringList before = AllPictures();
    Album(1, "Sea, rivers")->trigger();

    const QString album = Archive + QStringLiteral("\\Landscapes\\Sea, rivers\\");
    EXPECT_EQ(Files(album), QStringList({"a.bmp", "c.bmp"}));
    EXPECT_EQ(ReadBytes(album + "c.bmp"), ReadBytes(Photos + "c.bmp"));
    EXPECT_EQ(CacheLines(album, CacheFiles::BitMap), QStringList({"a.bmp", "c.bmp"}));
    // These are the widths ShowPictures gave to indexes 0 and 2: 10 + 0 and 10 + 2.
    EXPECT_EQ(CacheLines(album, CacheFiles::ImageWidth), QStringList({"10", "12"}));
    // Compares all the drives with the state before, so a stray copy in any other folder would be
    // seen.
    EXPECT_EQ(FoldersGaining(before), QStringList({album}));
    EXPECT_EQ(Control<QLabel>(*form, "sPanel4")->text(), Archive);
    // The new folders are in the archive tree without reading it again here.
    root = Control<TShellTree>(*form, "ExplorerTree")->topLevelItem(0);
    // The root is fetched again above so that this check does not depend on the earlier item
    // having survived the save.
    EXPECT_EQ(Children(root), QStringList({"Landscapes"}));
    EXPECT_NE(Control<TShellTree>(*form, "ExplorerTree")->NodeOfPath(album, true), nullptr);
    // The shown folder stays as it was.
    EXPECT_EQ(Rows(), QStringList({"a.bmp", "b.bmp", "c.bmp"}));
    EXPECT_EQ(Files(Photos), QStringList({"a.bmp", "b.bmp", "c.bmp"}));
    EXPECT_EQ(Door(*form).ShownCatalogue().CurrentFolder(), Photos);
    // The panel and the lock on the folder trees must both be gone once the save is over, or the
    // window would stay blocked.
    EXPECT_FALSE(Control<TPanel>(*form, "Panel14")->isVisibleTo(form.get()));
    EXPECT_FALSE(Door(*form).FolderTreesLocked());
    EXPECT_TRUE(MessageTexts().isEmpty());

    // Again into the same album: the copies take free names.
    Select({"a.bmp"});
    Album(1, "Sea, rivers")->trigger();
    // a.bmp is already taken in the album, so the second copy becomes a_1.bmp and the first is not
    // overwritten.
    EXPECT_EQ(Files(album), QStringList({"a.bmp", "a_1.bmp", "c.bmp"}));
}

TEST_F(QuickSaveTest, EveryCategoryWritesIntoItsOwnFolder)
{
    // The album is the menu caption, and the folder is the path expected below the archive,
    // category folder first. The doubled ampersand in "Hobby && leisure" is part of the folder
    // name on the disk.
    struct Case {
        int category;
        const char* album;
        const char* folder;
    };
    const Case cases[] = {
        {1, "City", "Landscapes\\City"},
        {2, "My family", "People\\My family"},
        {3, "Historical", "Architecture\\Historical"},
        {4, "Pets", "Animals\\Pets"},
        {5, "My garden", "Plants\\My garden"},
        {6, "Reporting", "Travel\\Reporting"},
        {7, "Transport accident", "Incidents\\Transport accident"},
        {8, "Football", "Sport\\Football"},
        {9, "Ancient machinery", "Machinery\\Ancient machinery"},
        {10, "Aviation", "Transport\\Aviation"},
        {11, "Phisical training", "Health\\Phisical training"},
        {12, "Exhibition", "Art\\Exhibition"},
        {13, "Abstract art", "Modern art\\Abstract art"},
        {14, "Exact science", "Science\\Exact science"},
        {15, "Model making", "Hobby && leisure\\Model making"},
        {16, "Objects", "Daviv technology\\Objects"},
        {17, "Exclusive", "Favorites\\Exclusive"},
        {18, "For processing", "Basket\\For processing"},
    };
    ShowPictures(Photos, {"a.bmp"});
    // One selection serves every save below, so a copy must leave the selection as it was.
    Select({"a.bmp"});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.folder);
        Album(c.category, QString::fromLatin1(c.album))->trigger();
        EXPECT_EQ(Files(Archive + "\\" + QString::fromLatin1(c.folder)), QStringList({"a.bmp"}));
    }
    // Hidden buttons keep their folders: the caption comes from the category, not from the button.
    form->SetCategoryButtonShown(15, false);
    Album(15, "Walk")->trigger();
    EXPECT_EQ(Files(Archive + "\\Hobby && leisure\\Walk"), QStringList({"a.bmp"}));
    // Still 18, one for each category: "Walk" went into the folder that category 15 had already
    // made.
    EXPECT_EQ(QDir(Native(Archive)).entryList(QDir::Dirs | QDir::NoDotAndDotDot).size(), 18);
    EXPECT_TRUE(MessageTexts().isEmpty());
}

TEST_F(QuickSaveTest, MoveTakesTheFilesOutOfTheListAndTheShownCache)
{
    ShowPictures(Photos, {"a.bmp", "b.bmp", "c.bmp"});
    // Read before the move, because the source is gone afterwards.
    const QByteArray picture = ReadBytes(Photos + "b.bmp");
    // Ticking this box turns the quick save from copying into moving.
    Control<QCheckBox>(*form, "CheckBox1")->click();
    Select({"b.bmp", "c.bmp"});
    Album(4, "Wild")->trigger();

    const QString album = Archive + QStringLiteral("\\Animals\\Wild\\");
    EXPECT_EQ(Files(album), QStringList({"b.bmp", "c.bmp"}));
    EXPECT_EQ(ReadBytes(album + "b.bmp"), picture);
    EXPECT_EQ(Files(Photos), QStringList({"a.bmp"}));
    EXPECT_EQ(Rows(), QStringList({"a.bmp"}));
    EXPECT_EQ(CacheLines(Photos, CacheFiles::BitMap), QStringList({"a.bmp"}));
    EXPECT_EQ(CacheLines(album, CacheFiles::BitMap), QStringList({"b.bmp", "c.bmp"}));
    EXPECT_TRUE(Control<QCheckBox>(*form, "CheckBox1")->isChecked());  // it stays ticked for the next save
    EXPECT_TRUE(MessageTexts().isEmpty());
}

TEST_F(QuickSaveTest, AMoveCutShortKeepsEverySourceAndTheMarksOfTheFilesThatArrived)
{
    ShowPictures(Photos, {"ax.bmp", "bx.bmp", "cx.bmp"});
    const QByteArray first = ReadBytes(Photos + "ax.bmp");
    const QByteArray last = ReadBytes(Photos + "cx.bmp");
    // Ticks the first and third files only, then widens the selection to all three for the move.
    // The marks are thus 1, 0, 1, and the middle 0 shows whether each mark follows its own file.
    Select({"ax.bmp", "cx.bmp"});
    Door(*form).ShownCatalogue().TickSelected(true);
    Select({"ax.bmp", "bx.bmp", "cx.bmp"});
    Control<QCheckBox>(*form, "CheckBox1")->click();
    {
        // The third file cannot take its place.
        WriteFault fault(EIO, QStringLiteral("x.bmp"), 2, WriteFault::Rename);
        Album(4, "Wild")->trigger();
    }
    const QString album = Archive + QStringLiteral("\\Animals\\Wild\\");
    // Looks at every name in the album, so a half-written leftover of cx.bmp would fail here too.
    EXPECT_EQ(AllNamesIn(Native(album)), QStringList({"ax.bmp", "bx.bmp"}));
    EXPECT_EQ(ReadBytes(album + "ax.bmp"), first);
    // Only the files that arrived lose their source; the one that failed stays on the disk and in
    // the list.
    EXPECT_EQ(Files(Photos), QStringList({"cx.bmp"}));
    EXPECT_EQ(ReadBytes(Photos + "cx.bmp"), last);
    EXPECT_EQ(Rows(), QStringList({"cx.bmp"}));
    EXPECT_EQ(CacheLines(album, CacheFiles::BitMap), QStringList({"ax.bmp", "bx.bmp"}));
    // Of the marks 1, 0, 1 the first two arrived with ax.bmp and bx.bmp.
    EXPECT_EQ(CacheLines(album, CacheFiles::Favorites), QStringList({"1", "0"}));
    ASSERT_EQ(MessageTexts().size(), 1);
    EXPECT_TRUE(MessageTexts()[0].startsWith(QStringLiteral("These files were not moved:\r")))
        << MessageTexts()[0].toStdString();
}

TEST_F(QuickSaveTest, IntoTheShownAlbumCopiesBesideAndMovesNothing)
{
    const QString album = Archive + QStringLiteral("\\Landscapes\\Forest\\");
    MakeFolder(album);
    WritePicture(album + "a.jpg", 12, 9, Qt::darkGreen);
    WritePicture(album + "b.bmp", 10, 9, Qt::blue);
    StartUp();
    // The archive tree is on this page, so it is brought forward before the tree is browsed.
    Control<QTabWidget>(*form, "PageControl1")->setCurrentWidget(Control<QWidget>(*form, "TabSheet2"));
    ASSERT_TRUE(Control<TShellTree>(*form, "ExplorerTree")->BrowseTo(album.chopped(1)));
    FinishBuild();
    ASSERT_EQ(Rows(), QStringList({"a.jpg", "b.bmp"}));

    Select({"a.jpg"});
    Album(1, "Forest")->trigger();
    // Source and target are the same folder here, so the copy needs a free name beside the
    // original, and the shown list has to gain the new row.
    EXPECT_EQ(Files(album), QStringList({"a.jpg", "a_1.jpg", "b.bmp"}));
    EXPECT_EQ(Rows(), QStringList({"a.jpg", "a_1.jpg", "b.bmp"}));
    EXPECT_EQ(Door(*form).ShownCatalogue().CurrentFolder(), album);

    Select({"b.bmp"});
    // The copy made above moved b.bmp down: a.jpg is 0, a_1.jpg is 1 and b.bmp is 2. Clicking it
    // loads the preview, which the check after the move relies on.
    form->SetItemIndex(2);
    form->ThumbListViewClick();
    ASSERT_NE(Control<TImage>(*form, "Image1")->Picture.Graphic(), nullptr);
    Control<QCheckBox>(*form, "CheckBox1")->click();
    Select({"a.jpg", "b.bmp"});
    Album(1, "Forest")->trigger();
    // Moving files into the folder they are already in must neither rename nor delete them.
    EXPECT_EQ(Files(album), QStringList({"a.jpg", "a_1.jpg", "b.bmp"}));
    EXPECT_EQ(Rows(), QStringList({"a.jpg", "a_1.jpg", "b.bmp"}));
    // The preview held a picture just before, so an empty one shows that the move let go of it
    // even though no file changed place.
    EXPECT_EQ(Control<TImage>(*form, "Image1")->Picture.Graphic(), nullptr);
    EXPECT_TRUE(MessageTexts().isEmpty());
}

TEST_F(QuickSaveTest, AnAlbumFolderThatCannotBeMadeIsReportedAndNothingMoves)
{
    ShowPictures(Photos, {"a.bmp", "b.bmp"});
    // A plain file with the category's name stands where the folder should go, so the album folder
    // below it cannot be created.
    WriteBytes(Archive + "\\Landscapes", "a plain file");
    Control<QCheckBox>(*form, "CheckBox1")->click();
    Select({"a.bmp", "b.bmp"});
    const QStringList before = AllPictures();
    Album(1, "City")->trigger();

    ASSERT_EQ(MessageTexts().size(), 1);
    EXPECT_EQ(MessageTexts()[0],
              QStringLiteral("Cannot create the album folder \"C:\\My Daviv Archive Vorna\\Landscapes\\City\"."));
    // The move is ticked and both files are selected, so this shows that the folder is made before
    // any source is touched.
    EXPECT_EQ(AllPictures(), before);
    EXPECT_EQ(Rows(), QStringList({"a.bmp", "b.bmp"}));
    EXPECT_EQ(ReadBytes(Archive + "\\Landscapes"), QByteArray("a plain file"));
}

TEST_F(QuickSaveTest, AlbumCaptionsThatLeaveTheArchiveAreRefused)
{
    // Captions written into the settings file by hand.
    WriteBytes(AppData + QStringLiteral("\\VazivEvurude.ini"),
               QByteArray("[PP2]\r\nup=..\r\nout=..\\..\\photos\r\nslash=x/../../../escape\r\ndot=.\r\n"));
    ShowPictures(Photos, {"a.bmp"});
    Select({"a.bmp"});
    const QStringList before = AllPictures();
    // Joined to the archive's "People" folder, ".." would be the archive itself, "..\..\photos"
    // would be C:\photos, "x/../../../escape" would be C:\escape, and "." would be "People"
    // itself. Both kinds of slash are covered.
    for (const char* caption : {"..", "..\\..\\photos", "x/../../../escape", "."}) {
        SCOPED_TRACE(caption);
        // Messages pile up over the loop, so each round expects exactly one more than it started
        // with.
        const int seen = int(MessageTexts().size());
        Album(2, QString::fromLatin1(caption))->trigger();
        ASSERT_EQ(MessageTexts().size(), seen + 1);
        EXPECT_EQ(MessageTexts().last(),
                  QStringLiteral("The album \"") + caption
                      + QStringLiteral("\" cannot be a folder of the Daviv Archive!"));
    }
    EXPECT_EQ(AllPictures(), before);
    // The refusal has to come before the category folder is made, so the archive stays empty.
    EXPECT_TRUE(QDir(Native(Archive)).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).isEmpty());
}

TEST_F(QuickSaveTest, PanelControlsAndTheManagerCommand)
{
    ShowPictures(Photos, {"a.bmp"});
    EXPECT_EQ(Control<QWidget>(*form, "Panel5")->width(), 158);
    EXPECT_EQ(Control<QWidget>(*form, "Panel11")->palette().color(QPalette::Window), QColor(Qt::white));
    Control<QCheckBox>(*form, "CheckBox1")->click();
    EXPECT_EQ(Control<QWidget>(*form, "Panel11")->palette().color(QPalette::Window), QColor(224, 224, 224));
    Control<QCheckBox>(*form, "CheckBox1")->click();
    EXPECT_EQ(Control<QWidget>(*form, "Panel11")->palette().color(QPalette::Window), QColor(Qt::white));

    // The category list shows whole buttons and scrolls a button at a time,
    // at the starting size and at others.
    const QScrollArea* list = form->findChild<QScrollArea*>(QStringLiteral("ScrollBox2"));
    ASSERT_NE(list, nullptr);
    // A button and the one-pixel gap below it.
    const int pitch = form->findChild<QToolButton*>(QStringLiteral("LMDSpeedButton1"))->height() + 1;
    // Zero keeps the window at its starting height; odd heights such as 641 and 733 check that the
    // list is rounded to whole buttons.
    for (const int height : {0, 600, 641, 733, 1000}) {
        SCOPED_TRACE(height);
        if (height > 0)
            form->resize(form->width(), height);
        // Lets the resize and the layout take effect before the list is measured.
        QApplication::processEvents();
        const QScrollBar* bar = list->verticalScrollBar();
        // The last visible button shows no gap, hence the 1 added. With a pitch of 25, four whole
        // buttons would take 4 * 25 - 1 = 99 pixels, and 99 + 1 divides evenly.
        EXPECT_EQ((list->viewport()->height() + 1) % pitch, 0) << list->viewport()->height();
        EXPECT_EQ(bar->singleStep(), pitch);
        if (height == 600) {
            EXPECT_GT(bar->maximum(), 0);  // 18 buttons do not fit
        }
        // A range of whole pitches makes the last scroll step end on a button's edge; 0, when
        // everything fits, passes as well.
        EXPECT_EQ(bar->maximum() % pitch, 0) << bar->maximum();
    }

    ASSERT_TRUE(form->QuickSaveOpen());  // open on a first start
    Control<QToolButton>(*form, "LMDSpeedButton19")->click();
    EXPECT_FALSE(form->QuickSaveOpen());
    EXPECT_EQ(Control<QToolButton>(*form, "LMDSpeedButton19")->toolTip(), QStringLiteral("Open Quick Save"));
    // The panel was closed by a real click and is opened by calling the handler, so both ways have
    // to switch the same state and tooltip.
    form->LMDSpeedButton19Click();
    EXPECT_TRUE(form->QuickSaveOpen());
    EXPECT_EQ(Control<QToolButton>(*form, "LMDSpeedButton19")->toolTip(), QStringLiteral("Close Quick Save"));

    // "Edit Quick Save Manager..." and the "Common..." menu's item show the manager.
    EXPECT_EQ(WindowShortcut(QStringLiteral("ToolButton31Click")), QKeySequence(QStringLiteral("Ctrl+B")));
    QStringList captions;
    // The command sits on a menu action and on a tool button; the button is known by its tooltip,
    // so each kind is read differently. The order of the controls is checked too.
    for (QObject* control : form->CommandControls(QStringLiteral("ToolButton31Click"))) {
        if (auto* item = qobject_cast<QAction*>(control))
            captions << item->text();
        else if (auto* button = qobject_cast<QToolButton*>(control))
            captions << button->toolTip();
    }
    EXPECT_EQ(captions, QStringList({"Edit Quick Save Manager...", "Quick Save Manager..."}));
    EXPECT_TRUE(form->RunCommand(QStringLiteral("ToolButton31Click")));
    ASSERT_EQ(dialogs->Forms().size(), 1u);
    // The form shown must be the manager the fixture already holds, not a new one.
    EXPECT_EQ(dialogs->Forms()[0].form, manager.get());
    EXPECT_EQ(dialogs->Forms()[0].caption, QStringLiteral("Edit Quick Save Manager Preferences"));
}

}  // namespace
