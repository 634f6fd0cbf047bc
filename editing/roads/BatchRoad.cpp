#include "editing/roads/BatchRoad.h"

#include "editing/batch/BatchFrames.h"
#include "editing/roads/SingleImageRoad.h"
#include "formats/exif/CameraData.h"
#include "formats/gif/GifImage.h"
#include "main/catalogue/Catalogue.h"
#include "main/saving/SaveByExtension.h"
#include "main/shared/CommandProgressDoor.h"
#include "main/shared/MainWindowDoor.h"
#include "platform/classes/FileSearch.h"
#include "platform/core/SysUtils.h"
#include "platform/forms/Dialogs.h"
#include "platform/forms/Forms.h"
#include "platform/graphics/Bitmap.h"
#include "platform/graphics/Canvas.h"
#include "platform/graphics/Jpeg.h"
#include "platform/graphics/Picture.h"

#include <QStringList>
#include <algorithm>
#include <exception>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

const QString VideoFilesRefusal
    = QStringLiteral("The selected items contains video files.\rDeselect item with video file and try again, please!");
const QString VideoFileRefusal
    = QStringLiteral("The selected item contains video file.\rDeselect item with video file and try again, please!");
const QString VideoFileRefusalShort
    = QStringLiteral("The selected item contain video file.\rDeselect item with video file and try again, please!");

bool IsVideo(const QString& name) { return ExtractFileExt(name).toLower() == QLatin1String(".avi"); }

namespace {

QString BaseOf(const QString& name) { return name.left(name.size() - ExtractFileExt(name).size()); }

// Base + code + counter + extension (in its own case), the counter raised
// while a file of that name exists in the folder.
QString NumberedCopyName(const QString& name, const QString& code, const QString& folder, int& counter)
{
    const auto make = [&] { return BaseOf(name) + code + QString::number(counter) + ExtractFileExt(name); };
    QString copy = make();
    while (FileExists(folder + copy)) {
        ++counter;
        copy = make();
    }
    return copy;
}

// The text a batch ends with when the folder shown changed under it.
QString FolderChangedText(const QString& folder)
{
    return QStringLiteral("The shown folder changed while the batch worked in \"") + folder
        + QStringLiteral("\".\rThe batch stopped after the file it was doing; the other files are unchanged.");
}

// A file of the batch: its name and the row it had when the batch started.
struct BatchFile {
    int row;
    QString name;
};

// One batch from BlockButtons to UnBlockButtons. The files are those selected
// when it starts, in the folder shown then: every load, save and catalogue
// step addresses them, whatever the window shows later. Whatever ends it (the
// last file, Break, a folder change, an error), its end gives the window back
// as a normal end does: the panel and gauges hidden, the catalogue sorted, the
// selection restored, the focused entry previewed, the folder trees unlocked,
// the commands on.
class Batch {
public:
    Batch(MainWindowDoor& form, const BatchCommand& command)
        : form_(form), command_(command), folder_(form.ShownCatalogue().CurrentFolder()),
          generation_(form.ShownCatalogue().Generation())
    {
        form_.BlockButtons();
        form_.ShowWorkPanel();
        // From the last row to the first, so the first work element is the highest index.
        const std::vector<SelectedEntry> selected = form_.SelectedEntries();
        for (auto entry = selected.rbegin(); entry != selected.rend(); ++entry) {
            const QString& name = entry->name;
            if (!IsVideo(name))
                work_.push_back({entry->row, name});
            if (command_.ReselectVideos || !IsVideo(name))
                reselect_.append(name);
        }
        form_.LockFolderTrees(false);
        form_.SetProgressMax(int(work_.size()));
        form_.SetProgressVisible(true);
        if (command_.ShowsPictureGauge)
            form_.SetPictureGaugeVisible(true);
    }

    ~Batch()
    {
        try {
            End();
        } catch (const std::exception& error) {
            // The batch's own error, when there is one, is the one reported.
            if (std::uncaught_exceptions() == 0)
                Application->ShowException(error);
        }
    }

    Batch(const Batch&) = delete;
    Batch& operator=(const Batch&) = delete;

    const std::vector<BatchFile>& Work() const { return work_; }
    // The folder of the batch's files, with its trailing backslash.
    const QString& Folder() const { return folder_; }
    void NotWritten(const QString& name) { notWritten_.append(name); }

    // The folder of the batch is still the one shown, its catalogue the one
    // the batch started on.
    bool FolderShown() const
    {
        return form_.ShownCatalogue().Generation() == generation_ && form_.ShownCatalogue().CurrentFolder() == folder_;
    }

    // The row that shows the file while the batch's folder is shown (the row
    // it had, else the one of its name); -1 when none does.
    int RowOf(const BatchFile& file) const
    {
        if (!FolderShown())
            return -1;
        if (file.row < form_.RowCount() && form_.RowText(file.row) == file.name)
            return file.row;
        for (int row = 0; row < form_.RowCount(); ++row)
            if (form_.RowText(row) == file.name)
                return row;
        return -1;
    }

