// The colour adjustments of the Color tab, chosen from graded previews and
// applied to every selected picture, and the histogram window of the Tools tab.
#include "editing/BatchRoad.h"
#include "editing/GistogrammForm.h"
#include "editing/PreparationForm.h"
#include "main/Unit1.h"
#include "platform/classes/FileSearch.h"

#include <QLabel>
#include <QListWidget>

namespace {

// What sets one colour command apart: the mode flag it raises in TForm1, the dialog's title and
// instruction, and the code shown in the file name hint.
struct Adjustment {
    bool TForm1::*mode;
    const char* caption;
    const char* instruction;
    const char* code;
};

// The mode flag of the running command, set while it lives; colour balance
// chooses one preview per channel meanwhile.
class AdjustModeScope {
public:
    AdjustModeScope(TForm1& form, bool TForm1::*mode) : form_(form), mode_(mode)
    {
        // mode_ points to a member, so this sets whichever flag the command named:
        // form_.BrightnessMode for brightness, form_.GammaMode for gamma.
        form_.*mode_ = true;
        if (Balance())
            PreparationForm->ListBox1->setSelectionMode(QAbstractItemView::MultiSelection);
    }
    // Runs also when the command ends by an exception. Without it the flag would stay set, and the
    // list, shared with the other adjustments, would go on accepting several previews.
    ~AdjustModeScope()
    {
        form_.*mode_ = false;
        if (Balance())
            PreparationForm->ListBox1->setSelectionMode(QAbstractItemView::SingleSelection);
    }
    // A copy would clear the flag when it was destroyed, while the command was still running.
    AdjustModeScope(const AdjustModeScope&) = delete;
    AdjustModeScope& operator=(const AdjustModeScope&) = delete;

private:
    // Compares which flag was named, not its value, so the constructor and the destructor get the
    // same answer.
    bool Balance() const { return mode_ == &TForm1::ColorBalanceMode; }
    TForm1& form_;
    bool TForm1::*mode_;
};

// Hands RunBatchCommand two callbacks: one prepares and shows the shared dialog, the other applies
// the choice made there to a bitmap.
void RunAdjustment(TForm1& form, const Adjustment& adjustment)
{
    TPreparationForm& dialog = *PreparationForm;
    // Lives until RunBatchCommand has returned, so the flag covers the work on the pictures as
    // well as the dialog.
    const AdjustModeScope mode(form, adjustment.mode);
    BatchCommand command;
    command.Code = QString::fromLatin1(adjustment.code);
    // Refers to locals and to the click handler's temporary adjustment, so it must not be called
    // after RunBatchCommand returns.
    command.ShowDialog = [&] {
        // The same dialog serves every adjustment here, so its button, title and texts are set
        // again at each opening.
        dialog.BitBtn7->setEnabled(!form.ReadOnlyFolder);
        dialog.setWindowTitle(QString::fromLatin1(adjustment.caption));
        dialog.Label1->setText(QString::fromLatin1(adjustment.instruction));
        // With the code _Br the hint ends in 'File Name_Br*...'.
        dialog.Label20->setText(QStringLiteral("Press 'Save To...' for save file with file name 'File Name")
                                + command.Code + QStringLiteral("*...'"));
        return dialog.ShowModal();
    };
    command.Process = [&dialog](TBitmap& bitmap) { dialog.ApplyChosen(bitmap); };
    RunBatchCommand(form, command);
}

// Goes by the extension alone, in either case: CLIP.AVI is a video here, clip.mp4 is not.
bool IsVideo(const QString& name) { return ExtractFileExt(name).toLower() == QLatin1String(".avi"); }

}  // namespace

void TForm1::ToolButton38Click()
{
    RunAdjustment(*this,
                  {&TForm1::BrightnessMode, "Brightness Correction",
                   "Select Image with optimal Brightness and Save File", "_Br"});
}

void TForm1::ToolButton39Click()
{
    RunAdjustment(
        *this,
        {&TForm1::ContrastMode, "Contrast Correction", "Select Image with optimal Contrast and Save File", "_Ct"});
}

void TForm1::ToolButton40Click()
{
    RunAdjustment(*this,
                  {&TForm1::SaturationMode, "Saturation", "Select Image with optimal Saturation and Save File", "_St"});
}

void TForm1::ToolButton41Click()
{
    RunAdjustment(
        *this,
        {&TForm1::GammaMode, "Gamma Correction", "Select Image with optimal Gamma correction and Save File", "_Gm"});
}

void TForm1::ToolButton46Click()
{
    RunAdjustment(
        *this,
        {&TForm1::ColorBalanceMode, "Color Balance", "Select Images with optimal Color Balance and Save File", "_Cb"});
}

void TForm1::ToolButton45Click()
{
    if (RowCount() == 0)
        return;
    // Any selected video refuses, focused or not.
    for (int row = 0; row < RowCount(); ++row) {
        if (RowSelected(row) && IsVideo(RowText(row))) {
            ShowMessage(VideoFilesRefusal);
            return;
        }
    }
    // Reached also when no row is selected, since the loop then finds nothing to refuse.
    GistogrammForm->ShowModal();
}

void TForm1::AttachColourCommands()
{
    // The names are plain text that the compiler does not check against the methods, so a renamed
    // handler needs its text changed by hand.
    AttachCommand(QStringLiteral("ToolButton38Click"), [this] { ToolButton38Click(); });
    AttachCommand(QStringLiteral("ToolButton39Click"), [this] { ToolButton39Click(); });
    AttachCommand(QStringLiteral("ToolButton40Click"), [this] { ToolButton40Click(); });
    AttachCommand(QStringLiteral("ToolButton41Click"), [this] { ToolButton41Click(); });
    AttachCommand(QStringLiteral("ToolButton46Click"), [this] { ToolButton46Click(); });
    AttachCommand(QStringLiteral("ToolButton45Click"), [this] { ToolButton45Click(); });
}
