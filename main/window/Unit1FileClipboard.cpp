// The file commands that bring files in or hand them out: Copy File(s) and
// Paste File(s) through the clipboard, files dropped on the list, Open... and
// Save As...; and the attachment of every file command.
#include "main/dialogs/OpenUserForm.h"
#include "main/dialogs/SaveUserForm.h"
#include "main/files/CopyWorker.h"
#include "main/files/FreeNames.h"
#include "main/files/ProgressPace.h"
#include "main/folders/FolderGuards.h"
#include "main/foldertree/ShellTree.h"
#include "main/shared/ThumbList.h"
#include "main/window/Unit1.h"
#include "platform/classes/FileSearch.h"
#include "platform/core/Paths.h"
#include "platform/core/SysUtils.h"
#include "platform/graphics/Bitmap.h"
#include "platform/win/Clipboard.h"

#include <QDropEvent>
#include <QLabel>
#include <QMimeData>
#include <QProgressBar>
#include <QScopeGuard>
#include <QScopedValueRollback>
#include <QTabWidget>
#include <QUrl>
#include <algorithm>
#include <exception>
#include <functional>
#include <optional>

namespace {

// The pictures and videos among a list of files, in order.
QStringList AcceptedFiles(const QStringList& files)
{
    QStringList accepted;
    for (const QString& file : files) {
        const QString ext = ExtractFileExt(file).toLower();
        if (std::find(SupportedExtensions.begin(), SupportedExtensions.end(), ext) != SupportedExtensions.end())
            accepted << file;
    }
    return accepted;
}

QStringList LocalFiles(const QMimeData* data)
{
    QStringList files;
    if (!data)
        return files;
    for (const QUrl& url : data->urls())
        if (url.isLocalFile())
            files << ToDrivePath(url.toLocalFile());
    return files;
}

// DropFileTarget1: takes local files dropped on the list's panel and the list,
// and never tells the source that they were moved.
class DropFileTarget : public QObject {
public:
    DropFileTarget(TForm1& form, QObject* parent) : QObject(parent), form_(form) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        switch (event->type()) {
        case QEvent::DragEnter:
        case QEvent::DragMove: {
            auto* drag = static_cast<QDropEvent*>(event);
            if (LocalFiles(drag->mimeData()).isEmpty())
                return false;
            drag->setDropAction(drag->possibleActions() & Qt::CopyAction ? Qt::CopyAction : Qt::IgnoreAction);
            drag->accept();
            return true;
        }
        case QEvent::Drop: {
            auto* drop = static_cast<QDropEvent*>(event);
            const QStringList files = LocalFiles(drop->mimeData());
            if (files.isEmpty())
                return false;
            // A move offered by the source becomes a copy, or no action when the
            // source offers no copy: the source keeps its files.
            drop->setDropAction(drop->possibleActions() & Qt::CopyAction ? Qt::CopyAction : Qt::IgnoreAction);
            drop->accept();
            Application->HandleExceptions([&] { form_.DropFileTarget1Drop(files); });
            return true;
        }
        default: return QObject::eventFilter(watched, event);
        }
    }

private:
    TForm1& form_;
};

}  // namespace

void TForm1::AttachFileCommands()
{
    AttachCommand(QStringLiteral("DeleteButtonClick"), [this] { DeleteButtonClick(); });
    AttachCommand(QStringLiteral("RenameButtonClick"), [this] { RenameButtonClick(); });
    AttachCommand(QStringLiteral("CopyFileButtonClick"), [this] { CopyFileButtonClick(); });
    AttachCommand(QStringLiteral("MoveFileButtonClick"), [this] { MoveFileButtonClick(); });
    AttachCommand(QStringLiteral("ToolButton63Click"), [this] { ToolButton63Click(); });
    AttachCommand(QStringLiteral("ToolButton60Click"), [this] { ToolButton60Click(); });
    AttachCommand(QStringLiteral("ToolButton61Click"), [this] { ToolButton61Click(); });
    AttachCommand(QStringLiteral("ToolButton62Click"), [this] { ToolButton62Click(); });
    auto* target = new DropFileTarget(*this, this);
    for (QWidget* widget : {static_cast<QWidget*>(Panel2), ThumbListView->viewport()}) {
        widget->setAcceptDrops(true);
        widget->installEventFilter(target);
    }
    ThumbListView->setAcceptDrops(true);
    MainWMDrawClipBoard();  // "Paste File(s)" follows the clipboard from the start
}