    // Focuses the file's row when the list shows it.
    void Focus(const BatchFile& file)
    {
        if (const int row = RowOf(file); row >= 0)
            form_.SetItemIndex(row);
    }

    // The working copy of the file, decoded once, its name in the preview's
    // name bar. A command that changes it shows its result (Process); one
    // that writes it as loaded shows it now, at the size the preview draws
    // it, and so does the processing panel: each picture is shrunk for the
    // preview once. The file's camera data is kept for the JPEG written from
    // it. None for a picture of several frames: the batch keeps it whole for
    // WriteFrames, and shows its first frame.
    std::optional<TBitmap> Load(const QString& name)
    {
        TBitmap working;
        frames_.reset();
        camera_ = ReadCameraData(folder_ + name);
        {
            TPicture picture;
            picture.LoadFromFile(folder_ + name);
            if (FrameCountOf(*picture.Graphic()) > 1 || TiffPageCount(folder_ + name) > 1)
                frames_ = picture.ReleaseGraphic();
            if (frames_)
                working = Bitmap24Of(*frames_);
            else if (auto* jpeg = dynamic_cast<TJPEGImage*>(picture.Graphic()))
                working = jpeg->TakeBitmap();
            else
                working = Bitmap24Of(*picture.Graphic());
        }
        form_.SetPreviewCaption(name);
        if (!command_.Process) {
            form_.FitPreviewTo(working.Width(), working.Height());
            form_.ShowWorkPicture(form_.ShowInPreviewAtDrawnSize(working));
        }
        if (command_.Viewer)
            command_.Viewer->ShowCommandProgress(QStringLiteral("Processing..."));
        if (frames_)
            return std::nullopt;
        return working;
    }

    // Writes the picture of several frames or pages loaded last to target,
    // the command's edit given to every frame; true when written. A picture
    // whose frames cannot take the edit, or a target that would keep one
    // frame, is left as it was and named at the end.
    bool WriteFrames(const QString& name, const QString& target)
    {
        const std::unique_ptr<TGraphic> picture = std::move(frames_);
        bool first = true;
        const auto shown = [this, &first](const TBitmap& frame) {
            if (std::exchange(first, false))
                firstFrame_ = frame;
            form_.ShowWorkPicture(form_.ShowInPreviewAtDrawnSize(frame));
            form_.PaintWorkPicture();
        };
        auto* gif = dynamic_cast<TGIFImage*>(picture.get());
        if (!gif) {  // the pages of a TIFF, each a picture of its own
            if (EditTiffPages(folder_ + name, target, command_.Process, shown))
                return true;
            severalFrames_.append(name);
            return false;
        }
        if (!FramesWritable(command_.Frames, target)) {
            severalFrames_.append(name);
            return false;
        }
        if (command_.Process && !EditFrames(*gif, command_.Frames, command_.Process, shown)) {
            severalFrames_.append(name);
            return false;
        }
        form_.SaveBitmapByExtension(*gif, target);
        firstFrame_ = Bitmap24Of(*gif);
        return true;
    }

    // The first frame of the picture WriteFrames wrote last.
    TBitmap& FirstFrame() { return firstFrame_; }

    // Changes the working copy and shows the result, shrunk once: the
    // processing panel shows the preview's copy. Returns the picture to write.
    TBitmap& Process(TBitmap& working)
    {
        if (!command_.Process)
            return working;
        command_.Process(working);
        form_.FitPreviewTo(working.Width(), working.Height());
        form_.ShowWorkPicture(form_.ShowInPreviewAtDrawnSize(working));
        form_.PaintWorkPicture();
        return working;
    }

    // The file was written anew in place: its entry follows, its cell made
    // from written where given, else from the file, when the list still shows
    // it (the folder's cache is checked again when it is next shown).
    void Renew(const BatchFile& file, const TBitmap* written = nullptr)
    {
        const int row = RowOf(file);
        if (row < 0)
            return;
        form_.SetItemIndex(row);
        form_.ShownCatalogue().RenewCurrentEntry(folder_ + file.name, written);
    }

    // The file is done: its row, when the list shows it, is deselected.
    void Done(const BatchFile& file)
    {
        if (FolderShown() && file.row < form_.RowCount())
            form_.SetRowSelected(file.row, false);
    }

    // Break was asked for, or the folder shown is no longer the batch's.
    bool Stopped()
    {
        if (!FolderShown())
            folderLeft_ = true;
        return folderLeft_ || form_.BreakAsked();
    }

    // The camera data of the file loaded last.
    const CameraData* Camera() const { return &camera_; }

private:
    void End()
    {
        form_.SetPictureGaugeVisible(false);
        form_.HideWorkPanel();
        form_.LockFolderTrees(false);
        if (FolderShown()) {
            form_.ShownCatalogue().SortCatalogue(form_.ShownCatalogue().SortType);
            for (auto name = reselect_.crbegin(); name != reselect_.crend(); ++name) {
                FocusEntryNamed(form_, *name);
            }
        } else {
            folderLeft_ = true;  // the rows of another folder are not the batch's
        }
        form_.ThumbListViewClick();
        form_.SetProgressPosition(0);
        form_.SetProgressVisible(false);
        form_.UnBlockButtons();
        if (std::uncaught_exceptions() != 0)
            return;
        if (folderLeft_)
            ShowMessage(FolderChangedText(folder_));
        if (!severalFrames_.isEmpty())
            ShowMessage(QStringLiteral("These files hold several frames and were left as they were:\r")
                        + severalFrames_.join(QStringLiteral("\r")));
        if (!notWritten_.isEmpty())
            ShowMessage(QStringLiteral("These files could not be written in the format of their extension:\r")
                        + notWritten_.join(QStringLiteral("\r")));
    }

