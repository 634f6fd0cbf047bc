#include "editing/batch/BatchRoad.h"

#include "editing/crop/SingleImageRoad.h"
#include "formats/exif/CameraData.h"
#include "main/catalogue/Catalogue.h"
#include "main/saving/SaveByExtension.h"
#include "main/viewer/ViewForm.h"
#include "main/window/MainWindowDoor.h"
#include "platform/classes/FileSearch.h"
#include "platform/core/SysUtils.h"
#include "platform/forms/Dialogs.h"
#include "platform/graphics/Bitmap.h"
#include "platform/graphics/Canvas.h"
#include "platform/graphics/Jpeg.h"
#include "platform/graphics/Picture.h"

#include <QStringList>
#include <algorithm>
#include <exception>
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

// One batch from BlockButtons to UnBlockButtons. Whatever ends it (the last
// file, Break, an error), its end gives the window back as a normal end does:
// the panel and gauges hidden, the catalogue sorted, the selection restored,
// the focused entry previewed, the folder trees unlocked, the commands on.
class Batch {
public:
    Batch(MainWindowDoor& form, const BatchCommand& command) : form_(form), command_(command)
    {
        form_.BlockButtons();
        form_.ShowWorkPanel();
        // From the last row to the first, so the first work element is the highest index.
        for (int row = form_.RowCount() - 1; row >= 0; --row) {
            if (!form_.RowSelected(row))
                continue;
            const QString name = form_.RowText(row);
            if (!IsVideo(name))
                work_.push_back(row);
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

    const std::vector<int>& Work() const { return work_; }
    void NotWritten(const QString& name) { notWritten_.append(name); }

    // The working copy of the file, decoded once: the preview shows it at the
    // size it is drawn at, with its name, and so does the processing panel.
    // The file's camera data is kept for the JPEG written from it.
    TBitmap Load(const QString& name)
    {
        TBitmap working;
        camera_ = ReadCameraData(form_.ShownCatalogue().CurrentFolder + name);
        {
            TPicture picture;
            picture.LoadFromFile(form_.ShownCatalogue().CurrentFolder + name);
            if (auto* jpeg = dynamic_cast<TJPEGImage*>(picture.Graphic()))
                working = jpeg->TakeBitmap();
            else
                working = Bitmap24Of(*picture.Graphic());
        }
        form_.FitPreviewTo(working.Width(), working.Height());
        const TBitmap& shown = form_.ShowInPreviewAtDrawnSize(working);
        form_.SetPreviewCaption(name);
        form_.ShowWorkPicture(shown);
        if (ViewForm)
            ViewForm->ShowCommandProgress(QStringLiteral("Processing..."));
        return working;
    }

    // Changes the working copy and shows the result; the processing panel
    // keeps it. Returns the picture to write.
    TBitmap& Process(TBitmap& working)
    {
        if (!command_.Process)
            return working;
        command_.Process(working);
        form_.ShowInPreviewAtDrawnSize(working);
        TBitmap& kept = form_.ShowWorkPicture(std::move(working));
        form_.PaintWorkPicture();
        return kept;
    }

    bool Stopped() const { return form_.BreakAsked(); }

    // The camera data of the file loaded last.
    const CameraData* Camera() const { return &camera_; }

private:
    void End()
    {
        form_.SetPictureGaugeVisible(false);
        form_.HideWorkPanel();
        form_.LockFolderTrees(false);
        form_.ShownCatalogue().SortCatalogue(form_.ShownCatalogue().SortType);
        for (auto name = reselect_.crbegin(); name != reselect_.crend(); ++name) {
            FocusEntryNamed(form_, *name);
        }
        form_.ThumbListViewClick();
        form_.SetProgressPosition(0);
        form_.SetProgressVisible(false);
        form_.UnBlockButtons();
        if (!notWritten_.isEmpty() && std::uncaught_exceptions() == 0)
            ShowMessage(QStringLiteral("These files could not be written in the format of their extension:\r")
                        + notWritten_.join(QStringLiteral("\r")));
    }

    MainWindowDoor& form_;
    const BatchCommand& command_;
    std::vector<int> work_;
    QStringList reselect_;
    QStringList notWritten_;
    CameraData camera_;
};

void Overwrite(MainWindowDoor& form, const BatchCommand& command)
{
    Batch batch(form, command);
    int position = 0;
    for (int index : batch.Work()) {
        form.SetProgressPosition(++position);
        form.SetItemIndex(index);
        const QString name = form.RowText(index);
        const QString path = form.ShownCatalogue().CurrentFolder + name;
        TBitmap loaded = batch.Load(name);
        TBitmap& written = batch.Process(loaded);
        if (SavesByExtension(path)) {
            form.SaveBitmapByExtension(written, path, batch.Camera());
            form.ShownCatalogue().RenewCurrentEntry(path);
        } else {
            batch.NotWritten(name);
        }
        form.SetRowSelected(index, false);
        Application->ProcessMessages();
        if (batch.Stopped())
            break;
    }
}

void SaveTo(MainWindowDoor& form, const BatchCommand& command)
{
    QString target = form.ShownCatalogue().CurrentFolder;
    form.LockFolderTrees(true);
    if (!form.ChooseDirectory(target)) {
        form.LockFolderTrees(false);
        return;
    }
    target = IncludeTrailingBackslash(target);
    int counter = 1;
    Batch batch(form, command);
    std::vector<int> work = batch.Work();
    if (!command.SaveToFromFirst)
        std::reverse(work.begin(), work.end());
    int position = 0;
    for (int index : work) {
        form.SetProgressPosition(++position);
        form.SetItemIndex(index);
        const QString name = form.RowText(index);
        const QString copyName = command.CopyName ? command.CopyName(name, target, counter)
                                                  : NumberedCopyName(name, command.Code, target, counter);
        const QString copyPath = target + copyName;
        TBitmap loaded = batch.Load(name);
        TBitmap& written = batch.Process(loaded);
        if (SavesByExtension(copyPath)) {
            form.SaveBitmapByExtension(written, copyPath, batch.Camera());
            if (target == form.ShownCatalogue().CurrentFolder) {
                form.EnterWrittenPicture(target, copyName, written);
            } else {
                // Another folder's cache shrinks what it is given: the
                // processing panel keeps the whole picture.
                TBitmap entered = written;
                form.EnterWrittenPicture(target, copyName, entered);
            }
        } else {
            batch.NotWritten(copyName);
        }
        form.SetRowSelected(index, false);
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
    form.ShownCatalogue().CurrentFolder = IncludeTrailingBackslash(form.ShownCatalogue().CurrentFolder);
    form.ClearWorkPicture();
    // Every cache the batch changes is written once, when it ends.
    form.ShownCatalogue().WithDeferredSaves([&] {
        if (result == mrOk)
            Overwrite(form, command);
        else if (result == mrSaveTo)
            SaveTo(form, command);
    });
}
