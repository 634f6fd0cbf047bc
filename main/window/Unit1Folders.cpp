// The folder and archive commands of the two left pages (browse to, delete and
// rename a folder, create an archive, delete an album), media coming and
// going, and "View Exif".
#include "formats/exif/window/ExifForm.h"
#include "main/dialogs/CreateFolderForm.h"
#include "main/dialogs/DialogShared.h"
#include "main/dialogs/DirectoryDialog.h"
#include "main/folders/Archive.h"
#include "main/folders/DeviceWatch.h"
#include "main/folders/FolderCommands.h"
#include "main/foldertree/ShellTree.h"
#include "main/shared/ThumbList.h"
#include "main/window/Unit1.h"
#include "platform/classes/FileSearch.h"

#include <QComboBox>
#include <QLabel>
#include <QListWidget>
#include <QScopedValueRollback>
#include <QToolButton>
#include <optional>
#include <stdexcept>

// Connects the folder and archive buttons to their handlers and keeps both trees, the history box
// and the drive list in step with what the commands do on disk. A handler lets a command function
// or dialog do the work, returns early if nothing came of it, and otherwise clears the captions,
// reads the tree again and browses to a place that still exists. TreeChangeLocked is held while
// the folder dialog is open. The device watch started here feeds changes of media into the same
// tree refresh.
void TForm1::AttachFolderCommands()
{
    AttachCommand(SpeedButton3, [this] { SpeedButton3Click(); });
    AttachCommand(SpeedButton4, [this] { SpeedButton4Click(); });
    AttachCommand(SpeedButton6, [this] { SpeedButton6Click(); });
    AttachCommand(ToolButton5, [this] { ToolButton5Click(); });
    AttachCommand(ToolButton10, [this] { ToolButton10Click(); });
    AttachCommand(ToolButton27, [this] { ToolButton27Click(); });
    // A folder made in a folder dialog shows in the window's trees at once.
    RefreshMainTrees = [this] { RefreshTrees(); };
    StartDeviceWatch();
}

void TForm1::RefreshTrees()
{
    Treeview1->RefreshKeepingState();
    // The archive tree is read again only while it shows an archive.
    if (ExplorerTree->topLevelItemCount() > 0 && DirectoryExists(ExplorerTree->CustomRoot()))
        ExplorerTree->RefreshKeepingState();
}

// Keeps the address without taking ownership, so the dialog must outlive its use here. It has to
// be called before the first ChooseDirectory, which throws otherwise.
void TForm1::UseFolderDialog(TDirectoryDialogForm& dialog) { folderDialog_ = &dialog; }

bool TForm1::ChooseDirectory(QString& path)
{
    if (!folderDialog_)
        throw std::logic_error("ChooseDirectory: the main window has not been given the folder dialog");
    // The leading colons reach the free function; without them the name would find this class's
    // own method.
    return ::ChooseDirectory(*folderDialog_, path);
}

void TForm1::SpeedButton3Click()
{
    QString folder = Cat.CurrentFolder();
    {
        // Keeps both trees from reloading the catalogue while the dialog is open,
        // and leaves the lock as it found it (a lock taken around this one stays).
        const QScopedValueRollback lock(TreeChangeLocked, true);
        if (!ChooseDirectory(folder) || folder.isEmpty())
            return;
        folder = IncludeTrailingBackslash(folder);
    }
    // The folder already shown is reloaded by calling the handler directly, since browsing to it
    // would not change the tree's selection. The lock is released by now, so the reload can take
    // place.
    if (folder == Cat.CurrentFolder()) {
        Treeview1Change();
        Cat.SortCatalogue(Cat.SortType);
        ThumbListViewClick();
    } else if (FoldersPageShowing()) {
        Treeview1->BrowseTo(folder);
    }
}

// Removes the bottom entry and makes the new bottom one current. With three entries, index 2 goes
// and 1 becomes current; with one, the index becomes -1, which Qt takes as no choice. Setting the
// index from code does not emit activated, so ComboBox2Click does not run.
void TForm1::DropLastFolderHistory()
{
    if (ComboBox2->count() == 0)
        return;
    ComboBox2->removeItem(ComboBox2->count() - 1);
    ComboBox2->setCurrentIndex(ComboBox2->count() - 1);
}

