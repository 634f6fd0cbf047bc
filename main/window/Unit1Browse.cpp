// Choosing the shown folder: the Folders page's tree, the archive page's drive
// list and tree, the page changes, the history combos.
#include "main/dialogs/FolderPropertiesForm.h"
#include "main/folders/Archive.h"
#include "main/folders/FolderCommands.h"
#include "main/foldertree/ShellTree.h"
#include "main/shared/ThumbList.h"
#include "main/window/PreviewPane.h"
#include "main/window/Unit1.h"
#include "platform/classes/FileSearch.h"
#include "platform/core/Paths.h"
#include "platform/forms/Dialogs.h"
#include "platform/forms/StandardIcon.h"
#include "platform/win/Clipboard.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QListWidget>
#include <QProgressBar>
#include <QStyle>
#include <QTabWidget>
#include <QToolButton>

namespace {

// Also put on Panel2 when a page is left and when a CD-ROM folder is entered, before a load has
// looked for files there.
const QString NoFilesCaption = QStringLiteral("No supported files in the selected folder");

// ImageList3: 0 fixed (and every other type), 1 CD-ROM, 2 removable.
int DriveImageIndex(TDriveType type)
{
    switch (type) {
    case dtRemovable: return 2;
    case dtCDROM: return 1;
    default: return 0;
    }
}

// The index must be 0, 1 or 2, and the pictures stand in the order DriveImageIndex gives: a CD-ROM
// has 1 and gets the CD picture.
QIcon DriveImage(int index)
{
    static const QStyle::StandardPixmap pictures[]
        = {QStyle::SP_DriveHDIcon, QStyle::SP_DriveCDIcon, QStyle::SP_DriveFDIcon};
    return StandardIcon(pictures[index]);
}

// A build stopped by a folder, drive or page change takes its gauge along.
void StopThumbnailBuild(TTimer& timer, Catalogue& catalogue, QProgressBar& gauge)
{
    timer.Enabled = false;
    catalogue.StopDecodingAhead();
    gauge.hide();
    gauge.setValue(0);
}

}  // namespace

void TForm1::KeepTreeOnShownFolder(TShellTree& tree)
{
    // The selection goes back to the folder the list shows, without loading it.
    QString shown = Cat.CurrentFolder();
    // The current folder may end in a backslash that the tree's path should not have: "C:\Photos\"
    // becomes "C:\Photos". A drive root such as "C:\" has just 3 characters and keeps its
    // backslash.
    if (shown.size() > 3 && shown.endsWith(QLatin1Char('\\')))
        shown.chop(1);
    // Held before BrowseTo moves the selection. A change handler let through here would be refused
    // once more and call this method again.
    const FolderTreesLock lock(*this);
    if (!shown.isEmpty())
        tree.BrowseTo(shown);
}

bool TForm1::FoldersPageShowing() const { return PageControl1->currentWidget() == TabSheet1; }

QString TForm1::SelectedPlaceName() const
{
    return FoldersPageShowing() ? Treeview1->SelectedName() : ExplorerTree->SelectedName();
}

QString TForm1::SelectedPlacePath() const
{
    return FoldersPageShowing() ? Treeview1->SelectedPath() : ExplorerTree->SelectedPath();
}

// An empty path leaves the selection alone and just repaints the tree.
void TForm1::BrowseFolderTree(const QString& path)
{
    if (FolderChangeRefused())
        return;
    if (!path.isEmpty())
        Treeview1->BrowseTo(path);
    Treeview1->repaint();
}

void TForm1::SetMoveControlsEnabled(bool enabled)
{
    // The box is cleared before it is greyed, so moving cannot stay switched on where it is not
    // allowed. Enabling it again does not bring the tick back.
    if (!enabled)
        CheckBox1->setChecked(false);
    CheckBox1->setEnabled(enabled);
    SetCommandRule(MoveFileButton, enabled);
    SetCommandRule(MoveFiles2, enabled);
}

// The flag outlives this call: Paste File(s) tests it and does nothing in such a folder.
void TForm1::SetReadOnlyFolder(bool readOnly)
{
    ReadOnlyFolder = readOnly;
    SetMoveControlsEnabled(!readOnly);
    if (readOnly)
        Panel2->SetCaption(NoFilesCaption);
}

// The build is stopped first because the rows and the catalogue it fills are cleared below. With
// emptyFolder the current folder is forgotten as well, so a caller that has already set the new
// folder must pass false, as ExplorerTreeChange does.
void TForm1::ResetPreviewAndList(bool emptyFolder)
{
    StopThumbnailBuild(Timer1, Cat, *ProgressBar);
    Panel3->ShowVideo(false);
    Panel25->Close();
    Image1->ClearPicture();
    sPanel2->clear();
    sPanel3->clear();
    Panel24->SetCaption(QString());
    Label6->clear();
    ClearRows();
    Cat.ClearCatalogue();
    SetListVisible(false);
    Cat.ThumbLoadIndex = 0;
    if (emptyFolder)
        shown_.SetCurrentFolder(QString());
}

