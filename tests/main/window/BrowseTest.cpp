// Choosing folders: the folder tree over the drives, a folder built and then
// shown from its cache, a CD folder, the archive drives and the archive tree.
#include "WindowFixture.h"

#include "main/foldertree/ShellTree.h"
#include "platform/classes/FileSearch.h"
#include "tests/main/window/MainDoor.h"
#include "tests/support/WindowControls.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QListWidget>
#include <QMouseEvent>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>
#include <functional>

namespace {

class BrowseTest : public WindowFixture {
protected:
    // Writes count small red bitmaps named p0.bmp, p1.bmp and so on, so the row counts and the
    // first file name in the tests follow from the number passed.
    void FillFolder(const QString& folder, int count)
    {
        MakeFolder(folder);
        for (int i = 0; i < count; ++i)
            WritePicture(folder + QStringLiteral("\\p%1.bmp").arg(i), 24, 16, Qt::red);
    }
};

TEST_F(BrowseTest, FolderTreeShowsDesktopComputerAndTheDrives)
{
    StartUp();
    TShellTree& tree = *Control<TShellTree>(*form, "Treeview1");
    ASSERT_EQ(tree.topLevelItemCount(), 1);
    QTreeWidgetItem* desktop = tree.topLevelItem(0);
    EXPECT_EQ(desktop->text(0), QStringLiteral("Desktop"));
    // The desktop and computer nodes stand for no folder, which shows as an empty path; the drives
    // below them carry a real one.
    EXPECT_TRUE(TShellTree::PathOf(desktop).isEmpty());
    QTreeWidgetItem* computer = desktop->child(0);
    EXPECT_EQ(computer->text(0), QStringLiteral("Computer"));
    EXPECT_TRUE(TShellTree::PathOf(computer).isEmpty());
    // Joins each label with its path so that one comparison checks the order, the names and the
    // paths, and a failure prints them all.
    QStringList drives;
    for (int i = 0; i < computer->childCount(); ++i)
        drives << computer->child(i)->text(0) + QStringLiteral(" = ") + TShellTree::PathOf(computer->child(i));
    EXPECT_EQ(drives,
              QStringList({"Local Disk (A:) = A:\\", "Local Disk (B:) = B:\\", "SYSTEM (C:) = C:\\",
                           "Local Disk (D:) = D:\\", "PHOTOS (E:) = E:\\", "STICK (F:) = F:\\"}));

    // Choosing the desktop or the computer node empties and hides the list.
    FillFolder(QStringLiteral("C:\\photos"), 2);
    // A filled list has to be there first, or the empty list checked afterwards would prove
    // nothing.
    ASSERT_TRUE(tree.BrowseTo(QStringLiteral("C:\\photos")));
    FinishBuild();
    EXPECT_EQ(form->RowCount(), 2);
    // Selecting the node in code takes the same way as a click on it: the tree reports the change
    // and the window clears its list.
    tree.setCurrentItem(computer);
    EXPECT_EQ(form->RowCount(), 0);
    EXPECT_EQ(Door(*form).ShownCatalogue().Count(), 0);
    EXPECT_TRUE(Door(*form).ShownCatalogue().CurrentFolder().isEmpty());
    // isVisibleTo asks whether the list would show if the form did, so the answer does not depend
    // on the form being on screen.
    EXPECT_FALSE(Control<TThumbList>(*form, "ThumbListView")->isVisibleTo(form.get()));
}

TEST_F(BrowseTest, FolderIsBuiltOnceAndThenShownFromItsCache)
{
    FillFolder(QStringLiteral("C:\\photos"), 3);
    StartUp();
    // The closing backslash is accepted here, while the history combo below shows the folder
    // without it.
    ASSERT_TRUE(Control<TShellTree>(*form, "Treeview1")->BrowseTo(QStringLiteral("C:\\photos\\")));
    // A running timer means that the folder is being built; FinishBuild brings that to its end
    // before the results are checked.
    EXPECT_TRUE(form->Timer1Enabled());
    FinishBuild();
    EXPECT_EQ(form->RowCount(), 3);
    EXPECT_EQ(Control<QLabel>(*form, "sPanel2")->text(), QStringLiteral("  3 image file(s)"));
    // The cache mirrors the folder's path below ThumbCacheFolder, with the drive letter as a
    // directory: C:\photos becomes C\photos.
    EXPECT_TRUE(FileExists(Door(*form).ShownCatalogue().ThumbCacheFolder + QStringLiteral("C\\photos\\slBitMap.phr")));
    EXPECT_EQ(Control<QComboBox>(*form, "ComboBox2")->currentText(), QStringLiteral("C:\\photos"));
    EXPECT_EQ(Control<TPanel>(*form, "Panel24")->Caption(), QStringLiteral("p0.bmp"));

    // The root of C: holds no pictures itself, and those in its subfolders do not count. It also
    // moves the window away, so that the next step is a real return to the folder.
    ASSERT_TRUE(Control<TShellTree>(*form, "Treeview1")->BrowseTo(QStringLiteral("C:\\")));
    EXPECT_EQ(Control<TPanel>(*form, "Panel2")->Caption(), QStringLiteral("No supported files in the selected folder"));
    ASSERT_TRUE(Control<TShellTree>(*form, "Treeview1")->BrowseTo(QStringLiteral("C:\\photos")));
    // Nothing is left for the timer: the three rows are there at once, without a call to
    // FinishBuild.
    EXPECT_FALSE(form->Timer1Enabled());
    EXPECT_EQ(form->RowCount(), 3);
    EXPECT_FALSE(Control<TPanel>(*form, "Panel14")->isVisibleTo(form.get()));
    EXPECT_EQ(Control<QComboBox>(*form, "ComboBox2")->count(), 2);
    EXPECT_EQ(Control<TPanel>(*form, "Panel24")->Caption(), QStringLiteral("p0.bmp"));

    // Browsing to the shown folder loads it again.
    WritePicture(QStringLiteral("C:\\photos\\p9.bmp"), 24, 16, Qt::red);
    ASSERT_TRUE(Control<TShellTree>(*form, "Treeview1")->BrowseTo(QStringLiteral("C:\\photos")));
    EXPECT_TRUE(form->Timer1Enabled());
    FinishBuild();
    EXPECT_EQ(form->RowCount(), 4);
    // The history combo browses back to its entry.
    Control<QComboBox>(*form, "ComboBox2")->setCurrentIndex(0);
    // Qt does not treat an index set in code as a choice by the user, so the handler is called
    // directly.
    form->ComboBox2Click();
    // CurrentFolder ends in a backslash, unlike the text of the combo.
    EXPECT_EQ(Door(*form).ShownCatalogue().CurrentFolder(), QStringLiteral("C:\\photos\\"));
}

TEST_F(BrowseTest, ABuildStoppedByAFolderChangeTakesItsGaugeAndTextsAlong)
{
    struct Case {
        const char* name;
        const char* then;  // the folder shown instead
        const char* count;
    };
    // The two ways to leave a build: to a folder whose pictures come from the cache, which shows
    // its own count, and to one without pictures, which leaves the count empty.
    const Case cases[] = {{"a cached folder", "C:\\small", "  2 image file(s)"}, {"an empty folder", "C:\\", ""}};
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        FillFolder(QStringLiteral("C:\\small"), 2);
        FillFolder(QStringLiteral("C:\\big"), 8);
        StartUp();
        ASSERT_TRUE(Control<TShellTree>(*form, "Treeview1")->BrowseTo(QStringLiteral("C:\\small")));
        // C:\small is built to the end first, so that going back to it later needs no new build.
        FinishBuild();
        ASSERT_TRUE(Control<TShellTree>(*form, "Treeview1")->BrowseTo(QStringLiteral("C:\\big")));
        // Ticks the build by hand instead of finishing it. After two ticks the text stands at 3 of
        // the 8 files, so the change of folder comes in the middle of the work.
        Door(*form).ShownCatalogue().Timer1Timer();
        Door(*form).ShownCatalogue().Timer1Timer();
        ASSERT_TRUE(Control<QProgressBar>(*form, "ProgressBar")->isVisibleTo(form.get()));
        ASSERT_EQ(Control<QLabel>(*form, "sPanel3")->text(), QStringLiteral(" Loading: 3 file(s)"));
        ASSERT_TRUE(Control<TShellTree>(*form, "Treeview1")->BrowseTo(QString::fromLatin1(test.then)));
        // Gives a leftover build the chance to write its gauge and texts again. The limit of three
        // ticks keeps a timer that does not stop from hanging the test; the check below then
        // fails.
        for (int tick = 0; tick < 3 && form->Timer1Enabled(); ++tick)
            Door(*form).ShownCatalogue().Timer1Timer();
        EXPECT_FALSE(form->Timer1Enabled());
        EXPECT_FALSE(Control<QProgressBar>(*form, "ProgressBar")->isVisibleTo(form.get()));
        // Hiding the gauge is not enough: it must also go back to 0, or the next build would begin
        // with the old position.
        EXPECT_EQ(Control<QProgressBar>(*form, "ProgressBar")->value(), 0);
        EXPECT_FALSE(Control<QLabel>(*form, "sPanel3")->text().contains(QStringLiteral("Loading")))
            << Control<QLabel>(*form, "sPanel3")->text().toStdString();
        EXPECT_EQ(Control<QLabel>(*form, "sPanel2")->text(), QString::fromLatin1(test.count));
        CloseWindow();
        // The next pass starts a window of its own, so no text or gauge from this one can reach
        // it.
        form.reset();
    }
}

