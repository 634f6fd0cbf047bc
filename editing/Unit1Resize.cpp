// Resize: every selected picture resampled to the new size the dialog works
// out for it, sharpened on request, in place or as copies.
#include "editing/BatchRoad.h"
#include "editing/ResizeForm.h"
#include "editing/pixels/Resample.h"
#include "main/Unit1.h"
#include "platform/forms/Dialogs.h"
#include "platform/graphics/Bitmap.h"

#include <QCheckBox>
#include <memory>
#include <optional>

void TForm1::ToolButton4Click()
{
    // The hourglass stays over an overwrite batch from its start to its end.
    std::optional<HourglassCursor> hourglass;
    BatchCommand command;
    command.Code = QStringLiteral("_RS");
    command.ShowDialog = [this, &hourglass] {
        ResizeForm->BitBtn7->setEnabled(!ReadOnlyFolder);
        const int result = ResizeForm->ShowModal();
        if (ResizeForm->NewWidth() <= 5 || ResizeForm->NewHeight() <= 5) {
            ShowMessage(QStringLiteral("The new image must be > 5x5 pixels"));
            return int(mrCancel);
        }
        if (result == mrOk)
            hourglass.emplace();
        return result;
    };
    command.Process = [this](TBitmap& working) {
        const QSize size = ResizeForm->NewSizeOf(working.Width(), working.Height());
        TBitmap resized(size.width(), size.height(), pf24bit, TBitmap::RowsToFollow{});
        ResampleBitmap(working, resized, PictureProgress());
        if (!ResizeForm->CheckBox2->isChecked()) {
            working = resized;
            return;
        }
        const float alpha = SharpenAlpha(size.width(), working.Width());
        SharpenBitmap(resized, working, alpha, PictureProgress());
    };
    RunBatchCommand(*this, command);
}
