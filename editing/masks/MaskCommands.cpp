// Mask Effects: the focused picture framed or masked, saved as a new picture.
// Create Image List: chosen pictures laid out on one sheet, saved as a new
// picture. Series in One: the selected pictures blended into one new picture.
#include "editing/masks/MaskCommands.h"

#include "editing/masks/ImgListForm.h"
#include "editing/masks/MaskForm.h"
#include "editing/masks/MeanForm.h"
#include "editing/pixels/ImageList.h"
#include "editing/roads/BatchRoad.h"
#include "editing/roads/ResultSaving.h"
#include "main/catalogue/Catalogue.h"
#include "main/dialogs/DialogShared.h"
#include "main/folders/FolderGuards.h"
#include "main/shared/MainWindowDoor.h"
#include "platform/classes/FileSearch.h"
#include "platform/classes/Texts.h"
#include "platform/core/SysUtils.h"
#include "platform/forms/Controls.h"
#include "platform/forms/Dialogs.h"
#include "platform/graphics/Bitmap.h"
#include "platform/graphics/Canvas.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QScopeGuard>
#include <QSpinBox>
#include <algorithm>
#include <memory>

namespace {

constexpr int CaptionHeightPoints = 12;  // 16 pixels at the screen's 96 dots per inch
// The caption's top lies this many pixels above the cell's lower edge, so text 16 pixels high
// leaves two pixels below it.
constexpr int CaptionRoom = 18;

}  // namespace

// Reads its settings straight from the dialog's controls, so the dialog must have been shown
// before. Each picture is composed on a cell bitmap of its own and the finished cell is then
// copied to its place in the grid.
TBitmap RenderImageSheet(ShownFolderDoor& folder, PreviewDoor& preview, WorkDisplayDoor& work,
                         const TImgListForm& dialog)
{
    const int width = dialog.ResultWidth();
    const int height = std::max(1, dialog.Edit2->text().toInt());
    // Comes before the sheet is allocated, so an oversized sheet fails before any file is read.
    CheckPixelCount(width, height);
    const int columns = std::max(1, dialog.WidthEdit->value());
    const int rows = std::max(1, dialog.HeightEdit->value());
    const int gap = dialog.IntervalEdit->value();
    const bool captions = dialog.CheckBox1->isChecked();
    const TColor background = dialog.BackgroundColor();
    TBitmap sheet = FilledBitmap(width, height, background);
    // Each cell gets the same rounded size, so the grid can miss the sheet's edge slightly. A
    // width of 1000 in 3 columns gives cells of 333, and one pixel column at the right stays
    // background; a width of 800 gives 267, and the last cell loses one pixel column.
    const int cellWidth = std::max(1, int(Round((long double)width / columns)));
    const int cellHeight = std::max(1, int(Round((long double)height / rows)));
    const TStringList& files = dialog.slImgListFiles;
    work.SetProgressMax(files.Count());
    work.SetProgressVisible(true);
    // k counts pictures across rows and columns. The loops end with the files or with the grid,
    // whichever comes first: unused cells keep the background, and files beyond rows times columns
    // are not drawn.
    int k = 0;
    for (int row = 0; row < rows && k < files.Count(); ++row) {
        for (int column = 0; column < columns && k < files.Count(); ++column, ++k) {
            work.SetProgressPosition(k + 1);
            const QString name = files[k];
            TGraphic& loaded = preview.LoadIntoPreview(folder.ShownCatalogue().CurrentFolder() + name);
            preview.SetPreviewCaption(name);
            // Sizes come from the picture's own; a JPEG that shrinks is read
            // at the smallest scale that still covers its fitted size.
            const QSize fitted
                = FitInSheetCell(QSize(loaded.Width(), loaded.Height()), QSize(cellWidth, cellHeight), gap, captions);
            TBitmap picture(fitted.width(), fitted.height());
            // A picture that already has its fitted size is copied pixel for pixel; only the
            // others are scaled.
            if (fitted == QSize(loaded.Width(), loaded.Height()))
                picture.Canvas().Draw(0, 0, loaded);
            else
                picture.Canvas().StretchDraw(Rect(0, 0, fitted.width(), fitted.height()), loaded);
            work.ShowWorkPicture(picture);
            TBitmap cell = FilledBitmap(cellWidth, cellHeight, background);
            TCanvas& canvas = cell.Canvas();
            // Integer division puts an odd leftover pixel at the right or bottom: a picture 300
            // wide in a cell of 333 starts at 16 and leaves 17 after it.
            canvas.Draw((cellWidth - picture.Width()) / 2, (cellHeight - picture.Height()) / 2, picture);
            if (captions) {
                // The font must be complete before TextWidth measures the caption, otherwise the
                // text would be centred for another size or weight.
                canvas.Font.Style = dialog.CheckBox2->isChecked() ? fsBold : 0;
                canvas.Font.Color = dialog.CaptionColor();
                canvas.Font.Size = CaptionHeightPoints;
                canvas.Brush.Color = background;
                canvas.Brush.Style = bsSolid;
                // The extension is cut with its dot: "beach.jpg" has 9 characters, ".jpg" takes 4,
                // and "beach" remains.
                const QString caption
                    = dialog.CheckBox3->isChecked() ? name : name.left(name.size() - ExtractFileExt(name).size());
                // A caption wider than its cell gets a negative left position and is cut at both
                // sides, without reaching into the neighbouring cells.
                canvas.TextOut((cellWidth - canvas.TextWidth(caption)) / 2, cellHeight - CaptionRoom, caption);
            }
            sheet.Canvas().Draw(cellWidth * column, cellHeight * row, cell);
            Application->ProcessMessages();
        }
    }
    return sheet;
}