// --- Copy File(s) and Paste File(s) ---------------------------------------------

void TForm1::CopyFilesToClipboard(const QString& listText) { Win::CopyFilesToClipboard(listText); }

void TForm1::ToolButton63Click()
{
    QString listText;
    for (const SelectedEntry& entry : SelectedEntries())
        listText += Cat.CurrentFolder() + entry.name + QChar(0);
    if (!listText.isEmpty())
        CopyFilesToClipboard(listText);
}

void TForm1::PasteFiles(const QStringList& files, bool stoppable)
{
    // Paste locks the commands and can be stopped with Break; a drop neither.
    std::optional<QScopeGuard<std::function<void()>>> unblock;
    if (stoppable) {
        BlockButtons();
        unblock.emplace([this] { UnBlockButtons(); });
    }
    const QString folder = Cat.CurrentFolder();
    Image2->ClearPicture();
    Panel19->show();
    Panel19->repaint();
    ProgressBar->setMaximum(int(files.size()));
    ProgressBar->show();
    QStringList handled;
    QStringList failures;
    bool building = false;
    CopyWorker worker;
    Cat.WithDeferredSaves([&] {
        // Files not entered when the loop is left by an error stay out.
        auto dropLanded = qScopeGuard([this] { Cat.DropLandedFiles(); });
        Cat.ExpectLanding(files);
        ProgressPace pace;
        for (int i = 0; i < files.size(); ++i) {
            const bool show = pace.Due();
            if (show) {
                ProgressBar->setValue(i);
                ProgressBar->repaint();
            }
            const QString name = FreeName(FreeNameRule::Paste, folder, ExtractFileName(files[i]));
            Panel24->SetCaption(name);
            QString error;
            QStringList written;
            // The copy on the worker's thread, the window's messages running
            // meanwhile; an entry only for a file that was copied.
            const int copied
                = worker.Run([&] { return CopyOrMoveFiles({files[i]}, folder + name, false, true, &error, &written); });
            if (copied == 0)
                Cat.FileLanded(written.constFirst(), files[i]);
            else
                failures << error;
            handled << ExtractFileName(files[i]);
            if (show) {
                // The files whose thumbnails are made join the list; the
                // file's name now, the rest of what changed with the messages:
                // a repaint of the whole window, list and all, took longer
                // than the copies in between.
                Cat.EnterLandedFiles(Catalogue::Landed::Made);
                Panel24->repaint();
                ProcessMessages();
                pace.Shown();
            }
            if (stoppable && BreakAsked())
                break;  // after the file under way
        }
        // The paste ends with the copies: the files whose thumbnails are not
        // made yet are entered by a thumbnail build, which sorts the list
        // and selects the pasted files at its end.
        Cat.EnterLandedFiles(Catalogue::Landed::Made);
        Panel19->hide();
        ProgressBar->setValue(0);
        ProgressBar->hide();
        dropLanded.dismiss();
        building = Cat.BuildLandedFiles(handled);
    });
    if (!building) {
        Cat.SortCatalogue(Cat.SortType);
        for (int row = 0; row < RowCount(); ++row)
            SetRowSelected(row, false);
        SelectRowsNamed(handled);
        ThumbListViewClick();
    }
    unblock.reset();
    if (!failures.isEmpty())
        ShowMessage(FailuresText(QStringLiteral("These files were not copied:"), failures));
}

void TForm1::ToolButton60Click()
{
    if (ReadOnlyFolder || Cat.CurrentFolder().isEmpty())
        return;
    const QStringList files = AcceptedFiles(Win::ClipboardFiles());
    if (files.isEmpty() || Cat.RefusedWhileBuilding())
        return;
    PasteFiles(files, true);
}

