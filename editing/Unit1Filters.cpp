// Auto Contrast, Filters and Remove Noise: batch commands whose dialog is the
// prompt TMessageForm, with the filter chooser shown for Filters.
#include "editing/BatchRoad.h"
#include "editing/MessageForm.h"
#include "editing/pixels/Filters.h"
#include "main/Unit1.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QScopeGuard>

namespace {

// Runs a command that needs only the shared prompt: the caption and code go into the dialog, and
// process becomes the work done on each bitmap.
void RunPrompted(TForm1& form, const char* caption, const char* code, std::function<void(TBitmap&)> process)
{
    BatchCommand command;
    command.Code = QString::fromLatin1(code);
    // Holds command by reference although command stores this lambda, so it is valid only until
    // this function returns.
    command.ShowDialog = [&form, &command, caption] {
        TMessageForm& dialog = *MessageForm;
        dialog.BitBtn2->setEnabled(!form.ReadOnlyFolder);
        dialog.setWindowTitle(QString::fromLatin1(caption));
        dialog.Label1->setText(SaveToHint(command.Code));
        return dialog.ShowModal();
    };
    command.Process = std::move(process);
    RunBatchCommand(form, command);
}

}  // namespace

void TForm1::ToolButton47Click()
{
    RunPrompted(*this, "Automatic Contrast Enhancement", "_Ac",
                [this](TBitmap& bitmap) { AutoContrastBitmap(bitmap, PictureProgress()); });
}

void TForm1::ToolButton32Click()
{
    // The chooser is shown from the start of the command to its end.
    MessageForm->GroupBox1->show();
    // The prompt is shared with the flips and the other commands here, so the chooser must be
    // hidden again even if the batch throws.
    const auto hide = qScopeGuard([] { MessageForm->GroupBox1->hide(); });
    RunPrompted(*this, "Filters", "_Fs", [this](TBitmap& bitmap) {
        ApplyFilter(MessageForm->ComboBox1->currentIndex(), bitmap, FilterKernel, FilterBias, PictureProgress());
    });
}

void TForm1::ToolButton16Click()
{
    // Each step works on the result of the one before: soften, sharpen, darken the contrast, then
    // automatic contrast.
    RunPrompted(*this, "Noise Reduction", "_Nr", [this](TBitmap& bitmap) {
        const QString processing = Panel19->Caption();
        const auto step = [this](const QString& caption) {
            Panel19->SetCaption(caption);
            // Draws at once; a mere update would wait for the event loop while the next step
            // computes.
            Panel19->repaint();
        };
        // Puts the first caption back on every exit, also when a step throws. Declared after step
        // and processing, so it runs while both still exist.
        const auto processingAgain = qScopeGuard([&step, &processing] { step(processing); });
        const auto show = [this](const TBitmap& result) {
            // Events waiting in the queue are handled here, between two steps on the same bitmap.
            Application->ProcessMessages();
            Image2->Picture.Bitmap() = result;
            Image2->repaint();
        };
        step(QStringLiteral("S t e p  O n e . . ."));
        // Comes before the convolution, which reads FilterKernel and FilterBias, the same members
        // the Filters command uses.
        SetFilter(SoftenKernel);
        bitmap = Convolve3x3(bitmap, FilterKernel, FilterBias, PictureProgress());
        show(bitmap);
        step(QStringLiteral("S t e p  T w o . . ."));
        SetFilter(SharpenKernel);
        bitmap = Convolve3x3(bitmap, FilterKernel, FilterBias, PictureProgress());
        show(bitmap);
        step(QStringLiteral("S t e p  T h r e e . . ."));
        DarkContrastBitmap(bitmap);
        show(bitmap);
        // The last result stays in bitmap and is not put into the preview here.
        AutoContrastBitmap(bitmap, PictureProgress());
    });
}
