/*
 * Runs a command on the one picture shown in the main window: checks that it may start, shows the
 * command's dialog, then writes the picture over the focused file or as a copy in a chosen folder.
 * RunSingleImageCommand leads the way, and the dialog's result picks OverwriteImage or
 * SaveImageTo. Both write what Image1 holds after the dialog has closed, so a command has to leave
 * its result there. Both then bring the catalogue up to date, sort it, and set the focus by name,
 * since sorting can move the rows.
 */
#include "editing/crop/SingleImageRoad.h"

#include "editing/batch/BatchRoad.h"
#include "formats/exif/CameraData.h"
#include "main/files/FreeNames.h"
#include "main/saving/SaveByExtension.h"
#include "main/viewer/ViewForm.h"
#include "main/window/Unit1.h"
#include "platform/classes/FileSearch.h"
#include "platform/core/SysUtils.h"
#include "platform/forms/Dialogs.h"

#include <QLabel>
#include <QScopedValueRollback>

const QString NoPictureRefusal = QStringLiteral("There is no picture in the preview to work on.");

namespace {

QString FocusedName(const TForm1& form) { return form.RowText(form.ItemIndex()); }

// Writes the preview's picture to path, with the camera data of the file it
// was made from; false, after saying so, when the extension has no writer.
bool WritePreview(TForm1& form, TBitmap& picture, const QString& path, const CameraData& camera)
{
    // Tested before anything is written; the callers touch the catalogue only when the result is
    // true.
    if (!SavesByExtension(path)) {
        ShowMessage(QStringLiteral("These files could not be written in the format of their extension:\r")
                    + ExtractFileName(path));
        return false;
    }
    form.SaveBitmapByExtension(picture, path, &camera);
    return true;
}

// The camera data of the focused file, when the command edits its picture.
CameraData SourceCamera(const TForm1& form, const SingleImageCommand& command)
{
    // A picture the command made itself does not come from the focused file, so it gets empty
    // camera data, as it does when there are no rows.
    if (command.RunsWithoutPicture || form.RowCount() == 0)
        return {};
    return ReadCameraData(form.Cat.CurrentFolder + FocusedName(form));
}

void KeepViewerInStep()
{
    // The viewer window need not exist.
    if (ViewForm)
        ViewForm->ShowCommandProgress(QStringLiteral("Processing..."));
}

void OverwriteImage(TForm1& form, const SingleImageCommand& command)
{
    // Kept before the work, because the row index may mean another file once the catalogue has
    // been sorted.
    const QString name = FocusedName(form);
    const QString path = form.Cat.CurrentFolder + name;
    {
        const ProcessingBox box(form, QStringLiteral("Processing..."));
        TBitmap picture = PreviewSource(form);
        // The camera data is an argument, so it is read from the file before WritePreview writes
        // over that same file.
        if (WritePreview(form, picture, path, SourceCamera(form, command))) {
            form.Cat.WithDeferredSaves([&] {
                form.Cat.RenewCurrentEntry(path);
                form.Cat.SortCatalogue(form.Cat.SortType);
            });
            FocusEntryNamed(form, name);
            KeepViewerInStep();
        }
    }
    // Runs after the inner block has ended and the processing panel is hidden, and also when the
    // write was refused.
    form.ThumbListViewClick();
}

void SaveImageTo(TForm1& form, const SingleImageCommand& command)
{
    QString folder;
    if (!ChooseTargetFolder(form, folder))
        return;
    // A command that runs without a picture can come here with an empty catalogue, where there is
    // no focused row to name.
    const QString name = form.RowCount() > 0 ? FocusedName(form) : QString();
    {
        const ProcessingBox box(form, QStringLiteral("Processing..."));
        // The command may name the source itself; otherwise the copy is named after the focused
        // file.
        const QString copyName = SingleCopyName(folder, command.SourceName ? command.SourceName() : name, command.Code);
        TBitmap picture = PreviewSource(form);
        if (WritePreview(form, picture, folder + copyName, SourceCamera(form, command))) {
            // Both paths end in a backslash by now, so a plain comparison will do. A copy in the
            // shown folder gets the focus; with any other target the focus returns to the
            // original.
            const bool here = folder == form.Cat.CurrentFolder;
            form.Cat.WithDeferredSaves([&] {
                form.EnterWrittenPicture(folder, copyName, picture);
                form.Cat.SortCatalogue(form.Cat.SortType);
            });
            FocusEntryNamed(form, here ? copyName : name);
        }
    }
    form.ThumbListViewClick();
}

}  // namespace