void TForm1::DropFileTarget1Drop(const QStringList& dropped)
{
    if (Cat.CurrentFolder().isEmpty() || FolderChangeRefused())
        return;
    SetListVisible(true);
    const QStringList files = AcceptedFiles(dropped);
    if (files.isEmpty() || Cat.RefusedWhileBuilding())
        return;
    SetInfoPanelVisible(false);
    sPanel3->clear();
    PasteFiles(files, false);
}

// --- Open... -------------------------------------------------------------------

void TForm1::ToolButton61Click()
{
    OpenUserFileName = SelectedPlacePath();
    if (Dialogs().openFile.ShowModal() != mrOk)
        return;
    const QString file = OpenUserFileName;
    const QString folder = ExtractFilePath(file);
    if (folder.isEmpty())
        return;
    PageControl1->setCurrentWidget(TabSheet1);
    Cat.OpenFileRequest = true;
    Cat.CommandLineFile = file;
    Treeview1->BrowseTo(folder);
    // The folder shown already: no folder change comes to select the file.
    if (Cat.OpenFileRequest && Cat.CurrentFolder() == folder && !Cat.ThumbnailBuildRunning()) {
        Cat.SelectAfterLoad(true);
        ThumbListViewClick();
    }
}

// --- Save As... -------------------------------------------------------------------

void TForm1::ToolButton62Click()
{
    SaveUserFolder = Cat.CurrentFolder();
    // The trees do not reload the catalogue while the dialog is open and the
    // pictures are written; cleared on every path.
    const QScopedValueRollback lock(TreeChangeLocked, true);
    const int result = Dialogs().saveAs.ShowModal();
    Image2->ClearPicture();
    if (result != mrOk || Cat.RefusedWhileBuilding() || FileNameRefused(SaveUserName))
        return;
    const QString target = IncludeTrailingBackslash(SaveUserFolder);
    const bool here = target == Cat.CurrentFolder();
    const std::vector<SelectedEntry> selected = SelectedEntries();
    QStringList names;
    for (const SelectedEntry& entry : selected)
        names << entry.name;
    Panel19->show();
    const auto hidePanel = qScopeGuard([this] { Panel19->hide(); });
    ProgressBar->setMaximum(int(selected.size()));
    ProgressBar->show();
    QStringList skipped;
    // A write that fails ends the loop; the list, its selection, the preview and
    // the gauge come back all the same before the error is shown.
    std::exception_ptr failure;
    try {
        Cat.WithDeferredSaves([&] {
            int done = 0;
            for (const SelectedEntry& entry : selected) {
                ProgressBar->setValue(++done);
                SetItemIndex(entry.row);
                const QString& name = entry.name;
                SetRowSelected(entry.row, false);
                // Videos and files that cannot be loaded are named once at the end.
                if (ExtractFileExt(name).toLower() == QLatin1String(".avi")) {
                    skipped << name;
                    continue;
                }
                try {
                    Image1->Picture.LoadFromFile(Cat.CurrentFolder() + name);
                } catch (const Exception&) {
                    Image1->ClearPicture();
                    skipped << name;
                    continue;
                }
                Image1->repaint();
                Panel24->SetCaption(name);
                TGraphic* graphic = Image1->Picture.Graphic();
                TBitmap bitmap(graphic->Width(), graphic->Height());
                bitmap.Canvas().Draw(0, 0, *graphic);
                Image2->Picture.Assign(&bitmap);
                Image2->repaint();
                KeepViewerInStep(QStringLiteral("Save As..."));
                const QString newName = FreeName(FreeNameRule::Copy, target, SaveUserName + SaveUserExt);
                SaveBitmapByExtension(bitmap, target + newName);
                if (!here) {
                    Cat.AddEntryToFolderCache(target, newName, bitmap);
                } else {
                    Cat.AddCatalogueEntry(target + newName);
                    ProcessMessages();
                }
            }
        });
    } catch (...) {
        failure = std::current_exception();
    }
    Cat.SortCatalogue(Cat.SortType);
    SelectRowsNamed(names);
    ProgressBar1->hide();
    Panel19->hide();
    ThumbListViewClick();
    ProgressBar->setValue(0);
    ProgressBar->hide();
    if (failure)
        std::rethrow_exception(failure);
    if (!skipped.isEmpty())
        ShowMessage(FailuresText(QStringLiteral("These files were not saved:"), skipped));
}
