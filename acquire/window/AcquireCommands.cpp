/*
 * Carries pictures between the clipboard, the scanner, the screen and the catalogue's current
 * folder. Paste and scan share one path: a modal dialog yields a result, a picture and a chosen
 * name, and SaveNewPicture receives all three. A screenshot goes through the clipboard, where the
 * frame leaves its capture for the paste command to pick up.
 */
#include "acquire/window/AcquireCommands.h"

#include "acquire/window/GetDeskTopForm.h"
#include "acquire/window/NewPictureControls.h"
#include "acquire/window/PasteClipboardForm.h"
#include "acquire/window/ScanForm.h"
#include "editing/roads/BatchRoad.h"
#include "main/catalogue/Catalogue.h"
#include "main/newpicture/NewPicture.h"
#include "main/settings/UserPreferences.h"
#include "main/shared/MainWindowDoor.h"
#include "platform/core/SysUtils.h"
#include "platform/forms/Controls.h"
#include "platform/forms/Dialogs.h"
#include "platform/graphics/Bitmap.h"
#include "platform/graphics/Picture.h"
#include "platform/win/Clipboard.h"

#include <QScopeGuard>
#include <memory>

namespace {

const QString NotImage = QStringLiteral("     Not Image in Clipboard!     ");

}  // namespace

void AcquireCommands::ToolButton18Click()
{
    TGraphic* picture = form_.PreviewGraphic();
    if (form_.RowCount() < 1 || picture == nullptr || picture->Empty())
        return;
    try {
        Win::SetClipboardGraphic(*picture);
    } catch (const EInvalidGraphic&) {
        // A class without clipboard formats of its own goes as a bitmap.
        TBitmap bitmap = Bitmap24Of(*picture);
        Win::SetClipboardGraphic(bitmap);
    }
}

void AcquireCommands::ToolButton43Click()
{
    if (form_.ShownCatalogue().CurrentFolder().isEmpty())
        return;
    TPasteClipboardForm& dialog = windows_.paste;
    // The picture is taken before the dialog opens, so a clipboard without one costs the user a
    // message and no empty dialog. The guard below is set only once there is a picture to release.
    if (!dialog.TakeClipboardPicture()) {
        ShowMessage(NotImage);
        return;
    }
    // However the command ends, the dialog lets the picture go.
    const auto emptied = qScopeGuard([&dialog] { dialog.ReleasePicture(); });
    const QString proposed = form_.TakingScreenshot() ? QStringLiteral("Screenshot") : QStringLiteral("Clipboard");
    dialog.Offer(form_.TakingScreenshot(), proposed);
    // The result is not tested here; SaveNewPicture gets it along with the picture. The guard
    // releases the dialog's picture only after that call.
    const int result = dialog.ShowModal();
    const TBitmap pasted = dialog.Picture();
    const ChosenFileName chosen = dialog.ChosenName();
    SaveNewPicture(form_, result, pasted, chosen.Text, proposed, chosen.Extension);
}

void AcquireCommands::ToolButton50Click()
{
    if (form_.ShownCatalogue().CurrentFolder().isEmpty())
        return;
    TScanForm& dialog = windows_.scan;
    dialog.ProposeName(QStringLiteral("Image"));
    const int result = dialog.ShowModal();
    form_.ResetTitle();
    // Handles waiting events, such as repaints of what the dialog covered, before the save starts.
    Application->ProcessMessages();
    const ChosenFileName chosen = dialog.ChosenName();
    SaveNewPicture(form_, result, dialog.ScannedPicture(), chosen.Text, QStringLiteral("Image"), chosen.Extension);
}

void AcquireCommands::ToolButton25Click()
{
    TGetDeskTopForm& frame = windows_.screenshot;
    // However the frame or the paste after it ends: the key given back, the
    // window shown and the mode cleared.
    const auto end = qScopeGuard([this, &frame] {
        frame.ReleaseHotKey();
        form_.ComeBackFromScreenshot();
    });
    const Settings::PreferenceValues& look = form_.Preferences().Values();
    frame.ApplyLook(look.scrBlend, look.scrColor);
    // The guard is already in place, so the window comes back even if showing the frame throws.
    form_.StepAsideForScreenshot();
    // With mrOk the capture is already on the clipboard, replacing what was there. The paste runs
    // before the guard clears the screenshot mode, so it can still propose "Screenshot" as the
    // name.
    if (frame.ShowModal() == mrOk)
        ToolButton43Click();
}

void AttachAcquireCommands(MainWindowDoor& form, const AcquireWindows& windows)
{
    // Each attached handler holds a share of the object, which therefore lives as long as the last
    // of them. The window and the dialogs are held by reference and must outlive the handlers.
    auto commands = std::make_shared<AcquireCommands>(form, windows);
    form.AttachCommand(QStringLiteral("ToolButton18Click"), [commands] { commands->ToolButton18Click(); });
    form.AttachCommand(QStringLiteral("ToolButton43Click"), [commands] { commands->ToolButton43Click(); });
    form.AttachCommand(QStringLiteral("ToolButton50Click"), [commands] { commands->ToolButton50Click(); });
    form.AttachCommand(QStringLiteral("ToolButton25Click"), [commands] { commands->ToolButton25Click(); });
}
