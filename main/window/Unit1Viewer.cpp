// The main window's ways into the full-screen viewer and the compare window:
// a double click on the list or the preview, "Full Screen", "View Slideshow"
// and "Compare Images".
#include "main/shared/ThumbList.h"
#include "main/viewer/ViewForm.h"
#include "main/window/Unit1.h"
#include "platform/classes/FileSearch.h"

namespace {

// Shows the viewer; with it gone the keyboard comes back to the main window,
// so that its shortcuts work without a click.
void ShowViewer(TViewForm& viewer, QWidget& form, QWidget& list)
{
    viewer.ShowModal();
    form.activateWindow();
    list.setFocus();
}

}  // namespace

void TForm1::KeepViewerInStep(const QString& caption)
{
    if (dialogs_)
        dialogs_->viewer.ShowCommandProgress(caption);
}

void TForm1::ReloadViewer()
{
    if (dialogs_ && dialogs_->viewer.isVisible())
        dialogs_->viewer.LoadBitmap();
}

void TForm1::AttachViewerCommands()
{
    AttachCommand(QStringLiteral("Image1DblClick"), [this] { Image1DblClick(); });
    AttachCommand(QStringLiteral("ToolButton29Click"), [this] { ToolButton29Click(); });
    AttachCommand(QStringLiteral("CompareButtonClick"), [this] { CompareButtonClick(); });
    connect(ThumbListView, &QListWidget::itemDoubleClicked, this,
            [this] { Application->HandleExceptions([this] { ThumbListViewDblClick(); }); });
    Image1->OnDblClick = [this] { Application->HandleExceptions([this] { Image1DblClick(); }); };
}

void TForm1::ThumbListViewDblClick() { ShowViewer(Dialogs().viewer, *this, *ThumbListView); }

void TForm1::Image1DblClick()
{
    if (RowCount() == 0)
        return;
    if (FilterGraph1.Active())
        FilterGraph1.SetActive(false);
    ShowViewer(Dialogs().viewer, *this, *ThumbListView);
}

void TForm1::ToolButton29Click()
{
    // A folder without entries has nothing to show.
    if (Cat.CurrentFolder().isEmpty() || RowCount() == 0)
        return;
    SlideshowMode = true;
    ShowViewer(Dialogs().viewer, *this, *ThumbListView);
}

void TForm1::CompareButtonClick()
{
    if (ThumbListView->selectedItems().count() < 2) {
        ShowMessage(QStringLiteral("     You must select two images!     "));
        return;
    }
    for (const SelectedEntry& entry : SelectedEntries()) {
        if (ExtractFileExt(entry.name).toLower() == QLatin1String(".avi")) {
            ShowMessage(QStringLiteral(
                "The selected items contains video files.\rDeselect item with video file and try again, please!"));
            return;
        }
    }
    Dialogs().compare.ShowModal();
}