TEST_F(BrowseTest, FolderOnACdIsReadOnlyAndAHardDiskFolderIsNot)
{
    FillFolder(QStringLiteral("E:\\pics"), 1);
    FillFolder(QStringLiteral("C:\\pics"), 1);
    StartUp();
    // An empty command is enough, since the test looks at whether the button and the menu item are
    // enabled, not at what they do.
    form->AttachCommand(Control<QToolButton>(*form, "MoveFileButton"), [] {});
    // Ticked beforehand, so that the read-only folder is seen to clear the tick as well as disable
    // the box.
    Control<QCheckBox>(*form, "CheckBox1")->setChecked(true);

    ASSERT_TRUE(Control<TShellTree>(*form, "Treeview1")->BrowseTo(QStringLiteral("E:\\pics")));
    FinishBuild();
    EXPECT_TRUE(Door(*form).ShownFolderReadOnly());
    EXPECT_FALSE(Control<QCheckBox>(*form, "CheckBox1")->isChecked());
    EXPECT_FALSE(Control<QCheckBox>(*form, "CheckBox1")->isEnabled());
    EXPECT_FALSE(Control<QToolButton>(*form, "MoveFileButton")->isEnabled());
    EXPECT_FALSE(Control<QAction>(*form, "MoveFiles2")->isEnabled());
    EXPECT_EQ(form->RowCount(), 1);

    ASSERT_TRUE(Control<TShellTree>(*form, "Treeview1")->BrowseTo(QStringLiteral("C:\\pics")));
    // No FinishBuild before these checks: the controls follow the folder as soon as it is chosen,
    // not when its pictures are done.
    EXPECT_FALSE(Door(*form).ShownFolderReadOnly());
    EXPECT_TRUE(Control<QCheckBox>(*form, "CheckBox1")->isEnabled());
    EXPECT_TRUE(Control<QToolButton>(*form, "MoveFileButton")->isEnabled());
    EXPECT_TRUE(Control<QAction>(*form, "MoveFiles2")->isEnabled());  // the list menu's item of the same command
}

