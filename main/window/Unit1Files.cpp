// The file commands of the "Files" page that work on the selected files of the
// shown folder: Delete to the Trash, Rename, Copy... and Move..., with the
// routines they share with the quick save.
#include "main/dialogs/FileNameForm.h"
#include "main/files/CopyWorker.h"
#include "main/files/FreeNames.h"
#include "main/files/ProgressPace.h"
#include "main/folders/FolderGuards.h"
#include "main/shared/ThumbList.h"
#include "main/window/Unit1.h"
#include "platform/classes/FileSearch.h"
#include "platform/core/SysUtils.h"
#include "platform/win/FileOps.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QScopedValueRollback>
#include <algorithm>

// Carries out delete, rename, copy and move on the selected entries and then brings the catalogue
// into line with what really happened on disk. A command takes the selected rows and names first,
// works on the files, and goes by the outcome for each file. Delete and move share one way of
// dropping entries: they reselect exactly the rows whose files went and let
// Cat.RemoveSelectedEntries take those out. The copy and move buttons run through
// CopyOrMoveCommand, TransferIntoFolder and TransferSelectedToFolder, where a worker does the file
// work while window messages keep running.
void TForm1::SelectRowsNamed(const QStringList& names) { Cat.SelectRowsNamed(names); }

// Calls the change handler of the page in front directly, so the catalogue is reloaded even though
// the selection in the tree has not changed.
void TForm1::ReloadShownFolder()
{
    if (FoldersPageShowing())
        Treeview1Change();
    else
        ExplorerTreeChange();
}

// --- Delete ------------------------------------------------------------------

bool TForm1::RecyclePath(const QString& path) { return Win::ShellRecycle({path}); }

// One flag answers for the whole list, so it cannot tell which files went; DeleteButtonClick looks
// at the disk instead.
bool TForm1::RecycleFiles(const QStringList& paths) { return Win::ShellRecycle(paths); }

void TForm1::DeleteButtonClick()
{
    const std::vector<SelectedEntry> entries = SelectedEntries();
    if (entries.empty() || ReadOnlyFolder || Cat.RefusedWhileBuilding())
        return;
    // paths[i] belongs to entries[i]; the check after the delete relies on the two lists keeping
    // the same order.
    QStringList paths;
    for (const SelectedEntry& entry : entries)
        paths << Cat.CurrentFolder() + entry.name;
    if (paths.size() == 1)
        RecyclePath(paths[0]);
    else
        RecycleFiles(paths);

    // Exactly the entries whose files are gone leave the catalogue, whatever
    // the Trash reported (a file removed meanwhile is gone too).
    std::vector<int> gone;
    // With rows 2, 5 and 7 selected and the file of row 5 still there, gone becomes 2 and 7.
    for (size_t i = 0; i < entries.size(); ++i)
        if (!NameTaken(paths[int(i)]))
            gone.push_back(entries[i].row);
    if (gone.empty())
        return;
    // The selection is the argument of RemoveSelectedEntries: a row left selected here loses its
    // entry, so rows whose files remain must be deselected first.
    for (const SelectedEntry& entry : entries)
        SetRowSelected(entry.row, std::find(gone.begin(), gone.end(), entry.row) != gone.end());
    const QString cache = Cat.CacheFolderOf(Cat.CurrentFolder());
    ForceDirectories(cache);
    Cat.RemoveSelectedEntries(cache);
}

// --- Rename ------------------------------------------------------------------

