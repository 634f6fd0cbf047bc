// The folder and archive commands as the window runs them: Browse to Folder,
// Delete and Rename Folder, Create New Archive, Delete Album(s), the history
// combos, media coming and going, and "View Exif" with the embedded thumbnail.
#include "WindowFixture.h"

#include "formats/exif/window/ExifForm.h"
#include "main/dialogs/CreateFolderForm.h"
#include "main/dialogs/DirectoryDialog.h"
#include "main/folders/DeviceWatch.h"
#include "main/foldertree/ShellTree.h"
#include "platform/classes/FileSearch.h"
#include "platform/forms/Dialogs.h"
#include "tests/main/window/MainDoor.h"
#include "tests/support/Environment.h"
#include "tests/support/Fixtures.h"
#include "tests/support/WindowControls.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QSettings>
#include <QUrl>
#include <optional>

namespace {

// Archive drives are recognised in these tests by a folder of this name at the drive's root: with
// it on C: and F:, ListView1 lists "C:\" and "F:\". Album paths are built as drive, this name,
// then the album's own path, such as \Travel\Cities.
const QString ArchiveName = QStringLiteral("My Daviv Archive Vorna");

// Keeps the order of the combo, so comparing the result with a list also catches a wrong order, a
// duplicate or a stale entry.
QStringList ComboItems(const QComboBox* combo)
{
    QStringList items;
    for (int i = 0; i < combo->count(); ++i)
        items << combo->itemText(i);
    return items;
}

QStringList DriveItems(const QListWidget* list)
{
    QStringList items;
    for (int i = 0; i < list->count(); ++i)
        items << list->item(i)->text();
    return items;
}

// Reads the tree by position: the first top-level item must exist and its first child must be the
// computer node, whose direct children are the drives. Call it once the window has filled the
// tree.
QStringList ComputerDrives(const TShellTree& tree)
{
    QStringList drives;
    const QTreeWidgetItem* computer = tree.topLevelItem(0)->child(0);
    for (int i = 0; i < computer->childCount(); ++i)
        drives << TShellTree::PathOf(computer->child(i));
    return drives;
}

class FolderCommandsTest : public WindowFixture {
protected:
    // The variable is set before a test calls StartUp or CreateWindow, so the window's delete
    // commands find the Trash under the temporary folder and not under the user's own data folder.
    void SetUp() override
    {
        WindowFixture::SetUp();
        // The Trash of the test's own: the data folder beside the drives.
        dataHome_.emplace("XDG_DATA_HOME", QFile::encodeName(temp.path() + "/xdg"));
    }

    // The reverse of SetUp: the base fixture is torn down while XDG_DATA_HOME still points at the
    // temporary folder, and the override ends after that.
    void TearDown() override
    {
        WindowFixture::TearDown();
        dataHome_.reset();
    }

    // The desktop Trash layout: deleted items lie in files/ under the data folder's Trash, and
    // each has a record in info/ with the same name plus ".trashinfo". Pass a path relative to
    // Trash, such as "files/c".
    QString Trash(const QString& relative) const { return temp.path() + "/xdg/Trash/" + relative; }

    // Numbers the pictures from zero: a count of 2 writes p0.bmp and p1.bmp. Tests rely on these
    // names and on the count when they check rows and the file numbers in questions.
    void FillFolder(const QString& folder, int count)
    {
        MakeFolder(folder);
        for (int i = 0; i < count; ++i)
            WritePicture(folder + QStringLiteral("\\p%1.bmp").arg(i), 24, 16, Qt::green);
    }

    // Selects the folder in the tree, as a user would, and completes the build, so that rows can
    // be checked at once. A failed assertion here leaves this helper but not the calling test,
    // which then goes on with the folder shown before.
    void ShowFolder(const QString& folder)
    {
        ASSERT_TRUE(Control<TShellTree>(*form, "Treeview1")->BrowseTo(folder));
        FinishBuild();
    }

    // QFile::copy does not overwrite, so copying the same fixture twice into one folder fails the
    // assertion.
    void CopyFixture(const QString& name, const QString& folder)
    {
        MakeFolder(folder);
        ASSERT_TRUE(
            QFile::copy(FixtureFile(QStringLiteral("exif/") + name), Native(folder + QStringLiteral("\\") + name)));
    }