// The catalogue gets the path with a trailing backslash, the history the path as the tree gave it.
// A folder enters the history only when it came from the cache or its thumbnails are being built,
// not when it is empty or unreadable.
void TForm1::ShowTreeFolder(const QString& treePath, bool foldersPage)
{
    QComboBox* history = foldersPage ? ComboBox2 : ComboBox1;
    const QString folder = IncludeTrailingBackslash(treePath);
    // Asked once, before the load, so that the "Processing..." panel put up here is matched by the
    // same answer when it is taken down.
    const bool fromCache = Cat.CacheIsCurrent(folder);
    if (fromCache) {
        Panel2->SetCaption(QString());
        InfoLabel->setText(QStringLiteral("Processing..."));
        SetInfoPanelVisible(true);
        // Painted on the spot, since a mere update would wait for the event loop while the load
        // starts in this very call.
        Panel14->repaint();
    }
    switch (Cat.LoadOrBuildFolder(folder, foldersPage)) {
    case FolderShow::NoFiles:
        if (foldersPage || fromCache)
            Panel2->SetCaption(NoFilesCaption);
        break;
    case FolderShow::FromCache:
    case FolderShow::Building: AddHistory(history, treePath); break;
    case FolderShow::Unreadable: break;   // the catalogue has said why on Panel2
    case FolderShow::Superseded: return;  // a later folder change took over
    }
    // A superseded load has returned above and does not get here, so it cannot take down a panel
    // that the later folder change has put up.
    if (fromCache) {
        InfoLabel->clear();
        SetInfoPanelVisible(false);
    }
    WatchClipboard();
}

void TForm1::Treeview1Change()
{
    if (TreeChangeLocked)
        return;
    if (FolderChangeRefused()) {
        KeepTreeOnShownFolder(*Treeview1);
        return;
    }
    // Must come before the new folder is set, since with true it empties the current folder.
    ResetPreviewAndList(true);
    const QString treePath = Treeview1->SelectedPath();
    shown_.SetCurrentFolder(treePath);
    if (treePath.isEmpty())
        return;
    // The first three characters are the drive root: "D:\Photos\2" gives "D:\".
    SetReadOnlyFolder(GetDriveType(treePath.left(3)) == dtCDROM);
    ShowTreeFolder(treePath, true);
}

void TForm1::ExplorerTreeChange()
{
    if (TreeChangeLocked)
        return;
    if (FolderChangeRefused()) {
        KeepTreeOnShownFolder(*ExplorerTree);
        return;
    }
    Cat.ThumbLoadIndex = 0;
    const QString treePath = ExplorerTree->SelectedPath();
    // Set ahead of ResetPreviewAndList, which is therefore called with false below; true would
    // wipe out the folder just set.
    shown_.SetCurrentFolder(treePath);
    if (treePath.isEmpty()) {
        StopThumbnailBuild(Timer1, Cat, *ProgressBar);  // the folder whose thumbnails were built is gone
        SetListVisible(false);
        return;
    }
    SetMoveControlsEnabled(true);
    Image1->ClearPicture();
    ResetPreviewAndList(false);
    ShowTreeFolder(treePath, false);
}

void TForm1::ScanArchiveDrives()
{
    ListView1->clear();
    ExplorerTree->ClearTree();
    SetListVisible(false);
    const uint32_t mask = GetLogicalDrives();
    for (char letter = 'B'; letter <= 'Z'; ++letter) {
        // Bit 0 of the mask stands for A, so D is bit 3, or 8, and a mask of 12 means C and D. The
        // loop starts at B, so drive A is not looked at.
        if (!(mask & (1U << (letter - 'A'))))
            continue;
        const QString root = QString(QLatin1Char(letter)) + QStringLiteral(":\\");
        // Only drives that already hold an archive folder are listed. The test runs after the
        // mask, so missing drives are not searched.
        if (!DirectoryExists(root + ArchiveFolderName))
            continue;
        const int image = DriveImageIndex(GetDriveType(root));
        auto* item = new QListWidgetItem(DriveImage(image), root, ListView1);
        item->setData(Qt::UserRole, image);
    }
}

void TForm1::ListView1MouseMove(int, int) { ListView1->setFocus(); }