TEST_F(BrowseTest, ArchiveDrivesAreFoundFromBToZWithTheirIcons)
{
    // A: gets an archive folder too but must not be listed, because the search begins at B:. D:
    // has none and is missing for that reason.
    for (const char* drive : {"A", "B", "C", "E", "F"})
        MakeFolder(QLatin1String(drive) + QStringLiteral(":\\My Daviv Archive Vorna"));
    StartUp();
    // The number after each drive is its icon, kept in the item's user data: 0 for B: and C:, 1
    // for E: and 2 for F:.
    QStringList found;
    for (int i = 0; i < Control<QListWidget>(*form, "ListView1")->count(); ++i)
        found << Control<QListWidget>(*form, "ListView1")->item(i)->text() + QStringLiteral(" ")
                + QString::number(Control<QListWidget>(*form, "ListView1")->item(i)->data(Qt::UserRole).toInt());
    EXPECT_EQ(found, QStringList({"B:\\ 0", "C:\\ 0", "E:\\ 1", "F:\\ 2"}));

    // The first drive was chosen by the start-up.
    EXPECT_EQ(Control<QLabel>(*form, "sPanel4")->text(), QStringLiteral("B:\\My Daviv Archive Vorna"));
    EXPECT_EQ(Control<TShellTree>(*form, "ExplorerTree")->CustomRoot(), QStringLiteral("B:\\My Daviv Archive Vorna"));
    // Row 3 is F:, after B:, C: and E:. Choosing it must move the archive tree and both labels
    // along.
    Control<QListWidget>(*form, "ListView1")->setCurrentRow(3);
    EXPECT_EQ(Control<TShellTree>(*form, "ExplorerTree")->CustomRoot(), QStringLiteral("F:\\My Daviv Archive Vorna"));
    EXPECT_EQ(Control<QLabel>(*form, "sPanel4")->text(), QStringLiteral("F:\\My Daviv Archive Vorna"));
    EXPECT_EQ(Control<QLabel>(*form, "Label5")->text(), QStringLiteral("  Album(s) on selected disk (F:\\)"));
    Control<QTabWidget>(*form, "PageControl1")->setCurrentWidget(Control<QWidget>(*form, "TabSheet2"));
    EXPECT_EQ(Control<QLabel>(*form, "LMDGlyphLabel1")->text(), QStringLiteral("1. Choose Album..."));
}