    // Chooses the drive of the archive creation dialog's item index and presses OK.
    void ChooseArchiveDriveItem(int index)
    {
        // The callback is stored and runs when the dialog opens, so call this before the command
        // that opens it; the index is captured by value because this function has returned by
        // then. QComboBox does not emit activated when its index is set from code, hence the
        // direct call of the select handler.
        dialogs->OnFormOf<TCreateFolderForm>([index](TCreateFolderForm& f) {
            f.ComboBox1->setCurrentIndex(index);
            f.ComboBox1Select();
            f.OKButton->click();
        });
    }

private:
    // Optional so that it can be made in SetUp and destroyed at a chosen point of TearDown, after
    // the base fixture's own clean-up.
    std::optional<ScopedEnv> dataHome_;
};

// Checked on a freshly created window, before the test has chosen any folder.
TEST_F(FolderCommandsTest, TheFolderCommandsAreEnabled)
{
    CreateWindow();
    for (QToolButton* button :
         {Control<QToolButton>(*form, "SpeedButton3"), Control<QToolButton>(*form, "SpeedButton4"),
          Control<QToolButton>(*form, "SpeedButton6"), Control<QToolButton>(*form, "ToolButton5"),
          Control<QToolButton>(*form, "ToolButton10"), Control<QToolButton>(*form, "ToolButton27")})
        EXPECT_TRUE(button->isEnabled()) << button->objectName().toStdString();
}

// Takes the dialog through three visits: cancelled after moving its tree, accepted on another
// folder, and accepted on the folder already shown. Each callback is prepared before the click
// that opens the dialog.
TEST_F(FolderCommandsTest, BrowseToFolderShowsTheChosenFolderAndCancelKeepsTheShownOne)
{
    FillFolder(QStringLiteral("C:\\one"), 1);
    FillFolder(QStringLiteral("C:\\two"), 2);
    StartUp();
    ShowFolder(QStringLiteral("C:\\one"));

    dialogs->OnFormOf<TDirectoryDialogForm>([](TDirectoryDialogForm& f) {
        // The dialog must open on the folder the window shows. Its tree is then moved to C:\two
        // before the cancel, to prove that browsing inside the dialog does not move the window.
        EXPECT_EQ(f.DirectTree->SelectedPath(), QStringLiteral("C:\\one"));
        f.DirectTree->BrowseTo(QStringLiteral("C:\\two"));
        f.ModalResult = mrCancel;
    });
    form->SpeedButton3Click();
    EXPECT_EQ(Door(*form).ShownCatalogue().CurrentFolder(), QStringLiteral("C:\\one\\"));
    EXPECT_EQ(form->RowCount(), 1);
    // The trees are locked around the dialog, and the cancel path has to release them as well as
    // the OK path.
    EXPECT_FALSE(Door(*form).FolderTreesLocked());

    dialogs->OnFormOf<TDirectoryDialogForm>([](TDirectoryDialogForm& f) {
        f.DirectTree->BrowseTo(QStringLiteral("C:\\two"));
        f.OKButton->click();
    });
    form->SpeedButton3Click();
    FinishBuild();
    EXPECT_FALSE(Door(*form).FolderTreesLocked());
    EXPECT_EQ(Door(*form).ShownCatalogue().CurrentFolder(), QStringLiteral("C:\\two\\"));
    EXPECT_EQ(Control<TShellTree>(*form, "Treeview1")->SelectedPath(), QStringLiteral("C:\\two"));
    EXPECT_EQ(form->RowCount(), 2);

    // The shown folder chosen again is read again: a new picture joins it.
    WritePicture(QStringLiteral("C:\\two\\p9.bmp"), 24, 16, Qt::blue);
    // No browsing here: the dialog opens on C:\two, so OK returns the folder already shown. The
    // rows going from 2 to 3 prove that it is read again and not skipped as unchanged.
    dialogs->OnFormOf<TDirectoryDialogForm>([](TDirectoryDialogForm& f) { f.OKButton->click(); });
    form->SpeedButton3Click();
    FinishBuild();
    EXPECT_EQ(form->RowCount(), 3);
    EXPECT_EQ(Control<TPanel>(*form, "Panel24")->Caption(), QStringLiteral("p0.bmp"));
    // Nothing prepared is left over, so each of the three dialogs really opened.
    EXPECT_EQ(dialogs->Unused(), 0u);
}

// D:\keep is visited first so that the history has another entry left to show once C:\old is gone.
TEST_F(FolderCommandsTest, DeleteFolderRemovesFolderAndCacheAndRefusesADriveRoot)
{
    FillFolder(QStringLiteral("D:\\keep"), 1);
    FillFolder(QStringLiteral("C:\\old"), 2);
    // A hidden subfolder has to go with its parent. It holds no files, so the question still
    // speaks of 2.
    MakeFolder(QStringLiteral("C:\\old\\.dotted"));
    StartUp();
    ShowFolder(QStringLiteral("D:\\keep"));
    ShowFolder(QStringLiteral("C:\\old"));
    // The cache mirrors the folder's path without the drive's colon: C:\old is kept under C\old.
    const QString cache = Door(*form).ShownCatalogue().ThumbCacheFolder + QStringLiteral("C\\old");
    ASSERT_TRUE(DirectoryExists(cache));

    // Cancel keeps everything.
    dialogs->AnswerMessage(mrCancel);
    form->SpeedButton4Click();
    EXPECT_TRUE(DirectoryExists(QStringLiteral("C:\\old")));
    EXPECT_EQ(form->RowCount(), 2);

    dialogs->AnswerMessage(mrYes);
    form->SpeedButton4Click();
    ASSERT_EQ(dialogs->Messages().size(), 2u);
    // This is the second message, since the cancelled attempt asked as well.
    EXPECT_EQ(dialogs->Messages()[1].text, QStringLiteral("Delete the folder \"old\" with its 2 files?"));
    EXPECT_FALSE(DirectoryExists(QStringLiteral("C:\\old")));
    EXPECT_FALSE(DirectoryExists(cache));
    // The selection falls back to the parent of the deleted folder, here the drive root, which has
    // no pictures of its own and so gives no rows.
    EXPECT_EQ(Control<TShellTree>(*form, "Treeview1")->SelectedPath(), QStringLiteral("C:\\"));
    EXPECT_EQ(Door(*form).ShownCatalogue().CurrentFolder(), QStringLiteral("C:\\"));
    EXPECT_EQ(form->RowCount(), 0);
    // The deleted folder leaves the history, and the root that is now shown does not enter it. The
    // combo therefore names D:\keep while the tree stands on C:\.
    EXPECT_EQ(ComboItems(Control<QComboBox>(*form, "ComboBox2")), QStringList({"D:\\keep"}));
    EXPECT_EQ(Control<QComboBox>(*form, "ComboBox2")->currentText(), QStringLiteral("D:\\keep"));

    // The drive root is refused before anything is asked.
    form->SpeedButton4Click();
    ASSERT_EQ(dialogs->Messages().size(), 3u);
    EXPECT_EQ(dialogs->Messages()[2].text, QStringLiteral("\"C:\\\" is the root of a drive and cannot be deleted."));
    EXPECT_TRUE(FileExists(QStringLiteral("D:\\keep\\p0.bmp")));
    EXPECT_TRUE(DirectoryExists(QStringLiteral("C:\\")));
}

// The folder highlighted, the folder shown and the folder deleted must be one and the same, even
// when the highlight moves during a load.
TEST_F(FolderCommandsTest, KeysArrivingWhileAFolderLoadsMoveTheHighlightAndDeleteFolderTakesIt)
{
    for (const char* folder : {"C:\\a", "C:\\b", "C:\\c", "C:\\d"})
        FillFolder(QLatin1String(folder), 3);
    // One picture a level deeper, so that the question's count and the Trash can be checked for
    // nested content.
    MakeFolder(QStringLiteral("C:\\c\\deeper"));
    WritePicture(QStringLiteral("C:\\c\\deeper\\p.bmp"), 8, 8, Qt::red);
    StartUp();
    // Each folder once, so that each later visit loads its cache and lets messages run.
    for (const char* folder : {"C:\\a", "C:\\b", "C:\\c", "C:\\d", "C:\\a"})
        ShowFolder(QLatin1String(folder));

    // Two presses of the Down key come while a's cache loads.
    for (int i = 0; i < 2; ++i)
        QCoreApplication::postEvent(Control<TShellTree>(*form, "Treeview1"),
                                    new QKeyEvent(QEvent::KeyPress, Qt::Key_Down, Qt::NoModifier));
    // The two key presses wait in the queue until the load of C:\a lets events run. They then move
    // the highlight from a to b and from b to c while that load is still going on.
    ASSERT_TRUE(Control<TShellTree>(*form, "Treeview1")->BrowseTo(QStringLiteral("C:\\a")));
    // Delivers whatever the load left in the queue before the build is completed.
    QCoreApplication::processEvents();
    FinishBuild();
    // Selected item, current item, shown folder and rows are compared separately, because a load
    // that ends late could leave one of them on C:\a.
    const QList<QTreeWidgetItem*> highlighted = Control<TShellTree>(*form, "Treeview1")->selectedItems();
    ASSERT_EQ(highlighted.size(), 1);
    EXPECT_EQ(TShellTree::PathOf(highlighted[0]), QStringLiteral("C:\\c"));
    EXPECT_EQ(Control<TShellTree>(*form, "Treeview1")->currentItem(), highlighted[0]);
    EXPECT_EQ(Door(*form).ShownCatalogue().CurrentFolder(), QStringLiteral("C:\\c\\"));
    EXPECT_EQ(Rows(), QStringList({"p0.bmp", "p1.bmp", "p2.bmp"}));

    // Delete Folder names the highlighted folder and puts it in the Trash.
    dialogs->AnswerMessage(mrYes);
    form->SpeedButton4Click();
    ASSERT_EQ(dialogs->Messages().size(), 1u);
    // Four files: three in C:\c and one in C:\c\deeper. The count includes subfolders.
    EXPECT_EQ(dialogs->Messages()[0].text, QStringLiteral("Delete the folder \"c\" with its 4 files?"));
    EXPECT_FALSE(DirectoryExists(QStringLiteral("C:\\c")));
    for (const char* kept : {"C:\\a", "C:\\b", "C:\\d"})
        EXPECT_TRUE(FileExists(QLatin1String(kept) + QStringLiteral("\\p0.bmp"))) << kept;
    // QDir::Files leaves subfolders out of this list, so the nested picture is looked for on its
    // own.
    EXPECT_EQ(QDir(Trash("files/c")).entryList(QDir::Files), QStringList({"p0.bmp", "p1.bmp", "p2.bmp"}));
    EXPECT_TRUE(QFileInfo::exists(Trash("files/c/deeper/p.bmp")));
    // The Trash record is an INI file with the group "Trash Info". Its Path is percent-encoded, so
    // it is decoded before being compared with the folder's native path.
    QSettings record(Trash("info/c.trashinfo"), QSettings::IniFormat);
    EXPECT_EQ(QUrl::fromPercentEncoding(record.value("Trash Info/Path").toByteArray()),
              Native(QStringLiteral("C:\\c")));
    EXPECT_FALSE(record.value("Trash Info/DeletionDate").toString().isEmpty());
    EXPECT_EQ(Control<TShellTree>(*form, "Treeview1")->SelectedPath(), QStringLiteral("C:\\"));

    // Where the Trash cannot take a folder, the question says so before it is gone for good.
    QDir(temp.path() + "/xdg/Trash").removeRecursively();
    // A plain file now stands where the Trash folder belongs, so nothing can be stored beneath it.
    // The real folder had to be removed first, or the file could not take its name.
    QFile blocker(temp.path() + "/xdg/Trash");
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    ShowFolder(QStringLiteral("C:\\b"));
    // Cancelled first to show that the warning comes while the folder still exists; the second
    // round answers yes and the folder goes without the Trash.
    dialogs->AnswerMessage(mrCancel);
    form->SpeedButton4Click();
    ASSERT_EQ(dialogs->Messages().size(), 2u);
    EXPECT_EQ(dialogs->Messages()[1].text,
              QStringLiteral("Delete the folder \"b\" with its 3 files?\rThe Trash cannot take it: the deletion is "
                             "permanent."));
    EXPECT_TRUE(FileExists(QStringLiteral("C:\\b\\p0.bmp")));
    dialogs->AnswerMessage(mrYes);
    form->SpeedButton4Click();
    EXPECT_FALSE(DirectoryExists(QStringLiteral("C:\\b")));
}

// No answer is prepared for the first attempt, so the input returns the name it was offered.
TEST_F(FolderCommandsTest, RenameFolderToItsOwnNameIsRefusedAndANewNameFollowsTheFolder)
{
    FillFolder(QStringLiteral("C:\\photos"), 2);
    StartUp();
    ShowFolder(QStringLiteral("C:\\photos"));

    form->SpeedButton6Click();  // OK on the name as offered
    ASSERT_EQ(dialogs->Inputs().size(), 1u);
    EXPECT_EQ(dialogs->Inputs()[0].caption, QStringLiteral("Enter New Folder Name"));
    // The unchanged name is already taken by the folder itself, which is why it meets the "exists"
    // message and nothing is renamed.
    ASSERT_EQ(dialogs->Messages().size(), 1u);
    EXPECT_EQ(dialogs->Messages()[0].text, QStringLiteral("     Directory Exists!     "));
    EXPECT_TRUE(DirectoryExists(QStringLiteral("C:\\photos")));

    dialogs->AnswerInput(QStringLiteral("holiday"));
    form->SpeedButton6Click();
    // From here the tree, the shown folder, the history and the cache must all have followed the
    // folder from photos to holiday.
    EXPECT_FALSE(DirectoryExists(QStringLiteral("C:\\photos")));
    EXPECT_TRUE(FileExists(QStringLiteral("C:\\holiday\\p1.bmp")));
    EXPECT_EQ(Control<TShellTree>(*form, "Treeview1")->SelectedPath(), QStringLiteral("C:\\holiday"));
    EXPECT_EQ(Door(*form).ShownCatalogue().CurrentFolder(), QStringLiteral("C:\\holiday\\"));
    // Shown from the cache that moved with the folder: no build.
    EXPECT_FALSE(form->Timer1Enabled());
    // The rows are there without a call of FinishBuild, so they came from the moved cache.
    EXPECT_EQ(form->RowCount(), 2);
    // The old entry is replaced and not joined by a second one, so the history still has one item.
    EXPECT_EQ(ComboItems(Control<QComboBox>(*form, "ComboBox2")), QStringList({"C:\\holiday"}));
    EXPECT_TRUE(FileExists(Door(*form).ShownCatalogue().ThumbCacheFolder + QStringLiteral("C\\holiday\\slBitMap.phr")));
    EXPECT_FALSE(DirectoryExists(Door(*form).ShownCatalogue().ThumbCacheFolder + QStringLiteral("C\\photos")));
}

TEST_F(FolderCommandsTest, FolderPropertiesOfEitherPageShowTheSelectedFolder)
{
    // No desktop file manager: the program's own window answers.
    const ScopedEnv noBus("DBUS_SESSION_BUS_ADDRESS", std::nullopt);
    FillFolder(QStringLiteral("C:\\photos"), 3);
    FillFolder(QStringLiteral("C:\\") + ArchiveName + QStringLiteral("\\Sport"), 1);
    StartUp();
    ShowFolder(QStringLiteral("C:\\photos"));
    // Collects one line from each properties window. The callback holds this list by reference, so
    // the list has to outlive both clicks.
    QStringList shown;
    const auto readProperties = [&shown](TForm& f) {
        shown << f.windowTitle() + QStringLiteral(" | ")
                + f.findChild<QLabel*>(QStringLiteral("ContentsLabel"))->text();
    };
    dialogs->OnForm(readProperties);
    Control<QToolButton>(*form, "SpeedButton5")->click();

    // The archive page has its own tree and its own properties button, so the same check is made
    // again there with an album.
    Control<QTabWidget>(*form, "PageControl1")->setCurrentWidget(Control<QWidget>(*form, "TabSheet2"));
    ASSERT_TRUE(Control<TShellTree>(*form, "ExplorerTree")
                    ->BrowseTo(QStringLiteral("C:\\") + ArchiveName + QStringLiteral("\\Sport")));
    dialogs->OnForm(readProperties);
    Control<QToolButton>(*form, "ExpButtonProperties")->click();
    EXPECT_EQ(shown,
              QStringList({"photos Properties | Contains: 3 Files, 0 Folders",
                           "Sport Properties | Contains: 1 Files, 0 Folders"}));
}

// One click has to lead to two dialogs: the first choice is refused because the archive exists,
// and the drive is asked for again.
TEST_F(FolderCommandsTest, CreateNewArchiveOnADriveThatHasOneAsksAgain)
{
    MakeFolder(QStringLiteral("C:\\") + ArchiveName);
    StartUp();
    ASSERT_EQ(DriveItems(Control<QListWidget>(*form, "ListView1")), QStringList({"C:\\"}));

    // Cancel at once changes nothing.
    form->ToolButton5Click();
    EXPECT_EQ(DriveItems(Control<QListWidget>(*form, "ListView1")), QStringList({"C:\\"}));
    EXPECT_TRUE(dialogs->Messages().empty());

    // The fixed drives A: B: C: D: are offered; C: holds an archive, then D: is chosen.
    ChooseArchiveDriveItem(2);
    // Prepared together with the first answer, before the click, because the command reopens the
    // dialog by itself. The items count from zero, A: to D:, so 2 was C: and 3 is D:.
    dialogs->OnFormOf<TCreateFolderForm>([](TCreateFolderForm& f) {
        EXPECT_EQ(f.ComboBox1->count(), 4);
        EXPECT_EQ(f.ComboBox1->itemText(3), QStringLiteral("D:\\ (Local disk)"));
        f.ComboBox1->setCurrentIndex(3);
        f.ComboBox1Select();
        f.OKButton->click();
    });
    Control<QTabWidget>(*form, "PageControl1")->setCurrentWidget(Control<QWidget>(*form, "TabSheet2"));
    form->ToolButton5Click();
    ASSERT_EQ(dialogs->Messages().size(), 1u);
    EXPECT_EQ(dialogs->Messages()[0].text, QStringLiteral("This Folder Exists!"));
    EXPECT_TRUE(DirectoryExists(QStringLiteral("D:\\") + ArchiveName));
    // The new archive's drive joins the list, becomes the current row, and the archive tree takes
    // the new folder as its root.
    EXPECT_EQ(DriveItems(Control<QListWidget>(*form, "ListView1")), QStringList({"C:\\", "D:\\"}));
    EXPECT_EQ(Control<QListWidget>(*form, "ListView1")->currentRow(), 1);
    EXPECT_EQ(Control<QListWidget>(*form, "ListView1")->currentItem()->text(), QStringLiteral("D:\\"));
    EXPECT_EQ(Control<TShellTree>(*form, "ExplorerTree")->CustomRoot(), QStringLiteral("D:\\") + ArchiveName);
    EXPECT_EQ(Control<QLabel>(*form, "LMDGlyphLabel1")->text(), QStringLiteral("1. Choose Album..."));
    EXPECT_EQ(dialogs->Unused(), 0u);
}

// The album is on C:, and F: has an empty archive, so there is a later drive for the selection to
// move to.
TEST_F(FolderCommandsTest, DeleteAlbumRemovesItAndSelectsTheLastArchiveDrive)
{
    FillFolder(QStringLiteral("C:\\") + ArchiveName + QStringLiteral("\\Travel\\Cities"), 2);
    MakeFolder(QStringLiteral("F:\\") + ArchiveName);
    StartUp();
    Control<QTabWidget>(*form, "PageControl1")->setCurrentWidget(Control<QWidget>(*form, "TabSheet2"));
    // Starting on row 0 makes the later jump to row 1 visible.
    Control<QListWidget>(*form, "ListView1")->setCurrentRow(0);
    const QString album = QStringLiteral("C:\\") + ArchiveName + QStringLiteral("\\Travel\\Cities");
    ASSERT_TRUE(Control<TShellTree>(*form, "ExplorerTree")->BrowseTo(album));
    FinishBuild();
    ASSERT_EQ(form->RowCount(), 2);
    // The same mirroring as for ordinary folders: the album's full path, with "C:" written as "C".
    const QString cache = Door(*form).ShownCatalogue().ThumbCacheFolder + QStringLiteral("C\\") + ArchiveName
        + QStringLiteral("\\Travel\\Cities");
    ASSERT_TRUE(DirectoryExists(cache));

    dialogs->AnswerMessage(mrYes);
    form->ToolButton10Click();
    ASSERT_EQ(dialogs->Messages().size(), 1u);
    EXPECT_EQ(dialogs->Messages()[0].text, QStringLiteral("Are you shure you want to delete this Album?"));
    EXPECT_FALSE(DirectoryExists(album));
    EXPECT_FALSE(DirectoryExists(cache));
    // The album goes but its parent stays, even though nothing is left in it.
    EXPECT_TRUE(DirectoryExists(QStringLiteral("C:\\") + ArchiveName + QStringLiteral("\\Travel")));
    EXPECT_EQ(form->RowCount(), 0);
    EXPECT_EQ(DriveItems(Control<QListWidget>(*form, "ListView1")), QStringList({"C:\\", "F:\\"}));
    EXPECT_EQ(Control<QListWidget>(*form, "ListView1")->currentRow(), 1);
    EXPECT_EQ(Control<QLabel>(*form, "sPanel4")->text(), QStringLiteral("F:\\") + ArchiveName);

    // With nothing selected in the archive tree nothing is asked or deleted.
    Control<TShellTree>(*form, "ExplorerTree")->setCurrentItem(nullptr);
    form->ToolButton10Click();
    // The count is still the 1 of the first deletion, so the command returned before asking.
    EXPECT_EQ(dialogs->Messages().size(), 1u);
}

// Covers a folder that vanished before the start and one that vanishes while the window is open.
// The settings are written before StartUp so that both histories are filled from them.
TEST_F(FolderCommandsTest, HistoryEntryWhoseFolderIsGoneSaysSo)
{
    FillFolder(QStringLiteral("C:\\gone"), 1);
    FillFolder(QStringLiteral("C:\\") + ArchiveName + QStringLiteral("\\People\\Family"), 1);
    WriteBytes(AppData + QStringLiteral("\\VazivEvurude.ini"),
               "[Show]\r\nDirectoryOne=C:\\gone\r\nDirectoryTwo=C:\\" + ArchiveName.toUtf8()
                   + "\\People\\Family\r\nTabs=1\r\n");
    ASSERT_TRUE(QDir(Native(QStringLiteral("C:\\gone"))).removeRecursively());
    StartUp();
    EXPECT_EQ(Control<QComboBox>(*form, "ComboBox2")->currentText(), QStringLiteral("C:\\gone"));
    // The combo still shows the missing folder's name, but the tree selects nothing.
    EXPECT_TRUE(Control<TShellTree>(*form, "Treeview1")->SelectedPath().isEmpty());

    form->ComboBox2Click();
    // One message in total, after the click: the start itself passed over the missing folder
    // without a word.
    ASSERT_EQ(dialogs->Messages().size(), 1u);
    EXPECT_EQ(dialogs->Messages()[0].text, QStringLiteral("The folder \"C:\\gone\" is missing."));
    EXPECT_TRUE(Control<TShellTree>(*form, "Treeview1")->SelectedPath().isEmpty());
    EXPECT_EQ(form->RowCount(), 0);

    // The album history the same way on the archive page.
    Control<QTabWidget>(*form, "PageControl1")->setCurrentWidget(Control<QWidget>(*form, "TabSheet2"));
    // Opening the archive page shows the remembered album, which still exists at this point; its
    // one row confirms that. It is removed next, under the running window.
    FinishBuild();
    ASSERT_EQ(form->RowCount(), 1);
    ASSERT_TRUE(
        QDir(Native(QStringLiteral("C:\\") + ArchiveName + QStringLiteral("\\People\\Family"))).removeRecursively());
    form->ComboBox1Click();
    ASSERT_EQ(dialogs->Messages().size(), 2u);
    EXPECT_EQ(dialogs->Messages()[1].text,
              QStringLiteral("The folder \"C:\\") + ArchiveName + QStringLiteral("\\People\\Family\" is missing."));
}

TEST_F(FolderCommandsTest, RemovedMediumReloadsTheTreeAndAnArrivedOneJoinsIt)
{
    FillFolder(QStringLiteral("F:\\pics"), 2);
    StartUp();
    ShowFolder(QStringLiteral("F:\\pics"));
    ASSERT_EQ(form->RowCount(), 2);
    // The drive list is one string with entries separated by semicolons. It is kept whole so that
    // the stick can be put back later.
    const QByteArray withStick = qgetenv("PIXVALE_DRIVES");
    QByteArray mounts = "stick in";
    // The watcher gets its view of the mounts from this callback, which reads the local variable
    // anew on each call. The texts have no meaning of their own; they need to differ from one poll
    // to the next for a change to be noticed.
    form->StartDeviceWatch([&mounts] { return mounts; });

    QByteArray withoutStick = withStick;
    // Cuts the last entry off the list. This works because F: stands last; a drive added after it
    // in the fixture would be cut instead.
    withoutStick.truncate(withoutStick.lastIndexOf(';'));
    qputenv("PIXVALE_DRIVES", withoutStick);
    mounts = "stick out";
    // The drive list and the mounts are both changed before the poll, since the trees are reloaded
    // from the new list while it runs.
    form->findChild<DeviceWatcher*>()->Poll();
    EXPECT_FALSE(ComputerDrives(*Control<TShellTree>(*form, "Treeview1")).contains(QStringLiteral("F:\\")));
    // The shown folder was on the removed drive, so the window ends with no folder, no rows and
    // the thumbnail list hidden.
    EXPECT_TRUE(Door(*form).ShownCatalogue().CurrentFolder().isEmpty());
    EXPECT_EQ(form->RowCount(), 0);
    // isVisibleTo asks whether the list itself is hidden inside the form, whatever the state of
    // the window on screen.
    EXPECT_FALSE(Control<TThumbList>(*form, "ThumbListView")->isVisibleTo(form.get()));

    // A medium that comes joins the tree; the shown folder stays.
    FillFolder(QStringLiteral("C:\\here"), 1);
    ShowFolder(QStringLiteral("C:\\here"));
    qputenv("PIXVALE_DRIVES", withStick);
    mounts = "stick in again";
    form->findChild<DeviceWatcher*>()->Poll();
    EXPECT_TRUE(ComputerDrives(*Control<TShellTree>(*form, "Treeview1")).contains(QStringLiteral("F:\\")));
    // Adding the drive must not disturb the selection or the rows of a folder on another drive.
    EXPECT_EQ(Control<TShellTree>(*form, "Treeview1")->SelectedPath(), QStringLiteral("C:\\here"));
    EXPECT_EQ(form->RowCount(), 1);
}

// The same photo is put in two folders so that each setting meets a folder with no cache yet.
// Shown twice from one folder, the second visit could take the first visit's sizes from the cache.
TEST_F(FolderCommandsTest, EmbeddedThumbnailGivesTheRowItsSizeWhileThePreferenceIsOn)
{
    CopyFixture(QStringLiteral("progressive.jpg"), QStringLiteral("C:\\on"));
    CopyFixture(QStringLiteral("progressive.jpg"), QStringLiteral("C:\\off"));
    StartUp();
    preferences->EnsureContents();  // the controls are made on the dialog's first show
    // Set before the folder is shown, because the sizes are recorded while its rows are built.
    preferences->UseThumbCheckBox->setChecked(true);
    ShowFolder(QStringLiteral("C:\\on"));
    ASSERT_EQ(form->RowCount(), 1);
    // With the preference on, the row records the embedded thumbnail's 160 x 120; with it off,
    // further down, the same photo gives its own 320 x 240.
    EXPECT_EQ(Door(*form).ShownCatalogue().Lists().slImageWidth[0], QStringLiteral("160"));
    EXPECT_EQ(Door(*form).ShownCatalogue().Lists().slImageHeight[0], QStringLiteral("120"));

    preferences->UseThumbCheckBox->setChecked(false);
    ShowFolder(QStringLiteral("C:\\off"));
    ASSERT_EQ(form->RowCount(), 1);
    EXPECT_EQ(Door(*form).ShownCatalogue().Lists().slImageWidth[0], QStringLiteral("320"));
    EXPECT_EQ(Door(*form).ShownCatalogue().Lists().slImageHeight[0], QStringLiteral("240"));
}

TEST_F(FolderCommandsTest, ViewExifShowsTheFocusedPhotoAndNothingWithoutASelection)
{
    CopyFixture(QStringLiteral("exif_ii.jpg"), QStringLiteral("C:\\exif"));
    WritePicture(QStringLiteral("C:\\exif\\a.bmp"), 20, 20, Qt::red);
    StartUp();
    ShowFolder(QStringLiteral("C:\\exif"));
    ASSERT_EQ(form->RowCount(), 2);
    // Finds the photo's row by name, so the test does not depend on how the two files are sorted.
    const int photo = form->RowText(0) == QStringLiteral("exif_ii.jpg") ? 0 : 1;
    Control<TThumbList>(*form, "ThumbListView")->clearSelection();
    // The focused row and the selection are set separately; both are put on the photo so that the
    // command has one clear target.
    form->SetItemIndex(photo);
    form->SetRowSelected(photo, true);

    QStringList summary, thumbnail;
    // The texts are copied out while the form is open, and the button then closes it so that the
    // click below can return.
    dialogs->OnFormOf<TExifForm>([&](TExifForm& f) {
        summary = f.Memo4->toPlainText().split(QLatin1Char('\n'));
        thumbnail = f.Memo2->toPlainText().split(QLatin1Char('\n'));
        f.BitBtn1->click();
    });
    Control<QToolButton>(*form, "ToolButton27")->click();
    ASSERT_EQ(dialogs->Forms().size(), 1u);
    EXPECT_EQ(dialogs->Forms()[0].caption, QStringLiteral("View Exif/IPTC"));
    EXPECT_EQ(summary.value(0), QStringLiteral("File Name: exif_ii.jpg"));
    EXPECT_TRUE(summary.contains(QStringLiteral(" ** Widest Aperture is F3.1")));
    EXPECT_TRUE(summary.contains(QStringLiteral(" ** Light Meter mode is MultiSegment")));
    EXPECT_EQ(summary.value(summary.size() - 1), QStringLiteral("Hello comment"));
    EXPECT_EQ(thumbnail.value(0), QStringLiteral("Compression = Jpeg"));

    Control<TThumbList>(*form, "ThumbListView")->clearSelection();
    form->ToolButton27Click();
    // Still the one form from before: without a selection the command opens nothing.
    EXPECT_EQ(dialogs->Forms().size(), 1u);
}

// The folder dialog's lock gives back the state it found: a lock already taken
// around it stays taken after the dialog closes.
TEST_F(FolderCommandsTest, BrowseToFolderLeavesAnOuterTreeLockTaken)
{
    FillFolder(QStringLiteral("C:\\one"), 1);
    StartUp();
    ShowFolder(QStringLiteral("C:\\one"));
    // Taken before the command, as an outer operation would hold it.
    Door(*form).LockFolderTrees(true);
    dialogs->OnFormOf<TDirectoryDialogForm>([](TDirectoryDialogForm& f) { f.ModalResult = mrCancel; });
    form->SpeedButton3Click();
    // A dialog that simply unlocked the trees on closing would give false here. The earlier browse
    // test covers the other start, where the trees were free and must be free again.
    EXPECT_TRUE(Door(*form).FolderTreesLocked());
    // The test took this lock by hand, so it gives it back before the window is torn down.
    Door(*form).LockFolderTrees(false);
}

}  // namespace
