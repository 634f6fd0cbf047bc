#pragma once
// What the catalogue needs of the main window: the rows of the thumbnail list,
// the status panels and captions, the status-bar gauge, the controls locked
// while a sort runs, the preview, the thumbnail timer and two preferences.
// The main window implements it over its controls; tests implement it with a
// recorder of what a user would see.

#include <QString>
#include <vector>

class TBitmap;

// Captions the catalogue writes, named as the main window's controls.
enum class CatalogueCaption {
    sPanel2,    // count text: "  " + n + " image file(s)"
    sPanel3,    // loading or selection text
    sPanel5,    // the current order
    Panel2,     // centre panel, "No supported files in the selected folder"
    Panel24,    // the focused file's name above the preview
    Label6,     // the comment below the preview
    InfoLabel,  // text of the small message panel Panel14
};

class CatalogueView {
public:
    virtual ~CatalogueView() = default;

    // ThumbListView rows: row i shows the file name of catalogue entry i.
    virtual int RowCount() const = 0;
    virtual QString RowText(int row) const = 0;
    virtual void AddRow(const QString& text) = 0;
    virtual void InsertRow(int row, const QString& text) = 0;  // the new row is not selected
    virtual void DeleteRow(int row) = 0;
    virtual void ClearRows() = 0;
    virtual bool RowSelected(int row) const = 0;
    virtual void SetRowSelected(int row, bool selected) = 0;
    // The selected rows, ascending.
    virtual std::vector<int> SelectedRows() const = 0;
    virtual int ItemIndex() const = 0;  // focused row, -1 when none
    virtual void SetItemIndex(int row) = 0;
    // Holding and releasing the list's repainting; calls nest.
    virtual void BeginUpdate() = 0;
    virtual void EndUpdate() = 0;
    virtual void SetListVisible(bool visible) = 0;

    virtual void SetCaption(CatalogueCaption which, const QString& text) = 0;

    // Panel14 with InfoLabel, the small message panel over the list.
    virtual void SetInfoPanelVisible(bool visible) = 0;
    // Status-bar gauge ProgressBar.
    virtual void SetProgressVisible(bool visible) = 0;
    virtual void SetProgressMax(int max) = 0;
    virtual void SetProgressPosition(int position) = 0;

    // Panel100, CommonButton, ScrollBox2 and the items of PopupMenu1, and with
    // includePages also PageControl1: disabled while a sort runs.
    virtual void SetSortLockedControlsEnabled(bool enabled, bool includePages) = 0;

    // Image1 emptied; Panel25 (video) hidden and Panel18 (picture) shown.
    virtual void ClearPreview() = 0;
    // ThumbListViewClick: shows the focused entry.
    virtual void ThumbListViewClick() = 0;
    // FilterGraph1 made inactive when it is active.
    virtual void DeactivateVideo() = 0;
    // A 60 x 60 copy of image 0 of ImageList5, the picture standing for a video.
    virtual void GetVideoPicture(TBitmap& picture) = 0;

    // Timer1, the thumbnail timer (75 ms).
    virtual bool Timer1Enabled() const = 0;
    virtual void SetTimer1Enabled(bool enabled) = 0;
    // While Timer1 runs: its next tick as soon as the queued messages have run
    // instead of at the end of its interval (TTimer::TickSoon).
    virtual void Timer1TickSoon() = 0;

    // UseThumbCheckBox, "Use Thumbnails from Daviv".
    virtual bool UseThumbnailsChecked() const = 0;

    // Lets the message queue run once.
    virtual void ProcessMessages() = 0;
    // A message box with an OK button.
    virtual void ShowMessage(const QString& text) = 0;
};
