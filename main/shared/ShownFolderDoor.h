#pragma once
// The shown folder as the commands and windows around the main window reach
// it: its catalogue, the list's rows and their selection, the folder trees'
// lock and the place chosen in them.

#include "main/catalogue/ShownFolder.h"

#include <QString>
#include <vector>

class ShownFolderDoor {
public:
    virtual ~ShownFolderDoor() = default;

    // The catalogue of the folder the list shows (CurrentFolder, the entries, the order).
    virtual Catalogue& ShownCatalogue() = 0;
    // The shown folder may not be written: the commands offer no overwrite.
    virtual bool ShownFolderReadOnly() const = 0;
    // Row i of the list shows the file name of catalogue entry i.
    virtual int RowCount() const = 0;
    virtual QString RowText(int row) const = 0;
    virtual bool RowSelected(int row) const = 0;
    virtual void SetRowSelected(int row, bool selected) = 0;
    // The selected rows, ascending; whether there is any.
    virtual std::vector<int> SelectedRows() const = 0;
    virtual bool AnyRowSelected() const = 0;
    // The selected entries (row, name, cell, width and height), ascending.
    virtual std::vector<SelectedEntry> SelectedEntries() const = 0;
    // The focused row, -1 when none.
    virtual int ItemIndex() const = 0;
    virtual void SetItemIndex(int row) = 0;
    // Shows the focused entry in the preview, as a click on the list does.
    virtual void ThumbListViewClick() = 0;
    // Ticks the selected entries ("Tick on") and shows the focused one again.
    virtual void TickSelectedRows() = 0;
    // The status bar's " Selected N file(s)".
    virtual void ShowSelectedCount() = 0;
    // The list repainted once the queued messages have run.
    virtual void UpdateList() = 0;
    // The status bar's "Attributes" box is ticked: cells show the file's details.
    virtual bool AttributesShown() const = 0;
    // While locked, a change of the folder or archive tree's selection loads
    // no folder (a folder dialog is open over them).
    virtual bool FolderTreesLocked() const = 0;
    virtual void LockFolderTrees(bool locked) = 0;
    // The name and path of the folder selected in the folder tree while the
    // Folders page shows, else of the archive tree's selected album.
    virtual QString SelectedPlaceName() const = 0;
    virtual QString SelectedPlacePath() const = 0;
    virtual bool FoldersPageShowing() const = 0;
    // Shows a folder in the folder tree (an empty path leaves the tree where it is).
    virtual void BrowseFolderTree(const QString& path) = 0;
    // The folder dialog: path is the folder shown first and, on OK, the chosen
    // one; false (path unchanged) on Cancel.
    virtual bool ChooseDirectory(QString& path) = 0;
};

// Locks the folder trees for its life and gives them back as they were.
class FolderTreesLock {
public:
    explicit FolderTreesLock(ShownFolderDoor& door) : door_(door), was_(door.FolderTreesLocked())
    {
        door_.LockFolderTrees(true);
    }
    ~FolderTreesLock() { door_.LockFolderTrees(was_); }
    FolderTreesLock(const FolderTreesLock&) = delete;
    FolderTreesLock& operator=(const FolderTreesLock&) = delete;

private:
    ShownFolderDoor& door_;
    bool was_;
};