void TForm1::RenameButtonClick()
{
    const std::vector<SelectedEntry> entries = SelectedEntries();
    if (entries.empty() || ReadOnlyFolder || Cat.RefusedWhileBuilding())
        return;
    TFileNameForm& dialog = Dialogs().fileName;
    const int result = dialog.ShowModal();
    // Cleared before the result is looked at, so a cancelled dialog leaves no picture behind
    // either.
    Image2->ClearPicture();
    if (result != mrOk || FileNameRefused(dialog.BaseName())) {
        sPanel3->clear();
        return;
    }
    // Folder and base name are fixed before the loop, because ProcessMessages inside it lets other
    // handlers run between two files.
    const QString folder = Cat.CurrentFolder();
    const QString baseName = dialog.BaseName();
    const FreeNameRule rule = dialog.Numbered() ? FreeNameRule::RenameNumbered : FreeNameRule::Rename;
    Panel19->show();
    Panel19->repaint();
    ProgressBar->setMaximum(int(entries.size()));
    ProgressBar->show();

    QStringList names;
    QStringList failures;
    // Handed by address to each FreeName call, so the count carries on from file to file instead
    // of starting again.
    int counter = 0;
    int done = 0;
    for (const SelectedEntry& entry : entries) {
        const int row = entry.row;
        ProgressBar->setValue(++done);
        const QString& oldName = entry.name;
        const QString newName = FreeName(rule, folder, baseName, ExtractFileExt(oldName), &counter);
        QString error;
        // Never over a file: a name that appeared meanwhile makes the rename fail.
        if (Win::MoveFile(folder + oldName, folder + newName, &error)) {
            BeginUpdate();
            // The catalogue's name and the text of the list item stand for the same row and have
            // to change together; rows keep their numbers until the sort after the loop.
            Cat.Lists().slBitMap.SetString(row, newName);
            ThumbListView->item(row)->setText(newName);
            EndUpdate();
            names << newName;
        } else {
            failures << error;
            // A file that could not be renamed goes in under its old name, so it is selected again
            // with the others at the end.
            names << oldName;
        }
        SetRowSelected(row, false);
        ProcessMessages();
    }
    const QString cache = Cat.CacheFolderOf(folder);
    ForceDirectories(cache);
    // Saved once for the whole run, and before the sort.
    Cat.SaveCatalogue(cache);
    Panel19->hide();
    // Sorting can move entries to other rows, which makes the row numbers in entries stale. That
    // is why the selection is restored by name.
    Cat.SortCatalogue(Cat.SortType);
    SelectRowsNamed(names);
    sPanel3->clear();
    ThumbListViewClick();
    ProgressBar->setValue(0);
    ProgressBar->hide();
    if (!failures.isEmpty())
        ShowMessage(FailuresText(QStringLiteral("These files keep their names:"), failures));
}

// --- Copy and move -------------------------------------------------------------

int TForm1::CopyOrMoveFiles(const QStringList& paths, const QString& target, bool move, bool renameOnCollision,
                            QString* error, QStringList* written)
{
    // The target names a file only when there is exactly one path and no such folder exists. One
    // path with target D:\b\y.jpg is written as y.jpg, while two paths with the same target treat
    // it as a folder.
    const bool intoFolder = paths.size() != 1 || DirectoryExists(target);
    for (const QString& path : paths) {
        const QString folder = intoFolder ? IncludeTrailingBackslash(target) : ExtractFilePath(target);
        QString name = intoFolder ? ExtractFileName(path) : ExtractFileName(target);
        if (renameOnCollision)
            name = FreeName(FreeNameRule::Paste, folder, name);
        const bool done
            = move ? Win::MoveFile(path, folder + name, error) : Win::CopyFile(path, folder + name, true, error);
        // The first failure ends the run. If the second of three files fails, the first stays done
        // and is listed in written, the third is not tried, and error holds what the failed call
        // put there.
        if (!done)
            return 1;
        if (written)
            *written << folder + name;
    }
    return 0;
}