// The pointer passing over the drive list gives it the keyboard focus, as a
// real move of the pointer in the list and as a call of the handler.
TEST_F(BrowseTest, DriveListTakesTheFocusWhenThePointerPassesOverIt)
{
    // Two archives, so that a selection changed by the pointer would show: C: is chosen at the
    // start and must still be chosen at the end.
    MakeFolder(QStringLiteral("C:\\My Daviv Archive Vorna"));
    MakeFolder(QStringLiteral("E:\\My Daviv Archive Vorna"));
    StartUp();
    Control<QTabWidget>(*form, "PageControl1")->setCurrentWidget(Control<QWidget>(*form, "TabSheet2"));
    // A widget reports hasFocus only while its window is the active one, so without this the focus
    // checks could not succeed.
    QApplication::setActiveWindow(form.get());
    for (const bool throughTheList : {true, false}) {
        // The focus goes to another control at the start of both passes; otherwise the second
        // would find it still on the list from the first.
        Control<QComboBox>(*form, "ComboBox1")->setFocus();
        ASSERT_TRUE(Control<QComboBox>(*form, "ComboBox1")->hasFocus());
        if (throughTheList) {
            const QPoint at(10, 10);
            // A move with no button held, as when the pointer just passes over the list.
            QMouseEvent move(QEvent::MouseMove, at,
                             Control<QListWidget>(*form, "ListView1")->viewport()->mapToGlobal(at), Qt::NoButton,
                             Qt::NoButton, Qt::NoModifier);
            // An item view gets its mouse events through its viewport, so the event is sent there
            // and not to the list widget itself.
            QApplication::sendEvent(Control<QListWidget>(*form, "ListView1")->viewport(), &move);
        } else {
            form->ListView1MouseMove(10, 10);
        }
        EXPECT_TRUE(Control<QListWidget>(*form, "ListView1")->hasFocus()) << throughTheList;
        EXPECT_EQ(QApplication::focusWidget(), Control<QListWidget>(*form, "ListView1")) << throughTheList;
    }
    // The move changes no selection: the drive chosen stays.
    EXPECT_EQ(Control<TShellTree>(*form, "ExplorerTree")->CustomRoot(), QStringLiteral("C:\\My Daviv Archive Vorna"));
}

TEST_F(BrowseTest, NoArchiveAskedToCreateOne)
{
    StartUp();
    EXPECT_EQ(Control<QListWidget>(*form, "ListView1")->count(), 0);
    Control<QTabWidget>(*form, "PageControl1")->setCurrentWidget(Control<QWidget>(*form, "TabSheet2"));
    // With no archive on any drive the first step asks to create one, where the same label
    // otherwise asks to choose an album.
    EXPECT_EQ(Control<QLabel>(*form, "LMDGlyphLabel1")->text(), QStringLiteral("1. Create Daviv Archive"));
    EXPECT_TRUE(Control<TShellTree>(*form, "ExplorerTree")->CustomRoot().isEmpty());
}