// Shows the panel for as long as the object lives. It is painted at once with repaint, because the
// work that follows holds up the event loop that would paint it later. The destructor hides it on
// every way out of the block, an exception included.
ProcessingBox::ProcessingBox(TForm1& form, const QString& text) : form_(form)
{
    form_.InfoLabel->setText(text);
    form_.Panel14->show();
    form_.Panel14->raise();
    form_.Panel14->repaint();
}

ProcessingBox::~ProcessingBox() { form_.Panel14->hide(); }

TBitmap PreviewSource(const TForm1& form)
{
    const TGraphic* picture = form.Image1->Picture.Graphic();
    // Gives an empty bitmap, not an error, when nothing is shown. SingleImageMayStart rules this
    // out beforehand for commands that need a picture.
    if (!picture || picture->Empty())
        return TBitmap();
    return Bitmap24Of(*picture);
}

// With the code "_X", "Cat.jpg" becomes "Cat_X.jpg"; while a name is taken in the folder,
// "Cat_X1.jpg", "Cat_X2.jpg" and so on are tried. The folder must end in a backslash, as it is
// joined to the name directly.
QString SingleCopyName(const QString& folder, const QString& name, const QString& code)
{
    const QString extension = ExtractFileExt(name);
    const QString base = name.left(name.size() - extension.size()) + code;
    QString copy = base + extension;
    for (int n = 1; NameTaken(folder + copy); ++n)
        copy = base + QString::number(n) + extension;
    return copy;
}

bool ChooseTargetFolder(TForm1& form, QString& folder)
{
    // Set while the folder is being chosen and put back to its earlier value on every return.
    const QScopedValueRollback lock(form.TreeChangeLocked, true);
    folder = form.Cat.CurrentFolder;
    if (!form.ChooseDirectory(folder) || folder.isEmpty())
        return false;
    // Callers join file names straight to this path. When the result is false, folder is not to be
    // used.
    folder = IncludeTrailingBackslash(folder);
    return true;
}

bool SingleImageMayStart(TForm1& form, const QString& videoRefusal, bool selectedVideoOnly)
{
    if (form.RowCount() == 0)
        return false;
    const int focused = form.ItemIndex();
    // With selectedVideoOnly, a focused video is refused only if its row is selected too; an
    // unselected one goes on to the checks below.
    if (IsVideo(FocusedName(form)) && (!selectedVideoOnly || form.RowSelected(focused))) {
        ShowMessage(videoRefusal);
        return false;
    }
    if (form.Cat.RefusedWhileBuilding())
        return false;
    const TGraphic* picture = form.Image1->Picture.Graphic();
    if (!picture || picture->Empty()) {
        ShowMessage(NoPictureRefusal);
        return false;
    }
    return true;
}

namespace {

// The start of a command that makes its own picture when there is none: a
// folder shown, and a focused video refused.
bool MayStartWithoutPicture(TForm1& form, const SingleImageCommand& command)
{
    // Unlike SingleImageMayStart, this accepts an empty catalogue and an empty preview, and only
    // asks for a folder to work in.
    if (form.Cat.CurrentFolder.isEmpty())
        return false;
    const int focused = form.ItemIndex();
    if (form.RowCount() > 0 && focused >= 0 && IsVideo(FocusedName(form))
        && (!command.RefuseSelectedVideoOnly || form.RowSelected(focused))) {
        ShowMessage(command.VideoRefusal);
        return false;
    }
    return !form.Cat.RefusedWhileBuilding();
}

}  // namespace

void RunSingleImageCommand(TForm1& form, const SingleImageCommand& command)
{
    // Exactly one of the two checks runs, and each shows its own refusal, so the command just ends
    // here.
    if (command.RunsWithoutPicture ? !MayStartWithoutPicture(form, command)
                                   : !SingleImageMayStart(form, command.VideoRefusal, command.RefuseSelectedVideoOnly))
        return;
    const int result = command.ShowDialog();
    // Pending events are handled now, before the writing keeps the thread busy.
    Application->ProcessMessages();
    form.Image2->ClearPicture();
    // OverwriteImage and SourceCamera join file names directly to this path, and SaveImageTo
    // compares it with a folder that ends in a backslash.
    form.Cat.CurrentFolder = IncludeTrailingBackslash(form.Cat.CurrentFolder);
    // Overwriting needs a focused file, so mrOk with an empty catalogue writes nothing.
    if (result == mrOk && form.RowCount() > 0)
        OverwriteImage(form, command);
    else if (result == mrSaveTo)
        SaveImageTo(form, command);
}
