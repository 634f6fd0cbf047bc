/*
 * Turns the frames a snapshot dialog collected into picture files, either one for each frame or a
 * single captioned sheet. SaveSnapshots checks the result, name and folder, then WriteFrames saves
 * and enters the pictures while the catalogue's own saves are deferred. A failed write ends the
 * loop, but what was already written is still entered, and the message waits until the progress
 * display is gone. The frame list is released on every way out. The sizing, naming and memory
 * checks here also serve the dialogs.
 */
#include "acquire/capture/SnapshotSaving.h"

#include "main/catalogue/Catalogue.h"
#include "main/dialogs/DialogShared.h"
#include "main/files/ProgressPace.h"
#include "main/folders/FolderGuards.h"
#include "main/newpicture/ResultRoad.h"
#include "main/shared/MainWindowDoor.h"
#include "platform/classes/FileSearch.h"
#include "platform/classes/Texts.h"
#include "platform/core/SysUtils.h"
#include "platform/forms/Controls.h"
#include "platform/forms/Dialogs.h"
#include "platform/forms/Forms.h"
#include "platform/graphics/Canvas.h"

#include <QScopeGuard>
#include <unistd.h>

namespace {

// A cell holds a thumbnail of at most 160 pixels with 10 free on either side and a 20 pixel strip
// below for the caption.
constexpr int Cell = 180;
constexpr int ThumbSide = 160;
constexpr int Columns = 5;

// A frame's thumbnail size: kept when both sides are at most 160, else the
// longer side 160.
QSize ThumbnailSize(int width, int height)
{
    if (width <= ThumbSide && height <= ThumbSide)
        return {width, height};
    // The longer side becomes 160: 1920x1080 gives 160x90 and 480x640 gives 120x160.
    if (height < width)
        return {ThumbSide, int(Round(double(height) * ThumbSide / width))};
    return {int(Round(double(width) * ThumbSide / height)), ThumbSide};
}

QString NumberText(int i)
{
    // Pads to three digits so that names sort in frame order: 7 gives 007 and 42 gives 042; from
    // 100 on nothing is added.
    const QString padding = i <= 9 ? QStringLiteral("00") : i <= 99 ? QStringLiteral("0") : QString();
    return padding + QString::number(i);
}

// Writes one picture (made 24-bit in place) and enters it: in the shown
// folder as a landed file, whose thumbnail workers make from the file on
// other cores, else in that folder's cache (picture is then shrunk).
void SaveOne(PictureSavingDoor& saving, ShownFolderDoor& shown, TBitmap& picture, const QString& folder,
             const QString& name)
{
    picture.SetPixelFormat(pf24bit);
    saving.SaveBitmapByExtension(picture, folder + name);
    if (folder == shown.ShownCatalogue().CurrentFolder())
        shown.ShownCatalogue().FileLanded(folder + name);
    else
        saving.EnterWrittenPicture(folder, name, picture);
}

// Writes the frames into folder; returns the last name written (empty when
// none) and the text of a write that failed. The gauge, the preview, the
// name and the entries that are ready are shown at the pace a window can
// follow, not for every frame.
QString WriteFrames(MainWindowDoor& form, const QString& folder, const QString& base, const QString& extension,
                    bool screenList, QString& failure)
{
    SnapshotFrames& frames = *form.TakenSnapshots();
    ProgressPace pace;
    const auto show = [&](int i, const TBitmap& picture, const QString& name) {
        if (!pace.Due())
            return;
        form.SetProgressPosition(i + 1);
        if (!name.isEmpty())
            form.SetPreviewCaption(name);
        form.ShowWorkPicture(picture);
        form.ShownCatalogue().EnterLandedFiles(Catalogue::Landed::Ready);
        Application->ProcessMessages();
        pace.Shown();
    };
    // Shared by all frames of one run, so a number used to avoid an existing file is not tried
    // again for the next frame.
    int counter = 0;
    QString last;
    try {
        if (screenList) {
            TBitmap sheet = ScreenListSheet(frames, [&](int s) { show(s, *frames[size_t(s)].Picture, QString()); });
            QString name = base + extension;
            // The plain name is tried first, then Image_1, Image_2 and so on, so no existing file
            // is overwritten.
            while (FileExists(folder + name))
                name = base + QLatin1Char('_') + QString::number(++counter) + extension;
            form.ShowWorkPicture(sheet);
            SaveOne(form, form, sheet, folder, name);
            last = name;
        } else {
            for (size_t i = 0; i < frames.size(); ++i) {
                const QString name = SnapshotFileName(folder, base, int(i) + 1, extension, counter);
                // Shown before SaveOne, which may shrink the picture.
                show(int(i), *frames[i].Picture, name);
                SaveOne(form, form, *frames[i].Picture, folder, name);
                last = name;
            }
        }
    } catch (const Exception& error) {
        // The loop ends at the first failure; last still names the last file that was saved.
        failure = error.Message();
    }
    // Runs after a failure too, so files already written are entered.
    form.ShownCatalogue().EnterLandedFiles(Catalogue::Landed::All);
    return last;
}

}  // namespace

QSize FitInto320x240(int width, int height, bool keepSmall)
{
    if (width <= 0 || height <= 0)
        return {320, 240};
    // With keepSmall a picture that already fits keeps its size; otherwise it is scaled up.
    if (keepSmall && width <= 320 && height <= 240)
        return {width, height};
    QSize size = height < width ? QSize(320, int(Round(double(height) * 320 / width)))
                                : QSize(int(Round(double(width) * 240 / height)), 240);
    // Fitting the width can leave the height too large: 720x576 gives 320x256 first, then 300x240.
    if (size.height() > 240)
        size = QSize(int(Round(double(width) * 240 / height)), 240);
    return size;
}

