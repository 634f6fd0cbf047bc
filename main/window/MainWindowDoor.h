#pragma once
// What the commands and windows around the main window reach of it: the shown
// folder and its selection, the commands by handler name, the preview, and
// what a running command shows on the window (the picture being worked on, the
// gauges, the captions, the Break request). The main window (TForm1)
// implements it over its controls; the editing, output and acquire commands,
// their roads and windows, and the new-picture road take it instead of the
// window itself, and so read none of its controls.

#include <QString>
#include <functional>
#include <memory>
#include <vector>

#include "main/window/Snapshots.h"
#include "platform/graphics/Types.h"

class Catalogue;
class TBitmap;
class TGraphic;
struct CameraData;

// The colours the thumbnail list draws with: the cell's frame, the picture's
// background, a cell's face and a selected cell's face.
struct ListColours {
    TColor Rect;
    TColor Back;
    TColor View;
    TColor Selected;
};

class MainWindowDoor {
public:
    virtual ~MainWindowDoor() = default;

    // --- The shown folder and its selection --------------------------------------
    // The catalogue of the folder the list shows (CurrentFolder, the entries, the order).
    virtual Catalogue& ShownCatalogue() = 0;
    // The shown folder may not be written: the commands offer no overwrite.
    virtual bool ShownFolderReadOnly() const = 0;
    // Row i of the list shows the file name of catalogue entry i.
    virtual int RowCount() const = 0;
    virtual QString RowText(int row) const = 0;
    virtual bool RowSelected(int row) const = 0;
    virtual void SetRowSelected(int row, bool selected) = 0;
    // The selected rows, ascending.
    virtual std::vector<int> SelectedRows() const = 0;
    // The focused row, -1 when none.
    virtual int ItemIndex() const = 0;
    virtual void SetItemIndex(int row) = 0;
    // Shows the focused entry in the preview, as a click on the list does.
    virtual void ThumbListViewClick() = 0;
    // The status bar's " Selected N file(s)".
    virtual void ShowSelectedCount() = 0;
    // The list repainted once the queued messages have run.
    virtual void UpdateList() = 0;
    // While locked, a change of the folder or archive tree's selection loads
    // no folder (a folder dialog is open over them).
    virtual bool FolderTreesLocked() const = 0;
    virtual void LockFolderTrees(bool locked) = 0;
    // The name and path of the folder selected in the folder tree while the
    // Folders page shows, else of the archive tree's selected album.
    virtual QString SelectedPlaceName() const = 0;
    virtual QString SelectedPlacePath() const = 0;
    virtual bool FoldersPageShowing() const = 0;
    // The folder dialog: path is the folder shown first and, on OK, the chosen
    // one; false (path unchanged) on Cancel.
    virtual bool ChooseDirectory(QString& path) = 0;
    // The colours the list draws its cells with (the preferences' choice).
    virtual ListColours CellColours() const = 0;

    // --- Pictures written by the commands -----------------------------------------
    // Writes the picture by its file's extension with the preferences' settings
    // and lets messages run once; camera: the data a JPEG target carries.
    virtual void SaveBitmapByExtension(TGraphic& graphic, const QString& fileName, const CameraData* camera = nullptr)
        = 0;
    // Enters a picture just written into folder: into the shown catalogue, or
    // into that folder's cache (picture is then shrunk to the thumbnail in place).
    virtual void EnterWrittenPicture(const QString& folder, const QString& fileName, TBitmap& picture) = 0;
    // The video pane let go of its file.
    virtual void DeactivateVideo() = 0;
    // The picture standing for a video in its cell.
    virtual void GetVideoPicture(TBitmap& picture) = 0;

    // --- Commands by handler name ---------------------------------------------------
    // Every button and menu item bound to handler runs run from now on.
    virtual void AttachCommand(const QString& handler, std::function<void()> run) = 0;
    // Locks the commands around a batch and shows the Break button; gives them back.
    virtual void BlockButtons() = 0;
    virtual void UnBlockButtons() = 0;
    // Break was clicked while the batch runs: it stops after its current file.
    virtual bool BreakAsked() const = 0;
    // The window follows the clipboard from now on ("Paste Image").
    virtual void WatchClipboard() = 0;
    // A message box with an OK button.
    virtual void ShowMessage(const QString& text) = 0;

