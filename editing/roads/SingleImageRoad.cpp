/*
 * Carries the edit of the focused picture from the preview pane into a file and brings the
 * thumbnail list up to date afterwards. RunSingleImageCommand checks that the command may start,
 * runs its dialog and, by the dialog's result, overwrites the focused file or writes a copy into a
 * chosen folder. Both ways take the picture from the preview, so the dialog must have left its
 * result there before it closes. The catalogue is changed only once the picture is written, and
 * the focus is then set again by name because sorting can move rows.
 */
#include "editing/roads/SingleImageRoad.h"

#include "editing/roads/BatchRoad.h"
#include "formats/exif/CameraData.h"
#include "main/catalogue/Catalogue.h"
#include "main/files/FreeNames.h"
#include "main/saving/SaveByExtension.h"
#include "main/shared/CommandProgressDoor.h"
#include "main/shared/MainWindowDoor.h"
#include "platform/classes/FileSearch.h"
#include "platform/core/SysUtils.h"
#include "platform/forms/Dialogs.h"
#include "platform/forms/Forms.h"

const QString NoPictureRefusal = QStringLiteral("There is no picture in the preview to work on.");

namespace {

QString FocusedName(const ShownFolderDoor& form) { return form.RowText(form.ItemIndex()); }

// Writes the preview's picture to path, with the camera data of the file it
// was made from; false, after saying so, when the extension has no writer.
bool WritePreview(PictureSavingDoor& form, TBitmap& picture, const QString& path, const CameraData& camera)
{
    if (!SavesByExtension(path)) {
        ShowMessage(QStringLiteral("These files could not be written in the format of their extension:\r")
                    + ExtractFileName(path));
        return false;
    }
    form.SaveBitmapByExtension(picture, path, &camera);
    return true;
}

// The camera data of the focused file, when the command edits its picture.
CameraData SourceCamera(ShownFolderDoor& form, const SingleImageCommand& command)
{
    // A command that makes its own picture gets empty camera data, since the focused file is then
    // not its source; an empty list has no file to read.
    if (command.RunsWithoutPicture || form.RowCount() == 0)
        return {};
    return ReadCameraData(form.ShownCatalogue().CurrentFolder() + FocusedName(form));
}

void KeepViewerInStep(const SingleImageCommand& command)
{
    if (command.Viewer)
        command.Viewer->ShowCommandProgress(QStringLiteral("Processing..."));
}

void OverwriteImage(MainWindowDoor& form, const SingleImageCommand& command)
{
    const QString name = FocusedName(form);
    const QString path = form.ShownCatalogue().CurrentFolder() + name;
    {
        // The inner block ends the box's life before the click below, so the box is hidden by
        // then, also after a refused write.
        const ProcessingBox box(form, QStringLiteral("Processing..."));
        TBitmap picture = PreviewSource(form);
        // SourceCamera runs as an argument, thus before the file is written: once path is
        // overwritten, its old camera blocks could no longer be read from it.
        if (WritePreview(form, picture, path, SourceCamera(form, command))) {
            form.ShownCatalogue().WithDeferredSaves([&] {
                form.ShownCatalogue().RenewCurrentEntry(path);
                form.ShownCatalogue().SortCatalogue(form.ShownCatalogue().SortType);
            });
            FocusEntryNamed(form, name);
            KeepViewerInStep(command);
        }
    }
    form.ThumbListViewClick();
}

void SaveImageTo(MainWindowDoor& form, const SingleImageCommand& command)
{
    QString folder;
    if (!ChooseTargetFolder(form, folder))
        return;
    // Kept before the copy is entered and sorted in, as the focused index may stand for another
    // row afterwards; empty when the list has no rows.
    const QString name = form.RowCount() > 0 ? FocusedName(form) : QString();
    {
        const ProcessingBox box(form, QStringLiteral("Processing..."));
        const QString copyName = SingleCopyName(folder, command.SourceName ? command.SourceName() : name, command.Code);
        TBitmap picture = PreviewSource(form);
        if (WritePreview(form, picture, folder + copyName, SourceCamera(form, command))) {
            // Both folders end in a backslash, so a plain comparison tells whether the copy joins
            // the list on show.
            const bool here = folder == form.ShownCatalogue().CurrentFolder();
            form.ShownCatalogue().WithDeferredSaves([&] {
                form.EnterWrittenPicture(folder, copyName, picture);
                form.ShownCatalogue().SortCatalogue(form.ShownCatalogue().SortType);
            });
            // A copy made in the shown folder gets the focus; after a copy made elsewhere it goes
            // back to the entry focused before.
            FocusEntryNamed(form, here ? copyName : name);
        }
    }
    form.ThumbListViewClick();
}

}  // namespace