TBitmap ScreenListSheet(const SnapshotFrames& frames, const std::function<void(int)>& shown)
{
    const int n = int(frames.size());
    const int width = n <= Columns ? n * Cell : Columns * Cell;
    // The division rounds up: 7 frames make 2 rows, a sheet of 900x360. Without frames both sides
    // are 0, and the bitmap is made 1x1.
    const int height = Cell * ((n + Columns - 1) / Columns);
    TBitmap sheet(std::max(width, 1), std::max(height, 1), pf24bit);
    TCanvas& canvas = sheet.Canvas();
    canvas.Brush.Color = clBlack;
    canvas.FillRect(Rect(0, 0, sheet.Width(), sheet.Height()));
    canvas.Font.Color = clWhite;
    for (int s = 0; s < n; ++s) {
        const TBitmap& frame = *frames[size_t(s)].Picture;
        const QSize size = ThumbnailSize(frame.Width(), frame.Height());
        TBitmap thumbnail(size.width(), size.height(), pf24bit);
        thumbnail.Canvas().StretchDraw(Rect(0, 0, size.width(), size.height()), const_cast<TBitmap&>(frame));
        TCanvas& frameCanvas = thumbnail.Canvas();
        // A clear brush leaves the frame's pixels alone, so Rectangle draws only the black border.
        frameCanvas.Brush.Style = bsClear;
        frameCanvas.Pen.Color = clBlack;
        frameCanvas.Rectangle(0, 0, size.width(), size.height());
        const int column = s % Columns;
        const int row = s / Columns;
        // Centres the thumbnail in its 160 pixel square. Frame 6 at 160x90 is in column 1, row 1
        // and lands at 190, 215, with its caption at 190, 340.
        canvas.Draw((ThumbSide - size.width()) / 2 + column * Cell + 10, (ThumbSide - size.height()) / 2 + row * Cell,
                    thumbnail);
        canvas.Brush.Color = clBlack;
        canvas.Brush.Style = bsSolid;
        canvas.TextOut(column * Cell + 10, row * Cell + ThumbSide, frames[size_t(s)].Caption);
        if (shown)
            shown(s);
    }
    return sheet;
}

QString SnapshotFileName(const QString& folder, const QString& base, int i, const QString& extension, int& counter)
{
    QString name = base + NumberText(i) + extension;
    // If Image007.jpg exists, Image_1_007.jpg is tried next; the caller's counter keeps its value
    // for later frames.
    while (FileExists(folder + name))
        name = base + QLatin1Char('_') + QString::number(++counter) + QLatin1Char('_') + NumberText(i) + extension;
    return name;
}

bool RoomForSnapshot(const SnapshotFrames& frames, int width, int height)
{
    if (int(frames.size()) >= MaxSnapshots)
        return false;
    // Each row of 3 bytes a pixel is rounded up to a multiple of 4: a width of 321 takes 964
    // bytes, not 963.
    const auto bytesOf = [](int w, int h) { return (int64_t(w) * 3 + 3) / 4 * 4 * int64_t(h); };
    int64_t held = bytesOf(width, height);
    for (const Snapshot& frame : frames)
        held += bytesOf(frame.Picture->Width(), frame.Picture->Height());
    const int64_t memory = int64_t(sysconf(_SC_PHYS_PAGES)) * int64_t(sysconf(_SC_PAGE_SIZE));
    // The new frame and those held may fill half of the physical memory; a size that is not
    // positive sets no limit.
    return memory <= 0 || held <= memory / 2;
}

void SaveSnapshots(MainWindowDoor& form, int result, const QString& base, int extensionIndex, bool screenList,
                   const std::function<void()>& clearPicture)
{
    // Declared before the first return, so the frames and the dialog's picture are let go on
    // cancel and refusal as well.
    const auto freeFrames = qScopeGuard([&form, &clearPicture] {
        form.TakenSnapshots().reset();
        if (clearPicture)
            clearPicture();
    });
    if (!form.TakenSnapshots() || form.TakenSnapshots()->empty())
        return;
    form.ClearWorkPicture();
    // The result is tested first, so a cancelled dialog never has its name checked.
    if (result != mrSaveTo || FileNameRefused(base))
        return;
    const QString folder = ChooseResultFolder(form, form);
    if (folder.isEmpty()
        || (folder == form.ShownCatalogue().CurrentFolder() && form.ShownCatalogue().RefusedWhileBuilding()))
        return;
    form.SetProgressMax(int(form.TakenSnapshots()->size()));
    form.SetProgressPosition(0);
    form.SetProgressVisible(true);
    QString failure;
    form.ShownCatalogue().WithDeferredSaves([&] {
        // Files written but not entered when an error leaves stay out.
        const auto dropLanded = qScopeGuard([&form] { form.ShownCatalogue().DropLandedFiles(); });
        const QString last = WriteFrames(form, folder, base, FileExtensionOf(extensionIndex), screenList, failure);
        form.HideWorkPanel();
        form.ShownCatalogue().SortCatalogue(form.ShownCatalogue().SortType);
        // Entries of another folder are not in the shown list, so only here can the last file be
        // focused.
        if (folder == form.ShownCatalogue().CurrentFolder() && !last.isEmpty()) {
            FocusEntryNamed(form, last);
        }
    });
    form.SetProgressPosition(0);
    form.SetProgressVisible(false);
    form.ThumbListViewClick();
    if (!failure.isEmpty())
        ShowMessage(failure);
}