// Returns the rows whose files arrived. The entries of the shown folder are left in place even
// after a move; taking them out is up to the caller.
std::vector<int> TForm1::TransferSelectedToFolder(const QString& targetFolder, bool move)
{
    const QString target = IncludeTrailingBackslash(targetFolder);
    const std::vector<SelectedEntry> entries = SelectedEntries();
    const int selected = int(entries.size());
    // The bar appears from three files on; for one or two it stays hidden although its value is
    // still set.
    if (selected > 2) {
        ProgressBar->setMaximum(selected);
        ProgressBar->setValue(0);
        ProgressBar->show();
    }
    std::vector<int> written;
    QStringList failures;
    CopyWorker worker;
    Cat.WithDeferredSaves([&] {
        ProgressPace pace;
        int handled = 0;
        for (const SelectedEntry& entry : entries) {
            // Asked once per file and kept, so the bar's new value, the message run and pace.Shown
            // go together or are all skipped.
            const bool show = pace.Due();
            // Set before the count goes up, so it shows files already dealt with: during the third
            // file it reads 2.
            if (show)
                ProgressBar->setValue(handled);
            ++handled;
            // Asked for just before each file is written, when the files written earlier in this
            // run already hold their names in the target.
            const QString newName = FreeName(FreeNameRule::Copy, target, entry.name);
            QString error;
            // The mark goes ahead of its file: a kill right after the file
            // took its name finds it in the target's notes.
            Cat.NoteArrivingMarks(target, newName, entry.row);
            // The copy or move on the worker's thread, the window's
            // messages running meanwhile.
            const QString from = Cat.CurrentFolder() + entry.name, to = target + newName;
            const bool done = worker.Run(
                [&] { return move ? Win::MoveFile(from, to, &error) : Win::CopyFile(from, to, true, &error); });
            if (done) {
                Cat.MergeIntoFolderCache(target, newName, entry.row);
                written.push_back(entry.row);
            } else {
                // Takes back the marks noted ahead of the file, since no file of that name
                // arrived.
                Cat.ForgetArrivingMarks(target, newName);
                failures << error;
            }
            if (show) {
                ProcessMessages();
                pace.Shown();
            }
        }
    });
    ProgressBar->hide();
    ProgressBar->setValue(0);
    if (!failures.isEmpty())
        ShowMessage(FailuresText(move ? QStringLiteral("These files were not moved:")
                                      : QStringLiteral("These files were not copied:"),
                                 failures));
    return written;
}

std::vector<int> TForm1::CopySelectedToFolder(const QString& target) { return TransferSelectedToFolder(target, false); }

std::vector<int> TForm1::MoveSelectedToFolder(const QString& target) { return TransferSelectedToFolder(target, true); }

// Expects target with its trailing backslash, as it is compared as text with the current folder.
// The checks for a read-only folder and a running build are made by CopyOrMoveCommand before the
// call.
void TForm1::TransferIntoFolder(const QString& target, bool move)
{
    const std::vector<int> rows = SelectedRows();
    const bool here = target == Cat.CurrentFolder();
    {
        // The trees do not reload the catalogue while the files go.
        const QScopedValueRollback lock(TreeChangeLocked, true);
        InfoLabel->setText(move ? QStringLiteral("Move File(s)...") : QStringLiteral("Copy File(s)..."));
        Panel14->show();
        Panel14->repaint();
        if (move)
            Image1->ClearPicture();
        if (!move) {
            CopySelectedToFolder(target);
        } else if (!here) {
            const std::vector<int> moved = MoveSelectedToFolder(target);
            // Only the entries whose files moved leave; a failed one stays with its file.
            if (!moved.empty()) {
                // Narrows the selection to the moved rows: with rows 1, 4 and 6 selected and 4
                // failed, 1 and 6 stay selected and are removed.
                for (int row : rows)
                    SetRowSelected(row, std::find(moved.begin(), moved.end(), row) != moved.end());
                const QString cache = Cat.CacheFolderOf(Cat.CurrentFolder());
                ForceDirectories(cache);
                Cat.RemoveSelectedEntries(cache);
            }
        }
        // Runs the waiting messages while the tree lock still holds, so a tree change among them
        // does not reload the catalogue.
        ProcessMessages();
    }
    Panel14->hide();
    sPanel3->clear();
    // Files copied into the shown folder are not in its list yet, so it is loaded again. A move
    // onto the same folder touches no file but also ends here. This has to come after the block
    // above, whose lock keeps the trees from reloading.
    if (here) {
        ReloadShownFolder();
        Cat.SortCatalogue(Cat.SortType);
        ThumbListViewClick();
    }
}

void TForm1::CopyOrMoveCommand(bool move)
{
    // Copying out of a read-only folder is allowed; a move is refused because it takes files away.
    if (SelectedRows().empty() || (move && ReadOnlyFolder) || Cat.RefusedWhileBuilding())
        return;
    // Goes in as the folder the dialog starts from and comes back as the chosen one.
    QString target = Cat.CurrentFolder();
    {
        // The trees do not reload the catalogue while the dialog is open.
        const QScopedValueRollback lock(TreeChangeLocked, true);
        if (!ChooseDirectory(target) || target.isEmpty())
            return;
    }
    TransferIntoFolder(IncludeTrailingBackslash(target), move);
}

void TForm1::CopyFileButtonClick() { CopyOrMoveCommand(false); }

void TForm1::MoveFileButtonClick() { CopyOrMoveCommand(true); }