ProcessingBox::ProcessingBox(WorkDisplayDoor& work, const QString& text) : work_(work) { work_.ShowInfo(text); }

ProcessingBox::~ProcessingBox() { work_.HideInfo(); }

TBitmap PreviewSource(const PreviewDoor& form)
{
    const TGraphic* picture = form.PreviewGraphic();
    if (!picture || picture->Empty())
        return TBitmap();
    return Bitmap24Of(*picture);
}

QString SingleCopyName(const QString& folder, const QString& name, const QString& code)
{
    const QString extension = ExtractFileExt(name);
    // For "a.jpg" and the code "_CR" the first try is "a_CR.jpg", then "a_CR1.jpg", "a_CR2.jpg"
    // and so on; each number is added to base afresh, so numbers never pile up.
    const QString base = name.left(name.size() - extension.size()) + code;
    QString copy = base + extension;
    for (int n = 1; NameTaken(folder + copy); ++n)
        copy = base + QString::number(n) + extension;
    return copy;
}

bool ChooseTargetFolder(ShownFolderDoor& form, QString& folder)
{
    const FolderTreesLock lock(form);
    folder = form.ShownCatalogue().CurrentFolder();
    if (!form.ChooseDirectory(folder) || folder.isEmpty())
        return false;
    folder = IncludeTrailingBackslash(folder);
    return true;
}

bool SingleImageMayStart(ShownFolderDoor& form, const PreviewDoor& preview, const QString& videoRefusal,
                         bool selectedVideoOnly)
{
    if (form.RowCount() == 0)
        return false;
    const int focused = form.ItemIndex();
    if (IsVideo(FocusedName(form)) && (!selectedVideoOnly || form.RowSelected(focused))) {
        ShowMessage(videoRefusal);
        return false;
    }
    if (form.ShownCatalogue().RefusedWhileBuilding())
        return false;
    const TGraphic* picture = preview.PreviewGraphic();
    if (!picture || picture->Empty()) {
        ShowMessage(NoPictureRefusal);
        return false;
    }
    return true;
}

namespace {

// The start of a command that makes its own picture when there is none: a
// folder shown, and a focused video refused.
bool MayStartWithoutPicture(ShownFolderDoor& form, const SingleImageCommand& command)
{
    if (form.ShownCatalogue().CurrentFolder().isEmpty())
        return false;
    const int focused = form.ItemIndex();
    // The index is tested before FocusedName, so no name is asked of a row below 0 when nothing
    // has the focus.
    if (form.RowCount() > 0 && focused >= 0 && IsVideo(FocusedName(form))
        && (!command.RefuseSelectedVideoOnly || form.RowSelected(focused))) {
        ShowMessage(command.VideoRefusal);
        return false;
    }
    return !form.ShownCatalogue().RefusedWhileBuilding();
}

}  // namespace

void RunSingleImageCommand(MainWindowDoor& form, const SingleImageCommand& command)
{
    if (command.RunsWithoutPicture
            ? !MayStartWithoutPicture(form, command)
            : !SingleImageMayStart(form, form, command.VideoRefusal, command.RefuseSelectedVideoOnly))
        return;
    const int result = command.ShowDialog();
    Application->ProcessMessages();
    form.ClearWorkPicture();
    // On an empty list an OK result writes nothing, as there is no focused file to overwrite;
    // "Save To..." can still write its copy.
    if (result == mrOk && form.RowCount() > 0)
        OverwriteImage(form, command);
    else if (result == mrSaveTo)
        SaveImageTo(form, command);
}