void MaskCommands::ToolButton21Click()
{
    Required(mask_);
    if (form_.ShownCatalogue().CurrentFolder().isEmpty())
        return;
    mask_->SetResultName(QStringLiteral("Image_M"));
    const int result = mask_->ShowModal();
    form_.ClearWorkPicture();
    // Image3 can still be read here because closing the dialog releases its working bitmaps but
    // leaves its picture controls filled.
    SaveDialogResult(form_, result, *mask_->Image3, mask_->Image1, mask_->ResultName(), mask_->ExtensionIndex());
}

void MaskCommands::ToolButton75Click()
{
    Required(imageList_);
    if (form_.RowCount() == 0)
        return;
    const std::vector<SelectedEntry> selected = form_.SelectedEntries();
    // One video file refuses the whole selection. An empty selection passes this loop and ends the
    // command below without a message.
    for (const SelectedEntry& entry : selected) {
        if (ExtractFileExt(entry.name).toLower() == QLatin1String(".avi")) {
            form_.ShowMessage(VideoFilesRefusal);
            return;
        }
    }
    if (selected.empty())
        return;
    // An exception during the last run skips the clearing at the end, so the lists are emptied
    // here too before the dialog fills them.
    imageList_->ClearLineLists();
    const int result = imageList_->ShowModal();
    form_.ClearWorkPicture();
    const QStringList line = [this] {
        QStringList names;
        for (int i = 0; i < imageList_->slImgListFiles.Count(); ++i)
            names.append(imageList_->slImgListFiles[i]);
        return names;
    }();
    // Stays true when the dialog ends without "Save To..." and when the sheet was saved outside
    // the shown folder. A refused name, no chosen folder or a sheet saved into the shown folder
    // leaves the selection as it is.
    bool reselect = true;
    if (result == mrSaveTo && FileNameRefused(imageList_->ResultName())) {
        reselect = false;
    } else if (result == mrSaveTo) {
        const QString folder = ChooseResultFolder(form_, form_);
        if (folder.isEmpty()) {
            reselect = false;
        } else {
            // The processing panel and the status gauge are given back whatever ends the sheet.
            const auto work = qScopeGuard([this] {
                form_.SetProgressPosition(0);
                form_.SetProgressVisible(false);
                form_.HideWorkPanel();
                form_.LockFolderTrees(false);
            });
            form_.SetInfoText(QStringLiteral("Processing..."));
            const TBitmap sheet = RenderImageSheet(form_, form_, form_, *imageList_);
            const QString name
                = FreeResultName(folder, imageList_->ResultName(), FileExtensionOf(imageList_->ExtensionIndex()));
            form_.ShowWorkPicture(sheet);
            SaveResultPicture(form_, sheet, folder, name);
            reselect = folder != form_.ShownCatalogue().CurrentFolder();
        }
    }
    // The pictures of the line join the selection.
    if (reselect)
        for (const QString& name : line)
            for (int row = 0; row < form_.RowCount(); ++row)
                if (form_.RowText(row) == name) {
                    // The focus moves with each match, so it ends on the last picture of the line
                    // that has a row. A name without a row is skipped.
                    form_.SetItemIndex(row);
                    form_.SetRowSelected(row, true);
                    break;
                }
    form_.ShowSelectedCount();
    imageList_->ClearLineLists();
}

void MaskCommands::ToolButton13Click()
{
    Required(mean_);
    if (form_.ShownCatalogue().CurrentFolder().isEmpty())
        return;
    const std::vector<SelectedEntry> entries = form_.SelectedEntries();
    const size_t selected = entries.size();
    const bool video = std::any_of(entries.begin(), entries.end(), [](const SelectedEntry& entry) {
        return ExtractFileExt(entry.name).toLower() == QLatin1String(".avi");
    });
    if (selected == 0)
        return;
    // Checked before the video test, so a single video file gets this message and not the refusal
    // of videos.
    if (selected == 1) {
        form_.ShowMessage(QStringLiteral("     You must select two or more images!     "));
        return;
    }
    if (video) {
        form_.ShowMessage(VideoFilesRefusal);
        return;
    }
    mean_->SetResultName(QStringLiteral("Blend Images"));
    const int result = mean_->ShowModal();
    form_.ClearWorkPicture();
    SaveDialogResult(form_, result, *mean_->Image1, nullptr, mean_->ResultName(), mean_->ExtensionIndex());
}

void AttachMaskCommands(MainWindowDoor& form, const EditingWindows& windows)
{
    // The three handlers share one command object, which lives as long as one of them is still
    // held. It keeps a plain reference to the main window, so the window must outlive the
    // handlers.
    const auto commands = std::make_shared<MaskCommands>(form, windows);
    form.AttachCommand(QStringLiteral("ToolButton21Click"), [commands] { commands->ToolButton21Click(); });
    form.AttachCommand(QStringLiteral("ToolButton75Click"), [commands] { commands->ToolButton75Click(); });
    form.AttachCommand(QStringLiteral("ToolButton13Click"), [commands] { commands->ToolButton13Click(); });
}
