// Saving a picture by its extension, entering a picture just written, and
// locking the commands around a batch.
#include "main/saving/SaveByExtension.h"
#include "main/viewer/ViewForm.h"
#include "main/window/Unit1.h"
#include "platform/classes/FileSearch.h"
#include "platform/forms/Forms.h"

#include <QAction>
#include <QMenu>
#include <QScrollArea>
#include <QTabWidget>
#include <QToolButton>
#include <utility>

// Writes a picture with the saving preferences and optional camera data, and enters a written
// picture in the current list or in its folder's cache. BlockButtons and UnBlockButtons enclose a
// batch: the lock in commands_ is what folder changes and closing the window ask about, and
// BreakButton's Tag says whether the batch is to go on.
void TForm1::SaveBitmapByExtension(TGraphic& graphic, const QString& fileName, const CameraData* camera)
{
    SaveOptions options = preferences_.PictureSaving();
    options.Camera = camera;
    ::SaveBitmapByExtension(graphic, fileName, options);
    Application->ProcessMessages();
}

void TForm1::BlockButtons()
{
    commands_.SetLocked(true);
    Panel100->setEnabled(false);
    CommonButton->setEnabled(false);
    if (dialogs_)
        dialogs_->viewer.SetCommandsBlocked(true);  // only while it shows
    ScrollBox2->setEnabled(false);
    PageControl1->setEnabled(false);
    for (QAction* item : PopupMenu1->actions())
        item->setEnabled(false);
    BreakButton->Tag = BatchRunning;
    Panel23->setVisible(true);
    // Painted at once, because a working batch may not return to the event loop soon.
    Panel23->repaint();
}

void TForm1::UnBlockButtons()
{
    commands_.SetLocked(false);
    Panel100->setEnabled(true);
    CommonButton->setEnabled(true);
    if (dialogs_)
        dialogs_->viewer.SetCommandsBlocked(false);
    ScrollBox2->setEnabled(true);
    PageControl1->setEnabled(true);
    for (QAction* item : PopupMenu1->actions())
        commands_.ApplyState(item);
    BreakButton->Tag = BatchStopped;
    Panel23->setVisible(false);
    // FormCloseQuery sets this flag when it refuses to close during a batch. It is cleared as it
    // is read, so the window is closed once, and the queued call lets the batch's code return
    // first.
    if (std::exchange(closeAfterBatch_, false)) {
        // The window was closed while the batch worked: it goes now that the
        // batch has stopped.
        QMetaObject::invokeMethod(
            this, [this] { close(); }, Qt::QueuedConnection);
    }
}

bool TForm1::FolderChangeRefused() const { return commands_.Locked(); }

void TForm1::BreakButtonClick() { BreakButton->Tag = BreakButton->Tag == BatchRunning ? BatchStopped : BatchRunning; }

void TForm1::EnterWrittenPicture(const QString& folder, const QString& fileName, TBitmap& picture)
{
    const QString target = IncludeTrailingBackslash(folder);
    if (target == Cat.CurrentFolder()) {
        Cat.AddCatalogueEntry(target + fileName, &picture);
        Application->ProcessMessages();
    } else {
        Cat.AddEntryToFolderCache(target, fileName, picture);
    }
}
