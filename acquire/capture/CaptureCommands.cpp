/*
 * Runs the main window's three capture commands. The two snapshot commands share one course: a
 * fresh frame list is put on the main window, a modal dialog fills it, and SaveSnapshots writes or
 * drops what it holds. The film command instead enters the clip file its dialog names. A command
 * whose condition on the list or folder fails returns before any dialog opens.
 */
#include "acquire/capture/CaptureCommands.h"

#include "acquire/capture/SimpleGrabber.h"
#include "acquire/capture/SnapshotSaving.h"
#include "acquire/capture/VideoCapAsFilm.h"
#include "acquire/capture/VideoCapAsImages.h"
#include "main/catalogue/Catalogue.h"
#include "main/newpicture/ResultRoad.h"
#include "main/shared/MainWindowDoor.h"
#include "platform/classes/FileSearch.h"

namespace {

// Shows a snapshot dialog on a fresh list of frames and saves what it collected.
template <class Dialog>
void RunSnapshotDialog(MainWindowDoor& form, Dialog& dialog)
{
    dialog.ProposeName(QStringLiteral("Image"));
    // The list must exist before ShowModal: the grabber's TakeSnapshot does nothing while it is
    // null.
    form.TakenSnapshots() = std::make_unique<SnapshotFrames>();
    form.SnapshotsTaken() = 0;
    const int result = dialog.ShowModal();
    const SnapshotNaming naming = dialog.Naming();
    SaveSnapshots(form, result, naming.BaseName, naming.Extension, naming.ScreenList,
                  [&dialog] { dialog.ClearShownPicture(); });
}

}  // namespace

void CaptureCommands::ToolButton68Click()
{
    // The row count and index are tested first because RowText below needs a focused row.
    if (form_.RowCount() == 0 || form_.ItemIndex() < 0)
        return;
    if (ExtractFileExt(form_.RowText(form_.ItemIndex())).toLower() != QLatin1String(".avi"))
        return;
    RunSnapshotDialog(form_, windows_.grabber);
}

void CaptureCommands::ToolButton134Click()
{
    if (form_.RowCount() == 0)
        return;
    RunSnapshotDialog(form_, windows_.images);
}

void CaptureCommands::ToolButton135Click()
{
    if (form_.ShownCatalogue().CurrentFolder().isEmpty())
        return;
    const int result = windows_.film.ShowModal();
    form_.ClearWorkPicture();
    if (result != mrOk)
        return;
    // A clip kept in another folder stops the main window's video.
    if (EnterWrittenClip(form_, form_, windows_.film.CaptureFileName))
        form_.DeactivateVideo();
}

void AttachCaptureCommands(MainWindowDoor& form, const CaptureWindows& windows)
{
    // Each attached lambda holds a share of the object, so it lives as long as one of them does.
    auto commands = std::make_shared<CaptureCommands>(form, windows);
    form.AttachCommand(QStringLiteral("ToolButton68Click"), [commands] { commands->ToolButton68Click(); });
    form.AttachCommand(QStringLiteral("ToolButton134Click"), [commands] { commands->ToolButton134Click(); });
    form.AttachCommand(QStringLiteral("ToolButton135Click"), [commands] { commands->ToolButton135Click(); });
}