void TForm1::SpeedButton4Click()
{
    // Taken before the command, because the refresh that follows can no longer find the deleted
    // folder in the tree.
    const QString path = Treeview1->SelectedPath();
    if (!DeleteFolderCommand(path, Cat, DeletedFolder::Folder))
        return;
    Panel24->SetCaption(QString());
    Label6->clear();
    Treeview1->RefreshKeepingState();
    DropLastFolderHistory();
    // The first three characters are the drive root: C:\Photos\Trip leads back to C:\.
    Treeview1->BrowseTo(path.left(3));
}

void TForm1::SpeedButton6Click()
{
    const QString renamed = RenameFolderCommand(Treeview1->SelectedPath(), Cat);
    if (renamed.isEmpty())
        return;
    Panel24->SetCaption(QString());
    Label6->clear();
    DropLastFolderHistory();
    // The tree must be read again before BrowseTo, or it would not yet hold the new name.
    Treeview1->RefreshKeepingState();
    Treeview1->BrowseTo(renamed);
}

void TForm1::ToolButton5Click()
{
    // Tells a cancelled drive choice, which leaves the window as it was, from a chosen drive on
    // which no archive was made; the latter still rescans the drives and selects the chosen one.
    bool driveChosen = false;
    const std::optional<QString> made = CreateNewArchive([this, &driveChosen]() -> std::optional<QString> {
        std::optional<QString> root = ChooseArchiveDrive(Dialogs().archiveDrive);
        if (root) {
            driveChosen = true;
            ChosenDriveRoot = root->left(3);
            LMDGlyphLabel1->setText(QStringLiteral("1. Choose Album..."));
        }
        return root;
    });
    if (!driveChosen)
        return;
    if (made)
        ToolButton1Click();
    ScanArchiveDrives();
    for (int i = 0; i < ListView1->count(); ++i) {
        if (ListView1->item(i)->text() == ChosenDriveRoot) {
            ListView1->setCurrentRow(i);
            break;
        }
    }
}

void TForm1::ToolButton10Click()
{
    const QString path = ExplorerTree->SelectedPath();
    if (!DeleteFolderCommand(path, Cat, DeletedFolder::Album))
        return;
    sPanel4->setText(path);
    Panel24->SetCaption(QString());
    Label6->clear();
    ToolButton1Click();
    ScanArchiveDrives();
    // The deleted album may have been on the last archive drive; with no drive listed, the path
    // set above is cleared, otherwise the last drive is selected.
    if (ListView1->count() == 0)
        sPanel4->clear();
    else
        ListView1->setCurrentRow(ListView1->count() - 1);
}

// Can be called again with another reader: the earlier watcher is deleted first, and deleting a
// null pointer does nothing. The callback is set before Start so that the first change finds it.
void TForm1::StartDeviceWatch(std::function<QByteArray()> reader)
{
    delete DeviceWatch;
    DeviceWatch = new DeviceWatcher(this, std::move(reader));
    DeviceWatch->OnDeviceChange = [this](unsigned eventCode) {
        // Hands exceptions to the application, as they must not pass through Qt's event loop.
        Application->HandleExceptions([this, eventCode] { WMDeviceChange(eventCode); });
    };
    DeviceWatch->Start();
}

void TForm1::WMDeviceChange(unsigned eventCode)
{
    Treeview1->RefreshKeepingState();
    // The tree is refreshed for every event, but the catalogue is reloaded only for the codes this
    // test picks.
    if (DeviceChangeReloadsFolder(eventCode))
        Treeview1Change();
}

void TForm1::ToolButton27Click()
{
    const int focused = ItemIndex();
    // The focus can rest on an entry while nothing is selected, so both are checked.
    if (focused < 0 || ThumbListView->selectedItems().isEmpty())
        return;
    Dialogs().exif.ShowExif(Cat.CurrentFolder() + RowText(focused));
}