    // --- The preview ----------------------------------------------------------------
    // Its picture (none while nothing or a video is shown), its file caption.
    virtual TGraphic* PreviewGraphic() const = 0;
    virtual QString PreviewCaption() const = 0;
    virtual void SetPreviewCaption(const QString& caption) = 0;
    // Shows a picture and paints it at once.
    virtual void ShowInPreview(const TBitmap& picture) = 0;
    // Shows a picture at the size it is drawn at (shrunk when the preview is
    // smaller), paints it at once and returns what the preview holds.
    virtual const TBitmap& ShowInPreviewAtDrawnSize(const TBitmap& picture) = 0;
    // The preview stretches pictures larger than itself from now on, and
    // draws the others at their own size.
    virtual void FitPreviewTo(int width, int height) = 0;
    // Reads a file into the preview (painted when the queue next runs) and
    // returns the picture read.
    virtual TGraphic& LoadIntoPreview(const QString& path) = 0;

    // --- What a running command shows on the window ----------------------------------
    // The processing panel over the list, with the picture being worked on.
    virtual void ShowWorkPanel() = 0;
    virtual void HideWorkPanel() = 0;
    virtual QString WorkCaption() const = 0;
    // Sets the panel's caption and paints it at once.
    virtual void SetWorkCaption(const QString& caption) = 0;
    // The picture being worked on (painted when the queue next runs); returns
    // the picture the panel holds.
    virtual TBitmap& ShowWorkPicture(TBitmap picture) = 0;
    virtual void PaintWorkPicture() = 0;
    virtual void ClearWorkPicture() = 0;
    // The status bar's gauge.
    virtual void SetProgressVisible(bool visible) = 0;
    virtual void SetProgressMax(int max) = 0;
    virtual void SetProgressPosition(int position) = 0;
    virtual void PaintProgress() = 0;
    // The processing panel's gauge of the picture being worked on.
    virtual void SetPictureGaugeVisible(bool visible) = 0;
    virtual void SetPictureGaugeMax(int max) = 0;
    virtual void SetPictureGaugePosition(int position) = 0;
    virtual void PaintPictureGauge() = 0;
    // The small message panel over the list: its text, shown and painted at
    // once, hidden.
    virtual void SetInfoText(const QString& text) = 0;
    virtual void ShowInfo(const QString& text) = 0;
    virtual void HideInfo() = 0;

    // --- Snapshots and screenshots ------------------------------------------------------
    // The frames of the snapshot commands: made by the command before its
    // dialog opens, filled by the dialog, freed by the command after saving;
    // with the number taken so far.
    virtual std::unique_ptr<SnapshotFrames>& TakenSnapshots() = 0;
    virtual int& SnapshotsTaken() = 0;
    // While a screenshot is taken the window is hidden, and the paste that
    // follows proposes "Screenshot".
    virtual bool TakingScreenshot() const = 0;
    virtual void StepAsideForScreenshot() = 0;
    virtual void ComeBackFromScreenshot() = 0;
    // The window's caption back to the program's name.
    virtual void ResetTitle() = 0;
    // The window shown, raised over the others and made the active one.
    virtual void BringToFront() = 0;
};

// The main window while it exists, nullptr before it is made and after it is
// gone: the dialogs around it reach it through this.
MainWindowDoor* MainWindow();

// Locks the folder trees for its life and gives them back as they were.
class FolderTreesLock {
public:
    explicit FolderTreesLock(MainWindowDoor& door) : door_(door), was_(door.FolderTreesLocked())
    {
        door_.LockFolderTrees(true);
    }
    ~FolderTreesLock() { door_.LockFolderTrees(was_); }
    FolderTreesLock(const FolderTreesLock&) = delete;
    FolderTreesLock& operator=(const FolderTreesLock&) = delete;

private:
    MainWindowDoor& door_;
    bool was_;
};