TEST_F(BrowseTest, ArchivePageShowsAlbumsAndLeavingItShowsTheFolderAgain)
{
    FillFolder(QStringLiteral("C:\\My Daviv Archive Vorna\\Travel\\Cities"), 2);
    FillFolder(QStringLiteral("D:\\photos"), 1);
    StartUp();
    // Shown and built before the switch of pages, so that there is a folder to come back to.
    ASSERT_TRUE(Control<TShellTree>(*form, "Treeview1")->BrowseTo(QStringLiteral("D:\\photos")));
    FinishBuild();
    Control<QTabWidget>(*form, "PageControl1")->setCurrentWidget(Control<QWidget>(*form, "TabSheet2"));
    ASSERT_TRUE(Control<TShellTree>(*form, "ExplorerTree")
                    ->BrowseTo(QStringLiteral("C:\\My Daviv Archive Vorna\\Travel\\Cities")));
    FinishBuild();
    EXPECT_EQ(form->RowCount(), 2);
    EXPECT_EQ(Control<QComboBox>(*form, "ComboBox1")->currentText(),
              QStringLiteral("C:\\My Daviv Archive Vorna\\Travel\\Cities"));
    // Both pages use the same catalogue, so the album chosen in the archive tree replaces the
    // folder shown before.
    EXPECT_EQ(Door(*form).ShownCatalogue().CurrentFolder(),
              QStringLiteral("C:\\My Daviv Archive Vorna\\Travel\\Cities\\"));

    // Switching the page is all that happens here: the window itself has to return to the folder
    // of the first page, and its single row is there without another FinishBuild.
    Control<QTabWidget>(*form, "PageControl1")->setCurrentWidget(Control<QWidget>(*form, "TabSheet1"));
    EXPECT_EQ(Door(*form).ShownCatalogue().CurrentFolder(), QStringLiteral("D:\\photos\\"));
    EXPECT_EQ(form->RowCount(), 1);
    EXPECT_EQ(Control<QLabel>(*form, "LMDGlyphLabel1")->text(), QStringLiteral("1. Choose Folder..."));
}

TEST(ShellTreeTest, BrowseRefreshAndCustomRoot)
{
    // This test works on a tree alone, without the window, so it sets up its own drive: T: stands
    // for a temporary directory.
    QTemporaryDir temp;
    // The variable belongs to the whole process, so its value is kept and put back for the tests
    // that follow.
    const QByteArray saved = qgetenv("PIXVALE_DRIVES");
    qputenv("PIXVALE_DRIVES", "T=" + QFile::encodeName(temp.path()) + ":fixed:TREES");
    // Changing the variable is not enough by itself; the list of drives has to be read again, here
    // and after the value is restored.
    Drives::Reload();
    for (const char* folder : {"a/one", "a/two", "b", ".hidden"})
        QDir(temp.path()).mkpath(QString::fromLatin1(folder));
    {
        // The inner block ends the life of the tree before the drives it was built on are
        // replaced.
        TShellTree tree;
        int changes = 0;
        tree.OnChange = [&] { ++changes; };
        ASSERT_TRUE(tree.BrowseTo(QStringLiteral("T:\\a\\two")));
        EXPECT_EQ(tree.SelectedPath(), QStringLiteral("T:\\a\\two"));
        EXPECT_EQ(changes, 1);
        ASSERT_TRUE(tree.BrowseTo(QStringLiteral("T:\\a\\two\\")));
        EXPECT_EQ(changes, 2);  // the same node again still runs the handler
        // A path that does not exist is refused before anything changes: no handler call, and the
        // selection stays on T:\a\two.
        EXPECT_FALSE(tree.BrowseTo(QStringLiteral("T:\\missing")));
        EXPECT_EQ(changes, 2);

        QTreeWidgetItem* drive = tree.NodeOfPath(QStringLiteral("T:\\"), false);
        ASSERT_NE(drive, nullptr);
        QStringList names;
        for (int i = 0; i < drive->childCount(); ++i)
            names << drive->child(i)->text(0);
        EXPECT_EQ(names, QStringList({"a", "b"}));  // no hidden folder

        // Made behind the tree's back after T:\a was already read, so the node still has its two
        // old children until the refresh, and three afterwards.
        QDir(temp.path()).mkpath(QStringLiteral("a/three"));
        tree.RefreshKeepingState();
        // A refresh must not run the handler, since the selected folder is the same as before and
        // would otherwise be loaded again.
        EXPECT_EQ(changes, 2);
        EXPECT_EQ(tree.SelectedPath(), QStringLiteral("T:\\a\\two"));
        QTreeWidgetItem* a = tree.NodeOfPath(QStringLiteral("T:\\a"), false);
        ASSERT_NE(a, nullptr);
        EXPECT_TRUE(a->isExpanded());
        EXPECT_EQ(a->childCount(), 3);

        // A missing folder is refused as root; the call after it succeeds and leaves T:\a as the
        // single top node.
        EXPECT_FALSE(tree.SetCustomRoot(QStringLiteral("T:\\nowhere")));
        ASSERT_TRUE(tree.SetCustomRoot(QStringLiteral("T:\\a")));
        ASSERT_EQ(tree.topLevelItemCount(), 1);
        EXPECT_EQ(TShellTree::PathOf(tree.topLevelItem(0)), QStringLiteral("T:\\a"));
        // T:\b exists on disk, but it lies outside the new root and so cannot be reached.
        EXPECT_FALSE(tree.BrowseTo(QStringLiteral("T:\\b")));
        ASSERT_TRUE(tree.BrowseTo(QStringLiteral("T:\\a\\one")));
        EXPECT_EQ(tree.SelectedName(), QStringLiteral("one"));
    }
    qputenv("PIXVALE_DRIVES", saved);
    // qgetenv gives an empty array for a variable that was not set, and putting that back could
    // leave it set but empty. Removing it restores the earlier state.
    if (saved.isEmpty())
        qunsetenv("PIXVALE_DRIVES");
    Drives::Reload();
}

}  // namespace

