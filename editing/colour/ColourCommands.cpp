// The colour adjustments of the Color tab, chosen from graded previews and
// applied to every selected picture, and the histogram window of the Tools tab.
#include "editing/colour/ColourCommands.h"

#include "editing/colour/GistogrammForm.h"
#include "editing/colour/PreparationForm.h"
#include "editing/roads/BatchRoad.h"
#include "editing/roads/PictureGauge.h"
#include "main/shared/MainWindowDoor.h"
#include "platform/classes/FileSearch.h"

#include <QLabel>
#include <QListWidget>
#include <QScopeGuard>

// Ties one mode flag of the dialog to the texts of its command, so a single routine can serve
// brightness, contrast, saturation, gamma and colour balance. The strings are read as Latin-1, and
// the code goes both to the batch command and into the dialog's help line.
struct ColourCommands::Adjustment {
    bool TPreparationForm::*mode;
    const char* caption;
    const char* instruction;
    const char* code;
};

namespace {

// Sets the dialog's mode flag of the running command, with the gauge its
// routines report to, until the returned guard goes; colour balance chooses
// one preview per channel meanwhile.
auto EnterAdjustMode(TPreparationForm& dialog, bool TPreparationForm::*mode, PixelProgress& gauge)
{
    dialog.EnsureContents();  // its list is set before it shows
    const bool balance = mode == &TPreparationForm::ColorBalanceMode;
    // The dialog tests its flags in a fixed order, brightness first, so one left set could hide
    // the command that runs next; the guard below clears it on every way out, exceptions included.
    dialog.*mode = true;
    // Held as a plain pointer, so the gauge must outlive the guard. Once this is null again, the
    // pixel routines report to the dialog's own quiet_ object.
    dialog.Gauge = &gauge;
    if (balance)
        dialog.ListBox1->setSelectionMode(QAbstractItemView::MultiSelection);
    return qScopeGuard([&dialog, mode, balance] {
        dialog.*mode = false;
        dialog.Gauge = nullptr;
        if (balance)
            dialog.ListBox1->setSelectionMode(QAbstractItemView::SingleSelection);
    });
}

}  // namespace

void ColourCommands::RunAdjustment(const Adjustment& adjustment)
{
    TPreparationForm& dialog = Required(preparation_);
    // Must stay a named local until the batch is over: Process calls ApplyChosen, which picks its
    // routine by the mode flag, so the flag has to last beyond the dialog's showing.
    const auto mode = EnterAdjustMode(dialog, adjustment.mode, *gauge_);
    BatchCommand command;
    command.Code = QString::fromLatin1(adjustment.code);
    command.ShowDialog = [&] {
        dialog.AllowOverwrite(!form_.ShownFolderReadOnly());
        dialog.setWindowTitle(QString::fromLatin1(adjustment.caption));
        dialog.Label1->setText(QString::fromLatin1(adjustment.instruction));
        // With the code _Br the line reads 'File Name_Br*...'; Label21 in the dialog explains the
        // star as a digit.
        dialog.Label20->setText(QStringLiteral("Press 'Save To...' for save file with file name 'File Name")
                                + command.Code + QStringLiteral("*...'"));
        return dialog.ShowModal();
    };
    // Closing the dialog clears its previews but keeps the chosen amounts, which is why they can
    // be applied to whole bitmaps here.
    command.Process = [&dialog](TBitmap& bitmap) { dialog.ApplyChosen(bitmap); };
    command.Frames = FrameGeometry::Same;
    command.Viewer = viewer_;
    RunBatchCommand(form_, command);
}

void ColourCommands::ToolButton38Click()
{
    RunAdjustment({&TPreparationForm::BrightnessMode, "Brightness Correction",
                   "Select Image with optimal Brightness and Save File", "_Br"});
}

void ColourCommands::ToolButton39Click()
{
    RunAdjustment({&TPreparationForm::ContrastMode, "Contrast Correction",
                   "Select Image with optimal Contrast and Save File", "_Ct"});
}

void ColourCommands::ToolButton40Click()
{
    RunAdjustment(
        {&TPreparationForm::SaturationMode, "Saturation", "Select Image with optimal Saturation and Save File", "_St"});
}

void ColourCommands::ToolButton41Click()
{
    RunAdjustment({&TPreparationForm::GammaMode, "Gamma Correction",
                   "Select Image with optimal Gamma correction and Save File", "_Gm"});
}

void ColourCommands::ToolButton46Click()
{
    RunAdjustment({&TPreparationForm::ColorBalanceMode, "Color Balance",
                   "Select Images with optimal Color Balance and Save File", "_Cb"});
}

void ColourCommands::ToolButton45Click()
{
    // Called for its check alone, ahead of the tests below, so it runs even when the list is
    // empty.
    Required(histogram_);
    if (form_.RowCount() == 0)
        return;
    // Any selected video refuses, focused or not.
    for (const SelectedEntry& entry : form_.SelectedEntries()) {
        if (IsVideo(entry.name)) {
            form_.ShowMessage(VideoFilesRefusal);
            return;
        }
    }
    histogram_->ShowModal();
}

void AttachColourCommands(MainWindowDoor& form, std::shared_ptr<PictureGauge> gauge, const EditingWindows& windows)
{
    // Each handler below captures a share of this one object, so it lives as long as any of them
    // does and needs no other owner.
    const auto commands = std::make_shared<ColourCommands>(form, std::move(gauge), windows);
    form.AttachCommand(QStringLiteral("ToolButton38Click"), [commands] { commands->ToolButton38Click(); });
    form.AttachCommand(QStringLiteral("ToolButton39Click"), [commands] { commands->ToolButton39Click(); });
    form.AttachCommand(QStringLiteral("ToolButton40Click"), [commands] { commands->ToolButton40Click(); });
    form.AttachCommand(QStringLiteral("ToolButton41Click"), [commands] { commands->ToolButton41Click(); });
    form.AttachCommand(QStringLiteral("ToolButton46Click"), [commands] { commands->ToolButton46Click(); });
    form.AttachCommand(QStringLiteral("ToolButton45Click"), [commands] { commands->ToolButton45Click(); });
}
