// Auto Contrast, Filters and Remove Noise: batch commands whose dialog is the
// prompt TMessageForm, with the filter chooser shown for Filters. Resize:
// every selected picture resampled to the new size the dialog works out for
// it, sharpened on request, in place or as copies.
#include "editing/filters/FilterCommands.h"

#include "editing/batch/MessageForm.h"
#include "editing/filters/ResizeForm.h"
#include "editing/pixels/Filters.h"
#include "editing/pixels/Resample.h"
#include "editing/roads/BatchRoad.h"
#include "editing/roads/PictureGauge.h"
#include "main/shared/MainWindowDoor.h"
#include "platform/forms/Dialogs.h"
#include "platform/graphics/Bitmap.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QScopeGuard>
#include <optional>
#include <utility>

namespace {

// The batch with the prompt of caption, the viewer following it.
void RunPrompted(MainWindowDoor& form, TMessageForm& dialog, CommandProgressDoor* viewer, const char* caption,
                 const char* code, FrameGeometry frames, std::function<void(TBitmap&)> process)
{
    // The command and its lambdas refer to locals of this function and of its callers, so
    // RunBatchCommand has to be done with them when it returns.
    BatchCommand command;
    command.Code = QString::fromLatin1(code);
    command.ShowDialog = [&form, &dialog, &command, caption] {
        // The same dialog serves three commands, so the title and the copy code are set each time
        // it is shown. Whether overwriting is allowed is also asked then, for the folder shown at
        // that moment.
        dialog.AllowOverwrite(!form.ShownFolderReadOnly());
        dialog.setWindowTitle(QString::fromLatin1(caption));
        dialog.SetSaveToCode(command.Code);
        return dialog.ShowModal();
    };
    command.Process = std::move(process);
    command.Frames = frames;
    command.Viewer = viewer;
    RunBatchCommand(form, command);
}

}  // namespace

void FilterCommands::ToolButton47Click()
{
    // Comes before the pointer is dereferenced for the call below.
    Required(message_);
    RunPrompted(form_, *message_, viewer_, "Automatic Contrast Enhancement", "_Ac", FrameGeometry::Same,
                [this](TBitmap& bitmap) { AutoContrastBitmap(bitmap, *gauge_); });
}

void FilterCommands::ToolButton32Click()
{
    Required(message_);
    // The chooser is shown from the start of the command to its end.
    message_->ShowFilterChooser(true);
    // A guard rather than a last statement, so that the chooser is hidden again for the dialog's
    // next command even if the batch ends with an exception.
    const auto hide = qScopeGuard([this] { message_->ShowFilterChooser(false); });
    RunPrompted(form_, *message_, viewer_, "Filters", "_Fs", FrameGeometry::Same, [this](TBitmap& bitmap) {
        // The choice is read from the dialog again for each picture, not once at the start.
        ApplyFilter(message_->ChosenFilter(), bitmap, FilterKernel, FilterBias, *gauge_);
    });
}

void FilterCommands::ToolButton16Click()
{
    Required(message_);
    RunPrompted(form_, *message_, viewer_, "Noise Reduction", "_Nr", FrameGeometry::Whole, [this](TBitmap& bitmap) {
        // The caption of the batch is kept here, since the steps below replace it. The guard puts
        // it back after each picture, also when a step throws.
        const QString processing = form_.WorkCaption();
        const auto step = [this](const QString& caption) { form_.SetWorkCaption(caption); };
        const auto processingAgain = qScopeGuard([&step, &processing] { step(processing); });
        // Shows the result between the steps. Pending events are handled first, so other handlers
        // of the program can run in the middle of a picture.
        const auto show = [this](const TBitmap& result) {
            Application->ProcessMessages();
            form_.ShowWorkPicture(result);
            form_.PaintWorkPicture();
        };
        step(QStringLiteral("S t e p  O n e . . ."));
        // The convolution is given FilterKernel and FilterBias, which are shared with the Filters
        // command, so SetFilter has to come before each pass.
        SetFilter(SoftenKernel);
        bitmap = Convolve3x3(bitmap, FilterKernel, FilterBias, *gauge_);
        show(bitmap);
        step(QStringLiteral("S t e p  T w o . . ."));
        // The sharpening works on the softened result, not on the original picture, so the two
        // passes cannot change places.
        SetFilter(SharpenKernel);
        bitmap = Convolve3x3(bitmap, FilterKernel, FilterBias, *gauge_);
        show(bitmap);
        step(QStringLiteral("S t e p  T h r e e . . ."));
        DarkContrastBitmap(bitmap);
        show(bitmap);
        // The automatic contrast still runs under the caption of step three, and its result is
        // left in bitmap for the batch without being shown here.
        AutoContrastBitmap(bitmap, *gauge_);
    });
}

void FilterCommands::ToolButton4Click()
{
    Required(resize_);
    // The hourglass stays over an overwrite batch from its start to its end.
    std::optional<HourglassCursor> hourglass;
    BatchCommand command;
    command.Code = QStringLiteral("_RS");
    command.ShowDialog = [this, &hourglass] {
        resize_->AllowOverwrite(!form_.ShownFolderReadOnly());
        const int result = resize_->ShowModal();
        // Both sides must be at least 6: 6 x 6 passes, while 5 x 400 brings the message and is
        // handed on as a cancel. The cast gives both returns of the lambda the same type.
        if (resize_->NewWidth() <= 5 || resize_->NewHeight() <= 5) {
            form_.ShowMessage(QStringLiteral("The new image must be > 5x5 pixels"));
            return int(mrCancel);
        }
        // Only overwriting gets the hourglass. It is made inside the lambda but lives in the
        // enclosing function, so it lasts until RunBatchCommand has returned.
        if (result == mrOk)
            hourglass.emplace();
        return result;
    };
    command.Process = [this](TBitmap& working) {
        // Worked out for each picture from the settings still standing in the closed dialog, so
        // pictures of different sizes get different results.
        const QSize size = resize_->NewSizeOf(working.Width(), working.Height());
        TBitmap resized(size.width(), size.height(), pf24bit, TBitmap::RowsToFollow{});
        ResampleBitmap(working, resized, *gauge_);
        if (!resize_->Sharpens()) {
            // Moved, not copied: the source's block is freed here and serves
            // the next picture's decode.
            working = std::move(resized);
            return;
        }
        // Taken while working still holds the source, whose width it needs; the next call puts the
        // sharpened picture in its place.
        const float alpha = SharpenAlpha(size.width(), working.Width());
        SharpenBitmap(resized, working, alpha, *gauge_);
    };
    command.Frames = FrameGeometry::Scale;
    command.Viewer = viewer_;
    RunBatchCommand(form_, command);
}

void AttachFilterCommands(MainWindowDoor& form, std::shared_ptr<PictureGauge> gauge, const EditingWindows& windows)
{
    // The four handlers share this object and keep it alive for as long as one of them is
    // attached. It holds a reference to the form, and plain pointers to the windows, which must
    // outlive it.
    const auto commands = std::make_shared<FilterCommands>(form, std::move(gauge), windows);
    form.AttachCommand(QStringLiteral("ToolButton47Click"), [commands] { commands->ToolButton47Click(); });
    form.AttachCommand(QStringLiteral("ToolButton32Click"), [commands] { commands->ToolButton32Click(); });
    form.AttachCommand(QStringLiteral("ToolButton16Click"), [commands] { commands->ToolButton16Click(); });
    form.AttachCommand(QStringLiteral("ToolButton4Click"), [commands] { commands->ToolButton4Click(); });
}