void TForm1::ListView1Change()
{
    if (FolderChangeRefused())
        return;
    const QList<QListWidgetItem*> selected = ListView1->selectedItems();
    // With no drive selected just the archive root is emptied; the tree and the list stay as they
    // are.
    if (selected.isEmpty()) {
        ArchiveRoot.clear();
        return;
    }
    const QString caption = selected.first()->text();
    Panel24->SetCaption(QString());
    Label6->clear();
    // Another drive: a build of the old folder stops before anything else, and
    // its catalogue goes with its rows.
    StopThumbnailBuild(Timer1, Cat, *ProgressBar);
    ExplorerTree->ClearTree();
    ClearRows();
    Cat.ClearCatalogue();
    Image1->ClearPicture();
    // The caption is a root such as "D:\" with its backslash, so the folder name is joined on
    // directly.
    const QString path = caption + ArchiveFolderName;
    Label5->setText(QStringLiteral("  Album(s) on selected disk (") + caption + QStringLiteral(")"));
    ExplorerTree->SetCustomRoot(path);
    shown_.SetCurrentFolder(path);
    ArchiveRoot = path;
    sPanel4->setText(path);
}

void TForm1::TabSheet1Show() { LMDGlyphLabel1->setText(QStringLiteral("1. Choose Folder...")); }

void TForm1::TabSheet2Show()
{
    LMDGlyphLabel1->setText(ListView1->count() == 0 ? QStringLiteral("1. Create Daviv Archive")
                                                    : QStringLiteral("1. Choose Album..."));
}

// Shared by both pages when they are hidden. Unlike ResetPreviewAndList it keeps the current
// folder, and the page coming up then sets its own.
void TForm1::ClearOnPageLeave()
{
    StopThumbnailBuild(Timer1, Cat, *ProgressBar);
    sPanel2->clear();
    sPanel3->clear();
    Panel24->SetCaption(QString());
    ClearRows();
    SetListVisible(false);
    Panel2->SetCaption(NoFilesCaption);
    Cat.ClearCatalogue();
    Image1->ClearPicture();
}

// Hiding the archive page means the Folders page comes up, so this brings back the last folder of
// that page's history. When the history is empty or its folder cannot be reached, the change
// handler is run by hand for whatever the tree has selected.
void TForm1::TabSheet2Hide()
{
    ClearOnPageLeave();
    LMDGlyphLabel1->setText(QStringLiteral("1. Choose Folder..."));
    if (!ComboBox2->currentText().isEmpty() && Treeview1->BrowseTo(ComboBox2->currentText())) {
        // Row 0 exists only if the load has already given entries.
        if (Cat.Count() > 0)
            SetItemIndex(0);
        Treeview1->repaint();
    } else {
        Treeview1Change();
    }
}

void TForm1::TabSheet1Hide()
{
    ClearOnPageLeave();
    if (!ComboBox1->currentText().isEmpty() && ExplorerTree->BrowseTo(ComboBox1->currentText())) {
        if (Cat.Count() > 0)
            SetItemIndex(0);
        ExplorerTree->repaint();
    } else {
        ExplorerTreeChange();
    }
    // The flag may be left over from a CD-ROM folder and the archive page does not set it, so
    // paste would stay blocked there without this.
    ReadOnlyFolder = false;
}

void TForm1::ToolButton1Click()
{
    StopThumbnailBuild(Timer1, Cat, *ProgressBar);
    ListView1->clear();
    ExplorerTree->ClearTree();
    ClearRows();
    Cat.ClearCatalogue();
    Image1->ClearPicture();
    ScanArchiveDrives();
    // Comes after the scan because the heading depends on whether any drive was found.
    TabSheet2Show();
    if (ListView1->count() > 0)
        ListView1->setCurrentRow(0);
}

void TForm1::SpeedButton1Click() { Treeview1->Rebuild(); }

void TForm1::ComboBox2Click()
{
    // Acts only while its own page is showing, so a change of this combo cannot move the tree of a
    // hidden page. ComboBox1Click has the opposite test.
    if (!FoldersPageShowing() || FolderChangeRefused())
        return;
    // An empty text means the folder may be opened; otherwise it is the message to show, and the
    // tree stays where it is.
    if (const QString refusal = HistoryBrowseRefusal(ComboBox2->currentText()); !refusal.isEmpty()) {
        ::ShowMessage(refusal);
        return;
    }
    Treeview1->BrowseTo(ComboBox2->currentText());
    Cat.SortCatalogue(Cat.SortType);
    ThumbListViewClick();
}

void TForm1::ComboBox1Click()
{
    if (FoldersPageShowing() || FolderChangeRefused())
        return;
    if (const QString refusal = HistoryBrowseRefusal(ComboBox1->currentText()); !refusal.isEmpty()) {
        ::ShowMessage(refusal);
        return;
    }
    ExplorerTree->BrowseTo(ComboBox1->currentText());
    Cat.SortCatalogue(Cat.SortType);
}

void TForm1::CopyItems1Click()
{
    Win::SetClipboardText(FoldersPageShowing() ? ComboBox2->currentText() : ComboBox1->currentText());
}

void TForm1::SpeedButton5Click() { ::ShowFolderProperties(IncludeTrailingBackslash(Treeview1->SelectedPath())); }

void TForm1::ExpButtonPropertiesClick()
{
    ::ShowFolderProperties(IncludeTrailingBackslash(ExplorerTree->SelectedPath()));
}