// Folders made, renamed and removed by another program appear and go in the
// expanded branches within a second, the tree otherwise as it was.
TEST_F(BrowseTest, FolderTreeFollowsFoldersMadeRenamedAndRemovedOnDisk)
{
    MakeFolder(QStringLiteral("C:\\photos\\a"));
    MakeFolder(QStringLiteral("C:\\photos\\b"));
    MakeFolder(QStringLiteral("C:\\other\\x"));
    StartUp();
    TShellTree& tree = *Control<TShellTree>(*form, "Treeview1");
    // Browsing opens the chosen node, so this leaves a second open branch beside C:\photos; the
    // changes made below must not close it.
    ASSERT_TRUE(tree.BrowseTo(QStringLiteral("C:\\other")));
    ASSERT_TRUE(tree.BrowseTo(QStringLiteral("C:\\photos\\a")));
    // The pointer is used to the end of the test, so the tree has to keep this node and update its
    // children in place.
    QTreeWidgetItem* photos = tree.NodeOfPath(QStringLiteral("C:\\photos"), false);
    ASSERT_NE(photos, nullptr);
    const auto subFolders = [&] {
        QStringList names;
        for (int i = 0; i < photos->childCount(); ++i)
            names << photos->child(i)->text(0);
        return names;
    };
    // Looks the node up again on each call; a node that has gone counts as not expanded.
    const auto expanded = [&](const char* path) {
        const QTreeWidgetItem* node = tree.NodeOfPath(QString::fromLatin1(path), false);
        return node && node->isExpanded();
    };
    const QString photosNative = Native(QStringLiteral("C:\\photos"));
    // Each step builds on the one before. After the rename, Ball stands between a and new, because
    // the names are sorted without regard to case; otherwise its capital letter would put it
    // first.
    const struct {
        std::function<bool()> change;
        QStringList shown;
    } steps[] = {
        {[&] { return QDir(photosNative).mkdir(QStringLiteral("new")); }, {"a", "b", "new"}},
        {[&] { return QDir(photosNative).rename(QStringLiteral("b"), QStringLiteral("Ball")); }, {"a", "Ball", "new"}},
        {[&] { return QDir(photosNative).rmdir(QStringLiteral("new")); }, {"a", "Ball"}},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.shown.join(' ').toStdString());
        ASSERT_TRUE(step.change());
        // The wait keeps the event loop running so that the tree can notice the change, and it
        // ends as soon as the names match. One second is the limit the tree must keep.
        EXPECT_TRUE(QTest::qWaitFor([&] { return subFolders() == step.shown; }, 1000))
            << subFolders().join(' ').toStdString();
        EXPECT_TRUE(expanded("C:\\other"));
        EXPECT_TRUE(expanded("C:\\photos"));
        EXPECT_TRUE(expanded("C:\\photos\\a"));
        EXPECT_EQ(tree.SelectedPath(), QStringLiteral("C:\\photos\\a"));
    }
    // A branch closed meanwhile shows the change when opened again.
    photos->setExpanded(false);
    ASSERT_TRUE(QDir(photosNative).mkdir(QStringLiteral("later")));
    // Time for the change to be noticed while the branch is closed.
    QTest::qWait(300);
    photos->setExpanded(true);
    // Checked right after opening, with no wait, so the new folder must be there at the moment the
    // branch opens.
    EXPECT_EQ(subFolders(), (QStringList{"a", "Ball", "later"}));
    // Closing the branch hid the selected folder, yet it must still be the selected one.
    EXPECT_EQ(tree.SelectedPath(), QStringLiteral("C:\\photos\\a"));
}