    MainWindowDoor& form_;
    const BatchCommand& command_;
    const QString folder_;
    const unsigned generation_;
    std::vector<BatchFile> work_;
    QStringList reselect_;
    QStringList notWritten_;
    QStringList severalFrames_;
    std::unique_ptr<TGraphic> frames_;
    TBitmap firstFrame_;
    CameraData camera_;
    bool folderLeft_ = false;
};

// Rewrites one file of the batch in place.
void OverwriteFile(MainWindowDoor& form, Batch& batch, const BatchFile& file)
{
    batch.Focus(file);
    const QString path = batch.Folder() + file.name;
    std::optional<TBitmap> loaded = batch.Load(file.name);
    if (!loaded) {
        if (batch.WriteFrames(file.name, path))
            batch.Renew(file);
        return;
    }
    TBitmap& written = batch.Process(*loaded);
    if (SavesByExtension(path)) {
        form.SaveBitmapByExtension(written, path, batch.Camera());
        batch.Renew(file, &written);
    } else {
        batch.NotWritten(file.name);
    }
}

void Overwrite(MainWindowDoor& form, const BatchCommand& command)
{
    Batch batch(form, command);
    int position = 0;
    for (const BatchFile& file : batch.Work()) {
        form.SetProgressPosition(++position);
        OverwriteFile(form, batch, file);
        batch.Done(file);
        Application->ProcessMessages();
        if (batch.Stopped())
            break;
    }
}

// Writes the numbered copy of one file of the batch into target.
void WriteCopy(MainWindowDoor& form, Batch& batch, const BatchCommand& command, const BatchFile& file,
               const QString& target, int& counter)
{
    batch.Focus(file);
    const QString copyName = command.CopyName ? command.CopyName(file.name, target, counter)
                                              : NumberedCopyName(file.name, command.Code, target, counter);
    const QString copyPath = target + copyName;
    std::optional<TBitmap> loaded = batch.Load(file.name);
    if (!loaded) {
        if (batch.WriteFrames(file.name, copyPath))
            form.EnterWrittenPicture(target, copyName, batch.FirstFrame());
        return;
    }
    TBitmap& written = batch.Process(*loaded);
    if (!SavesByExtension(copyPath)) {
        batch.NotWritten(copyName);
        return;
    }
    form.SaveBitmapByExtension(written, copyPath, batch.Camera());
    // Another folder's cache shrinks the working copy in place: it is done with.
    form.EnterWrittenPicture(target, copyName, written);
}

void SaveTo(MainWindowDoor& form, const BatchCommand& command)
{
    QString target = form.ShownCatalogue().CurrentFolder();
    form.LockFolderTrees(true);
    if (!form.ChooseDirectory(target)) {
        form.LockFolderTrees(false);
        return;
    }
    target = IncludeTrailingBackslash(target);
    int counter = 1;
    Batch batch(form, command);
    std::vector<BatchFile> work = batch.Work();
    if (!command.SaveToFromFirst)
        std::reverse(work.begin(), work.end());
    int position = 0;
    for (const BatchFile& file : work) {
        form.SetProgressPosition(++position);
        WriteCopy(form, batch, command, file, target, counter);
        batch.Done(file);
        if (batch.Stopped())
            break;
    }
}

}  // namespace

TBitmap Bitmap24Of(const TGraphic& picture)
{
    TBitmap working;
    if (const auto* bitmap = dynamic_cast<const TBitmap*>(&picture)) {
        working = *bitmap;
    } else if (const auto* jpeg = dynamic_cast<const TJPEGImage*>(&picture)) {
        working = jpeg->Bitmap();
    } else {
        working = TBitmap(picture.Width(), picture.Height());
        working.Canvas().Draw(0, 0, const_cast<TGraphic&>(picture));
    }
    working.SetPixelFormat(pf24bit);
    return working;
}

void RunBatchCommand(MainWindowDoor& form, const BatchCommand& command)
{
    if (form.RowCount() == 0)
        return;
    if (command.RefuseFocusedVideo && IsVideo(form.RowText(form.ItemIndex()))) {
        ShowMessage(VideoFilesRefusal);
        return;
    }
    if (form.ShownCatalogue().RefusedWhileBuilding())
        return;
    const int result = command.ShowDialog();
    form.ClearWorkPicture();
    // Every cache the batch changes is written once, when it ends.
    form.ShownCatalogue().WithDeferredSaves([&] {
        if (result == mrOk)
            Overwrite(form, command);
        else if (result == mrSaveTo)
            SaveTo(form, command);
    });
}
